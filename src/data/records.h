// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the machine data model.
//
// T_PRJAUT, T_DYNAUT, T_DYNUSER and T_PRG_CONF are file layouts: packed, little-endian,
// every field at a fixed offset (checked below). A far pointer inside one of them is a
// 4-byte slot (uint32_t) that carries no host pointer; what it stands for at run time is
// kept beside the record (see globals.h):
//   T_DYNAUT.anleit_zeig  -> anleit_kopf_rt[autnum]  (the loaded manual of the machine)
//   T_DYNAUT.ps_blz       -> ps_blz_rt[autnum]       (word index into ps_daten)
//   T_PRG_CONF.anleit_fp  -> anleit_fp_rt            (the open print file)
// The slots themselves are never read; they are saved with whatever they hold.
//
// The working records that never go to a file (T_AUTSA, T_BIAUT/T_BISA, T_DACAUT) hold
// real host pointers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "data/m_def.h"

static_assert(std::endian::native == std::endian::little,
              "the record layouts are the little-endian file images");

struct T_BILD;  // picture header and plane data (display/bild.h)

// ---------------------------------------------------------------------------------------
// Working records that never go to a file are laid out naturally (their pointers and
// words aligned); the file records and their parts are packed.

// One image slot of a machine's image set.
struct T_BISA {
  int16_t bsp;        // storage mode: -1 not shown; 0..3; 10..13 with background save
  int16_t mode;       // added to the display kind to give the raster mode
  int16_t verw;       // image whose picture data this slot shares, -1 = own data
  int16_t x_off;      // columns of 8 pixels
  int16_t y_off;      // lines
  int16_t anz_sperr;  // 5 = locked
  char name[BILD_NAM_LEN];
  T_BILD* bilddaten;  // picture in memory, nullptr = not loaded
  int16_t ems_index;
};

// The image set of one machine.
struct T_BIAUT {
  uint16_t max;   // 300
  uint16_t akt;   // list entries entered by the image-set set-up
  uint16_t mode;  // 0
  int16_t x_off;  // offset of the whole machine, columns
  int16_t y_off;  // lines
  T_BISA bildsatz[BILD_MAX];
};

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------
// One entry of a project's image load list.
struct T_BILALI {
  int16_t num;  // image number; -1 empty entry; -2 end of the list
  int16_t mode;
  int16_t bsp;
  int16_t verw;  // -1 = own picture file
  int16_t x_off;
  int16_t y_off;
  char name[BILD_NAM_LEN];
};
static_assert(sizeof(T_BILALI) == 21);
static_assert(offsetof(T_BILALI, name) == 12);

// Trigger bits of an event record (and of a dialog element).
inline constexpr uint16_t ART_MAUS_LINKS = 0x01;
inline constexpr uint16_t ART_MAUS_RECHTS = 0x02;
inline constexpr uint16_t ART_ZEICHEN = 0x10;
inline constexpr uint16_t ART_SCANCODE = 0x20;

// One event record; its index in the event list is its event number.
struct T_EREIGSA {
  int16_t sperr;  // the event can fire only while this is 1
  uint16_t art;   // trigger bits
  int16_t x1, y1, x2, y2;  // hot rectangle in pixels, bounds inclusive
  char c_code[3];  // two key characters and a terminator; "??" = any key
  int16_t s_code;  // scan code
};
static_assert(sizeof(T_EREIGSA) == 17);
static_assert(offsetof(T_EREIGSA, c_code) == 12);
static_assert(offsetof(T_EREIGSA, s_code) == 15);

// One phase-wait entry.
struct T_PHWZYK {
  int16_t sp_phase;   // phase before which the wait is inserted
  int16_t gew_phase;  // win-report stage; -1 ends the list
  int16_t zyk_min;
  int16_t zyk_max;
};
static_assert(sizeof(T_PHWZYK) == 8);

// Follow-up bits of a win-table cell.
inline constexpr uint16_t GW_AUSSP = 0x8000;     // payout draw of block bearb_art & 0x7FFF
inline constexpr uint16_t GW_RISIKO = 0x4000;    // risk ladder
inline constexpr uint16_t GW_BAS_AUS = 0x2000;   // display sequence

// One win-table cell.
struct T_GWERM {
  int16_t geld_anz;     // money units credited
  int16_t sond_anz;     // special games credited
  int16_t sond_art;     // 1 normal, other multiplied
  uint16_t bearb_art;   // follow-up bits
  int16_t bearb_para;   // risk start step or display sequence number
};
static_assert(sizeof(T_GWERM) == 10);

// One risk-ladder step.
struct T_ZULI_BG {
  int16_t bild_nl;     // image on the step when the gamble is lost
  int16_t bild_l;      // the step's lamp
  int16_t bild_sl;     // image while it is the current step
  int16_t sond_gew;    // special-game value
  int16_t teil_bearb;  // 0 split key collects, 1 splitting allowed
  int16_t autr_bearb;  // automatic gamble: 0 never, 1 always, 2 below the threshold
  int16_t sond_bearb;
  int16_t gew_ind;     // win index paid when the game ends here, -1 none
};
static_assert(sizeof(T_ZULI_BG) == 16);

// One payout-block entry.
struct T_AUSSP_ZL {
  int16_t bildnum;  // image; -1 ends the block
  int16_t gew_war;  // probability in per mille
  int16_t gew_ind;  // win index
};
static_assert(sizeof(T_AUSSP_ZL) == 6);

// ---------------------------------------------------------------------------------------
// The machine project (file record, 30 507 bytes).
struct T_PRJAUT {
  char aut_name[AUT_NAME_LEN];
  uint16_t aut_vers;
  char ser_num[SER_NUM_LEN];
  char bild_pfad[VERZ_LEN];
  char bild_ext[EXT_LEN];
  char sound_pfad[VERZ_LEN];
  char sound_ext[EXT_LEN];
  char farb_pfadnam[PFAD_LEN];
  char sdat_pfadnam[PFAD_LEN];
  char qbid_pfad[VERZ_LEN];
  char qbid_ext[EXT_LEN];
  char anleit_pfad[PFAD_LEN];
  uint16_t bilali_max;
  uint16_t bilali_akt;
  T_BILALI bilali[BILD_MAX];
  uint16_t ergli_max;
  uint16_t ergli_akt;
  T_EREIGSA ergli[ERGLI_MAX];
  int16_t lamp_durch[2][LAMP_MAX];
  uint16_t spiel_kosten;
  uint16_t sond_gewinn;
  uint16_t geld_einw_bis;
  uint16_t zyk_werte[ZYK_WERTE_MAX];
  T_PHWZYK phw_zyk[PHW_MAX];
  uint16_t anz_zyk_div;
  uint16_t anz_zyk_funk;
  uint16_t anz_zyk_raus;
  uint16_t anz_zyk_speich;
  uint16_t ps_block_anz;
  uint16_t ps_daten[PS_DATEN_MAX];
  uint16_t aussp_uml[AUSSP_MAX];
  uint16_t bas_block_anz;
  uint16_t bas_daten[BAS_DATEN_MAX];
  uint16_t walz_anz_akt;
  uint16_t walz_lauf_akt[WALZ_MAX];
  uint16_t walz_stat_akt[WALZ_MAX];
  uint16_t walz_art[WALZ_MAX];
  uint16_t walz_lauf_num[WALZ_MAX][WALZ_LAUF_MAX];
  uint16_t walz_bereich[WALZ_MAX][2];
  uint16_t walz_zyk_prj[WALZ_MAX][WALZ_PHASE_MAX][3];
  uint16_t walz_zyk_tast[WALZ_MAX];
  uint16_t walz_ereig_num[WALZ_GRUP_MAX][WALZ_MAX];
  uint32_t walz_bkenn[WALZ_MAX][WALZ_POS_MAX];
  int16_t walz_usl[WALZ_USL_MAX];
  T_GWERM gwerm[GWERM_MAX][GWERM_SPALT];
  uint16_t zahl_anz_akt;
  uint16_t zahl_anz_zahl[ZAHL_MAX];
  uint16_t zahl_erst_bnr[ZAHL_MAX][ZAHL_STELL_MAX];
  uint16_t zahl_x_pos[ZAHL_MAX][ZAHL_STELL_MAX];
  uint16_t zahl_y_pos[ZAHL_MAX][ZAHL_STELL_MAX];
  int16_t zahl_zyk_werte[ZAHL_MAX][ZAHL_MODE_MAX][3];
  int16_t risiko_anz_akt;
  int16_t risiko_zuli_eintr[RISIKO_MAX];
  T_ZULI_BG risiko_zuli[RISIKO_MAX][RISIKO_STUF_MAX];
  int16_t risiko_teil_anz[RISIKO_MAX];
  int16_t risiko_stuf_anz[RISIKO_MAX];
  int16_t risiko_sond_anz[RISIKO_MAX];
  int16_t risiko_zyk_werte[RISIKO_MAX][RISIKO_ZYK_MAX][2];
  T_AUSSP_ZL aussp_gew_wert[AUSSP_MAX][AUSSP_EINTR_MAX];
  uint32_t pruefsum;  // sum of the signed bytes of everything before it
};
static_assert(sizeof(T_PRJAUT) == 30507);
static_assert(offsetof(T_PRJAUT, aut_name) == 0);
static_assert(offsetof(T_PRJAUT, aut_vers) == 31);
static_assert(offsetof(T_PRJAUT, ser_num) == 33);
static_assert(offsetof(T_PRJAUT, bild_pfad) == 51);
static_assert(offsetof(T_PRJAUT, bild_ext) == 132);
static_assert(offsetof(T_PRJAUT, sound_pfad) == 137);
static_assert(offsetof(T_PRJAUT, sound_ext) == 218);
static_assert(offsetof(T_PRJAUT, farb_pfadnam) == 223);
static_assert(offsetof(T_PRJAUT, sdat_pfadnam) == 316);
static_assert(offsetof(T_PRJAUT, qbid_pfad) == 409);
static_assert(offsetof(T_PRJAUT, qbid_ext) == 490);
static_assert(offsetof(T_PRJAUT, anleit_pfad) == 495);
static_assert(offsetof(T_PRJAUT, bilali_max) == 588);
static_assert(offsetof(T_PRJAUT, bilali_akt) == 590);
static_assert(offsetof(T_PRJAUT, bilali) == 592);
static_assert(offsetof(T_PRJAUT, ergli_max) == 6892);
static_assert(offsetof(T_PRJAUT, ergli_akt) == 6894);
static_assert(offsetof(T_PRJAUT, ergli) == 6896);
static_assert(offsetof(T_PRJAUT, lamp_durch) == 7491);
static_assert(offsetof(T_PRJAUT, spiel_kosten) == 7691);
static_assert(offsetof(T_PRJAUT, sond_gewinn) == 7693);
static_assert(offsetof(T_PRJAUT, geld_einw_bis) == 7695);
static_assert(offsetof(T_PRJAUT, zyk_werte) == 7697);
static_assert(offsetof(T_PRJAUT, phw_zyk) == 7797);
static_assert(offsetof(T_PRJAUT, anz_zyk_div) == 8037);
static_assert(offsetof(T_PRJAUT, anz_zyk_funk) == 8039);
static_assert(offsetof(T_PRJAUT, anz_zyk_raus) == 8041);
static_assert(offsetof(T_PRJAUT, anz_zyk_speich) == 8043);
static_assert(offsetof(T_PRJAUT, ps_block_anz) == 8045);
static_assert(offsetof(T_PRJAUT, ps_daten) == 8047);
static_assert(offsetof(T_PRJAUT, aussp_uml) == 20047);
static_assert(offsetof(T_PRJAUT, bas_block_anz) == 20057);
static_assert(offsetof(T_PRJAUT, bas_daten) == 20059);
static_assert(offsetof(T_PRJAUT, walz_anz_akt) == 22459);
static_assert(offsetof(T_PRJAUT, walz_lauf_akt) == 22461);
static_assert(offsetof(T_PRJAUT, walz_stat_akt) == 22471);
static_assert(offsetof(T_PRJAUT, walz_art) == 22481);
static_assert(offsetof(T_PRJAUT, walz_lauf_num) == 22491);
static_assert(offsetof(T_PRJAUT, walz_bereich) == 22551);
static_assert(offsetof(T_PRJAUT, walz_zyk_prj) == 22571);
static_assert(offsetof(T_PRJAUT, walz_zyk_tast) == 22871);
static_assert(offsetof(T_PRJAUT, walz_ereig_num) == 22881);
static_assert(offsetof(T_PRJAUT, walz_bkenn) == 22901);
static_assert(offsetof(T_PRJAUT, walz_usl) == 23901);
static_assert(offsetof(T_PRJAUT, gwerm) == 23949);
static_assert(offsetof(T_PRJAUT, zahl_anz_akt) == 27949);
static_assert(offsetof(T_PRJAUT, zahl_anz_zahl) == 27951);
static_assert(offsetof(T_PRJAUT, zahl_erst_bnr) == 27961);
static_assert(offsetof(T_PRJAUT, zahl_x_pos) == 28011);
static_assert(offsetof(T_PRJAUT, zahl_y_pos) == 28061);
static_assert(offsetof(T_PRJAUT, zahl_zyk_werte) == 28111);
static_assert(offsetof(T_PRJAUT, risiko_anz_akt) == 28411);
static_assert(offsetof(T_PRJAUT, risiko_zuli_eintr) == 28413);
static_assert(offsetof(T_PRJAUT, risiko_zuli) == 28423);
static_assert(offsetof(T_PRJAUT, risiko_teil_anz) == 29623);
static_assert(offsetof(T_PRJAUT, risiko_stuf_anz) == 29633);
static_assert(offsetof(T_PRJAUT, risiko_sond_anz) == 29643);
static_assert(offsetof(T_PRJAUT, risiko_zyk_werte) == 29653);
static_assert(offsetof(T_PRJAUT, aussp_gew_wert) == 30053);
static_assert(offsetof(T_PRJAUT, pruefsum) == 30503);

// ---------------------------------------------------------------------------------------
// The machine's dynamic data (file record, 2321 bytes, no checksum).
struct T_DYNAUT {
  char aut_name[AUT_NAME_LEN];
  uint16_t aut_vers;
  int16_t ereig;        // event of the loop pass: >= 0 event, -1 clock tick, -2 nothing
  uint16_t phase;
  uint16_t phasen_stat;
  uint16_t spiel_zyk;
  uint16_t phasen_zyk;
  char user_pfad[VERZ_LEN];
  char user_ext[EXT_LEN];
  char user_dnam[DNAM_LEN];
  int16_t gew_ind;
  int16_t gew_erz;
  int16_t sond_erst;
  int16_t sond_gew1;
  int16_t gwm_phase;
  int16_t apn_phase;
  int16_t zzl_phase;
  int16_t sprech_mode;
  int16_t lamp_durch[LAMP_MAX];  // burnt-out lamps, ended by -1
  uint16_t anleit_dru_def;
  uint32_t anleit_zeig;  // slot; the loaded manual is anleit_kopf_rt[autnum]
  uint16_t anleit_status;
  int32_t anleit_zeil_angez;
  int32_t spiel_zeit_start;
  int32_t spiel_zeit_akt;
  int32_t spiel_zeit_speich;
  uint8_t div_anzeig;
  uint16_t akt_zyk_div;
  uint8_t funk_anzeig;
  uint16_t funk_zyk_div;
  uint8_t raus_anzeig;
  uint16_t raus_leer;
  uint16_t raus_akt;
  uint16_t akt_zyk_raus;
  uint8_t speich_anzeig;
  uint16_t akt_zyk_speich;
  uint8_t schritt_mode;
  int16_t spieldauer;
  uint16_t ps_set_block;
  uint16_t ps_set_phase;
  uint16_t ps_set_schleife;
  uint16_t ps_stop_tast_mode;
  uint16_t ps_set_s_stop_bild;
  uint16_t ps_set_a_stop_bild;
  uint16_t ps_set_e_stop_bild;
  uint16_t ps_set_s_stop_kop;
  uint16_t ps_set_a_stop_kop;
  uint16_t ps_set_e_stop_kop;
  uint16_t ps_set_var[10];
  uint16_t ps_akt_zeig;
  uint16_t ps_akt_zyk;
  uint16_t ps_akt_phase;
  uint16_t ps_akt_schleife;
  uint32_t ps_blz;  // slot; the position is ps_blz_rt[autnum]
  uint16_t merk_ph_s;
  uint16_t merk_ph_a;
  uint16_t merk_ph_e;
  uint16_t merk_ph_k;
  uint16_t aussp_gewinn;
  uint16_t dia_pt[DIA_PT_MAX];
  uint16_t walz_start[WALZ_MAX];
  uint16_t walz_stop[WALZ_MAX];
  uint16_t walz_end[WALZ_MAX];
  uint16_t walz_akt[WALZ_MAX];
  uint16_t walz_lauf_z[WALZ_MAX];
  uint16_t walz_phase[WALZ_MAX];
  uint16_t walz_zyk_z[WALZ_MAX];
  uint16_t walz_zyk_werte[WALZ_MAX][WALZ_PHASE_MAX];
  uint16_t walz_tast_akt[WALZ_GRUP_MAX];
  uint16_t walz_gewinn;  // 0xFFFF none
  uint16_t zahl_phase[ZAHL_MAX];
  uint16_t zahl_mode[ZAHL_MAX];
  uint16_t zahl_zyk_start[ZAHL_MAX];
  uint16_t zahl_zyk_diff[ZAHL_MAX];
  uint16_t zahl_ist[ZAHL_MAX];
  uint16_t zahl_soll[ZAHL_MAX];
  uint16_t zahl_schritt[ZAHL_MAX];
  uint16_t zahl_akt_start[ZAHL_MAX];
  uint16_t zahl_akt_diff[ZAHL_MAX];
  uint16_t zahl_akt_bnr[ZAHL_MAX][ZAHL_STELL_MAX];
  int16_t risiko_phase;
  int16_t risiko_art;
  int16_t risiko_start;
  int16_t risiko_gewinn;
  int16_t risiko_akt_teil;
  int16_t risiko_akt_stuf;
  int16_t risiko_akt_sond;
  int16_t risiko_akt_zyk_werte[RISIKO_ZYK_MAX];
  uint32_t g_spielzeit;
  uint32_t g_spiel_anz;
  uint16_t g_sondersp_norm_gew;
  uint16_t g_sondersp_mult_gew;
  uint16_t g_geld_eingew;
  uint16_t g_geld_gew;
  uint16_t g_walz_gew[WALZ_USL_MAX];
  uint16_t g_aussp_gew[AUSSP_MAX][AUSSP_EINTR_MAX];
  uint16_t g_risiko_gew[RISIKO_STAT_LEIT][RISIKO_STUF_MAX][RISIKO_STUF_MAX];
};
static_assert(sizeof(T_DYNAUT) == 2321);
static_assert(offsetof(T_DYNAUT, aut_vers) == 31);
static_assert(offsetof(T_DYNAUT, ereig) == 33);
static_assert(offsetof(T_DYNAUT, phase) == 35);
static_assert(offsetof(T_DYNAUT, phasen_stat) == 37);
static_assert(offsetof(T_DYNAUT, spiel_zyk) == 39);
static_assert(offsetof(T_DYNAUT, phasen_zyk) == 41);
static_assert(offsetof(T_DYNAUT, user_pfad) == 43);
static_assert(offsetof(T_DYNAUT, user_ext) == 124);
static_assert(offsetof(T_DYNAUT, user_dnam) == 129);
static_assert(offsetof(T_DYNAUT, gew_ind) == 138);
static_assert(offsetof(T_DYNAUT, gew_erz) == 140);
static_assert(offsetof(T_DYNAUT, sond_erst) == 142);
static_assert(offsetof(T_DYNAUT, sond_gew1) == 144);
static_assert(offsetof(T_DYNAUT, gwm_phase) == 146);
static_assert(offsetof(T_DYNAUT, apn_phase) == 148);
static_assert(offsetof(T_DYNAUT, zzl_phase) == 150);
static_assert(offsetof(T_DYNAUT, sprech_mode) == 152);
static_assert(offsetof(T_DYNAUT, lamp_durch) == 154);
static_assert(offsetof(T_DYNAUT, anleit_dru_def) == 254);
static_assert(offsetof(T_DYNAUT, anleit_zeig) == 256);
static_assert(offsetof(T_DYNAUT, anleit_status) == 260);
static_assert(offsetof(T_DYNAUT, anleit_zeil_angez) == 262);
static_assert(offsetof(T_DYNAUT, spiel_zeit_start) == 266);
static_assert(offsetof(T_DYNAUT, spiel_zeit_akt) == 270);
static_assert(offsetof(T_DYNAUT, spiel_zeit_speich) == 274);
static_assert(offsetof(T_DYNAUT, div_anzeig) == 278);
static_assert(offsetof(T_DYNAUT, akt_zyk_div) == 279);
static_assert(offsetof(T_DYNAUT, funk_anzeig) == 281);
static_assert(offsetof(T_DYNAUT, funk_zyk_div) == 282);
static_assert(offsetof(T_DYNAUT, raus_anzeig) == 284);
static_assert(offsetof(T_DYNAUT, raus_leer) == 285);
static_assert(offsetof(T_DYNAUT, raus_akt) == 287);
static_assert(offsetof(T_DYNAUT, akt_zyk_raus) == 289);
static_assert(offsetof(T_DYNAUT, speich_anzeig) == 291);
static_assert(offsetof(T_DYNAUT, akt_zyk_speich) == 292);
static_assert(offsetof(T_DYNAUT, schritt_mode) == 294);
static_assert(offsetof(T_DYNAUT, spieldauer) == 295);
static_assert(offsetof(T_DYNAUT, ps_set_block) == 297);
static_assert(offsetof(T_DYNAUT, ps_set_phase) == 299);
static_assert(offsetof(T_DYNAUT, ps_set_schleife) == 301);
static_assert(offsetof(T_DYNAUT, ps_stop_tast_mode) == 303);
static_assert(offsetof(T_DYNAUT, ps_set_s_stop_bild) == 305);
static_assert(offsetof(T_DYNAUT, ps_set_a_stop_bild) == 307);
static_assert(offsetof(T_DYNAUT, ps_set_e_stop_bild) == 309);
static_assert(offsetof(T_DYNAUT, ps_set_s_stop_kop) == 311);
static_assert(offsetof(T_DYNAUT, ps_set_a_stop_kop) == 313);
static_assert(offsetof(T_DYNAUT, ps_set_e_stop_kop) == 315);
static_assert(offsetof(T_DYNAUT, ps_set_var) == 317);
static_assert(offsetof(T_DYNAUT, ps_akt_zeig) == 337);
static_assert(offsetof(T_DYNAUT, ps_akt_zyk) == 339);
static_assert(offsetof(T_DYNAUT, ps_akt_phase) == 341);
static_assert(offsetof(T_DYNAUT, ps_akt_schleife) == 343);
static_assert(offsetof(T_DYNAUT, ps_blz) == 345);
static_assert(offsetof(T_DYNAUT, merk_ph_s) == 349);
static_assert(offsetof(T_DYNAUT, merk_ph_a) == 351);
static_assert(offsetof(T_DYNAUT, merk_ph_e) == 353);
static_assert(offsetof(T_DYNAUT, merk_ph_k) == 355);
static_assert(offsetof(T_DYNAUT, aussp_gewinn) == 357);
static_assert(offsetof(T_DYNAUT, dia_pt) == 359);
static_assert(offsetof(T_DYNAUT, walz_start) == 387);
static_assert(offsetof(T_DYNAUT, walz_stop) == 397);
static_assert(offsetof(T_DYNAUT, walz_end) == 407);
static_assert(offsetof(T_DYNAUT, walz_akt) == 417);
static_assert(offsetof(T_DYNAUT, walz_lauf_z) == 427);
static_assert(offsetof(T_DYNAUT, walz_phase) == 437);
static_assert(offsetof(T_DYNAUT, walz_zyk_z) == 447);
static_assert(offsetof(T_DYNAUT, walz_zyk_werte) == 457);
static_assert(offsetof(T_DYNAUT, walz_tast_akt) == 557);
static_assert(offsetof(T_DYNAUT, walz_gewinn) == 561);
static_assert(offsetof(T_DYNAUT, zahl_phase) == 563);
static_assert(offsetof(T_DYNAUT, zahl_mode) == 573);
static_assert(offsetof(T_DYNAUT, zahl_zyk_start) == 583);
static_assert(offsetof(T_DYNAUT, zahl_zyk_diff) == 593);
static_assert(offsetof(T_DYNAUT, zahl_ist) == 603);
static_assert(offsetof(T_DYNAUT, zahl_soll) == 613);
static_assert(offsetof(T_DYNAUT, zahl_schritt) == 623);
static_assert(offsetof(T_DYNAUT, zahl_akt_start) == 633);
static_assert(offsetof(T_DYNAUT, zahl_akt_diff) == 643);
static_assert(offsetof(T_DYNAUT, zahl_akt_bnr) == 653);
static_assert(offsetof(T_DYNAUT, risiko_phase) == 703);
static_assert(offsetof(T_DYNAUT, risiko_art) == 705);
static_assert(offsetof(T_DYNAUT, risiko_start) == 707);
static_assert(offsetof(T_DYNAUT, risiko_gewinn) == 709);
static_assert(offsetof(T_DYNAUT, risiko_akt_teil) == 711);
static_assert(offsetof(T_DYNAUT, risiko_akt_stuf) == 713);
static_assert(offsetof(T_DYNAUT, risiko_akt_sond) == 715);
static_assert(offsetof(T_DYNAUT, risiko_akt_zyk_werte) == 717);
static_assert(offsetof(T_DYNAUT, g_spielzeit) == 757);
static_assert(offsetof(T_DYNAUT, g_spiel_anz) == 761);
static_assert(offsetof(T_DYNAUT, g_sondersp_norm_gew) == 765);
static_assert(offsetof(T_DYNAUT, g_sondersp_mult_gew) == 767);
static_assert(offsetof(T_DYNAUT, g_geld_eingew) == 769);
static_assert(offsetof(T_DYNAUT, g_geld_gew) == 771);
static_assert(offsetof(T_DYNAUT, g_walz_gew) == 773);
static_assert(offsetof(T_DYNAUT, g_aussp_gew) == 821);
static_assert(offsetof(T_DYNAUT, g_risiko_gew) == 971);

// ---------------------------------------------------------------------------------------
// The user data (file record, 3193 bytes).
struct T_DYNUSER {
  char aut_name[AUT_NAME_LEN];
  uint16_t aut_vers;
  // settings
  uint16_t risiko_auto;
  uint16_t risiko_sondersp;
  uint16_t risiko_links;
  uint16_t risiko_rechts;
  uint16_t start_auto;
  uint16_t auto_geldeinw;
  uint16_t sondersp_bis;
  uint16_t muenzsp_bis;
  uint16_t datei_speich;
  uint16_t sprechblasen;
  uint16_t tast_belegung;
  // counter contents
  uint16_t sondersp_akt;
  uint16_t sondersp_art;
  uint16_t muenzsp_akt;
  // statistics since the file was loaded
  uint32_t spielzeit;
  uint32_t spiel_anz;
  uint16_t sondersp_norm_gew;
  uint16_t sondersp_mult_gew;
  uint16_t geld_eingew;
  uint16_t geld_gew;
  uint16_t walz_gew[WALZ_USL_MAX];
  uint16_t aussp_gew[AUSSP_MAX][AUSSP_EINTR_MAX];
  uint16_t risiko_gew[RISIKO_STAT_LEIT][RISIKO_STUF_MAX][RISIKO_STUF_MAX];
  // the player's totals
  uint32_t g_spielzeit;
  uint32_t g_spiel_anz;
  uint16_t g_sondersp_norm_gew;
  uint16_t g_sondersp_mult_gew;
  uint16_t g_geld_eingew;
  uint16_t g_geld_gew;
  uint16_t g_walz_gew[WALZ_USL_MAX];
  uint16_t g_aussp_gew[AUSSP_MAX][AUSSP_EINTR_MAX];
  uint16_t g_risiko_gew[RISIKO_STAT_LEIT][RISIKO_STUF_MAX][RISIKO_STUF_MAX];
  uint32_t pruefsumme;  // sum of the signed bytes of everything before it
};
static_assert(sizeof(T_DYNUSER) == 3193);
static_assert(offsetof(T_DYNUSER, aut_vers) == 31);
static_assert(offsetof(T_DYNUSER, risiko_auto) == 33);
static_assert(offsetof(T_DYNUSER, risiko_sondersp) == 35);
static_assert(offsetof(T_DYNUSER, risiko_links) == 37);
static_assert(offsetof(T_DYNUSER, risiko_rechts) == 39);
static_assert(offsetof(T_DYNUSER, start_auto) == 41);
static_assert(offsetof(T_DYNUSER, auto_geldeinw) == 43);
static_assert(offsetof(T_DYNUSER, sondersp_bis) == 45);
static_assert(offsetof(T_DYNUSER, muenzsp_bis) == 47);
static_assert(offsetof(T_DYNUSER, datei_speich) == 49);
static_assert(offsetof(T_DYNUSER, sprechblasen) == 51);
static_assert(offsetof(T_DYNUSER, tast_belegung) == 53);
static_assert(offsetof(T_DYNUSER, sondersp_akt) == 55);
static_assert(offsetof(T_DYNUSER, sondersp_art) == 57);
static_assert(offsetof(T_DYNUSER, muenzsp_akt) == 59);
static_assert(offsetof(T_DYNUSER, spielzeit) == 61);
static_assert(offsetof(T_DYNUSER, spiel_anz) == 65);
static_assert(offsetof(T_DYNUSER, sondersp_norm_gew) == 69);
static_assert(offsetof(T_DYNUSER, sondersp_mult_gew) == 71);
static_assert(offsetof(T_DYNUSER, geld_eingew) == 73);
static_assert(offsetof(T_DYNUSER, geld_gew) == 75);
static_assert(offsetof(T_DYNUSER, walz_gew) == 77);
static_assert(offsetof(T_DYNUSER, aussp_gew) == 125);
static_assert(offsetof(T_DYNUSER, risiko_gew) == 275);
static_assert(offsetof(T_DYNUSER, g_spielzeit) == 1625);
static_assert(offsetof(T_DYNUSER, g_spiel_anz) == 1629);
static_assert(offsetof(T_DYNUSER, g_sondersp_norm_gew) == 1633);
static_assert(offsetof(T_DYNUSER, g_sondersp_mult_gew) == 1635);
static_assert(offsetof(T_DYNUSER, g_geld_eingew) == 1637);
static_assert(offsetof(T_DYNUSER, g_geld_gew) == 1639);
static_assert(offsetof(T_DYNUSER, g_walz_gew) == 1641);
static_assert(offsetof(T_DYNUSER, g_aussp_gew) == 1689);
static_assert(offsetof(T_DYNUSER, g_risiko_gew) == 1839);
static_assert(offsetof(T_DYNUSER, pruefsumme) == 3189);

#pragma pack(pop)

// ---------------------------------------------------------------------------------------
// Colour table of one machine.
struct DACREG {
  union {
    struct {
      uint8_t Rot, Gruen, Blau;  // each 0..63
    } b;
    uint8_t RGB[3];
  };
};
static_assert(sizeof(DACREG) == 3);

struct T_DACBUF {
  DACREG reg[DAC_FARB_ANZ];  // the 16 screen colours of one group
};
static_assert(sizeof(T_DACBUF) == 48);

struct T_DACAUT {
  uint16_t max;   // 50
  uint16_t akt;   // groups present
  uint16_t grup;  // group switched on
  // one palette per group; all groups live in one block of akt x 48 bytes,
  // buf[i] = buf[0] + i
  T_DACBUF* buf[DAC_GRUP_MAX];
};

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------
// Program configuration (file record, 380 bytes).
struct T_PRG_CONF {
  uint16_t ems_verw;
  uint16_t ems_vers;
  uint16_t ems_page_min;
  uint16_t ems_page_max;
  uint16_t ems_page_frei;
  uint16_t h_ret_save;
  uint16_t h_ret_breite;
  uint16_t h_ret_hoehe;
  uint16_t dru_ausgabe;  // 1 printer port, 2 file
  uint16_t dru_port;     // 0 LPT1, 1 LPT2
  char dru_pfad[VERZ_LEN];
  char dru_nam[DNAM_LEN];
  char dru_ext[EXT_LEN];
  char dru_datei[PFAD_LEN];
  uint32_t anleit_fp;  // slot; the open print file is anleit_fp_rt
  uint16_t dru_rand;
  uint16_t dru_seit;
  uint16_t dru_ueb;
  uint16_t dru_kap;
  char dru_ueb_str[2][DRU_UEB_LEN];
};
static_assert(sizeof(T_PRG_CONF) == 380);
static_assert(offsetof(T_PRG_CONF, ems_vers) == 2);
static_assert(offsetof(T_PRG_CONF, ems_page_min) == 4);
static_assert(offsetof(T_PRG_CONF, ems_page_max) == 6);
static_assert(offsetof(T_PRG_CONF, ems_page_frei) == 8);
static_assert(offsetof(T_PRG_CONF, h_ret_save) == 10);
static_assert(offsetof(T_PRG_CONF, h_ret_breite) == 12);
static_assert(offsetof(T_PRG_CONF, h_ret_hoehe) == 14);
static_assert(offsetof(T_PRG_CONF, dru_ausgabe) == 16);
static_assert(offsetof(T_PRG_CONF, dru_port) == 18);
static_assert(offsetof(T_PRG_CONF, dru_pfad) == 20);
static_assert(offsetof(T_PRG_CONF, dru_nam) == 101);
static_assert(offsetof(T_PRG_CONF, dru_ext) == 110);
static_assert(offsetof(T_PRG_CONF, dru_datei) == 115);
static_assert(offsetof(T_PRG_CONF, anleit_fp) == 208);
static_assert(offsetof(T_PRG_CONF, dru_rand) == 212);
static_assert(offsetof(T_PRG_CONF, dru_seit) == 214);
static_assert(offsetof(T_PRG_CONF, dru_ueb) == 216);
static_assert(offsetof(T_PRG_CONF, dru_kap) == 218);
static_assert(offsetof(T_PRG_CONF, dru_ueb_str) == 220);

#pragma pack(pop)

// ---------------------------------------------------------------------------------------
// The machine set.
struct T_AUTSA {
  uint16_t max;     // 5
  uint16_t akt;     // machine being played
  uint16_t angez;   // machine on display
  uint16_t bearb;   // machine being worked on
  uint16_t projek;  // machine in configuration (no image data loaded at set-up)
  T_BIAUT* autosatz[AUT_MAX];
  T_DACAUT* autodac[AUT_MAX];
  T_PRJAUT* autoprj[AUT_MAX];
  T_DYNAUT* autodyn[AUT_MAX];
  T_DYNUSER* autouser[AUT_MAX];
};

// ---------------------------------------------------------------------------------------
// Working records of the display engine.

// Cycle copy list.
struct T_ZYKOPL {
  uint16_t bi_akt;  // one-shot entries, at most 50
  uint16_t bi_num[ZYKOPL_BI_MAX];
  uint16_t bi_kop[ZYKOPL_BI_MAX];
  uint16_t bi_x_off[ZYKOPL_BI_MAX];
  uint16_t bi_y_off[ZYKOPL_BI_MAX];
  uint16_t blk_akt;  // blink entries, at most 30
  uint16_t blk_num[ZYKOPL_BLK_MAX];
  uint16_t blk_ein[ZYKOPL_BLK_MAX];
  uint16_t blk_dyn[ZYKOPL_BLK_MAX];
  uint16_t blk_sta[ZYKOPL_BLK_MAX];  // 0 shown, 1 removed
  uint16_t blk_x_off[ZYKOPL_BLK_MAX];
  uint16_t blk_y_off[ZYKOPL_BLK_MAX];
};
static_assert(sizeof(T_ZYKOPL) == 764);

// One random image choice from a range; all -1 when free.
struct T_BZU_ANZ {
  int16_t anf_bild;
  int16_t end_bild;
  int16_t zuf_bild;
};
static_assert(sizeof(T_BZU_ANZ) == 6);

// One background save.
struct T_H_RET {
  int16_t handle;   // -1 free, else its own index
  int16_t autnum;   // machine image whose background is held, -1 for other saves
  int16_t bildnum;
};
static_assert(sizeof(T_H_RET) == 6);

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------
// One element of a dialog or message box (packed like the event records).
struct T_EREIGDIA {
  int16_t sperr;   // 1 = takes part in event detection
  uint16_t art;    // trigger bits as T_EREIGSA
  int16_t x1, y1, x2, y2;  // rectangle, corners inclusive, relative to the caller's origin
  char c_code[3];  // up to two key characters and a NUL
  int16_t s_code;  // scan code, 0 = none
  int16_t obj_art;   // element kind
  int16_t obj_verw;  // reference into the dialog's value and text arrays, or an element
};
static_assert(sizeof(T_EREIGDIA) == 21);
static_assert(offsetof(T_EREIGDIA, c_code) == 12);
static_assert(offsetof(T_EREIGDIA, s_code) == 15);
static_assert(offsetof(T_EREIGDIA, obj_art) == 17);
static_assert(offsetof(T_EREIGDIA, obj_verw) == 19);

#pragma pack(pop)

// ---------------------------------------------------------------------------------------
// EMS allocation.
struct T_EMS_SP {
  int16_t alloc_page;
  int16_t handle;
  uint16_t off_adr[EMS_OFF_MAX];
};
static_assert(sizeof(T_EMS_SP) == 24);
