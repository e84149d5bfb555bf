// SPDX-License-Identifier: GPL-3.0-or-later
// The global data of the machine data model: the built-in records, the machine set, the
// program configuration, the working tables of the display engine, the fixed paths and
// the device state shared by the input routines.
//
// The screen globals (vidram, b_breite, b_hoehe, MaxX, MaxY, b_koor, Pages) are declared
// in graphics/vga.h, the dialog tables in the dialog headers, the mouse pointer shapes in
// graphics/mouse.h.
#pragma once

#include <cstdint>

#include "data/m_def.h"
#include "data/records.h"
#include "platform/pc.h"

struct ANLEIT_KOPF;  // header of a loaded manual (ui/anleit.h)

// Built-in records: stand in for a missing or unusable file; changed in place while in
// use, so a later fall-back finds what the session left in them.
extern T_PRJAUT prjaut;     // the built-in default machine (builtin_prjaut.cpp)
extern T_DYNAUT dynaut;     // built-in dynamic data (builtin_dynaut.cpp)
extern T_DYNUSER autouser;  // built-in user data (builtin_autouser.cpp)

// Colour tables of machines 0 and 1 (reached through autsa.autodac).
extern T_DACAUT dacaut[DAC_AUT_MAX];
// The machine set; starts empty.
extern T_AUTSA autsa;
// Program configuration; its initial values are the built-in configuration.
extern T_PRG_CONF prg_conf;

// Working tables of the display engine.
extern T_ZYKOPL zykopl;               // cycle copy list
extern T_BZU_ANZ bzu_anz[BZU_MAX];    // random image choices, all -1 when free
extern T_H_RET h_ret_dat[H_RET_MAX];  // background saves
// 1 when something was drawn over the screen without a background save (or a save could
// not be read back): the game loop builds the machine picture again at its next pass.
extern int16_t bild_neuaufbau;

// Fixed paths (set at start).
extern char autp_pfad[AUT_MAX][PFAD_LEN];  // project file per machine; "INTERN" = built-in
extern char prgc_dat[PFAD_LEN];            // program configuration file
extern char fehl_dat[PFAD_LEN];            // error log
extern char prot_dat[PFAD_LEN];            // memory-dump protocol file
extern PC_FILE* prot_fp;                   // the open protocol file, nullptr

// Output control of error reports: ten triples (log, box, bottom line), one per kind.
extern uint8_t ausg_steu[2][5][3];

// System font.
extern T_BILD* font_z;
extern int16_t font_art;
extern int16_t txt_anz;  // 1 = text output on
extern int16_t fehlaus;
extern int16_t bi_trans_ueb;

// Input devices.
extern int16_t maus_vorh;  // 1 = a mouse driver is present
extern int16_t m_xpos, m_ypos, m_butt;  // last mouse position and buttons (1 left, 2 right)
extern char ascii;    // character of the last key read by the game loop
extern int16_t scan;  // its scan code

// EMS allocation (zero at start).
extern T_EMS_SP ems_sp;
// Parameter block of driver calls.
extern PC_REGS reg;

// ---------------------------------------------------------------------------------------
// Run-time values of the far-pointer slots of the file records (records.h). They are
// not saved; the slots in the records are left as they are and never read.

// The loaded manual of each machine (slot T_DYNAUT.anleit_zeig); nullptr = none.
extern ANLEIT_KOPF* anleit_kopf_rt[AUT_MAX];
// Sequencer position of each machine (slot T_DYNAUT.ps_blz): the index in
// autoprj[autnum]->ps_daten of the first word after the running block's header. The
// sequencer sets it when it finds a block; 0 at start. Readers check it against
// PS_DATEN_MAX before use.
extern uint16_t ps_blz_rt[AUT_MAX];
// The open print file while the manual is printed to a file (slot T_PRG_CONF.anleit_fp).
extern PC_FILE* anleit_fp_rt;
