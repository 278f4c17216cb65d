// main.cpp - the program's entry on Linux: run the game on the SDL back-end.
#include "backend/run_game.h"
#include "backend/sdl/sdl_backend.h"

int main(int, char**) {
  // Never destroyed (see RunGame); the process ending frees its resources.
  return backend::RunGame(*new backend::SdlBackend);
}
