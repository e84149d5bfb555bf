// SPDX-License-Identifier: GPL-3.0-or-later
// The machine files: program configuration, colour tables, projects and dynamic data.
#include "files/m_ls.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/autbild.h"
#include "graphics/palette.h"
#include "platform/pc.h"
#include "base/fehler.h"
#include "ui/speichfehl.h"

namespace {

constexpr long kPrgConfLen = static_cast<long>(sizeof(T_PRG_CONF));
constexpr long kPrjLen = static_cast<long>(sizeof(T_PRJAUT));
constexpr long kDynLen = static_cast<long>(sizeof(T_DYNAUT));
constexpr uint32_t kPrjSumLen = static_cast<uint32_t>(offsetof(T_PRJAUT, pruefsum));
constexpr uint32_t kGruppeLen = static_cast<uint32_t>(sizeof(T_DACBUF));

const char* const kNeuNichtErzeugt =
    "Fehler in Routine %s|3|Eine neue Datei zum speichern|%s|kann nicht erzeugt werden !|1|Abbruch";
const char* const kNichtGespeichert =
    "Fehler in Routine %s|3|Die Datei|%s|kann nicht gespeichert werden !|1|Abbruch";
const char* const kNichtGeoeffnet =
    "Fehler in Routine %s|3|Die Datei|%s|kann nicht geöffnet werden !|1|Abbruch"_cp437;
const char* const kNichtGeladen =
    "Fehler in Routine %s|3|Die Datei|%s|kann nicht geladen werden !|1|Abbruch";
const char* const kZuWenigSpeicher =
    "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch";

const char* kLeerMeldung = " ";

// Copies a path text of a record into a path buffer of PFAD_LEN bytes; a text that is not
// terminated within its field is cut at the field's end.
void pfad_kop(char (&ziel)[PFAD_LEN], const char* quelle, size_t feld_len) {
  size_t n = 0;
  size_t max = feld_len < PFAD_LEN - 1 ? feld_len : PFAD_LEN - 1;
  while (n < max && quelle[n] != '\0') ++n;
  std::memcpy(ziel, quelle, n);
  ziel[n] = '\0';
}

// The loads open their files for reading only: a game directory that cannot be written
// (installed read-only, a write-protected medium) still loads; saves go through a
// replacement file.

// Looks an ordinary file up; its length or -1 when there is none.
long datei_laenge(const char* pfad) {
  PC_FFBLK ff;
  if (pc_findfirst(pfad, &ff, 0) != 0) return -1;
  return static_cast<long>(ff.size);
}

bool aut_gueltig(int autnum) { return autnum >= 0 && autnum < AUT_MAX; }

// Writes one record as a whole through a new file that replaces the old one only when
// it is complete. 0 = written; 1 after the report of routine `funk`.
int satz_schreib(const char* funk, const char* pfad, const void* satz, size_t len) {
  PC_FILE* fp = pc_fopen_replace(pfad);
  if (!fp) {
    s_fehl(1, kNeuNichtErzeugt, funk, pfad);
    s_speich_fehl(pfad);
    return 1;
  }
  bool ok = pc_fwrite(satz, len, 1, fp) == 1;
  if (pc_fclose_replace(fp, ok) != 0 || !ok) {
    s_fehl(1, kNichtGespeichert, funk, pfad);
    s_speich_fehl(pfad);
    return 1;
  }
  s_speich_gut(pfad);
  return 0;
}

}  // namespace

uint32_t s_pruefsum(const void* data, uint32_t n) {
  const signed char* p = static_cast<const signed char*>(data);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(p[i]));
  return sum;
}

// ---------------------------------------------------------------------------------------
// Program configuration.

int s_pconf_lad() {
  long len = datei_laenge(prgc_dat);
  if (len < 0) {
    pc_printf("Die Programmkonfigurationsdatei %s\nist nicht vorhanden !\nWeiter mit internen Werten !\n",
              prgc_dat);
    pc_getch();
    return 1;
  }
  if (len != kPrgConfLen) {
    pc_printf("Die länge der Programmkonfigurationsdatendatei %s\n(%ld) ist ungleich der internen "
              "Strukturlänge (%ld)\nWeiter mit den internen Werten!\n"_cp437,
              prgc_dat, len, kPrgConfLen);
    pc_getch();
    return 1;
  }
  PC_FILE* fp = pc_fopen(prgc_dat, "rb");
  if (!fp) {
    pc_printf("Die Programmkonfigurationsdatendatei %s\nkann nicht geöffnet werden !\nWeiter mit "
              "internen Werten !\n"_cp437,
              prgc_dat);
    pc_getch();
    return 1;
  }
  // Read into a buffer first: a failed read leaves the built-in values whole.
  T_PRG_CONF neu;
  if (pc_fread(&neu, sizeof neu, 1, fp) != 1) {
    pc_printf("Die Programmkonfigurationsdatendatei %s\nkann nicht geladen werden !\nWeiter mit "
              "interen Werten !\n",
              prgc_dat);
    pc_getch();
    pc_fclose(fp);
    return 1;
  }
  pc_fclose(fp);
  std::memcpy(&prg_conf, &neu, sizeof neu);
  return 0;
}

int s_pconf_speich() {
  return satz_schreib("s_pconf_speich", prgc_dat, &prg_conf, sizeof prg_conf);
}

// ---------------------------------------------------------------------------------------
// Colour tables.

int s_farb_lad(int autnum) {
  if (!aut_gueltig(autnum) || !autsa.autodac[autnum] || !autsa.autoprj[autnum]) return 1;
  T_DACAUT* dac = autsa.autodac[autnum];
  char pfad[PFAD_LEN];
  pfad_kop(pfad, autsa.autoprj[autnum]->farb_pfadnam, sizeof autsa.autoprj[autnum]->farb_pfadnam);

  PC_FILE* fp = pc_fopen(pfad, "rb");
  if (!fp) {
    s_fehl(1, kNichtGeoeffnet, "s_farb_lad", pfad);
    return 1;
  }
  if (dac->akt > 0) {
    dac->akt = 0;
    pc_farfree(dac->buf[0]);
    for (int i = 0; i < DAC_GRUP_MAX; ++i) dac->buf[i] = nullptr;
  }
  uint16_t anz = 0;
  // A count of no group or more groups than the table holds is refused like a file that
  // cannot be read.
  if (pc_fread(&anz, sizeof anz, 1, fp) != 1 || anz == 0 || anz > DAC_GRUP_MAX) {
    s_fehl(1, kNichtGeladen, "s_farb_lad", pfad);
    pc_fclose(fp);
    return 1;
  }
  T_DACBUF* block = static_cast<T_DACBUF*>(pc_farmalloc(uint32_t(anz) * kGruppeLen));
  if (!block) {
    s_fehl(1, kZuWenigSpeicher, "s_farb_lad");
    pc_fclose(fp);
    return 1;
  }
  if (pc_fread(block, kGruppeLen, anz, fp) != anz) {
    pc_farfree(block);
    s_fehl(1, kNichtGeladen, "s_farb_lad", pfad);
    pc_fclose(fp);
    return 1;
  }
  dac->akt = anz;
  for (unsigned i = 0; i < anz; ++i) dac->buf[i] = block + i;
  dac->grup = 0;
  SetDac(0, DAC_FARB_ANZ, dac->buf[0]);
  pc_fclose(fp);
  return 0;
}

int s_farb_speich(int autnum) {
  if (!aut_gueltig(autnum) || !autsa.autodac[autnum] || !autsa.autoprj[autnum]) return 1;
  T_DACAUT* dac = autsa.autodac[autnum];
  if (dac->akt == 0 || !dac->buf[0]) {
    // The message of this case is a single blank; the routine's name goes along as usual.
    const char* leer = kLeerMeldung;
    s_fehl(1, leer, "s_farb_speich");
    return 1;
  }
  // The group switched on takes the colours on screen; a group number beyond the table
  // falls back to group 0.
  unsigned grup = dac->grup < dac->akt && dac->grup < DAC_GRUP_MAX ? dac->grup : 0;
  GetDac(0, DAC_FARB_ANZ, dac->buf[grup]);

  char pfad[PFAD_LEN];
  pfad_kop(pfad, autsa.autoprj[autnum]->farb_pfadnam, sizeof autsa.autoprj[autnum]->farb_pfadnam);
  PC_FILE* fp = pc_fopen_replace(pfad);
  if (!fp) {
    s_fehl(1, kNeuNichtErzeugt, "s_farb_speich", pfad);
    return 1;
  }
  uint16_t anz = static_cast<uint16_t>(dac->akt);
  bool ok = pc_fwrite(&anz, sizeof anz, 1, fp) == 1 &&
            pc_fwrite(dac->buf[0], kGruppeLen, anz, fp) == anz;
  if (pc_fclose_replace(fp, ok) != 0 || !ok) {
    s_fehl(1, kNichtGespeichert, "s_farb_speich", pfad);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Projects.

int s_autoprj_lad(int autnum) {
  if (!aut_gueltig(autnum)) return 1;
  const bool halle = autnum == 0;
  char pfad[PFAD_LEN];
  pfad_kop(pfad, autp_pfad[autnum], sizeof autp_pfad[autnum]);

  long len = datei_laenge(pfad);
  if (len < 0) {
    if (halle) {
      pc_printf("Die Projektierungsdatendatei %s ist nicht vorhanden ! Programmabbruch !\n", pfad);
      pc_getch();
    } else {
      s_fehl(1, "Fehler in Routine %s|3|Die Projektierungsdatendatei|%s|ist nicht vorhanden !|1|Abbruch",
             "s_autoprj_lad", pfad);
    }
    return 1;
  }
  if (len != kPrjLen) {
    if (halle) {
      pc_printf("Die länge der Projektierungsdatendatei (%ld) ist ungleich der Strukturlänge (%ld)! "
                "Programmabbruch !\n"_cp437,
                len, kPrjLen);
      pc_getch();
    } else {
      s_fehl(1,
             "Fehler in Routine %s|4|Die länge der Projektierungsdatendatei|%s|ist ungleich der|"
             "Strukturlänge (%ld)!|Bitte eine neue Datei erzeugen !|1|Abbruch"_cp437,
             "s_autoprj_lad", pfad, kPrjLen);
    }
    return 1;
  }
  T_PRJAUT* prj = static_cast<T_PRJAUT*>(pc_farmalloc(sizeof(T_PRJAUT)));
  if (!prj) {
    if (halle) {
      pc_printf("Nicht genug Speicher um die Datei %s zu laden ! Programmabbruch !\n", pfad);
      pc_getch();
    } else {
      s_fehl(1, kZuWenigSpeicher, "s_autoprj_lad");
    }
    return 1;
  }
  PC_FILE* fp = pc_fopen(pfad, "rb");
  if (!fp) {
    if (halle) {
      pc_printf("Die Projektierungsdatendatei %s konnte nicht geöffnet werden ! Programmabbruch !\n"_cp437,
                pfad);
      pc_getch();
    } else {
      s_fehl(1, kNichtGeoeffnet, "s_autoprj_lad", pfad);
    }
    pc_farfree(prj);
    return 1;
  }
  if (pc_fread(prj, sizeof(T_PRJAUT), 1, fp) != 1) {
    if (halle) {
      pc_printf("Die Projektierungsdatendatei %s konnte nicht geladen werden ! Programmabbruch !\n", pfad);
      pc_getch();
    } else {
      s_fehl(1, kNichtGeladen, "s_autoprj_lad", pfad);
    }
    pc_fclose(fp);
    pc_farfree(prj);
    return 1;
  }
  pc_fclose(fp);
  if (!halle && s_pruefsum(prj, kPrjSumLen) != prj->pruefsum) {
    s_fehl(0, "!|3|Die Projektierungsdatendatei|%s ist defekt !|Bitte installieren Sie TALVO MIRDA neu !|1|Abbruch",
           pfad);
    pc_farfree(prj);
    return 1;
  }
  autsa.autoprj[autnum] = prj;
  return 0;
}

int s_autoprj_speich(int autnum) {
  if (!aut_gueltig(autnum) || !autsa.autoprj[autnum]) return 1;
  T_PRJAUT* prj = autsa.autoprj[autnum];
  char pfad[PFAD_LEN];
  pfad_kop(pfad, autp_pfad[autnum], sizeof autp_pfad[autnum]);
  PC_FILE* fp = pc_fopen_replace(pfad);
  if (!fp) {
    s_fehl(1, kNeuNichtErzeugt, "s_autoprj_speich", pfad);
    return 1;
  }
  prj->pruefsum = 0;
  prj->pruefsum = s_pruefsum(prj, kPrjSumLen);
  bool ok = pc_fwrite(prj, sizeof(T_PRJAUT), 1, fp) == 1;
  if (pc_fclose_replace(fp, ok) != 0 || !ok) {
    s_fehl(1, kNichtGespeichert, "s_autoprj_speich", pfad);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Dynamic data.

int s_autodyn_lad(int autnum) {
  if (!aut_gueltig(autnum) || !autsa.autoprj[autnum]) return 1;
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  char pfad[PFAD_LEN];
  pfad_kop(pfad, prj->sdat_pfadnam, sizeof prj->sdat_pfadnam);

  long len = datei_laenge(pfad);
  if (len < 0) return 1;  // the first run of a machine has no dynamic data yet
  if (len != kDynLen) {
    s_fehl(1,
           "Fehler in Routine %s|4|Die länge der Datei mit den dyn.|Spieldaten (%ld) ist ungleich der|"
           "Strukturlänge (%ld)!|Interne Werte werden benutzt !|1|Abbruch"_cp437,
           "s_autodyn_lad", len, kDynLen);
    return 1;
  }
  T_DYNAUT* dyn = static_cast<T_DYNAUT*>(pc_farmalloc(sizeof(T_DYNAUT)));
  if (!dyn) {
    s_fehl(1, kZuWenigSpeicher, "s_autodyn_lad");
    return 1;
  }
  PC_FILE* fp = pc_fopen(pfad, "rb");
  if (!fp) {
    s_fehl(1, kNichtGeoeffnet, "s_autodyn_lad", pfad);
    pc_farfree(dyn);
    return 1;
  }
  if (pc_fread(dyn, sizeof(T_DYNAUT), 1, fp) != 1) {
    s_fehl(1, kNichtGeladen, "s_autodyn_lad", pfad);
    pc_fclose(fp);
    pc_farfree(dyn);
    return 1;
  }
  pc_fclose(fp);
  autsa.autodyn[autnum] = dyn;

  // Burnt-out lamps: lock their images again, and each lamp's second image. The list
  // ends at -1 or at its last entry; numbers outside the image set are passed over.
  int n = prj->lamp_durch[0][0];
  if (n > LAMP_MAX - 1) n = LAMP_MAX - 1;
  for (int i = 0; i < LAMP_MAX && dyn->lamp_durch[i] != -1; ++i) {
    int lampe = dyn->lamp_durch[i];
    if (lampe < 0 || lampe >= BILD_MAX) continue;
    aut_bild_anz(autnum, lampe, 0, 0, ABA_SPERR);
    for (int k = 1; k <= n; ++k) {
      if (prj->lamp_durch[0][k] == lampe) {
        int zweit = prj->lamp_durch[1][k];
        if (zweit != -1 && zweit >= 0 && zweit < BILD_MAX) aut_bild_anz(autnum, zweit, 0, 0, ABA_SPERR);
        break;
      }
    }
  }
  return 0;
}

int s_autodyn_speich(int autnum) {
  if (!aut_gueltig(autnum) || !autsa.autoprj[autnum] || !autsa.autodyn[autnum]) return 1;
  char pfad[PFAD_LEN];
  pfad_kop(pfad, autsa.autoprj[autnum]->sdat_pfadnam, sizeof autsa.autoprj[autnum]->sdat_pfadnam);
  return satz_schreib("s_autodyn_speich", pfad, autsa.autodyn[autnum], sizeof(T_DYNAUT));
}
