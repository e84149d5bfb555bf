// SPDX-License-Identifier: GPL-3.0-or-later
// Expanded memory: the services of an EMS driver (software interrupt 67h), one routine
// each. Every routine but ems_inst reports a driver error through ems_print_err under its
// own name and returns its failure value.
#pragma once

#include <cstdint>

int ems_inst();            // 1 = a driver is installed, 0 = none (no report)
int ems_num_page();        // total pages, -1
int ems_free_page();       // unallocated pages, -1
int ems_frame_seg();       // segment of the page frame, -1
int ems_alloc(int pages);  // handle, -1
uint8_t ems_map(int handle, int logp, uint8_t physp);  // 0, 1
uint8_t ems_free(int handle);                          // 0, 1
uint8_t ems_version();     // e.g. 32 for 3.2, 40 for 4.0; 255
uint8_t ems_save_map(int handle);     // 0, 1
uint8_t ems_restore_map(int handle);  // 0, 1

// Reports the driver status `fehl` (0 = nothing) of routine `funk_nam` (kind 0).
void ems_print_err(uint8_t fehl, const char* funk_nam);
