// lost_pad_test.cpp - the whole game with a held button when its pad stops giving samples: no more points, mallet kept.
#include <gtest/gtest.h>

#include "controller_page.h"
#include "layout.h"
#include "support/frame_reader.h"
#include "support/game_fixture.h"

namespace {

enum class Loss { UNPLUGGED, BACKGROUND };

// The fake pad's stick value that DirectInput reports as raw on 0..max.
int16_t StickFor(int raw, int max) { return static_cast<int16_t>((raw * 65535 + max - 1) / max - 32768); }

class LostPadTest : public GameTest, public ::testing::WithParamInterface<Loss> {
 protected:
  void Lose(bool lost) {
    if (GetParam() == Loss::UNPLUGGED) fake.SetPadPlugged(pad_, !lost);
    if (GetParam() == Loss::BACKGROUND) fake.SetForeground(!lost);
  }
  // Plays ms in short stretches, putting the left target back at the middle
  // slot after each, so that a held button could always score.
  void PlayAligned(DWORD ms) {
    for (DWORD done = 0; done < ms; done += 50) {
      game.leftTargetSlot = 1;
      Play(50);
    }
  }
  bool LeftMalletRaisedAtTheMiddle() {
    const POINT& p = leftSlots.slot[1];
    return framereader::SpriteShown(fake, IDB_LEFT_MALLET_RAISED, p.x - MALLET_RAISED_DX, p.y + MALLET_RAISED_DY) >= 0.97;
  }

  int pad_ = -1;
};

TEST_P(LostPadTest, AHeldButtonStopsScoringAndTheMalletStays) {
  pad_ = AddPad("Pad");
  fake.SetPadAxis(pad_, backend::PAD_AXIS_LEFT_Y, StickFor(1400, 2000));  // the middle zone
  fake.SetPadButton(pad_, backend::PAD_BUTTON_SOUTH, true);             // the left strike
  Start();
  PlayAligned(650);
  ASSERT_EQ(game.leftMalletSlot, 1);
  ASSERT_GE(game.score, 2);  // the first sample, then again once each strike has ended
  ASSERT_TRUE(framereader::RowReads(fake, ROW_LEFT_BUTTON_Y, "Left Button Down    = Yes", 129));

  Lose(true);
  Play(20);  // the first poll without a sample
  int score = game.score;
  PlayAligned(1000);
  EXPECT_EQ(game.score, score);
  EXPECT_EQ(controllerState.leftButton, 0);
  EXPECT_EQ(game.leftMalletSlot, 1);
  EXPECT_EQ(controllerState.leftZone, ZONE_CENTER);
  EXPECT_FALSE(game.leftStriking);
  EXPECT_TRUE(framereader::RowReads(fake, ROW_LEFT_BUTTON_Y, "Left Button Down    = No", 129));
  EXPECT_TRUE(LeftMalletRaisedAtTheMiddle());
  // The controller page says why.
  Key(VK_F1);
  Play(20);
  EXPECT_TRUE(framereader::RowReads(fake, PAGE_STATUS_Y, "no sample", 129));
  EXPECT_EQ(controllerSample.rgbButtons[1], 0);
  Key(VK_F1);  // on through the stick view, back to the default rows
  Key(VK_F1);

  // Back again with the button still held: it scores again.
  Lose(false);
  PlayAligned(400);
  EXPECT_GT(game.score, score);
}

INSTANTIATE_TEST_SUITE_P(Losses, LostPadTest, ::testing::Values(Loss::UNPLUGGED, Loss::BACKGROUND),
                         [](const ::testing::TestParamInfo<Loss>& info) {
                           return std::string(info.param == Loss::UNPLUGGED ? "Unplugged" : "InTheBackground");
                         });

}  // namespace
