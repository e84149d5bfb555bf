// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool convert: the round trips on the default machine's files, the readable machine
// description edited and built again, pictures from PNG and PCX, manual texts, errors.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "data/globals.h"
#include "display/bild.h"
#include "graphics/vga.h"
#include "host/png.h"
#include "tools/tool_run.h"
#include "ui/anleit.h"

namespace {

class ConvertTest : public toolrun::GameDirTest {
 protected:
  std::string file(const std::string& p) const { return pcfix::read_host_file(p); }

  // X -> Y -> X again; true when the last X has the bytes of the first.
  bool round_trip(const std::string& x, const std::string& mid, const std::string& back,
                  std::vector<std::string> opts = {}) {
    std::vector<std::string> a = {"convert", x, mid};
    a.insert(a.end(), opts.begin(), opts.end());
    toolrun::Result r1 = toolrun::run(a);
    toolrun::Result r2 = toolrun::run({"convert", mid, back});
    EXPECT_EQ(r1.status, 0) << x << ": " << r1.out;
    EXPECT_EQ(r2.status, 0) << mid << ": " << r2.out;
    bool ok = false;
    const std::string orig = pcfix::read_host_file(x, &ok);
    return ok && !orig.empty() && orig == file(back);
  }

  static std::vector<std::string> files(const std::string& d, const char* ext) {
    std::vector<std::string> v;
    if (DIR* h = opendir(d.c_str())) {
      while (dirent* e = readdir(h)) {
        std::string n = e->d_name;
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ext) == 0) v.push_back(d + "/" + n);
      }
      closedir(h);
    }
    return v;
  }
};

TEST_F(ConvertTest, DefaultMachineFilesComeBackByteForByte) {
  // Projects of the machine and the hall.
  EXPECT_TRUE(round_trip(game + "/MIRDA/MIRDA.PDA", dir + "/mirda.txt", dir + "/mirda.pda"));
  EXPECT_TRUE(round_trip(game + "/RAVEDE/RAVEDE.PDA", dir + "/ravede.txt", dir + "/ravede.pda"));
  // Every picture, through a PNG in the machine's colours.
  std::vector<std::string> pictures = files(game + "/RAVEDE", ".SHB");
  for (const std::string& b : files(game + "/MIRDA/BILDER", ".SHB")) pictures.push_back(b);
  ASSERT_GE(pictures.size(), 10u);
  for (const std::string& b : pictures) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(round_trip(b, dir + "/bild.png", dir + "/bild.shb", {"--dir", game}));
  }
  // The manual, when the default machine has one.
  bool present = false;
  pcfix::read_host_file(game + "/MIRDA/MIRDA.ANL", &present);
  if (present) {
    EXPECT_TRUE(round_trip(game + "/MIRDA/MIRDA.ANL", dir + "/anl.txt", dir + "/anl.anl"));
  }
}

TEST_F(ConvertTest, PicturesInEveryStoredLayoutComeBack) {
  // A machine picture stored line by line, then the same data plane after plane in one
  // block (kop_mode 1) and in a block per plane (sp_mode 1, which the size alone would
  // not give): each comes back as it was.
  const std::string d = file(game + "/MIRDA/BILDER/t101.SHB");
  ASSERT_GT(d.size(), 42u);
  T_BILD k;
  std::memcpy(&k, d.data(), sizeof k);
  ASSERT_EQ(+k.sp_mode, 0);
  ASSERT_EQ(+k.kop_mode, 0);
  const size_t line = size_t(k.b), h = size_t(k.h), n = size_t(k.pl_anz);
  std::string planar;
  for (size_t p = 0; p < n; ++p)
    for (size_t y = 0; y < h; ++y) planar += d.substr(42 + (y * n + p) * line, line);
  T_BILD copy1 = k, sp1 = k;
  copy1.kop_mode = 1;
  sp1.sp_mode = 1;
  for (int p = 0, i = 0; p < 4; ++p)
    if (k.pl_mask & (1 << p)) sp1.dat_pl[p] = 0x5000u + uint32_t(++i);
  for (const T_BILD* header : {&k, &copy1, &sp1}) {
    const std::string bytes = std::string(reinterpret_cast<const char*>(header), sizeof *header) +
                              (header == &k ? d.substr(42) : planar);
    ASSERT_TRUE(pcfix::write_host_file(dir + "/lage.shb", bytes));
    EXPECT_TRUE(round_trip(dir + "/lage.shb", dir + "/lage.png", dir + "/zurueck.shb"))
        << "kop_mode " << header->kop_mode << ", sp_mode " << header->sp_mode;
  }
}

// The chunks of a PNG file (after its 8-byte signature): type and data.
struct Chunk {
  std::string typ, daten;
};
std::vector<Chunk> chunks(const std::string& png) {
  std::vector<Chunk> v;
  for (size_t p = 8; p + 12 <= png.size();) {
    const uint32_t n = uint32_t(uint8_t(png[p])) << 24 | uint32_t(uint8_t(png[p + 1])) << 16 |
                       uint32_t(uint8_t(png[p + 2])) << 8 | uint8_t(png[p + 3]);
    v.push_back({png.substr(p + 4, 4), png.substr(p + 8, n)});
    p += 12 + n;
  }
  return v;
}
std::string png_out(const std::vector<Chunk>& v) {
  std::string b = "\x89PNG\r\n\x1a\n";
  for (const Chunk& c : v) {
    const uint32_t n = uint32_t(c.daten.size());
    for (int s : {24, 16, 8, 0}) b += char(n >> s & 0xFF);
    const std::string td = c.typ + c.daten;
    b += td;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size())));
    for (int s : {24, 16, 8, 0}) b += char(crc >> s & 0xFF);
  }
  return b;
}

// An image editor that re-saves a picture writes its text chunks after the image data:
// the header and position still come back. A picture whose size or colours no longer fit
// the header it carries is refused in one line.
TEST_F(ConvertTest, PngHeaderChunkAfterTheImageDataAndPicturesThatNoLongerFitIt) {
  const std::string shb = game + "/MIRDA/BILDER/t101.SHB";
  ASSERT_EQ(toolrun::run({"convert", shb, dir + "/a.png", "--dir", game}).status, 0);
  std::vector<Chunk> v = chunks(file(dir + "/a.png"));
  auto text = std::find_if(v.begin(), v.end(), [](const Chunk& c) { return c.typ == "tEXt"; });
  ASSERT_NE(text, v.end());
  const Chunk header = *text;
  v.erase(text);
  v.insert(v.end() - 1, header);  // before IEND, after IDAT
  ASSERT_TRUE(pcfix::write_host_file(dir + "/hinten.png", png_out(v)));
  toolrun::Result r = toolrun::run({"convert", dir + "/hinten.png", dir + "/b.shb"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(file(dir + "/b.shb"), file(shb));

  // Another picture of another size carrying this header.
  ASSERT_EQ(toolrun::run({"convert", game + "/RAVEDE/t10.SHB", dir + "/c.png", "--dir", game}).status, 0);
  std::vector<Chunk> w = chunks(file(dir + "/c.png"));
  auto old = std::find_if(w.begin(), w.end(), [](const Chunk& c) { return c.typ == "tEXt"; });
  ASSERT_NE(old, w.end());
  *old = header;
  ASSERT_TRUE(pcfix::write_host_file(dir + "/gross.png", png_out(w)));
  r = toolrun::run({"convert", dir + "/gross.png", dir + "/d.shb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("but the image it came from has"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;

  // The header says one plane (pl_anz 1, pl_mask 1): the picture's colours need more.
  Chunk input = header;
  const size_t hex = input.daten.find('\0') + 1;  // keyword, NUL, hex of the header
  input.daten.replace(hex + 12, 4, "0100");
  input.daten.replace(hex + 16, 4, "0100");
  std::vector<Chunk> u = chunks(file(dir + "/a.png"));
  *std::find_if(u.begin(), u.end(), [](const Chunk& c) { return c.typ == "tEXt"; }) = input;
  ASSERT_TRUE(pcfix::write_host_file(dir + "/farben.png", png_out(u)));
  r = toolrun::run({"convert", dir + "/farben.png", dir + "/e.shb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("which the planes of the image it came from (1) cannot hold"),
            std::string::npos)
      << r.out;
}

TEST_F(ConvertTest, EditedDescriptionBuildsTheChangedMachine) {
  const std::string txt = dir + "/m.txt", pda = dir + "/m.pda";
  ASSERT_EQ(toolrun::run({"convert", game + "/MIRDA/MIRDA.PDA", txt}).status, 0);
  std::string t = file(txt);
  // a changed price, and names for two symbols used in the reel range
  const std::string old = "spiel_kosten = 3\n";
  ASSERT_NE(t.find(old), std::string::npos);
  t.replace(t.find(old), old.size(), "spiel_kosten = 05   # teurer (decimal, no octal)\n");
  t.replace(t.find("[namen]\n"), 8, "[namen]\nbild kirsche = 101\nbild blau = 7\n");
  t += "\n[walzen]\nwalz_bereich[4] = kirsche kirsche+23\n";
  ASSERT_TRUE(pcfix::write_host_file(txt, t));
  toolrun::Result r = toolrun::run({"convert", txt, pda});
  ASSERT_EQ(r.status, 0) << r.out;

  T_PRJAUT orig, fresh;
  ASSERT_TRUE(toolrun::read_project(game + "/MIRDA/MIRDA.PDA", &orig));
  ASSERT_TRUE(toolrun::read_project(pda, &fresh));
  EXPECT_EQ(+fresh.spiel_kosten, 5);
  EXPECT_EQ(+fresh.walz_bereich[4][0], 101);
  EXPECT_EQ(+fresh.walz_bereich[4][1], 124);
  EXPECT_EQ(+fresh.pruefsum, +s_pruefsum(&fresh, offsetof(T_PRJAUT, pruefsum)));
  // nothing else moved
  fresh.spiel_kosten = orig.spiel_kosten;
  fresh.walz_bereich[4][0] = orig.walz_bereich[4][0];
  fresh.walz_bereich[4][1] = orig.walz_bereich[4][1];
  fresh.pruefsum = orig.pruefsum;
  EXPECT_EQ(std::memcmp(&fresh, &orig, sizeof fresh), 0);

  // Written out again with the names of the edited text: the names stand in the tables.
  const std::string txt2 = dir + "/m2.txt";
  ASSERT_EQ(toolrun::run({"convert", pda, txt2, "--namen", txt}).status, 0);
  const std::string t2 = file(txt2);
  EXPECT_NE(t2.find("bild kirsche = 101"), std::string::npos);
  EXPECT_NE(t2.find("walz_bereich[0] = kirsche"), std::string::npos) << t2.substr(0, 200);
  EXPECT_NE(t2.find("bilali[7] = blau"), std::string::npos);
  EXPECT_TRUE(round_trip(pda, dir + "/m3.txt", dir + "/m3.pda"));
}

TEST_F(ConvertTest, LongNamesAreWrittenWhole) {
  // A name may be of any length; the written description carries it whole, so the text
  // reads back and builds the same project.
  const std::string long_(600, 'k'), pda = game + "/MIRDA/MIRDA.PDA";
  const std::string names = dir + "/namen.txt", txt = dir + "/lang.txt", fresh = dir + "/lang.pda";
  ASSERT_TRUE(pcfix::write_host_file(
      names, "[namen]\nbild " + long_ + " = 101\nereignis e" + long_ + " = 31\n"));
  ASSERT_EQ(toolrun::run({"convert", pda, txt, "--namen", names}).status, 0);
  const std::string t = file(txt);
  EXPECT_NE(t.find("\nbild " + long_ + " = 101\n"), std::string::npos);
  EXPECT_NE(t.find("\nereignis e" + long_ + " = 31\n"), std::string::npos);
  toolrun::Result r = toolrun::run({"convert", txt, fresh});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(file(fresh), file(pda));
}

TEST_F(ConvertTest, EveryByteOfAProjectSurvivesTheDescription) {
  // Records of random bytes (texts without terminators, bytes after them, program words
  // that decode as nothing, wrong checksums) and sparse ones (mostly zero, a few words of
  // the program markers) come back unchanged.
  uint32_t z = 12345;
  auto random = [&z]() {
    z = z * 1103515245u + 12345u;
    return uint8_t(z >> 16);
  };
  const uint16_t words[] = {0x0200, 0x0203, 0x4000, 0x2000, 0x1000, 0x8000, 0x0400, 0x0805,
                            3, 5, 7, 1, 0, 0xFFFF};
  for (int case_ = 0; case_ < 6; ++case_) {
    SCOPED_TRACE(case_);
    T_PRJAUT p;
    auto* b = reinterpret_cast<uint8_t*>(&p);
    if (case_ < 3) {
      for (size_t i = 0; i < sizeof p; ++i) b[i] = random();
    } else {
      std::memset(&p, 0, sizeof p);
      for (int i = 0; i < 400; ++i) {
        const uint16_t w = words[random() % std::size(words)];
        p.ps_daten[(random() << 8 | random()) % PS_DATEN_MAX] = w;
        p.bas_daten[(random() << 8 | random()) % BAS_DATEN_MAX] = w;
      }
      for (int i = 0; i < 40; ++i) b[(size_t(random()) << 8 | random()) % 8000] = random();
    }
    const std::string pda = dir + "/zufall.pda";
    ASSERT_TRUE(pcfix::write_host_file(pda, std::string(reinterpret_cast<char*>(&p), sizeof p)));
    EXPECT_TRUE(round_trip(pda, dir + "/zufall.txt", dir + "/zurueck.pda"));
  }
}

// A reel's identifier words are written with the names of its symbols, and its win lines
// as one symbol (or *) per reel; the same words written as numbers (the older form), or
// with symbols of one's own, build the same project, and a line given another symbol
// moves its bit to that symbol's stops.
TEST_F(ConvertTest, ReelWordsAndWinLinesReadAsSymbolNamesAndAsNumbers) {
  const std::string pda = game + "/MIRDA/MIRDA.PDA";
  ASSERT_EQ(toolrun::run({"convert", pda, dir + "/m.txt"}).status, 0);
  const std::string t = file(dir + "/m.txt");
  EXPECT_NE(t.find("\nsymbol kirsche = 0x00800000\n"), std::string::npos);
  EXPECT_NE(t.find("\nwalz_bkenn[0][0] = kirsche\n"), std::string::npos);
  EXPECT_NE(t.find("\ngewinnlinie[10] = kirsche * *   # gwerm[10]: 0,30 DM + anzeige 9 folge 4\n"),
            std::string::npos);
  T_PRJAUT prj;
  ASSERT_TRUE(toolrun::read_project(pda, &prj));
  // Every reel word as a number and no win lines: the form of older descriptions.
  std::string old;
  for (const std::string& z : toolrun::lines(t))
    if (z.rfind("walz_bkenn[", 0) != 0 && z.rfind("gewinnlinie[", 0) != 0) old += z + "\n";
  for (int r = 0; r < WALZ_MAX; ++r)
    for (int k = 0; k < WALZ_POS_MAX; ++k)
      if (prj.walz_bkenn[r][k] != 0) {
        char b[64];
        std::snprintf(b, sizeof b, "walz_bkenn[%d][%d] = 0x%08X\n", r, k, unsigned(prj.walz_bkenn[r][k]));
        old += b;
      }
  std::string eigen = t;
  eigen.insert(eigen.find("[namen]\n") + 8, "symbol zwei = 0x00400000\n");
  const size_t a = eigen.find("walz_bkenn[0][0] = ");
  eigen.replace(a, eigen.find('\n', a) - a, "walz_bkenn[0][0] = zwei|kirsche|0x00200000");
  for (const std::string& u : {old, eigen}) {
    ASSERT_TRUE(pcfix::write_host_file(dir + "/n.txt", u));
    toolrun::Result r = toolrun::run({"convert", dir + "/n.txt", dir + "/n.pda"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(file(dir + "/n.pda"), file(pda));
  }

  // One cherry on the left reel becomes one bell there.
  std::string bell = t;
  const size_t g = bell.find("gewinnlinie[10] = kirsche * *");
  bell.replace(g, std::strlen("gewinnlinie[10] = kirsche"), "gewinnlinie[10] = glocke");
  ASSERT_TRUE(pcfix::write_host_file(dir + "/g.txt", bell));
  toolrun::Result r = toolrun::run({"convert", dir + "/g.txt", dir + "/g.pda"});
  ASSERT_EQ(r.status, 0) << r.out;
  T_PRJAUT fresh;
  ASSERT_TRUE(toolrun::read_project(dir + "/g.pda", &fresh));
  constexpr uint32_t kLine10 = 1u << 21, kCherry = 0x00800000, kBell = 0x02000000;
  int bells = 0;
  for (int k = 0; k < 24; ++k) {
    const uint32_t w = fresh.walz_bkenn[0][k];
    bells += (w & kBell) != 0;
    EXPECT_EQ((w & kLine10) != 0, (w & kBell) != 0) << "stop " << k;
    EXPECT_EQ(w & ~kLine10, prj.walz_bkenn[0][k] & ~kLine10) << "stop " << k;
    if (w & kCherry) {
      EXPECT_EQ(w & kLine10, 0u) << "stop " << k;
    }
  }
  EXPECT_GT(bells, 0);
  for (int k = 0; k < 24; ++k) EXPECT_EQ(uint32_t(fresh.walz_bkenn[1][k]), uint32_t(prj.walz_bkenn[1][k]));
}

// The win table is written in words ("0,30 DM + anzeige 9 folge 4", "risiko 0 ab 5", "3 SP"),
// with who pays each row beside it; the words read back to the same cells, so the text
// comes back byte for byte, and the record's five numbers read as before.
TEST_F(ConvertTest, WinRowsReadAndWriteInWords) {
  const std::string pda = game + "/MIRDA/MIRDA.PDA";
  ASSERT_EQ(toolrun::run({"convert", pda, dir + "/m.txt"}).status, 0);
  const std::string t = file(dir + "/m.txt");
  for (const char* z : {"gwerm[10][0] = 0,30 DM + anzeige 9 folge 4   # kirsche * *, aussp_gew_wert[3][0]\n",
                        "gwerm[0][3] = 0,30 DM + 100 doppelte SP + anzeige 9 folge 0\n",
                        "gwerm[1][0] = risiko 0 ab 5   # sieben sieben sieben,",
                        "gwerm[2][0..3] = 0,30 DM + ausspielung 0   # krone krone krone\n",
                        "gwerm[54][0..3] = 3 SP   # risiko_zuli[0][5]\n",
                        "gwerm[60][0..3] = 0,30 DM   # risiko_zuli[1][1], risiko_zuli[2][1]\n"})
    EXPECT_NE(t.find(std::string("\n") + z), std::string::npos) << z;
  // text -> project -> text
  ASSERT_EQ(toolrun::run({"convert", dir + "/m.txt", dir + "/m.pda"}).status, 0);
  EXPECT_EQ(file(dir + "/m.pda"), file(pda));
  ASSERT_EQ(toolrun::run({"convert", dir + "/m.pda", dir + "/m2.txt"}).status, 0);
  EXPECT_EQ(file(dir + "/m2.txt"), t);

  // Every row as the record's numbers, the form of older descriptions: the same project.
  T_PRJAUT prj;
  ASSERT_TRUE(toolrun::read_project(pda, &prj));
  std::string numbers;
  for (const std::string& z : toolrun::lines(t))
    if (z.rfind("gwerm[", 0) != 0) numbers += z + "\n";
  numbers += "[gewinne]\n";
  for (int i = 0; i < GWERM_MAX; ++i)
    for (int k = 0; k < GWERM_SPALT; ++k) {
      const T_GWERM g = prj.gwerm[i][k];
      char z[80];
      std::snprintf(z, sizeof z, "gwerm[%d][%d] = %d %d %d 0x%04X %d\n", i, k, g.geld_anz, g.sond_anz,
                    g.sond_art, unsigned(g.bearb_art), g.bearb_para);
      numbers += z;
    }
  ASSERT_TRUE(pcfix::write_host_file(dir + "/numbers.txt", numbers));
  toolrun::Result r = toolrun::run({"convert", dir + "/numbers.txt", dir + "/numbers.pda"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(file(dir + "/numbers.pda"), file(pda));

  // Words in any order, a changed row: the cells they say.
  std::string edited = t;
  const size_t a = edited.find("\ngwerm[10][0] = ") + 1;
  edited.replace(a, edited.find('\n', a) - a, "gwerm[10][0] = risiko 1 ab 2 + 3 doppelte SP + 0,60 DM");
  const size_t b = edited.find("\ngwerm[10][1..3] = ") + 1;
  edited.replace(b, edited.find('\n', b) - b, "gwerm[10][1..3] = 12 DM + anzeige 9 folge 4");
  ASSERT_TRUE(pcfix::write_host_file(dir + "/edited.txt", edited));
  r = toolrun::run({"convert", dir + "/edited.txt", dir + "/edited.pda"});
  ASSERT_EQ(r.status, 0) << r.out;
  T_PRJAUT p2;
  ASSERT_TRUE(toolrun::read_project(dir + "/edited.pda", &p2));
  const T_GWERM c0 = p2.gwerm[10][0], c3 = p2.gwerm[10][3];
  EXPECT_EQ((std::vector<int>{c0.geld_anz, c0.sond_anz, c0.sond_art, c0.bearb_art, c0.bearb_para}),
            (std::vector<int>{6, 3, 2, 0x4001, 2}));
  EXPECT_EQ((std::vector<int>{c3.geld_anz, c3.sond_anz, c3.sond_art, c3.bearb_art, c3.bearb_para}),
            (std::vector<int>{120, 0, 0, 0x2009, 4}));
}

// The manual's win plan says what the rows say: the same money and special games, a risk
// game by what its start step pays.
TEST_F(ConvertTest, ManualPlanSaysWhatTheWinRowsSay) {
  const std::string pda = game + "/MIRDA/MIRDA.PDA";
  ASSERT_EQ(toolrun::run({"convert", pda, dir + "/m.txt"}).status, 0);
  std::string t = file(dir + "/m.txt");
  for (auto [row, words] : {std::pair{"gwerm[10][0] = ", "0,60 DM + 3 SP + anzeige 9 folge 4"},
                            std::pair{"gwerm[8][0] = ", "risiko 1 ab 5"},
                            std::pair{"gwerm[9][0] = ", "ausspielung 2 + 2 doppelte SP"}}) {
    const size_t a = t.find(std::string("\n") + row) + 1;
    t.replace(a, t.find('\n', a) - a, std::string(row) + words);
  }
  ASSERT_TRUE(pcfix::write_host_file(dir + "/m.txt", t));
  toolrun::Result r = toolrun::run({"convert", dir + "/m.txt", pda});
  ASSERT_EQ(r.status, 0) << r.out;
  r = toolrun::run({"manual-plan", game});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* z : {"\nKirsche -       -        0,60 + 3 SP              3,00\n",
                        "\nKirsche Kirsche Kirsche  Risiko ab 3 SP           12,00\n",
                        "\nKirsche Kirsche -        2 doppelte SP + Aussp.   6,00\n",
                        "\nSieben  Sieben  Sieben   Risiko ab 3 SP           20,00\n",
                        "\nBalken  Balken  Balken   0,30 + Risiko ab 6 SP    10,00\n"})
    EXPECT_NE(r.out.find(z), std::string::npos) << z << r.out;
}

// A cell is written in words exactly when the words give its numbers back; any other cell
// keeps its numbers, and either way the project comes back byte for byte.
TEST_F(ConvertTest, WinCellsTheWordsCannotGiveKeepTheirNumbers) {
  struct Case {
    T_GWERM g;
    const char* written;
  };
  const Case cases[] = {
      {{3, 0, 0, 0, 0}, "0,30 DM"},
      {{32767, 0, 0, 0, 0}, "3276,70 DM"},
      {{0, 7, 1, 0, 0}, "7 SP"},
      {{0, 7, 2, 0x8004, 0}, "7 doppelte SP + ausspielung 4"},
      {{0, 0, 0, 0x4004, 14}, "risiko 4 ab 14"},
      {{5, 0, 0, 0x21FF, 32767}, "0,50 DM + anzeige 511 folge 32767"},
      {{-3, 0, 0, 0, 0}, "-3"},                        // a negative amount
      {{0, 7, 3, 0, 0}, "0 7 3"},                      // a kind other than 1 and 2
      {{0, 0, 1, 0, 0}, "0 0 1"},                      // a kind without special games
      {{0, 0, 0, 0, 5}, "0 0 0 0x0000 5"},             // a parameter without a follow-up
      {{0, 0, 0, 0x8005, 0}, "0 0 0 0x8005"},          // payout block 5 does not exist
      {{0, 0, 0, 0x8001, 2}, "0 0 0 0x8001 2"},        // a payout takes no parameter
      {{0, 0, 0, 0x4005, 0}, "0 0 0 0x4005"},          // risk ladder 5 does not exist
      {{0, 0, 0, 0x4000, 15}, "0 0 0 0x4000 15"},      // step 15 does not exist
      {{0, 0, 0, 0x6001, 2}, "0 0 0 0x6001 2"},        // risk and display bits at once
      {{0, 0, 0, 0x2200, 0}, "0 0 0 0x2200"},          // display block 512
      {{0, 0, 0, 0x0010, 0}, "0 0 0 0x0010"},          // bits the machine does not use
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    T_PRJAUT p;
    std::memset(&p, 0, sizeof p);
    p.gwerm[5][0] = c.g;
    ASSERT_TRUE(toolrun::write_project(dir + "/z.pda", &p));
    ASSERT_EQ(toolrun::run({"convert", dir + "/z.pda", dir + "/z.txt"}).status, 0);
    EXPECT_NE(file(dir + "/z.txt").find(std::string("\ngwerm[5][0] = ") + c.written + "\n"), std::string::npos)
        << file(dir + "/z.txt");
    toolrun::Result r = toolrun::run({"convert", dir + "/z.txt", dir + "/z2.pda"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(file(dir + "/z2.pda"), file(dir + "/z.pda"));
  }
}

TEST_F(ConvertTest, MalformedDescriptionsAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"[projekt]\nspiel_kostn = 3\n", "line 2: unknown field 'spiel_kostn'"},
      {"[projekt]\nspiel_kosten = 70000\n", "line 2: 70000 does not fit"},
      {"[bilali]\nbilali[300] = 1\n", "line 2: index 300-300 outside 0-299"},
      {"[bilali]\nbilali[3] = 3 0 2 -1 0 0 \"t1234567890\"\n", "longer than its 9 bytes"},
      {"[walzen]\nwalz_bereich[0] = kirsche 3\n", "line 2: no image named 'kirsche'"},
      {"[gewinne]\ngwerm[3] = 1\n", "gwerm takes 2 indices"},
      {"[ps_daten]\nblock 1\n  warte 1: 5\n", "a pair is an image and a display kind"},
      {"[bas_daten]\n  45 0 0 ein 0\n", "an entry outside a folge"},
      {"[namen]\nbild block = 4\n", "no name"},
      {"[namen]\nbild a = 4\nbild b = 4\n", "line 3: image 4 has the name 'a' already"},
      {"[irgendwas]\n", "unknown section [irgendwas]"},
      {"[walzen]\nwalz_bkenn[0][0] = apfel|0x40\n", "line 2: no symbol named 'apfel'"},
      {"[namen]\nsymbol apfel = 0x40\nsymbol birne = 0x40\n",
       "line 3: the bits 0x00000040 have the symbol name 'apfel' already"},
      {"[namen]\nsymbol apfel = 0\n", "identifier bits are 1 to 0xFFFFFFFF"},
      {"[namen]\nsymbol kirsche = 0x00800000\n[walzen]\nwalz_anz_akt = 3\ngewinnlinie[10] = kirsche *\n",
       "line 5: gewinnlinie[10] names 2 reels, the machine has 3"},
      {"[walzen]\ngewinnlinie[10] = apfel * *\n", "line 2: no symbol named 'apfel'"},
      {"[walzen]\ngewinnlinie[32] = kirsche * *\n", "line 2: gewinnlinie[K] with a line K of 0-31"},
      {"[gewinne]\ngwerm[10][0] = 0,35 DM\n", "line 2: gwerm[10][0]: '0,35 DM': money goes in steps of 0,10 DM"},
      {"[gewinne]\ngwerm[10][0] = 0,3 DM\n", "line 2: gwerm[10][0]: '0,3 DM': money is written 0,30 DM or 3 DM"},
      {"[gewinne]\ngwerm[10][0] = 3300 DM\n", "'3300 DM': at most 3276,70 DM"},
      {"[gewinne]\ngwerm[10][1..3] = 3 SP + 0,30 DM + 4 SP\n", "line 2: gwerm[10][1..3]: special games are given twice"},
      {"[gewinne]\ngwerm[10][0] = 0 SP\n", "'0 SP': 1 to 32767 special games"},
      {"[gewinne]\ngwerm[10][0] = 3 dreifache SP\n", "special games are written 3 SP or 3 doppelte SP"},
      {"[gewinne]\ngwerm[10][0] = risiko 0 ab 3 + ausspielung 1\n", "one follow-up"},
      {"[gewinne]\ngwerm[10][0] = risiko 5 ab 3\n", "'risiko 5 ab 3': risk ladders are 0-4"},
      {"[gewinne]\ngwerm[10][0] = risiko 0 ab 15\n", "a ladder's steps are 0-14"},
      {"[gewinne]\ngwerm[10][0] = risiko 0\n", "a risk game is risiko L ab S"},
      {"[gewinne]\ngwerm[10][0] = ausspielung 5\n", "payout blocks are 0-4"},
      {"[gewinne]\ngwerm[10][0] = anzeige 9\n", "a display sequence is anzeige B folge F"},
      {"[gewinne]\ngwerm[10][0] = 0,30 EUR\n", "line 2: gwerm[10][0]: '0,30 EUR' is no win"},
      {"[gewinne]\ngwerm[10][0] = 0,30 DM +\n", "a '+' with no win after it"},
      {"[gewinne]\ngwerm[10][0] = nichts + 3 SP\n", "nichts stands alone"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pcfix::write_host_file(dir + "/bad.txt", c.text));
    toolrun::Result r = toolrun::run({"convert", dir + "/bad.txt", dir + "/bad.pda"});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.text << "\n" << r.out;
  }
}

// The picture of an SHB as colour numbers, drawn by the system at its own position.
std::vector<int> pixels(const std::string& shb, T_BILD* header) {
  pcfix::reset_platform(shb.substr(0, shb.find_last_of('/')));
  setgraphik(1);
  T_BILD* bz = s_bild_lad(shb.substr(shb.find_last_of('/') + 1).c_str(), -1);
  std::vector<int> v;
  if (bz == nullptr) return v;
  *header = *bz;
  s_bild_schreib(bz, 0, 0, 0);
  for (int y = 0; y < bz->h; ++y)
    for (int x = 0; x < bz->b * 8; ++x) v.push_back(getpix(bz->x * 8 + x, bz->y + y));
  s_bild_loesch(bz);
  return v;
}

TEST_F(ConvertTest, PngOfAnyColoursTakesTheNearestColourAndTheChosenLayout) {
  // 16 x 2 pixels: colour k of the standard VGA colours, slightly off, in column k.
  std::vector<uint32_t> rgb(32);
  pcfix::reset_platform(dir);
  setgraphik(1);
  for (int k = 0; k < 16; ++k) {
    const uint32_t c = pc_host_colour_rgb(k);
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    rgb[size_t(k)] = rgb[size_t(16 + k)] =
        uint32_t((r > 8 ? r - 7 : r + 7) << 16 | (g > 8 ? g - 5 : g + 5) << 8 | b);
  }
  ASSERT_TRUE(png_write(dir + "/bunt.png", rgb.data(), 16, 2));
  // Colours that are not among the 16 are refused in one line naming the first of them ...
  toolrun::Result r = toolrun::run({"convert", dir + "/bunt.png", dir + "/bunt.shb"});
  EXPECT_EQ(r.status, 1);
  char first_[8];
  std::snprintf(first_, sizeof first_, "#%06X", unsigned(rgb[0]));
  EXPECT_NE(r.out.find("pixel 0,0 has the colour " + std::string(first_)), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  bool present = true;
  pcfix::read_host_file(dir + "/bunt.shb", &present);
  EXPECT_FALSE(present);
  // ... and take the nearest colour with --nearest, which counts them.
  r = toolrun::run({"convert", dir + "/bunt.png", dir + "/bunt.shb", "--planes", "23", "--order",
                    "planes", "--pos", "3,40", "--nearest"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("32 pixels moved to the nearest colour of the standard VGA colours"),
            std::string::npos)
      << r.out;
  T_BILD k{};
  std::vector<int> v = pixels(dir + "/bunt.shb", &k);
  ASSERT_EQ(v.size(), 32u);
  EXPECT_EQ(+k.pl_mask, 0xC);
  EXPECT_EQ(+k.kop_mode, 1);
  EXPECT_EQ(+k.x, 3);
  EXPECT_EQ(+k.y, 40);
  EXPECT_EQ(+k.b, 2);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(v[size_t(i)], (i % 16) & 0xC) << "pixel " << i;

  // A picture larger than the screen is refused before it is decoded.
  std::vector<uint32_t> wide(648 * 2, 0);
  ASSERT_TRUE(png_write(dir + "/breit.png", wide.data(), 648, 2));
  r = toolrun::run({"convert", dir + "/breit.png", dir + "/breit.shb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("648 x 2 pixels; an image is up to 640 x 480"), std::string::npos) << r.out;

  // A width that is no multiple of 8 is refused.
  ASSERT_TRUE(png_write(dir + "/schmal.png", rgb.data(), 15, 2));
  r = toolrun::run({"convert", dir + "/schmal.png", dir + "/schmal.shb"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("multiple of 8"), std::string::npos) << r.out;
}

// An image editor reorders and compacts the palette when it saves, or saves true colour:
// the colours are found by their values, so export, edit, save, import and export again
// gives the edited picture's colours.
TEST_F(ConvertTest, EditedPictureKeepsItsColoursWhateverThePaletteTheEditorSaves) {
  struct Case {
    const char* picture;
    const char* art;  // how the editor saved it
  };
  const Case cases[] = {{"t101", "reversed"}, {"t101", "rgb"}, {"t101", "compact"},
                         {"t1", "reversed"},   {"t1", "rgb"}};
  for (const Case& f : cases) {
    SCOPED_TRACE(std::string(f.picture) + " " + f.art);
    const std::string shb = game + "/MIRDA/BILDER/" + f.picture + ".SHB";
    const std::string header = file(shb).substr(0, 42);
    T_BILD k;
    std::memcpy(&k, header.data(), sizeof k);
    ASSERT_EQ(toolrun::run({"convert", shb, dir + "/a.png", "--dir", game}).status, 0);
    PngPicture a;
    std::string error;
    ASSERT_TRUE(png_load(dir + "/a.png", &a, &error)) << error;
    ASSERT_EQ(a.palette.size(), 16u);
    // The edit: a bar in the colour of the highest colour number the image's planes hold.
    const int colour = k.pl_mask & 0xF;
    for (int y = 2; y < 6; ++y)
      for (int x = 2; x < a.w - 2; ++x) a.index[size_t(y * a.w + x)] = uint8_t(colour);
    std::vector<uint32_t> rgb(a.index.size());
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = a.palette[a.index[i]] & 0xFFFFFF;
    std::vector<std::string> pos;
    if (std::string(f.art) == "reversed") {
      std::vector<uint32_t> reversed(16);
      std::vector<uint8_t> index(a.index.size());
      for (int c = 0; c < 16; ++c) reversed[size_t(15 - c)] = a.palette[size_t(c)] & 0xFFFFFF;
      for (size_t i = 0; i < index.size(); ++i) index[i] = uint8_t(15 - a.index[i]);
      ASSERT_TRUE(png_write_indexed(dir + "/b.png", index.data(), a.w, a.h, reversed, a.texts, &error))
          << error;
    } else {
      // No header chunk: the position and the planes are given.
      if (std::string(f.art) == "rgb") ASSERT_TRUE(png_write_rgb(dir + "/b.png", rgb.data(), a.w, a.h, &error));
      else ASSERT_TRUE(png_write(dir + "/b.png", rgb.data(), a.w, a.h));
      std::string planes;
      for (int p = 0; p < 4; ++p)
        if (k.pl_mask & (1 << p)) planes += char('0' + p);
      pos = {"--pos", std::to_string(k.x) + "," + std::to_string(k.y), "--planes", planes};
    }
    std::vector<std::string> args = {"convert", dir + "/b.png", dir + "/b.shb", "--dir", game};
    args.insert(args.end(), pos.begin(), pos.end());
    toolrun::Result r = toolrun::run(args);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(toolrun::run({"convert", dir + "/b.shb", dir + "/c.png", "--dir", game}).status, 0);
    PngPicture c;
    ASSERT_TRUE(png_load(dir + "/c.png", &c, &error)) << error;
    ASSERT_EQ(c.w, a.w);
    ASSERT_EQ(c.h, a.h);
    size_t other = 0;
    for (size_t i = 0; i < rgb.size(); ++i) other += (c.argb[i] & 0xFFFFFF) != rgb[i];
    EXPECT_EQ(other, 0u);
  }
}

TEST_F(ConvertTest, PcxGoesThroughTheSystemImport) {
  // A PCX of two screen lines, 80 bytes per plane line: every plane line one run.
  std::string pcx(128, '\0');
  pcx[0] = 10;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 1;
  pcx[14] = 2;  // ver_auf: 2 lines
  pcx[65] = 4;
  pcx[66] = 80;  // bp_zeile
  // line 0: plane 0 all set, planes 1-3 clear -> colour 1; line 1: plane 2 set -> colour 4
  const uint8_t planes[2][4] = {{0xFF, 0, 0, 0}, {0, 0, 0xFF, 0}};
  for (auto& line : planes)
    for (uint8_t w : line) {
      // 80 bytes as runs of 63 and 17
      pcx += char(0xC0 | 63);
      pcx += char(w);
      pcx += char(0xC0 | 17);
      pcx += char(w);
    }
  ASSERT_TRUE(pcfix::write_host_file(dir + "/QUELLE.PCX", pcx));
  for (bool convert_ : {false, true}) {
    std::vector<std::string> a = {"convert", dir + "/QUELLE.PCX", dir + "/teil.shb", "--rect",
                                  "16,0,31,1"};
    if (convert_) a.push_back("--wandeln");
    toolrun::Result r = toolrun::run(a);
    ASSERT_EQ(r.status, 0) << r.out;
    T_BILD k{};
    std::vector<int> v = pixels(dir + "/teil.shb", &k);
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(+k.x, 2);  // the cut keeps its screen position
    EXPECT_EQ(+k.y, 0);
    // the colour conversion maps 1 -> 5 and 4 -> 10
    EXPECT_EQ(v[0], convert_ ? 5 : 1);
    EXPECT_EQ(v[16], convert_ ? 10 : 4);
  }
  toolrun::Result r = toolrun::run({"convert", dir + "/FEHLT.PCX", dir + "/x.shb"});
  EXPECT_EQ(r.status, 1);
  // What the import cannot read is refused in one line saying why, and nothing is written.
  struct Case {
    int offset, value;
    const char* says;
  } cases[] = {
      {3, 8, "1 plane of 8 bits (256 colours); the import reads only 16 colours in 4 planes"},
      {2, 0, "not run-length coded (encoding 0)"},
      {0, 5, "not a PCX picture (first byte 5, not 10)"},
      {66, 40, "40 bytes per plane line"},
      {14, 0, "no lines to decode"},
  };
  for (const Case& f : cases) {
    std::string b = pcx;
    b[size_t(f.offset)] = char(f.value);
    if (f.offset == 3) b[65] = 1;  // 256 colours: one plane of 8 bits
    ASSERT_TRUE(pcfix::write_host_file(dir + "/ANDERS.PCX", b));
    r = toolrun::run({"convert", dir + "/ANDERS.PCX", dir + "/anders.shb"});
    EXPECT_EQ(r.status, 1) << f.says;
    EXPECT_NE(r.out.find(f.says), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    bool written = true;
    pcfix::read_host_file(dir + "/anders.shb", &written);
    EXPECT_FALSE(written) << f.says;
  }
}

TEST_F(ConvertTest, ManualTextBuildsTheManualAndComesBack) {
  const std::string text =
      "@# test manual\n"
      "@zeilenlaenge 60\n"
      "@druck 1 0 schluss\n"
      "@druck 2 inhalt inhalt\n"
      "@[h,:inhalt] Inhalt\n"
      "@[>regeln]   1. Spielregeln\n"
      "@@ beginnt mit Klammeraffe\n"
      "@[h,:regeln] 1. Spielregeln\n"
      "Münzen: ½ DM\n"
      "@[:schluss]\n";
  ASSERT_TRUE(pcfix::write_host_file(dir + "/a.txt", text));
  ASSERT_EQ(toolrun::run({"convert", dir + "/a.txt", dir + "/a.anl"}).status, 0);
  const std::string anl = file(dir + "/a.anl");
  ASSERT_GE(anl.size(), 210u);
  ANLEIT_KOPF k;
  std::memcpy(&k, anl.data(), sizeof k);
  EXPECT_EQ(+k.zeil_anz, 5);
  EXPECT_EQ(+k.zeil_len, 60);
  EXPECT_EQ(+k.kopflen, 210u + 6 * 4);
  EXPECT_EQ(+k.mark_anf, ANL_KEIN_MARK);
  EXPECT_EQ(+k.dru_mark_anf[1], 0);
  EXPECT_EQ(+k.dru_mark_end[1], 5);
  EXPECT_EQ(+k.dru_mark_anf[2], 0);
  // line 1 refers to line 3; line 2's text keeps one '@'; umlauts in code page 437
  auto line = [&](int i, uint16_t* art, uint16_t* verweis) {
    uint32_t off;
    std::memcpy(&off, anl.data() + 210 + 4 * i, 4);
    const char* r = anl.data() + k.kopflen + off;
    std::memcpy(art, r, 2);
    std::memcpy(verweis, r + 2, 2);
    return std::string(r + 6);
  };
  uint16_t art, verweis;
  EXPECT_EQ(line(0, &art, &verweis), "Inhalt");
  EXPECT_EQ(art, 2);
  EXPECT_EQ(line(1, &art, &verweis), "  1. Spielregeln");
  EXPECT_EQ(verweis, 3);
  EXPECT_EQ(line(2, &art, &verweis), "@ beginnt mit Klammeraffe");
  EXPECT_EQ(verweis, 0xFFFF);
  EXPECT_EQ(line(4, &art, &verweis), std::string("M\x81nzen: \xAB DM"));
  EXPECT_TRUE(round_trip(dir + "/a.anl", dir + "/b.txt", dir + "/b.anl"));

  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"eins\n@[>nirgends] zwei\n", "line 2: no label 'nirgends'"},
      {"@[:a] eins\n@[:a] zwei\n", "line 2: label 'a' is defined twice"},
      {"@[q] eins\n", "unknown line attribute 'q'"},
      {"@[h]zwei\n", "a blank must follow ']'"},
      {"@seitenlaenge 3\n", "unknown or malformed directive"},
      {"Preis: 5 \xE2\x82\xAC\n", "code page 437 cannot show"},
      {"eins\nzw\rei\n", "line 2: a carriage return inside the line"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pcfix::write_host_file(dir + "/bad.txt", c.text));
    toolrun::Result r = toolrun::run({"convert", dir + "/bad.txt", dir + "/bad.anl"});
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.text << "\n" << r.out;
  }
  // A manual in another layout has no text that gives its bytes back.
  std::string other = anl + std::string(4, 'x');
  ASSERT_TRUE(pcfix::write_host_file(dir + "/c.anl", other));
  toolrun::Result r = toolrun::run({"convert", dir + "/c.anl", dir + "/c.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not the file length"), std::string::npos) << r.out;
}

TEST_F(ConvertTest, CommandLine) {
  // A named pipe or a folder in the place of the input is refused without waiting for a
  // writer or reading a folder as an empty file.
  ASSERT_EQ(::mkfifo((dir + "/pipe.pda").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir + "/folder.txt").c_str(), 0700), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"convert", "--help"}, 0, "usage: mirda-tool convert IN OUT"},
      {{"convert", "a.shb"}, 2, "usage: mirda-tool convert IN OUT"},
      {{"convert", "a.doc", "b.pdf"}, 2, "cannot convert .doc to .pdf"},
      {{"convert", "a.png", "b.shb", "--planes", "45"}, 2, "--planes takes digits 0-3"},
      {{"convert", "a.png", "b.shb", "--pos", "3"}, 2, "--pos X,Y"},
      {{"convert", dir + "/fehlt.pda", dir + "/x.txt"}, 1, "cannot read"},
      {{"convert", dir + "/pipe.pda", dir + "/x.txt"}, 1, "cannot read"},
      {{"convert", dir + "/folder.txt", dir + "/x.pda"}, 1, "cannot read"},
  };
  for (const Case& c : cases) {
    toolrun::Result r = toolrun::run(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
