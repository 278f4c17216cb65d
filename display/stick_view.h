// stick_view.h - the second F1 page: each stick's shape over the game's own zones, its figures, and the presses polls miss.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include "stick_geometry.h"

// Where the page puts things on the 640x480 frame. It covers the scene but
// for the score. Per side (SIDE_LEFT, SIDE_RIGHT) a column: its title, a
// square plot of the stick's whole X/Y range with the game's zones, the
// figures each below their prompt. Under both, the presses.
const int STICK_COLUMN_X[2] = {5, 350};  // each column's text
const int STICK_TITLE_Y = 5;
const int STICK_PLOT_X[2] = {62, 407};   // the plot's left edge
const int STICK_PLOT_Y = 22;
const int STICK_PLOT_SIZE = 180;         // pixels across and down
const int STICK_ROW_STEP = 15;
const int STICK_VALUE_DX = 150;          // a figure's value, from its column's x
// The figure rows, from the first; each one's y is STICK_FIGURES_Y + row * STICK_ROW_STEP.
enum StickFigureRow {
  STICK_ROW_ROUND_PROMPT,
  STICK_ROW_MEAN_REACH,
  STICK_ROW_MEAN_DEVIATION,
  STICK_ROW_WORST_DEVIATION,
  STICK_ROW_DIRECTIONS,
  STICK_ROW_REACH_RIGHT_UP,
  STICK_ROW_REACH_LEFT_DOWN,
  STICK_ROW_REST_PROMPT,
  STICK_ROW_CENTRE,
  STICK_ROW_SPREAD,
  STICK_ROW_DEAD_ZONE,
  STICK_FIGURE_ROWS
};
const int STICK_FIGURES_Y = 208;
// The presses: a heading, then one row per button pressed since the page
// opened (the lowest numbers first), each in cells at these x.
const int STICK_PRESS_Y = 375;
const int STICK_PRESS_ROWS = 5;
const int STICK_PRESS_CELL_X[5] = {5, 75, 160, 245, 330};  // button, buffer, polls, missed, bounce

// Raw 32-bit pixels of the plots.
const DWORD STICK_OUT_COLOUR = 0xE4E4E4;     // no zone: ZONE_OUT
const DWORD STICK_UP_COLOUR = 0xD4F0D4;      // ZONE_UP
const DWORD STICK_CENTER_COLOUR = 0xFFF0C0;  // ZONE_CENTER
const DWORD STICK_BOTTOM_COLOUR = 0xD0E0F8;  // ZONE_BOTTOM
const DWORD STICK_DEAD_COLOUR = 0xF4C0C0;    // ZONE_DEAD
const DWORD STICK_CIRCLE_COLOUR = 0x707070;  // the ideal circle: the full range
const DWORD STICK_SHAPE_COLOUR = 0x0040D0;   // the reach per direction
const DWORD STICK_POINT_COLOUR = 0x000000;   // the stick now
const DWORD STICK_TRACE_NEW = 0xC03000;      // the trace, newest
const DWORD STICK_TRACE_OLD = 0xF4D8C8;      // and two seconds old

const DWORD STICK_TRACE_MS = 2000;  // the trace and the figures at rest look back this far
const DWORD STICK_BUFFER_SIZE = 256;  // changes the page's buffer holds between two polls
const DWORD STICK_BOUNCE_MS = 25;   // a release and a new press within this is a bounce

// One button's presses since the page opened: those the buffer saw, those
// the 10 ms samples saw, and bounces among the buffer's.
struct PressTally {
  int buffered;
  int polled;
  int bounces;
  DWORD lastBounceMs;      // the latest bounce's release-to-press time
  bool bufferDown;         // the button as the buffer last said
  bool released;           // the buffer saw a release, at releaseTime
  DWORD releaseTime;
  bool polledDown;         // the button at the previous poll
};

struct StickView {
  bool open;          // the page's buffer is set up (or was tried)
  HRESULT buffer;     // what setting up the buffer answered
  bool overflowed;    // the buffer lost changes since the page opened
  bool polledOnce;    // a poll was seen since the page opened
  StickReach reach[2];
  PressTally presses[32];
};
extern StickView stickView;

// A buffered change of a button at time (DirectInput's timestamp).
void TallyBufferedButton(PressTally* tally, bool down, DWORD time);
// A poll's word on the button.
void TallyPolledButton(PressTally* tally, bool down);

// The pixel of a raw stick position in that side's plot (clamped to it).
POINT StickPlotPoint(int side, LONG rawX, LONG rawY);

// At each poll: opens the buffer when the page has come up and closes it
// when the page has gone, reads what the buffer has, tallies the presses,
// and takes the newest samples into the reach.
void StickViewPoll();
// Draws the plots into surface, which must not have its device context out.
void DrawStickViewFills(IDirectDrawSurface7* surface);
// Writes the page's text with the font selected into dc; leaves the text colour black.
void DrawStickViewText(HDC dc);
