// SPDX-License-Identifier: GPL-3.0-or-later
// The host side of the stand-in PC: what the front-ends (window, headless, the test
// fixture) use to drive the devices: input, time, the picture, settings, close request.
// The system's code never includes this header.
//
// Time and idle polls
// -------------------
// The machine time is counted in clocks of the timer chip (1193182 per second); one
// timer tick is 65536 clocks, one frame (vertical retrace period) 1193182/60 clocks.
// In virtual time (the default after pc_host_reset, used by headless runs and tests)
// the time only moves when the program waits:
//   - a read of the time of day that sees the same tick as the previous read advances
//     the time to the next tick when the program polled since that read (an idle
//     keyboard or mouse poll, or a read of 3DAh), or when it is the 32nd same-tick read
//     in a row: a loop that polls and reads the clock once a pass sees every tick, one
//     per pass, none skipped, and reading the clock for a log line costs no time;
//   - a read of 3DAh outside the retrace that sees the same value as the previous read
//     advances the time to the start of the next retrace; inside the retrace a few
//     reads pass before it ends;
//   - keyboard and mouse polls with nothing pending (int 16h 00h/01h with an empty
//     buffer, int 33h 0003h/0005h/0006h/000Bh) count as idle polls; after
//     PC_IDLE_POLLS of them without a clock read in between, the time advances one tick;
//   - writing a DAC block (int 10h 1012h) during the retrace uses that retrace up: the
//     next wait for the retrace waits for the following one.
// Whenever the time advances, the host pump is called with the new time, so scripted
// input arrives at its tick. In real time (pc_host_set_realtime(true)) the same rules
// decide when to wait; the pump then waits for host events until the deadline.
//
// Waiting for input that never comes: when the program waits for input (a blocking key
// read, or idle polls while the mouse pointer is shown, as in every message box and
// dialog) and no input is to come (the input source says so; without one: no pump is
// set), ten minutes of virtual time without input or clock reads raise the close
// request. A game loop (it reads the clock) and real time are never affected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t PC_CLOCK_HZ = 1193182;
inline constexpr int64_t PC_TICK_CLOCKS = 65536;
inline constexpr int PC_IDLE_POLLS = 16;
inline constexpr int PC_SCREEN_W = 640;
inline constexpr int PC_SCREEN_H = 480;

// ---------------------------------------------------------------------------------------
// Set-up
// All devices to their power-on state: text mode 03h, empty key buffer, mouse driver
// present and reset, printers online with file output, no EMS driver, free memory
// 600,000 bytes, virtual time at 0 with the calendar at the current host time, no
// pump, no close request, no close handler. The game directory is kept.
void pc_host_reset();

// The game directory (a host path). DOS paths of the program resolve inside it.
void pc_host_set_root(const std::string& dir);

// The file cache of the DOS layer: a file the program opens for reading is read whole
// once and then served from memory, with the resolution of its path. Every later open
// checks the host file with one stat (device, inode, size, modification and change
// time) and reads it again when another program changed it. Trusted (for a private copy
// of a game directory, which nothing else touches): no check at all, an open of a cached
// file makes no system call, and paths found missing and the names of the directories
// searched are kept as well. The layer's own writes drop what they change (a file
// written, replaced or removed; everything on rename and mkdir). A new game directory
// drops the cache. pc_host_reset drops it and ends the trust, unless the cache is kept.
void pc_host_set_file_cache_trusted(bool trusted);

// A game directory read in place by a program that must not change it (the simulation's
// workers): every file service that would write, create, replace, rename or remove
// refuses as on a read-only disk (errno EROFS), the print files included; reading is as
// always. pc_host_reset ends it.
void pc_host_set_read_only(bool read_only);

// Host settings file "mirda.ini" in the game directory: read it, creating it with
// commented defaults when missing. Applies printer targets and the free-memory figure
// to the devices; window settings are returned for the front-end. Returns false (and a
// message in *error) on a line it cannot read; the defaults stay for that line.
struct PC_HOST_SETTINGS {
  int scale = 0;            // window scale factor 1..8; 0 (auto): the largest that fits
  bool fullscreen = false;
  bool fullscreen_fit = false;   // fullscreen_scale = fit (else whole multiples)
  int window_w = 0, window_h = 0;  // window_size = WxH (0: from the scale)
  bool window_placed = false;    // window_position = X,Y given (else centred)
  int window_x = 0, window_y = 0;
  uint32_t free_memory = 600000;
  int printer_target[2] = {0, 0};  // PC_PRINTER_FILE / PC_PRINTER_LP / PC_PRINTER_OFFLINE
  bool print_utf8 = true;          // print_encoding = utf-8 | cp437
  bool sound = true;        // sound = on | off
  int volume = 80;          // volume = 0..100
};
bool pc_host_load_settings(PC_HOST_SETTINGS* s, std::string* error);
// Sets `key = value` in mirda.ini (the window keeps its last scale and position so):
// the first line that sets the key gets the new value, else a line is added; comments
// and every other line stay as they are. False with a message when it cannot be written.
bool pc_host_save_setting(const std::string& key, const std::string& value, std::string* error);
extern const char* const PC_HOST_SETTINGS_DEFAULT_TEXT;

// ---------------------------------------------------------------------------------------
// Time
void pc_host_set_realtime(bool realtime);
bool pc_host_realtime();
// Sets the calendar to `unix_seconds` (seconds since 1970, UTC) at the current machine
// time; the time of day and the date the program reads are local time of the host's
// time zone. pc_host_reset sets it to the host's clock.
void pc_host_set_epoch(int64_t unix_seconds);
int64_t pc_host_clock();                 // machine time in timer clocks

// The front-end's pump: called when the program waits. `deadline` is the machine time
// (clocks) until which the program has nothing to do. In virtual time the clock has
// already been advanced to `deadline` and the pump must not block; in real time the pump
// handles host events and sleeps until the deadline or the first input event.
// `wait` false: the pump only handles what is pending, without sleeping.
using PcPumpFn = void (*)(int64_t deadline, bool wait);
void pc_host_set_pump(PcPumpFn pump);
// With `waits_only` the pump is called only with `wait` true, when the program waits (a
// pump that brings no input, as a simulation's watchdog of machine time, needs no call
// at every poll). Time and polls behave exactly as without it. pc_host_reset clears it.
void pc_host_set_pump_waits_only(bool waits_only);
// Whether more input is to come (a script not yet played to its end); see the rule for
// input that never comes above. nullptr: more is to come exactly when a pump is set.
void pc_host_set_input_source(bool (*more_to_come)());
// The time of the next wake-up the platform wants in real time (a tick or retrace edge);
// used by the window to sleep.
int64_t pc_host_next_tick_clock();

// ---------------------------------------------------------------------------------------
// Keyboard: one key = scan code and character (CP437). False when the 16-key buffer
// is full (the key is lost, as on the PC).
bool pc_host_push_key(uint8_t scan, uint8_t ch);
int pc_host_keys_waiting();
// Named keys of scripts and the recorder: "Enter", "Esc", "Backspace", "Space", "Tab",
// "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End", "Insert", "Delete",
// "F1".."F10" (case-insensitive), or a single character (CP437 byte). Returns false for
// an unknown name.
bool pc_host_key_by_name(const std::string& name, uint8_t* scan, uint8_t* ch);
// The key of one typed CP437 character (letters, digits, punctuation, umlauts, ß);
// false when no key of the German or US layout gives it.
bool pc_host_key_for_char(uint8_t ch, uint8_t* scan, uint8_t* out_ch);
// The script name of a key (inverse of pc_host_key_by_name; empty when none).
std::string pc_host_key_name(uint8_t scan, uint8_t ch);

// ---------------------------------------------------------------------------------------
// Mouse (host coordinates are screen pixels 0..639, 0..479; the driver clamps them to
// its range). button: 0 left, 1 right, 2 middle.
void pc_host_mouse_move(int x, int y);
void pc_host_mouse_button(int button, bool down);
struct PC_MOUSE_STATE {
  int x, y;
  int buttons;            // bit 0 left, bit 1 right, bit 2 middle
  int show_count;         // 0 = pointer shown, below 0 hidden
  int hot_x, hot_y;
  uint16_t screen_mask[16], cursor_mask[16];
  int x_min, x_max, y_min, y_max;
  uint32_t polls;         // int 33h 0003h calls since reset (the program saw the state)
};
void pc_host_mouse_state(PC_MOUSE_STATE* s);

// ---------------------------------------------------------------------------------------
// Video
// Drawing off: writes to video memory are dropped (reads give what is there); ports,
// DAC, retrace and time behave as always. For simulations that need no picture.
void pc_host_set_drawing(bool on);
// Changes counter of everything that is visible (video memory, palette, DAC, mode, text
// screen, mouse pointer). A front-end presents a frame when it differs from the last.
uint64_t pc_host_picture_generation();
// Presents the picture as 640 x 480 pixels of 0x00RRGGBB, row by row: in mode 12h the
// planes through attribute palette and DAC; in mode 03h the 80 x 25 text screen in the
// stand-in's own 8 x 16 font (rows 40..439). With `pointer`, the mouse pointer (when
// shown) is laid over the colour numbers the way the driver does it.
void pc_host_render(uint32_t* rgb, bool pointer);
// The RGB (0x00RRGGBB) a colour number shows through attribute palette and DAC.
uint32_t pc_host_colour_rgb(int colour);
// The 8 x 16 font of the text screen (256 glyphs, 16 bytes each, bit 7 leftmost).
extern const uint8_t* const pc_font8x16;

// ---------------------------------------------------------------------------------------
// Printer
inline constexpr int PC_PRINTER_FILE = 0;     // append to LPT1.PRN / LPT2.PRN
inline constexpr int PC_PRINTER_LP = 1;       // hand jobs to the host spooler `lp`
inline constexpr int PC_PRINTER_OFFLINE = 2;  // status 28h: I/O error, out of paper
void pc_host_set_printer(int port, int target);
// End every job now (end of program): a collected job goes to the spooler, a print
// file is closed. The end of a job is told through pc_notify ("Gedruckt nach LPT1.PRN").
void pc_host_printer_flush();
// A front-end of its own for the spooler's jobs (the browser offers them as downloads):
// each job, as UTF-8, goes to `fn` instead of the spooler command; false from it counts
// as a job the spooler did not take. nullptr: the command again.
using PcPrintJobFn = bool (*)(const std::string& utf8);
void pc_host_set_print_job(PcPrintJobFn fn);

// ---------------------------------------------------------------------------------------
// Close request and exit
void pc_host_request_close();
// Called by pc_exit before the process ends (the front-end writes its recording, flushes
// the printer). If it is set and returns, the process exits with the status.
using PcExitFn = void (*)(int status);
void pc_host_set_exit_hook(PcExitFn hook);
// Copy of the program's text output to the host's standard output (headless runs).
void pc_host_set_echo_stdout(bool echo);

// Messages of pc_notify, as UTF-8. nullptr (the default after pc_host_reset): dropped.
using PcNotifyFn = void (*)(const std::string& utf8);
void pc_host_set_notify(PcNotifyFn fn);

// ---------------------------------------------------------------------------------------
// Host paths
// The host path a DOS path names, resolved inside the game directory as pc_fopen does;
// for a missing last component its DOS name as written. False when refused or when a
// directory on the way is missing.
bool pc_host_resolve(const char* dos_path, std::string* host_path);
// Whether a DOS path is one the file services take: relative, no drive, no "..", every
// component an 8.3 name (1-8 characters, a dot and up to 3; no blank, control
// character or any of "*+,/:;<=>?[\]|). Every service (open, create, find, remove,
// rename, mkdir) refuses other paths like a missing file.
bool pc_host_dos_path_ok(const char* dos_path);
// The whole of a host file that is a regular file. A FIFO, device or directory is
// refused at once (opened without blocking, then checked) like a file that cannot be
// read: false, errno EINVAL (ENOENT when it is missing). For every host file the
// program reads that does not come through the DOS layer (settings, scripts).
bool pc_host_read_regular(const std::string& host_path, std::string* data);

// ---------------------------------------------------------------------------------------
// One program per game directory
// A program that uses a game directory (mirda, and every mirda-tool verb that writes into
// one) takes its lock first and stops, before touching anything, when another program
// holds it. The lock is an advisory lock (flock) on the hidden file PC_LOCK_FILE in the
// directory, created when missing (a directory that cannot be written and has none is
// locked itself); the kernel drops it when the process ends, so a crash never leaves a
// directory locked. Children started with exec (the print spooler) do not inherit it.
//
// pc_host_lock_dir: true when this process now holds the lock of `dir` (also when it
// held it already). A process holds one lock: locking another directory gives up the
// first. False with one line in *why: "the game directory DIR is in use by another
// program", or what made the directory unusable. Callers print it and exit with 1.
inline constexpr const char* PC_LOCK_FILE = ".mirda.lock";
bool pc_host_lock_dir(const std::string& dir, std::string* why);
void pc_host_unlock_dir();
// Whether a program (another process, or this one) holds the lock of `dir`; writes
// nothing into the directory.
bool pc_host_dir_in_use(const std::string& dir);
// Replacement files a save left behind when it was cut off (the hidden ".NAME.XXXXXX"
// beside the file of pc_fopen_replace, and of print jobs), in the game directory and
// the directories below it (no links followed). Their DOS paths go to *found; with
// `remove` they are deleted, which only the holder of the directory's lock may do (no
// other program then has a save in progress there). Returns how many there were.
// mirda removes them at its start.
int pc_host_leftover_files(const std::string& dir, std::vector<std::string>* found, bool remove);

// ---------------------------------------------------------------------------------------
// Sound
// The mixer runs at PC_SOUND_RATE samples a second, mono, 16 bits. Machine time t
// (clocks) is sample t * PC_SOUND_RATE / PC_CLOCK_HZ of the mixed sound.
inline constexpr int PC_SOUND_RATE = 44100;
// No device (the state after pc_host_reset): the program finds no sound device.
void pc_host_sound_off();
// A device whose sound is mixed in machine time and handed to `sink` in order, without
// gaps, as the program makes sound and at pc_host_sound_flush (headless runs: a WAV file
// of exactly what was played at what machine time).
using PcSoundSinkFn = void (*)(const int16_t* samples, size_t n);
void pc_host_sound_to_sink(PcSoundSinkFn sink);
// Mixes up to the current machine time into the sink (at the end of a run).
void pc_host_sound_flush();
// A device that takes samples in its own time (an audio device's thread calls
// pc_host_sound_pull). A sound the program starts at machine time t begins `latency`
// samples after the sample the device pulled at t, so the spacing of sounds is kept.
void pc_host_sound_to_device(int latency);
void pc_host_sound_pull(int16_t* out, size_t n);  // any thread
// Loudness of the output, 0..100 (mirda.ini `volume`), and the mute switch of the window.
void pc_host_sound_set_volume(int percent);
void pc_host_sound_set_muted(bool muted);
bool pc_host_sound_muted();

// Decoded sound the device holds at most (sounds not playing make way for new ones).
inline constexpr size_t PC_SOUND_BUDGET = size_t(32) << 20;

// Creative Voice files: the decoded sound at the rate, channel count and sample size of
// its first sound block (later blocks of another rate or channel count are converted to
// it); samples 16 bits, interleaved. 8-bit unsigned and 16-bit signed PCM, silence,
// repeat (an endless repeat plays once), marker, text and extended blocks. False with a
// message for a file that cannot be used (damaged, compressed, longer than
// PC_SOUND_MAX_SECONDS).
inline constexpr int PC_SOUND_MAX_SECONDS = 60;
// The reason given for a sound longer than that (the game, check and convert alike).
std::string pc_host_voc_too_long();
struct PC_PCM {
  int rate = 0;
  int channels = 0;
  int bits = 0;  // 8 or 16: the sample size of the first sound block
  std::vector<int16_t> samples;
};
bool pc_host_voc_decode(const uint8_t* data, size_t n, PC_PCM* out, std::string* error);
// A Creative Voice file of one sound block (version 1.20, block 9) holding `pcm`.
std::vector<uint8_t> pc_host_voc_encode(const PC_PCM& pcm);
