// pad_meter.cpp - report rate, poll intervals, drift, zone chatter and strike timing over the latest polls.
#include "pad_meter.h"

#include <algorithm>
#include <cstring>

namespace {

// Measures how a pad reports, from a ring of timestamped polls and a smaller ring of strike times.
// MeterPoll stores each poll and notes strike presses; MeterFrame then closes a waiting strike
// once a frame shows it, or drops it. The measuring functions walk the poll ring from oldest to
// newest and filter by time window, so polls must be recorded in time order.
bool InWindow(DWORD time, DWORD now, DWORD windowMs) { return now - time < windowMs; }

// The i-th record kept, oldest first.
const PollRecord& At(const PollHistory& h, int i) {
  // Adding the size keeps the index from going negative: with next 5 and count 256, record 0 is
  // slot 5, the one to be overwritten next.
  return h.records[(h.next - h.count + i + POLL_HISTORY_SIZE) % POLL_HISTORY_SIZE];
}

bool SameSample(const PollRecord& a, const PollRecord& b) {
  return std::memcmp(a.axes, b.axes, sizeof(a.axes)) == 0 && std::memcmp(a.povs, b.povs, sizeof(a.povs)) == 0 &&
         a.buttons == b.buttons;
}

// Sorts the caller's array in place and needs n of at least 1; four values give index 1, the
// smaller middle one.
DWORD LowerMedian(DWORD* values, int n) {
  std::sort(values, values + n);
  return values[(n - 1) / 2];
}

}  // namespace

PollRecord MakePollRecord(DWORD time, bool read, const DIJOYSTATE2& sample, int32_t leftZone, int32_t rightZone) {
  PollRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = time;
  r.read = read;
  if (!read) return r;
  // This order fixes the axis numbers used by callers: X is 0, Z is 2 and Rz is 5.
  const LONG axes[PAD_AXES] = {sample.lX,  sample.lY,  sample.lZ,           sample.lRx,
                               sample.lRy, sample.lRz, sample.rglSlider[0], sample.rglSlider[1]};
  std::memcpy(r.axes, axes, sizeof(axes));
  std::memcpy(r.povs, sample.rgdwPOV, sizeof(r.povs));
  for (int b = 0; b < PAD_BUTTONS; ++b)
    if (sample.rgbButtons[b] & 0x80) r.buttons |= DWORD{1} << b;
  r.zones[0] = leftZone;
  r.zones[1] = rightZone;
  return r;
}

void RecordPoll(PollHistory* history, const PollRecord& record) {
  history->records[history->next] = record;
  history->next = (history->next + 1) % POLL_HISTORY_SIZE;
  if (history->count < POLL_HISTORY_SIZE) ++history->count;
}

const PollRecord* NewestPoll(const PollHistory& history) {
  return history.count ? &At(history, history.count - 1) : nullptr;
}

int CountSampleChanges(const PollHistory& history, DWORD now, DWORD windowMs) {
  int changes = 0;
  const PollRecord* previous = nullptr;
  for (int i = 0; i < history.count; ++i) {
    const PollRecord& r = At(history, i);
    if (!r.read) continue;
    if (previous && InWindow(r.time, now, windowMs) && !SameSample(r, *previous)) ++changes;
    // Advances for samples before the window too, so the first one inside it still has something
    // to be compared with. Failed polls are skipped and do not break the chain.
    previous = &r;
  }
  return changes;
}

IntervalStats PollIntervals(const PollHistory& history, DWORD now, DWORD windowMs) {
  DWORD intervals[POLL_HISTORY_SIZE];
  int n = 0;
  for (int i = 1; i < history.count; ++i) {
    const PollRecord& before = At(history, i - 1);
    const PollRecord& r = At(history, i);
    if (InWindow(before.time, now, windowMs) && InWindow(r.time, now, windowMs)) intervals[n++] = r.time - before.time;
  }
  IntervalStats s = {n, 0, 0, 0};
  if (n == 0) return s;
  s.median = LowerMedian(intervals, n);
  // LowerMedian left the array sorted, so its ends are the extremes.
  s.least = intervals[0];
  s.most = intervals[n - 1];
  return s;
}

ValueRange AxisRangeSeen(const PollHistory& history, int axis, DWORD now, DWORD windowMs) {
  ValueRange v = {false, 0, 0};
  if (axis < 0 || axis >= PAD_AXES) return v;
  for (int i = 0; i < history.count; ++i) {
    const PollRecord& r = At(history, i);
    if (!r.read || !InWindow(r.time, now, windowMs)) continue;
    LONG value = r.axes[axis];
    if (!v.seen) {
      v = {true, value, value};
    } else {
      v.least = std::min(v.least, value);
      v.most = std::max(v.most, value);
    }
  }
  return v;
}

// Remembers the zone last left and when. Zones 1, 2, 1 count once if the return is quick enough;
// 1, 2, 3 does not, but the step to 3 becomes a new departure from 2.
int CountZoneChatter(const PollHistory& history, int side, DWORD now, DWORD windowMs, DWORD backWithinMs) {
  if (side < 0 || side > 1) return 0;
  int chatter = 0;
  bool started = false;
  int32_t zone = 0;
  bool away = false;  // the zone changed and may yet come back
  int32_t leftZone = 0;
  DWORD leftAt = 0;
  for (int i = 0; i < history.count; ++i) {
    const PollRecord& r = At(history, i);
    if (!r.read || !InWindow(r.time, now, windowMs)) continue;
    int32_t z = r.zones[side];
    if (!started) {
      started = true;
    } else if (z != zone) {
      if (away && z == leftZone && r.time - leftAt <= backWithinMs) {
        ++chatter;
        // Cleared so that one return is not also taken as a departure: 1, 2, 1, 2 counts one
        // chatter, not two.
        away = false;
      } else {
        away = true;
        leftZone = zone;
        leftAt = r.time;
      }
    }
    zone = z;
  }
  return chatter;
}

void NoteStrikePoll(StrikeTiming* timing, int side, bool down, bool started, DWORD time) {
  if (side < 0 || side > 1) return;
  bool pressed = down && !timing->wasDown[side];
  // Updated even when no strike started, so a button held down cannot count as a fresh press at a
  // later poll.
  timing->wasDown[side] = down;
  if (pressed && started) {
    timing->pending[side] = true;
    timing->pressTime[side] = time;
  }
}

void NoteStrikeFrame(StrikeTiming* timing, int side, bool shownStriking, DWORD time) {
  if (side < 0 || side > 1 || !timing->pending[side]) return;
  // Cleared whether or not the strike was shown, so each press gives at most one measurement.
  timing->pending[side] = false;
  if (!shownStriking) return;
  timing->times[timing->next] = time - timing->pressTime[side];
  timing->next = (timing->next + 1) % STRIKE_TIMES_SIZE;
  if (timing->count < STRIKE_TIMES_SIZE) ++timing->count;
}

// The newest time sits just before next; when next is 0 in a full ring, that is slot 19.
bool LastStrikeTime(const StrikeTiming& timing, DWORD* ms) {
  if (timing.count == 0) return false;
  *ms = timing.times[(timing.next + STRIKE_TIMES_SIZE - 1) % STRIKE_TIMES_SIZE];
  return true;
}

bool MedianStrikeTime(const StrikeTiming& timing, DWORD* ms) {
  if (timing.count == 0) return false;
  DWORD values[STRIKE_TIMES_SIZE];
  // The ring is filled from its start, so the kept ones are its first count.
  std::copy(timing.times, timing.times + timing.count, values);
  *ms = LowerMedian(values, timing.count);
  return true;
}

PadMeter padMeter;

// note.sample is dereferenced even when read is false, so it must point to a sample at every poll.
void MeterPoll(PadMeter* meter, const PollNote& note) {
  RecordPoll(&meter->history, MakePollRecord(note.time, note.read, *note.sample, note.zones[0], note.zones[1]));
  for (int side = 0; side < 2; ++side)
    NoteStrikePoll(&meter->strikes, side, note.down[side], note.started[side], note.time);
}

void MeterFrame(PadMeter* meter, DWORD time, bool leftShownStriking, bool rightShownStriking) {
  NoteStrikeFrame(&meter->strikes, 0, leftShownStriking, time);
  NoteStrikeFrame(&meter->strikes, 1, rightShownStriking, time);
}

// All zeros is the empty state: both counts are 0 and no strike is pending.
void ResetPadMeter(PadMeter* meter) { std::memset(meter, 0, sizeof(*meter)); }
