// SPDX-License-Identifier: GPL-3.0-or-later
// Expanded memory: the EMS driver services.
#include "memory/m_emm.h"

#include <cstring>

#include "base/cp437.h"
#include "platform/pc.h"
#include "base/fehler.h"

namespace {

// The name an installed EMS driver carries in its device header (offset 10).
const char emm_name[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};

// Texts of the driver's status codes 80h..8Eh: line count and lines of a message string.
const char* const err_vec[15] = {
    "|1|Fehler im EMS-Treiber (EMM zerstört)"_cp437,
    "|1|Fehler in der EMS-Hardware"_cp437,
    "|1|nicht identifizierbarer EMS-Fehler"_cp437,
    "|1|ungültiges EMM-Handle"_cp437,
    "|1|aufgerufene EMS-Funtkion existiert nicht"_cp437,
    "|1|keine freien EMS-Handles mehr verfügbar"_cp437,
    "|2|Fehler beim Sichern oder|Zurückspeichern des Mapping"_cp437,
    "|2|mehr Seiten angefordert|als physikalisch vorhanden"_cp437,
    "|2|mehr Seiten angefordert|als noch frei sind"_cp437,
    "|1|Null Seiten angefordert"_cp437,
    "|1|logische Seite gehört nicht zum Handle"_cp437,
    "|1|ungültige physikalische Seitennummer"_cp437,
    "|1|Mapping-Speicherbereich ist voll"_cp437,
    "|2|Sichern des Mapping wurde|bereits durchgeführt"_cp437,
    "|2|Zurückspeichern des Mapping|ohne verhergehendes Sichern"_cp437,
};

// Calls the driver with function `ah`; the status comes back in AH.
uint8_t ems_ruf(uint8_t ah, PC_REGS* r) {
  // The same block carries the request and the answer, so callers read their result registers from
  // it after the call, and only when the returned status is 0.
  r->h.ah = ah;
  pc_int86(0x67, r);
  return r->h.ah;
}

// Registers that a routine does not set reach the driver as 0, and far_buf starts out null, which
// ems_inst tests after its call.
PC_REGS regs_leer() {
  PC_REGS r;
  std::memset(&r, 0, sizeof r);
  return r;
}

}  // namespace

void ems_print_err(uint8_t fehl, const char* funk_nam) {
  if (fehl == 0) return;
  // The status is the index plus 80h: 84h picks err_vec[4]. A status outside 80h..8Eh, such as
  // 8Fh, falls back to entry 2, the unidentifiable error, so the table is not read past its end.
  const char* text = (fehl >= 0x80 && fehl <= 0x8E) ? err_vec[fehl - 0x80] : err_vec[0x82 - 0x80];
  s_fehl(0, "EMS-Fehler in Routine %s%s|1|Abbruch", funk_nam, text);
}

// Asks DOS (function 35h) for the vector of interrupt 67h and compares the name at offset 10 of
// the handler's segment. A vector alone proves nothing, since other code may own it. No driver
// call is made, so this can run before the other routines.
int ems_inst() {
  PC_REGS r = regs_leer();
  r.x.ax = 0x3567;
  pc_int86(0x21, &r);
  const unsigned char* seg = static_cast<const unsigned char*>(r.far_buf);
  if (!seg) return 0;
  return std::memcmp(seg + 10, emm_name, sizeof emm_name) == 0 ? 1 : 0;
}

int ems_num_page() {
  PC_REGS r = regs_leer();
  uint8_t st = ems_ruf(0x42, &r);
  if (st != 0) {
    ems_print_err(st, "ems_num_page");
    return -1;
  }
  // Function 42h answers with both counts at once: the total in DX here, the free pages in BX for
  // ems_free_page.
  return r.x.dx;
}

int ems_free_page() {
  PC_REGS r = regs_leer();
  uint8_t st = ems_ruf(0x42, &r);
  if (st != 0) {
    ems_print_err(st, "ems_free_page");
    return -1;
  }
  return r.x.bx;
}

int ems_frame_seg() {
  PC_REGS r = regs_leer();
  uint8_t st = ems_ruf(0x41, &r);
  if (st != 0) {
    ems_print_err(st, "ems_frame_seg");
    return -1;
  }
  return r.x.bx;
}

// The handle returned is what ems_map, ems_save_map, ems_restore_map and ems_free need. The driver
// keeps the pages allocated until ems_free, even past the end of the program.
int ems_alloc(int pages) {
  PC_REGS r = regs_leer();
  r.x.bx = static_cast<uint16_t>(pages);
  uint8_t st = ems_ruf(0x43, &r);
  if (st != 0) {
    ems_print_err(st, "ems_alloc");
    return -1;
  }
  return r.x.dx;
}

// Makes logical page logp of the handle, counted from 0, visible in window physp of the page
// frame.
uint8_t ems_map(int handle, int logp, uint8_t physp) {
  PC_REGS r = regs_leer();
  r.h.al = physp;
  r.x.bx = static_cast<uint16_t>(logp);
  r.x.dx = static_cast<uint16_t>(handle);
  uint8_t st = ems_ruf(0x44, &r);
  if (st != 0) {
    ems_print_err(st, "ems_map");
    return 1;
  }
  return 0;
}

uint8_t ems_free(int handle) {
  PC_REGS r = regs_leer();
  r.x.dx = static_cast<uint16_t>(handle);
  uint8_t st = ems_ruf(0x45, &r);
  if (st != 0) {
    ems_print_err(st, "ems_free");
    return 1;
  }
  return 0;
}

uint8_t ems_version() {
  PC_REGS r = regs_leer();
  uint8_t st = ems_ruf(0x46, &r);
  if (st != 0) {
    ems_print_err(st, "ems_version");
    return 255;
  }
  // The driver packs the version as two decimal digits: 32h becomes 3 * 10 + 2 = 32. Two nibbles
  // give at most 165, so 255 stays free for failure.
  return static_cast<uint8_t>((r.h.al >> 4) * 10 + (r.h.al & 0x0F));
}

// Saves and restores go in pairs per handle: a second save before the restore is answered with
// 8Dh, a restore without a save with 8Eh.
uint8_t ems_save_map(int handle) {
  PC_REGS r = regs_leer();
  r.x.dx = static_cast<uint16_t>(handle);
  uint8_t st = ems_ruf(0x47, &r);
  if (st != 0) {
    ems_print_err(st, "ems_save_map");
    return 1;
  }
  return 0;
}

uint8_t ems_restore_map(int handle) {
  PC_REGS r = regs_leer();
  r.x.dx = static_cast<uint16_t>(handle);
  uint8_t st = ems_ruf(0x48, &r);
  if (st != 0) {
    ems_print_err(st, "ems_restore_map");
    return 1;
  }
  return 0;
}
