// SPDX-License-Identifier: GPL-3.0-or-later
// Failed saves shown to the player and counted for the exit status.
#include "ui/speichfehl.h"

#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "base/fehler.h"
#include "data/globals.h"
#include "data/m_def.h"
#include "platform/pc.h"
#include "ui/warnfeld.h"

const char* const SPEICH_FEHL_LOG[2] = {"|kann nicht gespeichert werden !|",
                                         "|Eine neue Datei zum speichern|"};

namespace {

constexpr int kOffenMax = 16;
char offen[kOffenMax][PFAD_LEN];  // files whose last save failed ("" = free)
int offen_voll = 0;               // failures beyond the table

bool gleich(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if ((*a | 0x20) != (*b | 0x20)) return false;
  return *a == *b;
}

// True while the screen is in the graphics mode of the game (video BIOS: get mode).
bool graphik_an() {
  PC_REGS r;
  std::memset(&r, 0, sizeof r);
  r.h.ah = 0x0F;
  pc_int86(0x10, &r);
  return r.h.al == 0x12;
}

}  // namespace

void s_speich_fehl(const char* pfad) {
  if (!pfad) pfad = "";
  int frei = -1;
  bool bekannt = false;
  for (int i = 0; i < kOffenMax; ++i) {
    if (offen[i][0] == '\0') {
      if (frei < 0) frei = i;
    } else if (gleich(offen[i], pfad)) {
      bekannt = true;
    }
  }
  if (!bekannt) {
    if (frei >= 0)
      std::snprintf(offen[frei], PFAD_LEN, "%s", pfad);
    else
      ++offen_voll;
  }
  char text[PFAD_LEN + 64];
  std::snprintf(text, sizeof text, "Speichern fehlgeschlagen: %s", pfad);
  pc_notify(text);
  // While playing: a box the player answers. Not inside another report's output, not
  // once the program is being closed (nobody would answer it), and its background is
  // saved in memory only.
  if (graphik_an() && s_fehl_reg == 0 && !pc_close_requested()) {
    char meld[S_FEHL_AUSGABE_LEN];
    std::snprintf(meld, sizeof meld,
                  "!|3|Die Datei %s|konnte nicht gespeichert werden !|Die Daten gehen beim Beenden verloren.|1|Ok",
                  pfad);
    const uint16_t platte = prg_conf.h_ret_save;
    prg_conf.h_ret_save = 0;
    s_warnfeld(meld);
    prg_conf.h_ret_save = platte;
  }
}

void s_speich_gut(const char* pfad) {
  if (!pfad) return;
  for (char* o : offen)
    if (o[0] != '\0' && gleich(o, pfad)) o[0] = '\0';
}

int s_speich_offen() {
  int n = offen_voll;
  for (const char* o : offen) n += o[0] != '\0';
  return n;
}

void s_speich_anfang() {
  for (char* o : offen) o[0] = '\0';
  offen_voll = 0;
}
