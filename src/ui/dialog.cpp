// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog engine dail_bearb: places a dialog, draws its elements, waits for an event
// and carries out the element's action until an ending element fires.
#include "ui/dialog.h"

#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/font.h"
#include "display/hret.h"
#include "graphics/mouse.h"
#include "graphics/vga.h"
#include "ui/anleit.h"
#include "ui/dialoge.h"
#include "base/fehler.h"
#include "ui/strutil.h"
#include "ui/tastein.h"
#include "ui/warnfeld.h"

namespace {

constexpr int ANLEIT_DIALOG_BILD = 16;
constexpr int EDITF_MAX = int(sizeof(DIA_EDITF::str)) - 1;

const char* wert_text(void** austr, int k) { return static_cast<const char*>(austr[k]); }

// The list record and its display element of an action element e (kinds 30..32).
DIA_MZANF* liste_von(T_EREIGDIA* ereig, int obj_anz, void** austr, int e) {
  if (e < 0 || e >= obj_anz) return nullptr;
  return static_cast<DIA_MZANF*>(austr[ereig[e].obj_verw]);
}

// Copies the selected line, cut at its first blank or point, into the edit field of
// element sond_para.
void auswahl_kopieren(T_EREIGDIA* ereig, int obj_anz, void** austr, DIA_MZANF* l) {
  if (l->sond_bearb != 1) return;
  if (l->sond_para < 0 || l->sond_para >= obj_anz) return;
  if (l->akt_zeil_sel < 0 || l->akt_zeil_sel >= l->akt_str_anz || l->str_dat == nullptr)
    return;
  DIA_EDITF* ed = static_cast<DIA_EDITF*>(austr[ereig[l->sond_para].obj_verw]);
  const char* z = l->str_dat + long(l->akt_zeil_sel) * l->akt_str_len;
  int n = 0;
  while (n < EDITF_MAX && n < l->akt_str_len && z[n] != 0 && z[n] != ' ' && z[n] != '.') {
    ed->str[n] = z[n];
    ++n;
  }
  ed->str[n] = 0;
}

void element_zeichnen(int autnum, T_EREIGDIA* ereig, int obj_anz, int i, void** austr,
                      int16_t* werte, const char* ueb, int X, int Y) {
  const T_EREIGDIA& e = ereig[i];
  const int k = e.obj_verw;
  const int x1 = X + e.x1, y1 = Y + e.y1, x2 = X + e.x2, y2 = Y + e.y2;
  switch (e.obj_art) {
    case DIA_TITEL:
      str_aus_zentr(x1, y1, x2, y2, 7, 255, ueb);
      break;
    case DIA_TEXTWAHL:
    case DIA_ZAHLWAHL:
      str_aus_zentr(x1, y1, x2, y2, 2, 15, dia_list_eintr(wert_text(austr, k), werte[k]));
      break;
    case DIA_HAKEN: {
      unsigned char f = 12;
      if (werte[k] != 0) f = (i + 1 < obj_anz && ereig[i + 1].sperr == 0) ? 13 : 2;
      str_aus_zentr(x1, y1, x2, y2, f, 255, dia_list_eintr(wert_text(austr, k), werte[k]));
      break;
    }
    case DIA_ANLEIT:
      if (anleit_ausg(autnum, 0, x1, y1, x2, y2) == 1)
        str_aus_zentr(x1, y1, x2, y2, 2, 15,
                      "Eine Anleitung kann nicht angezeigt werden !"_cp437);
      break;
    case DIA_LISTE: {
      const DIA_MZANF* l = static_cast<const DIA_MZANF*>(austr[k]);
      if (l->akt_zeil_angez <= 0 || l->str_dat == nullptr) break;
      for (int z = l->akt_zeil_anf; z <= l->akt_zeil_end; ++z) {
        if (z < 0 || z >= l->akt_str_anz) continue;
        const char* t = l->str_dat + long(z) * l->akt_str_len;
        const bool sel = z == l->akt_zeil_sel;
        GrafPrintf(x1, y1 + 16 * (z - l->akt_zeil_anf), sel ? 2 : 7, sel ? 12 : 15, "%s", t);
      }
      break;
    }
    case DIA_EDIT: {
      const DIA_EDITF* ed = static_cast<const DIA_EDITF*>(austr[k]);
      GrafPrintf(x1, y1, 2, 15, "%s", ed->str);
      const int len = int(strnlen(ed->str, sizeof ed->str));
      const int max = ed->max_str_len < EDITF_MAX ? ed->max_str_len : EDITF_MAX;
      for (int j = len; j < max; ++j) PrintChar(' ', x1 + 8 * j, y1, 2, 15);
      break;
    }
    case DIA_TEXT:
      if (e.x2 == 0)
        GrafPrintf(x1, y1, 7, 255, "%s", wert_text(austr, k));
      else
        str_aus_zentr(x1, y1, x2, y2, 7, 255, wert_text(austr, k));
      break;
    default:
      break;
  }
}

// The element Esc chooses: the dialog's cancel element, or its Ok where it has none;
// -1 when it has neither.
int esc_element(const T_EREIGDIA* ereig, int obj_anz) {
  for (int art : {DIA_ABBRUCH, DIA_OK})
    for (int i = 1; i < obj_anz; ++i)
      if (ereig[i].obj_art == art && ereig[i].sperr == 1) return i;
  return -1;
}

// The text field that has the dialog's keys: its first enabled edit field; -1 for none.
int feld_element(const T_EREIGDIA* ereig, int obj_anz, void** austr) {
  for (int i = 1; i < obj_anz; ++i)
    if (ereig[i].obj_art == DIA_EDIT && ereig[i].sperr == 1 && austr != nullptr &&
        austr[ereig[i].obj_verw] != nullptr)
      return i;
  return -1;
}

// The width of an edit field in characters, within its text buffer.
int feld_laenge(const DIA_EDITF* ed) {
  int max = ed->max_str_len;
  if (max < 0) max = 0;
  if (max > EDITF_MAX) max = EDITF_MAX;
  return max;
}

// Elements that step (a value, a manual line or page, a list line) repeat while their
// button is held; every other element fires once per press.
bool tritt_wiederholt(const T_EREIGDIA* ereig, int obj_anz, int i) {
  const T_EREIGDIA& e = ereig[i];
  switch (e.obj_art) {
    case DIA_NAECHST:
    case DIA_VORHER:
      // Next value of a check mark toggles it.
      return !(e.obj_verw >= 0 && e.obj_verw < obj_anz && ereig[e.obj_verw].obj_art == DIA_HAKEN);
    case DIA_ANL_HOCH:
    case DIA_ANL_RUNTER:
    case DIA_ANL_SEIT_HOCH:
    case DIA_ANL_SEIT_RUNTER:
    case DIA_LIST_HOCH:
    case DIA_LIST_RUNTER:
      return true;
    default:
      return false;
  }
}

}  // namespace

int dia_list_anz(const char* liste) {
  int n = 0;
  while (*liste) {
    liste += std::strlen(liste) + 1;
    ++n;
  }
  return n;
}

const char* dia_list_eintr(const char* liste, int i) {
  while (i > 0 && *liste) {
    liste += std::strlen(liste) + 1;
    --i;
  }
  return liste;
}

int dail_bearb(int autnum, int bildnum, int obj_anz, T_EREIGDIA* ereig, void** austr,
               int16_t* werte, const char* ueb) {
  // 1. Placement in the middle of the screen, background saved, picture drawn once.
  const int wb = ereig[0].x2 / 8;
  int bx = (b_breite - wb) / 2;
  int by = (b_hoehe - ereig[0].y2) / 2;
  if (bx < 0) bx = 0;
  if (by < 0) by = 0;
  const int X = 8 * bx, Y = by;
  // The save takes whole columns and leaves out the column of its right edge when that
  // edge lies on a column boundary; handing it the pixel after the last one keeps the
  // column that holds the dialog's last pixel (the manual dialog ends on such a pixel).
  const int handle = s_h_ret(-1, unsigned(X), unsigned(Y), unsigned(X + ereig[0].x2 + 1),
                             unsigned(Y + ereig[0].y2));
  if (handle == -1) {
    s_fehl(0, "%s",
           "!|2|Leider nicht genügend Arbeitsspeicher|um den Dialog anzuzeigen ?|1|Abbruch"_cp437.c_str());
    return -1;
  }
  aut_bild_anz(0, bildnum, bx, by, 0);

  // 2. Number choices: the number becomes the index of the first entry not below it.
  for (int i = 1; i < obj_anz; ++i) {
    if (ereig[i].obj_art != DIA_ZAHLWAHL) continue;
    const int k = ereig[i].obj_verw;
    const char* t = wert_text(austr, k);
    int16_t idx = 0;
    while (*t && werte[k] > zahl_l(t)) {
      t += std::strlen(t) + 1;
      ++idx;
    }
    werte[k] = idx;
  }

  // 3. Draw, wait, act. A dialog with a text field gives it the keys from the start: the
  // field shows its cursor and takes the typing, Enter is Ok and Esc cancels at once.
  const int esc = esc_element(ereig, obj_anz);
  const int feld = feld_element(ereig, obj_anz, austr);
  DIA_EDITF* feld_ed = feld >= 0 ? static_cast<DIA_EDITF*>(austr[ereig[feld].obj_verw]) : nullptr;
  const int feld_len = feld_ed ? feld_laenge(feld_ed) : 0;
  TE_ZELLE feld_daneben;
  if (feld_ed) {
    feld_ed->str[EDITF_MAX] = 0;
    s_tast_zelle_merken(&feld_daneben, X + ereig[feld].x1 + 8 * feld_len, Y + ereig[feld].y1);
  }
  int ende = -1;
  while (ende < 0) {
    for (int i = 1; i < obj_anz; ++i) {
      if (i == feld)
        s_tast_feld(feld_ed->str, unsigned(feld_len), X + ereig[i].x1, Y + ereig[i].y1, 3, 15,
                    feld_daneben);
      else
        element_zeichnen(autnum, ereig, obj_anz, i, austr, werte, ueb, X, Y);
    }

    s_m_ein();
    const int h = s_mt_ab_feld(obj_anz, ereig, X, Y, esc, feld_ed != nullptr);
    if (h == MT_FELD_TASTE) {
      s_m_aus();
      s_tast_zeichen(feld_ed->str, unsigned(feld_len), feld_ed->zul_zeich, (unsigned char)ascii);
      continue;
    }
    if (!tritt_wiederholt(ereig, obj_anz, h)) s_mt_einmal();
    s_m_aus();
    if (h == feld) continue;  // a click on the field that has the keys already

    const T_EREIGDIA& e = ereig[h];
    switch (e.obj_art) {
      case DIA_NAECHST:
      case DIA_VORHER: {
        if (e.obj_verw < 0 || e.obj_verw >= obj_anz) break;
        const int k = ereig[e.obj_verw].obj_verw;
        const int n = dia_list_anz(wert_text(austr, k));
        if (e.obj_art == DIA_NAECHST)
          werte[k] = werte[k] + 1 < n ? int16_t(werte[k] + 1) : int16_t(0);
        else
          werte[k] = werte[k] == 0 ? int16_t(n > 0 ? n - 1 : 0) : int16_t(werte[k] - 1);
        break;
      }
      case DIA_ANL_HOCH:
      case DIA_ANL_RUNTER:
      case DIA_ANL_SEIT_HOCH:
      case DIA_ANL_SEIT_RUNTER:
      case DIA_ANL_VERWEIS:
      case DIA_ANL_MARK:
      case DIA_ANL_ANFANG:
      case DIA_ANL_ENDE:
        anleit_aktion(autnum, e.obj_art);
        break;
      case DIA_ANL_DRUCK:
        // Print: the output settings first; on Ok the shown selection is printed.
        if (dia_ausg(autnum) == 1) {
          autsa.autodyn[autnum]->anleit_dru_def = uint16_t(werte[0]);
          anleit_ausg(autnum, prg_conf.dru_ausgabe, 0, 0, 0, 0);
        }
        break;
      case DIA_LIST_HOCH: {
        DIA_MZANF* l = liste_von(ereig, obj_anz, austr, e.obj_verw);
        if (l == nullptr) break;
        if (l->akt_zeil_sel > 0) {
          --l->akt_zeil_sel;
          auswahl_kopieren(ereig, obj_anz, austr, l);
        }
        if (l->akt_zeil_sel < l->akt_zeil_anf && l->akt_zeil_anf > 0) {
          --l->akt_zeil_anf;
          --l->akt_zeil_end;
        }
        break;
      }
      case DIA_LIST_RUNTER: {
        DIA_MZANF* l = liste_von(ereig, obj_anz, austr, e.obj_verw);
        if (l == nullptr) break;
        if (l->akt_zeil_sel < l->akt_str_anz - 1) {
          ++l->akt_zeil_sel;
          auswahl_kopieren(ereig, obj_anz, austr, l);
        }
        if (l->akt_zeil_sel > l->akt_zeil_end && l->akt_zeil_end < l->akt_str_anz - 1) {
          ++l->akt_zeil_anf;
          ++l->akt_zeil_end;
        }
        break;
      }
      case DIA_LIST_KLICK: {
        DIA_MZANF* l = liste_von(ereig, obj_anz, austr, e.obj_verw);
        if (l == nullptr || l->akt_str_anz == 0) break;
        int r = (m_ypos - (Y + ereig[e.obj_verw].y1)) / 16;
        if (r < 0) r = 0;
        if (l->akt_zeil_anf + r == l->akt_zeil_sel) {
          // The second click takes the clicked line, whatever the name field was
          // edited to since the first.
          auswahl_kopieren(ereig, obj_anz, austr, l);
          ende = DIA_LIST_KLICK;
          break;
        }
        l->akt_zeil_sel = int16_t(l->akt_zeil_anf + r);
        if (l->akt_zeil_sel > l->akt_zeil_end) l->akt_zeil_sel = l->akt_zeil_end;
        auswahl_kopieren(ereig, obj_anz, austr, l);
        break;
      }
      case DIA_EDIT: {
        DIA_EDITF* ed = static_cast<DIA_EDITF*>(austr[e.obj_verw]);
        ed->str[EDITF_MAX] = 0;
        s_tast_ein(ed->str, unsigned(feld_laenge(ed)), ed->zul_zeich, X + e.x1, Y + e.y1, 3, 15);
        // Esc ends the input and the dialog as its cancel element would.
        if (scan == SCAN_ESC && esc >= 0) ende = ereig[esc].obj_art;
        break;
      }
      default:
        if (e.obj_art >= DIA_ABBRUCH) ende = e.obj_art;
        break;
    }
  }

  // 4. Number choices: the index becomes the entry's number again.
  for (int i = 1; i < obj_anz; ++i) {
    if (ereig[i].obj_art != DIA_ZAHLWAHL) continue;
    const int k = ereig[i].obj_verw;
    werte[k] = int16_t(zahl_l(dia_list_eintr(wert_text(austr, k), werte[k])));
  }

  // 5. The manual dialog releases the manual.
  if (bildnum == ANLEIT_DIALOG_BILD) anleit_frei(autnum);

  // 6. Screen back.
  s_h_ret(handle, 0, 0, 0, 0);
  return ende;
}
