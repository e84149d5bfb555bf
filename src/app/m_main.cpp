// SPDX-License-Identifier: GPL-3.0-or-later
// Program start-up and shutdown.
#include "app/m_main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/bilali.h"
#include "app/spiel.h"
#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "memory/m_sp.h"
#include "platform/pc.h"
#include "base/fehler.h"
#include "ui/speichfehl.h"

namespace {

// Free conventional memory the program needs to run.
constexpr uint32_t kSpeicherMin = 285000;

const char kFehlDat[] = "RAVEDE\\FEHLER.TXT";
const char kFontDat[] = "RAVEDE\\FONT.SHB";

// How far the run has come, so that the end undoes exactly what was set up, from the
// regular end as well as from a close request in any wait.
bool pfade_gesetzt = false;   // paths set, configuration read (it is written at the end)
bool graphik_gerufen = false; // the switch to graphics was tried
bool maschine_bereit = false; // the played machine is set up (its data is written)
int ende_schritt = 0;         // steps of the end already begun
int ende_status = 0;

void linie_79() {
  for (int i = 0; i < 79; ++i) pc_printf("-");
  pc_printf("\n");
}

void speicher_meldung(uint32_t frei) {
  long fehlt = static_cast<long>(kSpeicherMin - frei) / 1000 + 1;
  linie_79();
  pc_printf("%s\n", "Nicht genügend Arbeitsspeicher vorhanden um mit TALVO-MIRDA spielen zu können !"_cp437.c_str());
  pc_printf("Sie benötigen mindestens %ld KByte mehr freien Arbeitsspeicher !\n"_cp437, fehlt);
  linie_79();
  pc_printf("%s\n", "Überprüfen Sie in den Dateien 'autoexec.bat' und 'config.sys', ob Treiber und  "_cp437.c_str());
  pc_printf("%s\n", "speicherresistente Programme geladen werden, die momentan für ein Spielchen    "_cp437.c_str());
  pc_printf("%-79s\n", "mit TALVO-MIRDA nicht benötigt werden."_cp437.c_str());
  linie_79();
  pc_printf("\n");
  pc_printf("%-79s\n", " ... weiter mit einer Taste !");
}

// Whether the log holds the report of a failed save (read piece by piece).
bool log_mit_speichfehl(const char* pfad) {
  PC_FILE* fp = pc_fopen(pfad, "rb");
  if (!fp) return false;
  size_t such = 0;
  for (const char* t : SPEICH_FEHL_LOG) such = std::max(such, std::strlen(t));
  char puffer[4096 + 64];
  size_t rest = 0;
  bool gefunden = false;
  while (!gefunden) {
    const size_t n = pc_fread(puffer + rest, 1, sizeof puffer - rest - 1, fp);
    if (n == 0) break;
    const size_t len = rest + n;
    puffer[len] = '\0';
    for (const char* t : SPEICH_FEHL_LOG) {
      const size_t l = std::strlen(t);
      for (size_t i = 0; i + l <= len && !gefunden; ++i) gefunden = std::memcmp(puffer + i, t, l) == 0;
    }
    rest = len < such ? len : such - 1;
    std::memmove(puffer, puffer + len - rest, rest);
  }
  pc_fclose(fp);
  return gefunden;
}

// The log of the last run goes; one that tells of a failed save is kept as FEHLER.ALT
// (the last such log), since that run could not show it.
void log_weg(const char* pfad) {
  if (log_mit_speichfehl(pfad)) {
    char alt[PFAD_LEN];
    std::snprintf(alt, sizeof alt, "%s", pfad);
    char* punkt = std::strrchr(alt, '.');
    char* trenner = std::strrchr(alt, '\\');
    if (punkt && (!trenner || punkt > trenner)) *punkt = '\0';
    if (std::strlen(alt) + 4 < sizeof alt) {
      std::strcat(alt, ".ALT");
      pc_remove(alt);
      if (pc_rename(pfad, alt) == 0) return;
    }
  }
  pc_remove(pfad);
}

}  // namespace

void ini_inidp() {
  std::strcpy(fehl_dat, kFehlDat);
  std::strcpy(prot_dat, "RAVEDE\\SPEICHER.TXT");
  std::strcpy(prgc_dat, "RAVEDE\\RAVEDE.PRC");
  std::strcpy(autp_pfad[0], "RAVEDE\\RAVEDE.PDA");
  std::strcpy(autp_pfad[1], "MIRDA\\MIRDA.PDA");
  for (int i = 2; i < AUT_MAX; ++i) autp_pfad[i][0] = '\0';
}

int init_auto(int autnum) {
  if (autnum < 0 || autnum >= DAC_AUT_MAX) return 1;

  T_BIAUT* sa = static_cast<T_BIAUT*>(pc_farmalloc(sizeof(T_BIAUT)));
  if (!sa) {
    s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "init_auto");
    return 1;
  }
  sa->max = BILD_MAX;
  sa->akt = 0;
  sa->mode = 0;
  sa->x_off = 0;
  sa->y_off = 0;
  for (T_BISA& s : sa->bildsatz) {
    s.bsp = -1;
    s.mode = 0;
    s.verw = 0;
    s.x_off = 0;
    s.y_off = 0;
    s.bilddaten = nullptr;
    s.anz_sperr = 6;
    std::memset(s.name, 0, sizeof s.name);
    s.ems_index = 0;
  }
  autsa.autosatz[autnum] = sa;

  if (std::strcmp(autp_pfad[autnum], "INTERN") == 0) {
    autsa.autoprj[autnum] = &prjaut;
  } else if (s_autoprj_lad(autnum) != 0) {
    // Without a project the machine cannot run. The text mode comes back first so that
    // the message can be read, and the EMS pages are given back.
    if (graphik_gerufen) setgraphik(0);
    pc_printf("%s", "Die Projektierungsdatendatei konnte nicht geladen werden (init_auto(..)) !\n"
                    "Programmabbruch !\nBitte eine Taste betätigen !"_cp437.c_str());
    pc_getch();
    speich_freig();
    s_fehl_ende();
    pc_exit(0);
  }

  if (init_bilali(autnum) != 0) {
    // No memory for the colour table: the image set has been released with it.
    return 1;
  }

  if (s_autodyn_lad(autnum) != 0) autsa.autodyn[autnum] = &dynaut;
  return 0;
}

int exit_auto(int autnum) {
  if (autnum != 0) s_autodyn_speich(autnum);
  return 0;
}

int prg_ende() {
  if (ende_schritt < 1) {
    ende_schritt = 1;
    if (maschine_bereit) exit_auto(autsa.akt);
  }
  if (ende_schritt < 2) {
    ende_schritt = 2;
    if (maschine_bereit) exit_auto(0);
  }
  return prg_abschluss();
}

int prg_abschluss() {
  if (ende_schritt < 2) ende_schritt = 2;
  if (!pfade_gesetzt) return 0;  // nothing set up yet: nothing to write or to release
  if (ende_schritt < 3) {
    ende_schritt = 3;
    if (graphik_gerufen) setgraphik(0);
  }
  if (ende_schritt < 4) {
    ende_schritt = 4;
    s_pconf_speich();
  }
  if (ende_schritt < 5) {
    ende_schritt = 5;
    ende_status = speich_freig();
  }
  s_fehl_ende();
  // A save that failed and was not made good later is not a regular end.
  if (ende_status == 0 && s_speich_offen() > 0) return SPEICH_FEHL_STATUS;
  return ende_status;
}

int mirda_main(int argc, char** argv) {
  pfade_gesetzt = false;
  graphik_gerufen = false;
  maschine_bereit = false;
  ende_schritt = 0;
  ende_status = 0;
  spiel_schliessen_bereit();
  pc_set_close_handler(spiel_schliessen);

  // 1. Every run starts a new log; the log of a run whose saves failed is kept beside it.
  log_weg(fehl_dat[0] ? fehl_dat : kFehlDat);

  uint32_t frei = pc_farcoreleft();

  // 2. Debug output.
  if ((&ausg_steu[0][0][0])[4 * 3] == 1) {
    long prg_len = 0;
    PC_FFBLK ff;
    if (argc > 0 && argv && argv[0] && pc_findfirst(argv[0], &ff, 0) == 0) prg_len = ff.size;
    pc_printf("Debug- und Fehlerausgabe eingeschaltet: freier Speicher %ld Bytes, "
              "Programmdatei %ld Bytes, zusammen %ld Bytes\n",
              static_cast<long>(frei), prg_len, static_cast<long>(frei) + prg_len);
    pc_getch();
  }

  // 3. Memory test; a single argument skips it.
  if (frei < kSpeicherMin && argc != 2) {
    speicher_meldung(frei);
    return pc_getch();
  }

  // 4. Paths, configuration, memory.
  font_art = 0;
  ini_inidp();
  pfade_gesetzt = true;
  s_pconf_lad();
  speich_vorb();

  // 5. Graphics.
  graphik_gerufen = true;
  if (setgraphik(1) != 0) {
    pc_printf("%s\n", "Es ist eine VGA-Karte notwendig! (Bitte eine Taste betätigen)"_cp437.c_str());
    pc_getch();
    return prg_abschluss();
  }

  // 6. System font.
  font_z = s_bild_lad(kFontDat, -1);
  if (!font_z) {
    pc_printf("Fontdatei %s.SHB ist nicht vorhanden oder fehlerhaft! (Bitte eine Taste betätigen)\n"_cp437,
              "RAVEDE\\FONT");
    pc_getch();
    return prg_abschluss();
  }

  // 7. Mouse and attribute controller.
  maus_vorh = static_cast<int16_t>(s_maus_test());
  s_farb_init();

  // 8. The hall.
  init_auto(0);

  // 9. Play mode on machine 1.
  autsa.akt = 1;
  autsa.angez = 1;
  autsa.bearb = 1;
  autsa.projek = 0;
  if (init_auto(autsa.akt) != 0) {
    // Without its image set the machine cannot be shown: end in order.
    return prg_abschluss();
  }
  maschine_bereit = true;

  // 10. The game, then the regular end.
  s_men_spiel(autsa.akt);
  return prg_ende();
}
