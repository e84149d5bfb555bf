// SPDX-License-Identifier: GPL-3.0-or-later
// The probe of the stand-in PC: what tests, benchmarks and fuzz targets use to set up a
// device state no front-end makes (an EMS driver that fails, another display adapter)
// and to look inside the devices (the planes, the text screen, the sound log), and to
// let virtual time pass without a program that waits. No front-end includes it; the
// front-end seam is platform/pc_host.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc_host.h"

// ---------------------------------------------------------------------------------------
// One part of the front-end at a time (pc_run_begin sets them all from its record)
void pc_host_set_pump(PcPumpFn pump);
void pc_host_set_pump_waits_only(bool waits_only);
void pc_host_set_input_source(bool (*more_to_come)());
void pc_host_set_notify(PcNotifyFn fn);
void pc_host_set_print_job(PcPrintJobFn fn);
void pc_host_set_exit_hook(PcExitFn hook);
void pc_host_set_echo_stdout(bool echo);
void pc_host_set_drawing(bool on);
// The calendar at the current machine time (seconds since 1970, UTC).
void pc_host_set_epoch(int64_t unix_seconds);
void pc_host_set_file_cache_trusted(bool trusted);
void pc_host_set_read_only(bool read_only);  // pc_host_reset ends it
void pc_host_set_printer(int port, int target);  // PC_PRINTER_*
void pc_host_sound_to_sink(PcSoundSinkFn sink);
void pc_host_sound_to_device(int latency);
void pc_host_sound_set_volume(int percent);

// ---------------------------------------------------------------------------------------
// Time: virtual time passes as if the program waited (the pump is called).
void pc_host_advance_clocks(int64_t n);  // let n clocks pass
void pc_host_advance_ticks(uint32_t n);  // let n ticks pass (to tick edges)

// ---------------------------------------------------------------------------------------
// File cache (see PcFileCache)
void pc_host_drop_file_cache();
// Kept: pc_host_reset leaves the cache and its trust as they are (PC_FILES_KEPT).
void pc_host_set_file_cache_kept(bool kept);
// A file of the game directory written, made or removed from outside the DOS layer (its
// host path, starting with the game directory's path as set): its entries go, and so do
// its directory's names and the lookups of that name. A path named in another way drops
// the whole cache.
void pc_host_file_changed(const std::string& host_path);
// Opens for reading served from the cache and read from disk since pc_host_reset.
void pc_host_file_cache_counts(uint64_t* hits, uint64_t* misses);
// Directories listed by the directory search since the process started (one per search).
uint64_t pc_host_dir_listings();
// Directories synced after a file was put in place, renamed or replaced in them (since
// the process started).
uint64_t pc_host_dir_syncs();

// ---------------------------------------------------------------------------------------
// Keyboard and mouse
void pc_host_clear_keys();
void pc_host_set_mouse_present(bool present);

// ---------------------------------------------------------------------------------------
// Video
void pc_host_set_display_code(uint8_t bl);  // int 10h 1A00h answer (8 = VGA colour)
int pc_host_video_mode();                   // 0x03 or 0x12
// Colour number 0..15 of one pixel from the planes (mode 12h layout).
int pc_host_pixel_colour(int x, int y);
// Text screen: character and attribute at (column, row).
uint16_t pc_host_text_cell(int col, int row);

// ---------------------------------------------------------------------------------------
// Printer
void pc_host_set_printer_online(int port, bool online);
// Text of the print files: UTF-8 (the default after pc_host_reset) or, with false, the
// program's code page 437 bytes as they are. The spooler always gets UTF-8.
void pc_host_set_print_utf8(bool utf8);
// The spooler command (default "lp"); tests point it to a program of their own.
void pc_host_set_spooler(const std::string& program);

// ---------------------------------------------------------------------------------------
// EMS driver
// Install the stand-in driver with `pages` pages of 16 KB (version byte 40h), or remove
// it (pages < 0).
void pc_host_ems_install(int pages);
void pc_host_ems_set_version(uint8_t bcd);
// Make EMS function `func` (AH value, 40h..4Ch) return status `status` until it is set
// back to 0.
void pc_host_ems_inject(uint8_t func, uint8_t status);
int pc_host_ems_free_pages();

// ---------------------------------------------------------------------------------------
// Memory
void pc_host_set_free_memory(uint32_t bytes);

// ---------------------------------------------------------------------------------------
// Console
// The text the program wrote with pc_printf / pc_puts_raw since reset (CP437; of a very
// long output only the last half megabyte or more).
const std::string& pc_host_console_output();

// ---------------------------------------------------------------------------------------
// Sound
// Called whenever a sound starts (not when a loop is kept going), with the sound's path
// and the machine time it starts at.
using PcSoundObserverFn = void (*)(const char* path, int64_t clock);
void pc_host_sound_set_observer(PcSoundObserverFn fn);
int pc_host_sound_voices_playing();  // voices playing now
// The lines logged about sound files that cannot be used, since reset (also on stderr).
const std::string& pc_host_sound_log();
size_t pc_host_sound_bytes();  // decoded sound held now (at most PC_SOUND_BUDGET)
