// SPDX-License-Identifier: GPL-3.0-or-later
// Key groups of the event list and the statistics reset of the built-in user record.
#pragma once

// Sets the enable flag (sperr) of every event of group `gruppe` in machine autnum's
// project to `mode` (1 enable, 0 disable). Group 0: events 20-29; group 1: 0-6 and
// 15-19; group 2: 2 and 15-18. Any other group number does nothing.
void tast_gr_bearb(int autnum, int gruppe, int mode);

// Points machine autnum's user data at the built-in record autouser and clears that
// record's statistics and totals; settings, counter contents and identification stay.
void stat_reset(int autnum);
