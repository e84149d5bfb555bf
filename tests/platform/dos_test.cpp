// SPDX-License-Identifier: GPL-3.0-or-later
// DOS files inside the game directory: resolution, confinement, record replacement,
// directory search, and the far heap's free-memory figure.
#include <fcntl.h>
#include <sys/wait.h>
#include <signal.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "host/script.h"
#include "platform/pc_probe.h"
#include "platform/pc_watch.h"
#include "support/pc_fixture.h"

class Dos : public PcFixture {};

TEST_F(Dos, PathsResolveCaseInsensitivelyOneComponentAtATime) {
  write_file("MIRDA/SpielDat/Spiel1.usd", "abc");
  for (const char* p : {"MIRDA\\SPIELDAT\\SPIEL1.USD", "mirda\\spieldat\\spiel1.usd",
                        "Mirda/SPIELDAT/./SPIEL1.USD", "MIRDA\\\\SPIELDAT\\SPIEL1.USD"}) {
    PC_FILE* f = pc_fopen(p, "rb");
    ASSERT_NE(f, nullptr) << p;
    char buf[8] = {};
    EXPECT_EQ(pc_fread(buf, 1, 8, f), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(pc_fclose(f), 0);
  }
  // A new file gets the DOS name as written, in the directory found without case.
  PC_FILE* f = pc_fopen("mirda\\SPIELDAT\\NEU.USD", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_GE(pc_fputs("xy", f), 0);
  pc_fclose(f);
  EXPECT_EQ(read_file("MIRDA/SpielDat/NEU.USD"), "xy");
  EXPECT_EQ(pc_fopen("MIRDA\\FEHLT\\NEU.USD", "wb"), nullptr) << "missing directory on the way";
  EXPECT_EQ(pc_fopen("MIRDA\\SPIELDAT\\FEHLT.USD", "rb"), nullptr);
  EXPECT_EQ(pc_fopen("MIRDA\\SPIELDAT", "rb"), nullptr) << "a directory is no file";
}

TEST_F(Dos, PathsThatLeaveTheGameDirectoryAreRefused) {
  std::string outside = pcfix::make_temp_dir();
  pcfix::write_host_file(outside + "/SECRET.TXT", "secret");
  write_file("RAVEDE/X.TXT", "x");
  ASSERT_EQ(symlink(outside.c_str(), host_path("RAVEDE/OUT").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/SECRET.TXT").c_str(), host_path("RAVEDE/LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("X.TXT", host_path("RAVEDE/INSIDE.TXT").c_str()), 0);
  // Through a link that stays inside to a directory holding a link that leads out.
  write_file("MIRDA/Y.TXT", "y");
  ASSERT_EQ(symlink("../MIRDA", host_path("RAVEDE/HIN").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), host_path("MIRDA/RAUS").c_str()), 0);
  const std::string rel_out = std::string("..\\") + outside.substr(outside.rfind('/') + 1) + "\\SECRET.TXT";
  for (const std::string& p : {rel_out, std::string("RAVEDE\\..\\..\\x"), outside + "/SECRET.TXT",
                               std::string("\\etc\\passwd"), std::string("C:\\RAVEDE\\X.TXT"),
                               std::string("c:RAVEDE\\X.TXT"), std::string("RAVEDE\\OUT\\SECRET.TXT"),
                               std::string("RAVEDE\\LINK.TXT"), std::string("ravede\\hin\\raus\\secret.txt"),
                               std::string("")}) {
    EXPECT_EQ(pc_fopen(p.c_str(), "rb"), nullptr) << p;
    EXPECT_EQ(pc_fopen(p.c_str(), "r+b"), nullptr) << p;
    EXPECT_NE(pc_remove(p.c_str()), 0) << p;
  }
  EXPECT_EQ(pc_fopen("RAVEDE\\OUT\\NEW.TXT", "wb"), nullptr);
  EXPECT_EQ(pc_fopen("..\\NEW.TXT", "wb"), nullptr);
  EXPECT_NE(pc_rename("RAVEDE\\X.TXT", "..\\X.TXT"), 0);
  PC_FFBLK ff;
  EXPECT_NE(pc_findfirst("RAVEDE\\OUT\\*.*", &ff, 0), 0);
  // A listing shows the links that stay inside, not those that lead out.
  std::string listed;
  for (int r = pc_findfirst("RAVEDE\\*.*", &ff, 0x10); r == 0; r = pc_findnext(&ff))
    listed += std::string(ff.name) + " ";
  EXPECT_EQ(listed.find("LINK.TXT"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("OUT "), std::string::npos) << listed;
  EXPECT_NE(listed.find("INSIDE.TXT"), std::string::npos) << listed;
  EXPECT_NE(listed.find("HIN "), std::string::npos) << listed;
  // A link that stays inside is followed.
  PC_FILE* f = pc_fopen("ravede\\inside.txt", "rb");
  ASSERT_NE(f, nullptr);
  pc_fclose(f);
  f = pc_fopen("RAVEDE\\HIN\\Y.TXT", "rb");
  ASSERT_NE(f, nullptr);
  pc_fclose(f);
  // So is one that names a place inside by an absolute path, also through a link outside
  // that leads back in.
  ASSERT_EQ(symlink(host_path("MIRDA/Y.TXT").c_str(), host_path("RAVEDE/ABS.TXT").c_str()), 0);
  ASSERT_EQ(symlink(dir.c_str(), (outside + "/ZURUECK").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/ZURUECK/MIRDA").c_str(), host_path("RAVEDE/UMWEG").c_str()), 0);
  for (const char* p : {"RAVEDE\\ABS.TXT", "RAVEDE\\UMWEG\\Y.TXT"}) {
    f = pc_fopen(p, "rb");
    EXPECT_NE(f, nullptr) << p;
    if (f) pc_fclose(f);
  }
  EXPECT_EQ(pcfix::read_host_file(outside + "/SECRET.TXT"), "secret");
  pcfix::remove_tree(outside);
}

TEST_F(Dos, ReplacingARecordFileKeepsTheOldOneUntilTheNewIsComplete) {
  write_file("MIRDA/MIRDA.SHD", "old");
  PC_FILE* f = pc_fopen_replace("MIRDA\\MIRDA.SHD");
  ASSERT_NE(f, nullptr);
  pc_fwrite("new data", 1, 8, f);
  EXPECT_EQ(read_file("MIRDA/MIRDA.SHD"), "old") << "untouched while written";
  EXPECT_EQ(pc_fclose_replace(f, false), EOF);
  EXPECT_EQ(read_file("MIRDA/MIRDA.SHD"), "old");
  f = pc_fopen_replace("mirda\\mirda.shd");
  pc_fwrite("new data", 1, 8, f);
  EXPECT_EQ(pc_fclose_replace(f, true), 0);
  EXPECT_EQ(read_file("MIRDA/MIRDA.SHD"), "new data");
  PC_FFBLK ff;
  ASSERT_EQ(pc_findfirst("MIRDA\\*.*", &ff, 0), 0);
  EXPECT_STREQ(ff.name, "MIRDA.SHD");
  EXPECT_NE(pc_findnext(&ff), 0) << "no temporary file is left";
}

TEST_F(Dos, ReadWriteSeekAppendAndDelete) {
  PC_FILE* f = pc_fopen("A.BIN", "w+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(pc_fprintf(f, "%d-%s", 42, "x"), 4);
  EXPECT_EQ(pc_fseek(f, 1, SEEK_SET), 0);
  EXPECT_EQ(pc_fgetc(f), '2');
  EXPECT_EQ(pc_ftell(f), 2);
  pc_fseek(f, 0, SEEK_END);
  EXPECT_EQ(pc_ftell(f), 4);
  EXPECT_EQ(pc_fgetc(f), EOF);
  EXPECT_TRUE(pc_feof(f));
  EXPECT_EQ(pc_fclose(f), 0);
  f = pc_fopen("a.bin", "ab");
  pc_fputc('!', f);
  pc_fclose(f);
  EXPECT_EQ(read_file("A.BIN"), "42-x!");
  EXPECT_EQ(pc_rename("A.BIN", "B.BIN"), 0);
  EXPECT_FALSE(exists("A.BIN"));
  EXPECT_EQ(pc_remove("b.bin"), 0);
  EXPECT_NE(pc_remove("b.bin"), 0);
  EXPECT_EQ(pc_mkdir("ANLEIT.SAV"), 0);
  EXPECT_EQ(pc_mkdir("anleit.sav"), 0) << "an existing directory is fine";
}

TEST_F(Dos, DirectorySearchGivesDosNamesSizesAndDates) {
  write_file("MIRDA/SPIELDAT/zwei.usd", "12345");
  write_file("MIRDA/SPIELDAT/EINS.USD", "1");
  write_file("MIRDA/SPIELDAT/DREI.TXT", "1");
  write_file("MIRDA/SPIELDAT/langer-name.usd", "1");
  write_file("MIRDA/SPIELDAT/NOEXT", "1");
  mkdirs("MIRDA/SPIELDAT/SUB.USD");
  // 1 May 2023 10:20:30 local (UTC in the fixture)
  struct timespec ts[2] = {{1682936430, 0}, {1682936430, 0}};
  utimensat(AT_FDCWD, host_path("MIRDA/SPIELDAT/zwei.usd").c_str(), ts, 0);

  auto names = [](const char* pat, int attrib) {
    std::string all;
    PC_FFBLK ff;
    for (int r = pc_findfirst(pat, &ff, attrib); r == 0; r = pc_findnext(&ff))
      all += std::string(ff.name) + (ff.attrib == 0x10 ? "/" : "") + " ";
    return all;
  };
  EXPECT_EQ(names("MIRDA\\SPIELDAT\\*.USD", 0), "EINS.USD ZWEI.USD ");
  EXPECT_EQ(names("mirda\\spieldat\\*.usd", 0x10), "EINS.USD SUB.USD/ ZWEI.USD ");
  EXPECT_EQ(names("MIRDA\\SPIELDAT\\*.*", 0), "DREI.TXT EINS.USD NOEXT ZWEI.USD ");
  EXPECT_EQ(names("MIRDA\\SPIELDAT\\*", 0), "NOEXT ");
  EXPECT_EQ(names("MIRDA\\SPIELDAT\\?WEI.*", 0), "ZWEI.USD ");
  EXPECT_EQ(names("MIRDA\\FEHLT\\*.*", 0), "");
  PC_FFBLK ff;
  ASSERT_EQ(pc_findfirst("MIRDA\\SPIELDAT\\ZWEI.USD", &ff, 0), 0);
  EXPECT_EQ(ff.size, 5u);
  EXPECT_EQ(ff.attrib, 0x20);
  EXPECT_EQ(ff.fdate, (2023 - 1980) << 9 | 5 << 5 | 1);
  EXPECT_EQ(ff.ftime, 10 << 11 | 20 << 5 | 15);
}

// A search lists its directory once, however many entries it goes through; searches
// that interleave each keep their own listing; a file made during a search does not
// disturb it.
TEST_F(Dos, ASearchListsItsDirectoryOnce) {
  mkdirs("MIRDA/SOUNDS");
  for (int i = 0; i < 500; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "MIRDA/SOUNDS/S%04d.VOC", i);
    write_file(n, "x");
  }
  write_file("MIRDA/SOUNDS/ANDERS.TXT", "y");
  const uint64_t vorher = pc_host_dir_listings();
  PC_FFBLK a, b;
  int count_a = 0, count_b = 0;
  std::string last;
  int ra = pc_findfirst("MIRDA\\SOUNDS\\*.VOC", &a, 0);
  int rb = pc_findfirst("MIRDA\\SOUNDS\\*.TXT", &b, 0);
  while (ra == 0 || rb == 0) {
    if (ra == 0) {
      EXPECT_LT(last, std::string(a.name));
      last = a.name;
      ++count_a;
      if (count_a == 10) write_file("MIRDA/SOUNDS/S9999.VOC", "neu");
      ra = pc_findnext(&a);
    }
    if (rb == 0) {
      EXPECT_STREQ(b.name, "ANDERS.TXT");
      ++count_b;
      rb = pc_findnext(&b);
    }
  }
  EXPECT_EQ(count_a, 500);
  EXPECT_EQ(count_b, 1);
  EXPECT_EQ(pc_host_dir_listings() - vorher, 2u);
}

// A second process swaps MIRDA\\SPIELDAT for a link out of the game directory and back,
// again and again, while record files are replaced, renamed and removed and directories
// made in it: every one of them works on the directory the resolution found or fails;
// nothing is made, changed or removed outside.
TEST_F(Dos, ADirectorySwappedForALinkMidSaveLeadsNowhereElse) {
  const std::string outside = pcfix::make_temp_dir();
  pcfix::write_host_file(outside + "/B.USD", "fremd");
  mkdirs("MIRDA/SPIELDAT");
  const std::string real = host_path("MIRDA/SPIELDAT"), away = host_path("MIRDA/SPIELDAT.ALT");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (;;) {
      if (rename(real.c_str(), away.c_str()) != 0) continue;
      if (symlink(outside.c_str(), real.c_str()) == 0) unlink(real.c_str());
      rename(away.c_str(), real.c_str());
    }
  }
  int saved = 0;
  for (int i = 0; i < 3000; ++i) {
    PC_FILE* f = pc_fopen_replace("MIRDA\\SPIELDAT\\A.USD");
    if (f) {
      pc_fputs("satz", f);
      saved += pc_fclose_replace(f, true) == 0;
    }
    pc_rename("MIRDA\\SPIELDAT\\A.USD", "MIRDA\\SPIELDAT\\B.USD");
    pc_remove("MIRDA\\SPIELDAT\\B.USD");
    char d[32];
    std::snprintf(d, sizeof d, "MIRDA\\SPIELDAT\\D%d", i % 20);
    pc_mkdir(d);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_GT(saved, 0);
  std::string list;
  DIR* dir_outside = opendir(outside.c_str());
  ASSERT_NE(dir_outside, nullptr);
  while (dirent* e = readdir(dir_outside))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) list += std::string(e->d_name) + " ";
  closedir(dir_outside);
  EXPECT_EQ(list, "B.USD ");
  EXPECT_EQ(pcfix::read_host_file(outside + "/B.USD"), "fremd");
  pcfix::remove_tree(outside);
}

TEST_F(Dos, FarHeapCountsAgainstTheFreeMemoryFigure) {
  EXPECT_EQ(pc_farcoreleft(), 600000u);
  void* a = pc_farmalloc(100000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pc_farcoreleft(), 500000u);
  void* b = pc_farcalloc(1000, 500);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(b)[499999], 0);
  EXPECT_EQ(pc_farcoreleft(), 0u);
  EXPECT_EQ(pc_farmalloc(1), nullptr);
  pc_farfree(a);
  EXPECT_EQ(pc_farcoreleft(), 100000u);
  pc_farfree(b);
  pc_farfree(nullptr);
  pc_host_set_free_memory(285000);
  EXPECT_EQ(pc_farcoreleft(), 285000u);
  EXPECT_EQ(pc_farmalloc(285001), nullptr);
  EXPECT_EQ(pc_farcalloc(0x10000, 0x10000), nullptr);
  // A block from before a reset no longer counts.
  void* old = pc_farmalloc(1000);
  pc_host_reset();
  pc_farfree(old);
  EXPECT_EQ(pc_farcoreleft(), 600000u);
  void* fresh = pc_farmalloc(1000);
  EXPECT_NE(fresh, nullptr);
  pc_farfree(fresh);
  EXPECT_EQ(pc_farcoreleft(), 600000u);
}

namespace {

// A DOS file's contents as a read sees them ("<none>" when it cannot be opened).
std::string content(const char* p) {
  PC_FILE* f = pc_fopen(p, "rb");
  if (!f) return std::string("<none>");
  std::string s;
  for (int c; (c = pc_fgetc(f)) != EOF;) s += char(c);
  pc_fclose(f);
  return s;
}

// Opens served from the file cache and read from the disk since the last reset.
std::pair<uint64_t, uint64_t> counts() {
  uint64_t h = 0, m = 0;
  pc_host_file_cache_counts(&h, &m);
  return std::make_pair(h, m);
}

}  // namespace

// The file cache: a second open is served from memory; a file another program changed
// is read again; the layer's own writes are seen by the next read even when the cache
// is trusted; a directory swapped for a link out after the first read is refused.
TEST_F(Dos, FileCacheServesRepeatedReadsAndSeesEveryChange) {
  // A file changed within the timestamp granularity of its read (whole seconds on some
  // file systems) could change again unseen: it is read again, not served from memory.
  write_file("RAVEDE/X.TXT", "eins");
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(counts(), std::make_pair(uint64_t(0), uint64_t(2)));
  // Older than that when read: served from memory.
  ::usleep(2100 * 1000);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(counts(), std::make_pair(uint64_t(1), uint64_t(3)));

  // Another program rewrites it with the same length and the same modification time.
  struct stat vorher;
  stat(host_path("RAVEDE/X.TXT").c_str(), &vorher);
  write_file("RAVEDE/X.TXT", "zwei");
  struct timespec ts[2] = {vorher.st_atim, vorher.st_mtim};
  utimensat(AT_FDCWD, host_path("RAVEDE/X.TXT").c_str(), ts, 0);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei");

  // The layer's own writes, with the cache trusted (no check at all).
  pc_host_set_file_cache_trusted(true);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei");
  PC_FILE* w = pc_fopen("ravede\\x.txt", "ab");
  ASSERT_NE(w, nullptr);
  pc_fputs("+", w);
  pc_fflush(w);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei+") << "read while a writer is open";
  pc_fclose(w);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei+");
  w = pc_fopen_replace("RAVEDE\\X.TXT");
  pc_fputs("drei", w);
  ASSERT_EQ(pc_fclose_replace(w, true), 0);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "drei");
  ASSERT_EQ(pc_rename("RAVEDE\\X.TXT", "RAVEDE\\Y.TXT"), 0);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "<none>");
  EXPECT_EQ(content("RAVEDE\\Y.TXT"), "drei");
  ASSERT_EQ(pc_remove("RAVEDE\\Y.TXT"), 0);
  EXPECT_EQ(content("RAVEDE\\Y.TXT"), "<none>");
  pc_host_set_file_cache_trusted(false);

  // Confinement holds for a cached path: its directory becomes a link out.
  const std::string outside = pcfix::make_temp_dir();
  pcfix::write_host_file(outside + "/X.TXT", "geheim");
  write_file("MIRDA/X.TXT", "innen");
  EXPECT_EQ(content("MIRDA\\X.TXT"), "innen");
  ASSERT_EQ(rename(host_path("MIRDA").c_str(), host_path("MIRDA.ALT").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), host_path("MIRDA").c_str()), 0);
  EXPECT_EQ(content("MIRDA\\X.TXT"), "<none>");
  pcfix::remove_tree(outside);
}

// A cache kept across resets (a process that owns its game directory and reports its
// own changes to it): served from memory after the reset, and still right after every
// change, whether reported or made through the layer; while one file is open for
// writing, the others are still served from memory and that one is read from the disk.
TEST_F(Dos, KeptFileCacheSurvivesResetsAndSeesEveryChange) {
  auto set_anew = [&] {
    pc_host_set_file_cache_kept(true);
    pc_host_reset();
    pc_host_set_root(dir);
    pc_host_set_file_cache_trusted(true);
  };
  write_file("RAVEDE/X.TXT", "eins");
  pc_host_set_file_cache_kept(true);
  pc_host_set_file_cache_trusted(true);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(content("RAVEDE\\NEU.TXT"), "<none>");
  set_anew();
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "eins");
  EXPECT_EQ(counts(), std::make_pair(uint64_t(1), uint64_t(0))) << "served after the reset";

  // Rewritten from outside with the same length and time stamps, and reported.
  struct stat vorher;
  stat(host_path("RAVEDE/X.TXT").c_str(), &vorher);
  write_file("RAVEDE/X.TXT", "zwei");
  struct timespec ts[2] = {vorher.st_atim, vorher.st_mtim};
  utimensat(AT_FDCWD, host_path("RAVEDE/X.TXT").c_str(), ts, 0);
  pc_host_file_changed(host_path("RAVEDE/X.TXT"));
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei");
  // Made from outside in another case after it was looked up and missed, and reported.
  write_file("RAVEDE/neu.txt", "neu");
  pc_host_file_changed(host_path("RAVEDE/neu.txt"));
  EXPECT_EQ(content("RAVEDE\\NEU.TXT"), "neu");

  // A log open for writing: other files still come from memory, the log from the disk.
  set_anew();
  PC_FILE* log = pc_fopen("RAVEDE\\LOG.TXT", "at");
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(symlink("LOG.TXT", host_path("RAVEDE/LOGLINK.TXT").c_str()), 0);
  pc_host_file_changed(host_path("RAVEDE/LOGLINK.TXT"));
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "zwei");
  EXPECT_EQ(counts(), std::make_pair(uint64_t(1), uint64_t(0)));
  for (const char* z : {"a", "b"}) {
    pc_fputs(z, log);
    pc_fflush(log);
  }
  EXPECT_EQ(content("RAVEDE\\LOG.TXT"), "ab");
  EXPECT_EQ(content("RAVEDE\\LOGLINK.TXT"), "ab");
  pc_fputs("c", log);
  pc_fflush(log);
  EXPECT_EQ(content("RAVEDE\\LOG.TXT"), "abc");
  EXPECT_EQ(content("RAVEDE\\LOGLINK.TXT"), "abc") << "the same file under another name";
  pc_fclose(log);
  EXPECT_EQ(content("RAVEDE\\LOG.TXT"), "abc");

  // The layer's own changes: a file made where a lookup missed, a file rewritten, one
  // replaced, one removed.
  EXPECT_EQ(content("RAVEDE\\ANDER.TXT"), "<none>");
  PC_FILE* w = pc_fopen("ravede\\ander.txt", "wb");
  ASSERT_NE(w, nullptr);
  pc_fputs("anders", w);
  pc_fclose(w);
  EXPECT_EQ(content("RAVEDE\\ANDER.TXT"), "anders");
  w = pc_fopen("RAVEDE\\X.TXT", "wb");
  pc_fputs("drei", w);
  pc_fclose(w);
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "drei");
  w = pc_fopen_replace("RAVEDE\\X.TXT");
  pc_fputs("vier", w);
  ASSERT_EQ(pc_fclose_replace(w, true), 0);
  EXPECT_EQ(content("ravede\\x.txt"), "vier");
  ASSERT_EQ(pc_remove("RAVEDE\\ANDER.TXT"), 0);
  EXPECT_EQ(content("RAVEDE\\ANDER.TXT"), "<none>");

  // Not kept: the reset drops the cache and the trust again.
  pc_host_set_file_cache_kept(false);
  pc_host_reset();
  pc_host_set_root(dir);
  write_file("RAVEDE/X.TXT", "fuenf");
  EXPECT_EQ(content("RAVEDE\\X.TXT"), "fuenf");
  EXPECT_EQ(counts(), std::make_pair(uint64_t(0), uint64_t(1)));
}

// The game directory renamed while the program runs, and a new directory made under its
// old name holding files of the same names: every later access goes on in the renamed
// directory (a file read before, one read for the first time, a search, every kind of
// change, the settings); the new directory is neither read nor changed.
TEST_F(Dos, ARenamedGameDirectoryKeepsEveryAccessInIt) {
  for (const char* f : {"MIRDA/VORHER.TXT", "MIRDA/SPAETER.TXT", "MIRDA/WEG.TXT", "MIRDA/SPIELDAT/DEMO.USD"})
    write_file(f, "original");
  write_file("mirda.ini", "scale = 2\n");
  ::usleep(2100 * 1000);  // old enough to be served from memory once read
  EXPECT_EQ(content("MIRDA\\VORHER.TXT"), "original");
  const std::string renamed = dir + ".renamed";
  ASSERT_EQ(::rename(dir.c_str(), renamed.c_str()), 0);
  for (const char* d : {"", "/MIRDA", "/MIRDA/SPIELDAT"}) ASSERT_EQ(::mkdir((dir + d).c_str(), 0777), 0);
  for (const char* f : {"MIRDA/VORHER.TXT", "MIRDA/SPAETER.TXT", "MIRDA/WEG.TXT", "MIRDA/NUR.TXT",
                        "MIRDA/SPIELDAT/DEMO.USD", "mirda.ini"})
    ASSERT_TRUE(pcfix::write_host_file(dir + "/" + f, f == std::string("mirda.ini") ? "scale = 5\n" : "new"));
  pcfix::TreeWatch watch(dir);
  ASSERT_TRUE(watch.ok());

  auto in_renamed = [&](const char* rel) { return pcfix::read_host_file(renamed + "/" + rel); };
  struct Case {
    const char* what;
    std::function<std::string()> run;  // what the program and the renamed directory show
    const char* want;
  } cases[] = {
      {"a file read before", [] { return content("MIRDA\\VORHER.TXT"); }, "original"},
      {"a file read for the first time", [] { return content("mirda\\spaeter.txt"); }, "original"},
      {"a search",
       [] {
         std::string all;
         PC_FFBLK ff;
         for (int r = pc_findfirst("MIRDA\\*.TXT", &ff, 0); r == 0; r = pc_findnext(&ff))
           all += std::string(ff.name) + " ";
         return all;
       },
       "SPAETER.TXT VORHER.TXT WEG.TXT "},
      {"a replacement",
       [&] {
         PC_FILE* f = pc_fopen_replace("MIRDA\\SPIELDAT\\DEMO.USD");
         if (!f) return std::string("<refused>");
         pc_fputs("saved", f);
         return pc_fclose_replace(f, true) == 0 ? in_renamed("MIRDA/SPIELDAT/DEMO.USD") : "<failed>";
       },
       "saved"},
      {"a file written",
       [&] {
         PC_FILE* f = pc_fopen("MIRDA\\SPIELDAT\\NEU.USD", "wb");
         if (!f) return std::string("<refused>");
         pc_fputs("written", f);
         return pc_fclose(f) == 0 ? in_renamed("MIRDA/SPIELDAT/NEU.USD") : "<failed>";
       },
       "written"},
      {"a directory made",
       [&] {
         struct stat st;
         return pc_mkdir("MIRDA\\NEUVERZ") == 0 && ::stat((renamed + "/MIRDA/NEUVERZ").c_str(), &st) == 0
                    ? "made" : "<failed>";
       },
       "made"},
      {"a rename and a removal",
       [&] {
         if (pc_rename("MIRDA\\SPAETER.TXT", "MIRDA\\SPAET.TXT") != 0 || pc_remove("MIRDA\\WEG.TXT") != 0)
           return std::string("<failed>");
         return in_renamed("MIRDA/SPAET.TXT") + " " + in_renamed("MIRDA/WEG.TXT") + "|";
       },
       "original |"},
      {"a file the host makes (a screenshot)",
       [&] {
         const int fd = pc_host_create_file("MIRDA\\SHOT.PNG");
         if (fd < 0) return std::string("<refused>");
         const bool ok = ::write(fd, "png", 3) == 3;
         ::close(fd);
         return ok && pc_host_create_file("MIRDA\\SHOT.PNG") < 0 && errno == EEXIST
                    ? in_renamed("MIRDA/SHOT.PNG") : "<failed>";
       },
       "png"},
      {"the settings read and saved",
       [&] {
         PC_HOST_SETTINGS hs;
         std::string err;
         if (!pc_host_load_settings(&hs, &err)) return "<failed> " + err;
         if (!pc_host_save_setting("scale", "3", &err)) return "<not saved> " + err;
         return std::to_string(hs.scale) + " " + in_renamed("mirda.ini");
       },
       "2 scale = 3\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.want) << c.what;
  const std::vector<std::string> seen = watch.events();
  EXPECT_TRUE(seen.empty()) << "the new directory was used: " << testing::PrintToString(seen);
  EXPECT_EQ(pcfix::read_host_file(dir + "/MIRDA/SPIELDAT/DEMO.USD"), "new");
  EXPECT_EQ(pcfix::read_host_file(dir + "/mirda.ini"), "scale = 5\n");
  pcfix::remove_tree(dir);
  ASSERT_EQ(::rename(renamed.c_str(), dir.c_str()), 0);
}

// A file served from memory reads, seeks and ends as a stdio file does.
TEST_F(Dos, CachedFileReadsLikeAFile) {
  write_file("A.BIN", "0123456789");
  for (int round = 0; round < 2; ++round) {  // the first read from disk, then from memory
    PC_FILE* f = pc_fopen("A.BIN", "rb");
    ASSERT_NE(f, nullptr);
    char b[8] = {};
    EXPECT_EQ(pc_fread(b, 4, 2, f), 2u);
    EXPECT_EQ(pc_fread(b, 4, 1, f), 0u) << "a partial item counts as none";
    EXPECT_TRUE(pc_feof(f));
    EXPECT_EQ(pc_ftell(f), 10);
    EXPECT_EQ(pc_fseek(f, -3, SEEK_END), 0);
    EXPECT_FALSE(pc_feof(f));
    EXPECT_EQ(pc_fgetc(f), '7');
    EXPECT_EQ(pc_fseek(f, 20, SEEK_SET), 0);
    EXPECT_EQ(pc_fgetc(f), EOF);
    EXPECT_NE(pc_fseek(f, -1, SEEK_SET), 0);
    EXPECT_EQ(pc_fwrite("x", 1, 1, f), 0u) << "opened for reading";
    EXPECT_TRUE(pc_ferror(f));
    EXPECT_EQ(pc_fclose(f), EOF);
  }
  EXPECT_EQ(read_file("A.BIN"), "0123456789");
}

// Only regular files are opened: a FIFO (or device) under a game file's name is refused
// like a missing file, at once, in every mode; so is a FIFO given as a script or host
// file.
TEST_F(Dos, AFifoIsRefusedWithoutBlocking) {
  mkdirs("MIRDA");
  ASSERT_EQ(mkfifo(host_path("MIRDA/MIRDA.SHD").c_str(), 0644), 0);
  for (const char* m : {"rb", "r+b", "ab", "wb"})
    EXPECT_EQ(pc_fopen("MIRDA\\MIRDA.SHD", m), nullptr) << m;
  EXPECT_EQ(pc_fopen_replace("MIRDA\\MIRDA.SHD"), nullptr);
  std::string text;
  EXPECT_FALSE(pc_host_read_regular(host_path("MIRDA/MIRDA.SHD"), &text));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(pc_host_read_regular(host_path("MIRDA/FEHLT"), &text));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(mkfifo(host_path("script.txt").c_str(), 0644), 0);
  std::vector<ScriptCmd> cmds;
  std::string err;
  EXPECT_FALSE(script_load(host_path("script.txt"), &cmds, &err));
  EXPECT_EQ(err, "not a regular file (a device, FIFO or directory is no script)");
}

// DOS names are 8.3 in every service: a longer one is refused like a missing file, and
// the directory search agrees with open (MIRDA.SHDX is no MIRDA.SHD).
TEST_F(Dos, NamesThatAreNot83AreRefusedByEveryService) {
  write_file("MIRDA/MIRDA.SHD", "echt");
  write_file("LANGERNAME.TXT", "x");
  for (const char* p : {"MIRDA\\MIRDA.SHDX", "MIRDA\\NEUNZEICH.SHD", "LANGERNAME.TXT",
                        "MIRDAXXXX\\MIRDA.SHD", "MIRDA\\A.B.C", "MIRDA\\.SHD", "MIRDA\\A B.SHD",
                        "MIRDA\\A*.SHD", "MIRDA\\A+B.SHD"}) {
    EXPECT_EQ(pc_fopen(p, "rb"), nullptr) << p;
    EXPECT_EQ(pc_fopen(p, "wb"), nullptr) << p;
    EXPECT_EQ(pc_fopen_replace(p), nullptr) << p;
    EXPECT_NE(pc_remove(p), 0) << p;
    EXPECT_NE(pc_mkdir(p), 0) << p;
    EXPECT_NE(pc_rename("MIRDA\\MIRDA.SHD", p), 0) << p;
    PC_FFBLK ff;
    EXPECT_NE(pc_findfirst(p, &ff, 0x10), 0) << p;
    EXPECT_FALSE(pc_host_dos_path_ok(p)) << p;
  }
  EXPECT_EQ(read_file("MIRDA/MIRDA.SHD"), "echt");
  EXPECT_TRUE(exists("LANGERNAME.TXT"));
  EXPECT_FALSE(exists("MIRDA/MIRDA.SHDX"));
  for (const char* p : {"MIRDA\\MIRDA.SHD", "mirda\\mirda.shd", "MIRDA\\MIRDA.", "MIRDA\\ABCDEFGH.XYZ",
                        "MIRDA\\A-B_C~1.$$$"})
    EXPECT_TRUE(pc_host_dos_path_ok(p)) << p;
  PC_FFBLK ff;
  EXPECT_EQ(pc_findfirst("MIRDA\\*.SHD", &ff, 0), 0);
  EXPECT_NE(pc_findfirst("MIRDA\\*.SHDX", &ff, 0), 0);
}

// Every change that puts a name in place (a record replaced, a file renamed, a directory
// made, the settings written) syncs the directory that holds it, so that the new name outlasts a power cut.
TEST_F(Dos, APutInPlaceSyncsItsDirectory) {
  write_file("MIRDA/MIRDA.SHD", "old");
  write_file("RAVEDE/A.TXT", "a");
  struct Change {
    const char* what;
    std::function<bool()> run;
  } changes[] = {
      {"record in a directory below", [] {
         PC_FILE* f = pc_fopen_replace("MIRDA\\MIRDA.SHD");
         return f && pc_fputs("new", f) >= 0 && pc_fclose_replace(f, true) == 0;
       }},
      {"record in the game directory", [] {
         PC_FILE* f = pc_fopen_replace("TOP.DAT");
         return f && pc_fputs("new", f) >= 0 && pc_fclose_replace(f, true) == 0;
       }},
      {"rename", [] { return pc_rename("RAVEDE\\A.TXT", "RAVEDE\\B.TXT") == 0; }},
      {"new directory", [] { return pc_mkdir("RAVEDE\\NEU") == 0; }},
      {"settings", [] {
         std::string error;
         return pc_host_save_setting("volume", "40", &error);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const uint64_t before = pc_host_dir_syncs();
    ASSERT_TRUE(c.run());
    EXPECT_EQ(pc_host_dir_syncs() - before, 1u);
  }
  EXPECT_EQ(read_file("MIRDA/MIRDA.SHD"), "new");
  EXPECT_EQ(read_file("RAVEDE/B.TXT"), "a");
}

// Names that differ only in case are one DOS name: a search gives it once, with the size
// of the file that opening it reads (the name written so, else the first in byte order).
TEST_F(Dos, NamesDifferingInCaseAreListedOnceAsTheFileOpened) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
  } cases[] = {
      {"upper, lower and mixed", {{"DEMO.USD", "1"}, {"demo.usd", "22"}, {"Demo.Usd", "333"}}},
      {"lower and mixed", {{"demo.usd", "22"}, {"Demo.Usd", "333"}}},
      {"lower only", {{"demo.usd", "22"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pcfix::remove_tree(host_path("MIRDA/SPIELDAT"));
    mkdirs("MIRDA/SPIELDAT/Sub");
    mkdirs("MIRDA/SPIELDAT/SUB");
    for (const auto& [name, bytes] : c.files) write_file("MIRDA/SPIELDAT/" + name, bytes);
    pc_host_drop_file_cache();
    std::string listed;
    uint32_t size = 0;
    PC_FFBLK ff;
    for (int r = pc_findfirst("MIRDA\\SPIELDAT\\*.*", &ff, 0x10); r == 0; r = pc_findnext(&ff)) {
      listed += std::string(ff.name) + " ";
      if (std::string(ff.name) == "DEMO.USD") size = ff.size;
    }
    EXPECT_EQ(listed, "DEMO.USD SUB ");
    PC_FILE* f = pc_fopen("MIRDA\\SPIELDAT\\DEMO.USD", "rb");
    ASSERT_NE(f, nullptr);
    char buf[8];
    EXPECT_EQ(pc_fread(buf, 1, sizeof buf, f), size);
    pc_fclose(f);
  }
}

// On a file system that keeps whole seconds (ext4 with 128-byte inodes), a file rewritten
// in place at the same size within the second of its read shows the same status: it is
// read again when next opened, and the watch sees the change (also a second one made
// within the same second).
TEST_F(Dos, SameSecondRewritesAreSeenOnWholeSecondTimestamps) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system image needs root";
  const std::string img = dir + "/coarse.img", mnt = dir + "/coarse";
  if (::system(("truncate -s 16M '" + img + "' && mkfs.ext4 -q -F -I 128 '" + img +
                "' >/dev/null 2>&1 && mkdir -p '" + mnt + "' && mount -o loop '" + img + "' '" + mnt +
                "' 2>/dev/null")
                   .c_str()) != 0)
    GTEST_SKIP() << "an ext4 image cannot be mounted here";
  struct Unmount {
    std::string game, mnt;
    ~Unmount() {
      pc_host_set_root(game);  // lets go of the mounted directory's handle
      if (::system(("umount '" + mnt + "' || umount -l '" + mnt + "'").c_str()) != 0) {}
    }
  } unmount{dir, mnt};
  pc_host_set_root(mnt);
  pc_host_set_watch(true);
  const std::string file = mnt + "/P.SHB";
  pcfix::write_host_file(file, "aaaa");
  auto in_place = [&file](const char* bytes) {
    const int fd = open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes, 4, 0), 4);
    close(fd);
  };
  auto contents = [] {
    PC_FILE* f = pc_fopen("P.SHB", "rb");
    if (!f) return std::string("(none)");
    char buf[8];
    const size_t n = pc_fread(buf, 1, sizeof buf, f);
    pc_fclose(f);
    return std::string(buf, n);
  };
  struct stat before, after;
  ASSERT_EQ(contents(), "aaaa");
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  in_place("bbbb");
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  if (before.st_mtim.tv_sec != after.st_mtim.tv_sec || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec)
    GTEST_SKIP() << "the second ended between the writes";
  pc_host_advance_ticks(PC_WATCH_TICKS);
  EXPECT_TRUE(pc_files_changed()) << "the watch saw no change";
  EXPECT_EQ(contents(), "bbbb");
  in_place("cccc");
  bool seen = false;
  for (int i = 0; i < 3 && !seen; ++i) {
    pc_host_advance_ticks(PC_WATCH_TICKS);
    seen = pc_files_changed();
  }
  EXPECT_TRUE(seen) << "the watch saw no second change";
  EXPECT_EQ(contents(), "cccc");
  // Once the change lies further back than the timestamps' grain, the status suffices.
  usleep(2'100'000);
  pc_host_advance_ticks(PC_WATCH_TICKS);
  EXPECT_FALSE(pc_files_changed());
  pc_host_advance_ticks(PC_WATCH_TICKS);
  EXPECT_FALSE(pc_files_changed());
}

// Every name a search gives can be opened under that name; host names that no DOS name
// can spell are left out.
TEST_F(Dos, EveryNameASearchGivesCanBeOpened) {
  const char* const names[] = {"A\x7f.USD", "G.U\x7f", "\x7f", "\xe1\xff.USD", "\xc3\x84.USD", "F.",
                               "H!#$%&'(.)-@", "I^_`{}~.USD", "B\x01.USD", "C .USD", "E..USD",
                               "ABCDEFGHI.USD", "K;L.USD"};
  for (const char* n : names) write_file(std::string("MIRDA/") + n, "x");
  std::string listed;
  PC_FFBLK ff;
  for (int r = pc_findfirst("MIRDA\\*.*", &ff, 0x10); r == 0; r = pc_findnext(&ff)) {
    listed += std::string(ff.name) + " ";
    PC_FILE* f = pc_fopen((std::string("MIRDA\\") + ff.name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << "listed but not opened: " << ff.name;
    if (f) pc_fclose(f);
  }
  EXPECT_EQ(listed, "F. H!#$%&'(.)-@ I^_`{}~.USD \xc3\x84.USD \xe1\xff.USD ");
}
