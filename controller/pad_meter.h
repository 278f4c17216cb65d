// pad_meter.h - how well the pad reports: a ring of timestamped polls and the measurements taken over it.
#pragma once

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include <cstdint>

// Every function here is pure: what it answers depends only on its arguments,
// the clock reading included. Times are timeGetTime milliseconds, unsigned
// 32-bit; all their differences are taken in wrapping arithmetic, so a clock
// that passes 2^32 between two polls measures as it should. A poll belongs
// to the window of windowMs before now when now - time < windowMs.

const int PAD_AXES = 8;      // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
const int PAD_POVS = 4;
const int PAD_BUTTONS = 32;  // the first 32 of the record's 128
const int POLL_HISTORY_SIZE = 256;  // more than two seconds of 10 ms polls
const int STRIKE_TIMES_SIZE = 20;

// What one poll of the controller left.
struct PollRecord {
  DWORD time;
  bool read;                 // a sample was read; otherwise only the time counts
  LONG axes[PAD_AXES];
  DWORD povs[PAD_POVS];
  DWORD buttons;             // bit i: button i down
  int32_t zones[2];          // zone code per side (SIDE_LEFT, SIDE_RIGHT)
};

// The latest polls, oldest overwritten first.
struct PollHistory {
  PollRecord records[POLL_HISTORY_SIZE];
  int count;  // records kept, up to POLL_HISTORY_SIZE
  int next;   // where the next record goes
};

struct IntervalStats {
  int count;     // intervals measured; the rest is 0 without any
  DWORD median;  // the middle one; of two in the middle, the smaller
  DWORD least;
  DWORD most;
};

struct ValueRange {
  bool seen;  // false: no sample in the window, the bounds mean nothing
  LONG least;
  LONG most;
};

// Strike timing: from the poll that first saw a strike button down, and
// started a strike with it, to the flip that first showed that side striking.
struct StrikeTiming {
  bool wasDown[2];      // the button at the previous poll, per side
  bool pending[2];      // a strike waits for the frame that shows it
  DWORD pressTime[2];
  DWORD times[STRIKE_TIMES_SIZE];  // the latest measurements, oldest overwritten first
  int count;
  int next;
};

// The record of one poll: the sample's axes, POVs and first 32 buttons and
// the two zones when read is true; only the time otherwise.
PollRecord MakePollRecord(DWORD time, bool read, const DIJOYSTATE2& sample, int32_t leftZone, int32_t rightZone);
// Adds a record as the newest, dropping the oldest when the ring is full.
void RecordPoll(PollHistory* history, const PollRecord& record);

// The newest record, or null when there is none yet.
const PollRecord* NewestPoll(const PollHistory& history);

// Samples read in the window that differ (axes, POVs or the 32 buttons) from
// the sample read before them; a sample with none read before it in the
// history does not count. Over a window of 1000 ms this is changes a second.
int CountSampleChanges(const PollHistory& history, DWORD now, DWORD windowMs);
// Intervals between consecutive polls (read or not) that both lie in the window.
IntervalStats PollIntervals(const PollHistory& history, DWORD now, DWORD windowMs);
// Smallest and largest value of one axis (0..PAD_AXES-1) over the samples read in the window.
ValueRange AxisRangeSeen(const PollHistory& history, int axis, DWORD now, DWORD windowMs);
// Times the zone of one side (SIDE_LEFT or SIDE_RIGHT) changed and came back
// to the zone it left within backWithinMs, over the samples read in the
// window: a stick resting on the edge of a band. A change that goes on to a
// third zone does not count; every zone code counts, ZONE_DEAD included.
int CountZoneChatter(const PollHistory& history, int side, DWORD now, DWORD windowMs, DWORD backWithinMs);

// A poll's word on one side's strike button: down is the button field it
// left, started whether the game began a strike of that side at this poll.
// A press (down now, not at the previous poll) that started a strike waits
// for its frame.
void NoteStrikePoll(StrikeTiming* timing, int side, bool down, bool started, DWORD time);
// A flip's word on one side: whether the frame showed it striking. A waiting
// strike is measured at the first frame that shows it, and dropped at the
// first that does not (the strike ended before any frame showed it).
void NoteStrikeFrame(StrikeTiming* timing, int side, bool shownStriking, DWORD time);
// The latest strike time; false when none was measured.
bool LastStrikeTime(const StrikeTiming& timing, DWORD* ms);
// The median of the strike times kept (up to the last 20), the smaller of
// the two middle ones; false when none was measured.
bool MedianStrikeTime(const StrikeTiming& timing, DWORD* ms);

// The meter of the pad in use: its polls and its strike timing, owned here
// and fed by two calls, one from each poll and one after each flip.
struct PadMeter {
  PollHistory history;
  StrikeTiming strikes;
};

// What one poll of the game left for the meter: whether a sample was read
// (the record is the one the game keeps, buttons released when none was),
// the two zones, and per side (SIDE_LEFT, SIDE_RIGHT) the strike button's
// field and whether the game began a strike with it at this poll.
struct PollNote {
  DWORD time;
  bool read;
  const DIJOYSTATE2* sample;
  int32_t zones[2];
  bool down[2];
  bool started[2];
};

// Records the poll in the history and tells the strike timing of both sides.
void MeterPoll(PadMeter* meter, const PollNote& note);
// After a flip at time: whether the frame showed each side striking.
void MeterFrame(PadMeter* meter, DWORD time, bool leftShownStriking, bool rightShownStriking);
// Forgets every poll and strike, as at start (another pad was taken, say).
void ResetPadMeter(PadMeter* meter);

// The meter of the controller the game reads, for the controller page.
extern PadMeter padMeter;
