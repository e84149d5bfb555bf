// SPDX-License-Identifier: GPL-3.0-or-later
// The game loop: event searches, the order of a pass, phase waits, automatic-mode keys,
// the end question, and the game-file guard.
#include "spiel_fix.h"

#include "mechanics/m_vm.h"

namespace gametest {
namespace {

// ---------------------------------------------------------------------------------------
// Key search over the supplied event list.

TEST_F(Spiel, KeySearchLocksAndSwallowsKeys) {
  struct Case {
    const char* what;
    int zeichen, scan;
    int release_;  // event to enable first, -1 none
    int erwartet;
  };
  const Case cases[] = {
      {"q ends", 'q', 0x10, -1, 0},
      {"Q ends", 'Q', 0x10, -1, 0},
      {"h: disabled manual record swallows the key", 'h', 0x23, -1, EREIG_KEINS},
      {"x: any key", 'x', 0x2D, -1, EREIG_TASTE},
      {"arrow key without character: any key", 0, 0x48, -1, EREIG_TASTE},
      {"F1 swallowed by disabled key group 0", 0, 59, -1, EREIG_KEINS},
      {"F1 with record 20 enabled", 0, 59, 20, 20},
      {"F10 with record 29 enabled", 0, 68, 29, 29},
      {"blank swallowed by disabled start key", ' ', 0x39, -1, EREIG_KEINS},
      {"blank with start key enabled", ' ', 0x39, 12, 12},
      {"Enter closes the bubble", 13, 0x1C, 19, 19},
      {"5 is a coin key", '5', 0x06, 18, 18},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    std::memcpy(prj()->ergli, prjaut.ergli, sizeof prjaut.ergli);
    if (f.release_ >= 0) prj()->ergli[f.release_].sperr = 1;
    EXPECT_EQ(spiel_taste_such(A, f.zeichen, f.scan), f.erwartet);
  }
  // The search stops at ergli_akt: without record 30 no key is "any key".
  prj()->ergli_akt = 30;
  EXPECT_EQ(spiel_taste_such(A, 'x', 0x2D), EREIG_KEINS);
  // A count beyond the list is not followed past its end.
  prj()->ergli_akt = 999;
  EXPECT_EQ(spiel_taste_such(A, 'x', 0x2D), EREIG_TASTE);
}

// ---------------------------------------------------------------------------------------
// Mouse search: disabled records are skipped, one event per press.

TEST_F(Spiel, MouseSearchOneEventPerPress) {
  prj()->ergli_akt = 3;
  auto satz = [&](int i, int sperr, uint16_t art, int x2, int y2) {
    T_EREIGSA& e = prj()->ergli[i];
    std::memset(&e, 0, sizeof e);
    e.sperr = static_cast<int16_t>(sperr);
    e.art = art;
    e.x2 = static_cast<int16_t>(x2);
    e.y2 = static_cast<int16_t>(y2);
  };
  satz(0, 0, ART_MAUS_LINKS, 99, 99);    // disabled, nearest
  satz(1, 1, ART_MAUS_LINKS, 199, 199);  // enabled
  satz(2, 1, ART_MAUS_RECHTS, 639, 479);
  struct Step {
    int x, y, knopf, erwartet;
  };
  const Step steps[] = {
      {50, 50, 1, 1},              // disabled record 0 skipped
      {50, 50, 1, EREIG_KEINS},    // held: no second event
      {60, 60, 1, EREIG_KEINS},    // held and moved: still none
      {60, 60, 0, EREIG_KEINS},    // released
      {150, 150, 1, 1},            // next press
      {150, 150, 0, EREIG_KEINS},
      {50, 50, 2, 2},              // right button
      {50, 50, 0, EREIG_KEINS},
      {50, 50, 3, EREIG_KEINS},    // both buttons match nothing
      {10, 10, 0, EREIG_KEINS},    // moving alone fires nothing
      {300, 300, 1, EREIG_KEINS},  // no left-button area there
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    m_xpos = static_cast<int16_t>(s.x);
    m_ypos = static_cast<int16_t>(s.y);
    m_butt = static_cast<int16_t>(s.knopf);
    EXPECT_EQ(spiel_maus_such(A, &zs_), s.erwartet);
    zs_.mx = m_xpos;
    zs_.my = m_ypos;
  }
}

// ---------------------------------------------------------------------------------------
// Waiting for the event of a pass through the stand-in PC.

TEST_F(Spiel, EventWaitKeyMouseTick) {
  tast_gr_bearb(A, 1, 1);
  // A key that fires an event ends the wait at once; the character is kept.
  key('q');
  spiel_ereig_warten(A, &zs_);
  EXPECT_EQ(+dyn()->ereig, EREIG_ENDE);
  EXPECT_EQ(ascii, 'q');
  // Nothing pending: the next clock tick.
  pc_gettime(&zs_.t1);
  spiel_ereig_warten(A, &zs_);
  EXPECT_EQ(+dyn()->ereig, EREIG_TAKT);
  // A swallowed key is no event: the wait goes on to the tick.
  key(' ');  // the start key, disabled
  spiel_ereig_warten(A, &zs_);
  EXPECT_EQ(+dyn()->ereig, EREIG_TAKT);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  // In step mode no tick ends the wait, only input; the idle polls are not counted.
  dyn()->schritt_mode = 1;
  pc_host_mouse_move(320, 240);
  pc_host_mouse_button(0, true);
  s_m_ab();
  zs_.mx = 0;
  zs_.my = 0;
  spiel_ereig_warten(A, &zs_);
  EXPECT_EQ(+dyn()->ereig, EREIG_BLASE_ZU);  // the first record with a left-click area
  EXPECT_EQ(+dyn()->raus_akt, 0);
}

TEST_F(Spiel, StepModeMovesOnlyWithInput) {
  // Step mode: no clock ticks; each key that fires an event is one cycle.
  tast_gr_bearb(A, 1, 1);
  dyn()->schritt_mode = 1;
  dyn()->phase = PHASE_WARTEN;
  dyn()->zzl_phase = 10000;
  dyn()->apn_phase = PHASE_START;
  dyn()->spiel_zyk = 0;
  for (char c : {'0', '1', '2'}) key(static_cast<uint8_t>(c));
  for (int i = 0; i < 3; ++i) spiel_durchlauf(A, &zs_);
  EXPECT_EQ(+dyn()->spiel_zyk, 3);
  EXPECT_EQ(+usr()->muenzsp_akt, 31);  // 1 + 10 + 20
  // Without input the machine stands still, however long the time runs: here a click
  // comes 1000 ticks later and makes the next cycle (it hits the close-bubble record).
  static uint32_t klick_um;
  klick_um = pc_ticks() + 1000;
  pc_host_set_pump([](int64_t, bool) {
    if (pc_ticks() >= klick_um) {
      pc_host_mouse_move(100, 100);
      pc_host_mouse_button(0, true);
    }
  });
  spiel_durchlauf(A, &zs_);
  EXPECT_GE(pc_ticks(), klick_um);
  EXPECT_EQ(+dyn()->ereig, EREIG_BLASE_ZU);
  EXPECT_EQ(+dyn()->spiel_zyk, 4);
  EXPECT_EQ(+dyn()->raus_akt, 0);  // idle polls are not counted in step mode
}

// ---------------------------------------------------------------------------------------
// Phase waits, looked up on the pass that enters a phase.

TEST_F(Spiel, PhaseWaitAfterTheList) {
  struct Case {
    int phase, gwm, apn, pz;
    int erw_phase, erw_zzl;
  };
  const Case cases[] = {
      {3, 1, 0, 0, PHASE_WARTEN, 18}, {2, 1, 0, 0, PHASE_WARTEN, 30},
      {5, 2, 0, 0, PHASE_WARTEN, 20}, {9, 0, 0, 0, PHASE_WARTEN, 18},
      {3, 1, 3, 0, 3, -1},  // the phase whose wait has just been served
      {3, 1, 0, 1, 3, -1},  // not the entering pass
      {3, 0, 0, 0, 3, -1},  // no entry for this win stage
      {1, 1, 0, 0, 1, -1},  // no entry for this phase
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << f.phase << " gwm " << f.gwm << " apn "
                                    << f.apn << " pz " << f.pz);
    dyn()->phase = static_cast<uint16_t>(f.phase);
    dyn()->gwm_phase = static_cast<int16_t>(f.gwm);
    dyn()->apn_phase = static_cast<int16_t>(f.apn);
    dyn()->phasen_zyk = static_cast<uint16_t>(f.pz);
    dyn()->zzl_phase = -1;
    spiel_phasen_wart(A);
    EXPECT_EQ(+dyn()->phase, f.erw_phase);
    EXPECT_EQ(+dyn()->zzl_phase, f.erw_zzl);
    EXPECT_EQ(+dyn()->apn_phase, f.erw_zzl >= 0 ? f.phase : f.apn);
  }
}

TEST_F(Spiel, PhaseWaitEndOfTheList) {
  T_PHWZYK* w = prj()->phw_zyk;
  // Entries after the end mark are never looked at.
  w[0] = T_PHWZYK{5, 0, 7, 7};
  w[1] = T_PHWZYK{0, -1, 0, 0};
  w[2] = T_PHWZYK{6, 0, 9, 9};
  dyn()->phase = 6;
  dyn()->gwm_phase = 0;
  dyn()->apn_phase = 0;
  spiel_phasen_wart(A);
  EXPECT_EQ(+dyn()->phase, 6);
  // A list without an end mark is searched to its last entry and no further.
  for (int i = 0; i < PHW_MAX; ++i) w[i] = T_PHWZYK{1, 0, 1, 1};
  w[PHW_MAX - 1] = T_PHWZYK{4, 0, 3, 3};
  dyn()->phase = 4;
  spiel_phasen_wart(A);
  EXPECT_EQ(+dyn()->phase, PHASE_WARTEN);
  EXPECT_EQ(+dyn()->zzl_phase, 3);
}

TEST_F(Spiel, PhaseWaitDurationInThePass) {
  T_PHWZYK* w = prj()->phw_zyk;
  w[0] = T_PHWZYK{PHASE_SPIELENDE, 0, 5, 5};
  w[1] = T_PHWZYK{0, -1, 0, 0};
  usr()->sprechblasen = 0;
  dyn()->gwm_phase = 0;
  dyn()->apn_phase = 0;
  dyn()->sond_erst = 1;  // the first step of phase 13 clears it
  new_phase(PHASE_BLASE);
  pass();  // 9 -> 13, and the wait is put in front of it at once
  EXPECT_EQ(+dyn()->phase, PHASE_WARTEN);
  EXPECT_EQ(+dyn()->apn_phase, PHASE_SPIELENDE);
  for (int i = 0; i < 5; ++i) {
    pass();
    ASSERT_EQ(+dyn()->phase, PHASE_WARTEN) << "wait pass " << i;
    ASSERT_EQ(+dyn()->sond_erst, 1);
  }
  pass();  // the wait has lasted 5 cycles: phase 13 runs its first step
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
  EXPECT_EQ(+dyn()->sond_erst, 0);
  EXPECT_EQ(+dyn()->phasen_zyk, 0);
  pass();  // its second step, not the first again: money counter idle, back to phase 0
  EXPECT_EQ(+dyn()->phase, PHASE_START);
  EXPECT_EQ(+dyn()->sond_erst, 0);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_GUTHABEN);  // no credit: phase 0 went on to 11
  // Entering phase 13 again: its wait was the last one served, so none is put in.
  new_phase(PHASE_BLASE);
  pass();
  EXPECT_EQ(+dyn()->phase, PHASE_SPIELENDE);
}

// ---------------------------------------------------------------------------------------
// Order of the rules of a pass.

TEST_F(Spiel, AutomaticCoinBeforeTheEndQuestion) {
  tast_gr_bearb(A, 1, 1);
  dyn()->phase = PHASE_WARTEN;  // a long wait: no phase step interferes
  dyn()->zzl_phase = 1000;
  dyn()->apn_phase = PHASE_GUTHABEN;
  usr()->auto_geldeinw = 1;
  guthaben(0);
  key('n');  // the answer a box would take
  pass(EREIG_ENDE);
  EXPECT_EQ(+usr()->muenzsp_akt, 50);
  EXPECT_EQ(pc_host_keys_waiting(), 1);  // no box was shown
  EXPECT_EQ(zs_.ende, 0);
  // Credit enough: now event 0 asks, "(N)ein" plays on.
  pass(EREIG_ENDE);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(zs_.ende, 0);
  EXPECT_EQ(+usr()->muenzsp_akt, 50);
  // The automatic coin comes in every pass whose event is none of the interface events,
  // clock ticks included, while the credit is below the price.
  guthaben(2);
  pass(EREIG_TAKT);
  EXPECT_EQ(+usr()->muenzsp_akt, 52);
  pass(EREIG_TAKT);
  EXPECT_EQ(+usr()->muenzsp_akt, 52);
}

TEST_F(Spiel, CoinsAndCashOutRequest) {
  dyn()->phase = PHASE_WARTEN;
  dyn()->zzl_phase = 1000;
  dyn()->apn_phase = 0;
  struct Case {
    int ereig, credit_before, credit_after;
  };
  const Case cases[] = {{EREIG_MUENZ_1, 0, 1},     {EREIG_MUENZ_10, 1, 11},
                         {EREIG_MUENZ_20, 11, 31},  {EREIG_MUENZ_50, 31, 81},
                         {EREIG_MUENZ_50, 299, 349}, {EREIG_MUENZ_50, 300, 300}};
  for (const Case& f : cases) {
    guthaben(f.credit_before);
    pass(f.ereig);
    EXPECT_EQ(+usr()->muenzsp_akt, f.credit_after) << "event " << f.ereig;
  }
  guthaben(0);
  pass(EREIG_AUSZAHL);
  EXPECT_EQ(zs_.gaus_merk, 0);  // nothing to pay out
  guthaben(7);
  pass(EREIG_AUSZAHL);
  EXPECT_EQ(zs_.gaus_merk, 1);
  EXPECT_EQ(+dyn()->phase, PHASE_WARTEN);  // taken up only in phase 0
}

TEST_F(Spiel, PhaseCounterAndGameCycles) {
  dyn()->phase = PHASE_WARTEN;
  dyn()->zzl_phase = 3;
  dyn()->apn_phase = 77;  // a phase without a step
  dyn()->spiel_zyk = 0;
  zs_.phasen_merk = -1;
  pass();  // first pass in the phase: phasen_zyk stays 0
  EXPECT_EQ(+dyn()->phasen_zyk, 0);
  EXPECT_EQ(+dyn()->spiel_zyk, 1);
  pass();
  pass();
  EXPECT_EQ(+dyn()->phasen_zyk, 2);
  pass();  // 3 cycles waited: the phase the wait was put before
  EXPECT_EQ(+dyn()->phase, 77);
  EXPECT_EQ(+dyn()->phasen_zyk, 0);
  EXPECT_EQ(+dyn()->spiel_zyk, 4);
  pass(EREIG_MUENZ_1);  // a key is a cycle too
  EXPECT_EQ(+dyn()->phasen_zyk, 1);
  EXPECT_EQ(+dyn()->spiel_zyk, 5);
}

TEST_F(Spiel, IdleMeasurementOverTheFirstCycles) {
  dyn()->phase = 77;
  dyn()->raus_leer = 0;
  for (int i = 0; i < 20; ++i) {
    dyn()->raus_akt = 10;
    pass();
  }
  EXPECT_EQ(+dyn()->raus_leer, 10 * +prj()->anz_zyk_raus);
  EXPECT_EQ(zs_.leerlast_mess, static_cast<int16_t>(+prj()->anz_zyk_raus));
}

TEST_F(Spiel, AutomaticKeysOnlyInTheWindowAfterGameStart) {
  dyn()->phase = PHASE_WARTEN;
  dyn()->zzl_phase = 10000;
  dyn()->apn_phase = 0;
  struct Case {
    int spiel_zyk, ereig, risiko, start;  // before
    int expected_risk, erw_start;
  };
  const Case cases[] = {
      {0, EREIG_START, 1, 1, 1, 0},
      {0, EREIG_START, 1, 0, 1, 1},
      {0, EREIG_STOP_L, 1, 0, 0, 0},  // gamble off, start as it was
      {0, EREIG_STOP_R, 0, 0, 1, 1},  // gamble on switches start on too
      {78, EREIG_START, 0, 1, 0, 0},  // the pass counts as cycle 79 < 80
      {79, EREIG_START, 0, 1, 0, 1},  // cycle 80: window closed
      {0, EREIG_TAKT, 0, 1, 0, 1},    // a tick toggles nothing
      {0, EREIG_MUENZ_1, 0, 1, 0, 1},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "spiel_zyk " << f.spiel_zyk << " ereig " << f.ereig);
    dyn()->spiel_zyk = static_cast<uint16_t>(f.spiel_zyk);
    usr()->risiko_auto = static_cast<uint16_t>(f.risiko);
    usr()->start_auto = static_cast<uint16_t>(f.start);
    pass(f.ereig);
    EXPECT_EQ(+usr()->risiko_auto, f.expected_risk);
    EXPECT_EQ(+usr()->start_auto, f.erw_start);
  }
}

TEST_F(Spiel, KeyHintNotInTheStartUpShowAndInTheBubble) {
  // The manual dialog would take the Enter key (its Ok); where it is not opened the key
  // stays in the buffer.
  struct Case {
    int phase, tast_belegung;
    bool offen;
  };
  const Case cases[] = {{PHASE_VORSPIEL, 1, false}, {PHASE_BLASE, 1, false},
                         {PHASE_WARTEN, 0, false}, {PHASE_WARTEN, 1, true}};
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << f.phase << " tast_belegung " << f.tast_belegung);
    pc_host_clear_keys();
    dyn()->phase = static_cast<uint16_t>(f.phase);
    dyn()->zzl_phase = 10000;
    dyn()->apn_phase = PHASE_WARTEN;
    dyn()->phasen_zyk = 5;
    usr()->tast_belegung = static_cast<uint16_t>(f.tast_belegung);
    usr()->sprechblasen = 1;
    key_name("Enter");
    dyn()->ereig = EREIG_TASTE;
    spiel_ereig_bearb(A, &zs_);
    EXPECT_EQ(pc_host_keys_waiting(), f.offen ? 0 : 1);
  }
}

TEST_F(Spiel, DialogsOfTheEvents) {
  // Each dialog ends with Enter (its Ok); events 3 and 4 open nothing.
  struct Case {
    int ereig;
    bool dialog;
  };
  for (const Case& f : {Case{EREIG_ANLEIT, true}, Case{EREIG_EINST, true},
                        Case{EREIG_PRGINFO, true}, Case{3, false}, Case{4, false}}) {
    SCOPED_TRACE(f.ereig);
    pc_host_clear_keys();
    key_name("Enter");
    dyn()->ereig = static_cast<int16_t>(f.ereig);
    spiel_ereig_bearb(A, &zs_);
    EXPECT_EQ(pc_host_keys_waiting(), f.dialog ? 0 : 1);
  }
}

// ---------------------------------------------------------------------------------------
// The end question.

TEST_F(Spiel, EndQuestionNoPlaysOn) {
  key('n');
  spiel_ende_frage(A, &zs_);
  EXPECT_EQ(zs_.ende, 0);
  EXPECT_FALSE(std::filesystem::exists(game_file()));
}

TEST_F(Spiel, EndQuestionYesSavesUnderTheChosenName) {
  guthaben(123);
  key_name("Enter");  // "Ja"
  key_name("Enter");  // file dialog: the current name
  key_name("Enter");  // "Es wird eine neue Datei ... erzeugt !" Ok
  spiel_ende_frage(A, &zs_);
  EXPECT_EQ(zs_.ende, 1);
  auto v = file_read(game_file());
  ASSERT_EQ(v.size(), sizeof(T_DYNUSER));
  T_DYNUSER u;
  std::memcpy(&u, v.data(), sizeof u);
  EXPECT_EQ(+u.muenzsp_akt, 123);
  EXPECT_EQ(spiel_datei_eigen(A), 1);
}

TEST_F(Spiel, EndQuestionDialogCancelled) {
  struct Case {
    const char* what;
    const char* antwort;  // to the save question after the cancelled dialog
    int ende;
  };
  const Case cases[] = {{"(N)ein ends without saving", "n", 1},
                         {"Abbruch plays on", "Enter", 0}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    zs_.ende = 0;
    pc_host_clear_keys();
    key_name("Enter");  // "Ja"
    key_name("Esc");    // file dialog cancelled
    key_name(f.antwort);
    spiel_ende_frage(A, &zs_);
    EXPECT_EQ(zs_.ende, f.ende);
    EXPECT_EQ(pc_host_keys_waiting(), 0);
    EXPECT_FALSE(std::filesystem::exists(game_file()));
  }
  // "(J)a" goes back to the file dialog.
  zs_.ende = 0;
  key_name("Enter");  // "Ja"
  key_name("Esc");    // cancelled
  key('j');           // save after all
  key_name("Enter");  // the current name
  key_name("Enter");  // new file Ok
  spiel_ende_frage(A, &zs_);
  EXPECT_EQ(zs_.ende, 1);
  EXPECT_TRUE(std::filesystem::exists(game_file()));
}

// ---------------------------------------------------------------------------------------
// Saving without asking: only the game file of the record in use, or a new one.

TEST_F(Spiel, SavingWithoutAskingOnlyOwnOrNewFile) {
  // No file yet: written.
  guthaben(11);
  EXPECT_EQ(spiel_datei_frei(A), 1);
  EXPECT_EQ(spiel_datei_sicher(A), 0);
  EXPECT_EQ(file_read(game_file()).size(), sizeof(T_DYNUSER));
  EXPECT_EQ(spiel_datei_eigen(A), 1);  // saved in this run: it belongs to the record now

  // Another player's file that this run neither loaded nor saved: never overwritten.
  T_DYNUSER fremd = autouser;
  fremd.muenzsp_akt = 999;
  game_file_write(game_file("FREMD"), fremd);
  const auto vorher = file_read(game_file("FREMD"));
  std::strcpy(dyn()->user_dnam, "FREMD");
  EXPECT_EQ(spiel_datei_eigen(A), 0);
  EXPECT_EQ(spiel_datei_frei(A), 0);
  EXPECT_EQ(spiel_datei_sicher(A), 1);
  EXPECT_EQ(file_read(game_file("FREMD")), vorher);

  // The name compares without regard to case; another record is not the one saved.
  std::strcpy(dyn()->user_dnam, "demo");
  EXPECT_EQ(spiel_datei_eigen(A), 1);
  T_DYNUSER* fresh = static_cast<T_DYNUSER*>(pc_farmalloc(sizeof(T_DYNUSER)));
  *fresh = *usr();
  autsa.autouser[A] = fresh;
  EXPECT_EQ(spiel_datei_eigen(A), 0);
  EXPECT_EQ(spiel_datei_frei(A), 0);
}

TEST_F(Spiel, AutomaticSavingAsSet) {
  tast_gr_bearb(A, 1, 1);
  guthaben(300);  // enough for many games
  struct Case {
    int datei_speich;
    int sekunden;  // time since the last automatic save
    bool saved;
  };
  const Case cases[] = {
      {0, 5000, false}, {1, 0, true},     {2, 60, false},   {2, 61, true},
      {4, 300, false},  {4, 301, true},   {7, 3601, true},  {8, 5000, false},
      {65535, 5000, false},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << "datei_speich " << f.datei_speich << " after "
                                    << f.sekunden << " s");
    std::filesystem::remove(game_file());
    usr()->datei_speich = static_cast<uint16_t>(f.datei_speich);
    dyn()->spiel_zeit_speich = pc_time() - f.sekunden;
    const int32_t jetzt = pc_time();
    new_phase(PHASE_START);
    pass();
    EXPECT_EQ(std::filesystem::exists(game_file()), f.saved);
    if (f.saved) {
      EXPECT_GE(+dyn()->spiel_zeit_speich, jetzt);
    }
  }
}

TEST_F(Spiel, AutomaticSavingOverwritesNoOtherFile) {
  T_DYNUSER fremd = autouser;
  fremd.muenzsp_akt = 999;
  game_file_write(game_file(), fremd);
  const auto vorher = file_read(game_file());
  usr()->datei_speich = 1;
  guthaben(30);
  new_phase(PHASE_START);
  pass();
  EXPECT_EQ(file_read(game_file()), vorher);
  // Once the record belongs to that file (loaded or saved in this run) it is saved.
  spiel_datei_merk(A);
  new_phase(PHASE_START);
  pass();
  auto v = file_read(game_file());
  ASSERT_EQ(v.size(), sizeof(T_DYNUSER));
  T_DYNUSER u;
  std::memcpy(&u, v.data(), sizeof u);
  EXPECT_EQ(+u.muenzsp_akt, 30);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// ---------------------------------------------------------------------------------------
// The close handler on its own: from a platform wait, and before the user data exists.

TEST_F(Spiel, CloseFromTheKeyWaitSaves) {
  GTEST_FLAG_SET(death_test_style, "fast");
  guthaben(17);
  pc_set_close_handler(spiel_schliessen);  // as the program installs it
  EXPECT_EXIT(
      {
        pc_host_request_close();
        pc_getch();  // the platform's wait calls the handler, which ends the program
        _exit(5);
      },
      testing::ExitedWithCode(0), "");
  auto v = file_read(game_file());
  ASSERT_EQ(v.size(), sizeof(T_DYNUSER));
  T_DYNUSER u;
  std::memcpy(&u, v.data(), sizeof u);
  EXPECT_EQ(+u.muenzsp_akt, 17);
}

TEST_F(Spiel, CloseBeforeTheGameSavesNothing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  autsa.autouser[A] = nullptr;  // start-up: no user data yet
  EXPECT_EXIT(spiel_schliessen(), testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(game_file()));
}

}  // namespace
}  // namespace gametest
