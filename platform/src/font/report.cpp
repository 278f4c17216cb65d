// report.cpp - the font module's lines on standard error.
#include "font/report.h"

#include <cstdlib>

#include "diagnostics.h"

namespace platform::font {

void ReportNoFontOnce(const std::string& problem) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  platform::Diagnostic("%s", problem.c_str());
}

void ExitOutOfMemory() {
  // Builds nothing: there may be no memory left to build a message in.
  static constexpr char LINE[] = "korvane: out of memory while loading fonts\n";
  platform::WriteDiagnostic(LINE, sizeof LINE - 1);
  std::exit(1);
}

}  // namespace platform::font
