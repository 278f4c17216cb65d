// run_game.cpp - the one start of the game, for every back-end's main().
#include "backend/run_game.h"

#include <windows.h>

#include "font/font.h"
#include "layer.h"

namespace backend {

int RunGame(Backend& b) {
  platform::UseBackend(&b);
  // The display first: opening it may fork (SDL's D-Bus start-up can launch
  // a session bus helper), and a fork while another thread runs can leave
  // the child stuck on a lock that thread held. A failure is remembered and
  // reported by the window's creation.
  platform::OpenBackend();
  // The game writes text from its first frame on; the font services' start
  // (fontconfig reading its configuration and cache index, natively) then
  // overlaps the window's creation and the display set-up.
  platform::font::WarmUp();
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}

}  // namespace backend
