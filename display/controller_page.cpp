// controller_page.cpp - drawing the F1 page: device, axes, hats, buttons, report rate, drift, chatter, strike timing.
#include "controller_page.h"

#include <cstdio>
#include <cstring>

#include "bitmap_surface.h"
#include "controller.h"
#include "device_list.h"
#include "game.h"

namespace {

// Draws the controller page in two passes: colour fills blitted to the surface, then text through
// a device context. Axes, hats and buttons come from the live controllerSample, while report rate,
// drift, chatter and strike times are worked out from padMeter at each draw. Without a controller
// only the device list's fills remain, and the text shrinks to two lines and that list. Each line
// of text is formatted into the shared buffer below and written before the next one overwrites it.
char text[256];

struct AxisRow {
  const char* name;
  LONG max;  // every axis starts at 0
};
// In the order of PollRecord's axes.
const AxisRow AXES[PAD_AXES] = {{"X", HORIZONTAL_AXIS_MAX}, {"Y", VERTICAL_AXIS_MAX},  {"Z", HORIZONTAL_AXIS_MAX},
                                {"Rx", DEFAULT_AXIS_MAX},   {"Ry", DEFAULT_AXIS_MAX},  {"Rz", VERTICAL_AXIS_MAX},
                                {"S0", DEFAULT_AXIS_MAX},   {"S1", DEFAULT_AXIS_MAX}};
// Pointers, not copies, so each draw sees the current sample. The order must match AXES, because
// one index picks both the value and its maximum.
const LONG* AXIS_VALUES[PAD_AXES] = {&controllerSample.lX,  &controllerSample.lY,  &controllerSample.lZ,
                                     &controllerSample.lRx, &controllerSample.lRy, &controllerSample.lRz,
                                     &controllerSample.rglSlider[0], &controllerSample.rglSlider[1]};
// The record's buttons the game reads, as FillControllerState does.
const int GAME_BUTTONS[] = {1, 2, 8, 9};

bool HaveController() { return controllerInput.device != nullptr; }

bool IsGameButton(int b) {
  for (int g : GAME_BUTTONS)
    if (g == b) return true;
  return false;
}

// DirectInput sets the high bit of a button's byte while it is held.
bool ButtonDown(int b) { return (controllerSample.rgbButtons[b] & 0x80) != 0; }

void Write(HDC dc, int x, int y) { TextOutA(dc, x, y, text, lstrlenA(text)); }

// A POV in hundredths of a degree clockwise from north, as the nearest of eight directions.
const char* PovText(DWORD pov) {
  // Only the low word is tested, because some drivers report a centred hat as 65535 instead of
  // 0xFFFFFFFF.
  if ((pov & 0xFFFF) == 0xFFFF) return "centred";
  static const char* const NAMES[8] = {"up", "up-right", "right", "down-right", "down", "down-left", "left", "up-left"};
  // Adding half a sector (2250) rounds to the nearest direction, and the last % 8 wraps round
  // north: 35000 gives 37250 / 4500 = 8, hence 0, "up", while 31500 gives 7, "up-left".
  return NAMES[((pov % 36000) + 2250) / 4500 % 8];
}

// "least..most" of an axis over the drift window, or "-" without samples.
void RangeText(char* out, size_t size, int axis, DWORD now) {
  ValueRange v = AxisRangeSeen(padMeter.history, axis, now, PAGE_DRIFT_WINDOW_MS);
  if (v.seen)
    std::snprintf(out, size, "%ld..%ld", static_cast<long>(v.least), static_cast<long>(v.most));
  else
    std::snprintf(out, size, "-");
}

void DrawDevice(HDC dc) {
  const DIDEVICEINSTANCEA& d = controllerInput.deviceInfo;
  std::snprintf(text, sizeof(text), "Pad: %.48s   instance: %.48s", d.tszProductName, d.tszInstanceName);
  Write(dc, 5, PAGE_DEVICE_Y);
  // The low byte of dwDevType is the device type; the subtype above it is masked off.
  bool gamepad = (d.dwDevType & 0xFF) == DI8DEVTYPE_GAMEPAD;
  std::snprintf(text, sizeof(text), "%s", gamepad ? "gamepad, standard layout" : "plain joystick");
  Write(dc, 5, PAGE_LAYOUT_Y);
}

void DrawAxesAndHats(HDC dc) {
  for (int a = 0; a < PAD_AXES; ++a) {
    std::snprintf(text, sizeof(text), "%s", AXES[a].name);
    Write(dc, 5, PAGE_AXIS_Y + a * PAGE_ROW_STEP);
    std::snprintf(text, sizeof(text), "%ld", static_cast<long>(*AXIS_VALUES[a]));
    Write(dc, 22, PAGE_AXIS_Y + a * PAGE_ROW_STEP);
  }
  for (int h = 0; h < PAD_POVS; ++h) {
    std::snprintf(text, sizeof(text), "POV %d %s", h, PovText(controllerSample.rgdwPOV[h]));
    Write(dc, 5, PAGE_HAT_Y + h * PAGE_ROW_STEP);
  }
}

void DrawButtons(HDC dc) {
  for (int b = 0; b < PAD_BUTTONS; ++b) {
    POINT p = PageCell(b);
    // White numbers go on lit cells and black on the others, by the same ButtonDown test that
    // chose the fill colour.
    SetTextColor(dc, ButtonDown(b) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    std::snprintf(text, sizeof(text), "%d", b);
    Write(dc, p.x + 3, p.y + 1);
  }
  // Back to black, as the legend and everything drawn later rely on it.
  SetTextColor(dc, RGB(0, 0, 0));
  std::snprintf(text, sizeof(text), "1 left  2 right");
  Write(dc, PAGE_GRID_X, PAGE_LEGEND_Y);
  std::snprintf(text, sizeof(text), "8 select  9 start");
  Write(dc, PAGE_GRID_X, PAGE_LEGEND_Y + PAGE_ROW_STEP);
}

void DrawMeasurements(HDC dc) {
  // One clock reading serves all the measurements, so their windows end at the same moment.
  DWORD now = timeGetTime();
  const PollRecord* newest = NewestPoll(padMeter.history);
  std::snprintf(text, sizeof(text), "%s",
                !newest ? "waiting for the first poll" : newest->read ? "reading samples" : "no sample");
  Write(dc, 5, PAGE_STATUS_Y);

  // The count can be shown as changes per second only because the window is 1000 ms; another
  // window length would need scaling.
  int changes = CountSampleChanges(padMeter.history, now, PAGE_RATE_WINDOW_MS);
  IntervalStats polls = PollIntervals(padMeter.history, now, PAGE_RATE_WINDOW_MS);
  std::snprintf(text, sizeof(text),
                "Report rate: %d changes/s over the last second    poll interval: median %lu ms, spread %lu ms "
                "(%lu..%lu)",
                changes, static_cast<unsigned long>(polls.median),
                static_cast<unsigned long>(polls.most - polls.least), static_cast<unsigned long>(polls.least),
                static_cast<unsigned long>(polls.most));
  Write(dc, 5, PAGE_RATE_Y);

  // The four ranges need buffers of their own, since they all go into one line that is itself
  // formatted into text. Axes 0 and 1 are the left stick, 2 and 5 (Z and Rz) the right.
  char lx[32], ly[32], rx[32], ry[32];
  RangeText(lx, sizeof(lx), 0, now);
  RangeText(ly, sizeof(ly), 1, now);
  RangeText(rx, sizeof(rx), 2, now);
  RangeText(ry, sizeof(ry), 5, now);
  std::snprintf(text, sizeof(text), "Drift over 2 s:  left stick X %s  Y %s    right stick Z %s  Rz %s", lx, ly, rx, ry);
  Write(dc, 5, PAGE_DRIFT_Y);

  std::snprintf(text, sizeof(text), "Zone chatter over 2 s (changed and back within 50 ms):  left %d   right %d",
                CountZoneChatter(padMeter.history, SIDE_LEFT, now, PAGE_DRIFT_WINDOW_MS, PAGE_CHATTER_BACK_MS),
                CountZoneChatter(padMeter.history, SIDE_RIGHT, now, PAGE_DRIFT_WINDOW_MS, PAGE_CHATTER_BACK_MS));
  Write(dc, 5, PAGE_CHATTER_Y);

  DWORD last = 0, median = 0;
  // Both times must be available; if either call fails, the line says that nothing was measured.
  if (LastStrikeTime(padMeter.strikes, &last) && MedianStrikeTime(padMeter.strikes, &median))
    std::snprintf(text, sizeof(text), "Strike, poll to flip:  last %lu ms   median %lu ms of the last %d",
                  static_cast<unsigned long>(last), static_cast<unsigned long>(median), padMeter.strikes.count);
  else
    std::snprintf(text, sizeof(text), "Strike, poll to flip:  none measured yet");
  Write(dc, 5, PAGE_STRIKE_Y);
}

}  // namespace

POINT PageCell(int button) {
  // Columns come from the remainder and rows from the quotient. Button 6 is in column 2, row 1, at
  // (545 + 48, 25 + 17) = (593, 42); button 31 starts at x = 617 and ends just inside the
  // 640-pixel frame.
  POINT p = {PAGE_GRID_X + (button % 4) * PAGE_CELL_STEP_X, PAGE_GRID_Y + (button / 4) * PAGE_CELL_STEP_Y};
  return p;
}

int PageBarFill(LONG value, LONG min, LONG max) {
  // An empty or reversed range gives 0, which also keeps the division below from dividing by zero.
  if (max <= min || value <= min) return 0;
  if (value >= max) return PAGE_BAR_WIDTH;
  // The 64-bit arithmetic keeps the difference and the product from overflowing a LONG. The
  // division rounds down: 400 of 800 fills 30 pixels and 799 fills 59, so a full bar means the
  // maximum was reached.
  return static_cast<int>((static_cast<long long>(value) - min) * PAGE_BAR_WIDTH / (static_cast<long long>(max) - min));
}

void DrawControllerPageFills(IDirectDrawSurface7* surface) {
  // This comes before the controller check because the list can have something to show without an
  // open device.
  DrawDeviceListFills(surface);
  if (!HaveController()) return;
  for (int a = 0; a < PAD_AXES; ++a) {
    LONG y = PAGE_AXIS_Y + a * PAGE_ROW_STEP + PAGE_BAR_TOP;
    int filled = PageBarFill(*AXIS_VALUES[a], 0, AXES[a].max);
    // Bar and track meet at filled instead of overlapping. At either end one of them has width 0,
    // which FillSurfaceRect skips.
    FillSurfaceRect(surface, PAGE_BAR_X, y, filled, PAGE_BAR_HEIGHT, PAGE_BAR_COLOUR);
    FillSurfaceRect(surface, PAGE_BAR_X + filled, y, PAGE_BAR_WIDTH - filled, PAGE_BAR_HEIGHT, PAGE_TRACK_COLOUR);
  }
  for (int b = 0; b < PAD_BUTTONS; ++b) {
    POINT p = PageCell(b);
    FillSurfaceRect(surface, p.x, p.y, PAGE_CELL_WIDTH, PAGE_CELL_HEIGHT,
                    ButtonDown(b) ? PAGE_LIT_COLOUR : PAGE_CELL_COLOUR);
    if (IsGameButton(b))
      FillSurfaceRect(surface, p.x, p.y + PAGE_CELL_HEIGHT, PAGE_CELL_WIDTH, PAGE_MARK_HEIGHT, PAGE_MARK_COLOUR);
  }
}

void DrawControllerPageText(HDC dc) {
  if (!HaveController()) {
    std::snprintf(text, sizeof(text), "No game controller: the keyboard plays");
    Write(dc, 5, PAGE_DEVICE_Y);
    std::snprintf(text, sizeof(text), "Last key: %i", game.lastKeyCode);
    Write(dc, 5, PAGE_LAYOUT_Y);
    DrawDeviceListText(dc);
    return;
  }
  DrawDevice(dc);
  DrawAxesAndHats(dc);
  DrawButtons(dc);
  std::snprintf(text, sizeof(text), "Last key: %i", game.lastKeyCode);
  Write(dc, 5, PAGE_KEY_Y);
  DrawMeasurements(dc);
  DrawDeviceListText(dc);
}
