// native_main.cpp - starts a conformance program on our layer: the SDL back-end, on SDL's dummy video driver unless told otherwise.
#include <stdlib.h>

#include "backend/sdl/sdl_backend.h"
#include "layer.h"

int ConformanceMain();

int main() {
  // No window appears and no display is needed; SDL_VIDEODRIVER=x11 shows it.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // Kept until exit, as the real program keeps its back-end.
  static backend::SdlBackend sdl;
  platform::UseBackend(&sdl);
  return ConformanceMain();
}
