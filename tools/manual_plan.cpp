// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool manual-plan DIR: the win plan of the machine's reels as lines of the manual
// text source, made from the win lines and the win table of its project, so that the
// manual's plan and the machine's table cannot disagree.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/records.h"
#include "machine_text.h"
#include "tool.h"

namespace {

// Pads UTF-8 text to `n` characters.
std::string pad_to(const std::string& s, size_t n) {
  size_t chars = 0;
  // A UTF-8 continuation byte has the bits 10xxxxxx, so only the first byte of a character is
  // counted: "für" has 4 bytes but counts as 3, where size() would leave the column one blank
  // short.
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  // Text that already fills the width still gets one blank, so neighbouring columns never run
  // together: for n = 8, "kirsche" gets 1 blank and a word of 8 characters gets 1 as well.
  return chars >= n ? s + " " : s + std::string(n - chars, ' ');
}

const char* const kHelp =
    "usage: mirda-tool manual-plan DIR [--namen FILE.TXT]\n\n"
    "Writes the win plan of the reels of the machine in the game directory DIR as lines of\n"
    "the manual text source (docs/manual-text.md) to standard output: a heading, then for\n"
    "every win line that reads as one symbol (or any: -) per reel (the gewinnlinie\n"
    "statements of the machine description) what its win row pays in normal games and in\n"
    "special games, in the words of the description's win rows (0,30 for 0,30 DM, 3 SP,\n"
    "3 doppelte SP), a payout draw as Aussp. and a risk game as Risiko ab what its\n"
    "start step pays. Put it into the manual's text source, so that the manual's plan is the\n"
    "machine's table.\n\n"
    "  --namen FILE  the symbol names of a machine description (default: the default\n"
    "                machine's)\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

}  // namespace

// The plan is gathered in one string and written only at the end, so a failure leaves standard
// output empty and a redirected file never holds half a plan.
int verb_manual_plan(const std::vector<std::string>& args) {
  const std::string verb = "manual-plan";
  std::string dir, names;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args[i] == "--namen") {
      if (i + 1 >= args.size()) return tool_error(verb, "--namen needs a file"), 2;
      names = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      // Any other argument that begins with '-' counts as an option, so a directory with such a
      // name has to be given as ./-name.
      tool_error(verb, "unknown option " + args[i] + " (see --help)");
      return 2;
    } else if (dir.empty()) {
      dir = args[i];
    } else {
      tool_error(verb, "usage: mirda-tool manual-plan DIR [--namen FILE.TXT]");
      return 2;
    }
  }
  if (dir.empty()) {
    tool_error(verb, "usage: mirda-tool manual-plan DIR [--namen FILE.TXT]");
    return 2;
  }
  std::string d;
  const std::string pda = dir + "/MIRDA/MIRDA.PDA";
  // The size must match exactly because the bytes are copied straight over the struct below; with
  // a shorter file the memcpy would read past the end of d.
  if (!tool_read_file(pda, &d) || d.size() != sizeof(T_PRJAUT)) {
    tool_error(verb, "cannot read the project " + pda);
    return 1;
  }
  static T_PRJAUT prj;
  std::memcpy(&prj, d.data(), sizeof prj);
  MachineNames n;
  std::string error;
  if (!machine_symbol_names(names, &n, &error)) return tool_error(verb, error), 1;
  const std::map<int, std::string> lines = machine_win_lines(prj, n);
  if (lines.empty()) {
    tool_error(verb, "the machine has no win line of one symbol (or any) per reel");
    return 1;
  }
  std::string o = "@[h] " + pad_to("Walzenbild", 24) + pad_to("ohne Sonderspiele", 25) + "in Sonderspielen\n";
  // The key is the win row, so the plan comes out in rising row order. The words "kirsche * *"
  // turn into "Kirsche", "-" and "-", and the same key then fetches what the row pays from columns
  // 0 and 1.
  for (const auto& [line_of, words] : lines) {
    std::string reels_text;
    size_t a = 0;
    while (a < words.size()) {
      size_t e = words.find(' ', a);
      if (e == std::string::npos) e = words.size();
      std::string w = words.substr(a, e - a);
      if (w == "*") w = "-";
      else w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
      reels_text += pad_to(w, 8);
      a = e + 1;
    }
    o += pad_to(reels_text, 24) + pad_to(machine_win_for_player(prj, line_of, 0), 25) +
         machine_win_for_player(prj, line_of, 1);
    while (!o.empty() && o.back() == ' ') o.pop_back();
    o += '\n';
  }
  std::fputs(o.c_str(), stdout);
  return 0;
}
