// SPDX-License-Identifier: GPL-3.0-or-later
// The run of the program with a front-end's record (the life of a run is told at the top
// of pc_host.h).
#include "platform/pc_internal.h"

// Carries a front-end's record into the host layer, runs the program and takes the callbacks away
// again. The choice to keep the file cache is made before the reset, and the rest of the record is
// set after it. pc_run puts the program between pc_run_begin and pc_run_end and passes its status
// on to both the exit hook and the caller.
void pc_run_begin(const PcFrontEnd& fe) {
  pc_host_set_file_cache_kept(fe.files == PC_FILES_KEPT);
  pc_host_reset();
  pc_host_set_root(fe.dir);
  pc_host_set_read_only(fe.read_only);
  if (fe.files != PC_FILES_CHECKED) pc_host_set_file_cache_trusted(true);
  if (fe.settings) pc_host_apply_settings(*fe.settings);
  if (fe.epoch != PC_EPOCH_HOST) pc_host_set_epoch(fe.epoch);
  pc_host_set_realtime(fe.realtime);
  pc_host_set_drawing(fe.drawing);
  pc_host_set_echo_stdout(fe.echo);
  pc_host_set_notify(fe.notify);
  pc_host_set_print_job(fe.print_job);
  switch (fe.sound.out) {
    case PC_SOUND_NONE:
      break;
    case PC_SOUND_SINK:
      pc_host_sound_to_sink(fe.sound.sink);
      pc_host_sound_set_volume(fe.sound.volume);
      break;
    case PC_SOUND_DEVICE:
      pc_host_sound_to_device(fe.sound.latency);
      pc_host_sound_set_volume(fe.sound.volume);
      break;
  }
  pc_host_set_pump(fe.pump);
  pc_host_set_pump_waits_only(fe.pump_waits_only);
  pc_host_set_input_source(fe.input_source);
  pc_host_set_exit_hook(fe.exit_hook);
  pc_host_set_watch(fe.watch);
}

void pc_run_end(int status) {
  // The hook is fetched and cleared before it is called, so a hook that comes back here finds none
  // set and does not run twice.
  PcExitFn hook = pcint::exit_hook();
  pc_host_set_exit_hook(nullptr);
  if (hook) hook(status);
  pc_host_set_pump(nullptr);
  pc_host_set_notify(nullptr);
  pc_host_set_input_source(nullptr);
}

int pc_run(const PcFrontEnd& fe, int (*program)(int, char**), int argc, char** argv) {
  pc_run_begin(fe);
  int status = program(argc, argv);
  pc_run_end(status);
  return status;
}
