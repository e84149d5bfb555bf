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

TEST_F(Spielverzeichnis, BoxWithoutMemoryForItsBackgroundStopsTheProgram) {
  ini_inidp();
  ASSERT_EQ(setgraphik(1), 0);
  font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  ASSERT_NE(font_z, nullptr);
  ASSERT_EQ(init_auto(0), 0);
  // Too little memory left to save the screen under the box.
  pc_host_set_free_memory(500);
  taste();
  try {
    s_fehl(0, "Fehler in Routine %s|1|Leider zu wenig Arbeitsspeicher !|1|Abbruch", "s_bild_lad");
    FAIL() << "the program should have ended";
  } catch (const ProgEnde& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_NE(konsole().find("\nZu wenig Arbeitsspeicher (Endlosschleife in s_fehl(..)) !\nProgrammabbruch !\n"),
            std::string::npos)
      << konsole();
  // The first report was logged before the box was tried.
  auto z = log_zeilen();
  ASSERT_FALSE(z.empty());
  EXPECT_NE(z.back().find("Fehler in Routine s_bild_lad|1|Leider zu wenig Arbeitsspeicher !"), std::string::npos);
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
