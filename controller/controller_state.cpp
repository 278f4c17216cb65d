// controller_state.cpp - the controller's sample record and the classification of its axes.
#include "controller.h"

#include <cstring>

// Holds the controller's shared objects and turns a raw DirectInput sample into the state the game
// reads. FillControllerState shifts the vertical axes by yOffset, then classifies horizontal
// values into sides and vertical ones into zones scaled by yRange; SetSensitivity moves both
// numbers together.
ControllerInput controllerInput;
ControllerState controllerState;
DIJOYSTATE2 controllerSample = RestingSample();

DIJOYSTATE2 RestingSample() {
  DIJOYSTATE2 s;
  std::memset(&s, 0, sizeof(s));
  // A POV reads 0 when pushed up, so a zeroed hat would look pressed; all ones means centred.
  for (DWORD& pov : s.rgdwPOV) pov = 0xFFFFFFFF;
  return s;
}

ControllerInput::ControllerInput()
    : directInput(nullptr), device(nullptr), pollTimerId(0), yOffset(500), yRange(900), deviceInfo() {}

ControllerInput::~ControllerInput() { Release(); }

void ControllerInput::SetSensitivity(int s) {
  yOffset = 2000 - 10 * s;
  yRange = (10 * s) / 2 + 300;
}

int ClassifySide(int x) {
  if (x < 0 || x > 800) return SIDE_OUT;
  if (x > 380 && x < 420) return SIDE_CENTER;
  return x > 400 ? SIDE_RIGHT : SIDE_LEFT;
}

// The dead bands around both borders are tested first. With yRange 900, t is 300: 0-260 is up,
// 261-339 dead, 340-560 centre, 561-639 dead, 640-900 bottom.
int ClassifyZone(int v, int yRange) {
  if (v < 0 || v > yRange) return ZONE_OUT;
  int t = yRange / 3;
  if (v > t - 40 && v < t + 40) return ZONE_DEAD;
  if (v > 2 * t - 40 && v < 2 * t + 40) return ZONE_DEAD;
  if (v <= t) return ZONE_UP;
  if (v <= 2 * t) return ZONE_CENTER;
  return ZONE_BOTTOM;
}

void ControllerInput::FillControllerState(ControllerState* state, const DIJOYSTATE2& sample) const {
  state->leftX = sample.lX;
  state->leftY = sample.lY - yOffset;
  state->rightX = sample.lZ;
  state->rightY = sample.lRz - yOffset;
  state->leftButton = (sample.rgbButtons[1] & 0x80) ? 1 : 0;
  state->rightButton = (sample.rgbButtons[2] & 0x80) ? 1 : 0;
  state->selectButton = (sample.rgbButtons[8] & 0x80) ? 1 : 0;
  state->startButton = (sample.rgbButtons[9] & 0x80) ? 1 : 0;
  state->leftSide = ClassifySide(state->leftX);
  state->rightSide = ClassifySide(state->rightX);
  state->leftZone = ClassifyZone(state->leftY, yRange);
  state->rightZone = ClassifyZone(state->rightY, yRange);
}
