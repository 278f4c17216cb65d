// rules_test.cpp - the game's rules, driven through the main window by real key and timer messages.
#include <windows.h>

#include <string>

#include "controller.h"
#include "game.h"
#include "main_window.h"
#include "support/game_fixture.h"

namespace {

class RulesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    CreateMainWindow();
  }
  // A key pressed on the keyboard, taken from the queue as the loop would.
  void Key(int vk) {
    fake.PushKey(vk);
    Pump(&quit, &exitCode);
  }
  // Puts both targets at known slots, as a target tick would.
  void Targets(int left, int right) {
    game.leftTargetSlot = left;
    game.rightTargetSlot = right;
  }
  void Poll(int leftZone, int rightZone, int leftButton = 0, int rightButton = 0) {
    controllerState.leftZone = leftZone;
    controllerState.rightZone = rightZone;
    controllerState.leftButton = leftButton;
    controllerState.rightButton = rightButton;
    SendMessageA(mainWindow, WM_CONTROLLER_POLL, 0, 0);
  }

  bool quit = false;
  int exitCode = -1;
};

TEST_F(RulesTest, KeyMapMovesMalletsAndRecordsEveryKey) {
  struct {
    int vk, left, right;
  } moves[] = {{'A', 1, 0}, {'Z', 2, 0}, {'Q', 0, 0}, {'F', 0, 1}, {'V', 0, 2}, {'R', 0, 0}};
  for (auto& m : moves) {
    Key(m.vk);
    EXPECT_EQ(game.leftMalletSlot, m.left) << char(m.vk);
    EXPECT_EQ(game.rightMalletSlot, m.right) << char(m.vk);
    EXPECT_EQ(game.lastKeyCode, m.vk);
  }
  for (int vk : {int{'B'}, 0x07, 0x5B, 0xFE, VK_F1}) {
    Key(vk);
    EXPECT_EQ(game.lastKeyCode, vk);
    EXPECT_EQ(game.leftMalletSlot, 0);
    EXPECT_EQ(game.rightMalletSlot, 0);
    EXPECT_EQ(game.score, 0);
  }
  EXPECT_FALSE(quit);
}

TEST_F(RulesTest, F1GoesToTheControllerPageTheStickViewAndBackAndIsRecorded) {
  Targets(0, 0);
  struct Page {
    bool controllerPage, stickView;
  };
  for (Page page : {Page{true, false}, Page{false, true}, Page{false, false}, Page{true, false}}) {
    Key(VK_F1);
    EXPECT_EQ(game.controllerPage, page.controllerPage);
    EXPECT_EQ(game.stickView, page.stickView);
    EXPECT_EQ(game.lastKeyCode, VK_F1);
  }
  EXPECT_EQ(game.leftMalletSlot, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_FALSE(quit);
}

TEST_F(RulesTest, EveryKeyDownIsAnsweredWithZeroWithoutDefaultProcessing) {
  // Alt+F4 would close the window if WM_KEYDOWN went to default processing.
  EXPECT_EQ(SendMessageA(mainWindow, WM_KEYDOWN, VK_F4, 1 << KF_ALTDOWN_BIT), 0);
  EXPECT_TRUE(IsWindow(mainWindow));
}

TEST_F(RulesTest, EscapePostsQuitWithZeroAndIsRecorded) {
  Key(VK_ESCAPE);
  EXPECT_TRUE(quit);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(game.lastKeyCode, VK_ESCAPE);
  EXPECT_TRUE(IsWindow(mainWindow));  // Esc does not destroy the window
}

TEST_F(RulesTest, StrikeScoresOnlyWhenAlignedAndNotStriking) {
  Key('W');  // before the first tick the targets are absent
  EXPECT_EQ(game.score, 0);
  Targets(1, 2);
  Key('S');  // mallet at 0, target at 1
  EXPECT_EQ(game.score, 0);
  EXPECT_FALSE(game.leftStriking);
  EXPECT_EQ(platform::LiveCount(platform::Live::TIMER), 2);  // no strike timer either
  Key('A');
  Key('X');
  EXPECT_EQ(game.score, 1);
  EXPECT_TRUE(game.leftStriking);
  Key('W');  // already striking
  EXPECT_EQ(game.score, 1);
  Key('Q');  // a key move keeps the strike shown
  EXPECT_TRUE(game.leftStriking);
}

TEST_F(RulesTest, StrikeClearsAfter300msAndTheRestartKeepsItFromBeingCutShort) {
  Targets(0, 0);
  Key('W');
  ASSERT_TRUE(game.leftStriking);
  Run(299);
  EXPECT_TRUE(game.leftStriking);
  Run(1);
  EXPECT_FALSE(game.leftStriking);
  Run(150);  // the repeating strike timer is half way to its next expiry
  Key('W');
  EXPECT_EQ(game.score, 2);
  Run(299);
  EXPECT_TRUE(game.leftStriking);  // the strike restarted it
  Run(1);
  EXPECT_FALSE(game.leftStriking);
}

TEST_F(RulesTest, BothSidesStrikeIndependentlyOnOneScore) {
  Targets(0, 0);
  Key('W');
  Key('E');
  EXPECT_EQ(game.score, 2);
  EXPECT_TRUE(game.leftStriking);
  EXPECT_TRUE(game.rightStriking);
  Key('D');
  Key('S');
  EXPECT_EQ(game.score, 2);
}

// Every key of a strike column strikes its own side, whatever its row, and
// only that side; the strike ends 300 ms later.
TEST_F(RulesTest, EveryStrikeKeyStrikesItsSideOnly) {
  struct {
    int vk;
    bool left;
  } strikes[] = {{'W', true}, {'S', true}, {'X', true}, {'E', false}, {'D', false}, {'C', false}};
  Targets(2, 1);
  Key('Z');
  Key('F');
  int score = 0;
  for (auto& k : strikes) {
    SCOPED_TRACE(std::string(1, static_cast<char>(k.vk)));
    Key(k.vk);
    EXPECT_EQ(game.score, ++score);
    EXPECT_EQ(game.leftStriking != 0, k.left);
    EXPECT_EQ(game.rightStriking != 0, !k.left);
    EXPECT_EQ(game.lastKeyCode, k.vk);
    Run(300);
    Targets(2, 1);  // the target ticks are due every 800 ms
    ASSERT_FALSE(game.leftStriking || game.rightStriking);
  }
}

TEST_F(RulesTest, TargetsAppearOnTheFirstTickAndNeverKeepTheirSlot) {
  Run(799);
  EXPECT_EQ(game.leftTargetSlot, -1);
  EXPECT_EQ(game.rightTargetSlot, -1);
  int left = -1, right = -1;
  for (int tick = 0; tick < 200; ++tick) {
    Run(800);
    EXPECT_NE(game.leftTargetSlot, left);
    EXPECT_NE(game.rightTargetSlot, right);
    EXPECT_GE(game.leftTargetSlot, 0);
    EXPECT_LE(game.leftTargetSlot, 2);
    EXPECT_GE(game.rightTargetSlot, 0);
    EXPECT_LE(game.rightTargetSlot, 2);
    left = game.leftTargetSlot;
    right = game.rightTargetSlot;
  }
}

TEST_F(RulesTest, SeedsAreTheClockPlusLeftSlotAndMinusRightSlot) {
  // The slots the rule gives with the C library's generator (glibc), worked
  // out once by hand from seeds T - 1 and T + 1 on the first tick and T + s
  // and T - s from slot s. Both in slot 0 seed alike and move alike; the
  // largest reading wraps the left seed around to 1 from slot 2.
  struct Case {
    uint32_t clockMs;
    int firstLeft, firstRight;
    int left[3], right[3];  // from slot 0, 1, 2
  };
  const Case cases[] = {
      {50000, 1, 0, {2, 0, 1}, {2, 2, 0}},
      {4294967295u, 2, 1, {1, 0, 1}, {1, 2, 1}},
      {7, 0, 1, {2, 0, 1}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    fake.SetNowMs(c.clockMs);
    ASSERT_EQ(timeGetTime(), c.clockMs);
    Targets(-1, -1);
    ChooseTarget(SIDE_LEFT);
    ChooseTarget(SIDE_RIGHT);
    EXPECT_EQ(game.leftTargetSlot, c.firstLeft) << c.clockMs;
    EXPECT_EQ(game.rightTargetSlot, c.firstRight) << c.clockMs;
    for (int slot = 0; slot < 3; ++slot) {
      Targets(slot, slot);
      ChooseTarget(SIDE_LEFT);
      ChooseTarget(SIDE_RIGHT);
      EXPECT_EQ(game.leftTargetSlot, c.left[slot]) << c.clockMs << ", from slot " << slot;
      EXPECT_EQ(game.rightTargetSlot, c.right[slot]) << c.clockMs << ", from slot " << slot;
    }
  }
}

TEST_F(RulesTest, ControllerZoneUndoesAKeyMoveAndClearsTheStrike) {
  Targets(1, 2);
  Poll(ZONE_CENTER, ZONE_BOTTOM);
  EXPECT_EQ(game.leftMalletSlot, 1);
  EXPECT_EQ(game.rightMalletSlot, 2);
  Key('W');
  ASSERT_TRUE(game.leftStriking);
  Key('Z');
  EXPECT_EQ(game.leftMalletSlot, 2);
  Poll(ZONE_CENTER, ZONE_BOTTOM);
  EXPECT_EQ(game.leftMalletSlot, 1);
  EXPECT_FALSE(game.leftStriking);
}

TEST_F(RulesTest, DeadAndOutZonesLeaveAKeyMoveAlone) {
  for (int zone : {ZONE_DEAD, ZONE_OUT}) {
    Key('Z');
    Key('V');
    Poll(zone, zone);
    EXPECT_EQ(game.leftMalletSlot, 2) << zone;
    EXPECT_EQ(game.rightMalletSlot, 2) << zone;
  }
}

TEST_F(RulesTest, AnUnsampledRecordPutsAKeyMovedMalletBackAtTheTop) {
  Key('A');
  SendMessageA(mainWindow, WM_CONTROLLER_POLL, 0, 0);  // the all-zero record reads as the top zone
  EXPECT_EQ(game.leftMalletSlot, 0);
}

TEST_F(RulesTest, AHeldButtonScoresAgainAfterTheStrikeEnds) {
  Targets(0, 1);
  Poll(ZONE_UP, ZONE_CENTER, 1, 1);
  EXPECT_EQ(game.score, 2);
  for (int ms = 0; ms < 290; ms += 10) {
    Run(10);
    Poll(ZONE_UP, ZONE_CENTER, 1, 1);
  }
  EXPECT_EQ(game.score, 2);
  Run(10);
  Poll(ZONE_UP, ZONE_CENTER, 1, 1);
  EXPECT_EQ(game.score, 4);
}

TEST_F(RulesTest, MovingAwayAndBackWithTheButtonHeldScoresAtOnce) {
  Targets(0, 0);
  Poll(ZONE_UP, ZONE_UP, 1, 0);
  EXPECT_EQ(game.score, 1);
  Poll(ZONE_CENTER, ZONE_UP, 1, 0);
  Poll(ZONE_UP, ZONE_UP, 1, 0);
  EXPECT_EQ(game.score, 2);  // well within 300 ms of the first point
}

}  // namespace
