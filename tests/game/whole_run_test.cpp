// SPDX-License-Identifier: GPL-3.0-or-later
// Whole headless runs of the program: money in, games with automatic start and with
// keys, cash-out, the end question and the saved game file; the same run twice gives
// the same files; the close request of the platform ends a run without losing anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/m_main.h"
#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "files/userdat.h"
#include "host/host.h"
#include "player.h"
#include "support/pc_fixture.h"
#include "support/system_state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gametest {
namespace {

// A run ended by a close request ends inside whatever wait was running; the working
// memory of that wait (a dialog's line list, say) is not given back before the process
// ends, which is as it should be. The leak check is therefore off in these children.
void lauf_ohne_leckpruefung() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

const char kMarke[] = "/LAUF.ENDE";

// The run of the program in this (forked) process, in a game directory already built;
// ends the process.
[[noreturn]] void program_run_without_build(const std::string& dir,
                                          std::vector<PlayerStep> steps) {
  lauf_ohne_leckpruefung();
  pcfix::reset_platform(dir);
  player_start(std::move(steps), 400000);
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  const int status = mirda_main(1, argv);
  std::ofstream(dir + kMarke) << status;  // only a run that came back through its end
  _exit(0);
}

[[noreturn]] void program_run(const std::string& dir, std::vector<PlayerStep> steps) {
  if (!build_game_dir(dir)) _exit(3);
  program_run_without_build(dir, std::move(steps));
}

bool taste_frei(int e) { return autsa.autoprj[1] && autsa.autoprj[1]->ergli[e].sperr == 1; }

// Money in, four games with automatic start, then automatic start off and four games
// with the start/stop key pressed while the reels run, cash-out, end question.
std::vector<PlayerStep> game_with_payout() {
  static uint32_t pressed_in = 0;
  pressed_in = 0;
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // game file to load: DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] { return in_game(PHASE_GUTHABEN); }, "1"},
      {[] { return true; }, "1"},
      {[] { return true; }, "5"},
      {[] {
         return in_game(PHASE_START) && usr1()->spiel_anz >= 4 && dyn1()->spiel_zyk < 20 &&
                taste_frei(EREIG_START);
       },
       " "},  // automatic start off
  };
  for (int i = 0; i < 4; ++i)
    s.push_back({[] {
                   if (!(in_game(PHASE_WALZEN) && taste_frei(EREIG_START) &&
                         usr1()->spiel_anz > pressed_in))
                     return false;
                   pressed_in = usr1()->spiel_anz;
                   return true;
                 },
                 " "});
  s.push_back({[] { return in_game(PHASE_START) && taste_frei(EREIG_AUSZAHL); }, "a"});
  s.push_back({[] { return in_game(PHASE_GUTHABEN) && usr1()->muenzsp_akt == 0; }, "q"});
  s.push_back({[] { return modal(); }, "Enter"});  // "Ja"
  s.push_back({[] { return modal(); }, "Enter"});  // the current name DEMO
  return s;
}

T_DYNUSER game_file_read(const std::string& dir, bool* ok) {
  T_DYNUSER u{};
  const std::string b = pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", ok);
  *ok = *ok && b.size() == sizeof u;
  if (*ok) std::memcpy(&u, b.data(), sizeof u);
  return u;
}
T_DYNAUT dyn_file_read(const std::string& dir, bool* ok) {
  T_DYNAUT d{};
  const std::string b = pcfix::read_host_file(dir + "/MIRDA/MIRDA.SHD", ok);
  *ok = *ok && b.size() == sizeof d;
  if (*ok) std::memcpy(&d, b.data(), sizeof d);
  return d;
}

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    systest::reset_system();  // each run starts from a fresh program
    dir_ = pcfix::make_temp_dir();
  }
  void TearDown() override { pcfix::remove_tree(dir_); }
  std::string dir_;
};

TEST_F(WholeRun, MoneyGamesPayoutAndEndWithAGameFile) {
  EXPECT_EXIT(program_run(dir_, game_with_payout()), testing::ExitedWithCode(0), "");
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(dir_ + kMarke, &ok), "0");
  ASSERT_TRUE(ok) << "the run did not end through the end question";

  T_DYNUSER u = game_file_read(dir_, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(+u.pruefsumme, s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme)));
  EXPECT_EQ(+u.muenzsp_akt, 0);     // cashed out
  EXPECT_EQ(+u.auto_geldeinw, 0);
  EXPECT_EQ(+u.start_auto, 0);      // switched off by the start key after a game start
  EXPECT_EQ(+u.geld_eingew, 70);    // 10 + 10 + 50
  EXPECT_EQ(+u.g_geld_eingew, 70);
  EXPECT_GE(+u.spiel_anz, 8u);
  EXPECT_EQ(+u.g_spiel_anz, +u.spiel_anz);
  uint32_t reels = 0;
  for (int i = 0; i < WALZ_USL_MAX; ++i) reels += u.walz_gew[i];
  EXPECT_LE(reels, +u.spiel_anz);

  T_DYNAUT d = dyn_file_read(dir_, &ok);
  ASSERT_TRUE(ok) << "the dynamic data was not written";
  EXPECT_EQ(+d.g_spiel_anz, +u.spiel_anz);
  EXPECT_EQ(+d.g_geld_eingew, 70);
  EXPECT_EQ(+d.g_geld_gew, +u.geld_gew);
  EXPECT_EQ(std::string(+d.user_dnam), "DEMO");
  EXPECT_EQ(pcfix::read_host_file(dir_ + "/RAVEDE/RAVEDE.PRC", &ok).size(), 380u);
}

// The time fields of the two records, cleared for the comparison.
std::string without_times_user(std::string b) {
  if (b.size() != sizeof(T_DYNUSER)) return b;
  for (size_t o : {offsetof(T_DYNUSER, spielzeit), offsetof(T_DYNUSER, g_spielzeit),
                   offsetof(T_DYNUSER, pruefsumme)})
    std::memset(&b[o], 0, 4);
  return b;
}
std::string without_times_dyn(std::string b) {
  if (b.size() != sizeof(T_DYNAUT)) return b;
  for (size_t o : {offsetof(T_DYNAUT, spiel_zeit_start), offsetof(T_DYNAUT, spiel_zeit_akt),
                   offsetof(T_DYNAUT, spiel_zeit_speich), offsetof(T_DYNAUT, g_spielzeit)})
    std::memset(&b[o], 0, 4);
  std::memset(&b[offsetof(T_DYNAUT, spieldauer)], 0, 2);
  return b;
}

TEST_F(WholeRun, TwoEqualRunsGiveEqualFiles) {
  const std::string zweit = pcfix::make_temp_dir();
  EXPECT_EXIT(program_run(dir_, game_with_payout()), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(program_run(zweit, game_with_payout()), testing::ExitedWithCode(0), "");
  bool ok1 = false, ok2 = false;
  const std::string u1 = pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok1);
  const std::string u2 = pcfix::read_host_file(zweit + "/MIRDA/SPIELDAT/DEMO.USD", &ok2);
  ASSERT_TRUE(ok1 && ok2);
  EXPECT_EQ(u1.size(), sizeof(T_DYNUSER));
  EXPECT_TRUE(without_times_user(u1) == without_times_user(u2)) << "game files differ";
  const std::string d1 = pcfix::read_host_file(dir_ + "/MIRDA/MIRDA.SHD", &ok1);
  const std::string d2 = pcfix::read_host_file(zweit + "/MIRDA/MIRDA.SHD", &ok2);
  ASSERT_TRUE(ok1 && ok2);
  EXPECT_EQ(d1.size(), sizeof(T_DYNAUT));
  EXPECT_TRUE(without_times_dyn(d1) == without_times_dyn(d2)) << "dynamic data files differ";
  pcfix::remove_tree(zweit);
}

// ---------------------------------------------------------------------------------------
// Close request of the platform.

// Runs the program through the headless front-end with `script`; the script's end is a
// close request.
[[noreturn]] void headless_run(const std::string& dir, const std::string& script) {
  lauf_ohne_leckpruefung();
  if (!build_game_dir(dir)) _exit(3);
  pcfix::write_host_file(dir + "/lauf.txt", script);
  std::string d = dir, s = dir + "/lauf.txt";
  char a0[] = "mirda", a1[] = "--headless", a2[] = "--dir", a4[] = "--script";
  char* argv[] = {a0, a1, a2, d.data(), a4, s.data(), nullptr};
  const int status = host_main(6, argv, mirda_main);
  _exit(status == 0 ? 10 : status);  // coming back here means the close did not end it
}

std::string foreign_game_file() {
  T_DYNUSER u = autouser;
  u.muenzsp_akt = 44;
  u.pruefsumme = 0;
  u.pruefsumme = s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme));
  return std::string(reinterpret_cast<const char*>(&u), sizeof u);
}

TEST_F(WholeRun, ScriptEndInTheStartUpShowSavesANewGameFile) {
  // The script ends during the start-up show: no game file exists, so the built-in record
  // in use is saved under the current name; the dynamic data is written too.
  EXPECT_EXIT(headless_run(dir_, "key Enter\nwait 100\n"), testing::ExitedWithCode(0), "");
  bool ok = false;
  T_DYNUSER u = game_file_read(dir_, &ok);
  ASSERT_TRUE(ok) << "no game file after the close";
  EXPECT_EQ(+u.pruefsumme, s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme)));
  T_DYNAUT d = dyn_file_read(dir_, &ok);
  ASSERT_TRUE(ok) << "the dynamic data was not written";
  EXPECT_EQ(+d.phase, PHASE_VORSPIEL);
  EXPECT_EQ(pcfix::read_host_file(dir_ + "/RAVEDE/RAVEDE.PRC", &ok).size(), 380u);
}

// Start-up with the given answers to the load dialog, then coins, then a close request
// once the machine waits for its next game.
[[noreturn]] void close_run(const std::string& dir, const std::string& vorher,
                                std::vector<const char*> laden, const char* coin) {
  if (!build_game_dir(dir)) _exit(3);
  if (!vorher.empty()) pcfix::write_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD", vorher);
  std::vector<PlayerStep> s = {{[] { return modal(); }, "Enter"}};
  for (const char* t : laden) s.push_back({[] { return modal(); }, t});
  s.push_back({[] { return in_game(PHASE_GUTHABEN) || in_game(PHASE_START); }, coin});
  s.push_back({[] { return dyn1() && usr1() && usr1()->spiel_anz >= 2 && !modal(); }, nullptr});
  program_run_without_build(dir, std::move(s));
}

TEST_F(WholeRun, CloseOverwritesNoOtherGameFile) {
  // DEMO.USD exists but the player cancels the load: the run plays on the built-in
  // record, and the close leaves the file as it was.
  const std::string fremd = foreign_game_file();
  EXPECT_EXIT(close_run(dir_, fremd, {"Esc"}, "1"), testing::ExitedWithCode(0), "");
  bool ok = false;
  EXPECT_TRUE(pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok) == fremd);
  EXPECT_EQ(+dyn_file_read(dir_, &ok).g_geld_eingew, 10);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(pcfix::read_host_file(dir_ + kMarke, &ok).size());
}

TEST_F(WholeRun, CloseSavesTheLoadedGameFile) {
  // The file was loaded: the close saves the record into it.
  EXPECT_EXIT(close_run(dir_, foreign_game_file(), {"Enter"}, "1"),
              testing::ExitedWithCode(0), "");
  bool ok = false;
  T_DYNUSER u = game_file_read(dir_, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(+u.geld_eingew, 10);
  EXPECT_GE(+u.spiel_anz, 2u);
  EXPECT_EQ(+u.pruefsumme, s_userdat_summe(&u, offsetof(T_DYNUSER, pruefsumme)));
}

TEST_F(WholeRun, CloseFromTheEndQuestion) {
  // The close request arrives while the end question waits for its answer.
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Enter"},  // new file
      {[] { return in_game(PHASE_GUTHABEN); }, "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 3; }, "q"},
      {[] { return modal(); }, nullptr},
  };
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  bool ok = false;
  T_DYNUSER u = game_file_read(dir_, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(+u.geld_eingew, 50);
  EXPECT_GE(+u.spiel_anz, 3u);
  EXPECT_FALSE(pcfix::read_host_file(dir_ + kMarke, &ok).size());
}

TEST_F(WholeRun, CloseFromDialogs) {
  // The close request while the file dialog of the start-up waits, and while the manual
  // (opened with its key) waits: the run ends at once and saves the new game file.
  struct Case {
    const char* what;
    std::vector<PlayerStep> steps;
    int geld;
  };
  std::vector<Case> cases;
  cases.push_back({"file dialog at the end of the start-up show",
                    {{[] { return modal(); }, "Enter"}, {[] { return modal(); }, nullptr}},
                    0});
  cases.push_back({"online manual",
                    {{[] { return modal(); }, "Enter"},
                     {[] { return modal(); }, "Esc"},
                     {[] { return in_game(PHASE_GUTHABEN); }, "2"},
                     {[] { return in_game(PHASE_START); }, "h"},
                     {[] { return modal(); }, nullptr}},
                    20});
  for (Case& f : cases) {
    SCOPED_TRACE(f.what);
    const std::string dir = pcfix::make_temp_dir();
    EXPECT_EXIT(program_run(dir, std::move(f.steps)), testing::ExitedWithCode(0), "");
    bool ok = false;
    T_DYNUSER u = game_file_read(dir, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(+u.geld_eingew, f.geld);
    EXPECT_EQ(+dyn_file_read(dir, &ok).g_geld_eingew, f.geld);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(pcfix::read_host_file(dir + kMarke, &ok).size());
    pcfix::remove_tree(dir);
  }
}

TEST_F(WholeRun, EndWithoutSavingStaysUnsaved) {
  // "(N)ein" to the save question ends without saving; a close request that comes
  // during the rest of the end does not save either.
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Esc"},  // no game file loaded
      {[] { return in_game(PHASE_GUTHABEN); }, "1"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Esc"},      // file dialog cancelled
      {[] { return modal(); }, "n"},      // end without saving
      {[] { return true; }, nullptr},
  };
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  bool ok = false;
  pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(+dyn_file_read(dir_, &ok).g_geld_eingew, 10);
  EXPECT_TRUE(ok);
}

// A headless run of the program on `dir` with the script `skript`; ends the process.
[[noreturn]] void script_run(const std::string& dir, const std::string& skript) {
  lauf_ohne_leckpruefung();
  std::string a[] = {"mirda", "--headless", "--dir", dir, "--script", skript};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                  a[5].data(), nullptr};
  host_main(6, argv, mirda_main);
  _exit(4);
}

TEST_F(WholeRun, CloseWithTheManualOpenKeepsItsPlace) {
  // The default machine (its manual), the manual opened and one page down, then the end
  // of the script as close request: the next run's manual starts where this one was.
  const std::filesystem::path spiel = std::filesystem::path(MIRDA_BINARY_DIR) / "game";
  if (!std::filesystem::exists(spiel / "MIRDA" / "MIRDA.ANL"))
    GTEST_SKIP() << "the default game directory is built by the game_dir target";
  std::filesystem::copy(spiel, dir_, std::filesystem::copy_options::recursive |
                                         std::filesystem::copy_options::overwrite_existing);
  const std::string skript = dir_ + "/skript.txt";
  std::ofstream(skript) << "wait 20\nkey Enter\nwait 900\nkey Enter\nwait 20\nkey Enter\n"
                           "wait 40\nkey h\nwait 40\nkey PgDn\nwait 20\n";
  EXPECT_EXIT(script_run(dir_, skript), testing::ExitedWithCode(0), "");
  bool ok = false;
  const T_DYNAUT d = dyn_file_read(dir_, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(+d.anleit_zeil_angez, 17);  // one page of the manual dialog
}

TEST_F(WholeRun, SavingWithTheKeyboardOnly) {
  // At the end, the file dialog "Spieldatei speichern" without the mouse: the name field
  // has the keys, "a" is a letter of the name and one Enter saves.
  std::vector<PlayerStep> s = {
      {[] { return modal(); }, "Enter"},
      {[] { return modal(); }, "Esc"},  // no game file loaded
      {[] { return in_game(PHASE_GUTHABEN); }, "1"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= 2; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
  };
  for (const char* k : {"Backspace", "Backspace", "Backspace", "Backspace", "a", "n", "N", "a", "Enter",
                        "Enter"})  // the name, Ok, then Ok to "Es wird eine neue Datei ... erzeugt !"
    s.push_back({[] { return modal(); }, k});
  s.push_back({[] { return true; }, nullptr});
  EXPECT_EXIT(program_run(dir_, std::move(s)), testing::ExitedWithCode(0), "");
  bool ok = false;
  EXPECT_EQ(pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/ANNA.USD", &ok).size(), sizeof(T_DYNUSER));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/MIRDA/SPIELDAT/DEMO.USD"));
}

}  // namespace
}  // namespace gametest
