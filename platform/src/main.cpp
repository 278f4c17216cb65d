// main.cpp - the program's entry on Linux: install the SDL back-end and run the game's WinMain.
#include <windows.h>

#include "backend/sdl/sdl_backend.h"
#include "layer.h"

int main(int, char**) {
  static backend::SdlBackend sdl;
  platform::UseBackend(&sdl);
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
