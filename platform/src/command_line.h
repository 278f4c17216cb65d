// command_line.h - the two questions the program answers from its command line: --version and --help.
#ifndef KORVANE_PLATFORM_COMMAND_LINE_H
#define KORVANE_PLATFORM_COMMAND_LINE_H

namespace platform {

// Looks through the arguments for --version, --help or -h; the first one found
// decides. For --version writes "korvane X.Y.Z" to standard output, for
// --help a short usage (keys, the controller page, environment variables, exit
// codes). Returns true when it answered, with *exitCode 0, or 1 when standard
// output could not take the text; nothing of the display or the back-end is
// touched. Returns false, *exitCode untouched, for any other arguments, which
// the game ignores.
bool AnswerCommandLine(int argc, char** argv, int* exitCode);

}  // namespace platform

#endif
