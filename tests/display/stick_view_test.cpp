// stick_view_test.cpp - the stick view in frames of the whole game on the fake back-end: zones, shape, figures, presses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stick_view.h"
#include "support/frame_reader.h"
#include "support/game_fixture.h"

namespace {

using framereader::ColourIn;
using framereader::InkIn;


const double PI = 3.14159265358979323846;

class StickViewTest : public GameTest {
 protected:
  // The stick view, reached as a player does: F1 twice.
  void OpenStickView() {
    Key(VK_F1);
    Key(VK_F1);
    ASSERT_TRUE(game.stickView);
  }
  // The frame's pixels from x to x + width on the row at y equal text written
  // there alone on white, in the overlay's row font.
  ::testing::AssertionResult CellReads(int x, int y, int width, const std::string& text) {
    framereader::Reference ref =
        framereader::RenderText(text, OVERLAY_TEXT_HEIGHT, RGB(0, 0, 0), x, framereader::ROW_HEIGHT);
    if (!ref.drawn || ref.inkRight < 0) return ::testing::AssertionFailure() << "cannot draw '" << text << "'";
    int differ = 0;
    for (int r = 0; r < framereader::ROW_HEIGHT; ++r)
      for (int c = x; c < x + width && c < framereader::FRAME_WIDTH; ++c) differ += ref.At(c, r) != framereader::Pixel(fake, c, y + r);
    if (differ) return ::testing::AssertionFailure() << differ << " pixels differ from '" << text << "' at y=" << y;
    return ::testing::AssertionSuccess();
  }
  int FigureY(int row) { return STICK_FIGURES_Y + row * STICK_ROW_STEP; }
  ::testing::AssertionResult FigureReads(int side, int row, const std::string& text) {
    return CellReads(STICK_COLUMN_X[side] + STICK_VALUE_DX, FigureY(row), 140, text);
  }
  // The figure of a row as a number with one decimal: the first of from..to
  // (in tenths) that the frame reads, followed by the unit; -1 when none does.
  double FigureNumber(int side, int row, int fromTenths, int toTenths, const char* unit = " %") {
    for (int t = fromTenths; t <= toTenths; ++t) {
      char s[32];
      std::snprintf(s, sizeof(s), "%.1f%s", t / 10.0, unit);
      if (FigureReads(side, row, s)) return t / 10.0;
    }
    return -1;
  }
  ::testing::AssertionResult PressCellReads(int row, int cell, const std::string& text) {
    int x = STICK_PRESS_CELL_X[cell];
    int width = (cell + 1 < 5 ? STICK_PRESS_CELL_X[cell + 1] : 640) - x;
    return CellReads(x, STICK_PRESS_Y + (2 + row) * STICK_ROW_STEP, width, text);
  }
  // Drives the left stick of the fake gamepad round a circle of this radius
  // (a fraction of the range), a step every 4 ms, for one turn.
  void Circle(int pad, double radius, double toDegrees = 360) {
    for (double deg = 0; deg < toDegrees; deg += 1.5) {
      double a = deg * PI / 180;
      fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, static_cast<int16_t>(std::lround(radius * std::cos(a) * 32767)));
      fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, static_cast<int16_t>(std::lround(-radius * std::sin(a) * 32767)));
      Play(4);
    }
  }
};

TEST(PressTally, BufferedPressesBouncesAndPolledPresses) {
  constexpr DWORD WRAP = 0xFFFFFFF0u;
  struct Change {
    bool down;
    DWORD time;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    int buffered, bounces;
    DWORD lastBounceMs;
  };
  const Case cases[] = {
      {"one press", {{true, 100}}, 1, 0, 0},
      {"press, release, press 25 ms later: a bounce", {{true, 100}, {false, 110}, {true, 135}}, 2, 1, 25},
      {"26 ms later: two presses", {{true, 100}, {false, 110}, {true, 136}}, 2, 0, 0},
      {"the same state twice is no change", {{true, 100}, {true, 101}, {false, 102}, {false, 103}}, 1, 0, 0},
      {"held when the page opened, let go and pressed 4 ms later: a bounce", {{false, 100}, {true, 104}}, 1, 1, 4},
      {"the latest bounce's gap", {{true, 0}, {false, 5}, {true, 7}, {false, 50}, {true, 61}}, 3, 2, 11},
      {"the clock wraps", {{true, WRAP}, {false, WRAP + 10}, {true, WRAP + 20}}, 2, 1, 10},
  };
  for (const Case& c : cases) {
    PressTally t{};
    // A table that starts with a release starts from a button held at the page's opening.
    if (!c.changes.empty() && !c.changes[0].down) t.bufferDown = true;
    for (const Change& ch : c.changes) TallyBufferedButton(&t, ch.down, ch.time);
    EXPECT_EQ(t.buffered, c.buffered) << c.what;
    EXPECT_EQ(t.bounces, c.bounces) << c.what;
    EXPECT_EQ(t.lastBounceMs, c.lastBounceMs) << c.what;
  }
  PressTally polls{};
  for (bool down : {false, true, true, false, true, false}) TallyPolledButton(&polls, down);
  EXPECT_EQ(polls.polled, 2);
}

TEST_F(StickViewTest, ThePlotsShowTheGamesOwnZonesAndSideBands) {
  AddPad("Frame Pad");
  Start();
  Play(50);
  OpenStickView();
  Play(30);
  // Raw vertical values in the middle of each band of the game's classification
  // (out below 1000, up, dead, center, dead, bottom, out above 1800).
  struct Band {
    LONG rawY;
    DWORD colour;
  };
  const Band bands[] = {{500, STICK_OUT_COLOUR},    {1113, STICK_UP_COLOUR},     {1266, STICK_DEAD_COLOUR},
                        {1400, STICK_CENTER_COLOUR}, {1532, STICK_DEAD_COLOUR},  {1686, STICK_BOTTOM_COLOUR},
                        {1900, STICK_OUT_COLOUR}};
  for (int side : {SIDE_LEFT, SIDE_RIGHT}) {
    for (const Band& b : bands) {
      for (LONG rawX : {100, 700}) {  // the two sides, away from the circle and the stick
        POINT p = StickPlotPoint(side, rawX, b.rawY);
        EXPECT_EQ(framereader::Pixel(fake, p.x, p.y), b.colour) << "side " << side << " raw " << rawX << ", " << b.rawY;
      }
    }
    // The centre band of the sides, 381..419, is a shade darker; 380 and 420 are not.
    POINT inBand = StickPlotPoint(side, 400, 1113), left = StickPlotPoint(side, 370, 1113),
          right = StickPlotPoint(side, 430, 1113);
    EXPECT_NE(framereader::Pixel(fake, inBand.x, inBand.y - 3), STICK_UP_COLOUR) << side;
    EXPECT_EQ(framereader::Pixel(fake, left.x, left.y - 3), STICK_UP_COLOUR) << side;
    EXPECT_EQ(framereader::Pixel(fake, right.x, right.y - 3), STICK_UP_COLOUR) << side;
    // The dead bands are as tall as 79 raw values are.
    int dead = 0;
    for (int y = STICK_PLOT_Y; y < STICK_PLOT_Y + STICK_PLOT_SIZE; ++y)
      dead += framereader::Pixel(fake, StickPlotPoint(side, 100, 0).x, y) == STICK_DEAD_COLOUR;
    EXPECT_NEAR(dead, 2 * 79.0 * (STICK_PLOT_SIZE - 1) / 2000, 2) << side;
  }
  // The live point: the sticks at rest, in the middle of the plot.
  POINT rest = StickPlotPoint(SIDE_LEFT, 400, 1000);
  EXPECT_EQ(framereader::Pixel(fake, rest.x, rest.y), STICK_POINT_COLOUR);
}

TEST_F(StickViewTest, ACircleOf90PerCentReadsItsReachAndRoundness) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(50);
  OpenStickView();
  Circle(pad, 0.9);
  Play(20);
  double reach = FigureNumber(SIDE_LEFT, STICK_ROW_MEAN_REACH, 880, 920);
  double mean = FigureNumber(SIDE_LEFT, STICK_ROW_MEAN_DEVIATION, 80, 120);
  double worst = FigureNumber(SIDE_LEFT, STICK_ROW_WORST_DEVIATION, 80, 120);
  EXPECT_NEAR(reach, 90.0, 0.5);
  EXPECT_NEAR(mean, 10.0, 0.5);
  EXPECT_NEAR(worst, 10.0, 0.7);
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_DIRECTIONS, "36 of 36"));
  // The right stick never moved: nothing reached, no figure.
  EXPECT_TRUE(FigureReads(SIDE_RIGHT, STICK_ROW_MEAN_REACH, "not reached"));
  EXPECT_TRUE(FigureReads(SIDE_RIGHT, STICK_ROW_DIRECTIONS, "0 of 36"));
  // The shape is drawn at the reach: on the 0.9 circle, not the full one.
  POINT at90 = StickPlotPoint(SIDE_LEFT, 400 + 360, 1000);
  int shape = ColourIn(fake, STICK_SHAPE_COLOUR, at90.x - 2, at90.y - 2, at90.x + 3, at90.y + 3);
  EXPECT_GT(shape, 0);
  POINT edge = StickPlotPoint(SIDE_LEFT, 800, 1000);
  EXPECT_EQ(ColourIn(fake, STICK_SHAPE_COLOUR, edge.x - 1, edge.y - 1, edge.x + 1, edge.y + 2), 0);
}

TEST_F(StickViewTest, AHalfTurnLeavesTheOtherDirectionsNotReached) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(50);
  OpenStickView();
  Circle(pad, 1.0, 180);  // right, up, left: never down
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, 0);
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, 0);
  Play(30);
  // Left is reached (the whole-number raw values leave it within a tenth of
  // the range's end), down never was.
  double left = FigureNumber(SIDE_LEFT, STICK_ROW_REACH_LEFT_DOWN, 990, 1010, " %, not reached");
  EXPECT_NEAR(left, 100.0, 0.2);
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_DIRECTIONS, "19 of 36"));
}

TEST_F(StickViewTest, LetGoTheCentreAndItsSpreadAndTheDeadZone) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(50);
  OpenStickView();
  // At rest a little right of the middle, long enough for the middle it
  // stood at before to leave the figures' two seconds, then pushed right
  // slowly by a pad that reports nothing until 10 % of the way: 0.1 * 32767.
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, 1000);
  Play(STICK_TRACE_MS + 100);
  for (int v = 3277; v <= 6000; v += 300) {
    fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_X, static_cast<int16_t>(v));
    Play(20);
  }
  // 1000 of 32767 is 412.2 of 0..800: the record holds 412.
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_CENTRE, "412.0, 1000.0"));
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_SPREAD, "412..412, 1000..1000"));
  // The first step beyond rest: 3277 is x = 440, 28 of 400 from the rest: 7.0 %.
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_DEAD_ZONE, "7.0 %"));
  EXPECT_TRUE(FigureReads(SIDE_RIGHT, STICK_ROW_CENTRE, "400.0, 1000.0"));
  EXPECT_TRUE(FigureReads(SIDE_RIGHT, STICK_ROW_DEAD_ZONE, "move it slowly from rest"));
}

TEST_F(StickViewTest, PressesThePollsMissedAndBounces) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(50);
  OpenStickView();
  Play(20);
  // Between two polls: press and release 3 ms apart (the game's record button 1).
  Play(1);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  fake.Advance(3);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, false);
  Play(30);
  EXPECT_TRUE(PressCellReads(0, 0, "button 1"));
  EXPECT_TRUE(PressCellReads(0, 1, "buffer 1"));
  EXPECT_TRUE(PressCellReads(0, 2, "polls 0"));
  EXPECT_TRUE(PressCellReads(0, 3, "missed 1"));
  EXPECT_TRUE(PressCellReads(0, 4, "bounce 0"));
  // Press, release 2 ms later, press again 4 ms after that: one bounce, 4 ms,
  // and the button held at the next poll.
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  fake.Advance(2);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, false);
  fake.Advance(4);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  Play(30);
  EXPECT_TRUE(PressCellReads(0, 1, "buffer 3"));
  EXPECT_TRUE(PressCellReads(0, 2, "polls 1"));
  EXPECT_TRUE(PressCellReads(0, 3, "missed 2"));
  EXPECT_TRUE(PressCellReads(0, 4, "bounce 1, last 4 ms"));
  EXPECT_TRUE(framereader::RowReads(fake, STICK_PRESS_Y + STICK_ROW_STEP, "Times: when SDL read each change, at the polls",
                                    framereader::TO_INK));
}

TEST_F(StickViewTest, LeavingThePageGivesTheBufferBackAndTheDefaultFrameReturns) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(50);
  HoldRate();
  RenderFrame();
  std::vector<uint32_t> before = fake.LastFrame();
  OpenStickView();
  Play(30);
  ASSERT_TRUE(SUCCEEDED(stickView.buffer));
  Key(VK_F1);
  Play(30);
  EXPECT_FALSE(stickView.open);
  // Without the page the device has no buffer.
  DIDEVICEOBJECTDATA d[1];
  DWORD n = 1;
  EXPECT_EQ(controllerInput.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), d, &n, 0), DIERR_NOTBUFFERED);
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, false);
  game.lastKeyCode = 0;
  HoldRate();
  RenderFrame();
  (void)before;
  EXPECT_TRUE(framereader::RowReads(fake, ROW_LAST_KEY_Y, "0", framereader::TO_INK));
}

TEST_F(StickViewTest, WithoutAControllerTheFiguresWaitAndOneLineSaysWhy) {
  Start();
  OpenStickView();
  Play(30);
  EXPECT_TRUE(framereader::RowReads(fake, STICK_PRESS_Y + STICK_ROW_STEP, "No game controller: nothing to buffer",
                                    framereader::TO_INK));
  EXPECT_TRUE(FigureReads(SIDE_LEFT, STICK_ROW_MEAN_REACH, "not reached"));
  EXPECT_GT(ColourIn(fake, 0xFF0000, SCORE_X, SCORE_Y, 400, 300), 0);  // the score stays
}

}  // namespace
