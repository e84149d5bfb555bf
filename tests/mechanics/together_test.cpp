// SPDX-License-Identifier: GPL-3.0-or-later
// The mechanics together on the supplied machine: games played the way the game loop
// drives them (reels, evaluation, counters, payouts, risk games), with the machine
// gambling by itself and now and then a key. Every evaluation comes to its end, the
// counters end on the stored values, and nothing is reported.
#include "mech_fixture.h"

namespace mechtest {
namespace {

class Together : public Mech {
 protected:
  void SetUp() override {
    Mech::SetUp();
    *prj = prjaut;
    *usr = autouser;
    for (int r = 0; r < prj->walz_anz_akt; ++r)
      dyn->walz_start[r] = dyn->walz_end[r] = dyn->walz_akt[r] = prj->walz_bereich[r][0];
    zaehl_set(A, 0, 0, 0);
    zaehl_set(A, 1, 0, 0);
    cycle();
  }
  // The end of a pass: counters, then the list is played out.
  void cycle() {
    zaehl_bearb(A);
    pass_end();
    ++cycles;
  }
  // A key now and then, when its event is enabled.
  void event() {
    dyn->ereig = -1;
    int e = int(zufall_zustand() >> 8) % 97;
    if ((e == 10 || e == 11 || e == 12 || e == 13) && prj->ergli[e].sperr == 1)
      dyn->ereig = int16_t(e);
  }
  // One game: pay, reels, the whole evaluation. false when a stage did not end.
  bool game() {
    if (usr->muenzsp_akt < prj->spiel_kosten) zaehl_set(A, 1, 3, 50);
    zaehl_set(A, 1, 1, 3);
    dyn->gew_ind = -1;
    dyn->gew_erz = 0;
    dyn->phase = 1;
    for (int c = 0;; ++c) {
      if (c > 2000) return false;
      dyn->phasen_zyk = uint16_t(c);
      event();
      int r = walz_lauf(A);
      cycle();
      if (r == 0) break;
    }
    gewinn_ausw(A, int16_t(dyn->walz_gewinn));
    for (int step = 0; dyn->phase != 2; ++step) {
      if (step > 50) return false;
      ++phasen[dyn->phase];
      int c = 0;
      switch (dyn->phase) {
        case 3:
        case 4: {
          int z = dyn->phase == 3 ? 1 : 0;
          dyn->zahl_phase[z] = 1;
          while (dyn->zahl_phase[z] != 0 && c++ < 20000) cycle();
          gewinn_ausw(A, -1);
          break;
        }
        case 5:
          for (;;) {
            if (c++ > 20000) return false;
            event();
            int r = paus_spiel(A);
            cycle();
            if (r == 0) break;
          }
          gewinn_ausw(A, int16_t(dyn->aussp_gewinn));
          break;
        case 6:
          for (;;) {
            if (c++ > 20000) return false;
            event();
            risiko_bearb(A);
            cycle();
            if (dyn->risiko_phase == 4) break;
          }
          gewinn_ausw(A, dyn->risiko_gewinn);
          break;
        default:
          return false;
      }
    }
    // End of the game: the counters settle, a special game is used up.
    for (int c = 0; c < 20000 && (dyn->zahl_phase[0] || dyn->zahl_phase[1]); ++c) cycle();
    if (dyn->sond_erst == 0) zaehl_set(A, 0, 3, 0);
    dyn->sond_erst = 0;
    return true;
  }
  long cycles = 0;
  int phasen[100] = {};
};

TEST_F(Together, ManyGamesOnTheSuppliedMachine) {
  usr->risiko_auto = 1;
  usr->risiko_links = usr->risiko_rechts = 30;
  for (int s = 0; s < 1500; ++s) {
    ASSERT_TRUE(game()) << "game " << s << " did not end, phase " << dyn->phase;
    ASSERT_EQ(+dyn->zahl_ist[1], +usr->muenzsp_akt) << "game " << s;
    ASSERT_LE(+usr->sondersp_akt, +usr->sondersp_bis);
    if (usr->muenzsp_akt > 250) zaehl_set(A, 1, 4, 100);
  }
  EXPECT_EQ(log(), "");
  RecordProperty("cycles", std::to_string(cycles));
  RecordProperty("money_steps", phasen[3]);
  RecordProperty("special_steps", phasen[4]);
  RecordProperty("payouts", phasen[5]);
  RecordProperty("risk_games", phasen[6]);
}

}  // namespace
}  // namespace mechtest
