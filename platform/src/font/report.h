// report.h - the font module's one-line reports on standard error.
#pragma once

#include <string>

namespace platform::font {

// Writes "korvane: " and problem as one line on standard error, the first
// time it is called in the process; every later call writes nothing.
void ReportNoFontOnce(const std::string& problem);

// Writes one line saying that memory ran out while fonts were being loaded,
// then ends the process with exit code 1. Called where the standard library
// throws std::bad_alloc, so that no exception leaves the font module.
[[noreturn]] void ExitOutOfMemory();

}  // namespace platform::font
