// web_script.h - the page's JavaScript the back-end calls, one small C++ function each.
#pragma once

#include <cstdint>

namespace backend::script {

// Hands control to the browser until its next animation frame, a key-down
// (Wake), or timeoutMs, whichever comes first. True when the animation frame
// came first.
bool Yield(double timeoutMs);
// Ends a Yield in progress, if any.
void Wake();

// Copies rows top..bottom-1 of an RGBA picture in the program's memory onto
// the canvas, and counts the frame for the page.
void PutRows(const uint8_t* rgba, int width, int height, int top, int bottom);

bool HasCanvas();
bool HasFocus();
// The browser window's inner size in device pixels.
int ViewportWidth();
int ViewportHeight();
void ShowCanvas(bool visible, bool cursor);
// Tells the page that the game ended with this code.
void Ended(int exitCode);

}  // namespace backend::script
