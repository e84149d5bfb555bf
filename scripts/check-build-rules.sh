#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that src/base/forbidden.h, which the build puts in front of every file of the
# system, turns the C library's files, time, environment and exit into compile errors,
# and lets through what the system uses. Usage: check-build-rules.sh CXX SOURCE_DIR
set -u
CXX="$1"
SRC="$2"
fails=0
compile() {
  printf '%s\n' "$1" | "$CXX" -std=c++20 -fsyntax-only -I"$SRC/src" \
    -include "$SRC/src/base/forbidden.h" -x c++ - 2>&1
}
# What the system writes every day must compile.
out=$(compile '#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "platform/pc.h"
#include "base/fehler.h"
int f(char* b) { std::snprintf(b, 8, "%d", 1); std::vector<int> v{2, 1}; std::sort(v.begin(), v.end()); return v[0]; }')
if [ -n "$out" ]; then
  echo "allowed code does not compile:"; echo "$out"; fails=$((fails + 1))
fi
# Each of these must be refused as a poisoned name.
for use in 'std::FILE* f = std::fopen("x", "r");' 'std::fprintf(stderr, "x");' \
    'const char* e = std::getenv("HOME");' 'std::exit(1);' 'auto t = std::time(nullptr);' \
    'std::remove("x");' 'std::printf("x");' 'std::ifstream f("x");'; do
  out=$(compile "#include <fstream>
void f() { $use }")
  case "$out" in
    *poisoned*|*forbidden_in_the_system*) ;;
    *) echo "not refused: $use"; echo "$out"; fails=$((fails + 1)) ;;
  esac
done
for header in '<iostream>' '<filesystem>' '<chrono>'; do
  out=$(compile "#include $header")
  case "$out" in
    *poisoned*) ;;
    *) echo "not refused: #include $header"; fails=$((fails + 1)) ;;
  esac
done
# A format written as a literal of the system's texts is checked against its values.
out=$(compile '#include "base/fehler.h"
#include "display/font.h"
#include "ui/strutil.h"
void f(char* b, long l, short k) {
  s_fehl(0, "Wert %d in %s, %ld, %c"_cp437, k, "ä"_cp437, l, 65);
  GrafPrintf(0, 0, 1, 2, "Größe %5.1f %%"_cp437, 2.5);
  str_format(b, 8, "Länge %*d"_cp437, 3, 7);
  s_fehl(0, "ohne Werte: Ä"_cp437);
}')
if [ -n "$out" ]; then
  echo "checked formats that fit do not compile:"; echo "$out"; fails=$((fails + 1))
fi
for call in 's_fehl(0, "Wert %d"_cp437, "Text");' 's_fehl(0, "Wert %ld"_cp437, 5);' \
    's_fehl(0, "Wert %d %d"_cp437, 5);' 's_fehl(0, "Wert %s"_cp437, "a", 1);' \
    'str_format(b, 8, "Länge %n"_cp437, &n);' 'GrafPrintf(0, 0, 1, 2, "100 %"_cp437);' \
    'pc_printf("Größe %s"_cp437, 2.5);'; do
  out=$(compile "#include \"base/fehler.h\"
#include \"display/font.h\"
#include \"ui/strutil.h\"
#include \"platform/pc.h\"
void f(char* b, int n) { $call }")
  case "$out" in
    *"does not fit"*|*"has no %"*) ;;
    *) echo "not refused: $call"; echo "$out"; fails=$((fails + 1)) ;;
  esac
done
echo "build rules: $fails failed"
[ "$fails" -eq 0 ]
