// SPDX-License-Identifier: GPL-3.0-or-later
// One simulation worker: sets the system up in the current process as the program's
// start does (without the memory message and the start-up show), puts the machine into
// the state the end of the start-up show leaves when no game file is chosen, and then
// drives the game loop pass by pass, watching the machine's state to count what the
// games pay.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "machine_text.h"
#include "simulate.h"

#include "app/m_main.h"
#include "app/spiel.h"
#include "app/tastgr.h"
#include "data/globals.h"
#include "data/records.h"
#include "display/autbild.h"
#include "display/basaus.h"
#include "display/bild.h"
#include "display/zykl.h"
#include "files/m_ls.h"
#include "graphics/mouse.h"
#include "graphics/palette.h"
#include "graphics/vga.h"
#include "mechanics/m_vm.h"
#include "base/zufall.h"
#include "memory/m_sp.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "base/fehler.h"

namespace {

constexpr int A = 1;  // the machine played

// Machine time one pass may take before the run counts as stuck in a wait of its own
// (a message box or dialog waiting for a key nobody presses): two minutes. A pass of the
// game loop takes one tick; the longest waits of a pass (palette fades) take seconds.
constexpr int64_t kWarteGrenze = 2 * 60 * PC_CLOCK_HZ;

// ---------------------------------------------------------------------------------------
// Files of the game directory, checked before the system reads them (its loaders stop the
// program with a key wait on a missing hall or configuration). Read through the DOS
// layer, as the system reads them.

bool datei_lesen(const std::string& dir, const char* dos, std::string* inhalt) {
  pc_host_set_root(dir);
  PC_FILE* f = pc_fopen(dos, "rb");
  if (!f) return false;
  inhalt->clear();
  char b[16384];
  size_t n;
  while ((n = pc_fread(b, 1, sizeof b, f)) > 0) inhalt->append(b, n);
  pc_fclose(f);
  return true;
}

bool datei_laenge(const std::string& dir, const char* dos, uintmax_t* len) {
  std::string host;
  pc_host_set_root(dir);
  if (!pc_host_resolve(dos, &host)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return false;
  *len = std::filesystem::file_size(host, ec);
  return !ec;
}

// The reports of the system: the worker reads the game directory in place and writes
// nothing into it, so the lines the log file would get are kept here (the first few, and
// their number). The clock is read as the log does, so that time runs as it would.
constexpr size_t kLogAnfang = 5;
uint64_t g_berichte = 0;
std::vector<std::string> g_log;

void bericht(int, const char* ausgabe) {
  if (s_fehl_leise > 1) return;  // not even logged
  PC_DATE d;
  PC_TIME t;
  pc_getdate(&d);
  pc_gettime(&t);
  char z[400];
  std::snprintf(z, sizeof z, "%02d.%02d.%02d %02d:%02d:%02d %s", d.day, d.month, d.year, t.hour,
                t.minute, t.second, ausgabe);
  std::string zeile;
  for (const char* p = z;; ++p) {
    if (*p == '\n' || *p == 0) {
      if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
      ++g_berichte;
      if (g_log.size() < kLogAnfang) g_log.push_back(zeile);
      zeile.clear();
      if (*p == 0) break;
    } else {
      zeile.push_back(*p);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The run's state (one run per process).

int64_t g_pass_start = 0;
bool g_im_lauf = false;

SimAbbruchFn g_abbruch_fn = nullptr;

[[noreturn]] void abbruch(const std::string& text) {
  if (g_abbruch_fn) {
    g_abbruch_fn(text, g_log);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  _exit(1);
}

std::string phase_text() {
  const T_DYNAUT* dyn = autsa.autodyn[A];
  if (!dyn) return "before the machine was set up";
  char b[96];
  std::snprintf(b, sizeof b, "phase %u (step %u, cycle %u of the phase)", unsigned(dyn->phase),
                unsigned(dyn->phasen_stat), unsigned(dyn->phasen_zyk));
  return b;
}

// Called whenever machine time moves: a pass that waits much longer than the game loop
// ever does sits in a wait of its own.
void pumpe(int64_t deadline, bool) {
  if (!g_im_lauf) return;
  if (deadline - g_pass_start > kWarteGrenze)
    abbruch("mirda-tool simulate: the game waits for input within one pass (" + phase_text() +
            "): a message box or dialog was opened; see the log RAVEDE\\FEHLER.TXT");
}

void ende_haken(int status) {
  abbruch("mirda-tool simulate: the program ended itself (status " + std::to_string(status) +
          ", " + phase_text() + ")");
}

// The player's own random keys (strategy random): a generator of the tool, never the
// system's, so that the machine's draws stay the machine's.
uint64_t g_zufall = 1;
uint64_t zufall_tool() {
  g_zufall ^= g_zufall >> 12;
  g_zufall ^= g_zufall << 25;
  g_zufall ^= g_zufall >> 27;
  return g_zufall * 0x2545F4914F6CDD1DULL;
}

// Keys of the events the strategies press (scan code, character); found = false when the
// event has no key of its own.
struct Taste {
  bool da = false;
  uint8_t scan = 0, ch = 0;
};
Taste g_taste[ERGLI_MAX];

// The key that fires event e: its character or scan code, and no earlier record of the
// list may take that key first.
Taste taste_suchen(int e) {
  Taste t;
  T_PRJAUT* prj = autsa.autoprj[A];
  if (e < 0 || e >= ERGLI_MAX || e >= prj->ergli_akt) return t;
  const T_EREIGSA& r = prj->ergli[e];
  const unsigned char c0 = static_cast<unsigned char>(r.c_code[0]);
  const unsigned char c1 = static_cast<unsigned char>(r.c_code[1]);
  if ((r.art & ART_ZEICHEN) && c0 != 0 && !(c0 == '?' && c1 == '?')) {
    uint8_t sc = 0, ch = 0;
    if (!pc_host_key_for_char(c0, &sc, &ch)) {
      sc = 0;
      ch = c0;
    }
    t.scan = sc;
    t.ch = ch;
    t.da = true;
  } else if ((r.art & ART_SCANCODE) && r.s_code != 0) {
    t.scan = static_cast<uint8_t>(r.s_code);
    t.ch = 0;
    t.da = true;
  }
  if (!t.da) return t;
  // With every record enabled, the key search must come out at e.
  int16_t merk[ERGLI_MAX];
  for (int a = 0; a < ERGLI_MAX; ++a) {
    merk[a] = prj->ergli[a].sperr;
    prj->ergli[a].sperr = 1;
  }
  const int gefunden = spiel_taste_such(A, t.ch, t.scan);
  for (int a = 0; a < ERGLI_MAX; ++a) prj->ergli[a].sperr = merk[a];
  if (gefunden != e) t.da = false;
  return t;
}

void druecken(int e) {
  if (e < 0 || e >= ERGLI_MAX || !g_taste[e].da) return;
  if (pc_host_keys_waiting() > 0) return;
  pc_host_push_key(g_taste[e].scan, g_taste[e].ch);
}

// Keys a random player may press: the game keys (stop, start, split) and the bubble.
// The end, the manual, the dialogs and the cash-out open modal screens or end the play.
constexpr int kZufallTasten[] = {EREIG_STOP_L, EREIG_STOP_R, EREIG_START, EREIG_TEILEN,
                                 EREIG_BLASE_ZU};
constexpr uint64_t kZufallJeZyklen = 50;  // one key in this many passes on average

void strategie_vor_pass(SimStrategie st) {
  const T_DYNAUT* dyn = autsa.autodyn[A];
  const T_PRJAUT* prj = autsa.autoprj[A];
  switch (st) {
    case SIM_RISIKO:
      // Gamble as soon as the ladder takes a key: the input lock runs out in this pass.
      if (dyn->phase == PHASE_RISIKO && dyn->risiko_phase == 2 &&
          dyn->risiko_akt_zyk_werte[4] <= 1) {
        if (prj->ergli[EREIG_STOP_L].sperr == 1 && g_taste[EREIG_STOP_L].da)
          druecken(EREIG_STOP_L);
        else if (prj->ergli[EREIG_STOP_R].sperr == 1)
          druecken(EREIG_STOP_R);
      }
      break;
    case SIM_ZUFALL:
      if (zufall_tool() % kZufallJeZyklen == 0) {
        const int n = int(sizeof kZufallTasten / sizeof kZufallTasten[0]);
        druecken(kZufallTasten[zufall_tool() % uint64_t(n)]);
      }
      break;
    default:
      break;
  }
}

// The entry of the game loop without the program information, followed by the end of
// the start-up show when no game file is chosen: the built-in user record with cleared
// statistics plays on.
void eintritt(T_SPIEL_ZUST* zs, SimStrategie st) {
  spiel_eintritt(A, zs, false);
  pc_set_close_handler(nullptr);  // a worker keeps no game file: nothing to save on a close
  T_DYNAUT* dyn = autsa.autodyn[A];
  const T_PRJAUT* prj = autsa.autoprj[A];

  // End of the start-up show.
  bas_aus(A, 12, 0);
  for (int r = 0; r < prj->walz_anz_akt && r < WALZ_MAX; ++r)
    zykl_eintr(A, dyn->walz_end[r], 0, 0, 0, 0);
  dyn->phase = PHASE_START;
  dyn->phasen_zyk = 0;
  tast_gr_bearb(A, 1, 1);
  stat_reset(A);

  // The player's settings: automatic coins and start, no automatic saves, the gamble by
  // the strategy.
  T_DYNUSER* usr = autsa.autouser[A];
  usr->auto_geldeinw = 1;
  usr->start_auto = 1;
  usr->datei_speich = 0;
  usr->risiko_auto = st == SIM_AUTO ? 1 : 0;
  bas_aus(A, 3, usr->risiko_auto == 1 ? 1 : 0);
  bas_aus(A, 2, 1);
  zaehl_set(A, 0, 0, 0);
  zaehl_set(A, 1, 0, 0);
  zs->phasen_merk = PHASE_VORSPIEL;
  spiel_phasen_wart(A);
  zykl_bearb(A);
}

// The system's own start-up up to the machine's image set, with every report going to
// the log only (a message box would wait for a key).
int aufbauen(const SimLauf& l, std::string* fehler) {
  PcFrontEnd fe;
  fe.dir = l.dir;
  // Read in place and never written: each file is read once and kept for the whole run
  // (a file another program replaces meanwhile does not change the games under way).
  fe.read_only = true;
  fe.files = PC_FILES_TRUSTED;
  fe.pump = pumpe;
  fe.pump_waits_only = true;  // it only watches machine time, which polls do not move
  fe.exit_hook = ende_haken;
  fe.drawing = l.zeichnen;
  pc_run_begin(fe);
  for (int k = 0; k < AUSG_STEU_ANZ; ++k) {
    uint8_t* t = &ausg_steu[0][0][0] + 3 * k;
    t[0] = 1;
    t[1] = 0;
    t[2] = 0;
  }

  ini_inidp();
  g_berichte = 0;
  g_log.clear();
  s_fehl_empfaenger(bericht);
  uintmax_t len = 0;
  if (datei_laenge(l.dir, prgc_dat, &len) && len == sizeof(T_PRG_CONF)) s_pconf_lad();
  speich_vorb();
  if (setgraphik(1) != 0) {
    *fehler = "the stand-in VGA refused graphics mode";
    return 1;
  }
  if (datei_laenge(l.dir, "RAVEDE\\FONT.SHB", &len)) font_z = s_bild_lad("RAVEDE\\FONT.SHB", -1);
  maus_vorh = static_cast<int16_t>(s_maus_test());
  s_farb_init();

  // The hall supplies the system pictures and background slots; without a usable one the
  // built-in project stands in.
  if (!datei_laenge(l.dir, autp_pfad[0], &len) || len != sizeof(T_PRJAUT))
    std::strcpy(autp_pfad[0], "INTERN");
  if (init_auto(0) != 0) {
    *fehler = "the hall's image set cannot be set up";
    return 1;
  }
  autsa.akt = A;
  autsa.angez = A;
  autsa.bearb = A;
  autsa.projek = 0;
  if (init_auto(A) != 0) {
    *fehler = "the machine's image set cannot be set up";
    return 1;
  }
  return 0;
}

// Counters of the user record at the last game boundary.
struct Schnapp {
  uint64_t aus;  // zaehl_geld_aus
  uint16_t eingew, gew, norm, mult;
  uint16_t aussp[AUSSP_MAX][AUSSP_EINTR_MAX];
};

void schnapp(const T_DYNUSER* u, Schnapp* s) {
  s->aus = zaehl_geld_aus;
  s->eingew = u->geld_eingew;
  s->gew = u->geld_gew;
  s->norm = u->sondersp_norm_gew;
  s->mult = u->sondersp_mult_gew;
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) s->aussp[b][e] = u->aussp_gew[b][e];
}

uint16_t diff16(uint16_t neu, uint16_t alt) { return static_cast<uint16_t>(neu - alt); }

int eff_phase(const T_DYNAUT* d) {
  return d->phase == PHASE_WARTEN ? d->apn_phase : int(d->phase);
}

// Read and write system calls of this process so far (syscr + syscw of /proc/self/io);
// false where the kernel does not give them.
bool systemaufrufe_lesen(uint64_t* n) {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char b[512];
  const ssize_t len = ::read(fd, b, sizeof b - 1);
  ::close(fd);
  if (len <= 0) return false;
  b[len] = 0;
  const char* r = std::strstr(b, "syscr:");
  const char* w = std::strstr(b, "syscw:");
  if (!r || !w) return false;
  *n = std::strtoull(r + 6, nullptr, 10) + std::strtoull(w + 6, nullptr, 10);
  return true;
}

}  // namespace

bool sim_projekt_pruefen(const std::string& dir, std::string* fehler) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    *fehler = "'" + dir + "' is not a directory";
    return false;
  }
  uintmax_t len = 0;
  if (!datei_laenge(dir, "MIRDA\\MIRDA.PDA", &len)) {
    *fehler = "'" + dir + "' holds no machine project (MIRDA\\MIRDA.PDA)";
    return false;
  }
  std::string inhalt;
  if (len == sizeof(T_PRJAUT) && !datei_lesen(dir, "MIRDA\\MIRDA.PDA", &inhalt)) {
    *fehler = "'" + dir + "' holds no machine project (MIRDA\\MIRDA.PDA)";
    return false;
  }
  if (len != sizeof(T_PRJAUT) || inhalt.size() != sizeof(T_PRJAUT)) {
    *fehler = "the machine project in '" + dir + "' has " +
              std::to_string(len != sizeof(T_PRJAUT) ? len : inhalt.size()) +
              " bytes instead of " + std::to_string(sizeof(T_PRJAUT));
    return false;
  }
  T_PRJAUT* prj = new T_PRJAUT;
  std::memcpy(prj, inhalt.data(), sizeof(T_PRJAUT));
  const bool summe_gut = s_pruefsum(prj, uint32_t(offsetof(T_PRJAUT, pruefsum))) == prj->pruefsum;
  bool ok = summe_gut;
  if (!summe_gut) *fehler = "the machine project in '" + dir + "' is damaged (checksum)";
  if (ok && (prj->walz_anz_akt < 1 || prj->walz_anz_akt > WALZ_MAX || prj->spiel_kosten == 0)) {
    *fehler = "the machine project in '" + dir + "' has no reels or no game price";
    ok = false;
  }
  delete prj;
  return ok;
}

bool sim_maschine_lesen(const std::string& dir, SimMaschine* m) {
  uintmax_t len = 0;
  std::string inhalt;
  if (!datei_laenge(dir, "MIRDA\\MIRDA.PDA", &len) || len != sizeof(T_PRJAUT) ||
      !datei_lesen(dir, "MIRDA\\MIRDA.PDA", &inhalt) || inhalt.size() != sizeof(T_PRJAUT))
    return false;
  T_PRJAUT* prj = new T_PRJAUT;
  std::memcpy(prj, inhalt.data(), sizeof(T_PRJAUT));
  m->name.assign(prj->aut_name, strnlen(prj->aut_name, AUT_NAME_LEN));
  uint64_t h = 0xCBF29CE484222325ULL;
  for (unsigned char c : inhalt) h = (h ^ c) * 0x100000001B3ULL;
  m->summe = h;
  m->spiel_kosten = prj->spiel_kosten;
  for (int b = 0; b < AUSSP_MAX; ++b)
    for (int e = 0; e < AUSSP_EINTR_MAX; ++e) {
      m->aussp_bild[b][e] = prj->aussp_gew_wert[b][e].bildnum;
      m->aussp_promille[b][e] = prj->aussp_gew_wert[b][e].gew_war;
      m->aussp_gew_ind[b][e] = prj->aussp_gew_wert[b][e].gew_ind;
    }
  for (int r = 0; r < RISIKO_MAX; ++r) m->risiko_eintr[r] = prj->risiko_zuli_eintr[r];
  m->gewinnlinie = machine_gewinnlinien(*prj, machine_standard_namen());
  delete prj;
  return true;
}

int sim_lauf(const SimLauf& l, SimStat* s, SimMaschine* m, std::string* fehler) {
  *s = SimStat{};
  g_abbruch_fn = l.abbruch;
  g_berichte = 0;
  g_log.clear();
  if (!sim_projekt_pruefen(l.dir, fehler)) return 2;
  g_zufall = l.zufall_saat ? l.zufall_saat : 0x9E3779B97F4A7C15ULL;
  g_im_lauf = true;
  g_pass_start = pc_host_clock();
  // The reports so far, also when the run stops early.
  auto berichte_nehmen = [&]() {
    s_fehl_empfaenger(nullptr);
    s->berichte = g_berichte;
    s->log_anfang = g_log;
  };
  if (aufbauen(l, fehler) != 0) {
    g_im_lauf = false;
    berichte_nehmen();
    return 2;
  }

  const T_PRJAUT* prj = autsa.autoprj[A];
  sim_maschine_lesen(l.dir, m);

  for (int e = 0; e < ERGLI_MAX; ++e) g_taste[e] = taste_suchen(e);
  if (l.strategie == SIM_RISIKO && !g_taste[EREIG_STOP_L].da && !g_taste[EREIG_STOP_R].da) {
    *fehler = "strategy gamble: the machine has no key for its gamble events 10 and 11";
    g_im_lauf = false;
    berichte_nehmen();
    return 2;
  }

  T_SPIEL_ZUST zs;
  g_pass_start = pc_host_clock();
  eintritt(&zs, l.strategie);
  zufall_setze_zustand(l.start_zustand);

  Schnapp alt;
  schnapp(autsa.autouser[A], &alt);
  const int64_t guthaben_start = autsa.autouser[A]->muenzsp_akt;
  uint32_t spiel_anz = autsa.autouser[A]->spiel_anz;

  // The open game.
  bool offen = false;
  bool sonder = false, sonder_vorher = false;
  uint64_t zyk = 0, bezahlt = 0;
  uint32_t takt0 = 0;
  uint64_t niete = 0;
  SimBatch batch;
  uint64_t im_batch = 0;
  SimSpur spur;
  int phase_vorher = eff_phase(autsa.autodyn[A]);
  const uint64_t kosten = prj->spiel_kosten;
  uint64_t aufrufe0 = 0;
  const bool aufrufe_da = systemaufrufe_lesen(&aufrufe0);
  const auto t0 = std::chrono::steady_clock::now();

  auto spiel_schliessen_ = [&]() {
    const T_DYNUSER* u = autsa.autouser[A];
    const uint64_t gew = diff16(u->geld_gew, alt.gew);
    const uint64_t norm = diff16(u->sondersp_norm_gew, alt.norm);
    const uint64_t mult = diff16(u->sondersp_mult_gew, alt.mult);
    s->eingeworfen += diff16(u->geld_eingew, alt.eingew);
    s->entnommen += zaehl_geld_aus - alt.aus;
    s->gewonnen += gew;
    s->bezahlt += bezahlt;
    s->sonder_norm += norm;
    s->sonder_mult += mult;
    for (int b = 0; b < AUSSP_MAX; ++b)
      for (int e = 0; e < AUSSP_EINTR_MAX; ++e) s->aussp[b][e] += diff16(u->aussp_gew[b][e], alt.aussp[b][e]);
    schnapp(u, &alt);
    ++s->spiele;
    s->zyklen += zyk;
    const uint32_t takte = pc_ticks() - takt0;
    s->takte += takte;
    s->spiel_zyklen.zaehle(zyk);
    s->spiel_takte.zaehle(takte);
    s->spiel_gewinn.zaehle(gew);
    if (gew > 0 || norm > 0 || mult > 0) {
      ++s->treffer;
      niete = 0;
    } else if (++niete > s->laengste_niete) {
      s->laengste_niete = niete;
    }
    if (sonder) {
      ++s->serien_spiele;
      s->serien_gewonnen += gew;
      if (!sonder_vorher) ++s->serien;
    }
    sonder_vorher = sonder;
    batch.bezahlt += bezahlt;
    batch.gewonnen += gew;
    ++spur.spiele;
    spur.bezahlt += bezahlt;
    spur.gewonnen += gew;
    if (spur.spiele == l.spur) {
      s->spur.push_back(spur);
      spur = SimSpur{};
    }
    if (++im_batch == l.batch) {
      s->batches.push_back(batch);
      batch = SimBatch{};
      im_batch = 0;
    }
    if (l.stand && (s->spiele & 63) == 0) {
      SimStand st{s->spiele, s->bezahlt, s->gewonnen};
      l.stand(st, l.stand_ctx);
    }
  };

  // The risk game being watched: ladder and start step, and the ladder's state before
  // the pass.
  bool risiko_offen = false;
  int risiko_leiter = 0, risiko_von = 0;

  int ergebnis = 0;
  while (s->spiele < l.spiele) {
    strategie_vor_pass(l.strategie);
    const T_DYNAUT* vor = autsa.autodyn[A];
    const int16_t rp_vor = vor->risiko_phase;
    const int16_t stufe_vor = vor->risiko_gewinn;
    const int16_t gewonnen_vor = vor->risiko_akt_stuf;
    g_pass_start = pc_host_clock();
    spiel_durchlauf(A, &zs);
    ++zyk;

    const T_DYNAUT* dyn = autsa.autodyn[A];
    // Risk games, start step to end step. The ladder ends in the pass that leaves it in
    // phase 4, or in phase 1 when the result at once asked for the next risk game (a
    // request still in phase 1 has not run yet: a phase wait may stand before it).
    const int16_t rp = dyn->risiko_phase;
    const bool ende = rp_vor == 1 ? rp == 4 : (rp_vor == 2 || rp_vor == 3) && (rp == 4 || rp == 1);
    if (risiko_offen && ende) {
      int bis;
      if (rp_vor == 1)
        bis = risiko_von;  // no step above the start: collected at once
      else if (dyn->sprech_mode == 4)
        bis = 0;  // lost
      else
        bis = stufe_vor + (dyn->risiko_akt_stuf - gewonnen_vor);
      if (risiko_leiter >= 0 && risiko_leiter < RISIKO_MAX && risiko_von >= 0 &&
          risiko_von < RISIKO_STUF_MAX && bis >= 0 && bis < RISIKO_STUF_MAX)
        ++s->risiko[risiko_leiter][risiko_von][bis];
      risiko_offen = false;
    }
    if (!risiko_offen && rp == 1) {
      risiko_offen = true;
      risiko_leiter = dyn->risiko_art;
      risiko_von = dyn->risiko_start;
    }
    const T_DYNUSER* usr = autsa.autouser[A];
    const int ph = eff_phase(dyn);
    if (ph != phase_vorher) {
      if (phase_vorher == PHASE_START && ph == PHASE_WALZEN) bezahlt += kosten;
      if (phase_vorher == PHASE_WALZEN) {
        const uint16_t g = dyn->walz_gewinn;
        ++s->walz_ind[g < GWERM_MAX ? g : GWERM_MAX];
      } else if (phase_vorher == PHASE_AUSSP) {
        const uint16_t g = dyn->aussp_gewinn;
        ++s->aussp_ind[g < GWERM_MAX ? g : GWERM_MAX];
      } else if (phase_vorher == PHASE_RISIKO) {
        const int16_t g = dyn->risiko_gewinn;
        ++s->risiko_ind[g >= 0 && g < GWERM_MAX ? g : GWERM_MAX];
      }
      if (ph == PHASE_RISIKO) {
        const int lt = dyn->risiko_art;
        ++s->risiko_spiele[lt >= 0 && lt < RISIKO_MAX ? lt : RISIKO_MAX];
      }
      phase_vorher = ph;
    }
    if (usr->spiel_anz != spiel_anz) {
      // A game starts: the one before it is complete.
      spiel_anz = usr->spiel_anz;
      if (offen) spiel_schliessen_();
      if (s->spiele >= l.spiele) break;
      offen = true;
      sonder = usr->sondersp_akt > 0;
      zyk = 0;
      bezahlt = 0;
      takt0 = pc_ticks();
      continue;
    }
    if (zyk >= l.zyklus_grenze) {
      char b[200];
      std::snprintf(b, sizeof b,
                    "game %llu did not come back to phase 0: %s after %llu cycles",
                    static_cast<unsigned long long>(s->spiele + 1), phase_text().c_str(),
                    static_cast<unsigned long long>(zyk));
      *fehler = b;
      ergebnis = 1;
      break;
    }
  }
  g_im_lauf = false;
  s->guthaben_diff = int64_t(autsa.autouser[A]->muenzsp_akt) - guthaben_start;
  s->wand_sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  uint64_t aufrufe1 = 0;
  if (aufrufe_da && systemaufrufe_lesen(&aufrufe1) && aufrufe1 >= aufrufe0) {
    s->systemaufrufe = aufrufe1 - aufrufe0;
    s->systemaufrufe_worker = 1;
  }
  s->wand_max = s->wand_sekunden;
  s->worker_batches.push_back(int32_t(s->batches.size()));
  if (spur.spiele) s->spur.push_back(spur);
  s->worker_spur.push_back(int32_t(s->spur.size()));
  berichte_nehmen();
  return ergebnis;
}
