// SPDX-License-Identifier: GPL-3.0-or-later
// A preview that follows the files: while a game runs, a picture file changed from
// outside is read again and shown in place, and a file that no longer loads leaves the
// old picture on screen with a notice; the game goes on with its credit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "platform/pc_host.h"
#include "platform/pc_probe.h"
#include "platform/pc_watch.h"
#include "player.h"
#include "support/pc_fixture.h"
#include "support/system_state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gametest {
namespace {

constexpr int kPicture = 190;  // the base picture, drawn whenever the machine picture is built

// The colours a picture file (one block, line by line, four planes) shows in its first
// column of 8 pixels, line by line.
std::vector<int> file_colours(const std::string& file, int* x, int* y, int* w, int* h) {
  T_BILD k;
  if (file.size() < sizeof k) return {};
  std::memcpy(&k, file.data(), sizeof k);
  *x = k.x * 8;
  *y = k.y;
  *w = 8;  // its first column (the fixture's next image lies over the second)
  *h = k.h;
  std::vector<int> f;
  const auto* d = reinterpret_cast<const uint8_t*>(file.data()) + BILD_KOPF;
  for (int zy = 0; zy < k.h; ++zy)
    for (int zx = 0; zx < 8; ++zx) {
      int c = 0;
      for (int p = 0; p < 4; ++p)
        if (d[(zy * 4 + p) * k.b + zx / 8] & (0x80 >> (zx % 8))) c |= 1 << p;
      f.push_back(c);
    }
  return f;
}

std::vector<int> screen_colours(int x, int y, int w, int h) {
  std::vector<int> f;
  for (int zy = y; zy < y + h; ++zy)
    for (int zx = x; zx < x + w; ++zx) f.push_back(pc_host_pixel_colour(zx, zy));
  return f;
}

std::string g_dir, g_file, g_projekt, g_old, g_new, g_ergebnis;
std::vector<std::string> g_meldungen;
int g_stufe = 0;
uint32_t g_ab = 0;
int g_guthaben = -1, g_games = -1;
const T_DYNUSER* g_set = nullptr;

// Saved as an editor saves: a new file in place of the old.
void ersetze(const std::string& file, const std::string& bytes) {
  pcfix::write_host_file(file + ".neu", bytes);
  std::rename((file + ".neu").c_str(), file.c_str());
}

void note_message(const std::string& utf8) {
  g_meldungen.push_back(utf8);
}

// The picture on screen is the file's picture.
void compare_(const char* wann, const std::string& file) {
  int x = 0, y = 0, w = 0, h = 0;
  const std::vector<int> want = file_colours(file, &x, &y, &w, &h);
  const std::vector<int> got = screen_colours(x, y, w, h);
  g_ergebnis += std::string(wann) + "=" + (!want.empty() && got == want ? "1" : "0") + "\n";
}

void pumpe(int64_t deadline, bool wait) {
  player_pump(deadline, wait);
  if (player_pos() < player_steps().size() || !dyn1() || !usr1() || modal()) return;
  switch (g_stufe) {
    case 0:  // the machine plays with credit: the picture is changed from outside
      if (dyn1()->spiel_zyk < 20 || usr1()->muenzsp_akt == 0) return;
      compare_("vorher", g_old);
      g_guthaben = usr1()->muenzsp_akt;
      g_games = usr1()->spiel_anz;
      g_set = usr1();
      g_new = g_old;
      for (size_t i = BILD_KOPF; i < g_new.size(); ++i) g_new[i] = char(~g_new[i]);
      ersetze(g_file, g_new);
      g_ab = pc_ticks();
      g_stufe = 1;
      return;
    case 1:  // shown; now a file that is no picture
      if (pc_ticks() - g_ab < 3 * PC_WATCH_TICKS) return;
      compare_("geaendert", g_new);
      g_ergebnis += "meldung1=" + (g_meldungen.empty() ? std::string() : g_meldungen.back()) + "\n";
      ersetze(g_file, g_new.substr(0, 20));
      g_ab = pc_ticks();
      g_stufe = 2;
      return;
    case 2:  // the old picture stays; now a project that is none
      if (pc_ticks() - g_ab < 3 * PC_WATCH_TICKS) return;
      compare_("kaputt", g_new);
      g_ergebnis += "meldung2=" + (g_meldungen.empty() ? std::string() : g_meldungen.back()) + "\n";
      ersetze(g_projekt, "kein Projekt");
      g_ab = pc_ticks();
      g_stufe = 3;
      return;
    case 3:
      if (pc_ticks() - g_ab < 3 * PC_WATCH_TICKS) return;
      compare_("projekt", g_new);
      g_ergebnis += "meldung3=" + (g_meldungen.empty() ? std::string() : g_meldungen.back()) + "\n";
      // The same game record plays on: its credit is what it was or went into games.
      g_ergebnis += "spiel=" +
                    std::string(usr1() == g_set && int(usr1()->spiel_anz) >= g_games &&
                                        (usr1()->muenzsp_akt == g_guthaben ||
                                         int(usr1()->spiel_anz) > g_games)
                                    ? "1"
                                    : "0") +
                    "\n";
      std::ofstream(g_dir + "/ERGEBNIS") << g_ergebnis;
      g_stufe = 4;
      pc_host_request_close();
      return;
    default:
      return;
  }
}

// The host file of a DOS path in `dir` (the layer finds names in any case).
std::string host_file(const std::string& dir, std::string dos) {
  std::replace(dos.begin(), dos.end(), '\\', '/');
  auto gross = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (gross(f.path().string().substr(dir.size() + 1)) == gross(dos)) return f.path().string();
  return std::string();
}

// The DOS path of machine 1's picture `k`.
std::string bild_pfad(int k) {
  const T_BILALI& e = prjaut.bilali[k];
  return std::string(prjaut.bild_pfad, strnlen(prjaut.bild_pfad, VERZ_LEN)) +
         std::string(e.name, strnlen(e.name, 8)) +
         std::string(prjaut.bild_ext, strnlen(prjaut.bild_ext, EXT_LEN));
}

[[noreturn]] void run(const std::string& dir, bool folgen) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  if (!build_game_dir(dir)) _exit(3);
  g_dir = dir;
  g_file = host_file(dir, bild_pfad(kPicture));
  g_projekt = host_file(dir, std::string(autp_pfad[1], strnlen(autp_pfad[1], PFAD_LEN)));
  if (g_projekt.empty()) _exit(5);
  bool ok = false;
  g_old = pcfix::read_host_file(g_file, &ok);
  if (!ok) _exit(4);
  pcfix::reset_platform(dir);
  pc_host_set_watch(folgen);
  pc_host_set_notify(note_message);
  player_start({{[] { return modal(); }, "Enter"},
                 {[] { return modal(); }, "Enter"},
                 {[] { return modal(); }, "Enter"},
                 {[] { return in_game(PHASE_GUTHABEN); }, "1"}},
                400000);
  pc_host_set_pump(pumpe);
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  mirda_main(1, argv);
  _exit(0);
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    systest::reset_system();
    dir_ = pcfix::make_temp_dir();
  }
  void TearDown() override { pcfix::remove_tree(dir_); }
  std::string dir_;
};

TEST_F(Preview, ChangedPictureIsShownABrokenOneAndAChangedProjectKeepTheOldWithANotice) {
  EXPECT_EXIT(run(dir_, true), testing::ExitedWithCode(0), "");
  bool ok = false;
  const std::string e = pcfix::read_host_file(dir_ + "/ERGEBNIS", &ok);
  ASSERT_TRUE(ok) << "the run did not come to the checks";
  EXPECT_NE(e.find("vorher=1\n"), std::string::npos) << e;
  EXPECT_NE(e.find("geaendert=1\n"), std::string::npos) << e;
  EXPECT_NE(e.find("meldung1=Dateien neu geladen\n"), std::string::npos) << e;
  EXPECT_NE(e.find("kaputt=1\n"), std::string::npos) << e;
  EXPECT_NE(e.find("meldung2=Nicht geladen: "), std::string::npos) << e;
  // A project that changes is not taken up under the running game: the old one plays on.
  EXPECT_NE(e.find("projekt=1\n"), std::string::npos) << e;
  EXPECT_NE(e.find("meldung3=Projekt ge\xC3\xA4ndert: es gilt ab dem n\xC3\xA4" "chsten Start\n"),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("spiel=1\n"), std::string::npos) << e;
}

TEST_F(Preview, WithoutFollowingTheOldPictureStays) {
  EXPECT_EXIT(run(dir_, false), testing::ExitedWithCode(0), "");
  bool ok = false;
  const std::string e = pcfix::read_host_file(dir_ + "/ERGEBNIS", &ok);
  ASSERT_TRUE(ok) << "the run did not come to the checks";
  EXPECT_NE(e.find("vorher=1\n"), std::string::npos) << e;
  EXPECT_NE(e.find("geaendert=0\n"), std::string::npos) << e;
}

}  // namespace
}  // namespace gametest
