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

struct Bereich {
  void* adr;
  size_t len;
  std::vector<unsigned char> anfang;  // the bytes at program start
};

std::vector<Bereich>& bereiche() {
  static std::vector<Bereich> b;
  return b;
}

template <class T>
void merke(T& var) {
  Bereich b{&var, sizeof var, {}};
  b.anfang.assign(reinterpret_cast<unsigned char*>(&var), reinterpret_cast<unsigned char*>(&var) + sizeof var);
  bereiche().push_back(std::move(b));
}

// Takes the picture of the start values when the program is loaded, before any code of
// the system runs (its globals are initialised data, set before any initialiser runs).
bool anfang_merken() {
  merke(prjaut);
  merke(dynaut);
  merke(autouser);
  merke(dacaut);
  merke(autsa);
  merke(prg_conf);
  merke(zykopl);
  merke(bzu_anz);
  merke(h_ret_dat);
  merke(autp_pfad);
  merke(prgc_dat);
  merke(fehl_dat);
  merke(prot_dat);
  merke(prot_fp);
  merke(ausg_steu);
  merke(font_z);
  merke(font_art);
  merke(txt_anz);
  merke(fehlaus);
  merke(bi_trans_ueb);
  merke(maus_vorh);
  merke(m_xpos);
  merke(m_ypos);
  merke(m_butt);
  merke(ascii);
  merke(scan);
  merke(ems_sp);
  merke(reg);
  merke(anleit_kopf_rt);
  merke(ps_blz_rt);
  merke(anleit_fp_rt);
  merke(s_fehl_reg);
  merke(wf_daten);
  merke(dn_ereig);
  merke(dn_df0);
  merke(dn_df1);
  merke(ed_ereig);
  merke(ausg_ereig);
  merke(pi_ereig);
  merke(hl_ereig);
  merke(m_pointer1);
  merke(m_pointer2);
  merke(vidram);
  merke(b_breite);
  merke(b_hoehe);
  merke(MaxX);
  merke(MaxY);
  merke(b_koor);
  merke(Pages);
  merke(s_fehl_leise);
  merke(bild_neuaufbau);
  return true;
}

[[maybe_unused]] const bool anfang = anfang_merken();

}  // namespace

void reset_system() {
  s_fehl_ende();
  s_fehl_empfaenger(nullptr);
  for (ANLEIT_KOPF*& k : anleit_kopf_rt) {
    pc_farfree(k);
    k = nullptr;
  }
  if (font_z) s_bild_loesch(font_z);
  font_z = nullptr;
  for (Bereich& b : bereiche()) std::memcpy(b.adr, b.anfang.data(), b.len);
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
