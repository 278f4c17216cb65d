// identical_pads_test.cpp - the whole game with three pads of one model: unplugging the game's own never hands it another's.
//
// Pads of one model that report no serial cannot be told apart; the game
// must still never take one that stayed plugged in (another player's) for
// the one it lost, and must take its own back when it returns.
#include <memory>
#include <string>

#include "whole_game.h"

namespace wholegame {
namespace {

class IdenticalPadsGame : public WholeGame {
 protected:
  // The other two pads, as another player holds them: both sticks at the
  // bottom, both strike buttons down.
  void PlugInTheOthers() {
    for (VirtualPad* p : {&second_, &third_}) {
      ASSERT_GE(p->Attach(Desc(GetParam())), 0) << SDL_GetError();
      p->Axis(GetParam().leftY, StickFor(BOTTOM.raw, 2000));
      p->Axis(GetParam().rightY, StickFor(BOTTOM.raw, 2000));
      p->Button(GetParam().leftStrike, true);
      p->Button(GetParam().rightStrike, true);
    }
  }

  // The game's pad at rest in the middle on the left and at the top on the
  // right, its buttons up: what the game shows while it reads that pad.
  testing::AssertionResult ShowsTheFirstPad(int leftSlot) {
    ShownFrame& sc = script_.View();
    for (Check check : std::initializer_list<Check>{
             [=] { return Is("the left mallet's slot", game.leftMalletSlot, leftSlot); },
             [] { return Is("the right mallet's slot", game.rightMalletSlot, 0); },
             [] { return Is("the left button", controllerState.leftButton, 0); },
             [] { return Is("the right button", controllerState.rightButton, 0); },
             [] { return Is("the left striking flag", game.leftStriking, false); },
             [] { return Is("the right striking flag", game.rightStriking, false); },
             [&sc, leftSlot] { return MalletAt(sc, LEFT, leftSlot, false); },
             [&sc] { return MalletAt(sc, RIGHT, 0, false); },
             [&sc, this] { return RowReads(sc, LEFT.buttonRow, ButtonText(LEFT, false)); },
             [&sc, this] { return RowReads(sc, RIGHT.buttonRow, ButtonText(RIGHT, false)); },
         }) {
      testing::AssertionResult r = check();
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  using Check = gamescript::Check;

  VirtualPad second_, third_;
};

TEST_P(IdenticalPadsGame, UnpluggingTheGamesPadNeverHandsItAnothersAndItsOwnPlaysAgain) {
  // The game's pad was plugged in first (the fixture's), so the game opens it.
  Vertical(LEFT, CENTER);
  Vertical(RIGHT, UP);
  PlugInTheOthers();
  ASSERT_EQ(SDL_NumJoysticks(), 3);

  script_.Add({"the game reads its own pad", nullptr, [this] {
                 return Until({
                     [] { return Is("leftY", controllerState.leftY, CENTER.raw - Y_OFFSET); },
                     [] { return Is("rightY", controllerState.rightY, UP.raw - Y_OFFSET); },
                     [this] { return ShowsTheFirstPad(1); },
                 });
               }});
  // Every step for half a second of polls: neither mallet moves, no button
  // of the held pads shows, at no step.
  auto steps = std::make_shared<int>(0);
  script_.Add({"its pad unplugged, the held pads move nothing",
               [this, steps] {
                 pad_.Detach();
                 *steps = 0;
               },
               [this, steps]() -> Outcome {
                 if (SDL_NumJoysticks() != 2) return Fail("the other two pads are not plugged in");
                 testing::AssertionResult r = ShowsTheFirstPad(1);
                 if (!r) return Fail(r.message());
                 return ++*steps == 25 ? Done() : Outcome{Outcome::WAIT, "watching"};
               }});
  script_.Add({"its pad plugged back in plays again",
               [this] {
                 ASSERT_GE(pad_.Attach(Desc(GetParam())), 0) << SDL_GetError();
                 Vertical(LEFT, UP);
                 Vertical(RIGHT, UP);
               },
               [this] {
                 return Until({
                     [] { return Is("leftY", controllerState.leftY, UP.raw - Y_OFFSET); },
                     [this] { return ShowsTheFirstPad(0); },
                 });
               }});
  script_.Add({"its pad's button strikes, the others' do not", [this] { Press(LEFT.strike, true); },
               [this] {
                 ShownFrame& sc = script_.View();
                 return Until({
                     [] { return Is("the left button", controllerState.leftButton, 1); },
                     [] { return Is("the right button", controllerState.rightButton, 0); },
                     [&sc, this] { return RowReads(sc, LEFT.buttonRow, ButtonText(LEFT, true)); },
                     [&sc, this] { return RowReads(sc, RIGHT.buttonRow, ButtonText(RIGHT, false)); },
                 });
               }});
  script_.Add(gamescript::EscEndsTheGame());
  RunScript();
}

INSTANTIATE_TEST_SUITE_P(Controllers, IdenticalPadsGame, testing::Values(GAMEPAD, JOYSTICK),
                         [](const testing::TestParamInfo<Controls>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace wholegame
