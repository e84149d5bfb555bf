// SPDX-License-Identifier: GPL-3.0-or-later
// mirda-tool service: the operator's service of a machine. --lamps replaces every
// burnt-out lamp: the list of burnt-out lamps in the machine's dynamic data is emptied,
// every other figure of the file stays as it is.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/m_main.h"
#include "data/globals.h"
#include "data/records.h"
#include "platform/pc.h"
#include "platform/pc_host.h"
#include "tool.h"

namespace {

// Empties the list of burnt-out lamps in a machine's dynamic data file. verb_service checks the
// arguments and hands the directory to lamps_replace, which locks it, finds the data file's name
// in the project, and rewrites that file with only the list changed. Both files are read as raw
// records, so their sizes must match the structures exactly.
const char* const kVerb = "service";

const char* const kHelp =
    "usage: mirda-tool service DIR --lamps\n\n"
    "The operator's service of the machine in the game directory DIR.\n\n"
    "  --lamps   replaces every burnt-out lamp: the machine's dynamic data (MIRDA\\MIRDA.SHD)\n"
    "            keeps all its figures and statistics, only its list of burnt-out lamps\n"
    "            is emptied. Refused while a program uses the game directory.\n\n"
    "Exit status: 0 done, 1 failure, 2 misuse.\n";

// Game paths are DOS paths; they are resolved below the root set with pc_host_set_root, so that
// must be set first.
bool file_read(const std::string& dos, std::string* d) {
  std::string host;
  if (!pc_host_resolve(dos.c_str(), &host)) return false;
  return tool_read_file(host, d);
}

int lamps_replace(const std::string& dir) {
  std::string why;
  if (!pc_host_lock_dir(dir, &why)) {
    tool_error(kVerb, why);
    return 1;
  }
  pc_host_reset();
  pc_host_set_root(dir);
  ini_inidp();
  // The machine's project names its dynamic data file.
  const std::string pda = autp_pfad[1];
  std::string p;
  // The bytes are copied straight into the structure below, so a file of any other length is
  // refused.
  if (!file_read(pda, &p) || p.size() != sizeof(T_PRJAUT)) {
    tool_error(kVerb, "no usable project " + pda + " in " + dir);
    return 1;
  }
  T_PRJAUT prj;
  std::memcpy(&prj, p.data(), sizeof prj);
  // The field may lack a terminating zero, so at most its size less one is taken.
  const std::string shd(prj.sdat_pfadnam, strnlen(prj.sdat_pfadnam, sizeof prj.sdat_pfadnam - 1));
  std::string d;
  if (!file_read(shd, &d)) {
    std::printf("no dynamic data %s yet: no lamp is burnt out\n", shd.c_str());
    return 0;
  }
  if (d.size() != sizeof(T_DYNAUT)) {
    tool_error(kVerb, shd + " has " + std::to_string(d.size()) + " bytes, dynamic data has " +
                          std::to_string(sizeof(T_DYNAUT)) + ": left as it is");
    return 1;
  }
  T_DYNAUT dyn;
  std::memcpy(&dyn, d.data(), sizeof dyn);
  // The list ends at the first -1 or at LAMP_MAX: 5, 12, -1 counts as two lamps.
  int out_path = 0;
  while (out_path < LAMP_MAX && dyn.lamp_durch[out_path] != -1) ++out_path;
  if (out_path == 0) {
    std::printf("no lamp is burnt out (%s)\n", shd.c_str());
    return 0;
  }
  // Clears every slot, including those behind the end mark.
  for (int16_t& l : dyn.lamp_durch) l = -1;
  PC_FILE* f = pc_fopen_replace(shd.c_str());
  const bool ok = f != nullptr && pc_fwrite(&dyn, sizeof dyn, 1, f) == 1;
  // The write result is handed to the closing call, which is reached after a failed write too, so
  // an incomplete file is not put in place of the old one.
  if (f == nullptr || pc_fclose_replace(f, ok) != 0 || !ok) {
    tool_error(kVerb, "cannot write " + shd + ": left as it was");
    return 1;
  }
  std::printf("%d burnt-out lamp%s replaced (%s)\n", out_path, out_path == 1 ? "" : "s", shd.c_str());
  return 0;
}

}  // namespace

int verb_service(const std::vector<std::string>& args) {
  std::string dir;
  bool lamps_option = false;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--lamps") {
      lamps_option = true;
    } else if (!a.empty() && a[0] == '-') {
      tool_error(kVerb, "unknown option " + a + " (see --help)");
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      tool_error(kVerb, "more than one game directory given");
      return 2;
    }
  }
  // The directory alone is not enough: without --lamps there is nothing to do, and the call counts
  // as misuse.
  if (dir.empty() || !lamps_option) {
    tool_error(kVerb, "usage: mirda-tool service DIR --lamps (see --help)");
    return 2;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    tool_error(kVerb, "no game directory " + dir);
    return 2;
  }
  return lamps_replace(dir);
}
