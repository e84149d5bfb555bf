// SPDX-License-Identifier: GPL-3.0-or-later
// The front-ends: command line, game directory, scripts, recorder, and a headless run of
// a small program from start to screenshot.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/cli.h"
#include "host/game_dir.h"
#include "host/host.h"
#include "host/script.h"
#include "support/host_run.h"
#include "support/pc_fixture.h"
#include "support/png_rgb.h"

namespace {

int run(std::vector<std::string> args, int (*program)(int, char**)) {
  return pcfix::host_run(std::move(args), program);
}

// A small program on the stand-in PC: mode 12h, each colour number showing the DAC
// register of the same number, four bands of colours, a white square, then it waits
// for Esc and ends with status 7.
int g_argc_seen = 0;
std::string g_arg_seen;
int bands_program(int argc, char** argv) {
  g_argc_seen = argc;
  g_arg_seen = argc > 1 ? argv[1] : "";
  PC_REGS r{};
  r.x.ax = 0x0012;
  pc_int86(0x10, &r);
  pc_inp(0x3DA);
  for (uint8_t i = 0; i < 16; ++i) { pc_outp(0x3C0, i); pc_outp(0x3C0, i); }
  pc_outp(0x3C0, 0x10); pc_outp(0x3C0, 0x81);
  pc_outp(0x3C0, 0x20);
  uint8_t dac[16 * 3] = {};
  dac[1 * 3 + 0] = 63;              // 1 red
  dac[2 * 3 + 1] = 63;              // 2 green
  dac[4 * 3 + 2] = 63;              // 4 blue
  dac[15 * 3 + 0] = dac[15 * 3 + 1] = dac[15 * 3 + 2] = 63;
  r = PC_REGS{};
  r.x.ax = 0x1012;
  r.x.cx = 16;
  r.far_buf = dac;
  pc_int86(0x10, &r);
  const uint8_t band_mask[3] = {1, 2, 4};
  for (int b = 0; b < 3; ++b) {
    pc_outp(0x3C4, 2);
    pc_outp(0x3C5, band_mask[b]);
    for (int y = b * 100; y < b * 100 + 100; ++y)
      for (int x = 0; x < 80; ++x) pc_vram_write(uint16_t(y * 80 + x), 0xFF);
  }
  pc_outp(0x3C4, 2);
  pc_outp(0x3C5, 0x0F);
  for (int y = 400; y < 416; ++y) pc_vram_write(uint16_t(y * 80 + 10), 0xFF);  // x 80..87
  while (pc_getch() != 27) {}
  return 7;
}

int text_program(int, char**) {
  pc_printf("Hallo\n");
  pc_getch();
  return 0;
}

}  // namespace

class Host : public PcFixture {};

TEST_F(Host, CommandLine) {
  HostOptions o;
  std::string err;
  const char* good[] = {"mirda", "--dir", "D", "--headless", "--script", "S", "--record", "R",
                        "--scale", "3", "--fullscreen", "--realtime", "x"};
  ASSERT_EQ(host_parse_args(13, const_cast<char**>(good), &o, &err), 0) << err;
  EXPECT_EQ(o.dir, "D");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "S");
  EXPECT_EQ(o.record, "R");
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen && o.realtime);
  EXPECT_EQ(o.program_arg, "x");
  struct { std::vector<const char*> args; const char* msg; } bad[] = {
      {{"mirda", "--bogus"}, "unknown option --bogus"},
      {{"mirda", "-x"}, "unknown option -x"},
      {{"mirda", "--dir"}, "--dir needs a value"},
      {{"mirda", "--scale", "9"}, "--scale needs a number from 1 to 8"},
      {{"mirda", "--scale", "0"}, "--scale needs a number from 1 to 8"},
      {{"mirda", "a", "b"}, "only one argument goes to the program"},
  };
  for (auto& b : bad) {
    err.clear();
    EXPECT_EQ(host_parse_args(int(b.args.size()), const_cast<char**>(b.args.data()), &o, &err), 2);
    EXPECT_EQ(err, b.msg);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--nope"}, text_program), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: mirda"), std::string::npos);
}

TEST_F(Host, ScriptErrorsNameTheirLine) {
  struct { const char* text; const char* error; } cases[] = {
      {"wait", "line 1: wait needs one number of ticks (0 or more)"},
      {"# c\n\nwait -1", "line 3: wait needs one number of ticks (0 or more)"},
      {"key Foo", "line 1: unknown key \"Foo\""},
      {"key", "line 1: key needs one key name"},
      {"wait 1\nmove 640 0", "line 2: move needs X (0-639) and Y (0-479)"},
      {"click 1 2 left", "line 1: click: the third word can only be \"right\""},
      {"press 1", "line 1: press needs X (0-639) and Y (0-479) [right]"},
      {"screenshot a.jpg", "line 1: screenshot file name must end in .png"},
      {"type", "line 1: type needs a text"},
      {"release now", "line 1: release takes nothing after it"},
      {"jump 3", "line 1: unknown command \"jump\""},
  };
  for (auto& c : cases) {
    std::vector<ScriptCmd> cmds;
    std::string err;
    EXPECT_FALSE(script_parse(c.text, &cmds, &err)) << c.text;
    EXPECT_EQ(err, c.error);
  }
  std::vector<ScriptCmd> cmds;
  std::string err;
  ASSERT_TRUE(script_parse("  # comment\nwait 3\nkey Enter\ntype a # b\nclick 5 6 right\r\n"
                           "press 1 2\nrelease\nscreenshot x.png\nclose\nkey #\n", &cmds, &err)) << err;
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[0].n, 3);
  EXPECT_EQ(cmds[1].scan, 0x1C);
  EXPECT_EQ(cmds[2].text, "a # b");
  EXPECT_TRUE(cmds[3].right);
  EXPECT_EQ(cmds[3].y, 6);
  EXPECT_EQ(cmds[8].ch, '#');
  EXPECT_EQ(cmds[8].line, 10);
  // The command line reports a bad script and ends with status 2.
  write_file("bad.txt", "wait 1\nkey Nix\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--headless", "--dir", dir, "--script", host_path("bad.txt")}, text_program), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2: unknown key"), std::string::npos);
  // A device or a missing file: one line that names the file once and says why.
  struct { std::string path, line; } unreadable[] = {
      {"/dev/null", "mirda: /dev/null: not a regular file (a device, FIFO or directory is no script)\n"},
      {host_path("fehlt.txt"), "mirda: " + host_path("fehlt.txt") + ": cannot be read: No such file or directory\n"},
  };
  for (auto& u : unreadable) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--headless", "--dir", dir, "--script", u.path}, text_program), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), u.line);
  }
}

TEST_F(Host, HeadlessRunDrawsAndTakesAScreenshot) {
  write_file("play.txt", "wait 3\nscreenshot " + host_path("shot.png") + "\nmove 300 250\nkey Esc\n");
  testing::internal::CaptureStdout();
  int status = run({"--headless", "--dir", dir, "--script", host_path("play.txt"), "ohne"}, bands_program);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 7);
  EXPECT_EQ(g_argc_seen, 2);
  EXPECT_EQ(g_arg_seen, "ohne");
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pcfix::png_rgb(host_path("shot.png"), &px, &w, &h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto at = [&](int x, int y) { return px[size_t(y) * 640 + size_t(x)]; };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(639, 99), 0xFF0000u);
  EXPECT_EQ(at(320, 150), 0x00FF00u);
  EXPECT_EQ(at(5, 299), 0x0000FFu);
  EXPECT_EQ(at(5, 350), 0x000000u);
  EXPECT_EQ(at(80, 400), 0xFFFFFFu);
  EXPECT_EQ(at(87, 415), 0xFFFFFFu);
  EXPECT_EQ(at(88, 415), 0x000000u);
  EXPECT_TRUE(exists("mirda.ini")) << "created on the first run";
}

TEST_F(Host, HeadlessTextScreenAndTheEndOfTheScriptAsCloseRequest) {
  testing::internal::CaptureStdout();
  // no script: a close request at once; the program's key wait gets Esc
  EXPECT_EQ(run({"--headless", "--dir", dir}, text_program), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hallo\n");
  write_file("t.txt", "screenshot " + host_path("text.png") + "\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"--headless", "--dir", dir, "--script", host_path("t.txt")}, text_program), 0);
  testing::internal::GetCapturedStdout();
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(pcfix::png_rgb(host_path("text.png"), &px, &w, &h));
  ASSERT_EQ(w * h, 640 * 480);
  // 'H' of the first text cell, drawn from line 40 with the 8 x 16 font
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(px[size_t(40 + y) * 640 + size_t(x)] != 0, bool(pc_font8x16['H' * 16 + y] >> (7 - x) & 1))
          << x << "," << y;
}

TEST_F(Host, RecordingPlaysBackAsAScript) {
  std::string path = host_path("rec.txt");
  rec_start(path);
  rec_key(0x1E, 'a');
  ticks(3);
  rec_press(10, 20, false);
  rec_move(11, 21);
  ticks(1);
  rec_release();
  rec_key(0x3B, 0);
  rec_key(0x39, ' ');
  rec_press(30, 40, true);  // released within the same tick: a click
  rec_release();
  ASSERT_TRUE(rec_finish());
  std::vector<ScriptCmd> cmds;
  std::string err;
  ASSERT_TRUE(script_load(path, &cmds, &err)) << err << "\n" << read_file("rec.txt");
  ASSERT_EQ(cmds.size(), 9u) << read_file("rec.txt");
  EXPECT_EQ(cmds[0].kind, SC_KEY);
  EXPECT_EQ(cmds[0].ch, 'a');
  EXPECT_EQ(cmds[1].kind, SC_WAIT);
  EXPECT_EQ(cmds[1].n, 3);
  EXPECT_EQ(cmds[2].kind, SC_PRESS);
  EXPECT_EQ(cmds[3].kind, SC_MOVE);
  EXPECT_EQ(cmds[4].n, 1);
  EXPECT_EQ(cmds[5].kind, SC_RELEASE);
  EXPECT_EQ(cmds[6].scan, 0x3B);
  EXPECT_EQ(cmds[7].ch, ' ');
  EXPECT_EQ(cmds[8].kind, SC_CLICK);
  EXPECT_TRUE(cmds[8].right);
}

TEST_F(Host, GameDirectoryChoice) {
  HostOptions o;
  std::string d, err;
  o.dir = host_path("none");
  EXPECT_FALSE(host_game_dir(o, "mirda", &d, &err));
  o.dir = dir;
  ASSERT_TRUE(host_game_dir(o, "mirda", &d, &err));
  EXPECT_EQ(d, dir);
  // The current directory when it holds MIRDA (in any case).
  o.dir.clear();
  mkdirs("cwd/Mirda");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(host_path("cwd").c_str()), 0);
  ASSERT_TRUE(host_game_dir(o, "mirda", &d, &err));
  EXPECT_EQ(d, host_path("cwd"));
  // Else the data directory, which alone is filled and updated from the installed default.
  std::string seed = "?";
  ASSERT_TRUE(host_game_dir(o, "mirda", &d, &err, &seed));
  EXPECT_EQ(seed, "") << "the current directory is the player's own";
  ASSERT_EQ(chdir(dir.c_str()), 0);
  setenv("XDG_DATA_HOME", host_path("xdg").c_str(), 1);
  ASSERT_TRUE(host_game_dir(o, "mirda", &d, &err, &seed)) << err;
  EXPECT_EQ(d, host_path("xdg") + "/talvo-mirda");
  EXPECT_EQ(seed, host_default_game_dir("mirda"));
  struct stat st;
  EXPECT_EQ(stat(d.c_str(), &st), 0);
  ASSERT_EQ(chdir(old), 0);
  // Seeding copies the tree and keeps the player's own files.
  write_file("seed/MIRDA/A.PDA", "seed");
  write_file("seed/MIRDA/SPIELDAT/B.USD", "seed");
  write_file("play/MIRDA/A.PDA", "mine");
  ASSERT_TRUE(host_copy_tree(host_path("seed"), host_path("play")));
  EXPECT_EQ(read_file("play/MIRDA/A.PDA"), "mine");
  EXPECT_EQ(read_file("play/MIRDA/SPIELDAT/B.USD"), "seed");
}

TEST(HostVersion, DottedNumbersComparePartByPart) {
  const struct {
    const char *a, *b;
    bool newer;
  } cases[] = {
      {"1.1", "1.0", true},   {"1.0", "1.1", false}, {"1.10", "1.9", true}, {"1.0.1", "1.0", true},
      {"1.0", "1.0", false},  {"1", "1.0", false},   {"1.0", "", true},     {"", "", false},
      {"2.0", "1.99", true},  {"1.2rc", "1.1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(host_version_newer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

// After an upgrade the installed default carries a newer stamp: the player's directory
// gets the machine's new static files and the files it lacked, once; every file of the
// player's stays, including those the default also ships (the program configuration).
TEST_F(Host, GameDirectoryUpdatedFromANewerDefault) {
  auto seed_version = [&](const char* v) { write_file("seed/" + std::string(HOST_VERSION_STAMP), v); };
  write_file("seed/MIRDA/MIRDA.ANL", "manual 1");
  write_file("seed/MIRDA/BILDER/t1.SHB", "picture 1");
  write_file("seed/RAVEDE/RAVEDE.PRC", "config 1");
  mkdirs("seed/MIRDA/SPIELDAT");
  seed_version("1.0\n");
  std::string news, err;
  const std::string seed = host_path("seed"), game = host_path("game");
  // The first start fills the directory, without a message.
  ASSERT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
  EXPECT_EQ(news, "");
  EXPECT_EQ(read_file("game/MIRDA/MIRDA.ANL"), "manual 1");
  EXPECT_EQ(read_file("game/" + std::string(HOST_VERSION_STAMP)), "1.0\n");
  // The player plays: configuration, dynamic data, a game file, mirda.ini.
  write_file("game/RAVEDE/RAVEDE.PRC", "config mine");
  write_file("game/MIRDA/MIRDA.SHD", "dynamic mine");
  write_file("game/MIRDA/SPIELDAT/ICH.USD", "game mine");
  write_file("game/mirda.ini", "scale = 3\n");
  // The same version again, or an older one: nothing changes.
  write_file("seed/MIRDA/MIRDA.ANL", "manual 2");
  for (const char* v : {"1.0\n", "0.9\n"}) {
    seed_version(v);
    ASSERT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
    EXPECT_EQ(news, "") << v;
    EXPECT_EQ(read_file("game/MIRDA/MIRDA.ANL"), "manual 1") << v;
  }
  // A newer one: the machine renewed, a new sound added, the player's files kept.
  seed_version("1.1\n");
  write_file("seed/MIRDA/SOUNDS/NEU.VOC", "sound 2");
  write_file("seed/MIRDA/SYMBOLE/kirsche.png", "symbol 2");
  write_file("game/MIRDA/SYMBOLE/kirsche.png", "symbol 1");
  write_file("game/SCREENS/SHOT0001.PNG", "shot mine");
  write_file("seed/RAVEDE/RAVEDE.PRC", "config 2");
  write_file("seed/MIRDA/MIRDA.SHD", "dynamic 2");
  write_file("seed/mirda.ini", "ini 2");
  ASSERT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
  EXPECT_EQ(err, "");
  EXPECT_NE(news.find("1.1"), std::string::npos) << news;
  EXPECT_EQ(read_file("game/MIRDA/MIRDA.ANL"), "manual 2");
  EXPECT_EQ(read_file("game/MIRDA/BILDER/t1.SHB"), "picture 1");
  EXPECT_EQ(read_file("game/MIRDA/SOUNDS/NEU.VOC"), "sound 2");
  EXPECT_EQ(read_file("game/MIRDA/SYMBOLE/kirsche.png"), "symbol 2");
  EXPECT_EQ(read_file("game/SCREENS/SHOT0001.PNG"), "shot mine");
  EXPECT_EQ(read_file("game/RAVEDE/RAVEDE.PRC"), "config mine");
  EXPECT_EQ(read_file("game/MIRDA/MIRDA.SHD"), "dynamic mine");
  EXPECT_EQ(read_file("game/MIRDA/SPIELDAT/ICH.USD"), "game mine");
  EXPECT_EQ(read_file("game/mirda.ini"), "scale = 3\n");
  EXPECT_EQ(read_file("game/" + std::string(HOST_VERSION_STAMP)), "1.1\n");
  std::vector<std::string> rest;
  EXPECT_EQ(pc_host_leftover_files(game, &rest, false), 0) << rest[0];
  // Said once: the next start finds its own version.
  ASSERT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
  EXPECT_EQ(news, "");
  // A directory from before the stamps counts as older.
  unlink((game + "/" + HOST_VERSION_STAMP).c_str());
  write_file("seed/MIRDA/MIRDA.ANL", "manual 3");
  ASSERT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
  EXPECT_EQ(read_file("game/MIRDA/MIRDA.ANL"), "manual 3");
  // No installed default (a build without one, or the player's own directory): nothing.
  ASSERT_TRUE(host_update_game_dir(game, "", &news, &err));
  EXPECT_EQ(news, "");
}

// The update goes to the directory whose lock the program holds: renamed after the lock
// was taken, with another game directory made under the old name, the locked one is
// filled or renewed and the other is left as it was.
TEST_F(Host, GameDirectoryUpdateGoesToTheLockedDirectory) {
  write_file("seed/MIRDA/MIRDA.ANL", "manual 2");
  write_file("seed/RAVEDE/RAVEDE.PRC", "config 2");
  write_file("seed/" + std::string(HOST_VERSION_STAMP), "1.1\n");
  const std::string seed = host_path("seed"), game = host_path("game"), renamed = host_path("game.renamed");
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "a new directory filled" : "an older game renewed");
    pcfix::remove_tree(game);
    pcfix::remove_tree(renamed);
    mkdirs("game");
    if (!empty) {
      write_file("game/MIRDA/MIRDA.ANL", "manual 1");
      write_file("game/" + std::string(HOST_VERSION_STAMP), "1.0\n");
    }
    std::string why, news, err;
    ASSERT_TRUE(pc_host_lock_dir(game, &why)) << why;
    ASSERT_EQ(::rename(game.c_str(), renamed.c_str()), 0);
    write_file("game/MIRDA/MIRDA.ANL", "manual other");
    write_file("game/" + std::string(HOST_VERSION_STAMP), "1.0\n");
    EXPECT_TRUE(host_update_game_dir(game, seed, &news, &err)) << err;
    pc_host_unlock_dir();
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file("game.renamed/MIRDA/MIRDA.ANL"), "manual 2");
    EXPECT_EQ(read_file("game.renamed/RAVEDE/RAVEDE.PRC"), "config 2");
    EXPECT_EQ(read_file("game.renamed/" + std::string(HOST_VERSION_STAMP)), "1.1\n");
    EXPECT_EQ(read_file("game/MIRDA/MIRDA.ANL"), "manual other");
    EXPECT_EQ(read_file("game/" + std::string(HOST_VERSION_STAMP)), "1.0\n");
    EXPECT_FALSE(exists("game/RAVEDE"));
  }
}

#include <filesystem>

#include "app/m_main.h"
#include "support/system_state.h"

namespace {

// The program headless with a script, in this (forked) process; ends it.
[[noreturn]] void headless(const std::string& dir, const std::string& script) {
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", script};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
                  nullptr};
  host_main(6, argv, mirda_main);
  _exit(0);
}

// A click on a spot the pointer has not been to yet lands there: the pointer goes first
// and the button follows once the program has seen it arrive. Here: the file dialog at
// the end of the default machine's start-up show, cancelled with a click on "Abbruch"
// while the pointer still sat in the middle of the screen.
TEST(ScriptClick, ClickAwayFromThePointerLandsWhereItSays) {
  const std::filesystem::path game_src = std::filesystem::path(MIRDA_BINARY_DIR) / "game";
  if (!std::filesystem::exists(game_src / "MIRDA" / "MIRDA.PDA"))
    GTEST_SKIP() << "the default game directory is built by the game_dir target";
  GTEST_FLAG_SET(death_test_style, "fast");
  systest::reset_system();
  const std::string dir = pcfix::make_temp_dir();
  std::filesystem::copy(game_src, dir, std::filesystem::copy_options::recursive |
                                        std::filesystem::copy_options::overwrite_existing);
  const std::string script = dir + "/k.scr";
  ASSERT_TRUE(pcfix::write_host_file(
      script, "wait 30\nkey Enter\nwait 2500\nscreenshot " + dir + "/vorher.png\n"
              "click 268 308\nwait 30\nscreenshot " + dir + "/nachher.png\n"));
  EXPECT_EXIT(headless(dir, script), testing::ExitedWithCode(0), "");
  std::vector<uint32_t> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(pcfix::png_rgb(dir + "/vorher.png", &before, &w, &h));
  ASSERT_TRUE(pcfix::png_rgb(dir + "/nachher.png", &after, &w, &h));
  // The dialog's title bar and its file list are gone: the machine shows there again.
  int other = 0;
  for (int y = 250; y < 300; ++y)
    for (int x = 340; x < 500; ++x) other += before[size_t(y) * 640 + size_t(x)] != after[size_t(y) * 640 + size_t(x)];
  EXPECT_GT(other, 2000) << "the dialog is still there";
  pcfix::remove_tree(dir);
}

}  // namespace
