// SPDX-License-Identifier: GPL-3.0-or-later
// Game files: loading with checksum and statistics rules, saving with the overwrite
// question.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/globals.h"
#include "data/records.h"
#include "files/userdat.h"
#include "ui/speichfehl.h"
#include "platform/pc.h"
#include "platform/pc_probe.h"
#include "ui_env.h"

namespace {

class UserdatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_env_setup();
    dir_path = ui_env_dir() + "/MIRDA/SPIELDAT";
    std::filesystem::create_directories(dir_path);
  }
  std::string dir_path;

  std::string path(const char* name) { return dir_path + "/" + name + ".USD"; }
  std::vector<char> lesen(const char* name) {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  void schreiben(const char* name, const std::vector<char>& d) {
    std::ofstream f(path(name), std::ios::binary);
    f.write(d.data(), std::streamsize(d.size()));
  }
};

// The checksum rule: the 32-bit sum of the first 3189 bytes taken as signed values.
uint32_t sum(const char* p) {
  uint32_t s = 0;
  for (int i = 0; i < 3189; ++i) s += uint32_t(int32_t(static_cast<signed char>(p[i])));
  return s;
}

std::vector<char> record(const T_DYNUSER& u) {
  T_DYNUSER k = u;
  std::vector<char> d(sizeof k);
  std::memcpy(d.data(), &k, sizeof k);
  const uint32_t s = sum(d.data());
  std::memcpy(d.data() + 3189, &s, 4);
  return d;
}

T_DYNUSER player() {
  T_DYNUSER u = autouser;
  u.risiko_links = 12;
  u.muenzsp_akt = 123;
  u.sondersp_akt = 40;
  u.spielzeit = 100;
  u.spiel_anz = 5;
  u.geld_eingew = 70;
  u.geld_gew = 7;
  u.walz_gew[3] = 2;
  u.aussp_gew[4][14] = 3;
  u.risiko_gew[2][14][14] = 9;
  u.g_spielzeit = 1000;
  u.g_spiel_anz = 50;
  u.g_geld_gew = 77;
  u.g_risiko_gew[2][14][14] = 99;
  return u;
}

// Types a name into the file dialog's field and confirms it; from tick t on.
uint32_t type_name(const char* name, uint32_t t) {
  // The name field has the keys: Backspaces, the name, one Enter for Ok.
  std::vector<UiEvent> v;
  for (int i = 0; i < 8; ++i) v.push_back(ui_key(0x0E, 8, t++));
  for (const char* p = name; *p; ++p) v.push_back(ui_char((unsigned char)*p, t++));
  v.push_back(ui_key(0x1C, 13, t += 2));
  ui_plan(v);
  return t + 2;
}

}  // namespace

TEST_F(UserdatTest, LoadingResetsTheSessionStatisticsAndAddsThePlayTime) {
  schreiben("DEMO", record(player()));
  dynaut.g_spielzeit = 500;
  ui_plan({ui_key(0x1C, 13, 2)});
  ASSERT_EQ(s_userdat_lad(1), 0);
  const T_DYNUSER* u = autsa.autouser[1];
  ASSERT_NE(u, &autouser);
  EXPECT_EQ(+u->risiko_links, 12);
  EXPECT_EQ(+u->muenzsp_akt, 123);
  EXPECT_EQ(+u->sondersp_akt, 40);
  EXPECT_EQ(+u->spielzeit, 0u);
  EXPECT_EQ(+u->spiel_anz, 0u);
  EXPECT_EQ(+u->geld_eingew, 0);
  EXPECT_EQ(+u->geld_gew, 0);
  EXPECT_EQ(+u->walz_gew[3], 0);
  EXPECT_EQ(+u->aussp_gew[4][14], 0);
  EXPECT_EQ(+u->risiko_gew[2][14][14], 0);
  EXPECT_EQ(+u->g_spielzeit, 1100u);
  EXPECT_EQ(+u->g_spiel_anz, 50u);
  EXPECT_EQ(+u->g_geld_gew, 77);
  EXPECT_EQ(+u->g_risiko_gew[2][14][14], 99);
  EXPECT_EQ(+dynaut.g_spielzeit, 600u);
  EXPECT_EQ(pc_host_keys_waiting(), 0);

  // Loading again, also after a fall-back to the built-in record, releases the record of
  // the earlier load: the free memory stays the same.
  const uint32_t free_ = pc_farcoreleft();
  for (int i = 0; i < 3; ++i) {
    if (i == 1) autsa.autouser[1] = &autouser;
    ui_plan({ui_key(0x1C, 13, ui_tick() + 2)});
    ASSERT_EQ(s_userdat_lad(1), 0);
    EXPECT_EQ(pc_farcoreleft(), free_);
  }
}

TEST_F(UserdatTest, UnusableFilesAreRefusedAndLeftAsTheyAre) {
  struct Case {
    const char* name;
    int change;  // 0 damaged byte, 1 one byte short, 2 missing, 3 cancelled
    bool box;    // a box is shown (answered with Enter)
    const char* log;
  };
  const Case cases[] = {
      {"one byte changed", 0, true, "Spieldaten laden|3|Die Datei MIRDA\\SPIELDAT\\DEMO.USD|ist defekt"},
      {"wrong length", 1, false, "Spieldaten (3192) ist ungleich der|Strukturl"},
      {"missing", 2, true, nullptr},
      {"cancelled", 3, false, nullptr},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.name);
    std::vector<char> d = record(player());
    if (f.change == 0) d[1000] = char(d[1000] ^ 0x10);
    if (f.change == 1) d.pop_back();
    std::filesystem::remove(path("DEMO"));
    if (f.change != 2) schreiben("DEMO", d);
    const uint32_t t = ui_tick();
    ui_plan({f.change == 3 ? ui_key(0x01, 27, t + 2) : ui_key(0x1C, 13, t + 2)});
    if (f.box) ui_plan({ui_key(0x1C, 13, t + 6)});
    EXPECT_EQ(s_userdat_lad(1), 1);
    EXPECT_EQ(+autsa.autouser[1], &autouser);
    EXPECT_EQ(pc_host_keys_waiting(), 0);
    if (f.change != 2) {
      EXPECT_EQ(lesen("DEMO"), d);
    }
    if (f.log) {
      EXPECT_NE(ui_log().find(f.log), std::string::npos) << ui_log();
    }
  }
}

TEST_F(UserdatTest, SavingUnderTheNameInUseAsksNothing) {
  schreiben("DEMO", std::vector<char>(3193, 'x'));
  autouser = player();
  dynaut.spiel_zeit_akt = 4242;
  ui_plan({ui_key(0x1C, 13, 2)});
  ASSERT_EQ(s_userdat_speich(1, 1), 0);
  EXPECT_EQ(pc_host_keys_waiting(), 0);
  const std::vector<char> d = lesen("DEMO");
  ASSERT_EQ(d.size(), 3193u);
  uint32_t saved;
  std::memcpy(&saved, d.data() + 3189, 4);
  EXPECT_EQ(+saved, sum(d.data()));
  T_DYNUSER u;
  std::memcpy(&u, d.data(), sizeof u);
  EXPECT_EQ(+u.spielzeit, 4242u);
  EXPECT_EQ(+u.risiko_links, 12);
  EXPECT_EQ(+u.g_risiko_gew[2][14][14], 99);
}

TEST_F(UserdatTest, AnotherExistingFileIsOverwrittenOnlyAfterYes) {
  const std::vector<char> old = record(autouser);
  schreiben("ALT", old);
  autouser = player();

  // "Nein" (Enter: the label without hot key) goes back to the dialog; cancel there
  // returns 1, the name in use stays, ALT is untouched.
  uint32_t t = type_name("alt", ui_tick() + 2);
  ui_plan({ui_key(0x1C, 13, t), ui_key(0x01, 27, t + 4)});
  EXPECT_EQ(s_userdat_speich(1, 1), 1);
  EXPECT_STREQ(dynaut.user_dnam, "DEMO");
  EXPECT_EQ(lesen("ALT"), old);
  EXPECT_FALSE(std::filesystem::exists(path("DEMO")));

  // "Ja" overwrites; the chosen name becomes the one in use.
  t = type_name("alt", ui_tick() + 2);
  ui_plan({ui_char('j', t)});
  EXPECT_EQ(s_userdat_speich(1, 1), 0);
  EXPECT_STREQ(dynaut.user_dnam, "ALT");
  EXPECT_EQ(lesen("ALT"), record(autouser));
  EXPECT_EQ(pc_host_keys_waiting(), 0);
}

TEST_F(UserdatTest, NewNamesAndAutomaticSaves) {
  // A new name is announced once and written.
  uint32_t t = type_name("neu1", ui_tick() + 2);
  ui_plan({ui_key(0x1C, 13, t)});
  EXPECT_EQ(s_userdat_speich(1, 1), 0);
  EXPECT_EQ(lesen("NEU1").size(), 3193u);
  EXPECT_EQ(pc_host_keys_waiting(), 0);

  // An automatic save writes to the current name without any message, even when the
  // file does not exist yet; a saved file loads back.
  std::strcpy(dynaut.user_dnam, "AUTO");
  autouser.risiko_links = 25;
  EXPECT_EQ(s_userdat_speich(1, 0), 0);
  ui_plan({ui_key(0x1C, 13, ui_tick() + 2)});
  ASSERT_EQ(s_userdat_lad(1), 0);
  EXPECT_EQ(+autsa.autouser[1]->risiko_links, 25);

  // No directory: nothing can be created; reported in the log.
  // The player sees it in a box (answered here), and the failure counts until a later
  // save of the file succeeds.
  std::filesystem::remove_all(dir_path);
  EXPECT_EQ(s_speich_offen(), 0);
  ui_plan({ui_key(0x1C, 13, ui_tick() + 2)});
  const uint32_t before = ui_tick();
  EXPECT_EQ(s_userdat_speich(1, 0), 1);
  EXPECT_GT(ui_tick(), before) << "no box waited for the answer";
  EXPECT_NE(ui_log().find("Eine neue Datei zum speichern|MIRDA\\SPIELDAT\\AUTO.USD|kann nicht"),
            std::string::npos);
  EXPECT_EQ(s_speich_offen(), 1);
  std::filesystem::create_directories(dir_path);
  EXPECT_EQ(s_userdat_speich(1, 0), 0);
  EXPECT_EQ(s_speich_offen(), 0);
}
