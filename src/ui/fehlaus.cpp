// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of a report: the error log, the message box, the bottom screen line, as the
// table ausg_steu says for its kind; and the stop for a report that arrives during another.
#include "base/fehler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "data/globals.h"
#include "display/font.h"
#include "display/hret.h"
#include "graphics/vga.h"
#include "platform/pc.h"
#include "ui/warnfeld.h"


namespace {

// The log stream: opened with the first logged report, kept open until the end.
PC_FILE* fehl_fp = nullptr;

constexpr int kAusgabeLen = S_FEHL_AUSGABE_LEN;

// True while the screen is in the graphics mode of the game (video BIOS: get mode).
bool graphik_an() {
  PC_REGS r;
  std::memset(&r, 0, sizeof r);
  r.h.ah = 0x0F;
  pc_int86(0x10, &r);
  return r.h.al == 0x12;
}

// Copies the field of a message string that starts at p into teil; returns the start of
// the next field, or nullptr after the last one.
const char* feld(const char* p, char (&teil)[kAusgabeLen]) {
  const char* e = std::strchr(p, '|');
  size_t n = e ? size_t(e - p) : std::strlen(p);
  if (n >= sizeof teil) n = sizeof teil - 1;
  std::memcpy(teil, p, n);
  teil[n] = '\0';
  return e ? e + 1 : nullptr;
}

// Before graphics mode is on, a message meant for the box is shown the way all messages
// of that time are: the title and the text lines of the message string as lines on
// standard output, then a wait for a key.
void text_meldung(const char* ausgabe) {
  char teil[kAusgabeLen];
  const char* p = feld(ausgabe, teil);
  pc_printf("%s\n", teil);
  int zeilen = 0;
  if (p) {
    p = feld(p, teil);
    zeilen = std::atoi(teil);
  }
  for (int i = 0; i < zeilen && p; ++i) {
    p = feld(p, teil);
    pc_printf("%s\n", teil);
  }
  pc_getch();
}

// Appends the report with date and time to the log file. The log is read on the host, in
// its editors: its text is UTF-8, as that of the print files (the report itself stays
// code page 437 for the screen).
void log_zeile(const char* ausgabe) {
  if (!fehl_fp) fehl_fp = pc_fopen(fehl_dat, "at");
  if (!fehl_fp) return;
  PC_DATE d;
  PC_TIME t;
  pc_getdate(&d);
  pc_gettime(&t);
  pc_fprintf(fehl_fp, "%02d.%02d.%02d %02d:%02d:%02d %s\n", d.day, d.month, d.year, t.hour,
             t.minute, t.second, cp437::to_utf8(ausgabe).c_str());
  // Each line reaches the disk at once, so a later crash keeps the report.
  pc_fflush(fehl_fp);
}

}  // namespace

void s_fehl_ausgabe(int level, const char* ausgabe) {
  ++s_fehl_reg;

  PC_DATE d;
  PC_TIME t;

  // The table is read as ten triples in a row. A kind outside 0-9 is logged only.
  const unsigned char* steu = &ausg_steu[0][0][0];
  unsigned char flag_log = 1, flag_box = 0, flag_zeile = 0;
  if (level >= 0 && level < 10) {
    flag_log = steu[level * 3 + 0];
    flag_box = steu[level * 3 + 1];
    flag_zeile = steu[level * 3 + 2];
  }

  if (s_fehl_leise > 0) {
    // Part of another report's output: to the log alone, as the table allows.
    if (s_fehl_leise == 1 && flag_log == 1) log_zeile(ausgabe);
    --s_fehl_reg;
    return;
  }

  if (s_fehl_reg > 1) {
    // A report arrived while another one was being handled (showing the first one failed,
    // for instance for want of memory): stop here rather than loop.
    pc_getdate(&d);
    pc_gettime(&t);
    pc_printf("%02d.%02d.%02d %02d:%02d:%02d %s\n", d.day, d.month, d.year, t.hour, t.minute,
              t.second, ausgabe);
    pc_printf("%s", "\nZu wenig Arbeitsspeicher (Endlosschleife in s_fehl(..)) !\n"
                    "Programmabbruch !\nBitte eine Taste betätigen !"_cp437.c_str());
    if (fehl_fp) pc_fflush(fehl_fp);
    pc_getch();
    pc_exit(0);
  }

  if (flag_log == 1) log_zeile(ausgabe);

  if (flag_box == 1) {
    if (graphik_an())
      s_warnfeld(ausgabe);
    else
      text_meldung(ausgabe);
  }

  if (flag_zeile == 1) {
    int handle = s_h_ret(-1, 0, 463, b_koor[2], 479);
    GrafPrintf(0, 463, 15, 11, "%s", ausgabe);
    pc_getch();
    if (handle != -1) s_h_ret(handle, 0, 0, 0, 0);
  }

  --s_fehl_reg;
}

void s_fehl_ende() {
  if (fehl_fp) {
    pc_fclose(fehl_fp);
    fehl_fp = nullptr;
  }
}
