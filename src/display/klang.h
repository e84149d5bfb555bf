// SPDX-License-Identifier: GPL-3.0-or-later
// Sounds of a machine: files of the project's sound directory (`sound_pfad`) with the
// sound extension (`sound_ext`), named after what the machine does. A sound plays when
// its trigger happens; a missing file is silence. The names (8.3, any case):
//   Enn      event nn (00-34) of the event list fired
//   BbbSss   display sequence ss (00-99) of display block bb (00-99) shown
//   Pnn      the first step of phase nn (00-98) runs
//   Zn       counter n (0-4) moved one step on the display
//   ZnMm     the same, while the counter counts for a request of mode m (0-9): Z1M5 the
//            credit paid out, Z1M4 the take-out at the limit (Zn where no ZnMm exists)
//   WnLAUF   reel n (0-4) spins (plays in a loop while it spins)
//   WnSTOP   reel n came to rest on a symbol
//   Innn     image nnn (000-299) drawn; silent while the machine plays a show of its
//            own (the start-up show, the attract shows while it waits for money)
//   RlSss    a gamble on risk ladder l (0-4) won: the ladder steps up to step ss (00-14)
// Without a sound device nothing of this reads a file; nothing here changes the game.
#pragma once

#include <cstdint>

#include "platform/pc.h"

enum {
  KLANG_EREIG,
  KLANG_BAS,
  KLANG_PHASE,
  KLANG_ZAEHL,
  KLANG_LAUF,
  KLANG_STOP,
  KLANG_BILD,
  KLANG_RISIKO,
};

struct KLANG_AUSL {
  int art;  // KLANG_...
  int a;    // event, block, phase, counter, reel or image number
  int b;    // sequence of a display block; counter mode + 1 (0: any); ladder step
};

// The trigger a file name (without extension, any case) stands for; false when it
// names none.
bool klang_name_ausl(const char* name, KLANG_AUSL* t);

// The hooks of the machine's code: one call where the thing happens.
void klang_ereig(int autnum, int ereig);
void klang_bas(int autnum, int block, int sequenz);
void klang_phase(int autnum);  // before the phase step of a pass
void klang_zaehl(int autnum, int zaehler);
void klang_zaehl_set(int autnum, int zaehler, int mode);  // a counting request taken
void klang_risiko(int autnum, int leiter, int stufe);     // a gamble won, up to `stufe`
// Whether the machine plays a show of its own in this pass (no image sounds then).
void klang_schau(int autnum, bool eigen);
void klang_walze(int autnum, int walze, bool laeuft);
void klang_bild(int autnum, int bildnum);

// The state of this unit as at program start (for a process that runs the program again).
void klang_anfang();
// Tables read while a machine's sound directory held nothing are read again on their next
// use (the browser's page brings the sound files after the first frame).
void klang_leere_neu_lesen();
