// stick_geometry.h - the shape of each stick over the latest polls: reach per direction, roundness, centre at rest, inner dead zone.
#pragma once

#include "controller.h"

// Every function here is pure, as pad_meter's are: what it answers depends
// only on its arguments, the clock reading included, and a poll belongs to
// the window of windowMs before now when now - time < windowMs (wrapping
// arithmetic, so a clock passing 2^32 measures as it should). Polls that
// read no sample are passed over.
//
// A stick is one of the two sides (SIDE_LEFT: axes X and Y; SIDE_RIGHT: Z
// and Rz), each axis over the range the game gives it (0..800 across,
// 0..2000 up and down). A position is measured from the middle of those
// ranges and in fractions of the half-range, so that a stick pushed to the
// end of an axis has a deflection of 1 along it whatever that axis's range.
// Directions are angles counter-clockwise from "right", with "up" at 90
// degrees (low vertical values are up).

const int STICK_DIRECTIONS = 36;          // every 10 degrees, starting at "right"
const double STICK_EDGE_MIN = 0.5;        // a sample counts towards the edge's reach from half the range out
const double STICK_REST_RADIUS = 0.08;    // a sample this close to the middle may be the stick at rest
const double STICK_REST_TOLERANCE = 0.015;  // along each axis, from where most of those are

// The largest deflection seen in each direction. A sample belongs to the
// direction whose angle is nearest to its own (within 5 degrees).
struct StickReach {
  bool reached[STICK_DIRECTIONS];   // a sample at least STICK_EDGE_MIN out was seen there
  double reach[STICK_DIRECTIONS];   // the largest deflection there; 0 where not reached
};

// How round the reach is, against the ideal circle: the full range in every
// direction (deflection 1). Over the directions reached only.
struct Roundness {
  int reached;           // directions reached, of STICK_DIRECTIONS; the rest is 0 without any
  double meanReach;      // per cent of the range, averaged over the directions reached
  double meanDeviation;  // mean of |reach - 1|, in per cent of the circle's radius
  double worstDeviation; // the largest |reach - 1|, in per cent
  int worstDirection;    // the direction (0..STICK_DIRECTIONS-1) of the worst deviation
};

// The stick's position while let go: of the samples within
// STICK_REST_RADIUS of the middle, those within STICK_REST_TOLERANCE along
// each axis of their median. A pad's own jitter at rest is its spread.
struct RestCentre {
  int samples;     // samples at rest in the window; the rest means nothing without any
  double x, y;     // their mean, in raw axis values
  LONG leastX, mostX, leastY, mostY;  // their spread, in raw axis values
  double radius;   // the farthest of them from their mean, as a deflection
};

// Where a stick's samples are: the PollRecord axes of one side, and the
// ranges the game gives them. False for a side that is neither.
bool StickAxes(int side, int* xAxis, int* yAxis, LONG* xMax, LONG* yMax);
// The deflection of a raw position of that side, as (x right, y up) fractions
// of the half-ranges; false for a bad side.
bool StickDeflection(int side, LONG rawX, LONG rawY, double* x, double* y);
// The direction (0..STICK_DIRECTIONS-1) nearest to a deflection's angle;
// -1 for no deflection at all.
int StickDirection(double x, double y);

// The reach of one side's stick over the samples read in the window.
StickReach MeasureReach(const PollHistory& history, int side, DWORD now, DWORD windowMs);
// Takes the larger reach of the two in each direction, so that a running
// measurement can take in each window again without counting anything twice.
void MergeReach(StickReach* into, const StickReach& more);
// The roundness of a reach; reached 0 when no direction was reached.
Roundness MeasureRoundness(const StickReach& reach);
// The centre at rest of one side's stick over the samples read in the window.
RestCentre MeasureRest(const PollHistory& history, int side, DWORD now, DWORD windowMs);
// The inner dead zone: the smallest deflection from the centre at rest that
// the pad reported in the window, beyond the rest's own spread, as a
// deflection. A pad whose first step is within STICK_REST_TOLERANCE of the
// rest cannot be told from its jitter, and reads at that tolerance's edge;
// deflections from STICK_EDGE_MIN out do not count (a stick flicked to its
// edge never showed where it starts to report). False when there is no rest to measure from or no sample moved
// beyond it.
bool MeasureInnerDeadZone(const PollHistory& history, int side, const RestCentre& rest, DWORD now, DWORD windowMs,
                          double* deadZone);
