// main.cpp - the program's entry on Linux: install the SDL back-end and run the game's WinMain.
#include <windows.h>

#include "backend/sdl/sdl_backend.h"
#include "backend/sdl/sdl_signals.h"
#include "command_line.h"
#include "diagnostics.h"
#include "font/font.h"
#include "layer.h"

int main(int argc, char** argv) {
  if (int code = 0; platform::AnswerCommandLine(argc, argv, &code)) return code;
  // Before anything that can take time: a close signal from the first
  // millisecond on is a close request, and nothing waits on standard error.
  backend::InstallCloseSignals();
  platform::PrepareStandardError();
  // Never destroyed: the game's controller is a global whose destructor
  // releases its device through the back-end at exit, after main's statics
  // would have gone. The process ending frees the back-end's resources.
  backend::SdlBackend& sdl = *new backend::SdlBackend;
  platform::UseBackend(&sdl);
  // The display first: opening it may fork (SDL's D-Bus start-up can launch
  // a session bus helper), and a fork while another thread runs can leave
  // the child stuck on a lock that thread held. A failure is remembered and
  // reported by the window's creation.
  platform::OpenBackend();
  // The game writes text from its first frame on; fontconfig's start (a few
  // milliseconds of reading its configuration and cache index) overlaps the
  // window's creation and the display set-up this way.
  font::WarmUp();
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
