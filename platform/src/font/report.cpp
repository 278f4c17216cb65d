// report.cpp - the font module's lines on standard error.
#include "font/report.h"

#include <cstdio>
#include <cstdlib>

namespace font {

void ReportNoFontOnce(const std::string& problem) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "korvane: %s\n", problem.c_str());
}

void ExitOutOfMemory() {
  // Builds nothing: there may be no memory left to build a message in.
  std::fputs("korvane: out of memory while loading fonts\n", stderr);
  std::exit(1);
}

}  // namespace font
