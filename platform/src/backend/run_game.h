// run_game.h - what every program's main() does: install a back-end and run the game's WinMain on it.
#pragma once

#include "backend/backend.h"

namespace backend {

// Installs b as the layer's back-end, opens it, starts the font services'
// warm-up and runs the game's WinMain; returns WinMain's exit code. b must
// live until the process ends: the game's controller is a global whose
// destructor releases its device through the back-end after main returns.
// A back-end that cannot open is not an error here: the window's creation
// reports it, as the game would see it.
int RunGame(Backend& b);

}  // namespace backend
