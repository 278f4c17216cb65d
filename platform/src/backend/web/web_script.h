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

// Keys the page saw before the game listened (while it loaded and waited to
// start, the key that started it too), oldest first; the page keeps no more
// from now on. One key: its KeyboardEvent.code in `code`, and whether it was
// a key-down, with Alt, Ctrl or the system key held, an auto-repeat.
struct EarlyKey {
  char code[32] = {};
  bool down = false, alt = false, ctrl = false, meta = false, repeat = false;
};
// Takes the next early key; false when there is none left.
bool TakeEarlyKey(EarlyKey* out);

// Calls refit() whenever the device-pixel ratio changes (browser zoom, a
// screen of another density), which no resize event reports; until
// StopWatchingResolution.
void WatchResolution(void (*refit)());
void StopWatchingResolution();

// --- the Gamepad API, read by the back-end's own bounded reader ---
// Nothing here trusts the browser's counts or values: the page's script
// copies no array into the program's memory, every value comes back one at a
// time and is checked, and a browser call that throws is an answer too.

enum class PadsAnswer {
  READ,       // navigator.getGamepads() answered; PadSlotCount() slots are kept
  FAILED,     // it threw: no pad can be read this time
  FORBIDDEN,  // the page may not use pads (a permissions policy)
  MISSING,    // the browser has no Gamepad API
};
// Asks the browser for its pads once and keeps the answer for the calls below.
PadsAnswer SamplePads();
// Slots of the kept answer, at most maxSlots.
int PadSlotCount(int maxSlots);
// Whether the slot holds a connected pad, and whether it has the "standard" mapping.
bool PadConnected(int slot, bool* standard);
// The pad's id string, cut to fit size bytes with its terminating zero.
void PadId(int slot, char* out, int size);
// How many axes / buttons the pad says it has, at most `most`.
int PadAxisCount(int slot, int most);
int PadButtonCount(int slot, int most);
// An axis in -1..1 or a button's value in 0..1 as the browser gives it;
// 0 for anything that is not a finite number.
double PadAxis(int slot, int axis);
double PadButtonValue(int slot, int button);
// Bit i: button first + i is pressed, for up to 32 buttons.
uint32_t PadPressed(int slot, int first, int count);

}  // namespace backend::script
