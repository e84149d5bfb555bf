// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the default machine with sound: every sound starts in the mixed output at
// the sample of the machine time its trigger happened (coins, credit steps, reels, the
// ladder lamps); sound on and off leave the same game files and pictures; a damaged
// sound file is logged and the game plays on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "game/player.h"
#include "host/game_dir.h"
#include "host/png.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "support/pc_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using gametest::dyn1;
using gametest::in_game;
using gametest::modal;
using gametest::PlayerStep;
using gametest::usr1;

int64_t probe(int64_t clocks) { return int64_t((__int128)clocks * PC_SOUND_RATE / PC_CLOCK_HZ); }

// ---------------------------------------------------------------------------------------
// The child's side: a run of the program with the player, the sound into memory.

std::vector<int16_t> g_sound;
std::ostringstream g_heard;  // "path clock" of every sound started
std::ostringstream g_events;    // "trigger clock" of what the pump saw happen
std::string g_pictures;          // folder of the screenshots ("" none)
uint32_t g_next_picture = 0;
int64_t g_letzte = 0;          // machine time of the pump's previous call
bool g_state = false;
uint16_t g_ist1 = 0;
uint16_t g_reels[WALZ_MAX];
size_t g_pos_before = 0;
uint32_t g_games = 0;         // games played before the coin

void sammeln(const int16_t* s, size_t n) { g_sound.insert(g_sound.end(), s, s + n); }
void beobachten(const char* p, int64_t t) { g_heard << p << ' ' << t << '\n'; }

bool dreht(int r, uint16_t picture) {
  const T_PRJAUT* prj = autsa.autoprj[1];
  for (int k = 0; k < prj->walz_lauf_akt[r] && k < WALZ_LAUF_MAX; ++k)
    if (prj->walz_lauf_num[r][k] == picture) return true;
  return false;
}

// What changed since the pump's last call changed in the passes run at that time.
void pumpe(int64_t deadline, bool wait) {
  if (dyn1() && autsa.autoprj[1]) {
    T_DYNAUT* d = dyn1();
    if (g_state) {
      if (d->zahl_ist[1] != g_ist1 && d->zahl_mode[1] == 1) g_events << "Z1 " << g_letzte << '\n';
      if (d->zahl_ist[1] < g_ist1 && d->phase == PHASE_AUSZAHL) g_events << "AUSZAHLEN " << g_letzte << '\n';
      for (int r = 0; r < 3; ++r) {
        const bool vorher = dreht(r, g_reels[r]), jetzt = dreht(r, d->walz_akt[r]);
        if (!vorher && jetzt) g_events << 'W' << r << "LAUF " << g_letzte << '\n';
        if (vorher && !jetzt) g_events << 'W' << r << "STOP " << g_letzte << '\n';
      }
    }
    g_state = true;
    g_ist1 = d->zahl_ist[1];
    for (int r = 0; r < 3; ++r) g_reels[r] = d->walz_akt[r];
  }
  if (!g_pictures.empty() && pc_ticks() >= g_next_picture) {
    screenshot_write(g_pictures + "/B" + std::to_string(g_next_picture) + ".png");
    g_next_picture += 150;
  }
  g_letzte = pc_host_clock();
  g_pos_before = gametest::player_pos();
  gametest::player_pump(deadline, wait);
  // A coin key given now is read by the pass at this time.
  if (gametest::player_pos() != g_pos_before && gametest::player_steps()[g_pos_before].key &&
      std::strcmp(gametest::player_steps()[g_pos_before].key, "5") == 0)
    g_events << "E18 " << g_letzte << '\n';
}

// Money in, three games with automatic start, cash-out, the end question.
std::vector<PlayerStep> three_games() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // game file to load: DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] {
         g_games = usr1() ? usr1()->spiel_anz : 0;
         return in_game(PHASE_GUTHABEN);
       },
       "5"},
      {[] { return in_game(PHASE_START) && usr1()->spiel_anz >= g_games + 3u; }, "a"},
      {[] { return in_game(PHASE_GUTHABEN) && usr1()->muenzsp_akt == 0; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Enter"},  // the current name DEMO
  };
}

// After the start-up: five minutes of an idle machine (no credit), then money in, cashed
// out at once, the end question.
int64_t g_idle_from = -1;  // machine time the idle minutes began
constexpr int64_t kIdleTicks = int64_t(5) * 60 * PC_CLOCK_HZ;
std::vector<PlayerStep> idle_then_cash_out() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // game file to load: DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] {
         if (!in_game(PHASE_GUTHABEN)) return false;
         if (g_idle_from < 0) {
           g_idle_from = pc_host_clock();
           g_events << "LEER " << g_idle_from << '\n';
         }
         return pc_host_clock() >= g_idle_from + kIdleTicks;
       },
       "5"},
      {[] { return in_game(PHASE_START) && usr1()->muenzsp_akt >= 50 && dyn1()->zahl_phase[1] == 0; }, "a"},
      {[] { return in_game(PHASE_GUTHABEN) && usr1()->muenzsp_akt == 0; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Enter"},  // the current name DEMO
  };
}

// Money in; while the reels spin, the program information opens over them (its time
// noted as DIALOG), is closed again; cash-out and the end question.
int64_t g_dreht_ab = -1;  // machine time reel 0 began to spin
int64_t g_dialog = -1;    // machine time the key of the dialog was given
std::vector<PlayerStep> dialog_over_reels() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // game file to load: DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] { return in_game(PHASE_GUTHABEN); }, "5"},
      {[] {
         const bool d = in_game(PHASE_WALZEN) && dreht(0, dyn1()->walz_akt[0]);
         if (!d) g_dreht_ab = -1;
         else if (g_dreht_ab < 0) g_dreht_ab = pc_host_clock();
         if (d && pc_host_clock() >= g_dreht_ab + 20 * PC_TICK_CLOCKS) {
           g_dialog = pc_host_clock();
           g_events << "DIALOG " << g_dialog << '\n';
           return true;
         }
         return false;
       },
       "p"},
      {[] { return modal() && pc_host_clock() >= g_dialog + 10 * PC_TICK_CLOCKS; }, "Enter"},
      {[] { return in_game(PHASE_START) && dyn1()->zahl_phase[1] == 0; }, "a"},
      {[] { return in_game(PHASE_GUTHABEN) && usr1()->muenzsp_akt == 0; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Enter"},  // the current name DEMO
  };
}

// Automatic coins switched on while the machine waits for money (F2 has no task here),
// then the cash-out and the end question: no coin key is pressed.
std::vector<PlayerStep> coin_automatic() {
  return {
      {[] { return modal(); }, "Enter"},  // program information
      {[] { return modal(); }, "Enter"},  // game file to load: DEMO
      {[] { return modal(); }, "Enter"},  // "... wird neu erzeugt !"
      {[] {
         if (!in_game(PHASE_GUTHABEN)) return false;
         usr1()->auto_geldeinw = 1;
         return true;
       },
       "F2"},
      {[] { return in_game(PHASE_START) && usr1()->muenzsp_akt >= 50 && dyn1()->zahl_phase[1] == 0; }, "a"},
      {[] { return in_game(PHASE_GUTHABEN) && usr1()->muenzsp_akt == 0; }, "q"},
      {[] { return modal(); }, "Enter"},  // "Ja"
      {[] { return modal(); }, "Enter"},  // the current name DEMO
  };
}

// The default game directory of the build, without game file and dynamic data.
bool build_dir(const std::string& dir) {
  if (!host_copy_tree(std::string(MIRDA_BINARY_DIR) + "/game", dir)) {
    ADD_FAILURE() << "no default game directory in " MIRDA_BINARY_DIR "/game";
    return false;
  }
  ::unlink((dir + "/MIRDA/SPIELDAT/DEMO.USD").c_str());
  ::unlink((dir + "/MIRDA/MIRDA.SHD").c_str());
  return true;
}

void write(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

[[noreturn]] void run(const std::string& dir, bool sound_dir, bool pictures,
                       std::vector<PlayerStep> (*player)() = three_games) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  pcfix::reset_platform(dir);
  gametest::player_start(player(), 200000);
  pc_host_set_pump(pumpe);
  if (pictures) {
    g_pictures = dir + "/BILDER.TEST";
    ::mkdir(g_pictures.c_str(), 0755);
  }
  if (sound_dir) {
    pc_host_sound_to_sink(sammeln);
    pc_host_sound_set_observer(beobachten);
  }
  char a0[] = "mirda";
  char* argv[] = {a0, nullptr};
  const int status = mirda_main(1, argv);
  pc_host_sound_flush();
  write(dir + "/ton.raw", std::string(reinterpret_cast<const char*>(g_sound.data()), g_sound.size() * 2));
  write(dir + "/gehoert.txt", g_heard.str());
  write(dir + "/ereig.txt", g_events.str());
  write(dir + "/ende.txt", std::to_string(status));
  _exit(0);
}

// ---------------------------------------------------------------------------------------
// The parent's side.

// A short mark: 16 samples, then silence (a loop of ten seconds for the reels).
std::string marke(bool loop) {
  PC_PCM p;
  p.rate = PC_SOUND_RATE;
  p.channels = 1;
  p.bits = 16;
  p.samples.assign(loop ? size_t(PC_SOUND_RATE) * 10 : 16, 0);
  for (int i = 0; i < 16; ++i) p.samples[size_t(i)] = 3000;
  std::vector<uint8_t> f = pc_host_voc_encode(p);
  return std::string(f.begin(), f.end());
}

std::vector<std::pair<std::string, int64_t>> lines(const std::string& p) {
  std::vector<std::pair<std::string, int64_t>> v;
  std::istringstream in(pcfix::read_host_file(p));
  std::string n;
  int64_t t;
  while (in >> n >> t) v.push_back({n, t});
  return v;
}

// Times stored in the files differ from run to run.
std::string without_times(std::string b, const std::vector<std::pair<size_t, size_t>>& fields) {
  for (auto [o, n] : fields)
    if (o + n <= b.size()) std::memset(&b[o], 0, n);
  return b;
}

class SoundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    dir_ = pcfix::make_temp_dir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { pcfix::remove_tree(dir_); }
  // The samples the sound device put out in the run (16 bits, mono).
  bool output(std::vector<int16_t>* s) const {
    bool ok = false;
    const std::string raw = pcfix::read_host_file(dir_ + "/ton.raw", &ok);
    s->resize(raw.size() / 2);
    std::memcpy(s->data(), raw.data(), s->size() * 2);
    return ok;
  }
  std::string dir_;
};

TEST_F(SoundRun, SoundsStartAtTheTicksOfTheirTriggers) {
  ASSERT_TRUE(build_dir(dir_));
  const std::string sound_dir = dir_ + "/MIRDA/SOUNDS";
  std::filesystem::remove_all(sound_dir);
  std::filesystem::create_directories(sound_dir);
  for (const char* n : {"E15", "E16", "E17", "E18", "Z1", "W0STOP", "W1STOP", "W2STOP"})
    write(sound_dir + "/" + n + ".VOC", marke(false));
  for (const char* n : {"W0LAUF", "W1LAUF", "W2LAUF"}) write(sound_dir + "/" + n + ".VOC", marke(true));
  for (int i = 1; i <= 20; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "/I%03d.VOC", i);  // the lamps of the risk ladders
    write(sound_dir + n, marke(false));
  }
  EXPECT_EXIT(run(dir_, true, false), testing::ExitedWithCode(0), "");
  ASSERT_EQ(pcfix::read_host_file(dir_ + "/ende.txt"), "0");

  std::vector<int16_t> s;
  ASSERT_TRUE(output(&s));
  // Onsets in the output: the first sample of every run of sound after silence.
  std::set<int64_t> onsets;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0 && (i == 0 || s[i - 1] == 0)) onsets.insert(int64_t(i));

  const auto heard = lines(dir_ + "/gehoert.txt");
  std::set<int64_t> erwartet;
  std::map<std::string, int> count_of;
  std::set<std::pair<std::string, int64_t>> gestartet;
  for (const auto& [pfad, t] : heard) {
    erwartet.insert(probe(t));
    const std::string name = pfad.substr(pfad.rfind('\\') + 1, pfad.size() - pfad.rfind('\\') - 5);
    gestartet.insert({name, t});
    ++count_of[name[0] == 'I' ? "I" : name];
  }
  EXPECT_EQ(onsets, erwartet);
  EXPECT_EQ(count_of["E18"], 1);
  EXPECT_GE(count_of["Z1"], 10);
  for (int r = 0; r < 3; ++r) {
    EXPECT_GE(count_of["W" + std::to_string(r) + "LAUF"], 2) << r;
    EXPECT_GE(count_of["W" + std::to_string(r) + "STOP"], 2) << r;
  }
  // Every coin, credit step and reel start and stop the machine made has its sound
  // starting at the machine time of that pass.
  const auto ereig = lines(dir_ + "/ereig.txt");
  EXPECT_GE(ereig.size(), 30u);
  for (const auto& e : ereig) {
    if (e.first == "AUSZAHLEN") continue;  // (a credit step too)
    EXPECT_TRUE(gestartet.count(e)) << e.first << " at " << e.second << " has no sound starting there";
  }
}

TEST_F(SoundRun, SoundOnAndOffGiveTheSameFilesAndPictures) {
  const std::string aus = dir_ + "/aus", an = dir_ + "/an";
  ASSERT_TRUE(build_dir(aus));
  ASSERT_TRUE(build_dir(an));
  EXPECT_EXIT(run(aus, false, true), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(run(an, true, true), testing::ExitedWithCode(0), "");
  ASSERT_EQ(pcfix::read_host_file(an + "/ende.txt"), "0");
  // The run with sound did play the machine's sounds.
  EXPECT_NE(pcfix::read_host_file(an + "/gehoert.txt").find("E18.VOC"), std::string::npos);
  EXPECT_TRUE(pcfix::read_host_file(aus + "/gehoert.txt").empty());

  const std::vector<std::pair<size_t, size_t>> user = {
      {offsetof(T_DYNUSER, spielzeit), 4}, {offsetof(T_DYNUSER, g_spielzeit), 4},
      {offsetof(T_DYNUSER, pruefsumme), 4}};
  const std::vector<std::pair<size_t, size_t>> dyn = {
      {offsetof(T_DYNAUT, spiel_zeit_start), 4}, {offsetof(T_DYNAUT, spiel_zeit_akt), 4},
      {offsetof(T_DYNAUT, spiel_zeit_speich), 4}, {offsetof(T_DYNAUT, g_spielzeit), 4},
      {offsetof(T_DYNAUT, spieldauer), 2}};
  bool ok1, ok2;
  std::string a = pcfix::read_host_file(aus + "/MIRDA/SPIELDAT/DEMO.USD", &ok1);
  std::string b = pcfix::read_host_file(an + "/MIRDA/SPIELDAT/DEMO.USD", &ok2);
  ASSERT_TRUE(ok1 && ok2);
  EXPECT_TRUE(without_times(a, user) == without_times(b, user)) << "game files differ";
  a = pcfix::read_host_file(aus + "/MIRDA/MIRDA.SHD", &ok1);
  b = pcfix::read_host_file(an + "/MIRDA/MIRDA.SHD", &ok2);
  ASSERT_TRUE(ok1 && ok2);
  EXPECT_TRUE(without_times(a, dyn) == without_times(b, dyn)) << "dynamic data differs";
  EXPECT_EQ(pcfix::read_host_file(aus + "/RAVEDE/FEHLER.TXT"), pcfix::read_host_file(an + "/RAVEDE/FEHLER.TXT"));
  int pictures = 0;
  for (const auto& e : std::filesystem::directory_iterator(aus + "/BILDER.TEST")) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(pcfix::read_host_file(e.path().string()) ==
                pcfix::read_host_file(an + "/BILDER.TEST/" + n))
        << "screenshot " << n << " differs";
    ++pictures;
  }
  EXPECT_GE(pictures, 5);
}

TEST_F(SoundRun, DamagedSoundFileIsLoggedAndPlayGoesOn) {
  ASSERT_TRUE(build_dir(dir_));
  const char kaputt[] = "Creative Voice File\x1A\x1A\0\x0A\x01\x29\x11\x01\xFF\xFF\xFF";
  write(dir_ + "/MIRDA/SOUNDS/E18.VOC", std::string(kaputt, sizeof kaputt - 1));
  write(dir_ + "/MIRDA/SOUNDS/W1LAUF.VOC", "");
  EXPECT_EXIT(run(dir_, true, false), testing::ExitedWithCode(0),
              "sound MIRDA.SOUNDS.E18.VOC cannot be used \\(block 1 \\(type 1, 16777215 bytes at "
              "byte 26\\) runs past the end of the file \\(0 bytes follow its header\\)\\)");
  EXPECT_EQ(pcfix::read_host_file(dir_ + "/ende.txt"), "0");
  bool ok = false;
  pcfix::read_host_file(dir_ + "/MIRDA/SPIELDAT/DEMO.USD", &ok);
  EXPECT_TRUE(ok);
  const std::string heard = pcfix::read_host_file(dir_ + "/gehoert.txt");
  EXPECT_EQ(heard.find("E18.VOC"), std::string::npos);
  EXPECT_NE(heard.find("W0LAUF.VOC"), std::string::npos);  // the others play
}

// The default machine as a player hears it: an idle machine is quiet (its attract shows
// flash lamps that make no sound), and the cash-out is heard as the credit counts down,
// a coin for every step, from the first step on.
TEST_F(SoundRun, IdleMachineIsQuietAndTheCashOutSoundsWithTheCountdown) {
  ASSERT_TRUE(build_dir(dir_));
  EXPECT_EXIT(run(dir_, true, false, idle_then_cash_out), testing::ExitedWithCode(0), "");
  ASSERT_EQ(pcfix::read_host_file(dir_ + "/ende.txt"), "0");
  std::vector<int16_t> s;
  ASSERT_TRUE(output(&s));
  int64_t empty_one = -1;
  std::vector<int64_t> steps;
  for (const auto& [what, t] : lines(dir_ + "/ereig.txt")) {
    if (what == "LEER") empty_one = t;
    if (what == "AUSZAHLEN") steps.push_back(t);
  }
  ASSERT_GE(empty_one, 0);
  const int64_t bis = empty_one + kIdleTicks;
  ASSERT_GE(int64_t(s.size()), probe(bis));

  // Idle: no sound more than once in 10 s, sound in at most a tenth of the time.
  std::map<std::string, int64_t> last_at;
  int triggers = 0;
  std::vector<std::pair<std::string, int64_t>> heard = lines(dir_ + "/gehoert.txt");
  for (const auto& [pfad, t] : heard) {
    if (t < empty_one || t >= bis) continue;
    ++triggers;
    auto z = last_at.find(pfad);
    if (z != last_at.end()) {
      EXPECT_GE(t - z->second, 10 * PC_CLOCK_HZ) << pfad << " again at " << t;
    }
    last_at[pfad] = t;
  }
  size_t loud = 0;
  for (int64_t i = probe(empty_one); i < probe(bis); ++i) loud += s[size_t(i)] != 0;
  const double anteil = double(loud) / double(probe(bis) - probe(empty_one));
  EXPECT_LE(triggers, 30);
  EXPECT_LE(anteil, 0.10) << triggers << " sounds";

  // The cash-out: its coin starts within a tick of the first step down, and one more
  // drops at every step (5 DM, less a game perhaps: at least five steps of 1 DM).
  ASSERT_FALSE(steps.empty());
  std::vector<int64_t> coins;
  for (const auto& [pfad, t] : heard)
    if (pfad.find("Z1M5.VOC") != std::string::npos) coins.push_back(t);
  ASSERT_FALSE(coins.empty());
  EXPECT_LE(std::llabs(coins.front() - steps.front()), PC_TICK_CLOCKS);
  EXPECT_GE(coins.size(), 5u);
  for (size_t i = 1; i < coins.size(); ++i) EXPECT_LE(coins[i] - coins[i - 1], 2 * PC_TICK_CLOCKS);
}

// A dialog opening over spinning reels: their loops are no longer kept going and fade
// out; the largest step from sample to sample then is no larger than the whirr's own.
TEST_F(SoundRun, DialogOverSpinningReelsFadesThem) {
  ASSERT_TRUE(build_dir(dir_));
  EXPECT_EXIT(run(dir_, true, false, dialog_over_reels), testing::ExitedWithCode(0), "");
  ASSERT_EQ(pcfix::read_host_file(dir_ + "/ende.txt"), "0");
  std::vector<int16_t> s;
  ASSERT_TRUE(output(&s));
  int64_t dialog = -1;
  for (const auto& [what, t] : lines(dir_ + "/ereig.txt"))
    if (what == "DIALOG") dialog = t;
  ASSERT_GE(dialog, 0);
  auto step = [&s](int64_t von, int64_t bis) {
    int m = 0;
    for (int64_t i = von; i < bis && i < int64_t(s.size()); ++i)
      m = std::max(m, std::abs(s[size_t(i)] - s[size_t(i - 1)]));
    return m;
  };
  const int64_t d = probe(dialog);
  const int eigen = step(d - PC_SOUND_RATE, d);  // the second before (every loop round)
  // The loops were last asked for in the pass before the dialog: they end two ticks
  // after it.
  const int dann = step(d + probe(PC_TICK_CLOCKS), d + probe(4 * PC_TICK_CLOCKS));
  EXPECT_GT(eigen, 50);  // the reels were heard
  EXPECT_LE(dann, eigen);
  // ...and were silent a little later, while the dialog stood.
  EXPECT_EQ(step(d + probe(4 * PC_TICK_CLOCKS), d + probe(6 * PC_TICK_CLOCKS)), 0);
}

// The automatic coin drops in with the coin's sound, like the 5 DM coin key.
TEST_F(SoundRun, AutomaticCoinIsHeard) {
  ASSERT_TRUE(build_dir(dir_));
  EXPECT_EXIT(run(dir_, true, false, coin_automatic), testing::ExitedWithCode(0), "");
  ASSERT_EQ(pcfix::read_host_file(dir_ + "/ende.txt"), "0");
  int coins = 0;
  for (const auto& [pfad, t] : lines(dir_ + "/gehoert.txt")) coins += pfad.find("E18.VOC") != std::string::npos;
  EXPECT_GE(coins, 1);
  for (const auto& [what, t] : lines(dir_ + "/ereig.txt")) EXPECT_NE(what, "E18");  // no key
}

}  // namespace
