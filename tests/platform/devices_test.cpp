// SPDX-License-Identifier: GPL-3.0-or-later
// Printer (int 17h), EMS driver (int 67h and the vector look-up), host settings file.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/pc_fixture.h"

namespace {

// Calls the BIOS printer service: function 0 prints ch, 1 initialises the port, 2 only asks for
// the status. Ports count from 0, so 0 is LPT1. The result is the status byte in AH.
uint8_t lpt(uint8_t ah, uint16_t port, uint8_t ch = 0) {
  PC_REGS r{};
  r.h.ah = ah;
  r.h.al = ch;
  r.x.dx = port;
  pc_int86(0x17, &r);
  return r.h.ah;
}

// Returns the whole register block, because the EMS functions answer in different registers: the
// status in AH, but page counts in BX and DX, a new handle in DX and the version in AL.
PC_REGS ems(uint8_t ah, uint16_t bx = 0, uint16_t dx = 0, uint8_t al = 0) {
  PC_REGS r{};
  r.h.ah = ah;
  r.h.al = al;
  r.x.bx = bx;
  r.x.dx = dx;
  pc_int86(0x67, &r);
  return r;
}

// Detects the driver as DOS programs do: function 35h fetches the vector of int 67h, and a device
// driver header in that segment holds its name at offset 10. The null test must come first, since
// without a driver there may be nothing to compare.
bool driver_name_found() {
  PC_REGS r{};
  r.x.ax = 0x3567;
  pc_int86(0x21, &r);
  return r.far_buf && std::memcmp(static_cast<uint8_t*>(r.far_buf) + 10, "EMMXXXX0", 8) == 0;
}

}  // namespace

class Printer : public PcFixture {};

TEST_F(Printer, StatusPrintingToTheFileAndOffline) {
  // 0x90 is the ready status: 0x80 for not busy plus 0x10 for selected.
  EXPECT_EQ(lpt(2, 0), 0x90);
  EXPECT_EQ(lpt(1, 1), 0x90);
  for (char c : std::string("ab\n\f")) EXPECT_EQ(lpt(0, 0, uint8_t(c)), 0x90);
  // The character for LPT2 falls between two for LPT1; each port collects its own job, so LPT1
  // still ends up with one unbroken text.
  lpt(0, 1, 'z');
  lpt(0, 0, 'c');
  pc_host_printer_flush();  // the end of the jobs
  EXPECT_EQ(read_file("LPT1.PRN"), "ab\n\fc");
  EXPECT_EQ(read_file("LPT2.PRN"), "z");
  pc_host_set_printer_online(0, false);
  for (uint8_t fn : {0, 1, 2}) {
    uint8_t st = lpt(fn, 0, 'x');
    EXPECT_TRUE(st & 0x08) << int(fn);
    EXPECT_TRUE(st & 0x20) << int(fn);
  }
  EXPECT_EQ(read_file("LPT1.PRN"), "ab\n\fc") << "nothing printed while offline";
  EXPECT_EQ(lpt(2, 1), 0x90) << "the other port stays ready";
  EXPECT_TRUE(lpt(2, 2) & 0x01) << "LPT3 does not exist";
  pc_host_set_printer(1, PC_PRINTER_OFFLINE);
  // 0x28 is out of paper (0x20) plus I/O error (0x08), with the ready bits 0x90 gone.
  EXPECT_EQ(lpt(2, 1), 0x28);
}

TEST_F(Printer, SpooledJobsGoToTheSpoolerAsOneJob) {
  // A spooler of our own: appends its input and its arguments to files.
  std::string spool = host_path("spool.sh");
  // The script writes one line of arguments per run and closes each input with END, so both the
  // number of runs and the job boundaries can be read back.
  pcfix::write_host_file(spool, "#!/bin/sh\necho \"$@\" >> " + host_path("args") + "\ncat >> " +
                                    host_path("jobs") + "\necho END >> " + host_path("jobs") + "\n");
  chmod(spool.c_str(), 0755);
  pc_host_set_spooler(spool);
  pc_host_set_printer(0, PC_PRINTER_LP);
  // Initialising with nothing collected must not start the spooler; an empty job would show up
  // below as an extra END and a second line of arguments.
  lpt(1, 0);
  for (unsigned char c : std::string("Gr\x81\xE1 \f")) lpt(0, 0, c);
  EXPECT_EQ(read_file("jobs"), "") << "the job is collected";
  // At the PC's 18.2 ticks a second, 20 ticks are about 1.1 seconds, still inside the two-second
  // wait; the next 30 bring the total to about 2.7 seconds and end the job.
  ticks(20);
  EXPECT_EQ(read_file("jobs"), "");
  ticks(30);  // two seconds after the form feed
  EXPECT_EQ(read_file("jobs"), "Grüß \fEND\n");
  EXPECT_EQ(read_file("args"), "-s -t TALVO-MIRDA\n");
  lpt(0, 0, 'x');
  lpt(1, 0);  // initialising ends the job
  EXPECT_EQ(read_file("jobs"), "Grüß \fEND\nxEND\n");
  lpt(0, 0, 'y');
  pc_host_printer_flush();  // program end
  EXPECT_EQ(read_file("jobs"), "Grüß \fEND\nxEND\nyEND\n");
  EXPECT_FALSE(exists("LPT1.PRN"));
}

// Collects the messages with a bar after each, so one comparison checks their text, number and
// order. It outlives a test, so each user clears it first.
std::string g_told;
void tell(const std::string& utf8) { g_told += utf8 + "|"; }

// A job reaches its print file in one piece at its end (initialisation, two seconds
// without a character, program end), as UTF-8 unless the settings say cp437, and its
// end is told.
TEST_F(Printer, AJobIsAppendedInOnePieceInTheChosenEncodingAndItsEndIsTold) {
  g_told.clear();
  pc_host_set_notify(tell);
  write_file("LPT1.PRN", "alt\n");
  for (uint8_t c : std::string("Gr\x81\xE1 x")) lpt(0, 0, c);
  EXPECT_EQ(read_file("LPT1.PRN"), "alt\n") << "nothing before the job's end";
  EXPECT_EQ(g_told, "");
  lpt(1, 0);  // initialising ends the job
  EXPECT_EQ(g_told, "Gedruckt nach LPT1.PRN|");
  EXPECT_EQ(read_file("LPT1.PRN"), "alt\nGr\xC3\xBC\xC3\x9F x");
  pc_host_set_print_utf8(false);
  lpt(0, 0, 0x81);
  ticks(40);  // two seconds without a character end the job too
  EXPECT_EQ(g_told, "Gedruckt nach LPT1.PRN|Gedruckt nach LPT1.PRN|");
  EXPECT_EQ(read_file("LPT1.PRN"), "alt\nGr\xC3\xBC\xC3\x9F x\x81");
  lpt(0, 1, 'z');
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT2.PRN"), "z");
  EXPECT_EQ(g_told, "Gedruckt nach LPT1.PRN|Gedruckt nach LPT1.PRN|Gedruckt nach LPT2.PRN|");
  // Jobs on both ports: the one ended first leaves the other to end by its time.
  g_told.clear();
  lpt(0, 0, 'p');
  lpt(0, 1, 'q');
  lpt(1, 1);
  EXPECT_EQ(g_told, "Gedruckt nach LPT2.PRN|");
  ticks(40);
  EXPECT_EQ(g_told, "Gedruckt nach LPT2.PRN|Gedruckt nach LPT1.PRN|");
  EXPECT_EQ(read_file("LPT1.PRN"), "alt\nGr\xC3\xBC\xC3\x9F x\x81p");
}

// Writes never follow a link: a print file, a log or any file opened for writing that is
// a link, lies behind one, or has a second hard link outside is refused.
TEST_F(Printer, WritesRefuseLinksAndHardLinks) {
  const std::string outside = pcfix::make_temp_dir();
  const std::string victim = outside + "/victim";
  pcfix::write_host_file(victim, "");
  write_file("MIRDA/X.TXT", "x");
  ASSERT_EQ(link(victim.c_str(), host_path("LPT1.PRN").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), host_path("LPT2.PRN").c_str()), 0);
  ASSERT_EQ(link(victim.c_str(), host_path("MIRDA/HART.LOG").c_str()), 0);
  // This link stays inside the game directory. Writing through it is refused all the same, both to
  // the existing X.TXT and to NEU.TXT, which would have to be created.
  ASSERT_EQ(symlink("MIRDA", host_path("INNEN").c_str()), 0);
  lpt(0, 0, 'a');
  lpt(0, 1, 'a');
  for (const char* p : {"LPT1.PRN", "LPT2.PRN", "MIRDA\\HART.LOG", "INNEN\\X.TXT", "INNEN\\NEU.TXT"})
    for (const char* m : {"ab", "at", "wb", "r+b", "w+b"})
      EXPECT_EQ(pc_fopen(p, m), nullptr) << p << " " << m;
  PC_FILE* f = pc_fopen("INNEN\\X.TXT", "rb");  // reading still follows a link inside
  EXPECT_NE(f, nullptr);
  pc_fclose(f);
  g_told.clear();
  // The hook can be set this late because the print files are only opened when the flush ends the
  // jobs, so the failures are told then.
  pc_host_set_notify(tell);
  pc_host_printer_flush();
  EXPECT_EQ(g_told, "Druck nach LPT1.PRN fehlgeschlagen|Druck nach LPT2.PRN fehlgeschlagen|");
  EXPECT_EQ(pcfix::read_host_file(victim), "");
  EXPECT_EQ(read_file("MIRDA/X.TXT"), "x");
  pcfix::remove_tree(outside);
}

// A second process swaps the print file for a link out (symbolic and hard) and back,
// again and again, while jobs are printed: nothing reaches the file outside.
TEST_F(Printer, ASecondProcessSwappingThePrintFileGetsNothingOut) {
  const std::string outside = pcfix::make_temp_dir();
  const std::string victim = outside + "/victim";
  pcfix::write_host_file(victim, "");
  const std::string prn = host_path("LPT1.PRN"), tmp = host_path("swap.tmp");
  pid_t pid = fork();
  // This has to stop the test: with a pid of -1, the kill below would signal every process the
  // user may signal.
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (int i = 0;; ++i) {
      // symlink, link and the exclusive open all fail on an existing name, so the leftover of the
      // last round goes first.
      unlink(tmp.c_str());
      int k = i % 3;
      bool made = k == 0 ? symlink(victim.c_str(), tmp.c_str()) == 0
                : k == 1 ? link(victim.c_str(), tmp.c_str()) == 0
                         : [&] {
                             int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                             return fd >= 0 && close(fd) == 0;
                           }();
      // rename replaces the print file in one step, so a job can meet a symbolic link, a hard link
      // or a plain file, but no gap between them.
      if (made) rename(tmp.c_str(), prn.c_str());
    }
  }
  // Only the parent gets here, as the child's loop has no exit. Initialising after each short text
  // makes every round a job of its own, with its own opening of the print file. Whether a job
  // succeeds is left open; only the outside file counts.
  for (int job = 0; job < 1000; ++job) {
    lpt(0, 0, 'j');
    lpt(0, 0, '\n');
    lpt(1, 0);
  }
  kill(pid, SIGKILL);
  // Waiting for the child's end ensures that it changes nothing more while the result is read and
  // the directory removed.
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(pcfix::read_host_file(victim), "");
  pcfix::remove_tree(outside);
}

// A job never reads the print file into the process: a print file of 60 MB takes a job
// in a process that may use 48 MB of address space more than it has (its old text is
// copied by the kernel), one of 64 MB or more goes aside as LPT1.ALT first (the job
// starts a new file), and a job the disk has no room for leaves the file as it was.
TEST_F(Printer, AJobNeverReadsThePrintFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not go with the sanitizer's shadow memory";
#endif
  struct Case {
    const char* what;
    off_t before_size;  // the print file before the job
    rlim_t file_limit;  // largest file the process may write (RLIM_INFINITY: no limit)
    bool printed;
    bool aside;         // the old file went aside as LPT1.ALT
  } cases[] = {
      {"60 MB print file", off_t(60) << 20, RLIM_INFINITY, true, false},
      {"64 MB print file", off_t(64) << 20, RLIM_INFINITY, true, true},
      {"no room for the job", 1000, 1003, false, false},
  };
  const std::string prn = host_path("LPT1.PRN"), old = host_path("LPT1.ALT");
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    ::unlink(prn.c_str());
    ::unlink(old.c_str());
    {
      // Text, not holes: the copy has to move every byte.
      std::string block(1 << 20, 'x');
      int fd = ::open(prn.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      for (off_t n = 0; n < f.before_size; n += off_t(block.size()))
        ASSERT_GT(::write(fd, block.data(), size_t(std::min<off_t>(f.before_size - n, off_t(block.size())))), 0);
      ::close(fd);
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct rusage ru;
      getrusage(RUSAGE_SELF, &ru);
      // The address space in use now and 48 MB more: not room for the file's text.
      FILE* vm = std::fopen("/proc/self/statm", "r");
      unsigned long pages = 0;
      if (!vm || std::fscanf(vm, "%lu", &pages) != 1) _exit(7);
      std::fclose(vm);
      const rlim_t as = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(48) << 20);
      struct rlimit ra{as, as};
      setrlimit(RLIMIT_AS, &ra);
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit fs{f.file_limit, f.file_limit};
      setrlimit(RLIMIT_FSIZE, &fs);
      g_told.clear();
      pc_host_set_notify(tell);
      for (char c : std::string("Auftrag\n")) lpt(0, 0, uint8_t(c));
      lpt(1, 0);
      _exit(g_told == (f.printed ? "Gedruckt nach LPT1.PRN|" : "Druck nach LPT1.PRN fehlgeschlagen|") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat st;
    ASSERT_EQ(::stat(prn.c_str(), &st), 0);
    const off_t fresh = f.aside ? 0 : f.before_size;
    EXPECT_EQ(st.st_size, fresh + (f.printed ? 8 : 0));
    EXPECT_EQ(::stat(old.c_str(), &st) == 0 && st.st_size == f.before_size, f.aside);
    if (f.printed) {
      int fd = ::open(prn.c_str(), O_RDONLY);
      char end_pos[8];
      ASSERT_EQ(::pread(fd, end_pos, 8, fresh), 8);
      ::close(fd);
      EXPECT_EQ(std::string(end_pos, 8), "Auftrag\n");
    }
  }
  ::unlink(prn.c_str());
  ::unlink(old.c_str());
}

TEST_F(Printer, AJobTheSpoolerRefusesLandsInThePortFile) {
  pc_host_set_spooler(host_path("no-such-spooler"));
  pc_host_set_printer(1, PC_PRINTER_LP);
  lpt(0, 1, 'q');
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT2.PRN"), "q");
}

std::vector<std::string> g_jobs;
bool g_take_jobs = true;
// Records the job even when it then refuses it, so g_jobs counts offers, not acceptances.
bool take_job(const std::string& utf8) {
  g_jobs.push_back(utf8);
  return g_take_jobs;
}

TEST_F(Printer, AFrontEndOfItsOwnGetsEachJobAsUtf8) {
  g_jobs.clear();
  g_take_jobs = true;
  g_told.clear();
  pc_host_set_notify(tell);
  pc_host_set_print_job(take_job);
  pc_host_set_spooler(host_path("no-such-spooler"));
  pc_host_set_printer(0, PC_PRINTER_LP);
  for (unsigned char c : std::string("Gr\x81\xE1\n")) lpt(0, 0, c);
  EXPECT_TRUE(g_jobs.empty()) << "the job is collected";
  lpt(1, 0);
  ASSERT_EQ(g_jobs.size(), 1u);
  EXPECT_EQ(g_jobs[0], "Grüß\n");
  EXPECT_EQ(g_told, "Druck als Datei angeboten (LPT1)|") << "no spooler was asked";
  g_take_jobs = false;  // refused: the port's file, as for the spooler
  lpt(0, 0, 'x');
  pc_host_printer_flush();
  EXPECT_EQ(g_jobs.size(), 2u);
  EXPECT_EQ(read_file("LPT1.PRN"), "x");
  pc_host_reset();  // the command again
  pc_host_set_spooler(host_path("no-such-spooler"));
  pc_host_set_printer(0, PC_PRINTER_LP);
  lpt(0, 0, 'y');
  pc_host_printer_flush();
  EXPECT_EQ(g_jobs.size(), 2u);
  EXPECT_EQ(read_file("LPT1.PRN"), "xy");
}

class Ems : public PcFixture {};

TEST_F(Ems, NoDriverByDefault) {
  EXPECT_FALSE(driver_name_found());
  PC_REGS r = ems(0x46);
  // A driver would have put a status in AH; finding the function number still there shows that
  // nothing answered.
  EXPECT_EQ(r.h.ah, 0x46) << "registers unchanged";
}

TEST_F(Ems, StandInDriverPagesHandlesAndErrors) {
  pc_host_ems_install(64);
  EXPECT_TRUE(driver_name_found());
  PC_REGS r = ems(0x46);
  EXPECT_EQ(r.h.ah, 0);
  // The version is in BCD, so 0x40 means 4.0.
  EXPECT_EQ(r.h.al, 0x40);
  r = ems(0x41);
  EXPECT_EQ(r.h.ah, 0);
  EXPECT_EQ(r.x.bx, 0xE000);
  r = ems(0x42);
  EXPECT_EQ(r.x.dx, 64);
  EXPECT_EQ(r.x.bx, 64);
  r = ems(0x43, 40);
  ASSERT_EQ(r.h.ah, 0);
  uint16_t h = r.x.dx;
  EXPECT_EQ(ems(0x42).x.bx, 24);
  // With 64 pages in total and 24 left, each request fails for its own reason: 0 pages is no valid
  // request, 65 exceeds the total, and 25 fits the total but not what is free.
  struct { uint16_t pages; uint8_t status; } alloc[] = {{0, 0x89}, {65, 0x87}, {25, 0x88}};
  for (auto a : alloc) EXPECT_EQ(ems(0x43, a.pages).h.ah, a.status) << a.pages;
  // Logical page 39 is the last of the handle's 40, and 3 is the last of the four physical pages;
  // the next two calls go one past each limit.
  EXPECT_EQ(ems(0x44, 39, h, 3).h.ah, 0);
  EXPECT_EQ(ems(0x44, 40, h, 0).h.ah, 0x8A);
  EXPECT_EQ(ems(0x44, 0, h, 4).h.ah, 0x8B);
  // A page map can be restored only after a save, and a handle holds one saved map at a time, so
  // the order of these four calls decides their results.
  EXPECT_EQ(ems(0x48, 0, h).h.ah, 0x8E);
  EXPECT_EQ(ems(0x47, 0, h).h.ah, 0);
  EXPECT_EQ(ems(0x47, 0, h).h.ah, 0x8D);
  EXPECT_EQ(ems(0x48, 0, h).h.ah, 0);
  EXPECT_EQ(ems(0x45, 0, h).h.ah, 0);
  EXPECT_EQ(ems(0x45, 0, h).h.ah, 0x83);
  EXPECT_EQ(ems(0x42).x.bx, 64);
  // An injected status stays until it is cleared with 0, hence the same failure twice.
  pc_host_ems_inject(0x43, 0x85);
  EXPECT_EQ(ems(0x43, 1).h.ah, 0x85);
  EXPECT_EQ(ems(0x43, 1).h.ah, 0x85);
  pc_host_ems_inject(0x43, 0);
  EXPECT_EQ(ems(0x43, 1).h.ah, 0);
  pc_host_ems_set_version(0x32);
  EXPECT_EQ(ems(0x46).h.al, 0x32);
  pc_host_ems_install(-1);
  EXPECT_FALSE(driver_name_found());
}

class Settings : public PcFixture {};

TEST_F(Settings, CreatedWithCommentedDefaultsOnFirstRun) {
  PC_HOST_SETTINGS s;
  std::string err;
  ASSERT_TRUE(pc_host_load_settings(&s, &err)) << err;
  EXPECT_EQ(read_file("mirda.ini"), PC_HOST_SETTINGS_DEFAULT_TEXT);
  EXPECT_EQ(s.scale, 0);  // auto: the largest that fits the screen
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.free_memory, 600000u);
  EXPECT_EQ(s.printer_target[0], PC_PRINTER_FILE);
}

TEST_F(Settings, ValuesAreAppliedAndABadLineIsNamed) {
  write_file("mirda.ini", "# mine\nscale = 3\nFullscreen=yes\nlpt2 = offline  # no paper\n"
                          "free_memory = 284999\nlpt1 = printer\n");
  PC_HOST_SETTINGS s;
  std::string err;
  EXPECT_FALSE(pc_host_load_settings(&s, &err));
  pc_host_apply_settings(s);
  EXPECT_NE(err.find("line 6"), std::string::npos) << err;
  EXPECT_EQ(s.scale, 3);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.printer_target[0], PC_PRINTER_FILE);
  EXPECT_EQ(s.printer_target[1], PC_PRINTER_OFFLINE);
  EXPECT_EQ(pc_farcoreleft(), 284999u);
  EXPECT_EQ(lpt(2, 1), 0x28);
}

TEST_F(Settings, PrintEncodingAndAFifoInPlaceOfTheFile) {
  write_file("mirda.ini", "print_encoding = cp437\n");
  PC_HOST_SETTINGS s;
  std::string err;
  ASSERT_TRUE(pc_host_load_settings(&s, &err)) << err;
  pc_host_apply_settings(s);
  EXPECT_FALSE(s.print_utf8);
  lpt(0, 0, 0x81);
  pc_host_printer_flush();
  EXPECT_EQ(read_file("LPT1.PRN"), "\x81");
  write_file("mirda.ini", "print_encoding = latin1\n");
  EXPECT_FALSE(pc_host_load_settings(&s, &err));
  EXPECT_TRUE(s.print_utf8) << "the default stays";

  // A FIFO named mirda.ini is refused at once, like a file that cannot be read.
  unlink(host_path("mirda.ini").c_str());
  ASSERT_EQ(mkfifo(host_path("mirda.ini").c_str(), 0644), 0);
  EXPECT_TRUE(pc_host_load_settings(&s, &err)) << err;
  EXPECT_EQ(s.scale, PC_HOST_SETTINGS().scale);
  EXPECT_FALSE(pc_host_save_setting("scale", "3", &err)) << "a FIFO is not replaced";
  struct stat st;
  ASSERT_EQ(lstat(host_path("mirda.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it is";
}

// The window's settings are saved through a hidden new file made beneath the game
// directory's handle and renamed over mirda.ini: a link that another program put under
// the old temporary name is replaced, and the file it leads to is never written; a link
// named mirda.ini that leads out of the game directory is refused like a missing file.
TEST_F(Settings, SavingNeverWritesThroughALink) {
  const std::string outside = pcfix::make_temp_dir();
  const std::string victim = outside + "/victim";
  struct Case {
    const char* what;
    const char* name;  // in the game directory
    bool hard;
    bool saved;
  } cases[] = {
      {"hard link named mirda.ini.neu", "mirda.ini.neu", true, true},
      {"symbolic link named mirda.ini.neu", "mirda.ini.neu", false, true},
      {"symbolic link named mirda.ini", "mirda.ini", false, false},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    ASSERT_TRUE(pcfix::write_host_file(victim, "unberuehrt\n"));
    ::unlink(host_path("mirda.ini").c_str());
    ::unlink(host_path("mirda.ini.neu").c_str());
    if (std::string(f.name) != "mirda.ini") write_file("mirda.ini", "scale = 2\n");
    ASSERT_EQ(f.hard ? link(victim.c_str(), host_path(f.name).c_str())
                     : symlink(victim.c_str(), host_path(f.name).c_str()),
              0);
    std::string err;
    EXPECT_EQ(pc_host_save_setting("scale", "3", &err), f.saved) << err;
    EXPECT_EQ(pcfix::read_host_file(victim), "unberuehrt\n");
    struct stat st;
    ASSERT_EQ(lstat(host_path("mirda.ini").c_str(), &st), 0);
    EXPECT_EQ(S_ISREG(st.st_mode), f.saved);
    if (f.saved) {
      EXPECT_NE(read_file("mirda.ini").find("scale = 3"), std::string::npos);
    }
  }
  pcfix::remove_tree(outside);
}

class Notify : public PcFixture {};

std::string g_notified;
void record_notify(const std::string& utf8) { g_notified += utf8 + "|"; }

TEST_F(Notify, MessagesReachTheHookAsUtf8AndResetDropsTheHook) {
  g_notified.clear();
  pc_notify("dropped without a hook");
  pc_host_set_notify(record_notify);
  pc_notify("Gedruckt nach LPT1.PRN");
  // The literal is split because a hex escape takes in every hex digit that follows, and "be"
  // would be read as part of it.
  pc_notify("\x81" "ber");  // CP437 u-umlaut
  EXPECT_EQ(g_notified, "Gedruckt nach LPT1.PRN|\xC3\xBC" "ber|");
  PC_REGS r{};
  r.x.ax = 0x0003;  // the program's switch to text mode keeps the front-end's hook
  pc_int86(0x10, &r);
  pc_notify("Text");
  EXPECT_EQ(g_notified, "Gedruckt nach LPT1.PRN|\xC3\xBC" "ber|Text|");
  pc_host_reset();
  pc_notify("after reset");
  // The text is unchanged from before the reset, so the last message reached no hook.
  EXPECT_EQ(g_notified, "Gedruckt nach LPT1.PRN|\xC3\xBC" "ber|Text|");
}
