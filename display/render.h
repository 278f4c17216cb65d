// render.h - drawing one frame: the scene, the status overlay, the flip.
#pragma once

#include <windows.h>

struct FrameRateMeter {
  DWORD frameCount = 0;  // frames since the last rate update, this one included
  DWORD lastUpdate = 0;  // GetTickCount of the last update
  double rate = 0.0;     // frames per second shown
  bool started = false;
};

extern FrameRateMeter frameRate;

// Draws the whole frame into the back buffer and flips it to the screen:
// with game.controllerPage the controller page instead of the default rows.
// After the flip it tells the pad meter which sides the frame showed striking.
void RenderFrame();
