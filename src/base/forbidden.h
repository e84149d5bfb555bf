// SPDX-License-Identifier: GPL-3.0-or-later
// Included before every source file of the system (not the stand-in PC, not the
// front-ends): the system reaches files, time, the environment, the console and the end
// of the program only through the stand-in PC's services (platform/pc.h), so the C and
// C++ library's own ways to them are compile errors here. The standard headers that
// declare them are read first, so that their own declarations pass; whatever a source
// file includes afterwards finds them already read. <string> and <vector> come first
// too: another standard library (the browser build's) calls std::remove in their inline
// erase functions. Names that occur in the standard
// headers with other meanings (std::remove of <algorithm>, the locale category `time`)
// are caught as calls only, by function-like macros; all others are poisoned outright.
// <filesystem> and <chrono> (host files and host clocks) fail on the poisoned name
// `filesystem`; <iostream> and <fstream> on their streams.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iosfwd>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <string>
#include <vector>

// Files, directories and the console.
#pragma GCC poison fopen freopen fclose fflush fprintf vfprintf fputs fputc putc fwrite
#pragma GCC poison fread fgets fgetc getc fscanf fseek ftell rewind tmpfile tmpnam
#pragma GCC poison printf vprintf puts putchar scanf getchar perror
#pragma GCC poison ifstream ofstream fstream cin cout cerr clog filesystem
// The environment and other programs.
#pragma GCC poison getenv setenv putenv system popen
// The end of the program.
#pragma GCC poison _Exit quick_exit atexit at_quick_exit
// Time and chance of the host.
#pragma GCC poison difftime mktime localtime gmtime asctime strftime rand srand

#define remove(...) forbidden_in_the_system_use_pc_remove(__VA_ARGS__)
#define rename(...) forbidden_in_the_system_use_pc_rename(__VA_ARGS__)
#define exit(...) forbidden_in_the_system_use_pc_exit(__VA_ARGS__)
#define time(...) forbidden_in_the_system_use_pc_gettime(__VA_ARGS__)
#define clock(...) forbidden_in_the_system_use_pc_gettime(__VA_ARGS__)
#define ctime(...) forbidden_in_the_system_use_pc_gettime(__VA_ARGS__)
