// SPDX-License-Identifier: GPL-3.0-or-later
// Memory preparation at start, its release at the end, and the memory dump.
#include "memory/m_sp.h"

#include "base/cp437.h"
#include "data/globals.h"
#include "display/bild.h"
#include "memory/m_emm.h"
#include "platform/pc.h"

namespace {

// The debug switch: the log flag of report kind 4.
bool debug_ein() { return (&ausg_steu[0][0][0])[4 * 3] == 1; }

const char* const kKeinEms = "\nEs wird kein EMS-Speicher genutzt !\n(Bitte Taste betätigen)"_cp437;

// Background saves moved to disk carry this marker instead of an image pointer.
bool bild_im_speicher(const T_BILD* b) {
  // The marker is all ones in either 32 bits or the full pointer width. These differ on a 64-bit
  // build, so both are tested before anyone dereferences the pointer.
  return b != nullptr && reinterpret_cast<uintptr_t>(b) != UINTPTR_MAX &&
         reinterpret_cast<uintptr_t>(b) != 0xFFFFFFFFu;
}

}  // namespace

// The tables are cleared first, so they are ready even when the EMS part gives up early. Pointers
// are overwritten without freeing anything, so this must run before records are loaded. Each
// failure after the configuration check sets alloc_page to 0, which tells speich_freig that there
// is nothing to release.
void speich_vorb() {
  for (int i = 0; i < AUT_MAX; ++i) {
    autsa.autosatz[i] = nullptr;
    autsa.autodac[i] = nullptr;
    autsa.autoprj[i] = nullptr;
    autsa.autodyn[i] = nullptr;
  }
  // Empty entries hold -1 because 0 is a usable machine and picture index.
  for (auto& h : h_ret_dat) h.handle = h.autnum = h.bildnum = -1;
  for (auto& z : bzu_anz) z.anf_bild = z.end_bild = z.zuf_bild = -1;

  if (prg_conf.ems_verw != 1) return;

  if (ems_inst() == 0) {
    pc_printf("%s", "Leider ist kein EMS-Speicher bzw. Treiber installiert !");
    pc_printf("%s", kKeinEms);
    ems_sp.alloc_page = 0;
    pc_getch();
    return;
  }
  int v = ems_version();
  // Both sides hold major * 10 + minor, so a driver 3.2 (32) fails a required 4.0 (40), and / 10
  // and % 10 split them again for the text.
  if (v < prg_conf.ems_vers) {
    pc_printf("Falsche EMS-Treiberversion %d.%d EMS-Treiber ab Version %d.%d wird benötigt !"_cp437,
              v / 10, v % 10, prg_conf.ems_vers / 10, prg_conf.ems_vers % 10);
    pc_printf("%s", kKeinEms);
    ems_sp.alloc_page = 0;
    pc_getch();
    return;
  }
  // The total serves only the debug output; the reservation is worked out from the free count.
  int n = ems_num_page();
  if (debug_ein()) pc_printf("vorhandene EMS-Pages = %d\n", n);
  int f = ems_free_page();
  if (debug_ein()) {
    pc_printf("freie EMS-Pages = %d\n", f);
    pc_getch();
  }
  // Signed: a free count below the reserve counts as less than the minimum.
  long rest = static_cast<long>(f) - static_cast<long>(prg_conf.ems_page_frei);
  // With 100 pages free and a reserve of 20, 80 remain; a maximum of 64 then cuts that to 64. With
  // 10 free the result is -10, which fails here, as does the -1 of a failed ems_free_page when
  // reserve and minimum are not negative.
  if (rest < static_cast<long>(prg_conf.ems_page_min)) {
    pc_printf("%s", "Leider ist nicht mehr genügend EMS-Speicher frei !"_cp437.c_str());
    pc_printf("%s", kKeinEms);
    ems_sp.alloc_page = 0;
    pc_getch();
    return;
  }
  if (rest > static_cast<long>(prg_conf.ems_page_max)) rest = prg_conf.ems_page_max;
  f = static_cast<int>(rest);
  int handle = ems_alloc(f);
  ems_sp.handle = static_cast<int16_t>(handle);
  // No text is needed here, as ems_alloc has already reported the error.
  if (handle == -1) {
    ems_sp.alloc_page = 0;
    return;
  }
  // Set only once the driver has granted the pages, because a value other than 0 makes
  // speich_freig release the handle.
  ems_sp.alloc_page = static_cast<int16_t>(f);
  if (debug_ein()) {
    pc_printf("allokierte EMS-Pages = %d\n", f);
    pc_getch();
  }
  // One entry covers four pages, 64 KB in all: 64 pages clear 16 entries, and 66 also clear 16
  // because the division drops the rest. EMS_OFF_MAX bounds the table.
  for (int k = 0; k < f / 4 && k < EMS_OFF_MAX; ++k) ems_sp.off_adr[k] = 0;
}

// alloc_page decides whether the handle is still owned, so a second call does nothing. It becomes
// 0 even if ems_free reports an error, so a failed release is not tried again.
int speich_freig() {
  if (ems_sp.alloc_page != 0) {
    if (debug_ein()) pc_printf("freie EMS-Pages = %d\n", ems_free_page());
    ems_free(ems_sp.handle);
    if (debug_ein()) {
      pc_printf("freie EMS-Pages = %d\n", ems_free_page());
      pc_getch();
    }
    // The reservation is given back once.
    ems_sp.alloc_page = 0;
  }
  return 0;
}

int speich_ausgabe(int autnum, int kenn, int speich, const char* str) {
  // A kenn of 0 counts as 2; with any other value the routine ends before it touches the clock or
  // the stream.
  if (kenn == 0) kenn = 2;
  if (kenn != 2) return 0;
  PC_DATE d;
  PC_TIME t;
  pc_getdate(&d);
  pc_gettime(&t);
  if (!prot_fp) return 0;
  // A null pointer for %s would be undefined behaviour.
  if (!str) str = "";

  if (speich == 0) {
    // Only this branch indexes by autnum; the table dump below ignores it and reads the record of
    // machine 0.
    if (autnum < 0 || autnum >= AUT_MAX) return 0;
    pc_fprintf(prot_fp, "Alle Speicher vom %02d.%02d.%02d %02d:%02d:%02d aus Routine %s\n\n", d.day,
               d.month, d.year, t.hour, t.minute, t.second, str);
    pc_fprintf(prot_fp, "Bildladelisten bilali[AUT_AKT][.biali_akt] .. \n");
    pc_fprintf(prot_fp, "--------------------------------------------- \n");
    const T_PRJAUT* prj = autsa.autoprj[autnum];
    if (prj) {
      // The stored count is capped at the array size, so a count that is too large cannot lead the
      // loop past bilali.
      unsigned n = prj->bilali_akt < BILD_MAX ? prj->bilali_akt : BILD_MAX;
      for (unsigned i = 0; i < n; ++i) {
        const T_BILALI& e = prj->bilali[i];
        // The precision BILD_NAM_LEN stops the output even when a name fills its field without a
        // terminator.
        pc_fprintf(prot_fp,
                   "[%d][%03d] .num=%02d .bsp=%01d .verw=%03d .x_off=%03d .y_off=%03d .name=%.*s \n",
                   autnum, i, e.num, e.bsp, e.verw, e.x_off, e.y_off, BILD_NAM_LEN, e.name);
      }
    }
    pc_fprintf(prot_fp, "Bildverweislisten autsa.autosatz[autnum]->bildsatz[bildnum].. \n");
    pc_fprintf(prot_fp, "------------------------------------------------------------- \n");
    const T_BIAUT* sa = autsa.autosatz[autnum];
    if (sa) {
      // There is no count to go by here, so unused slots are listed too. The image pointer is
      // printed but not followed, which makes disk markers harmless.
      for (int i = 0; i < BILD_MAX; ++i) {
        const T_BISA& s = sa->bildsatz[i];
        pc_fprintf(prot_fp,
                   "[%d][%3d] .bsp=%2d .verw=%3d .x_off=%3d .y_off=%3d .bilddaten=%p .name=%.*s \n",
                   autnum, i, s.bsp, s.verw, s.x_off, s.y_off, static_cast<void*>(s.bilddaten),
                   BILD_NAM_LEN, s.name);
      }
    }
  } else if (speich == 1) {
    pc_fprintf(prot_fp, "Speicher von h_ret(..) %s vom %02d.%02d.%02d %02d:%02d:%02d \n", str, d.day,
               d.month, d.year, t.hour, t.minute, t.second);
    pc_fprintf(prot_fp,
               "----handle-autnum-bildnum-bilddaten-pl_anz-pl_mask-x---y---b---h------------ \n");
    // Row i pairs h_ret_dat[i] with picture slot i of machine 0; without that record the pointer
    // column is null.
    const T_BIAUT* sa = autsa.autosatz[0];
    for (int i = 0; i < H_RET_MAX; ++i) {
      const T_BILD* b = sa ? sa->bildsatz[i].bilddaten : nullptr;
      int pl_anz = 0, pl_mask = 0, x = 0, y = 0, bb = 0, h = 0;
      // The image header is read only if the image is in memory. For an empty slot or one moved to
      // disk the size columns stay 0, while the pointer column still shows null or the marker.
      if (bild_im_speicher(b)) {
        pl_anz = b->pl_anz;
        pl_mask = b->pl_mask;
        x = b->x;
        y = b->y;
        bb = b->b;
        h = b->h;
      }
      pc_fprintf(prot_fp, "[%d] %3d    %3d    %3d     %p %3d   %3d     %3d %3d %3d %3d\n", i,
                 h_ret_dat[i].handle, h_ret_dat[i].autnum, h_ret_dat[i].bildnum,
                 static_cast<const void*>(b), pl_anz, pl_mask, x, y, bb, h);
    }
    pc_fprintf(prot_fp, "\n");
  }
  return 0;
}
