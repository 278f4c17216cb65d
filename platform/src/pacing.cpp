// pacing.cpp - the refresh grid, fresh input and the loop's idle wait.
#include "pacing.h"

#include <algorithm>

namespace platform::pacing {
namespace {

struct State {
  bool active = false;      // a frame is on the screen and the grid runs
  uint64_t due = 0;         // grid point of the next frame
  uint64_t period = 16667;  // of the refresh, in microseconds
  bool input = false;       // fresh input since the last frame was shown
};
// Plain data, so it outlives every game global as the layer's state must.
State s;

// Earliest time the next frame may be shown.
uint64_t Earliest() { return s.input ? s.due - std::min(s.due, s.period) : s.due; }

// A loop that is awake anyway (a timer, a controller poll) draws a frame due
// within this much at once rather than sleep and wake again for it: with no
// vertical sync to meet, a frame a few milliseconds early is never seen, and
// a wake-up saved is most of what an idle game costs.
uint64_t Slack() { return std::min<uint64_t>(4000, s.period / 4); }
// And a frame with nothing new waits this much longer for a timer due just
// after it. Together the two cover a 10 ms poll at 60 Hz, so each frame
// rides on a poll and a pad plugged in adds no wake-ups of its own.
uint64_t LateSlack() { return s.period * 2 / 5; }

}  // namespace

void NoteInput() { s.input = true; }
bool InputPending() { return s.input; }

uint64_t ShowTime(uint64_t now, uint64_t period) {
  s.period = period;
  if (!s.active) return now;
  uint64_t at = Earliest();
  return at > now + Slack() ? at : now;
}

void Shown(uint64_t now, uint64_t period) {
  s.period = period;
  if (!s.active) {
    s.active = true;
    s.due = now + period;
  } else {
    // The grid keeps its phase; a frame shown early stands for the grid
    // point it came before. One that fell a whole period behind starts the
    // grid again from itself.
    s.due += period;
    if (s.due <= now) s.due = now + period;
  }
  s.input = false;
}

void Stop() { s.active = false; }

uint64_t IdleUntil(uint64_t now) {
  if (!s.active) return 0;
  // Woken when the frame is due, the loop draws it and Flip shows it a
  // fraction of a millisecond late, which nobody sees; woken earlier, Flip
  // would have to sleep once more.  Awake anyway shortly before, it draws now.
  uint64_t at = Earliest();
  return at > now + Slack() ? at : 0;
}

uint64_t WakeTime(uint64_t frameAt, uint64_t timerAt, uint64_t timerSlack) {
  // A timer due shortly before the frame may wait for it, where the
  // back-end would rather wake once (Backend::TimerSlackMicros).
  if (timerAt <= frameAt) return frameAt - timerAt <= timerSlack ? frameAt : timerAt;
  // A frame held back only because one went early in this period shows
  // input: it is not put off any further.
  if (s.input) return frameAt;
  return timerAt - frameAt <= LateSlack() ? timerAt : frameAt;
}

void Reset() { s = State{}; }

}  // namespace platform::pacing
