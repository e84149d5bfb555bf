// SPDX-License-Identifier: GPL-3.0-or-later
// On the default game directory: a report shown in the hall's message box, and a whole
// run from start-up through the game loop to the end of a close request.
#include "app/m_main.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "spine/spine_fixture.h"

namespace {

using sptest::ProgramEnd;

class DefaultGameDir : public sptest::GameDirFixture {
 protected:
  void SetUp() override {
    GameDirFixture::SetUp();
    std::filesystem::path game = std::filesystem::path(MIRDA_BINARY_DIR) / "game";
    if (!std::filesystem::exists(game / "RAVEDE" / "RAVEDE.PDA"))
      GTEST_SKIP() << "the default game directory is built by the game_dir target";
    std::filesystem::copy(game, root_, std::filesystem::copy_options::recursive);
  }
};

// The screen as captured at the first wait for a key, which is then pressed.
std::vector<uint8_t> g_picture;
void catch_picture(int64_t, bool) {
  if (!g_picture.empty()) return;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g_picture.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  pc_host_push_key(0x1C, 13);
}
std::vector<uint8_t> screen() {
  std::vector<uint8_t> v;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) v.push_back(uint8_t(pc_host_pixel_colour(x, y)));
  return v;
}

TEST_F(DefaultGameDir, KindZeroIsLoggedAndShownInTheHallsBox) {
  ini_inidp();
  ASSERT_EQ(setgraphik(1), 0);
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  ASSERT_NE(font_z, nullptr);
  ASSERT_EQ(init_auto(0), 0);
  s_rechteck(0, 0, 639, 479, 1, 0);
  std::vector<uint8_t> vorher = screen();
  std::vector<std::string> log_before = log_lines();

  pc_host_set_pump(catch_picture);
  EXPECT_EQ(s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "s_bild_lad"), 0);
  pc_host_set_pump(nullptr);

  EXPECT_EQ(s_fehl_reg, 0);
  ASSERT_EQ(g_picture.size(), vorher.size()) << "the box did not wait for a key";
  EXPECT_NE(g_picture, vorher);          // the box was on the screen
  EXPECT_EQ(screen(), vorher);    // and the screen is back
  auto z = log_lines();
  ASSERT_EQ(z.size(), log_before.size() + 1);
  EXPECT_EQ(z.back().substr(20), "Fehler in Routine s_bild_lad|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch");
}

// The screen as captured at the first wait at which it differs from g_before (or, so that
// a box that never shows fails instead of hanging, after many waits); Enter is pressed.
std::vector<uint8_t> g_before;
int g_waits = 0;
void catch_box(int64_t, bool) {
  if (!g_picture.empty()) return;
  std::vector<uint8_t> now = screen();
  if (now == g_before && ++g_waits < 2000) return;
  g_picture = std::move(now);
  pc_host_push_key(0x1C, 13);
}

TEST_F(DefaultGameDir, BoxWhoseBackgroundCannotBeSavedStillShowsAndReturns) {
  // The box of a report cannot save the screen under it: no memory (it draws without a
  // save and the picture is marked for building again), or the large save cannot go to
  // disk (it stays in memory and the screen comes back). The failure is logged once,
  // never as a nested report, and the report returns.
  struct Case {
    const char* what;
    bool memory;  // no memory left; otherwise the disk refuses the file
  } cases[] = {{"disk refuses the save", false}, {"no memory", true}};
  // The hall is set up once: the cases share it, as the boxes of one run do.
  ini_inidp();
  ASSERT_EQ(setgraphik(1), 0);
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  ASSERT_NE(font_z, nullptr);
  ASSERT_EQ(init_auto(0), 0);
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    s_rechteck(0, 0, 639, 479, 1, 0);
    bild_neuaufbau = 0;
    // A directory where the save file would go: it cannot be replaced, even by root.
    if (!f.memory) std::filesystem::create_directories(host("RAVEDE/HG0.SHB"));
    const std::vector<uint8_t> vorher = screen();
    const size_t log_before = log_lines().size();
    if (f.memory) pc_host_set_free_memory(500);

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      g_picture.clear();
      g_before = vorher;
      g_waits = 0;
      pc_host_set_pump(catch_box);
      try {
        EXPECT_EQ(s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "s_bild_lad"), 0);
      } catch (const ProgramEnd&) {
        ADD_FAILURE() << "the box ended the program";
      }
      pc_host_set_pump(nullptr);
      EXPECT_EQ(s_fehl_reg, 0);
      EXPECT_EQ(s_fehl_leise, 0);
      ASSERT_EQ(g_picture.size(), vorher.size()) << "the box did not wait for a key";
      EXPECT_NE(g_picture, vorher) << "the box did not show";
    }
    EXPECT_EQ(console().find("Endlosschleife"), std::string::npos) << console();
    auto z = log_lines();
    ASSERT_GE(z.size(), log_before + 3) << ::testing::PrintToString(z);
    EXPECT_NE(z[log_before].find("Fehler in Routine s_bild_lad|1|Leider zu wenig"), std::string::npos);
    if (f.memory) {
      EXPECT_EQ(bild_neuaufbau, 1) << "the picture is not built again";
      EXPECT_NE(z[log_before + 1].find("Arbeitsspeicher"), std::string::npos) << z[log_before + 1];
    } else {
      EXPECT_EQ(screen(), vorher) << "the save kept in memory did not come back";
      // The refused save is logged with the first box only.
      ASSERT_EQ(z.size(), log_before + 3);
      EXPECT_NE(z[log_before + 1].find("s_bild_speich"), std::string::npos) << z[log_before + 1];
      EXPECT_NE(z[log_before + 2].find("Fehler in Routine s_bild_lad|1|"), std::string::npos);
    }
    pc_host_set_free_memory(600000);
    std::filesystem::remove_all(host("RAVEDE/HG0.SHB"));
  }
  exit_auto(0);
}

// Asks to close at the first wait once machine 1 is set up (the game loop's first screen),
// or, so that a run stuck in some earlier wait fails instead of hanging, after a long time.
int g_pumps = 0;
void close_in_game(int64_t, bool) {
  ++g_pumps;
  bool in_game = autsa.autodyn[1] != nullptr && pc_host_video_mode() == 0x12;
  if ((in_game || g_pumps > 200000) && !pc_close_requested()) pc_host_request_close();
}

int start_run() {
  char name[] = "MIRDA.EXE";
  char* argv[] = {name, nullptr};
  try {
    return mirda_main(1, argv);
  } catch (const ProgramEnd& e) {
    return e.status;
  }
}

TEST_F(DefaultGameDir, CloseRequestInTheGameWritesDynamicDataAndConfiguration) {
  std::filesystem::remove(host("MIRDA\\MIRDA.SHD"));
  std::filesystem::remove(host("RAVEDE\\RAVEDE.PRC"));
  write_text("RAVEDE\\FEHLER.TXT", "vom letzten Lauf\n");
  // The configuration is missing: its message waits for a key.
  key();
  pc_host_set_pump(close_in_game);
  EXPECT_EQ(start_run(), 0);
  pc_host_set_pump(nullptr);

  EXPECT_LT(g_pumps, 200000) << "the run did not reach the game loop";
  EXPECT_EQ(pc_host_video_mode(), 0x03);
  std::string dyn = read_text("MIRDA\\MIRDA.SHD");
  EXPECT_EQ(dyn.size(), 2321u);
  ASSERT_NE(autsa.autodyn[1], nullptr);
  EXPECT_EQ(dyn, bytes(*autsa.autodyn[1]));
  EXPECT_EQ(read_text("RAVEDE\\RAVEDE.PRC"), bytes(prg_conf));
  // The log of the last run is gone.
  EXPECT_EQ(read_text("RAVEDE\\FEHLER.TXT").find("vom letzten Lauf"), std::string::npos);
}

}  // namespace
