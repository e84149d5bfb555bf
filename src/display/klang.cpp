// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds of a machine, triggered by what the machine does.
//
// The first trigger of a machine reads its sound directory once: every file with the
// sound extension whose name stands for a trigger is named to the sound device (which
// reads it when it first plays), and the handles go into a table by trigger. Later
// triggers are a table look-up.
#include "display/klang.h"

#include <cctype>
#include <cstring>

#include "data/globals.h"
#include "data/m_def.h"
#include "data/records.h"
#include "platform/pc.h"

namespace {

constexpr int kBasBloecke = 100;
constexpr int kBasSequenzen = 100;
constexpr int kPhasen = 100;
constexpr int kPhaseWarten = 99;  // an inserted wait: no phase of its own

struct KLANG_TAB {
  bool gelesen;                  // the directory has been read
  bool leer;                     // no sound found: every trigger returns at once
  const T_PRJAUT* prj;           // the project the table was read for
  int16_t ereig[ERGLI_MAX];
  int16_t bas[kBasBloecke][kBasSequenzen];
  int16_t phase[kPhasen];
  int16_t zaehl[ZAHL_MAX][1 + ZAHL_MODE_MAX];  // [0] any step, [1 + m] mode m
  int16_t lauf[WALZ_MAX];
  int16_t stop[WALZ_MAX];
  int16_t bild[BILD_MAX];
  int16_t risiko[RISIKO_MAX][RISIKO_STUF_MAX];
  bool lief[WALZ_MAX];           // the reel spun at its last step
  int zaehl_mode[ZAHL_MAX];      // mode of the counter's last request, -1 none
  bool schau;                    // the machine plays a show of its own
};

KLANG_TAB tab[AUT_MAX];

int16_t* eintrag(KLANG_TAB* k, const KLANG_AUSL& t) {
  switch (t.art) {
    case KLANG_EREIG: return &k->ereig[t.a];
    case KLANG_BAS: return &k->bas[t.a][t.b];
    case KLANG_PHASE: return &k->phase[t.a];
    case KLANG_ZAEHL: return &k->zaehl[t.a][t.b];
    case KLANG_LAUF: return &k->lauf[t.a];
    case KLANG_STOP: return &k->stop[t.a];
    case KLANG_BILD: return &k->bild[t.a];
    case KLANG_RISIKO: return &k->risiko[t.a][t.b];
    default: return nullptr;
  }
}

// Text field of a record read from a file: at most `max` characters, maybe unterminated.
void feld_anh(char* ziel, size_t platz, const char* feld, size_t max) {
  size_t l = std::strlen(ziel);
  size_t n = strnlen(feld, max);
  if (l + n >= platz) n = platz - 1 - l;
  std::memcpy(ziel + l, feld, n);
  ziel[l + n] = 0;
}

void lesen(int autnum, KLANG_TAB* k) {
  const T_PRJAUT* prj = autsa.autoprj[autnum];
  std::memset(k->ereig, 0xFF, sizeof k->ereig);  // every handle -1: silence
  std::memset(k->bas, 0xFF, sizeof k->bas);
  std::memset(k->phase, 0xFF, sizeof k->phase);
  std::memset(k->zaehl, 0xFF, sizeof k->zaehl);
  std::memset(k->lauf, 0xFF, sizeof k->lauf);
  std::memset(k->stop, 0xFF, sizeof k->stop);
  std::memset(k->bild, 0xFF, sizeof k->bild);
  std::memset(k->risiko, 0xFF, sizeof k->risiko);
  for (int& m : k->zaehl_mode) m = -1;
  k->schau = false;
  k->gelesen = true;
  k->leer = true;
  k->prj = prj;
  for (bool& l : k->lief) l = false;
  if (!pc_sound_present() || prj == nullptr) return;
  char verz[PFAD_LEN] = "";
  char ext[EXT_LEN + 1] = "";
  feld_anh(verz, sizeof verz, prj->sound_pfad, VERZ_LEN);
  feld_anh(ext, sizeof ext, prj->sound_ext, EXT_LEN);
  char muster[PFAD_LEN] = "";
  feld_anh(muster, sizeof muster, verz, sizeof verz);
  feld_anh(muster, sizeof muster, "*", 1);
  feld_anh(muster, sizeof muster, ext, sizeof ext);
  PC_FFBLK ff;
  for (int r = pc_findfirst(muster, &ff, 0); r == 0; r = pc_findnext(&ff)) {
    char name[13];
    std::memcpy(name, ff.name, sizeof name);
    name[12] = 0;
    char* punkt = std::strchr(name, '.');
    if (punkt) *punkt = 0;
    KLANG_AUSL t;
    if (!klang_name_ausl(name, &t)) continue;
    char pfad[PFAD_LEN] = "";
    feld_anh(pfad, sizeof pfad, verz, sizeof verz);
    feld_anh(pfad, sizeof pfad, ff.name, sizeof ff.name);
    int h = pc_sound_load(pfad);
    if (h < 0) continue;
    *eintrag(k, t) = int16_t(h);
    k->leer = false;
  }
}

// The table of a machine, read on first use; nullptr when nothing can sound.
KLANG_TAB* tabelle(int autnum) {
  if (autnum < 0 || autnum >= AUT_MAX || !pc_sound_present()) return nullptr;
  KLANG_TAB* k = &tab[autnum];
  if (!k->gelesen || k->prj != autsa.autoprj[autnum]) lesen(autnum, k);
  return k->leer ? nullptr : k;
}

bool ziffern(const char* s, int n, int* wert) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  *wert = v;
  return true;
}

}  // namespace

bool klang_name_ausl(const char* name, KLANG_AUSL* t) {
  char n[16];
  size_t l = strnlen(name, sizeof n);
  if (l >= sizeof n) return false;
  for (size_t i = 0; i <= l; ++i) n[i] = char(std::toupper(static_cast<unsigned char>(name[i])));
  t->b = 0;
  switch (n[0]) {
    case 'E':
      t->art = KLANG_EREIG;
      return l == 3 && ziffern(n + 1, 2, &t->a) && t->a < ERGLI_MAX;
    case 'B':
      t->art = KLANG_BAS;
      return l == 6 && n[3] == 'S' && ziffern(n + 1, 2, &t->a) && ziffern(n + 4, 2, &t->b);
    case 'P':
      t->art = KLANG_PHASE;
      return l == 3 && ziffern(n + 1, 2, &t->a) && t->a != kPhaseWarten;
    case 'Z': {
      t->art = KLANG_ZAEHL;
      if (!ziffern(n + 1, 1, &t->a) || t->a >= ZAHL_MAX) return false;
      if (l == 2) return true;
      int m = 0;
      if (l != 4 || n[2] != 'M' || !ziffern(n + 3, 1, &m) || m >= ZAHL_MODE_MAX) return false;
      t->b = 1 + m;
      return true;
    }
    case 'R':
      t->art = KLANG_RISIKO;
      return l == 5 && n[2] == 'S' && ziffern(n + 1, 1, &t->a) && t->a < RISIKO_MAX &&
             ziffern(n + 3, 2, &t->b) && t->b < RISIKO_STUF_MAX;
    case 'W':
      if (l != 6 || !ziffern(n + 1, 1, &t->a) || t->a >= WALZ_MAX) return false;
      if (std::strcmp(n + 2, "LAUF") == 0) t->art = KLANG_LAUF;
      else if (std::strcmp(n + 2, "STOP") == 0) t->art = KLANG_STOP;
      else return false;
      return true;
    case 'I':
      t->art = KLANG_BILD;
      return l == 4 && ziffern(n + 1, 3, &t->a) && t->a < BILD_MAX;
    default:
      return false;
  }
}

void klang_ereig(int autnum, int ereig) {
  KLANG_TAB* k = tabelle(autnum);
  if (k && ereig >= 0 && ereig < ERGLI_MAX) pc_sound_play(k->ereig[ereig]);
}

void klang_bas(int autnum, int block, int sequenz) {
  KLANG_TAB* k = tabelle(autnum);
  if (k && block >= 0 && block < kBasBloecke && sequenz >= 0 && sequenz < kBasSequenzen)
    pc_sound_play(k->bas[block][sequenz]);
}

void klang_phase(int autnum) {
  KLANG_TAB* k = tabelle(autnum);
  if (!k) return;
  const T_DYNAUT* dyn = autsa.autodyn[autnum];
  if (dyn && dyn->phasen_zyk == 0 && dyn->phase < kPhasen) pc_sound_play(k->phase[dyn->phase]);
}

void klang_zaehl(int autnum, int zaehler) {
  KLANG_TAB* k = tabelle(autnum);
  if (!k || zaehler < 0 || zaehler >= ZAHL_MAX) return;
  const int m = k->zaehl_mode[zaehler];
  const int16_t eigen = m >= 0 ? k->zaehl[zaehler][1 + m] : int16_t(-1);
  pc_sound_play(eigen >= 0 ? eigen : k->zaehl[zaehler][0]);
}

void klang_zaehl_set(int autnum, int zaehler, int mode) {
  KLANG_TAB* k = tabelle(autnum);
  if (k && zaehler >= 0 && zaehler < ZAHL_MAX && mode >= 0 && mode < ZAHL_MODE_MAX)
    k->zaehl_mode[zaehler] = mode;
}

void klang_risiko(int autnum, int leiter, int stufe) {
  KLANG_TAB* k = tabelle(autnum);
  if (k && leiter >= 0 && leiter < RISIKO_MAX && stufe >= 0 && stufe < RISIKO_STUF_MAX)
    pc_sound_play(k->risiko[leiter][stufe]);
}

void klang_schau(int autnum, bool eigen) {
  KLANG_TAB* k = tabelle(autnum);
  if (k) k->schau = eigen;
}

void klang_walze(int autnum, int walze, bool laeuft) {
  KLANG_TAB* k = tabelle(autnum);
  if (!k || walze < 0 || walze >= WALZ_MAX) return;
  if (laeuft) {
    pc_sound_loop(k->lauf[walze]);
  } else if (k->lief[walze]) {
    pc_sound_stop(k->lauf[walze]);
    pc_sound_play(k->stop[walze]);
  }
  k->lief[walze] = laeuft;
}

void klang_bild(int autnum, int bildnum) {
  KLANG_TAB* k = tabelle(autnum);
  if (k && !k->schau && bildnum >= 0 && bildnum < BILD_MAX) pc_sound_play(k->bild[bildnum]);
}

void klang_anfang() {
  for (KLANG_TAB& k : tab) k = KLANG_TAB{};
}

void klang_leere_neu_lesen() {
  for (KLANG_TAB& k : tab)
    if (k.gelesen && k.leer) k.gelesen = false;
}
