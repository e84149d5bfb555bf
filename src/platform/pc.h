// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in PC: the services the system calls, as a DOS program of its kind finds them
// on a VGA PC with a BIOS, a mouse driver, an optional EMS driver and a printer.
//
// This header is what the system's code sees. The host front-ends drive the devices
// through pc_host.h. Everything here is single-threaded.
//
// Polling: every service a program polls in a loop (key waiting, mouse position and
// buttons, the time of day, input status 3DAh) counts as an idle poll when nothing is
// pending; the platform then lets the host pump its events and, when nothing arrives,
// sleeps until the next timer tick, frame or host event (window), or advances virtual
// time (headless). A polling loop never spins a core and never hangs in virtual time.
// The exact rules (pc_host.h has them in full):
//   - a read of the time of day that sees the same tick as the read before waits for
//     the next tick when the program polled in between (keyboard, mouse, 3DAh) or after
//     32 such reads in a row: a loop that polls and reads the clock once a pass sees
//     every tick, one a pass; reading the clock for a log line costs no time;
//   - a read of 3DAh outside the retrace that repeats the value of the read before waits
//     for the start of the next retrace; inside the retrace a few reads pass before it
//     ends; a DAC block write (int 10h 1012h) in a retrace uses that retrace up, so the
//     next wait for the retrace waits for the following frame (one palette a frame);
//   - PC_IDLE_POLLS keyboard or mouse polls without a clock read in between wait for the
//     next tick.
#pragma once

#include "base/cp437.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Software interrupts: register block (the system's global `reg` is one of these).
struct PC_WORDREGS { uint16_t ax, bx, cx, dx, si, di, cflag, flags; };
struct PC_BYTEREGS { uint8_t al, ah, bl, bh, cl, ch, dl, dh; };
struct PC_REGS {
  union {
    PC_WORDREGS x;
    PC_BYTEREGS h;
  };
  // ES:DX (or ES:BX on return of int 21h 35h) as a host pointer: the far buffer of a call
  // (DAC blocks, pointer shapes, EMS device header).
  void* far_buf;
};
inline constexpr uint16_t PC_FLAG_CARRY = 0x0001;
inline constexpr uint16_t PC_FLAG_ZERO = 0x0040;

// Issue software interrupt `intno` with the registers in `r`; results come back in `r`.
// Served: 10h (video BIOS), 16h (keyboard), 17h (printer), 21h (AH=35h get vector only;
// files and time have the functions below), 33h (mouse driver), 67h (EMS driver).
// int 10h: 00h set mode (03h, 12h), 0Fh get mode, 1A00h display combination (BL),
//   1010h/1015h one DAC register, 1012h/1017h DAC block (BX first, CX count, far_buf).
// int 16h AH=00h: waits for a key, AX = scan code << 8 | character. AH=01h: ZF
//   (PC_FLAG_ZERO in x.flags) set when no key waits; else AX = the key, which stays in
//   the buffer. A function key has character 0.
// int 17h AH=00h print AL, 01h initialise, 02h status, DX = port (0 LPT1, 1 LPT2);
//   AH = status: 90h ready; 28h (08h I/O error, 20h out of paper) offline; 01h time-out
//   for a port that does not exist.
// int 21h AH=35h: far_buf = the start (offset 0) of the segment vector AL points into,
//   at least 64 bytes; an installed EMS driver carries "EMMXXXX0" at offset 10 there.
// int 33h: functions 0000h-000Bh; without a driver the registers come back unchanged.
// int 67h: AH = function, status in AH (0 = success); without a driver the registers
//   come back unchanged.
void pc_int86(int intno, PC_REGS* r);

// ---------------------------------------------------------------------------------------
// I/O ports (VGA sequencer 3C4h/3C5h, graphics controller 3CEh/3CFh, attribute
// controller 3C0h/3C1h, input status 1 3DAh, DAC 3C7h/3C8h/3C9h). As on the card: 3C0h
// takes index and data alternately (reading 3DAh puts it back to index); the attribute
// palette registers 00h-0Fh take data only while the index was written with bit 5
// (palette address source) clear, and the screen stays dark until an index with bit 5
// set is written again. 3DAh bit 3 (and bit 0) is set during the vertical retrace.
void pc_outp(uint16_t port, uint8_t value);
uint8_t pc_inp(uint16_t port);
void pc_disable();  // interrupts off (the mouse driver's handler cannot run between)
void pc_enable();   // interrupts on

// ---------------------------------------------------------------------------------------
// Video memory at segment A000h, offsets 0..65535. A write stores the byte into every
// plane selected by the sequencer's map mask (write mode 0, bit mask FFh, no set/reset);
// a read returns the byte of the plane chosen by the read map select register.
void pc_vram_write(uint16_t offset, uint8_t value);
uint8_t pc_vram_read(uint16_t offset);
// The same for n consecutive bytes (offset + n <= 65536).
void pc_vram_write_block(uint16_t offset, const uint8_t* src, size_t n);
void pc_vram_read_block(uint16_t offset, uint8_t* dst, size_t n);
// A rectangle: `lines` lines of n bytes, line l at offset + l * pitch in video memory and
// at src/dst + l * mem_pitch in memory; the same as one block call per line, in order,
// ending at the first line that would reach beyond offset 65535.
void pc_vram_write_rect(uint16_t offset, size_t pitch, const uint8_t* src, size_t mem_pitch,
                        size_t n, size_t lines);
void pc_vram_read_rect(uint16_t offset, size_t pitch, uint8_t* dst, size_t mem_pitch, size_t n,
                       size_t lines);
// False while the host has switched drawing off (a simulation that shows no picture):
// writes to video memory are dropped then, so a drawing routine may skip its plane
// loops after its checks. Not a PC service; always true on a screen.
bool pc_vram_shown();
// Pointer to the start of video memory as the system's `vidram` global (segment A000h);
// not to be dereferenced directly: pass offsets to the functions above.
inline constexpr uint32_t PC_VIDRAM_SEGMENT = 0xA000;

// ---------------------------------------------------------------------------------------
// DOS files. Paths are DOS paths ("MIRDA\\SPIELDAT\\SPIEL1.USD") relative to the game
// directory, matched case-insensitively one component at a time. A path that would leave
// the game directory (absolute, a drive letter, "..", a link pointing outside) is refused
// like a missing file; so is a name that is not 8.3 (1-8 characters, a dot and up to 3),
// in every service including the directory search. Modes as the C runtime: "rb", "r+b", "wb", "w+b", "ab", "a+b",
// also with "t" (no translation is done).
struct PC_FILE;
PC_FILE* pc_fopen(const char* path, const char* mode);
size_t pc_fread(void* buf, size_t size, size_t count, PC_FILE* f);
size_t pc_fwrite(const void* buf, size_t size, size_t count, PC_FILE* f);
int pc_fseek(PC_FILE* f, long offset, int whence);  // SEEK_SET/SEEK_CUR/SEEK_END values
long pc_ftell(PC_FILE* f);
int pc_fflush(PC_FILE* f);
int pc_fclose(PC_FILE* f);  // flushes; 0 on success, EOF (-1) when a write failed
int pc_feof(PC_FILE* f);
int pc_ferror(PC_FILE* f);
int pc_fgetc(PC_FILE* f);
int pc_fputc(int c, PC_FILE* f);
int pc_fputs(const char* s, PC_FILE* f);
// One character of printed text (code page 437) into a print file: in the text of the
// print files (print_encoding of mirda.ini: UTF-8, or the code page 437 byte itself).
int pc_fputc_print(int c, PC_FILE* f);
int pc_fprintf(PC_FILE* f, const char* fmt, ...) __attribute__((format(__printf__, 2, 3)));
CP437_PRINTF_CHECKED(int, pc_fprintf, (PC_FILE* f), (f))
int pc_remove(const char* path);                 // 0 on success
int pc_rename(const char* from, const char* to);  // replaces `to` atomically; 0 on success
int pc_mkdir(const char* path);                   // 0 on success or when it exists

// Writing a record file so that a failure or a crash never destroys the previous one:
// pc_fopen_replace() opens a new file beside `path`; pc_fclose_replace() flushes it to
// disk and puts it in place of `path` (0), or removes it and leaves `path` as it was
// (EOF) when a write failed or `commit` is false.
PC_FILE* pc_fopen_replace(const char* path);
int pc_fclose_replace(PC_FILE* f, bool commit);

// Directory search (DOS find first / find next). Pattern: a directory path and a name
// with * and ? ("MIRDA\\SPIELDAT\\*.USD"). attrib 0 = ordinary files only, 0x10 adds
// directories. Names come back in upper case 8.3 form, in a fixed (sorted) order.
struct PC_FFBLK {
  char name[13];
  uint8_t attrib;     // 0x10 directory, 0x20 archive (ordinary file)
  uint32_t size;      // file length in bytes
  uint16_t ftime;     // DOS time word: hour<<11 | minute<<5 | second/2
  uint16_t fdate;     // DOS date word: (year-1980)<<9 | month<<5 | day
  // search state
  char pattern_[128];
  int attrib_;
  int index_;
  uint32_t search_;   // the listing of this search in the DOS layer
};
int pc_findfirst(const char* pattern, PC_FFBLK* ff, int attrib);  // 0 = found, -1 none
int pc_findnext(PC_FFBLK* ff);                                     // 0 = found, -1 none

// ---------------------------------------------------------------------------------------
// Time. The hundredths of the time of day change only at timer ticks (1193182 / 65536
// = 18.2065 ticks per second). Each read of the time of day is a poll.
struct PC_TIME { uint8_t hour, minute, second, hundredths; };
struct PC_DATE { uint16_t year; uint8_t month, day; };
void pc_gettime(PC_TIME* t);
void pc_getdate(PC_DATE* d);
int32_t pc_time();        // calendar seconds since 1 January 1970
uint32_t pc_ticks();      // timer ticks since start (not a DOS service; for tools and tests)

// ---------------------------------------------------------------------------------------
// Memory: the far heap. The free conventional memory figure starts at the platform's
// setting (600,000 bytes by default) and goes down and up by exactly the bytes
// allocated and freed, so the system's memory tests and shortage paths behave as on the
// PC.
void* pc_farmalloc(uint32_t size);  // nullptr when the figure would go below 0
void* pc_farcalloc(uint32_t count, uint32_t size);
void pc_farfree(void* p);
uint32_t pc_farcoreleft();

// ---------------------------------------------------------------------------------------
// Text mode console: standard output of the program (shown on the 80 x 25 text screen,
// and copied to the host's standard output in headless runs) and a blocking key read.
int pc_printf(const char* fmt, ...) __attribute__((format(__printf__, 1, 2)));
// The same with a literal of the system's texts, its format checked against the values.
template <cp437::Utf8Literal L, class... A>
inline int pc_printf(cp437::Literal<L> fmt, A... werte) {
  static_assert(cp437::printf_check<L, A...>(), "the format does not fit the values given with it");
  if constexpr (sizeof...(A) == 0) {
    static_assert(cp437::ohne_prozent<L>(), "a format without values has no %");
    return pc_printf("%s", static_cast<const char*>(fmt));
  } else {
    return pc_printf(static_cast<const char*>(fmt), cp437::printf_value(werte)...);
  }
}
void pc_puts_raw(const char* s);  // CP437 bytes as they are
int pc_getch();                   // waits for one key, returns its character (0 for a
                                  // function key, whose scan code follows on the next call)
// Text output goes to the 80 x 25 text screen of mode 03h (line feed starts a new line);
// in mode 12h it is drawn into the planes as the BIOS teletype does it (80 x 30 cells of
// 8 x 16, colour 15 on 0, scrolling), without touching the VGA registers.

// ---------------------------------------------------------------------------------------
// Close request: the window was closed, a signal arrived or the script ended. The system
// installs one handler; the first platform wait after the request (pc_getch, int 16h,
// a clock or 3DAh read that has to wait, an idle mouse poll) calls it, once in the run.
// The handler is expected not to return (it ends the program after saving, with
// pc_exit); if it does, or when no handler is set, the keyboard from then on always
// has an Esc key (011Bh) waiting, so the program's own way out can run. A program that
// is still running ten minutes of virtual time after the request is ended (status 3).
bool pc_close_requested();
void pc_set_close_handler(void (*handler)());

// A short message for the person at the machine that must not touch the picture (a
// screenshot written, a print job done, an amount paid out). CP437 text; the front-end
// shows it where the picture stays untouched (the window title for a few seconds, the
// terminal in headless runs). Without a front-end hook it is dropped.
void pc_notify(const char* text);

// Program end through the platform (flushes the host, writes the recording).
[[noreturn]] void pc_exit(int status);

// ---------------------------------------------------------------------------------------
// Sound device: a mixer of PC_SOUND_VOICES voices that plays sounds read from Creative
// Voice files (.VOC: 8-bit unsigned and 16-bit PCM, silence and repeat blocks). Sounds
// start at the machine time of the call, to the sample. Without a device (no sound
// output, sound switched off) nothing is loaded and nothing plays.
inline constexpr int PC_SOUND_VOICES = 12;
bool pc_sound_present();
// The same as a plain flag, set where the device is set up or ended (on the program's
// thread), for a test inline before a call: the machine's sound hooks cost one test each
// when there is no device.
extern bool pc_sound_on;
// Reads a sound file (DOS path). Returns a handle >= 0; -1 when the file is missing
// (silence, not an error); -2 when it cannot be used (one line on the host's log).
int pc_sound_load(const char* path);
// Plays the sound once; a sound that is still playing starts again from its beginning.
void pc_sound_play(int handle);
// Plays the sound in a loop while the program keeps asking for it: a loop that is not
// asked for again within two timer ticks ends (the state it belongs to has ended, or the
// program waits in a dialog). A loop already playing goes on where it is.
void pc_sound_loop(int handle);
// Ends the sound now (one shot or loop).
void pc_sound_stop(int handle);
