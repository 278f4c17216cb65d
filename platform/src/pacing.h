// pacing.h - when the next frame goes to the screen, shared by Flip and the message loop's idle wait.
//
// Frames are shown on a grid of the display's refresh: one frame for each
// refresh, so the game's own frame counter reads the display's rate. A frame
// drawn after fresh input (a key-down, a controller sample that differs from
// the one before) need not wait for its refresh: it may go to the screen as
// soon as it is drawn, at the earliest one period before its grid point, so
// that a flood of input never shows more frames than the display refreshes.
//
// While a frame is on the screen and the next one is not due, the message loop
// waits in PeekMessageA instead of drawing a frame that Flip would hold back:
// until the next frame is due, the next timer falls due, or input arrives
// (input only while that frame has nothing new: once it shows input and waits
// just for its refresh, more input cannot bring it sooner, and a flood of keys
// would wake the loop once a key). A frame with nothing new is drawn on a
// nearby timer's wake-up, a little early or late, rather than on one of its own
// (see WakeTime). That is where the layer differs from Windows, whose
// PeekMessage never waits: on Windows the wait is inside Flip, where timers are
// not delivered, so a 10 ms timer would tick at the display's rate. A back-end
// whose wake-ups are dear (the browser's) asks for that: its timers wait up to
// a refresh for the frame's wake-up (Backend::TimerSlackMicros).
#pragma once

#include <cstdint>

namespace platform::pacing {

// Key-downs queued and changed controller samples: the next frame shows
// something the player did and may be shown early.
void NoteInput();
bool InputPending();

// Called by Flip with the back-end's clock and refresh period. The time at
// which the frame now being flipped should be shown: `now` when it may be
// shown at once (also when it is due within a quarter of a period, and at
// most 4 ms: the loop is awake anyway), else a later time to wait for.
uint64_t ShowTime(uint64_t now, uint64_t period);
// The frame was shown at `now`: the grid moves on a period, and the input
// it showed is no longer fresh. A frame shown a whole period or more after
// its grid point (the process was stopped, a frame took long) starts the
// grid again from itself, so that the frames after it do not rush to catch
// up.
void Shown(uint64_t now, uint64_t period);
// Drawing is over for this display: the loop no longer waits for frames.
void Stop();

// For PeekMessageA on an empty queue: the time until which the loop may
// wait before it has to draw the next frame, or 0 when it should draw now
// (no frame on the screen yet, input pending, or the frame due within a few
// milliseconds).
uint64_t IdleUntil(uint64_t now);
// When that wait ends, given the frame's time from IdleUntil and the next
// timer's: a timer falling due at most two fifths of a refresh period after
// the frame takes the frame with it, drawn that much late on the timer's
// wake-up instead of on one of its own. A frame that shows input is never
// put off. A timer falling due at most timerSlack before the frame (the
// back-end's TimerSlackMicros, 0 on most) waits for the frame instead, and
// fires on its wake-up.
uint64_t WakeTime(uint64_t frameAt, uint64_t timerAt, uint64_t timerSlack = 0);

// Forgets everything (between tests).
void Reset();

}  // namespace platform::pacing
