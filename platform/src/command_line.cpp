// command_line.cpp - korvane --version and korvane --help, answered before anything else starts.
#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "diagnostics.h"

namespace platform {
namespace {

// Answers a version or help request by writing one text to standard output and giving the caller
// an exit code; other arguments are passed over. AnswerCommandLine scans the arguments and picks
// the text, Write delivers it and reports whether it got out, and that result becomes the exit
// code. Nothing is kept between calls.
const char HELP[] =
    "Usage: korvane [--version | --help]\n"
    "\n"
    "A full-screen arcade game that doubles as a live test of a game controller.\n"
    "Any other argument is ignored.\n"
    "\n"
    "Keys (read by position, so they work on any keyboard layout):\n"
    "  Q / A / Z   left mallet to the top / middle / bottom slot\n"
    "  W, S or X   left strike\n"
    "  R / F / V   right mallet to the top / middle / bottom slot\n"
    "  E, D or C   right strike\n"
    "  F1          the controller page (the pad's names, all its axes, hats and\n"
    "              buttons, how well it reports, every attached pad), then the\n"
    "              stick view (each stick's shape and the game's zones, presses\n"
    "              the polls missed), then the game again\n"
    "  F2          on the controller page: play with the next attached controller\n"
    "  F3          on the controller page: the force-feedback test\n"
    "  Esc         quit; Alt+F4, the window's close button and Ctrl+C close it too\n"
    "\n"
    "A game controller: the left stick's vertical position places the left\n"
    "mallet, the right stick's the right one; south strikes left, east right.\n"
    "\n"
    "Environment:\n"
    "  KORVANE_RENDERER          gpu, or an SDL render driver (opengl, opengles2,\n"
    "                            software): draw through an SDL renderer instead of\n"
    "                            the window surface\n"
    "  SDL_GAMECONTROLLERCONFIG  mappings for pads SDL does not know, as SDL\n"
    "                            documents them\n"
    "  DISPLAY, WAYLAND_DISPLAY  the display to open\n"
    "\n"
    "Exit status:\n"
    "  0  the game was quit (Esc, closed, Ctrl+C), or --version / --help answered\n"
    "  1  no display, window or screen depth to draw on, or out of memory for\n"
    "     fonts; the reason is on standard error\n"
    "\n"
    "See korvane(6).\n";

bool Write(const char* text) {
  // fputs may only fill the stdio buffer, so a full disk can first show at the flush; without it
  // the caller would report success for text that never arrived. ferror also catches an error left
  // by earlier output.
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

bool AnswerCommandLine(int argc, char** argv, int* exitCode) {
  // Starts past the program's name and ends at argc or a null entry, whichever comes first; with
  // argc 0 the loop never runs.
  for (int i = 1; i < argc && argv[i]; ++i) {
    const bool version = std::strcmp(argv[i], "--version") == 0;
    const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    // With "foo --help --version", foo is passed over, --help is answered and --version is never
    // looked at.
    if (!version && !help) continue;
    char line[64];
    std::snprintf(line, sizeof(line), "korvane %d.%d.%d\n", KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR,
                  KORVANE_VERSION_PATCH);
    const bool written = Write(version ? line : HELP);
    if (!written) Diagnostic("cannot write to standard output");
    *exitCode = written ? 0 : 1;
    return true;
  }
  return false;
}

}  // namespace platform
