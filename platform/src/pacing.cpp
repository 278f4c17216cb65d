// pacing.cpp - the refresh grid, fresh input and the loop's idle wait.
#include "pacing.h"

#include <algorithm>

namespace platform::pacing {
namespace {

// The shortest head start the loop is woken with before a frame is due, and
// the longest: drawing a frame takes a fraction of a millisecond.
constexpr uint64_t MIN_LEAD_MICROS = 300;
constexpr uint64_t MAX_LEAD_MICROS = 4000;

struct State {
  bool active = false;      // a frame is on the screen and the grid runs
  uint64_t due = 0;         // grid point of the next frame
  uint64_t period = 16667;  // of the refresh, in microseconds
  bool input = false;       // fresh input since the last frame was shown
  uint64_t drawStart = 0;   // when the loop began drawing the frame in hand (0: unknown)
  uint64_t lead = 1000;     // how early the loop is woken to draw a frame in time
};
// Plain data, so it outlives every game global as the layer's state must.
State s;

// Earliest time the next frame may be shown.
uint64_t Earliest() { return s.input ? s.due - std::min(s.due, s.period) : s.due; }

}  // namespace

void NoteInput() { s.input = true; }
bool InputPending() { return s.input; }

uint64_t ShowTime(uint64_t now, uint64_t period) {
  if (s.drawStart != 0 && now >= s.drawStart) {
    // Smoothed, and with room to spare: waking too late costs a refresh.
    uint64_t drawn = now - s.drawStart;
    s.lead = std::clamp((s.lead * 3 + drawn * 2) / 4 + MIN_LEAD_MICROS, MIN_LEAD_MICROS,
                        std::min(MAX_LEAD_MICROS, period / 4));
  }
  s.drawStart = 0;
  s.period = period;
  if (!s.active) return now;
  return std::max(Earliest(), now);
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
  uint64_t at = Earliest();
  at -= std::min(at, s.lead);
  return at > now ? at : 0;
}

void DrawingStarts(uint64_t now) { s.drawStart = now; }

void Reset() { s = State{}; }

}  // namespace platform::pacing
