// stick_view.cpp - the stick view: plots over the game's zones, roundness, centre at rest, dead zone, and presses the polls missed.
#include "stick_view.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bitmap_surface.h"
#include "controller.h"
#include "game.h"

// Plots both sticks over the game's zones, measures their shape and rest, and counts the presses
// that polling misses. StickViewPoll collects: it opens and closes the page to follow
// game.stickView, merges the reach, drains the device buffer and tallies the buttons into
// stickView. DrawStickViewFills paints the plots into the locked surface, and DrawStickViewText
// writes the figures through a device context, both from stickView and padMeter.history. The plots
// must be finished before the device context is taken.
StickView stickView;

namespace {

const double PI = 3.14159265358979323846;
const int BUTTONS = 32;
const int READ_BATCH = 64;
// The plot's middle and the pixels of a full deflection from it.
const double HALF = (STICK_PLOT_SIZE - 1) / 2.0;

char text[256];

const char* const SIDE_NAMES[2] = {"Left stick (X, Y)", "Right stick (Z, Rz)"};

void Write(HDC dc, int x, int y) { TextOutA(dc, x, y, text, lstrlenA(text)); }

// A raw axis value over 0..max as a pixel of the plot, and back.
int RawToPixel(LONG raw, LONG max) {
  // The early returns clamp to the plot and also keep a max of zero out of the division. With a
  // max of 1000, raw 500 gives 500 * 179 / 1000 = 89.5, which rounds to pixel 90.
  if (raw <= 0) return 0;
  if (raw >= max) return STICK_PLOT_SIZE - 1;
  return static_cast<int>(std::lround(static_cast<double>(raw) * (STICK_PLOT_SIZE - 1) / max));
}
// The divisor is 179, not 180, so that pixel 0 gives 0 and the last pixel gives exactly max.
LONG PixelToRaw(int p, LONG max) { return static_cast<LONG>(std::lround(static_cast<double>(p) * max / (STICK_PLOT_SIZE - 1))); }

// What the game makes of each row and column of the plot, from its own classification.
int RowZone(int py) {
  // Reads the current offset and range on each call, so the bands follow a change to either. The
  // offset applies to the vertical axis only; ColumnSide passes its raw value on unchanged.
  return ClassifyZone(PixelToRaw(py, VERTICAL_AXIS_MAX) - controllerInput.yOffset, controllerInput.yRange);
}
int ColumnSide(int px) { return ClassifySide(PixelToRaw(px, HORIZONTAL_AXIS_MAX)); }

DWORD ZoneColour(int zone) {
  switch (zone) {
    case ZONE_UP:
      return STICK_UP_COLOUR;
    case ZONE_CENTER:
      return STICK_CENTER_COLOUR;
    case ZONE_BOTTOM:
      return STICK_BOTTOM_COLOUR;
    case ZONE_DEAD:
      return STICK_DEAD_COLOUR;
    default:
      return STICK_OUT_COLOUR;
  }
}

// The side's centre band, and anything but the two sides, a shade darker.
DWORD Shade(DWORD c) {
  // Each channel is scaled on its own so that none borrows from its neighbour: 0xD4F0D4 becomes
  // 0xA9C0A9, as 212 * 4 / 5 is 169 and 240 * 4 / 5 is 192.
  DWORD r = (c >> 16 & 0xFF) * 4 / 5, g = (c >> 8 & 0xFF) * 4 / 5, b = (c & 0xFF) * 4 / 5;
  return r << 16 | g << 8 | b;
}

// Blends channel by channel, with t from 0 (from) to 1 (to). Halfway from 0xC03000 to 0xF4D8C8 is
// 0xDA8464. A t outside 0..1 could push a channel over into the next one.
DWORD Mix(DWORD from, DWORD to, double t) {
  auto channel = [&](int shift) {
    double a = from >> shift & 0xFF, b = to >> shift & 0xFF;
    return static_cast<DWORD>(std::lround(a + (b - a) * t)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Pixel writing into a locked surface, clipped to one plot.
struct Canvas {
  // Start of the locked surface, valid only until DrawStickViewFills unlocks it.
  BYTE* bits;
  // Bytes from one row to the next. It can be more than width * 4, so Put steps rows in bytes and
  // only then casts to pixels.
  LONG pitch;
  int side;
  void Put(int px, int py, DWORD colour) const {
    // Dropping outside pixels here lets Square and Line run over the plot's edge without checks of
    // their own.
    if (px < 0 || py < 0 || px >= STICK_PLOT_SIZE || py >= STICK_PLOT_SIZE) return;
    auto* row = reinterpret_cast<DWORD*>(bits + static_cast<LONG>(STICK_PLOT_Y + py) * pitch);
    row[STICK_PLOT_X[side] + px] = colour;
  }
  void Square(int px, int py, int radius, DWORD colour) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) Put(px + dx, py + dy, colour);
  }
  // Bresenham's line for any direction, both ends included. From (0,0) to (3,1) it puts (0,0),
  // (1,0), (2,1) and (3,1). Both tests must use the e2 taken before err changes, or the steps
  // would drift off the line.
  void Line(int x0, int y0, int x1, int y1, DWORD colour) const {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Put(x0, y0, colour);
      if (x0 == x1 && y0 == y1) return;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
};

// The pixel of a deflection (x right, y up) in the plot.
void DeflectionPixel(double x, double y, int* px, int* py) {
  *px = static_cast<int>(std::lround(HALF + x * HALF));
  *py = static_cast<int>(std::lround(HALF - y * HALF));
}

void DrawZones(const Canvas& c) {
  int sides[STICK_PLOT_SIZE];
  // The side depends only on the column and the zone only on the row, so each is classified once
  // instead of for every pixel. This layer covers the whole plot and has to be drawn first.
  for (int px = 0; px < STICK_PLOT_SIZE; ++px) sides[px] = ColumnSide(px);
  for (int py = 0; py < STICK_PLOT_SIZE; ++py) {
    DWORD colour = ZoneColour(RowZone(py));
    DWORD shaded = Shade(colour);
    for (int px = 0; px < STICK_PLOT_SIZE; ++px)
      c.Put(px, py, sides[px] == SIDE_LEFT || sides[px] == SIDE_RIGHT ? colour : shaded);
  }
}

void DrawCircleAndShape(const Canvas& c) {
  // Half-degree steps: at a radius of 89.5 pixels each one moves about 0.8 pixel, so the circle
  // has no gaps.
  for (int step = 0; step < 720; ++step) {
    double a = step * PI / 360;
    int px = 0, py = 0;
    DeflectionPixel(std::cos(a), std::sin(a), &px, &py);
    c.Put(px, py, STICK_CIRCLE_COLOUR);
  }
  const StickReach& reach = stickView.reach[c.side];
  auto vertex = [&](int d, int* px, int* py) {
    // Directions run anticlockwise from the right: 0 is right, a quarter of STICK_DIRECTIONS is
    // up. DeflectionPixel turns y over, because pixel rows count downwards.
    double a = d * 2 * PI / STICK_DIRECTIONS;
    DeflectionPixel(reach.reach[d] * std::cos(a), reach.reach[d] * std::sin(a), px, py);
  };
  for (int d = 0; d < STICK_DIRECTIONS; ++d) {
    if (!reach.reached[d]) continue;
    int x0 = 0, y0 = 0;
    vertex(d, &x0, &y0);
    c.Square(x0, y0, 1, STICK_SHAPE_COLOUR);
    // The remainder joins the last direction back to the first and so closes the shape.
    int next = (d + 1) % STICK_DIRECTIONS;
    if (!reach.reached[next]) continue;  // a direction never reached leaves a gap
    int x1 = 0, y1 = 0;
    vertex(next, &x1, &y1);
    c.Line(x0, y0, x1, y1, STICK_SHAPE_COLOUR);
  }
}

// The i-th record kept, oldest first.
const PollRecord& Kept(const PollHistory& h, int i) {
  // next is the slot after the newest record. In a ring of 8 with next 2 and count 5, i = 0 gives
  // slot 5 and i = 4 gives slot 1. Adding the size keeps the left side of the remainder from going
  // negative.
  return h.records[(h.next - h.count + i + POLL_HISTORY_SIZE) % POLL_HISTORY_SIZE];
}

void DrawTraceAndPoint(const Canvas& c, DWORD now) {
  int xAxis = 0, yAxis = 0;
  LONG xMax = 0, yMax = 0;
  StickAxes(c.side, &xAxis, &yAxis, &xMax, &yMax);
  const PollHistory& h = padMeter.history;
  const PollRecord* newest = nullptr;
  for (int i = 0; i < h.count; ++i) {
    const PollRecord& r = Kept(h, i);
    // The unsigned difference stays right when the millisecond clock wraps.
    DWORD age = now - r.time;
    // Failed reads hold no position to plot. The age limit also keeps the blend factor below 1.
    if (!r.read || age >= STICK_TRACE_MS) continue;
    DWORD colour = Mix(STICK_TRACE_NEW, STICK_TRACE_OLD, static_cast<double>(age) / STICK_TRACE_MS);
    c.Square(RawToPixel(r.axes[xAxis], xMax), RawToPixel(r.axes[yAxis], yMax), 1, colour);
    newest = &r;
  }
  // The loop runs from oldest to newest, so this is the latest readable sample within the window.
  // Drawing it last keeps it on top of the trace; with no such sample there is no point.
  if (newest)
    c.Square(RawToPixel(newest->axes[xAxis], xMax), RawToPixel(newest->axes[yAxis], yMax), 2, STICK_POINT_COLOUR);
}

// --- the buffer ---

void SetBufferSize(IDirectInputDevice8A* device, DWORD size, HRESULT* result) {
  DIPROPDWORD p;
  std::memset(&p, 0, sizeof(p));
  p.diph.dwSize = sizeof(DIPROPDWORD);
  p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  p.diph.dwObj = 0;
  p.diph.dwHow = DIPH_DEVICE;
  p.dwData = size;
  // The size is set while not acquired; the next read acquires again anyway.
  device->Unacquire();
  HRESULT hr = device->SetProperty(DIPROP_BUFFERSIZE, &p.diph);
  // ClosePage passes null, as it has no use for the answer.
  if (result) *result = hr;
  device->Acquire();
}

void OpenPage(IDirectInputDevice8A* device) {
  // Opening wipes all the tallies and the reach, so each visit to the page starts its counts from
  // zero.
  std::memset(&stickView, 0, sizeof(stickView));
  stickView.open = true;
  // Stays a failure when there is no device, which makes StickViewPoll and ClosePage leave the
  // buffer alone.
  stickView.buffer = E_FAIL;
  if (!device) return;
  SetBufferSize(device, STICK_BUFFER_SIZE, &stickView.buffer);
  // The buffer starts from the state as it is now: a button held already is no press.
  for (int b = 0; b < BUTTONS; ++b) stickView.presses[b].bufferDown = (controllerSample.rgbButtons[b] & 0x80) != 0;
}

void ClosePage(IDirectInputDevice8A* device) {
  // A size of 0 turns buffering off again, and is set only if OpenPage managed to turn it on.
  if (device && SUCCEEDED(stickView.buffer)) SetBufferSize(device, 0, nullptr);
  stickView.open = false;
}

void ReadBuffer(IDirectInputDevice8A* device) {
  DIDEVICEOBJECTDATA data[READ_BATCH];
  for (;;) {
    // n goes in as the room in data and comes back as the number of changes taken out. 150 waiting
    // changes are read as 64, 64 and 22, and the short batch ends the loop.
    DWORD n = READ_BATCH;
    HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &n, 0);
    if (FAILED(hr)) return;
    // An overflow is a success code, so it gets past the FAILED test and the changes that did
    // arrive are still tallied. The flag stays set until the page is next opened.
    if (hr == DI_BUFFEROVERFLOW) stickView.overflowed = true;
    for (DWORD i = 0; i < n; ++i) {
      DWORD ofs = data[i].dwOfs;
      // Buttons take one byte each in the joystick state, so the offset less that of button 0 is
      // the button's number. Axis and hat changes are dropped here.
      if (ofs < static_cast<DWORD>(DIJOFS_BUTTON(0)) || ofs >= static_cast<DWORD>(DIJOFS_BUTTON(BUTTONS))) continue;
      TallyBufferedButton(&stickView.presses[ofs - DIJOFS_BUTTON(0)], (data[i].dwData & 0x80) != 0,
                          data[i].dwTimeStamp);
    }
    if (n < static_cast<DWORD>(READ_BATCH)) return;
  }
}

// --- the text ---

void Figure(HDC dc, int side, int row, const char* label) {
  int y = STICK_FIGURES_Y + row * STICK_ROW_STEP;
  std::snprintf(text, sizeof(text), "%s", label);
  Write(dc, STICK_COLUMN_X[side], y);
}
// Writes whatever text holds. Figure overwrites the same buffer, so a row's label must be written
// before its value is formatted.
void Value(HDC dc, int side, int row) { Write(dc, STICK_COLUMN_X[side] + STICK_VALUE_DX, STICK_FIGURES_Y + row * STICK_ROW_STEP); }

// Writes to the caller's buffer rather than text, because DrawFigures joins two results into text
// and a buffer cannot be both source and target of snprintf.
void ReachText(char* out, size_t size, const StickReach& reach, int direction) {
  if (reach.reached[direction])
    std::snprintf(out, size, "%.1f %%", reach.reach[direction] * 100.0);
  else
    std::snprintf(out, size, "not reached");
}

// Band names beside the plot, where a band is tall enough to hold one.
void DrawBandNames(HDC dc, int side) {
  int start = 0;
  // Runs one past the last row so that the bottom band is closed as well. A band over rows 40 to
  // 79 ends at py = 80, and its name goes at 22 + 60 - 7 = 75, around the band's middle.
  for (int py = 1; py <= STICK_PLOT_SIZE; ++py) {
    if (py < STICK_PLOT_SIZE && RowZone(py) == RowZone(start)) continue;
    int zone = RowZone(start);
    if (py - start >= 14 && zone != ZONE_DEAD) {
      const char* name = zone == ZONE_UP ? "up" : zone == ZONE_CENTER ? "center" : zone == ZONE_BOTTOM ? "bottom" : "out";
      std::snprintf(text, sizeof(text), "%s", name);
      Write(dc, STICK_COLUMN_X[side], STICK_PLOT_Y + (start + py) / 2 - 7);
    }
    start = py;
  }
}

void DrawFigures(HDC dc, int side, DWORD now) {
  const StickReach& reach = stickView.reach[side];
  Roundness round = MeasureRoundness(reach);
  Figure(dc, side, STICK_ROW_ROUND_PROMPT, "Rotate the stick slowly along its edge:");
  Figure(dc, side, STICK_ROW_MEAN_REACH, "  mean reach");
  Figure(dc, side, STICK_ROW_MEAN_DEVIATION, "  off the circle, mean");
  Figure(dc, side, STICK_ROW_WORST_DEVIATION, "  off the circle, worst");
  Figure(dc, side, STICK_ROW_DIRECTIONS, "  directions reached");
  // With no direction reached there is nothing to average, so the three figures say so instead of
  // showing numbers.
  if (round.reached > 0) {
    std::snprintf(text, sizeof(text), "%.1f %%", round.meanReach);
    Value(dc, side, STICK_ROW_MEAN_REACH);
    std::snprintf(text, sizeof(text), "%.1f %%", round.meanDeviation);
    Value(dc, side, STICK_ROW_MEAN_DEVIATION);
    std::snprintf(text, sizeof(text), "%.1f %%", round.worstDeviation);
    Value(dc, side, STICK_ROW_WORST_DEVIATION);
  } else {
    for (int row : {STICK_ROW_MEAN_REACH, STICK_ROW_MEAN_DEVIATION, STICK_ROW_WORST_DEVIATION}) {
      std::snprintf(text, sizeof(text), "not reached");
      Value(dc, side, row);
    }
  }
  std::snprintf(text, sizeof(text), "%d of %d", round.reached, STICK_DIRECTIONS);
  Value(dc, side, STICK_ROW_DIRECTIONS);
  char a[32], b[32];
  Figure(dc, side, STICK_ROW_REACH_RIGHT_UP, "  reach right, up");
  // Directions 0, 1/4, 1/2 and 3/4 of the way round are right, up, left and down.
  ReachText(a, sizeof(a), reach, 0);
  ReachText(b, sizeof(b), reach, STICK_DIRECTIONS / 4);
  std::snprintf(text, sizeof(text), "%s, %s", a, b);
  Value(dc, side, STICK_ROW_REACH_RIGHT_UP);
  Figure(dc, side, STICK_ROW_REACH_LEFT_DOWN, "  reach left, down");
  ReachText(a, sizeof(a), reach, STICK_DIRECTIONS / 2);
  ReachText(b, sizeof(b), reach, STICK_DIRECTIONS * 3 / 4);
  std::snprintf(text, sizeof(text), "%s, %s", a, b);
  Value(dc, side, STICK_ROW_REACH_LEFT_DOWN);

  // Must come before the dead zone, which MeasureInnerDeadZone works out from this rest position.
  RestCentre rest = MeasureRest(padMeter.history, side, now, STICK_TRACE_MS);
  Figure(dc, side, STICK_ROW_REST_PROMPT, "Let go of the stick:");
  Figure(dc, side, STICK_ROW_CENTRE, "  centre at rest");
  Figure(dc, side, STICK_ROW_SPREAD, "  its spread");
  Figure(dc, side, STICK_ROW_DEAD_ZONE, "  inner dead zone");
  if (rest.samples > 0) {
    std::snprintf(text, sizeof(text), "%.1f, %.1f", rest.x, rest.y);
    Value(dc, side, STICK_ROW_CENTRE);
    std::snprintf(text, sizeof(text), "%ld..%ld, %ld..%ld", static_cast<long>(rest.leastX), static_cast<long>(rest.mostX),
                  static_cast<long>(rest.leastY), static_cast<long>(rest.mostY));
    Value(dc, side, STICK_ROW_SPREAD);
  } else {
    std::snprintf(text, sizeof(text), "not at rest");
    Value(dc, side, STICK_ROW_CENTRE);
    Value(dc, side, STICK_ROW_SPREAD);
  }
  double deadZone = 0;
  if (MeasureInnerDeadZone(padMeter.history, side, rest, now, STICK_TRACE_MS, &deadZone))
    std::snprintf(text, sizeof(text), "%.1f %%", deadZone * 100.0);
  else
    std::snprintf(text, sizeof(text), "move it slowly from rest");
  Value(dc, side, STICK_ROW_DEAD_ZONE);
}

void DrawPresses(HDC dc) {
#if defined(__EMSCRIPTEN__)
  // The page's timers come with its frames: the poll is once a refresh here.
  const char* polls = "the polls (one a frame here)";
#else
  const char* polls = "the 10 ms polls";
#endif
  std::snprintf(text, sizeof(text),
                "Presses per button: buffered changes against %s; a bounce is a release and a press within %lu ms",
                polls, static_cast<unsigned long>(STICK_BOUNCE_MS));
  Write(dc, 5, STICK_PRESS_Y);
#if defined(__EMSCRIPTEN__)
  std::snprintf(text, sizeof(text), "The browser gives the pad's states only: presses between polls cannot be seen");
  Write(dc, 5, STICK_PRESS_Y + STICK_ROW_STEP);
  return;
#else
  if (!controllerInput.device) {
    std::snprintf(text, sizeof(text), "No game controller: nothing to buffer");
  } else if (FAILED(stickView.buffer)) {
    std::snprintf(text, sizeof(text), "The pad gives no buffer (0x%08lX): polls only",
                  static_cast<unsigned long>(stickView.buffer));
  } else {
#if defined(_WIN32)
    const char* times = "Times: when DirectInput saw each change";
#else
    const char* times = "Times: when SDL read each change, at the polls";
#endif
    std::snprintf(text, sizeof(text), "%s%s", times, stickView.overflowed ? "; some changes were lost" : "");
  }
  Write(dc, 5, STICK_PRESS_Y + STICK_ROW_STEP);
  int row = 0;
  // row counts the lines written, not the buttons, so untouched buttons leave no blank line and
  // the list stops at STICK_PRESS_ROWS.
  for (int b = 0; b < BUTTONS && row < STICK_PRESS_ROWS; ++b) {
    const PressTally& t = stickView.presses[b];
    if (t.buffered == 0 && t.polled == 0) continue;
    // The heading and the status line take the first two steps, so the rows run from y = 375 + 2 *
    // 15 = 405 to 465.
    int y = STICK_PRESS_Y + (2 + row) * STICK_ROW_STEP;
    std::snprintf(text, sizeof(text), "button %d", b);
    Write(dc, STICK_PRESS_CELL_X[0], y);
    std::snprintf(text, sizeof(text), "buffer %d", t.buffered);
    Write(dc, STICK_PRESS_CELL_X[1], y);
    std::snprintf(text, sizeof(text), "polls %d", t.polled);
    Write(dc, STICK_PRESS_CELL_X[2], y);
    // Held at zero, since the polls can count more than the buffer once changes have been lost. 7
    // buffered and 5 polled give 2 missed.
    std::snprintf(text, sizeof(text), "missed %d", t.buffered > t.polled ? t.buffered - t.polled : 0);
    Write(dc, STICK_PRESS_CELL_X[3], y);
    if (t.bounces > 0)
      std::snprintf(text, sizeof(text), "bounce %d, last %lu ms", t.bounces, static_cast<unsigned long>(t.lastBounceMs));
    else
      std::snprintf(text, sizeof(text), "bounce 0");
    Write(dc, STICK_PRESS_CELL_X[4], y);
    ++row;
  }
#endif
}

}  // namespace

void TallyBufferedButton(PressTally* tally, bool down, DWORD time) {
  // A repeated state is no change, so duplicates neither count as presses nor move the release
  // time.
  if (down == tally->bufferDown) return;
  tally->bufferDown = down;
  if (!down) {
    tally->released = true;
    tally->releaseTime = time;
    return;
  }
  ++tally->buffered;
  // A release at 1000 and a press at 1020 are 20 ms apart and count as a bounce; a press at 1030
  // does not. The released flag keeps the first press from being measured against a release that
  // never happened.
  if (tally->released && time - tally->releaseTime <= STICK_BOUNCE_MS) {
    ++tally->bounces;
    tally->lastBounceMs = time - tally->releaseTime;
  }
  tally->released = false;
}

void TallyPolledButton(PressTally* tally, bool down) {
  // Counts only the step from up to down. A press and release that both fall between two polls
  // leave no trace here, and that is the gap the missed figure shows.
  if (down && !tally->polledDown) ++tally->polled;
  tally->polledDown = down;
}

POINT StickPlotPoint(int side, LONG rawX, LONG rawY) {
  // Any side other than SIDE_RIGHT is placed in the left plot.
  int s = side == SIDE_RIGHT ? 1 : 0;
  POINT p = {STICK_PLOT_X[s] + RawToPixel(rawX, HORIZONTAL_AXIS_MAX), STICK_PLOT_Y + RawToPixel(rawY, VERTICAL_AXIS_MAX)};
  return p;
}

void StickViewPoll() {
  IDirectInputDevice8A* device = controllerInput.device;
  // Comparing the game's flag with stickView.open finds the moment the page comes or goes, so the
  // buffer is set up once per visit and not at each poll.
  if (game.stickView && !stickView.open) OpenPage(device);
  if (!game.stickView && stickView.open) ClosePage(device);
  if (!stickView.open) return;
  DWORD now = timeGetTime();
  // The history reaches back only STICK_TRACE_MS, so each poll's measurement is merged into the
  // reach gathered since the page opened.
  for (int side = 0; side < 2; ++side)
    MergeReach(&stickView.reach[side], MeasureReach(padMeter.history, side, now, STICK_TRACE_MS));
  if (device && SUCCEEDED(stickView.buffer)) ReadBuffer(device);
  const PollRecord* newest = NewestPoll(padMeter.history);
  // After a failed read the tallies keep their last state. Treating it as all buttons up would
  // count a held button as a new press at the next good poll.
  if (!newest || !newest->read) return;
  for (int b = 0; b < BUTTONS; ++b) {
    bool down = (newest->buttons >> b & 1) != 0;
    if (stickView.polledOnce)
      TallyPolledButton(&stickView.presses[b], down);
    else
      stickView.presses[b].polledDown = down;  // held when the page opened: no press
  }
  // Set only after a readable poll, so that the first good one serves as the baseline however many
  // failed before it.
  stickView.polledOnce = true;
}

void DrawStickViewFills(IDirectDrawSurface7* surface) {
  FillSurfaceRect(surface, 0, 0, 640, 480, 0xFFFFFF);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(desc);
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
  DWORD now = timeGetTime();
  // Canvas writes 32-bit pixels at fixed 640x480 positions, so on any other format or a smaller
  // surface the plots are left out. The Unlock below still has to run.
  if (desc.ddpfPixelFormat.dwRGBBitCount == 32 && desc.dwWidth >= 640 && desc.dwHeight >= 480) {
    for (int side = 0; side < 2; ++side) {
      Canvas c = {static_cast<BYTE*>(desc.lpSurface), desc.lPitch, side};
      DrawZones(c);
      DrawCircleAndShape(c);
      DrawTraceAndPoint(c, now);  // the latest movement over the shape it made
    }
  }
  surface->Unlock(nullptr);
}

void DrawStickViewText(HDC dc) {
  DWORD now = timeGetTime();
  for (int side = 0; side < 2; ++side) {
    std::snprintf(text, sizeof(text), "%s", SIDE_NAMES[side]);
    Write(dc, STICK_COLUMN_X[side], STICK_TITLE_Y);
    DrawBandNames(dc, side);
    DrawFigures(dc, side, now);
  }
  DrawPresses(dc);
}
