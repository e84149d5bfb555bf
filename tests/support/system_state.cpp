// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/system_state.h"

#include <cstring>
#include <vector>

#include "app/spiel.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/bild.h"
#include "display/hret.h"
#include "display/klang.h"
#include "files/userdat.h"
#include "graphics/mouse.h"
#include "graphics/vga.h"
#include "base/zufall.h"
#include "ui/anleit.h"
#include "ui/speichfehl.h"
#include "platform/pc.h"
#include "ui/dateiwahl.h"
#include "ui/dialog.h"
#include "ui/dialoge.h"
#include "base/fehler.h"
#include "ui/warnfeld.h"

namespace systest {
namespace {

// Restores globals as raw bytes: while the program loads, take_start_values copies each variable
// on its list, and reset_system later frees what some of them hold, copies the bytes back and
// calls the start functions of the units. A global that is neither on the list nor reset by a unit
// keeps what the last test left in it.
struct Region {
  void* adr;
  size_t len;
  std::vector<unsigned char> at_start;  // the bytes at program start
};

// A local static is built on first use, so the list exists when the initialiser of g_start_taken
// fills it.
std::vector<Region>& regions() {
  static std::vector<Region> b;
  return b;
}

// Taken by reference, so sizeof gives a whole array its full size. Of a pointer only the address
// is saved, not what it points to. Fits only types that may be copied byte by byte.
template <class T>
void keep(T& var) {
  Region b{&var, sizeof var, {}};
  b.at_start.assign(reinterpret_cast<unsigned char*>(&var), reinterpret_cast<unsigned char*>(&var) + sizeof var);
  regions().push_back(std::move(b));
}

// Takes the picture of the start values when the program is loaded, before any code of
// the system runs (its globals are initialised data, set before any initialiser runs).
bool take_start_values() {
  keep(prjaut);
  keep(dynaut);
  keep(autouser);
  keep(dacaut);
  keep(autsa);
  keep(prg_conf);
  keep(zykopl);
  keep(bzu_anz);
  keep(h_ret_dat);
  keep(autp_pfad);
  keep(prgc_dat);
  keep(fehl_dat);
  keep(prot_dat);
  keep(prot_fp);
  keep(ausg_steu);
  keep(font_z);
  keep(font_art);
  keep(txt_anz);
  keep(fehlaus);
  keep(bi_trans_ueb);
  keep(maus_vorh);
  keep(m_xpos);
  keep(m_ypos);
  keep(m_butt);
  keep(ascii);
  keep(scan);
  keep(ems_sp);
  keep(reg);
  keep(anleit_kopf_rt);
  keep(ps_blz_rt);
  keep(anleit_fp_rt);
  keep(s_fehl_reg);
  keep(wf_daten);
  keep(dn_ereig);
  keep(dn_df0);
  keep(dn_df1);
  keep(ed_ereig);
  keep(ausg_ereig);
  keep(pi_ereig);
  keep(hl_ereig);
  keep(m_pointer1);
  keep(m_pointer2);
  keep(vidram);
  keep(b_breite);
  keep(b_hoehe);
  keep(MaxX);
  keep(MaxY);
  keep(b_koor);
  keep(Pages);
  keep(s_fehl_leise);
  keep(bild_neuaufbau);
  return true;
}

// Exists for the side effect of its initialiser; nothing reads the value.
[[maybe_unused]] const bool g_start_taken = take_start_values();

}  // namespace

void reset_system() {
  s_fehl_ende();
  s_fehl_empfaenger(nullptr);
  // Must come before the bytes are copied back: that overwrites these pointers, and the memory
  // behind them could no longer be freed. The same holds for font_z.
  for (ANLEIT_KOPF*& k : anleit_kopf_rt) {
    pc_farfree(k);
    k = nullptr;
  }
  if (font_z) s_bild_loesch(font_z);
  font_z = nullptr;
  for (Region& b : regions()) std::memcpy(b.adr, b.at_start.data(), b.len);
  zufall_setze_zustand(1);
  // The state of the units' own.
  spiel_anfang();
  s_userdat_anfang();
  anleit_anfang();
  s_h_ret_anfang();
  s_bild_anfang();
  klang_anfang();
  s_maus_anfang();
  vga_anfang();
  s_speich_anfang();
}

}  // namespace systest
