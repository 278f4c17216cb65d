// main.cpp - the program's entry on Linux: run the game on the SDL back-end.
#include "backend/run_game.h"
#include "backend/sdl/sdl_backend.h"
#include "backend/sdl/sdl_signals.h"
#include "command_line.h"
#include "diagnostics.h"

int main(int argc, char** argv) {
  // First of all: a close signal from the first millisecond on is a close
  // request, and nothing waits on standard error.
  backend::InstallCloseSignals();
  platform::PrepareStandardError();
  if (int code = 0; platform::AnswerCommandLine(argc, argv, &code)) return code;
  // Never destroyed (see RunGame); the process ending frees its resources.
  return backend::RunGame(*new backend::SdlBackend);
}
