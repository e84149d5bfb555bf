// SPDX-License-Identifier: GPL-3.0-or-later
// Building a machine's image set and colour table from its loaded project.
#include "app/bilali.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/bild.h"
#include "files/m_ls.h"
#include "graphics/palette.h"
#include "platform/pc.h"
#include "platform/pc_watch.h"
#include "base/fehler.h"

namespace {

constexpr int kDacGrup = 48;  // bytes of one colour group

// A new colour table made of the colours on screen, in every one of its groups.
int neue_farbtabelle(int autnum) {
  s_fehl(1, "Hinweis von Routine %s|1|Es wird eine neue Farbtabelle erzeugt !|1|Ok",
         "init_bilali");
  T_DACAUT* dac = autsa.autodac[autnum];
  auto* block = static_cast<uint8_t*>(pc_farmalloc(DAC_GRUP_MAX * kDacGrup));
  if (block == nullptr) {
    pc_farfree(autsa.autosatz[autnum]);
    autsa.autosatz[autnum] = nullptr;
    s_fehl(1, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch",
           "init_bilali");
    return 1;
  }
  // A table of an earlier load gives way to the new one.
  if (dac->akt > 0 && dac->buf[0] != nullptr) pc_farfree(dac->buf[0]);
  dac->akt = DAC_GRUP_MAX;
  dac->grup = 0;
  for (int i = 0; i < DAC_GRUP_MAX; ++i) {
    dac->buf[i] = reinterpret_cast<T_DACBUF*>(block + kDacGrup * i);
    GetDac(0, DAC_FARB_ANZ, dac->buf[i]);
  }
  return 0;
}

}  // namespace

// Whether another slot than `num` holds the picture of slot `num`.
static bool geteilt(const T_BIAUT* satz, int num) {
  const T_BILD* b = satz->bildsatz[num].bilddaten;
  for (int k = 0; k < BILD_MAX; ++k)
    if (k != num && satz->bildsatz[k].bilddaten == b) return true;
  return false;
}

// A second list entry for an image number that already holds a picture replaces it: the
// old picture is released unless another slot shares it.
static void alte_daten_frei(T_BIAUT* satz, int num) {
  T_BILD* alt = satz->bildsatz[num].bilddaten;
  if (alt == nullptr) return;
  for (int k = 0; k < BILD_MAX; ++k)
    if (k != num && satz->bildsatz[k].bilddaten == alt) return;
  s_bild_loesch(alt);
  satz->bildsatz[num].bilddaten = nullptr;
}

int init_bilali(int autnum) {
  if (autnum < 0 || autnum >= DAC_AUT_MAX || autsa.autoprj[autnum] == nullptr ||
      autsa.autosatz[autnum] == nullptr) {
    s_fehl(1,
           "Fehler in Routine %s|2|Für den Automaten %d fehlen|Projekt oder Bildsatz !|1|"
           "Abbruch"_cp437,
           "init_bilali", autnum);
    return 1;
  }
  // 1. The machine's colour table.
  autsa.autodac[autnum] = &dacaut[autnum];
  // 2. Loaded from the colour file, or made from the screen.
  if (s_farb_lad(autnum) != 0 && neue_farbtabelle(autnum) != 0) return 1;

  T_PRJAUT* prj = autsa.autoprj[autnum];
  T_BIAUT* satz = autsa.autosatz[autnum];
  T_BILALI* li = prj->bilali;

  // 3. Everything after the first end mark is an end mark.
  bool ende = false;
  for (int a = 0; a < BILD_MAX; ++a) {
    if (li[a].num == -2) {
      prj->bilali_akt = uint16_t(a);
      ende = true;
    } else if (ende) {
      li[a].num = -2;
    }
  }

  // 4. The walk.
  for (int a = 0; a < BILD_MAX; ++a) {
    const T_BILALI& e = li[a];
    const int num = e.num;
    bool fehl = false;
    if (num >= BILD_MAX) {
      s_fehl(2,
             "Projektierungsfehler in Routine %s|2|Der Listeneintrag bilali[%d][%d].num=%d|"
             "ist > BILD_MAX(%d) !|1|Weiter",
             "init_bilali", autnum, a, num, BILD_MAX);
    } else if (num >= 0) {
      char name[BILD_NAM_LEN];
      std::memcpy(name, e.name, BILD_NAM_LEN);
      name[BILD_NAM_LEN - 1] = '\0';
      T_BISA& bs = satz->bildsatz[num];
      if (e.bsp == 0 || e.bsp == 1 || e.bsp == 2) {
        if (e.verw == -1) {
          if (unsigned(autnum) != autsa.projek) {
            alte_daten_frei(satz, num);
            bs.bilddaten = s_bild_lad(name, autnum);
            if (bs.bilddaten == nullptr) {
              s_fehl(2,
                     "Projektierungsfehler in Routine %s|2|Das Bild bilali[%d][%d].name=%s|"
                     "kann nicht geladen werden !|1|Weiter",
                     "int_bilali", autnum, a, name);
              fehl = true;
            }
          }
        } else if (e.verw < 0 || e.verw >= BILD_MAX) {
          // A shared picture outside the image set: nothing to share.
          s_fehl(2,
                 "Projektierungsfehler in Routine %s|4|Der Listeneintrag|bilali[%d][%d].verw=%d|"
                 "liegt außerhalb|des Bildsatzes (BILD_MAX=%d) !|1|Weiter"_cp437,
                 "int_bilali", autnum, a, int(e.verw), BILD_MAX);
          fehl = true;
        } else {
          if (e.bsp != 2) {
            s_fehl(2,
                   "Projektierungsfehler in Routine %s|4|Der Listeneintrag|bilali[%d][%d].bsp=%d|"
                   "ist #2 projektiert,|obwohl .verw#-1 ist !|1|Weiter",
                   "int_bilali", autnum, a, int(e.bsp));
            fehl = true;
          }
          if (satz->bildsatz[e.verw].bilddaten == nullptr) {
            s_fehl(2,
                   "Projektierungsfehler in Routine %s|4|Der Listeneintrag|bilali[%d][%d].verw=%d|"
                   "zeigt auf ein Bild,dessen Zeiger|auf die Bilddaten=NULL sind !|1|Weiter",
                   "int_bilali", autnum, a, int(e.verw));
            fehl = true;
          }
          if (li[e.verw].bsp != 2) {
            s_fehl(2,
                   "Projektierungsfehler in Routine %s|4|Der Listeneintrag|bilali[%d][%d].verw=%d|"
                   "zeigt auf ein Bild,das|mit .bsp#2 projektiert ist !|1|Weiter",
                   "int_bilali", autnum, a, int(e.verw));
            fehl = true;
          }
          // The shared picture is copied whatever the checks found, unless a holder
          // would release it after drawing while another still holds it (the slot
          // shared with, or this slot keeping its storage mode after a failed check).
          T_BILD* quelle = satz->bildsatz[e.verw].bilddaten;
          const int bsp_nach = fehl ? bs.bsp : e.bsp;
          const bool quelle_frei = aut_bild_freigabe(satz->bildsatz[e.verw].bsp);
          if (quelle != nullptr && e.verw != num && quelle_frei && li[e.verw].bsp == 2) {
            s_fehl(2,
                   "Projektierungsfehler in Routine %s|4|Der Listeneintrag|bilali[%d][%d].verw=%d|"
                   "zeigt auf ein Bild,das|mit .bsp#2 projektiert ist !|1|Weiter",
                   "int_bilali", autnum, a, int(e.verw));
            fehl = true;
          }
          if (quelle == nullptr || e.verw == num ||
              (!quelle_frei && !aut_bild_freigabe(bsp_nach))) {
            if (e.verw != num) alte_daten_frei(satz, num);
            bs.bilddaten = quelle;
          }
        }
      }
      if (!fehl) {
        // A slot released after drawing holds no picture that another slot holds: it
        // gives the shared one up and fetches its own when it is shown.
        if (aut_bild_freigabe(e.bsp) && bs.bilddaten != nullptr && geteilt(satz, num))
          bs.bilddaten = nullptr;
        bs.bsp = e.bsp;
        bs.mode = e.mode;
        bs.verw = e.verw;
        bs.x_off = e.x_off;
        bs.y_off = e.y_off;
        std::memcpy(bs.name, name, BILD_NAM_LEN);
        satz->akt = uint16_t(satz->akt + 1);
        if (e.bsp == 0) aut_bild_anz(autnum, num, 0, 0, ABA_EIN);
      }
    }
    // Next position.
    if (a + 1 >= int(prj->bilali_akt) || a + 1 >= BILD_MAX || li[a + 1].num == -2) break;
  }
  return 0;
}

namespace {

std::string g_neu_meldung;  // the report of the load running now

void neu_meldung_merk(int, const char* ausgabe) {
  if (!g_neu_meldung.empty()) return;
  // "Routine text|n|line 1|...|line n|buttons": the n lines, one after the other.
  const std::string text = ausgabe;
  const size_t a = text.find('|');
  const size_t b = a == std::string::npos ? a : text.find('|', a + 1);
  if (b == std::string::npos) {
    g_neu_meldung = text;
    return;
  }
  const int anz = std::atoi(text.substr(a + 1, b - a - 1).c_str());
  std::string zeilen;
  size_t pos = b + 1;
  for (int i = 0; i < anz && pos < text.size(); ++i) {
    size_t e = text.find('|', pos);
    if (e == std::string::npos) e = text.size();
    if (!zeilen.empty()) zeilen += ' ';
    zeilen += text.substr(pos, e - pos);
    pos = e + 1;
  }
  g_neu_meldung = zeilen.empty() ? text.substr(0, a) : zeilen;
}

}  // namespace

void bilali_neu_lad(int autnum) {
  if (autnum < 0 || autnum >= DAC_AUT_MAX || autsa.autoprj[autnum] == nullptr ||
      autsa.autosatz[autnum] == nullptr)
    return;
  s_fehl_empfaenger(neu_meldung_merk);
  std::string meldung;  // the first file that changed into one that does not load
  // A file that does not load counts when it has just changed: it then reads as it was
  // before (the old picture stays, also for a slot that fetches it when shown).
  auto misslungen = [&meldung](const char* pfad) {
    if (pc_file_keep_previous(pfad) && meldung.empty()) meldung = g_neu_meldung;
  };

  // The colour table: the old one stays aside until the new one is read whole. A
  // machine without a colour file keeps the table made from the screen.
  T_DACAUT* dac = autsa.autodac[autnum];
  char farb[PFAD_LEN] = {};
  std::memcpy(farb, autsa.autoprj[autnum]->farb_pfadnam,
              std::min(sizeof farb, sizeof autsa.autoprj[autnum]->farb_pfadnam));
  farb[PFAD_LEN - 1] = '\0';
  PC_FFBLK ff;
  if (dac != nullptr && farb[0] != '\0' && pc_findfirst(farb, &ff, 0) == 0) {
    const T_DACAUT alt = *dac;
    dac->akt = 0;
    g_neu_meldung.clear();
    if (s_farb_lad(autnum) == 0) {
      if (alt.akt > 0 && alt.buf[0] != nullptr) pc_farfree(alt.buf[0]);
      if (alt.grup < dac->akt) {
        dac->grup = alt.grup;
        SetDac(0, DAC_FARB_ANZ, dac->buf[dac->grup]);
      }
    } else {
      *dac = alt;
      misslungen(farb);
    }
  }

  // Every picture of its own: one held in memory is replaced by the new one (the slots
  // that share it take it too); one fetched when shown is only tried.
  T_BIAUT* satz = autsa.autosatz[autnum];
  for (int num = 0; num < BILD_MAX; ++num) {
    T_BISA& bs = satz->bildsatz[num];
    T_BILD* alt = bs.bilddaten;
    const bool geholt = aut_bild_freigabe(bs.bsp);
    if (bs.verw != -1 || (alt == nullptr && !geholt)) continue;
    char name[BILD_NAM_LEN];
    std::memcpy(name, bs.name, BILD_NAM_LEN);
    name[BILD_NAM_LEN - 1] = '\0';
    if (name[0] == '\0') continue;
    g_neu_meldung.clear();
    T_BILD* neu = s_bild_lad(name, autnum);
    if (neu == nullptr) {
      char pfad[PFAD_LEN];
      s_bild_pfad(pfad, name, autnum);
      misslungen(pfad);
      continue;
    }
    if (alt == nullptr) {
      s_bild_loesch(neu);
      continue;
    }
    for (int k = 0; k < BILD_MAX; ++k)
      if (satz->bildsatz[k].bilddaten == alt) satz->bildsatz[k].bilddaten = neu;
    s_bild_loesch(alt);
  }

  s_fehl_empfaenger(nullptr);
  bild_neuaufbau = 1;
  // The project is not read again under a running game: the one in play stays.
  char prj[PFAD_LEN] = {};
  std::memcpy(prj, autp_pfad[autnum], std::min(sizeof prj, sizeof autp_pfad[autnum]));
  prj[PFAD_LEN - 1] = '\0';
  if (!meldung.empty())
    pc_notify(("Nicht geladen: " + meldung).c_str());
  else if (pc_file_changed_last(prj))
    pc_notify("Projekt ge\x84ndert: es gilt ab dem n\x84" "chsten Start");
  else
    pc_notify("Dateien neu geladen");
}
