// game_state.h - puts every global of the game back as the program starts with it, so that tests can follow each other.
#pragma once

#include "controller.h"
#include "game.h"
#include "render.h"
#include "force_test.h"
#include "pad_list.h"
#include "stick_view.h"

inline void ResetGameGlobals() {
  game = GameState{};
  controllerState = ControllerState{};
  controllerSample = RestingSample();
  ResetPadMeter(&padMeter);
  frameRate = FrameRateMeter{};
  stickView = StickView{};
  FillSlotTables();
  StopForceTest(&forceTest);
  forceTest = ForceTest{};
  padList = PadList{};
  preferredController = GUID{};
}
