// SPDX-License-Identifier: GPL-3.0-or-later
// EMS driver routines, memory preparation and release, memory dump.
#include "memory/m_emm.h"
#include "memory/m_sp.h"
#include "spine/spine_fixture.h"

namespace {

// Exercises the EMS wrappers, the memory preparation speich_vorb with its release speich_freig,
// and the dump speich_ausgabe against a simulated driver. A test installs a driver of a chosen
// size, may force a status for one driver function, then checks return values, free pages, console
// text and the log. Ems routes reports to a log file in the temporary game directory, and
// SpeichVorb adds the configuration switch for EMS use. The routines work on globals such as
// ems_sp, autsa and prg_conf, so a test sets or clears those it relies on before the call.
class Ems : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    log_only();
    verz("RAVEDE");
    // log_lines() reads whatever path fehl_dat holds, so it has to name a file inside the
    // directory created just above.
    std::strcpy(fehl_dat, "RAVEDE\\FEHLER.TXT");
  }
  // Drops the first 20 characters of the newest log line, which precede the message text. An empty
  // log gives an empty string; a line shorter than 20 characters would make substr throw.
  std::string last_message() const {
    auto z = log_lines();
    return z.empty() ? std::string() : z.back().substr(20);
  }
};

TEST_F(Ems, NoDriverIsANormalCase) {
  EXPECT_EQ(ems_inst(), 0);
  // An absent log file proves that asking for a missing driver reported nothing.
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
  pc_host_ems_install(64);
  EXPECT_EQ(ems_inst(), 1);
}

TEST_F(Ems, ServicesAnswerAsTheDriver) {
  pc_host_ems_install(64);
  EXPECT_EQ(ems_version(), 40);
  // The driver holds its version as BCD and ems_version() gives it back in decimal digits: 0x32
  // becomes 3 * 10 + 2 = 32, not 50.
  pc_host_ems_set_version(0x32);
  EXPECT_EQ(ems_version(), 32);
  EXPECT_EQ(ems_num_page(), 64);
  EXPECT_EQ(ems_free_page(), 64);
  // Ten of 64 pages are taken, so the free count falls to 54 while the total stays 64; ems_free
  // below brings it back to 64.
  int h = ems_alloc(10);
  ASSERT_NE(h, -1);
  EXPECT_EQ(ems_free_page(), 54);
  EXPECT_EQ(ems_num_page(), 64);
  EXPECT_NE(ems_frame_seg(), -1);
  EXPECT_EQ(ems_map(h, 3, 0), 0);
  EXPECT_EQ(ems_save_map(h), 0);
  EXPECT_EQ(ems_restore_map(h), 0);
  EXPECT_EQ(ems_free(h), 0);
  EXPECT_EQ(ems_free_page(), 64);
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
}

TEST_F(Ems, DriverErrorsAreReportedWithTheirTexts) {
  pc_host_ems_install(8);
  struct Case {
    uint8_t funk;
    uint8_t status;
    const char* meldung;
  };
  // Each row forces one status on one driver function and gives the full log text. In that text a
  // number says how many lines follow it: |2| is followed by two message lines, |1| by one, and
  // the last group is the button.
  const Case cases[] = {
      {0x48, 0x8E, "EMS-Fehler in Routine ems_restore_map|2|Zurückspeichern des Mapping|"
                   "ohne verhergehendes Sichern|1|Abbruch"},
      {0x43, 0x88, "EMS-Fehler in Routine ems_alloc|2|mehr Seiten angefordert|als noch frei sind|1|Abbruch"},
      {0x42, 0x90, "EMS-Fehler in Routine ems_num_page|1|nicht identifizierbarer EMS-Fehler|1|Abbruch"},
      {0x42, 0x80, "EMS-Fehler in Routine ems_free_page|1|Fehler im EMS-Treiber (EMM zerstört)|1|Abbruch"},
      {0x41, 0x84, "EMS-Fehler in Routine ems_frame_seg|1|aufgerufene EMS-Funtkion existiert nicht|1|Abbruch"},
      {0x44, 0x8A, "EMS-Fehler in Routine ems_map|1|logische Seite gehört nicht zum Handle|1|Abbruch"},
      {0x45, 0x83, "EMS-Fehler in Routine ems_free|1|ungültiges EMM-Handle|1|Abbruch"},
      {0x46, 0x81, "EMS-Fehler in Routine ems_version|1|Fehler in der EMS-Hardware|1|Abbruch"},
      {0x47, 0x8D, "EMS-Fehler in Routine ems_save_map|2|Sichern des Mapping wurde|bereits durchgeführt|1|Abbruch"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.meldung);
    pc_host_ems_inject(f.funk, f.status);
    switch (f.funk) {
      case 0x41: EXPECT_EQ(ems_frame_seg(), -1); break;
      case 0x42:
        // ems_num_page and ems_free_page share driver function 0x42, so the function number cannot
        // tell the two rows apart and the routine name in the expected text picks the call.
        if (std::string(f.meldung).find("num_page") != std::string::npos) {
          EXPECT_EQ(ems_num_page(), -1);
        } else {
          EXPECT_EQ(ems_free_page(), -1);
        }
        break;
      case 0x43: EXPECT_EQ(ems_alloc(4), -1); break;
      case 0x44: EXPECT_EQ(ems_map(1, 0, 0), 1); break;
      case 0x45: EXPECT_EQ(ems_free(1), 1); break;
      // The failure value differs by routine: -1 where a count, handle or segment is returned, 1
      // for plain success or failure, and 255 for the version.
      case 0x46: EXPECT_EQ(ems_version(), 255); break;
      case 0x47: EXPECT_EQ(ems_save_map(1), 1); break;
      case 0x48: EXPECT_EQ(ems_restore_map(1), 1); break;
    }
    // Takes the forced status back before the next row, since function 0x42 is used by two rows.
    pc_host_ems_inject(f.funk, 0);
    EXPECT_EQ(last_message(), f.meldung);
  }
  // One line per row: a failing call reports exactly once.
  EXPECT_EQ(log_lines().size(), std::size(cases));
}

TEST_F(Ems, EveryStatusOfTheTableHasItsText) {
  // Indexed by status - 0x80, so the 15 entries cover 0x80 to 0x8E and the order must not change.
  // For example, 0x88 reads entry 8, more pages requested than are free.
  const char* texts[15] = {
      "|1|Fehler im EMS-Treiber (EMM zerstört)", "|1|Fehler in der EMS-Hardware",
      "|1|nicht identifizierbarer EMS-Fehler", "|1|ungültiges EMM-Handle",
      "|1|aufgerufene EMS-Funtkion existiert nicht", "|1|keine freien EMS-Handles mehr verfügbar",
      "|2|Fehler beim Sichern oder|Zurückspeichern des Mapping",
      "|2|mehr Seiten angefordert|als physikalisch vorhanden",
      "|2|mehr Seiten angefordert|als noch frei sind", "|1|Null Seiten angefordert",
      "|1|logische Seite gehört nicht zum Handle", "|1|ungültige physikalische Seitennummer",
      "|1|Mapping-Speicherbereich ist voll", "|2|Sichern des Mapping wurde|bereits durchgeführt",
      "|2|Zurückspeichern des Mapping|ohne verhergehendes Sichern"};
  // Status 0 means success and must not even create the log file.
  ems_print_err(0, "x");
  EXPECT_FALSE(da("RAVEDE\\FEHLER.TXT"));
  for (int s = 0x80; s <= 0x8E; ++s) {
    ems_print_err(uint8_t(s), "f");
    EXPECT_EQ(last_message(), std::string("EMS-Fehler in Routine f") + texts[s - 0x80] + "|1|Abbruch");
  }
  // Codes outside the table, including its direct neighbours 0x7F and 0x8F, fall back to entry 2,
  // the text of status 0x82.
  for (int s : {0x01, 0x7F, 0x8F, 0xA4, 0xFF}) {
    ems_print_err(uint8_t(s), "g");
    EXPECT_EQ(last_message(), std::string("EMS-Fehler in Routine g") + texts[2] + "|1|Abbruch");
  }
}

TEST_F(Ems, DriverErrorBeforeGraphicsIsShownAsTextLinesWithAKeyWait) {
  // The output table as built: kind 0 is logged and shown.
  ausg_steu[0][0][1] = 1;
  pc_host_ems_install(8);
  pc_host_ems_inject(0x43, 0x88);
  // The key has to be queued before the call because the report waits for one; the count of 0
  // further down shows that it was consumed.
  key();
  EXPECT_EQ(ems_alloc(20), -1);
  // The screen gets only the message lines. The line counts and the button text appear in the log
  // entry alone.
  EXPECT_EQ(console(), "EMS-Fehler in Routine ems_alloc\nmehr Seiten angefordert\nals noch frei sind\n");
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  EXPECT_EQ(last_message(), "EMS-Fehler in Routine ems_alloc|2|mehr Seiten angefordert|als noch frei sind|1|Abbruch");
  EXPECT_EQ(pc_host_video_mode(), 0x03);
}

// ---------------------------------------------------------------------------------------
// Memory preparation.

class SpeichVorb : public Ems {
 protected:
  void SetUp() override {
    Ems::SetUp();
    prg_conf.ems_verw = 1;
  }
};

const char* const kKeinEms = "\nEs wird kein EMS-Speicher genutzt !\n(Bitte Taste betätigen)";

TEST_F(SpeichVorb, PreparationClearsTheTablesWithoutEms) {
  prg_conf.ems_verw = 0;
  T_DYNUSER u{};
  for (int a = 0; a < AUT_MAX; ++a) {
    // The pointers only have to be non-null so that clearing them shows. This one really points to
    // a T_DYNUSER and must not be read through.
    autsa.autosatz[a] = reinterpret_cast<T_BIAUT*>(&u);
    autsa.autodac[a] = &dacaut[0];
    autsa.autoprj[a] = &prjaut;
    autsa.autodyn[a] = &dynaut;
    autsa.autouser[a] = &u;
  }
  // Values other than -1, so that the reset to -1 can be seen in each field.
  for (auto& h : h_ret_dat) h = {3, 4, 5};
  for (auto& z : bzu_anz) z = {6, 7, 8};
  // A driver with plenty of pages is present, so the 100 free pages at the end show that the
  // configuration switch alone prevented the reservation.
  pc_host_ems_install(100);
  speich_vorb();
  for (int a = 0; a < AUT_MAX; ++a) {
    EXPECT_EQ(autsa.autosatz[a], nullptr);
    EXPECT_EQ(autsa.autodac[a], nullptr);
    EXPECT_EQ(autsa.autoprj[a], nullptr);
    EXPECT_EQ(autsa.autodyn[a], nullptr);
    EXPECT_EQ(autsa.autouser[a], &u);  // left as it is
    // u is local to this test; the global table must not keep its address after the test returns.
    autsa.autouser[a] = nullptr;
  }
  for (auto& h : h_ret_dat) EXPECT_TRUE(h.handle == -1 && h.autnum == -1 && h.bildnum == -1);
  for (auto& z : bzu_anz) EXPECT_TRUE(z.anf_bild == -1 && z.end_bild == -1 && z.zuf_bild == -1);
  EXPECT_EQ(ems_sp.alloc_page, 0);
  EXPECT_EQ(pc_host_ems_free_pages(), 100);
  EXPECT_EQ(console(), "");
}

// The expected reservation is the free pages less a reserve of 4, capped at 40, and nothing when
// fewer than 8 remain. With 100 free, 96 is cut to 40; with 30 free it is 26; with 12 free it is
// 8; with 11 free only 7 remain and none are taken.
TEST_F(SpeichVorb, ReservationFollowsTheConfiguration) {
  struct Case {
    int pages;       // driver pages, -1 = no driver
    uint8_t version;  // BCD
    int belegt;       // pages taken by others before
    int reserved;   // expected reservation
    const char* text; // expected text
  };
  // The table below keeps c_str() pointers into this string, so it has to outlive the loop.
  const std::string little = std::string("Leider ist nicht mehr genügend EMS-Speicher frei !") + kKeinEms;
  const Case cases[] = {
      {100, 0x40, 0, 40, ""},
      {100, 0x30, 89, 0, little.c_str()},  // 11 free: 7 after the reserve, below 8
      {100, 0x30, 88, 8, ""},             // 12 free: exactly the minimum
      {100, 0x30, 98, 0, little.c_str()},  // 2 free, below the reserve
      {30, 0x40, 0, 26, ""},
      {-1, 0x40, 0, 0, nullptr},
      {100, 0x20, 0, 0, "Falsche EMS-Treiberversion 2.0 EMS-Treiber ab Version 3.0 wird benötigt !"
                        "\nEs wird kein EMS-Speicher genutzt !\n(Bitte Taste betätigen)"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(testing::Message() << f.pages << " " << f.belegt);
    pc_host_reset();
    pc_host_set_root(root_.string());
    // ems_sp belongs to the program and not to the simulated PC, so it is cleared separately to
    // keep one case from seeing the reservation of the last.
    ems_sp = T_EMS_SP{};
    if (f.pages >= 0) {
      pc_host_ems_install(f.pages);
      pc_host_ems_set_version(f.version);
      if (f.belegt) {
        // These pages stand for another program's. Their handle is dropped on purpose: after
        // speich_freig they must still be missing from the free count.
        ASSERT_NE(ems_alloc(f.belegt), -1);
      }
    }
    // A marker value that shows which entries the preparation writes.
    for (auto& o : ems_sp.off_adr) o = 0xABCD;
    // One key is queued in every case: a successful reservation must leave it waiting, a refusal
    // message must use it up.
    key();
    speich_vorb();
    EXPECT_EQ(ems_sp.alloc_page, f.reserved);
    if (f.text) {
      EXPECT_EQ(console(), f.text);
    }
    if (f.reserved) {
      EXPECT_EQ(pc_host_ems_free_pages(), f.pages - f.belegt - f.reserved);
      // One entry is set to 0 for every four reserved pages: 40 pages fill all ten, 8 fill two,
      // and 26 fill six by integer division. The rest keep the marker.
      for (int k = 0; k < 10; ++k) EXPECT_EQ(ems_sp.off_adr[k], k < f.reserved / 4 ? 0 : 0xABCD) << k;
      EXPECT_EQ(pc_host_keys_waiting(), 1);  // no key wait
      speich_freig();
      EXPECT_EQ(ems_sp.alloc_page, 0);
      EXPECT_EQ(pc_host_ems_free_pages(), f.pages - f.belegt);
    } else {
      EXPECT_EQ(pc_host_keys_waiting(), 0);
    }
  }
}

TEST_F(SpeichVorb, MissingOrOldDriverIsNamed) {
  key();
  speich_vorb();
  EXPECT_EQ(console(), std::string("Leider ist kein EMS-Speicher bzw. Treiber installiert !") + kKeinEms);
  pc_host_reset();
  pc_host_set_root(root_.string());
  pc_host_ems_install(100);
  pc_host_ems_set_version(0x32);
  // The required version uses the same decimal form as ems_version(): 32 is below 40, so the
  // driver is refused and the message prints them as 3.2 and 4.0.
  prg_conf.ems_vers = 40;
  key();
  speich_vorb();
  EXPECT_EQ(console(), std::string("Falsche EMS-Treiberversion 3.2 EMS-Treiber ab Version 4.0 wird benötigt !") +
                           kKeinEms);
  EXPECT_EQ(ems_sp.alloc_page, 0);
  EXPECT_EQ(pc_host_ems_free_pages(), 100);
}

TEST_F(SpeichVorb, FailedReservationIsReportedAndReleaseCallsNoDriver) {
  pc_host_ems_install(100);
  pc_host_ems_inject(0x43, 0x85);
  speich_vorb();
  EXPECT_EQ(ems_sp.alloc_page, 0);
  // A failed ems_alloc leaves -1 as the handle and no pages, the state in which the release has
  // nothing to give back.
  EXPECT_EQ(ems_sp.handle, -1);
  EXPECT_EQ(last_message(), "EMS-Fehler in Routine ems_alloc|1|keine freien EMS-Handles mehr verfügbar|1|Abbruch");
  // Any driver call of the release would now be reported.
  for (uint8_t f = 0x40; f <= 0x4C; ++f) pc_host_ems_inject(f, 0x80);
  EXPECT_EQ(speich_freig(), 0);
  EXPECT_EQ(log_lines().size(), 1u);
}

TEST_F(SpeichVorb, DebugSwitchPrintsThePageCounts) {
  ausg_steu[0][4][0] = 1;
  pc_host_ems_install(50);
  // Preparation uses two of the three keys although it prints three lines; the release uses the
  // last.
  key();
  key();
  key();
  speich_vorb();
  EXPECT_EQ(console(), "vorhandene EMS-Pages = 50\nfreie EMS-Pages = 50\nallokierte EMS-Pages = 40\n");
  EXPECT_EQ(pc_host_keys_waiting(), 1);
  speich_freig();
  EXPECT_EQ(console(), "vorhandene EMS-Pages = 50\nfreie EMS-Pages = 50\nallokierte EMS-Pages = 40\n"
                       "freie EMS-Pages = 10\nfreie EMS-Pages = 50\n");
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

// ---------------------------------------------------------------------------------------
// Memory dump.

TEST_F(Ems, DumpWritesImageListsAndBackgroundTable) {
  verz("RAVEDE");
  // speich_ausgabe writes to the global prot_fp, so the file must be open before the first call.
  prot_fp = pc_fopen("RAVEDE\\SPEICHER.TXT", "w");
  ASSERT_NE(prot_fp, nullptr);
  // A heap copy, so the built-in project prjaut stays unchanged for other tests.
  T_PRJAUT* prj = new T_PRJAUT(prjaut);
  // Limits the dump to two list entries, which is why no line for [1][002] may appear.
  prj->bilali_akt = 2;
  prj->bilali[0] = T_BILALI{0, 0, 2, -1, 0, 0, "t0"};
  prj->bilali[1] = T_BILALI{1, 0, 3, -1, 1, 2, "t1"};
  T_BIAUT* sa = new T_BIAUT{};
  for (T_BISA& s : sa->bildsatz) s.bsp = -1;
  std::strcpy(sa->bildsatz[7].name, "ABC");
  autsa.autoprj[1] = prj;
  autsa.autosatz[1] = sa;
  // Both slots share one block, so it is deleted only once below.
  autsa.autosatz[0] = sa;
  // Of the four calls, this one and the last must write nothing; their routine names are searched
  // for as proof.
  EXPECT_EQ(speich_ausgabe(1, 1, 0, "nichts"), 0);
  EXPECT_EQ(speich_ausgabe(1, 0, 0, "test"), 0);
  EXPECT_EQ(speich_ausgabe(1, 2, 1, "hret"), 0);
  EXPECT_EQ(speich_ausgabe(1, 2, 5, "anders"), 0);
  // Closing flushes the buffered text, which has to be on disk before it is read back.
  pc_fclose(prot_fp);
  prot_fp = nullptr;
  std::string t = read_text("RAVEDE\\SPEICHER.TXT");
  EXPECT_EQ(t.find("nichts"), std::string::npos);
  EXPECT_EQ(t.find("anders"), std::string::npos);
  EXPECT_NE(t.find(" aus Routine test\n\nBildladelisten bilali[AUT_AKT][.biali_akt] .. \n"), std::string::npos);
  EXPECT_NE(t.find("[1][000] .num=00 .bsp=2 .verw=-01 .x_off=000 .y_off=000 .name=t0 \n"), std::string::npos) << t;
  EXPECT_NE(t.find("[1][001] .num=01 .bsp=3 .verw=-01 .x_off=001 .y_off=002 .name=t1 \n"), std::string::npos);
  EXPECT_EQ(t.find("[1][002] .num"), std::string::npos);
  EXPECT_NE(t.find("[1][  7] .bsp=-1 .verw=  0 .x_off=  0 .y_off=  0 .bilddaten="), std::string::npos);
  EXPECT_NE(t.find(" .name=ABC \n"), std::string::npos);
  EXPECT_NE(t.find("[1][299] .bsp=-1"), std::string::npos);
  EXPECT_NE(t.find("Speicher von h_ret(..) hret vom "), std::string::npos);
  EXPECT_NE(t.find("[9]  -1     -1     -1     "), std::string::npos);
  // The globals are cleared before the blocks are deleted so that they never point to freed
  // memory.
  autsa.autoprj[1] = nullptr;
  autsa.autosatz[1] = autsa.autosatz[0] = nullptr;
  delete prj;
  delete sa;
}

}  // namespace
