// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of docs/making-your-own-machine.md: a copy of the default machine, changed in its
// description, a picture and its manual, checks clean and plays.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "host/script.h"
#include "support/png_rgb.h"
#include "tools/tool_run.h"

namespace {

// Replaces the first line beginning with `head` by `head` + `rest`.
bool zeile_ersetzen(std::string* text, const std::string& head, const std::string& rest) {
  // The newline in front of `head` ties the match to the start of a line, so a `head` on the very
  // first line of the text is not found. Of several matching lines, rfind takes the last.
  size_t p = text->rfind("\n" + head);
  if (p == std::string::npos) return false;
  ++p;
  // On a last line without a newline, e is npos; the count e - p is then huge and replace cuts it
  // off at the end of the text.
  size_t e = text->find('\n', p);
  text->replace(p, e - p, head + rest);
  return true;
}

// The three numbers of a row "head a b c".
bool zeile_lesen(const std::string& text, const std::string& head, int v[3]) {
  size_t p = text.find("\n" + head);
  if (p == std::string::npos) return false;
  // Skips the newline and `head`, so that the stream starts at the first number. With fewer than
  // three numbers the extraction fails and the result is false, though v may already be partly
  // filled.
  std::istringstream in(text.substr(p + 1 + head.size()));
  return bool(in >> v[0] >> v[1] >> v[2]);
}

TEST(GuideTest, ChangedCopyOfTheDefaultMachineChecksCleanAndPlays) {
  const std::string dir = pcfix::make_temp_dir();
  const std::string meine = dir + "/meine";
  ASSERT_EQ(toolrun::run({"build-default", meine}).status, 0);
  toolrun::Result r = toolrun::run({"check", "--dir", meine});
  ASSERT_EQ(r.status, 0) << r.out;

  // 2-3: the description, with a new name, a new price and other payout chances
  const std::string txt = dir + "/meine.txt";
  ASSERT_EQ(toolrun::run({"convert", meine + "/MIRDA/MIRDA.PDA", txt}).status, 0);
  std::string t = pcfix::read_host_file(txt);
  ASSERT_TRUE(zeile_ersetzen(&t, "aut_name = ", "\"MEINE-MASCHINE V01.00\""));
  ASSERT_TRUE(zeile_ersetzen(&t, "spiel_kosten = ", "2"));
  int a[3], b[3];
  ASSERT_TRUE(zeile_lesen(t, "aussp_gew_wert[1][0] = ", a));
  ASSERT_TRUE(zeile_lesen(t, "aussp_gew_wert[1][1] = ", b));
  ASSERT_GE(a[1], 50);
  ASSERT_TRUE(zeile_ersetzen(&t, "aussp_gew_wert[1][0] = ",
                             std::to_string(a[0]) + " " + std::to_string(a[1] - 50) + " " +
                                 std::to_string(a[2])));
  ASSERT_TRUE(zeile_ersetzen(&t, "aussp_gew_wert[1][1] = ",
                             std::to_string(b[0]) + " " + std::to_string(b[1] + 50) + " " +
                                 std::to_string(b[2])));
  ASSERT_TRUE(pcfix::write_host_file(txt, t));
  r = toolrun::run({"convert", txt, meine + "/MIRDA/MIRDA.PDA"});
  ASSERT_EQ(r.status, 0) << r.out;

  // 4: a symbol repainted in a true-colour PNG, put back at its place
  const std::string shb = meine + "/MIRDA/BILDER/t101.SHB";
  const std::string old = pcfix::read_host_file(shb);
  ASSERT_GE(old.size(), 42u);
  int16_t x, y;
  uint16_t maske;
  std::memcpy(&maske, old.data() + 8, 2);
  std::memcpy(&x, old.data() + 10, 2);
  std::memcpy(&y, old.data() + 12, 2);
  ASSERT_EQ(toolrun::run({"convert", shb, dir + "/kirsche.png", "--dir", meine}).status, 0);
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(pcfix::png_rgb(dir + "/kirsche.png", &px, &w, &h));
  for (int yy = 2; yy < 6; ++yy)
    for (int xx = 2; xx < w - 2; ++xx) px[size_t(yy * w + xx)] = 0xF00A0A;  // a red bar
  ASSERT_TRUE(png_write(dir + "/kirsche.png", px.data(), w, h));
  std::string planes;
  for (int p = 0; p < 4; ++p)
    if (maske & (1 << p)) planes += char('0' + p);
  r = toolrun::run({"convert", dir + "/kirsche.png", shb, "--dir", meine, "--pos",
                    std::to_string(x) + "," + std::to_string(y), "--planes", planes, "--nearest"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string fresh = pcfix::read_host_file(shb);
  EXPECT_EQ(fresh.size(), old.size());
  EXPECT_NE(fresh, old);

  // 6: one more line in the manual
  ASSERT_EQ(toolrun::run({"convert", meine + "/MIRDA/MIRDA.ANL", dir + "/anl.txt"}).status, 0);
  std::string m = pcfix::read_host_file(dir + "/anl.txt");
  m += "Diese Maschine kostet 0,20 DM je Spiel.\n";
  ASSERT_TRUE(pcfix::write_host_file(dir + "/anl.txt", m));
  ASSERT_EQ(toolrun::run({"convert", dir + "/anl.txt", meine + "/MIRDA/MIRDA.ANL"}).status, 0);

  // 7: the price of 2 pays out more than the machine takes: the check plays on until the
  // interval lies above 100 %, its one finding (with time enough on a loaded machine);
  // at the price of 3 again it is clean
  r = toolrun::run({"check", "--dir", meine, "--budget", "600"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("MIRDA\\MIRDA.PDA: payout ratio: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lies above 100 %: the machine pays out more than it takes"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n1 finding\n"), std::string::npos) << r.out;
  ASSERT_TRUE(zeile_ersetzen(&t, "spiel_kosten = ", "3"));
  ASSERT_TRUE(pcfix::write_host_file(txt, t));
  ASSERT_EQ(toolrun::run({"convert", txt, meine + "/MIRDA/MIRDA.PDA"}).status, 0);
  r = toolrun::run({"check", "--dir", meine});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("no findings"), std::string::npos) << r.out;

  // 8: it plays: past the start-up show, the file dialog cancelled, two 5 DM coins
  ASSERT_TRUE(pcfix::write_host_file(
      dir + "/spiel.scr",
      "wait 30\nkey Enter\nwait 2500\nmove 268 308\nwait 5\nclick 268 308\nwait 30\n"
      "key 5\nkey 5\nwait 5000\n"));
  toolrun::Result spiel;
  {
    std::string cmd = toolrun::quote(MIRDA_BINARY_DIR "/mirda") + " --dir " + toolrun::quote(meine) +
                      " --headless --script " + toolrun::quote(dir + "/spiel.scr") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) spiel.out.append(buf, n);
    spiel.status = pclose(p);
  }
  EXPECT_EQ(spiel.status, 0) << spiel.out;
  const std::string shd = pcfix::read_host_file(meine + "/MIRDA/MIRDA.SHD");
  ASSERT_EQ(shd.size(), sizeof(T_DYNAUT));
  T_DYNAUT dyn;
  std::memcpy(&dyn, shd.data(), sizeof dyn);
  EXPECT_GT(+dyn.g_spiel_anz, 5u);
  EXPECT_EQ(+dyn.g_geld_eingew, 100);
  const std::string log = pcfix::read_host_file(meine + "/RAVEDE/FEHLER.TXT");
  EXPECT_EQ(log.find("Projektierungsfehler"), std::string::npos) << log;
  pcfix::remove_tree(dir);
}

}  // namespace
