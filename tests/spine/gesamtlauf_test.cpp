// SPDX-License-Identifier: GPL-3.0-or-later
// On the default game directory: a report shown in the hall's message box, and a whole
// run from start-up through the game loop to the end of a close request.
#include "app/m_main.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "spine/spine_hilfe.h"

namespace {

using sptest::ProgEnde;

class Spielverzeichnis : public sptest::Spielverz {
 protected:
  void SetUp() override {
    Spielverz::SetUp();
    std::filesystem::path spiel = std::filesystem::path(MIRDA_BINARY_DIR) / "game";
    if (!std::filesystem::exists(spiel / "RAVEDE" / "RAVEDE.PDA"))
      GTEST_SKIP() << "the default game directory is built by the game_dir target";
    std::filesystem::copy(spiel, root_, std::filesystem::copy_options::recursive);
  }
};

// The screen as captured at the first wait for a key, which is then pressed.
std::vector<uint8_t> g_bild;
void bild_fangen(int64_t, bool) {
  if (!g_bild.empty()) return;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g_bild.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  pc_host_push_key(0x1C, 13);
}
std::vector<uint8_t> bildschirm() {
  std::vector<uint8_t> v;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) v.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  return v;
}

TEST_F(Spielverzeichnis, KindZeroIsLoggedAndShownInTheHallsBox) {
  ini_inidp();
  ASSERT_EQ(setgraphik(1), 0);
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  ASSERT_NE(font_z, nullptr);
  ASSERT_EQ(init_auto(0), 0);
  s_rechteck(0, 0, 639, 479, 1, 0);
  std::vector<uint8_t> vorher = bildschirm();
  std::vector<std::string> log_vorher = log_zeilen();

  pc_host_set_pump(bild_fangen);
  EXPECT_EQ(s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "s_bild_lad"), 0);
  pc_host_set_pump(nullptr);

  EXPECT_EQ(s_fehl_reg, 0);
  ASSERT_EQ(g_bild.size(), vorher.size()) << "the box did not wait for a key";
  EXPECT_NE(g_bild, vorher);          // the box was on the screen
  EXPECT_EQ(bildschirm(), vorher);    // and the screen is back
  auto z = log_zeilen();
  ASSERT_EQ(z.size(), log_vorher.size() + 1);
  EXPECT_EQ(z.back().substr(20), "Fehler in Routine s_bild_lad|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch");
}

// The screen as captured at the first wait at which it differs from g_vorher (or, so that
// a box that never shows fails instead of hanging, after many waits); Enter is pressed.
std::vector<uint8_t> g_vorher;
int g_warten = 0;
void box_fangen(int64_t, bool) {
  if (!g_bild.empty()) return;
  std::vector<uint8_t> jetzt = bildschirm();
  if (jetzt == g_vorher && ++g_warten < 2000) return;
  g_bild = std::move(jetzt);
  pc_host_push_key(0x1C, 13);
}

TEST_F(Spielverzeichnis, BoxWhoseBackgroundCannotBeSavedStillShowsAndReturns) {
  // The box of a report cannot save the screen under it: no memory (it draws without a
  // save and the picture is marked for building again), or the large save cannot go to
  // disk (it stays in memory and the screen comes back). The failure is logged once,
  // never as a nested report, and the report returns.
  struct Fall {
    const char* was;
    bool speicher;  // no memory left; otherwise the disk refuses the file
  } faelle[] = {{"disk refuses the save", false}, {"no memory", true}};
  // The hall is set up once: the cases share it, as the boxes of one run do.
  ini_inidp();
  ASSERT_EQ(setgraphik(1), 0);
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  ASSERT_NE(font_z, nullptr);
  ASSERT_EQ(init_auto(0), 0);
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    s_rechteck(0, 0, 639, 479, 1, 0);
    bild_neuaufbau = 0;
    // A directory where the save file would go: it cannot be replaced, even by root.
    if (!f.speicher) std::filesystem::create_directories(host("RAVEDE/HG0.SHB"));
    const std::vector<uint8_t> vorher = bildschirm();
    const size_t log_vorher = log_zeilen().size();
    if (f.speicher) pc_host_set_free_memory(500);

    for (int mal = 0; mal < 2; ++mal) {
      SCOPED_TRACE(mal);
      g_bild.clear();
      g_vorher = vorher;
      g_warten = 0;
      pc_host_set_pump(box_fangen);
      try {
        EXPECT_EQ(s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "s_bild_lad"), 0);
      } catch (const ProgEnde&) {
        ADD_FAILURE() << "the box ended the program";
      }
      pc_host_set_pump(nullptr);
      EXPECT_EQ(s_fehl_reg, 0);
      EXPECT_EQ(s_fehl_leise, 0);
      ASSERT_EQ(g_bild.size(), vorher.size()) << "the box did not wait for a key";
      EXPECT_NE(g_bild, vorher) << "the box did not show";
    }
    EXPECT_EQ(konsole().find("Endlosschleife"), std::string::npos) << konsole();
    auto z = log_zeilen();
    ASSERT_GE(z.size(), log_vorher + 3) << ::testing::PrintToString(z);
    EXPECT_NE(z[log_vorher].find("Fehler in Routine s_bild_lad|1|Leider zu wenig"), std::string::npos);
    if (f.speicher) {
      EXPECT_EQ(bild_neuaufbau, 1) << "the picture is not built again";
      EXPECT_NE(z[log_vorher + 1].find("Arbeitsspeicher"), std::string::npos) << z[log_vorher + 1];
    } else {
      EXPECT_EQ(bildschirm(), vorher) << "the save kept in memory did not come back";
      // The refused save is logged with the first box only.
      ASSERT_EQ(z.size(), log_vorher + 3);
      EXPECT_NE(z[log_vorher + 1].find("s_bild_speich"), std::string::npos) << z[log_vorher + 1];
      EXPECT_NE(z[log_vorher + 2].find("Fehler in Routine s_bild_lad|1|"), std::string::npos);
    }
    pc_host_set_free_memory(600000);
    std::filesystem::remove_all(host("RAVEDE/HG0.SHB"));
  }
  exit_auto(0);
}

// Asks to close at the first wait once machine 1 is set up (the game loop's first screen),
// or, so that a run stuck in some earlier wait fails instead of hanging, after a long time.
int g_pumpen = 0;
void schliessen_im_spiel(int64_t, bool) {
  ++g_pumpen;
  bool im_spiel = autsa.autodyn[1] != nullptr && pc_host_video_mode() == 0x12;
  if ((im_spiel || g_pumpen > 200000) && !pc_close_requested()) pc_host_request_close();
}

int starte() {
  char name[] = "MIRDA.EXE";
  char* argv[] = {name, nullptr};
  try {
    return mirda_main(1, argv);
  } catch (const ProgEnde& e) {
    return e.status;
  }
}

TEST_F(Spielverzeichnis, CloseRequestInTheGameWritesDynamicDataAndConfiguration) {
  std::filesystem::remove(host("MIRDA\\MIRDA.SHD"));
  std::filesystem::remove(host("RAVEDE\\RAVEDE.PRC"));
  schreib("RAVEDE\\FEHLER.TXT", "vom letzten Lauf\n");
  // The configuration is missing: its message waits for a key.
  taste();
  pc_host_set_pump(schliessen_im_spiel);
  EXPECT_EQ(starte(), 0);
  pc_host_set_pump(nullptr);

  EXPECT_LT(g_pumpen, 200000) << "the run did not reach the game loop";
  EXPECT_EQ(pc_host_video_mode(), 0x03);
  std::string dyn = lies("MIRDA\\MIRDA.SHD");
  EXPECT_EQ(dyn.size(), 2321u);
  ASSERT_NE(autsa.autodyn[1], nullptr);
  EXPECT_EQ(dyn, bytes(*autsa.autodyn[1]));
  EXPECT_EQ(lies("RAVEDE\\RAVEDE.PRC"), bytes(prg_conf));
  // The log of the last run is gone.
  EXPECT_EQ(lies("RAVEDE\\FEHLER.TXT").find("vom letzten Lauf"), std::string::npos);
}

}  // namespace
