// SPDX-License-Identifier: GPL-3.0-or-later
// Game files of the player: load with checksum and statistics rules, save with the
// overwrite question.
#include "files/userdat.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "data/records.h"
#include "platform/pc.h"
#include "ui/dateiwahl.h"
#include "base/fehler.h"
#include "ui/speichfehl.h"
#include "ui/warnfeld.h"

namespace {

constexpr uint32_t USER_LEN = sizeof(T_DYNUSER);                 // 3193
constexpr uint32_t USER_SUMM_LEN = offsetof(T_DYNUSER, pruefsumme);  // 3189
constexpr int MELD_LEN = 255;

// The record each machine got from its last load (owned here until the next load).
T_DYNUSER* geladen[AUT_MAX] = {};

// path = user_pfad + user_dnam + user_ext; the fields are read within their widths.
// false when the path does not fit into its buffer.
bool pfad_bauen(const T_DYNAUT* d, char (&pfad)[PFAD_LEN]) {
  const int n = std::snprintf(pfad, sizeof pfad, "%.*s%.*s%.*s", int(sizeof d->user_pfad) - 1,
                              d->user_pfad, int(sizeof d->user_dnam) - 1, d->user_dnam,
                              int(sizeof d->user_ext) - 1, d->user_ext);
  return n >= 0 && n < int(sizeof pfad);
}

bool gleich_ohne_gross(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 'a' && ca <= 'z') ca = (unsigned char)(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = (unsigned char)(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

bool datei_da(const char* pfad) {
  PC_FFBLK ff;
  return pc_findfirst(pfad, &ff, 0) == 0;
}

}  // namespace

uint32_t s_userdat_summe(const void* daten, uint32_t n) {
  const int8_t* p = static_cast<const int8_t*>(daten);
  uint32_t s = 0;
  for (uint32_t i = 0; i < n; ++i) s += uint32_t(int32_t(p[i]));
  return s;
}

int s_userdat_lad(int autnum) {
  static const char* const rout = "s_userdat_lad";
  T_DYNAUT* d = autsa.autodyn[autnum];

  // 1. The user chooses the file.
  if (datlad_bearb(autnum, "Spieldatei laden", d->user_pfad, d->user_dnam, d->user_ext) != 0)
    return 1;

  // 2. Look it up.
  char pfad[PFAD_LEN];
  const bool pfad_ok = pfad_bauen(d, pfad);
  PC_FFBLK ff;
  if (!pfad_ok || pc_findfirst(pfad, &ff, 0) != 0) {
    char meld[MELD_LEN];
    std::snprintf(meld, sizeof meld, "Spieldaten laden|2|Die Datei %s|wird neu erzeugt !|1|Ok",
                  pfad);
    s_warnfeld(meld);
    return 1;
  }
  // 3. Its length must be the record's.
  if (ff.size != USER_LEN) {
    s_fehl(1,
           "Fehler in Routine %s|4|Die länge der Datei mit den userspez.|Spieldaten (%ld) ist ungleich der|Strukturlänge (%ld)!|Interne Werte werden benutzt !|1|Abbruch"_cp437,
           rout, long(ff.size), long(USER_LEN));
    return 1;
  }
  // 4. A new record. It replaces the one in use only when it was read whole and sound.
  T_DYNUSER* u = static_cast<T_DYNUSER*>(pc_farmalloc(USER_LEN));
  if (u == nullptr) {
    s_fehl(1, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", rout);
    return 1;
  }
  // 5./6. Read it (for reading only, so a game file that cannot be written still loads).
  PC_FILE* f = pc_fopen(pfad, "rb");
  if (f == nullptr) {
    s_fehl(1, "Fehler in Routine %s|3|Die Datei|%s|kann nicht geöffnet werden !|1|Abbruch"_cp437,
           rout, pfad);
    pc_farfree(u);
    return 1;
  }
  if (pc_fread(u, USER_LEN, 1, f) != 1) {
    s_fehl(1, "Fehler in Routine %s|3|Die Datei|%s|kann nicht geladen werden !|1|Abbruch", rout,
           pfad);
    pc_fclose(f);
    pc_farfree(u);
    return 1;
  }
  pc_fclose(f);

  // 7. Checksum.
  if (uint32_t(u->pruefsumme - s_userdat_summe(u, USER_SUMM_LEN)) != 0) {
    s_fehl(0,
           "Spieldaten laden|3|Die Datei %s|ist defekt ! Es wird eine neue|Datei erzeugt !|1|Ok",
           pfad);
    pc_farfree(u);
    return 1;
  }

  // 8. The play time of the file's session goes into the totals; the statistics since
  // load start from 0.
  u->g_spielzeit += u->spielzeit;
  d->g_spielzeit += u->spielzeit;
  u->spielzeit = 0;
  u->spiel_anz = 0;
  u->sondersp_norm_gew = 0;
  u->sondersp_mult_gew = 0;
  u->geld_eingew = 0;
  u->geld_gew = 0;
  std::memset(u->walz_gew, 0, sizeof u->walz_gew);
  std::memset(u->aussp_gew, 0, sizeof u->aussp_gew);
  std::memset(u->risiko_gew, 0, sizeof u->risiko_gew);

  // The record of the earlier load is released, also when a statistics reset has put the
  // built-in record in its place meanwhile; nothing keeps these pointers across calls.
  autsa.autouser[autnum] = u;
  if (geladen[autnum] != nullptr) pc_farfree(geladen[autnum]);
  geladen[autnum] = u;
  return 0;
}

int s_userdat_speich(int autnum, int daus) {
  static const char* const rout = "s_userdat_speich";
  T_DYNAUT* d = autsa.autodyn[autnum];

  // 1. The path in use before any dialog.
  char alt_pfad[PFAD_LEN], pfad[PFAD_LEN];
  const bool alt_ok = pfad_bauen(d, alt_pfad);
  std::memcpy(pfad, alt_pfad, sizeof pfad);
  bool pfad_ok = alt_ok;

  // 2. Choose the name; another existing file is only overwritten when the user agrees.
  if (daus == 1) {
    // The name chosen in the dialog stays apart from the name in use until it is
    // confirmed: a close request inside the dialog or the questions after it saves the
    // loaded game to its own file and remembers that file, never an unconfirmed name.
    char alt_dnam[sizeof d->user_dnam], neu_dnam[sizeof d->user_dnam];
    std::memcpy(alt_dnam, d->user_dnam, sizeof alt_dnam);
    std::memcpy(neu_dnam, d->user_dnam, sizeof neu_dnam);
    for (;;) {
      // Cancelled: the name in use stays what it was, also after a refused overwrite.
      if (datlad_bearb(autnum, "Spieldatei speichern", d->user_pfad, neu_dnam, d->user_ext) != 0)
        return 1;
      std::memcpy(d->user_dnam, neu_dnam, sizeof neu_dnam);
      pfad_ok = pfad_bauen(d, pfad);
      std::memcpy(d->user_dnam, alt_dnam, sizeof alt_dnam);
      if (pfad_ok && alt_ok && gleich_ohne_gross(pfad, alt_pfad)) break;
      char meld[MELD_LEN];
      if (pfad_ok && datei_da(pfad)) {
        std::snprintf(meld, sizeof meld,
                      "Spieldaten speichern|2|Die Datei %s|existiert schon, soll sie überschrieben werden ?|2|(J)a|Nein"_cp437,
                      pfad);
        if (s_warnfeld(meld) == 2) continue;
        break;
      }
      std::snprintf(meld, sizeof meld, "Spieldaten speichern|2|Es wird eine neue Datei|%s erzeugt !|1|Ok",
                    pfad);
      s_warnfeld(meld);
      break;
    }
    std::memcpy(d->user_dnam, neu_dnam, sizeof neu_dnam);
  }

  // 3. Open a new file beside the old one; the old one stays until the new one is whole.
  PC_FILE* f = pfad_ok ? pc_fopen_replace(pfad) : nullptr;
  if (f == nullptr) {
    s_fehl(1, "Fehler in Routine %s|3|Eine neue Datei zum speichern|%s|kann nicht erzeugt werden !|1|Abbruch",
           rout, pfad);
    s_speich_fehl(pfad);
    return 1;
  }
  // 4. Play time of this session and the checksum.
  T_DYNUSER* u = autsa.autouser[autnum];
  u->spielzeit = uint32_t(d->spiel_zeit_akt);
  u->pruefsumme = 0;
  u->pruefsumme = s_userdat_summe(u, USER_SUMM_LEN);
  // 5./6. Write and close; a failed write leaves the previous file as it was.
  const bool ok = pc_fwrite(u, USER_LEN, 1, f) == 1;
  if (pc_fclose_replace(f, ok) != 0 || !ok) {
    s_fehl(1, "Fehler in Routine %s|3|Die Datei|%s|kann nicht gespeichert werden !|1|Abbruch",
           rout, pfad);
    s_speich_fehl(pfad);
    return 1;
  }
  s_speich_gut(pfad);
  return 0;
}

void s_userdat_anfang() {
  for (T_DYNUSER*& u : geladen) {
    pc_farfree(u);
    u = nullptr;
  }
}
