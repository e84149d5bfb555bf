// SPDX-License-Identifier: GPL-3.0-or-later
// The front-end seam of the stand-in PC: what a front-end (the window, headless runs, the
// browser page, a simulation worker, a fuzz target, the test fixture) hands the platform
// to run the program, and the services it uses while the program runs: input, time, the
// picture, settings, sound, the game directory's lock. The system's code never includes
// this header; tests and benchmarks look inside the devices with platform/pc_probe.h.
//
// The life of a run
// -----------------
// A front-end is one record, PcFrontEnd: its game directory and how its files are cached,
// the host settings it read, and what the platform calls while the program runs (pump,
// notify, input source, print-job sink, exit hook) with the sound device, clock mode and
// echo. Every front-end runs the program the same way:
//   1. Before the run the front-end takes what is its own: the command line, the game
//      directory's lock (pc_host_lock_dir), the settings (pc_host_set_root,
//      pc_host_load_settings), its window and audio device, its input script.
//   2. pc_run(fe, program, argc, argv) = pc_run_begin(fe), program(argc, argv),
//      pc_run_end(status). pc_run_begin puts every device to its power-on state
//      (pc_host_reset), sets the game directory with its file cache (and read-only
//      when asked), applies the settings (printer targets, print encoding, free
//      memory), sets the calendar, the clock mode and drawing, and installs the
//      front-end: notify, print-job sink, echo, sound device, pump, input source, exit
//      hook. Machine time is 0 now.
//   3. The program runs. Whenever it waits, the platform moves machine time (virtual)
//      or sleeps (real) and calls the pump, which brings input and presents the
//      picture; a close request (pc_host_request_close) makes the program end as a
//      regular end would.
//   4. The run ends once, in one of two ways: the program returns its status, and
//      pc_run returns it after pc_run_end; or the program calls pc_exit, which flushes
//      the printers, calls pc_run_end and ends the process. pc_run_end calls the exit
//      hook with the status (the front-end's own end: its recording, its window, its
//      sound file) and then takes the pump, notify and input source away.
// The fixture, the fuzz targets and the simulation worker, which call the system's
// routines instead of a program's main, call pc_run_begin (and pc_run_end) themselves.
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
// The front-end record

// The front-end's pump: called when the program waits. `deadline` is the machine time
// (clocks) until which the program has nothing to do. In virtual time the clock has
// already been advanced to `deadline` and the pump must not block; in real time the pump
// handles host events and sleeps until the deadline or the first input event.
// `wait` false: the pump only handles what is pending, without sleeping.
using PcPumpFn = void (*)(int64_t deadline, bool wait);
// Messages of pc_notify, as UTF-8 (the window shows them in its title).
using PcNotifyFn = void (*)(const std::string& utf8);
// A print job of the spooler, as UTF-8; false counts as a job the spooler did not take.
using PcPrintJobFn = bool (*)(const std::string& utf8);
// The end of the run with the program's status (see "The life of a run").
using PcExitFn = void (*)(int status);
// Mixed sound in machine time, in order and without gaps.
using PcSoundSinkFn = void (*)(const int16_t* samples, size_t n);

// The file cache of the DOS layer: a file the program opens for reading is read whole
// once and then served from memory, with the resolution of its path.
enum PcFileCache {
  // Every later open checks the host file with one stat (device, inode, size,
  // modification and change time) and reads it again when another program changed it.
  // A file changed within two seconds of its read (the timestamp granularity of some
  // file systems, where a change in the same second would not show) is read again on
  // its next open in any case.
  PC_FILES_CHECKED,
  // No check at all (a private copy of a game directory, which nothing else touches):
  // an open of a cached file makes no system call, and paths found missing and the
  // names of the directories searched are kept as well.
  PC_FILES_TRUSTED,
  // Trusted, and kept from one run to the next in the same directory (a process that
  // owns its game directory alone and runs in it again and again); whoever changes its
  // files from outside the layer says so (pc_host_file_changed in platform/pc_probe.h).
  PC_FILES_KEPT,
};
// In every mode the layer's own writes drop what they change (a file written, replaced
// or removed; everything on rename and mkdir), and another game directory drops it all.

// The sound device of a run. The mixer runs at PC_SOUND_RATE samples a second, mono, 16
// bits; machine time t (clocks) is sample t * PC_SOUND_RATE / PC_CLOCK_HZ.
inline constexpr int PC_SOUND_RATE = 44100;
enum PcSoundOut {
  PC_SOUND_NONE,    // the program finds no sound device
  // Mixed in machine time and handed to `sink` as the program makes sound and at
  // pc_host_sound_flush (headless runs: a WAV file of exactly what was played when).
  PC_SOUND_SINK,
  // An audio device that takes samples in its own time with pc_host_sound_pull. A sound
  // the program starts at machine time t begins `latency` samples after the sample the
  // device pulled at t, so the spacing of sounds is kept.
  PC_SOUND_DEVICE,
};
struct PcSound {
  PcSoundOut out = PC_SOUND_NONE;
  PcSoundSinkFn sink = nullptr;  // PC_SOUND_SINK
  int latency = 0;               // PC_SOUND_DEVICE, in samples
  int volume = 100;              // 0..100 (mirda.ini `volume`)
};

// The calendar of a run: the host's clock at the start, or a fixed time.
inline constexpr int64_t PC_EPOCH_HOST = INT64_MIN;

struct PC_HOST_SETTINGS;

struct PcFrontEnd {
  // The game directory (a host path; DOS paths of the program resolve inside it), its
  // file cache, and the host settings the devices take (printer targets, print
  // encoding, free memory; nullptr: the power-on state).
  std::string dir;
  PcFileCache files = PC_FILES_CHECKED;
  // A game directory read in place by a program that must not change it (the
  // simulation's workers): every file service that would write, create, replace, rename
  // or remove refuses as on a read-only disk (errno EROFS), the print files included;
  // reading is as always.
  bool read_only = false;
  const PC_HOST_SETTINGS* settings = nullptr;
  // Called when the program waits. `pump_waits_only`: only with `wait` true (a pump that
  // brings no input, as a simulation's watchdog of machine time, needs no call at every
  // poll); time and polls behave exactly as without it.
  PcPumpFn pump = nullptr;
  bool pump_waits_only = false;
  // Whether more input is to come (a script not yet played to its end); see the rule
  // for input that never comes above. nullptr: more is to come exactly when a pump is set.
  bool (*input_source)() = nullptr;
  PcNotifyFn notify = nullptr;        // nullptr: messages are dropped
  PcPrintJobFn print_job = nullptr;   // nullptr: the spooler command (`lp`)
  PcExitFn exit_hook = nullptr;       // the front-end's own end
  PcSound sound;
  // Clock mode: virtual time (headless runs, tests) or real time (window, browser), and
  // the calendar at machine time 0 (seconds since 1970, UTC; the time of day and date
  // the program reads are local time of the host's time zone).
  bool realtime = false;
  int64_t epoch = PC_EPOCH_HOST;
  // A copy of the program's text output on the host's standard output (headless runs).
  bool echo = false;
  // Drawing off: writes to video memory are dropped (reads give what is there); ports,
  // DAC, retrace and time behave as always. For simulations that need no picture.
  bool drawing = true;
  // Follow the game directory's files: a file the program read that changes from
  // outside is noticed while the program runs (pc_files_changed in platform/pc_watch.h),
  // and the game reloads its pictures and colour table from it.
  bool watch = false;
};

// The run (see "The life of a run").
int pc_run(const PcFrontEnd& fe, int (*program)(int, char**), int argc, char** argv);
void pc_run_begin(const PcFrontEnd& fe);
void pc_run_end(int status);

// ---------------------------------------------------------------------------------------
// Set-up without a run
// All devices to their power-on state: text mode 03h, empty key buffer, mouse driver
// present and reset, printers online with file output, no EMS driver, free memory
// 600,000 bytes, no sound device, virtual time at 0 with the calendar at the current
// host time, no front-end, no close request, no close handler. The game directory is
// kept. (A tool that only reads and writes a game directory's files through the DOS
// layer calls it and pc_host_set_root.)
void pc_host_reset();
// Whether the layer follows the game directory's files (PcFrontEnd::watch; pc_host_reset
// turns it off).
void pc_host_set_watch(bool on);

// ---------------------------------------------------------------------------------------
// Game directory and host settings
// The game directory (a host path) outside a run: where a front-end reads its settings
// before the run (pc_run_begin sets it again; the same directory keeps its file cache)
// and where a tool resolves DOS paths. Every file service starts from a handle of the
// directory opened here (of the directory this process locked, when it holds the lock
// taken under the same path): renamed while the program runs, the directory keeps every
// read, search and save, and a new directory made under the old name is never touched.
void pc_host_set_root(const std::string& dir);

// Host settings file "mirda.ini" in the game directory: read it, creating it with
// commented defaults when missing. The devices take their part at pc_run_begin (or with
// pc_host_apply_settings); window and sound settings are for the front-end. Returns
// false (and a message in *error) on a line it cannot read; the defaults stay for that
// line.
struct PC_HOST_SETTINGS {
  int scale = 0;            // window scale factor 1..8; 0 (auto): the largest that fits
  bool fullscreen = false;
  bool picture_whole = false;    // picture_scale = whole (else sharp at any factor)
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
// Printer targets, print encoding and free memory to the devices.
void pc_host_apply_settings(const PC_HOST_SETTINGS& s);
// Sets `key = value` in mirda.ini (the window keeps its last scale and position so):
// the first line that sets the key gets the new value, else a line is added; comments
// and every other line stay as they are. False with a message when it cannot be written.
bool pc_host_save_setting(const std::string& key, const std::string& value, std::string* error);
extern const char* const PC_HOST_SETTINGS_DEFAULT_TEXT;

// ---------------------------------------------------------------------------------------
// Time
// Real time from now on, or virtual time again (a front-end that closes lets the end
// run in virtual time).
void pc_host_set_realtime(bool realtime);
bool pc_host_realtime();
int64_t pc_host_clock();                 // machine time in timer clocks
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
// A print file that has grown to this size goes aside as LPT1.ALT / LPT2.ALT (replacing
// an older one) when the next job is printed; the job starts a new print file.
inline constexpr uint64_t PC_PRINT_FILE_ASIDE = uint64_t(64) << 20;
inline constexpr int PC_PRINTER_LP = 1;       // hand jobs to the host spooler `lp`
inline constexpr int PC_PRINTER_OFFLINE = 2;  // status 28h: I/O error, out of paper
// End every job now (end of program): a collected job goes to the spooler, a print
// file is closed. The end of a job is told through pc_notify ("Gedruckt nach LPT1.PRN").
void pc_host_printer_flush();

// ---------------------------------------------------------------------------------------
// Close request: the program ends as a regular end would, at its next wait.
void pc_host_request_close();

// ---------------------------------------------------------------------------------------
// Host paths
// The host path a DOS path names, resolved inside the game directory as pc_fopen does;
// for a missing last component its DOS name as written. False when refused or when a
// directory on the way is missing. The path starts with the game directory's path as
// set: for tools and the host's own files, which go by name.
bool pc_host_resolve(const char* dos_path, std::string* host_path);
// A new file of the game directory for the host to write (a screenshot): made
// exclusively beneath the directory's handle without following a link, as the DOS
// layer's own files are. Its descriptor for writing (the caller closes it); -1 with
// errno EEXIST when something of that name is there, another errno when it cannot be
// made. The file cache forgets the name.
int pc_host_create_file(const char* dos_path);
// Whether a DOS path is one the file services take: relative, no drive, no "..", every
// component an 8.3 name (1-8 characters, a dot and up to 3; no blank, control
// character or any of "*+,/:;<=>?[\]|). Every service (open, create, find, remove,
// rename, mkdir) refuses other paths like a missing file.
bool pc_host_dos_path_ok(const char* dos_path);
// The whole of a host file that is a regular file of at most `max_bytes` bytes. A FIFO,
// device or directory is refused at once (opened without blocking, then checked) like a
// file that cannot be read: false, errno EINVAL (ENOENT when it is missing); a larger
// file is refused before any of it is read (errno EFBIG). For every host file the
// program reads that does not come through the DOS layer (settings, scripts), each with
// the bound of its kind.
bool pc_host_read_regular(const std::string& host_path, std::string* data,
                          size_t max_bytes = size_t(64) << 20);
// The largest mirda.ini that is read.
inline constexpr size_t PC_HOST_SETTINGS_MAX = size_t(1) << 20;

// ---------------------------------------------------------------------------------------
// One program per game directory
// A program that uses a game directory (mirda, and every mirda-tool verb that writes into
// one) takes its lock first and stops, before touching anything, when another program
// holds it. The lock is an advisory lock (flock) on the directory itself, so that no
// rename or unlink of a name inside it can take it away and nothing is written for it;
// the kernel drops it when the process ends, so a crash never leaves a directory locked.
// Children started with exec (the print spooler) do not inherit it.
//
// pc_host_lock_dir: true when this process now holds the lock of `dir` (also when it
// held it already). A process holds one lock: locking another directory gives up the
// first. False with one line in *why: "the game directory DIR is in use by another
// program", or what made the directory unusable. Callers print it and exit with 1.
// The lock file of earlier versions: no longer used, left alone and never copied.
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
// A new O_PATH descriptor of the game directory `dir` (the caller closes it): of the
// directory this process holds the lock of when it took the lock under that path, else
// opened by the path. -1 with errno when it cannot be opened.
int pc_host_open_game_dir(const std::string& dir);

// ---------------------------------------------------------------------------------------
// Sound (the device of a run is PcFrontEnd::sound)
// Mixes up to the current machine time into the sink (at the end of a run).
void pc_host_sound_flush();
// No device from now on (an audio device closed).
void pc_host_sound_off();
// The samples a device of PC_SOUND_DEVICE takes (from any thread, its own time).
void pc_host_sound_pull(int16_t* out, size_t n);
// The mute switch of the window and the page.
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
// Whether the sound device plays a file of these bytes, and `pcm` as decoded; else the
// reason the game logs for it (mirda-tool check and convert give the same one).
inline constexpr size_t PC_SOUND_FILE_MAX = size_t(64) << 20;
bool pc_host_sound_usable(const uint8_t* data, size_t n, PC_PCM* pcm, std::string* why);
// A Creative Voice file of one sound block (version 1.20, block 9) holding `pcm`.
std::vector<uint8_t> pc_host_voc_encode(const PC_PCM& pcm);
