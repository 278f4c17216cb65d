// whole_game_test.cpp - the real program, WinMain and its loop, on SDL's dummy video driver, played with a virtual pad.
//
// A script of stages runs from inside the game's own message loop (support/game_script.h):
// every step it moves SDL's virtual joystick, reads the game's state and the
// frame the game presented last, and waits, goes on or gives up.
#include <memory>
#include <string>

#include "whole_game.h"

namespace wholegame {
namespace {

// Each Add method here only queues stages; nothing is played until the test calls RunScript, and
// by then the method has returned. The lambdas therefore capture by value, which copies the Side
// itself, and anything that two lambdas must both change lives behind a shared_ptr. Stages lean on
// the state the previous one left (mallet slot, held button, stick position), so moving one means
// checking its neighbours.
class WholeGameTest : public WholeGame {
 protected:
  // The stick moved well inside each zone puts the mallet at that slot, and
  // the overlay shows the scaled values and their zone.
  void AddZoneStages(const Side& side) {
    // The test starts with both sticks at Up, so Bottom comes first to make every stage a real
    // move: slot 0 to 2, then 1, then 0. The zone number doubles as the expected slot. For Bottom,
    // raw 1700 less Y_OFFSET must read 700, and the raw row must also still show the side's
    // xValue.
    for (const ZoneValue* z : {&BOTTOM, &CENTER, &UP}) {
      script_.Add({std::string(side.name) + " stick to " + z->text + " puts the mallet at slot " +
                       std::to_string(z->zone),
                   [=] { Vertical(side, *z); },
                   [=] {
                     ShownFrame& sc = script_.View();
                     return Until({
                         [=] { return Is("the stick's offset value", controllerState.*side.y, z->raw - Y_OFFSET); },
                         [=] { return Is("the stick's zone", controllerState.*side.zone, z->zone); },
                         [=] { return Is("the mallet's slot", game.*side.mallet, z->zone); },
                         [&sc, side, z] { return MalletAt(sc, side, z->zone, false); },
                         [&sc, this, side, z] { return RowReads(sc, side.rawRow, RawText(side, z->raw)); },
                         [&sc, this, side, z] { return RowReads(sc, side.stateRow, StateText(side, z->text)); },
                     });
                   }});
    }
  }

  // Aims the stick at the zone of wherever the target stands now.
  void FollowTarget(const Side& side) {
    // A target value outside 0..2 has no zone to aim at, so the stick stays where it was and a
    // later poll tries again.
    int target = game.*side.target;
    if (target >= 0 && target <= 2) Vertical(side, ZONES[target]);
  }

  // With the strike button held and the stick following the target, the
  // mallet strikes at the target's slot and scores, and goes on scoring.
  void AddScoringStages(const Side& side) {
    // Shared by the lambdas of the first two stages. A plain int captured by value would give each
    // lambda its own copy, and the baseline written by the action would never reach the check.
    auto scoreBefore = std::make_shared<int>(0);
    script_.Add({std::string(side.name) + " button held at the target's slot scores",
                 [=] {
                   *scoreBefore = game.score;
                   // The button goes down here and stays down through the next stage; only the
                   // third stage lets it go.
                   Press(side.strike, true);
                 },
                 [=] {
                   // Aiming belongs in the check and not in the action, because the target can
                   // change slot between polls and the stick has to be moved after it each time.
                   FollowTarget(side);
                   ShownFrame& sc = script_.View();
                   return Until({
                       [=] { return Is("the button field", controllerState.*side.button, 1); },
                       [=] { return Is("the target's slot", game.*side.target >= 0, true); },
                       [=] { return Is("the score has grown", game.score > *scoreBefore, true); },
                       [=] { return Is("the striking flag", game.*side.striking, true); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, game.*side.target); },
                       [&sc, side] { return MalletAt(sc, side, game.*side.mallet, true); },
                       [&sc, side] { return TargetHitAt(sc, side, game.*side.mallet); },
                       [&sc, this, side] { return RowReads(sc, side.buttonRow, ButtonText(side, true)); },
                       [&sc] { return framereader::ScoreReads(sc, game.score); },
                   });
                 }});
    // Takes a fresh baseline and presses nothing: the button is still held from the stage before,
    // so any growth shows that one long press scores repeatedly.
    script_.Add({std::string(side.name) + " button still held scores again",
                 [=] { *scoreBefore = game.score; },
                 [=] {
                   FollowTarget(side);
                   return Until({[=] { return Is("the score has grown", game.score > *scoreBefore, true); }});
                 }});
    script_.Add({std::string(side.name) + " button let go and stick to Bottom: the mallet is raised at slot 2",
                 [=] {
                   // Following the target may have left the mallet at any slot, so the release is
                   // paired with a move to Bottom. That gives a known slot, 2, for the dead-band
                   // stages that follow.
                   Press(side.strike, false);
                   Vertical(side, BOTTOM);
                 },
                 [=] {
                   ShownFrame& sc = script_.View();
                   return Until({
                       [=] { return Is("the button field", controllerState.*side.button, 0); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 2); },
                       [=] { return Is("the striking flag", game.*side.striking, false); },
                       [&sc, side] { return MalletAt(sc, side, 2, false); },
                       [&sc, this, side] { return RowReads(sc, side.buttonRow, ButtonText(side, false)); },
                   });
                 }});
  }

  // A stick in a dead band leaves a mallet that a key moved where the key
  // put it, sample after sample; a valid zone then takes it back.
  void AddDeadBandStages(const Side& side) {
    // The mallet enters this stage at slot 2, so finding it at slot 0 can only be the key's doing.
    // The dead value 1266 reads as offset 266.
    script_.Add({std::string(side.name) + " stick in a dead band, then a key moves the mallet to slot 0",
                 [=] {
                   // The stick moves before the key is pressed. A sample still taken at Bottom
                   // after the key would put the mallet back at slot 2.
                   Vertical(side, DEAD);
                   PressKey(side.topKey);
                 },
                 [=] {
                   ShownFrame& sc = script_.View();
                   return Until({
                       [=] { return Is("the stick's offset value", controllerState.*side.y, DEAD.raw - Y_OFFSET); },
                       [=] { return Is("the stick's zone", controllerState.*side.zone, ZONE_DEAD); },
                       [=] { return Is("the last key", game.lastKeyCode, side.topKeyCode); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 0); },
                       [&sc, side] { return MalletAt(sc, side, 0, false); },
                       [&sc, this, side] { return RowReads(sc, side.stateRow, StateText(side, DEAD.text)); },
                   });
                 }});
    // Each new horizontal value, once the game has read it, proves one more
    // sample taken with the stick in the dead band.
    struct Witness {
      // How many of the requested horizontal values the game has reported so far.
      int samples = 0;
      // The horizontal value the stick was last sent to, which the game has yet to report.
      int expect = 0;
    };
    auto w = std::make_shared<Witness>();
    // For the left side the stick goes to 210, back to 200 and to 210 again, and the third match
    // ends the stage. Only the horizontal axis moves, so the vertical one stays in the dead band
    // throughout.
    script_.Add({std::string(side.name) + " stick in a dead band: three later samples leave the key's move alone",
                 [=] {
                   *w = Witness{0, side.otherXValue};
                   // Starts with otherXValue because the stick already stands at xValue; asking
                   // for that one would match an old sample at once and count it as new.
                   Stick(side.xAxis, w->expect, 800);
                 },
                 [=]() -> Outcome {
                   // A wrong zone or a moved mallet fails at once instead of waiting, since a
                   // later sample could hide it. Both tests come before the counting, so no sample
                   // is counted while the mallet is out of place.
                   if (controllerState.*side.zone != ZONE_DEAD)
                     return Fail("the stick left the dead band: zone " + std::to_string(controllerState.*side.zone));
                   if (game.*side.mallet != 0)
                     return Fail("a dead-band sample moved the mallet to slot " + std::to_string(game.*side.mallet));
                   if (controllerState.*side.x == w->expect) {
                     if (++w->samples == 3) return Done();
                     // Swaps to the other value only after a match, so the next match needs a
                     // sample taken after this move.
                     w->expect = w->expect == side.xValue ? side.otherXValue : side.xValue;
                     Stick(side.xAxis, w->expect, 800);
                   }
                   // The braced return is why the lambda spells out its Outcome return type; it
                   // cannot be deduced from a braced list.
                   return {Outcome::WAIT, "no sample with X = " + std::to_string(w->expect) + " yet"};
                 }});
    script_.Add({std::string(side.name) + " stick to Bottom takes the key-placed mallet to slot 2",
                 [=] {
                   // The witness stage ends on otherXValue, so the horizontal stick is put back to
                   // the side's usual value.
                   Stick(side.xAxis, side.xValue, 800);
                   Vertical(side, BOTTOM);
                 },
                 [=] {
                   ShownFrame& sc = script_.View();
                   return Until({
                       [=] { return Is("the stick's zone", controllerState.*side.zone, ZONE_BOTTOM); },
                       [=] { return Is("the mallet's slot", game.*side.mallet, 2); },
                       [&sc, side] { return MalletAt(sc, side, 2, false); },
                   });
                 }});
  }

  void AddStages() {
    // Before the game starts both sticks stand at the top, each on its own
    // half: the first sample read shows all four scaled values. (The right
    // state row reaches into the raised left mallet at the top slot; it is
    // read once that mallet has moved.)
    script_.Add({"the first sample shows both sticks' scaled values", nullptr, [this] {
                   ShownFrame& sc = script_.View();
                   // With the sticks set by the test these are 200 and 100 for the left, 600 and
                   // 100 for the right. Only the vertical values have Y_OFFSET taken off.
                   return Until({
                       [] { return Is("leftX", controllerState.leftX, LEFT.xValue); },
                       [] { return Is("leftY", controllerState.leftY, UP.raw - Y_OFFSET); },
                       [] { return Is("rightX", controllerState.rightX, RIGHT.xValue); },
                       [] { return Is("rightY", controllerState.rightY, UP.raw - Y_OFFSET); },
                       [] { return Is("leftSide", controllerState.leftSide, SIDE_LEFT); },
                       [] { return Is("rightSide", controllerState.rightSide, SIDE_RIGHT); },
                       [&sc, this] { return RowReads(sc, LEFT.rawRow, RawText(LEFT, UP.raw)); },
                       [&sc, this] { return RowReads(sc, RIGHT.rawRow, RawText(RIGHT, UP.raw)); },
                   });
                 }});
    // Left must go first: its last stage parks the left mallet at slot 2, clear of the right state
    // row that the right side's stages then read.
    for (const Side* side : {&LEFT, &RIGHT}) {
      AddZoneStages(*side);
      AddScoringStages(*side);
      AddDeadBandStages(*side);
    }
    // Both strike buttons were released in the scoring stages, so "No" in their rows shows that
    // back and start are not taken for strikes.
    script_.Add({"back and start show in the overlay, the strike buttons do not",
                 [this] {
                   Press(&Controls::select, true);
                   Press(&Controls::start, true);
                 },
                 [this] {
                   ShownFrame& sc = script_.View();
                   return Until({
                       [] { return Is("selectButton", controllerState.selectButton, 1); },
                       [] { return Is("startButton", controllerState.startButton, 1); },
                       [&sc] { return RowReads(sc, ROW_SELECT_BUTTON_Y, Format(ROW_SELECT_BUTTON_FORMAT, "Yes")); },
                       [&sc] { return RowReads(sc, ROW_START_BUTTON_Y, Format(ROW_START_BUTTON_FORMAT, "Yes")); },
                       [&sc, this] { return RowReads(sc, LEFT.buttonRow, ButtonText(LEFT, false)); },
                       [&sc, this] { return RowReads(sc, RIGHT.buttonRow, ButtonText(RIGHT, false)); },
                   });
                 }});
    // Earlier stages read the primary surface; this one compares it with the pixels of the SDL
    // window itself.
    script_.Add({"the SDL window shows the frame the game presented", nullptr, [this] {
                   ShownFrame& sc = script_.View();
                   return Until({[&sc] { return WindowShowsFrame(sc); }});
                 }});
    // Nothing after this stage is done by the script: Esc ends the loop.
    script_.Add(gamescript::EscEndsTheGame());
  }

};


TEST_P(WholeGameTest, SticksMoveTheMalletsAndHeldButtonsScore) {
  // The sticks are set before the game runs because the first stage has no action of its own.
  // StickFor turns 200 of 800 into axis value -16384, and 1100 of 2000 into 3277.
  Stick(LEFT.xAxis, LEFT.xValue, 800);
  Stick(LEFT.yAxis, UP.raw, 2000);
  Stick(RIGHT.xAxis, RIGHT.xValue, 800);
  Stick(RIGHT.yAxis, UP.raw, 2000);
  AddStages();
  RunScript();
}

// Horizontal axes are left alone, as no stage here reads a raw row or an X value.
TEST_P(WholeGameTest, F1ShowsTheControllerPageWithPressedButtonsLit) {
  Stick(LEFT.yAxis, UP.raw, 2000);
  Stick(RIGHT.yAxis, UP.raw, 2000);
  const int left = 1;  // the record button of the left strike, on both kinds of device
  // This number depends on the device: 3 for the gamepad, 5 for the plain joystick.
  const int other = GetParam().otherRecord;
  // Both cells are checked dark before anything is pressed, so their lighting up later is due to
  // the press.
  script_.Add({"F1 turns the controller page on", [] { PressKey(SDL_SCANCODE_F1); },
               [this, other] {
                 ShownFrame& sc = script_.View();
                 return Until({
                     [] { return Is("the page", game.controllerPage, true); },
                     [] { return Is("the last key", game.lastKeyCode, VK_F1); },
                     [&sc, left] { return CellLit(sc, left, false); },
                     [&sc, other] { return CellLit(sc, other, false); },
                 });
               }});
  // Cells 0 and 31 belong to neither pressed button and serve as controls. On the gamepad the left
  // strike is SDL button 0 but record button 1, so a dark cell 0 also shows that the number was
  // mapped.
  script_.Add({"pressed buttons light their cells and no other",
               [this] {
                 Press(&Controls::leftStrike, true);
                 Press(&Controls::other, true);
               },
               [this, other] {
                 ShownFrame& sc = script_.View();
                 return Until({
                     [&sc, left] { return CellLit(sc, left, true); },
                     [&sc, other] { return CellLit(sc, other, true); },
                     [&sc] { return CellLit(sc, 0, false); },
                     [&sc] { return CellLit(sc, 31, false); },
                 });
               }});
  script_.Add({"let go, the cells go dark",
               [this] {
                 Press(&Controls::leftStrike, false);
                 Press(&Controls::other, false);
               },
               [this, other] {
                 ShownFrame& sc = script_.View();
                 return Until({
                     [&sc, left] { return CellLit(sc, left, false); },
                     [&sc, other] { return CellLit(sc, other, false); },
                 });
               }});
  script_.Add({"F1 again shows the stick view", [] { PressKey(SDL_SCANCODE_F1); },
               [] { return Until({[] { return Is("the stick view", game.stickView, true); }}); }});
  // The left button row must read "No", which relies on the strike having been released two stages
  // earlier.
  script_.Add({"F1 once more brings the default rows back", [] { PressKey(SDL_SCANCODE_F1); },
               [this] {
                 ShownFrame& sc = script_.View();
                 return Until({
                     [] { return Is("the page", game.controllerPage, false); },
                     [&sc, this] { return RowReads(sc, LEFT.buttonRow, ButtonText(LEFT, false)); },
                 });
               }});
  // Esc has to stay last: RunScript expects exactly one stage fewer to pass than were added, and
  // Escape as the last key.
  script_.Add(gamescript::EscEndsTheGame());
  RunScript();
}

// Runs every test above once per kind of pad. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Controllers, WholeGameTest, testing::Values(GAMEPAD, JOYSTICK),
                         [](const testing::TestParamInfo<Controls>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholegame
