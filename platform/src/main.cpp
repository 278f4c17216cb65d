// main.cpp - the program's entry on Linux: install the SDL back-end and run the game's WinMain.
#include <windows.h>

#include "backend/sdl/sdl_backend.h"
#include "layer.h"

int main(int, char**) {
  // Never destroyed: the game's controller is a global whose destructor
  // releases its device through the back-end at exit, after main's statics
  // would have gone. The process ending frees the back-end's resources.
  backend::SdlBackend& sdl = *new backend::SdlBackend;
  platform::UseBackend(&sdl);
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
