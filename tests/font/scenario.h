// scenario.h - what the font failure tests run in a fresh process of their own.
#pragma once

#include <string>
#include <vector>

namespace fonttest {

// The scenario this process was started to run, or null for the tests.
const char* ScenarioAsked();

// Runs a scenario and returns the process's exit code; what it found goes to
// standard output, the font module's reports to standard error.
//   "frames"                    two frames' lookups and text (see frames below)
//   "frames without descriptors" the same with every file descriptor taken
//   "warm-up"                   WarmUp, then the frames
//   "warm-up without threads"   the same while no thread can be created
//   "no memory for warm-up"     WarmUp while an allocation fails
//   "no memory for a face"      a first lookup while an allocation fails
//   "no memory for a glyph"     a first glyph while an allocation fails
// The frames look up "Tahoma" at 12 and 56 and "Sans" at 16, each drawing
// text, twice, and print "found N of 6, ink yes|no".
int RunScenario(const std::string& name);

struct ChildRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out, err;
};

// Runs this test program afresh with the scenario and the environment
// changes given ("NAME=value" adds or replaces; "NAME" alone removes).
// Standard output and error are kept in files under workDir.
ChildRun RunChild(const std::string& scenario, const std::vector<std::string>& env, const std::string& workDir);

}  // namespace fonttest
