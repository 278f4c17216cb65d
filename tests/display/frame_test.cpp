// frame_test.cpp - whole frames drawn by RenderFrame, checked at the positions the game defines.
#include <malloc.h>

#include <random>
#include <string>

#include "controller.h"
#include "font/alloc_count.h"
#include "layout.h"
#include "render.h"
#include "support/display_fixture.h"
#include "support/frame_reader.h"
#include "support/game_state.h"

namespace {

class FrameTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ResetGameGlobals();
    ASSERT_TRUE(InitDisplay());
  }

  const std::vector<uint32_t>& Frame() {
    RenderFrame();
    return fake.LastFrame();
  }
  uint32_t At(int x, int y) const { return fake.LastFramePixel(x, y); }

  double SpriteShown(int id, int x, int y) { return framereader::SpriteShown(fake, id, x, y); }
  // Of the pixels where the hit picture differs from the normal one, how many
  // the frame shows as the hit picture, and how many as the normal one.
  std::pair<int, int> HitVersusNormal(int x, int y) { return framereader::HitVersusNormal(fake, x, y); }
  bool AllWhite(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != 0xFFFFFF) return false;
    return true;
  }
  ::testing::AssertionResult RowReads(int y, const std::string& text, int width = 640) {
    return framereader::RowReads(fake, y, text, width);
  }
  // Leftmost and rightmost columns of pure red in the score's rows.
  std::pair<int, int> RedColumns() {
    int lo = 640, hi = -1;
    for (int y = SCORE_Y; y < SCORE_Y + 75; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(x, y) == 0xFF0000) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
  }
};

TEST_F(FrameTest, FirstFrameShowsMalletsAtTheTopTheOverlayAndARedZeroButNoTargets) {
  Frame();
  EXPECT_EQ(fake.FramesPresented(), 1u);
  const POINT& left = leftSlots.slot[0];
  const POINT& right = rightSlots.slot[0];
  EXPECT_GE(SpriteShown(113, left.x - MALLET_RAISED_DX, left.y + MALLET_RAISED_DY), 0.99);
  EXPECT_GE(SpriteShown(115, right.x + MALLET_RAISED_DX, right.y + MALLET_RAISED_DY), 0.99);
  EXPECT_TRUE(AllWhite(230, 70, 270, 170));  // left target slot 0, beside the mallet
  EXPECT_TRUE(AllWhite(370, 70, 420, 170));  // right target slot 0
  EXPECT_TRUE(AllWhite(0, 440, 640, 480));
  // The rows are read up to the raised left mallet (x = 159).
  const int mallet = left.x - MALLET_RAISED_DX;
  EXPECT_TRUE(RowReads(ROW_RATE_Y, "Rate:   0.00 fps", mallet));
  EXPECT_TRUE(RowReads(ROW_LEFT_RAW_Y, "Left   X:      0, Y:      0", mallet));
  EXPECT_TRUE(RowReads(ROW_LEFT_STATE_Y, "Left State   X: Left, Y: Up", mallet));
  EXPECT_TRUE(RowReads(ROW_RIGHT_STATE_Y, "Right State  X: Left, Y: Up", mallet));
  EXPECT_TRUE(RowReads(ROW_LEFT_BUTTON_Y, "Left Button Down    = No", mallet));
  EXPECT_TRUE(RowReads(ROW_START_BUTTON_Y, "Start Button Down   = No", mallet));
  EXPECT_TRUE(RowReads(ROW_LAST_KEY_Y, "0", mallet));
  auto [lo, hi] = RedColumns();
  EXPECT_GE(lo, SCORE_X);
  EXPECT_LE(lo, SCORE_X + 6);
  EXPECT_LT(hi, 350);
}

TEST_F(FrameTest, MalletsStandAtTheirSlotsRaisedOrStriking) {
  struct {
    bool left, striking;
    int slot, id, dx, dy;
  } cases[] = {
      {true, false, 0, 113, -MALLET_RAISED_DX, MALLET_RAISED_DY},
      {true, false, 1, 113, -MALLET_RAISED_DX, MALLET_RAISED_DY},
      {true, false, 2, 113, -MALLET_RAISED_DX, MALLET_RAISED_DY},
      {true, true, 0, 112, -MALLET_STRIKING_DX, MALLET_STRIKING_DY},
      {true, true, 1, 112, -MALLET_STRIKING_DX, MALLET_STRIKING_DY},
      {true, true, 2, 112, -MALLET_STRIKING_DX, MALLET_STRIKING_DY},
      {false, false, 0, 115, MALLET_RAISED_DX, MALLET_RAISED_DY},
      {false, false, 1, 115, MALLET_RAISED_DX, MALLET_RAISED_DY},
      {false, false, 2, 115, MALLET_RAISED_DX, MALLET_RAISED_DY},
      {false, true, 0, 114, MALLET_STRIKING_DX, MALLET_STRIKING_DY},
      {false, true, 1, 114, MALLET_STRIKING_DX, MALLET_STRIKING_DY},
      {false, true, 2, 114, MALLET_STRIKING_DX, MALLET_STRIKING_DY},
  };
  for (auto& c : cases) {
    game = GameState{};
    (c.left ? game.leftMalletSlot : game.rightMalletSlot) = c.slot;
    (c.left ? game.leftStriking : game.rightStriking) = c.striking;
    Frame();
    const POINT& p = (c.left ? leftSlots : rightSlots).slot[c.slot];
    EXPECT_GE(SpriteShown(c.id, p.x + c.dx, p.y + c.dy), 0.97) << c.id << " slot " << c.slot;
  }
}

TEST_F(FrameTest, TargetIsHitOnlyWhileStrikingAtItsSlot) {
  // Right side: the striking mallet leaves the target's left outline in view.
  game.rightTargetSlot = 1;
  game.rightMalletSlot = 1;
  Frame();
  auto [hit, normal] = HitVersusNormal(400, 190);
  EXPECT_GT(normal, 0);
  EXPECT_EQ(hit, 0);
  game.rightStriking = true;
  Frame();
  std::tie(hit, normal) = HitVersusNormal(400, 190);
  EXPECT_GT(hit, 0);
  EXPECT_EQ(normal, 0);
  game.rightTargetSlot = 2;  // the target jumps away while the strike is still shown
  Frame();
  std::tie(hit, normal) = HitVersusNormal(370, 310);
  EXPECT_GT(normal, 0);
  EXPECT_EQ(hit, 0);
  // A key move onto the target's new slot shows a hit although nothing scored.
  game.rightMalletSlot = 2;
  Frame();
  std::tie(hit, normal) = HitVersusNormal(370, 310);
  EXPECT_GT(hit, 0);
  EXPECT_EQ(normal, 0);
  // The left side draws the same two pictures at its own slot table.
  game = GameState{};
  game.leftTargetSlot = 2;
  game.leftMalletSlot = 0;
  Frame();
  EXPECT_GE(SpriteShown(123, 209, 310), 0.99);
}

TEST_F(FrameTest, OverlayShowsUnknownCodesNegativeValuesButtonsAndTheLastKey) {
  game.leftMalletSlot = game.rightMalletSlot = 2;  // keep the overlay rows clear of sprites
  ControllerState& c = controllerState;
  c.leftX = 400;
  c.leftY = -300;
  c.rightX = 900;
  c.rightY = 1000;
  c.leftSide = SIDE_CENTER;
  c.leftZone = ZONE_DEAD;
  c.rightSide = SIDE_OUT;
  c.rightZone = ZONE_OUT;
  c.leftButton = 1;
  c.selectButton = 1;
  game.lastKeyCode = 65;
  Frame();
  EXPECT_TRUE(RowReads(ROW_LEFT_RAW_Y, "Left   X:    400, Y:   -300"));
  EXPECT_TRUE(RowReads(ROW_RIGHT_RAW_Y, "Right  X:    900, Y:   1000"));
  EXPECT_TRUE(RowReads(ROW_LEFT_STATE_Y, "Left State   X: Unknow, Y: Unknow"));
  EXPECT_TRUE(RowReads(ROW_RIGHT_STATE_Y, "Right State  X: Unknow, Y: Unknow"));
  EXPECT_TRUE(RowReads(ROW_LEFT_BUTTON_Y, "Left Button Down    = Yes"));
  EXPECT_TRUE(RowReads(ROW_RIGHT_BUTTON_Y, "Right Button Down   = No"));
  EXPECT_TRUE(RowReads(ROW_SELECT_BUTTON_Y, "Select Button Down  = Yes"));
  EXPECT_TRUE(RowReads(ROW_LAST_KEY_Y, "65"));
  c.leftSide = SIDE_RIGHT;
  c.leftZone = ZONE_BOTTOM;
  c.rightSide = SIDE_LEFT;
  c.rightZone = ZONE_CENTER;
  Frame();
  EXPECT_TRUE(RowReads(ROW_LEFT_STATE_Y, "Left State   X: Right, Y: Bottom"));
  EXPECT_TRUE(RowReads(ROW_RIGHT_STATE_Y, "Right State  X: Left, Y: Center"));
}

TEST_F(FrameTest, ScoreAlwaysStartsAtX310AndGrowsToTheRight) {
  int rightEdge[2] = {};
  int i = 0;
  for (int score : {0, 7, 42, 12345}) {
    game.score = score;
    Frame();
    auto [lo, hi] = RedColumns();
    EXPECT_GE(lo, SCORE_X) << score;
    EXPECT_LE(lo, SCORE_X + 8) << score;
    if (score == 0 || score == 12345) rightEdge[i++] = hi;
  }
  EXPECT_GT(rightEdge[1], rightEdge[0] + 80);  // four more digits, not centred
}

TEST_F(FrameTest, RateIsMeasuredOverAtLeast100ms) {
  // Each flip waits for the next 60 Hz refresh on the fake clock.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(frameRate.rate, 0.0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_GT(frameRate.rate, 55.0);
  EXPECT_LT(frameRate.rate, 65.0);
  game.leftMalletSlot = game.rightMalletSlot = 2;
  Frame();
  char row[64];
  std::snprintf(row, sizeof(row), "Rate: %6.2f fps", frameRate.rate);
  EXPECT_TRUE(RowReads(ROW_RATE_Y, row));
}

TEST_F(FrameTest, WithoutADeviceContextTheSpritesStillShowAndTheFrameIsCounted) {
  game.leftMalletSlot = game.rightMalletSlot = 2;
  game.score = 5;
  Frame();
  uint64_t presented = fake.FramesPresented();
  DWORD counted = frameRate.frameCount;
  platform::InjectFault(platform::Fault::SURFACE_GET_DC, 1);
  Frame();
  EXPECT_EQ(fake.FramesPresented(), presented + 1);
  EXPECT_EQ(frameRate.frameCount, counted + 1);
  EXPECT_TRUE(AllWhite(0, 0, 640, 160));  // no overlay
  EXPECT_EQ(RedColumns().second, -1);     // no score
  EXPECT_GE(SpriteShown(113, leftSlots.slot[2].x - MALLET_RAISED_DX, leftSlots.slot[2].y), 0.99);
  EXPECT_EQ(platform::LiveCount(platform::Live::FONT), 0);
}

// The layer redraws only what was drawn over and tells the back-end what
// changed; both must be invisible: every frame equals one drawn from scratch,
// and every changed pixel lies in a reported rectangle.
TEST_F(FrameTest, PartialRedrawsMatchFreshDrawingsAndReportEveryChange) {
  std::mt19937 rng(20261218);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Frame();
  std::vector<uint32_t> previous = fake.LastFrame();
  int hinted = 0;
  for (int i = 0; i < 300; ++i) {
    game.leftTargetSlot = pick(-1, 2);
    game.rightTargetSlot = pick(-1, 2);
    game.leftMalletSlot = pick(0, 2);
    game.rightMalletSlot = pick(0, 2);
    game.leftStriking = pick(0, 1);
    game.rightStriking = pick(0, 1);
    game.score = pick(0, 3) == 0 ? pick(0, 99999) : game.score;
    game.lastKeyCode = pick(0, 255);
    controllerState.leftY = pick(-1000, 1000);
    controllerState.leftZone = pick(-2, 2);
    frameRate.lastUpdate = GetTickCount();  // keep the rate row as it is
    Frame();
    const std::vector<uint32_t>& now = fake.LastFrame();
    if (fake.LastChangedCount() >= 0) {
      ++hinted;
      int missed = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          if (now[y * 640 + x] == previous[y * 640 + x]) continue;
          bool inside = false;
          for (const backend::Rect& r : fake.LastChanged())
            inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          missed += !inside;
        }
      EXPECT_EQ(missed, 0) << "frame " << i;
    }
    std::vector<uint32_t> drawn = now;
    frameRate.lastUpdate = GetTickCount();
    Frame();  // the same state again: nothing changed
    EXPECT_EQ(fake.LastChangedCount(), 0) << "frame " << i;
    EXPECT_TRUE(fake.LastFrame() == drawn) << "frame " << i;
    if (i % 10 == 0) {
      // A lock hides what is written into the buffer, so the next clear is
      // done whole; what it then draws is known again.
      DDSURFACEDESC2 d;
      std::memset(&d, 0, sizeof(d));
      d.dwSize = sizeof(d);
      ASSERT_EQ(backBuffer->Lock(nullptr, &d, 0, nullptr), DD_OK);
      for (int y = 0; y < 480; ++y) static_cast<uint32_t*>(d.lpSurface)[y * d.lPitch / 4 + y] = 0x123456;
      backBuffer->Unlock(nullptr);
      frameRate.lastUpdate = GetTickCount();
      Frame();
      EXPECT_EQ(fake.LastChangedCount(), 0);
      EXPECT_TRUE(fake.LastFrame() == drawn) << "frame " << i;
    }
    previous = fake.LastFrame();
  }
  EXPECT_GT(hinted, 200);
}

TEST_F(FrameTest, AfterTheFirstFramesAFrameAllocatesNothing) {
  game.leftTargetSlot = 1;
  game.rightTargetSlot = 2;
  // Every digit once in both sizes, so that no glyph is met for the first time below.
  game.score = 1234567890;
  game.lastKeyCode = 1234567890;
  for (int i = 0; i < 20; ++i) Frame();
  game.lastKeyCode = 0;
  long before = fonttest::AllocationCount();
  for (int i = 0; i < 200; ++i) {
    game.score = 100 + i % 3;  // some frames repeat the last one, some do not
    game.leftMalletSlot = (i / 7) % 3;
    game.leftStriking = (i / 5) % 2;
    Frame();
  }
  EXPECT_EQ(fonttest::AllocationCount() - before, 0);
}

TEST_F(FrameTest, ALongRunLeaksNothing) {
  game.leftTargetSlot = 1;
  game.rightTargetSlot = 2;
  for (int i = 0; i < 100; ++i) Frame();
  int surfaces = platform::LiveCount(platform::Live::SURFACE);
  size_t heap = mallinfo2().uordblks;
  fake.SetCapture(false);  // a copy of every frame would only slow the run down
  for (int i = 0; i < 100000; ++i) {
    game.score = i;
    game.leftStriking = (i & 64) != 0;
    RenderFrame();
  }
  EXPECT_EQ(platform::LiveCount(platform::Live::SURFACE), surfaces);
  EXPECT_EQ(platform::LiveCount(platform::Live::DC), 0);
  EXPECT_EQ(platform::LiveCount(platform::Live::GDI_OBJECT), 0);
  EXPECT_EQ(platform::LiveCount(platform::Live::FONT), 0);
  // The heap may wobble by a few blocks but must not grow with the frames.
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);
  EXPECT_EQ(fake.FramesPresented(), 100100u);
}

}  // namespace
