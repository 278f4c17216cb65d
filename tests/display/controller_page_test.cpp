// controller_page_test.cpp - the F1 controller page in frames of the whole game on the fake back-end with a fake pad.
#include <gtest/gtest.h>

#include <vector>

#include "controller_page.h"
#include "layout.h"
#include "support/frame_reader.h"
#include "support/game_fixture.h"

namespace {

using framereader::ColourIn;
using framereader::InkIn;
using framereader::RowReads;

constexpr int STRIP = 129;  // the page's rows at the left keep to columns 0..128

class ControllerPageTest : public GameTest {
 protected:
  // The frame after a key, drawn with nothing else happening in between.
  void FrameAfterKey(int vk) {
    Key(vk);
    HoldRate();
    RenderFrame();
  }
  int BarPixels(int axis, DWORD colour) {
    int y = PAGE_AXIS_Y + axis * PAGE_ROW_STEP + PAGE_BAR_TOP;
    return ColourIn(fake, colour, PAGE_BAR_X, y, PAGE_BAR_X + PAGE_BAR_WIDTH, y + PAGE_BAR_HEIGHT);
  }
  int CellPixels(int button, DWORD colour) {
    POINT p = PageCell(button);
    return ColourIn(fake, colour, p.x, p.y, p.x + PAGE_CELL_WIDTH, p.y + PAGE_CELL_HEIGHT);
  }
  int MarkPixels(int button) {
    POINT p = PageCell(button);
    int y = p.y + PAGE_CELL_HEIGHT;
    return ColourIn(fake, PAGE_MARK_COLOUR, p.x, y, p.x + PAGE_CELL_WIDTH, y + PAGE_MARK_HEIGHT);
  }
};

TEST_F(ControllerPageTest, ShowsTheDeviceEveryAxisHatAndButton) {
  int pad = AddPad("Frame Stick", false);
  fake.SetPadAxis(pad, 0, 32767);   // X at its end: 800
  fake.SetPadAxis(pad, 1, -32768);  // Y at its start: 0
  // Axis 4 is Rx; at rest it stands in the middle of DirectInput's 0..65535.
  fake.SetPadHat(pad, 0, backend::PAD_HAT_UP | backend::PAD_HAT_RIGHT);
  fake.SetPadButton(pad, 5, true);
  fake.SetPadButton(pad, 1, true);  // the game's left strike
  Start();
  Play(100);
  FrameAfterKey(VK_F1);
  EXPECT_EQ(game.lastKeyCode, VK_F1);

  EXPECT_TRUE(RowReads(fake, PAGE_DEVICE_Y, "Pad: Frame Stick   instance: Frame Stick"));
  EXPECT_TRUE(RowReads(fake, PAGE_LAYOUT_Y, "plain joystick", STRIP));
  const int bar = PAGE_BAR_WIDTH * PAGE_BAR_HEIGHT;
  EXPECT_EQ(BarPixels(0, PAGE_BAR_COLOUR), bar);  // X: full
  EXPECT_EQ(BarPixels(0, PAGE_TRACK_COLOUR), 0);
  EXPECT_EQ(BarPixels(1, PAGE_BAR_COLOUR), 0);  // Y: empty
  EXPECT_EQ(BarPixels(1, PAGE_TRACK_COLOUR), bar);
  EXPECT_EQ(BarPixels(3, PAGE_BAR_COLOUR), bar / 2);  // Rx: half
  EXPECT_EQ(BarPixels(3, PAGE_TRACK_COLOUR), bar / 2);
  for (int a = 0; a < PAD_AXES; ++a) {
    int y = PAGE_AXIS_Y + a * PAGE_ROW_STEP;
    EXPECT_GT(InkIn(fake, 5, y, PAGE_BAR_X, y + PAGE_ROW_STEP), 0) << "axis " << a << " has its name and value";
  }
  EXPECT_TRUE(RowReads(fake, PAGE_HAT_Y, "POV 0 up-right", STRIP));
  EXPECT_TRUE(RowReads(fake, PAGE_HAT_Y + PAGE_ROW_STEP, "POV 1 centred", STRIP));
  EXPECT_TRUE(RowReads(fake, PAGE_KEY_Y, "Last key: 112", STRIP));

  const int cell = PAGE_CELL_WIDTH * PAGE_CELL_HEIGHT;
  for (int b : {1, 5}) {
    EXPECT_GT(CellPixels(b, PAGE_LIT_COLOUR), cell / 2) << "button " << b << " is lit";
    EXPECT_EQ(CellPixels(b, PAGE_CELL_COLOUR), 0) << "button " << b;
  }
  for (int b : {0, 4, 6, 31}) {
    EXPECT_EQ(CellPixels(b, PAGE_LIT_COLOUR), 0) << "button " << b << " is dark";
    EXPECT_GT(CellPixels(b, PAGE_CELL_COLOUR), cell / 2) << "button " << b;
    EXPECT_LT(CellPixels(b, PAGE_CELL_COLOUR), cell) << "button " << b << " has its number";
  }
  for (int b : {1, 2, 8, 9}) EXPECT_EQ(MarkPixels(b), PAGE_CELL_WIDTH * PAGE_MARK_HEIGHT) << "button " << b;
  for (int b : {0, 3, 7, 10, 31}) EXPECT_EQ(MarkPixels(b), 0) << "button " << b;

  // The default rows are gone; the sprites and the score stay.
  EXPECT_FALSE(RowReads(fake, ROW_LEFT_BUTTON_Y, "Left Button Down    = Yes", STRIP));
  EXPECT_GE(framereader::SpriteShown(fake, IDB_LEFT_MALLET_RAISED, leftSlots.slot[0].x - MALLET_RAISED_DX, leftSlots.slot[0].y + MALLET_RAISED_DY),
            0.97);
  EXPECT_GT(ColourIn(fake, 0xFF0000, SCORE_X, SCORE_Y, 400, 300), 0);

  // Let go: the cell goes dark with the next sample.
  fake.SetPadButton(pad, 5, false);
  Play(30);
  EXPECT_EQ(CellPixels(5, PAGE_LIT_COLOUR), 0);
}

TEST_F(ControllerPageTest, WithoutAControllerOneLineSaysSoBesideTheLastKey) {
  Start();
  FrameAfterKey(VK_F1);
  EXPECT_TRUE(RowReads(fake, PAGE_DEVICE_Y, "No game controller: the keyboard plays"));
  EXPECT_TRUE(RowReads(fake, PAGE_LAYOUT_Y, "Last key: 112", STRIP));
  EXPECT_EQ(InkIn(fake, 0, PAGE_AXIS_Y, STRIP, 480), 0);  // no axes, hats or anything further down
  EXPECT_EQ(InkIn(fake, 543, 20, 640, 410), 0);  // no button grid
  EXPECT_EQ(InkIn(fake, 0, 410, 640, 480), 0);
  EXPECT_GT(ColourIn(fake, 0xFF0000, SCORE_X, SCORE_Y, 400, 300), 0);  // the score stays
}

TEST_F(ControllerPageTest, BeforeTheFirstSampleTheHatsReadCentred) {
  AddPad("Frame Stick", false);
  Start();
  FrameAfterKey(VK_F1);  // no poll has come yet
  EXPECT_TRUE(RowReads(fake, PAGE_STATUS_Y, "waiting for the first poll", STRIP));
  EXPECT_TRUE(RowReads(fake, PAGE_HAT_Y, "POV 0 centred", STRIP));
}

TEST_F(ControllerPageTest, F1AgainGivesBackTheDefaultFrameExactly) {
  int pad = AddPad("Frame Pad");
  fake.SetPadAxis(pad, backend::PAD_AXIS_LEFT_Y, 12000);
  fake.SetPadButton(pad, backend::PAD_BUTTON_EAST, true);
  Start();
  Play(100);
  Key(VK_F1);  // round both pages, so that the last key reads the same in every frame below
  Key(VK_F1);
  FrameAfterKey(VK_F1);
  ASSERT_FALSE(game.controllerPage);
  ASSERT_FALSE(game.stickView);
  std::vector<uint32_t> before = fake.LastFrame();
  EXPECT_TRUE(RowReads(fake, ROW_RIGHT_BUTTON_Y, "Right Button Down   = Yes", STRIP));

  FrameAfterKey(VK_F1);
  ASSERT_TRUE(game.controllerPage);
  EXPECT_TRUE(fake.LastFrame() != before);
  EXPECT_TRUE(RowReads(fake, PAGE_LAYOUT_Y, "gamepad, standard layout", STRIP));

  FrameAfterKey(VK_F1);
  ASSERT_TRUE(game.stickView);
  EXPECT_TRUE(fake.LastFrame() != before);

  FrameAfterKey(VK_F1);
  EXPECT_FALSE(game.controllerPage);
  EXPECT_FALSE(game.stickView);
  EXPECT_EQ(game.lastKeyCode, VK_F1);
  EXPECT_TRUE(fake.LastFrame() == before);
}

TEST_F(ControllerPageTest, APadStrikeIsTimedToTheFlipThatShowsIt) {
  int pad = AddPad("Frame Pad");
  Start();
  Play(100);
  game.leftTargetSlot = 0;  // where the stick at rest keeps the mallet: the top zone
  fake.SetPadButton(pad, backend::PAD_BUTTON_SOUTH, true);
  Play(40);
  ASSERT_EQ(game.score, 1);
  EXPECT_EQ(padMeter.strikes.count, 1);
  DWORD last = 0;
  ASSERT_TRUE(LastStrikeTime(padMeter.strikes, &last));
  EXPECT_LT(last, STRIKE_PERIOD_MS);  // shown while it lasted
  Key(VK_F1);
  Play(40);
  EXPECT_FALSE(RowReads(fake, PAGE_STRIKE_Y, "Strike, poll to flip:  none measured yet"));
  EXPECT_GT(InkIn(fake, 5, PAGE_STRIKE_Y, 640, PAGE_STRIKE_Y + PAGE_ROW_STEP), 0);
}

// Each measurement lands in its own row, from the axis and side it names:
// every figure below differs from its neighbours, so a row that read another
// axis, swapped the sides or swapped last and median would not read so.
TEST_F(ControllerPageTest, EachMeasurementRowReadsItsOwnFigures) {
  AddPad("Frame Pad");
  Start();
  Play(100);
  Key(VK_F1);
  ResetPadMeter(&padMeter);
  struct Poll {
    DWORD after;  // ms since the previous poll
    LONG x, y, z, rz;
    int32_t leftZone, rightZone;
  };
  // Intervals 8, 10, 10, 12, 30: median 10, least 8, most 30. The left zone
  // leaves and comes back twice, the right once.
  const Poll polls[] = {{0, 100, 1200, 390, 1500, 0, 2},  {8, 140, 1260, 395, 1580, 1, 2},
                        {10, 120, 1230, 392, 1520, 0, 1}, {10, 100, 1200, 390, 1550, 1, 2},
                        {12, 110, 1210, 391, 1500, 0, 2}, {30, 130, 1250, 393, 1510, 0, 2}};
  DWORD t = timeGetTime() - 80;
  for (const Poll& p : polls) {
    t += p.after;
    DIJOYSTATE2 sample = RestingSample();
    sample.lX = p.x;
    sample.lY = p.y;
    sample.lZ = p.z;
    sample.lRz = p.rz;
    PollNote note = {t, true, &sample, {p.leftZone, p.rightZone}, {false, false}, {false, false}};
    MeterPoll(&padMeter, note);
  }
  const DWORD strikes[] = {5, 9, 30};  // the last 30, the median 9
  for (DWORD ms : strikes) padMeter.strikes.times[padMeter.strikes.count++] = ms;
  padMeter.strikes.next = padMeter.strikes.count;
  HoldRate();
  RenderFrame();
  ASSERT_TRUE(game.controllerPage);

  EXPECT_TRUE(RowReads(fake, PAGE_STATUS_Y, "reading samples", STRIP));
  EXPECT_TRUE(RowReads(fake, PAGE_RATE_Y,
                       "Report rate: 5 changes/s over the last second    poll interval: median 10 ms, spread 22 ms "
                       "(8..30)"));
  EXPECT_TRUE(RowReads(fake, PAGE_DRIFT_Y,
                       "Drift over 2 s:  left stick X 100..140  Y 1200..1260    right stick Z 390..395  Rz 1500..1580"));
  EXPECT_TRUE(RowReads(fake, PAGE_CHATTER_Y,
                       "Zone chatter over 2 s (changed and back within 50 ms):  left 2   right 1"));
  EXPECT_TRUE(RowReads(fake, PAGE_STRIKE_Y, "Strike, poll to flip:  last 30 ms   median 9 ms of the last 3"));
}

}  // namespace
