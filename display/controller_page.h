// controller_page.h - the F1 page of the overlay: everything the pad reports, and how well it reports it.
#pragma once

#include <windows.h>
#include <ddraw.h>

// Where the page puts things on the 640x480 frame. Rows are ROW_STEP apart
// and written at x = 5 unless said; all of it keeps clear of the sprites
// (columns 129..542, rows 20..409) but for the device line, which is above them.
const int PAGE_ROW_STEP = 15;
const int PAGE_DEVICE_Y = 5;         // product and instance name, or the no-controller line
const int PAGE_LAYOUT_Y = 20;        // gamepad with the standard layout, or plain joystick; the last key without a pad
const int PAGE_AXIS_Y = 35;          // eight rows: X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
const int PAGE_BAR_X = 64;           // each axis row's bar: the track, filled from its left end to the value
const int PAGE_BAR_WIDTH = 60;
const int PAGE_BAR_TOP = 4;          // below the row's y
const int PAGE_BAR_HEIGHT = 7;
const int PAGE_HAT_Y = 160;          // four rows: POV 0..3
const int PAGE_KEY_Y = 235;          // the last key
const int PAGE_STATUS_Y = 250;       // whether the latest poll read a sample (unplugged, or in the background)
const int PAGE_GRID_X = 545;         // 32 button cells, 4 across and 8 down, numbered 0..31 row by row
const int PAGE_GRID_Y = 25;
const int PAGE_CELL_WIDTH = 22;
const int PAGE_CELL_HEIGHT = 14;
const int PAGE_CELL_STEP_X = 24;
const int PAGE_CELL_STEP_Y = 17;
const int PAGE_MARK_HEIGHT = 2;      // under the cells of the game's four buttons
const int PAGE_LEGEND_Y = 165;       // two rows naming the marked buttons, at PAGE_GRID_X
const int PAGE_RATE_Y = 412;         // report rate and poll interval
const int PAGE_DRIFT_Y = 427;        // at-rest drift per stick
const int PAGE_CHATTER_Y = 442;      // zone chatter per side
const int PAGE_STRIKE_Y = 457;       // strike to flip

// Raw 32-bit pixels of the page's fills.
const DWORD PAGE_TRACK_COLOUR = 0xDCDCDC;
const DWORD PAGE_BAR_COLOUR = 0x2850B4;
const DWORD PAGE_CELL_COLOUR = 0xDCDCDC;
const DWORD PAGE_LIT_COLOUR = 0x008C00;
const DWORD PAGE_MARK_COLOUR = 0xFF8C00;

// Windows over which the page measures, in milliseconds.
const DWORD PAGE_RATE_WINDOW_MS = 1000;
const DWORD PAGE_DRIFT_WINDOW_MS = 2000;
const DWORD PAGE_CHATTER_BACK_MS = 50;

// The top-left corner of button b's cell.
POINT PageCell(int button);
// How many of bar's PAGE_BAR_WIDTH pixels a value fills over min..max; the
// ends are clamped.
int PageBarFill(LONG value, LONG min, LONG max);
// Colour-fills the page's bars and button cells into surface, which must not
// have its device context out. Nothing without a controller.
void DrawControllerPageFills(IDirectDrawSurface7* surface);
// Writes the page's text with the font selected into dc; leaves the text
// colour black.
void DrawControllerPageText(HDC dc);
