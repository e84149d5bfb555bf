// SPDX-License-Identifier: GPL-3.0-or-later
// The global data of the machine data model (the built-in records are in builtin_*.cpp).
#include "data/globals.h"


T_DACAUT dacaut[DAC_AUT_MAX] = {
    {DAC_GRUP_MAX, 0, 0, {}},
    {DAC_GRUP_MAX, 0, 0, {}},
};

T_AUTSA autsa = {5, 0, 0, 0, 0, {}, {}, {}, {}, {}};

T_PRG_CONF prg_conf = {
    0,    // ems_verw
    30,   // ems_vers
    8,    // ems_page_min
    40,   // ems_page_max
    4,    // ems_page_frei
    1,    // h_ret_save
    200,  // h_ret_breite
    100,  // h_ret_hoehe
    1,    // dru_ausgabe: printer port
    0,    // dru_port: LPT1
    "ANLEIT.SAV\\",
    "DEMO",
    ".TXT",
    "ANLEIT.SAV\\DEMO.TXT",
    0,    // anleit_fp
    12,   // dru_rand
    66,   // dru_seit
    1,    // dru_ueb
    0,    // dru_kap
    {"            TALVO-MIRDA Online-Anleitung vom %d.%d.%d  Seite: %d", " "},
};

T_ZYKOPL zykopl = {};

T_BZU_ANZ bzu_anz[BZU_MAX] = {
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
};

int16_t bild_neuaufbau = 0;
// State of the error routine that the display code reads (the routine itself is in ui/).
int s_fehl_leise = 0;
T_H_RET h_ret_dat[H_RET_MAX] = {
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
};

char autp_pfad[AUT_MAX][PFAD_LEN] = {};
char prgc_dat[PFAD_LEN] = {};
char fehl_dat[PFAD_LEN] = {};
char prot_dat[PFAD_LEN] = {};
PC_FILE* prot_fp = nullptr;

// Kinds 0..9: log file, message box, bottom screen line.
uint8_t ausg_steu[2][5][3] = {
    {{1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 0}},
    {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 0}},
};

T_BILD* font_z = nullptr;
int16_t font_art = 0;
int16_t txt_anz = 1;
int16_t fehlaus = 0;
int16_t bi_trans_ueb = 0;

int16_t maus_vorh = 0;
int16_t m_xpos = 0, m_ypos = 0, m_butt = 0;
char ascii = 0;
int16_t scan = 0;

T_EMS_SP ems_sp = {};
PC_REGS reg = {};

ANLEIT_KOPF* anleit_kopf_rt[AUT_MAX] = {};
uint16_t ps_blz_rt[AUT_MAX] = {};
PC_FILE* anleit_fp_rt = nullptr;
