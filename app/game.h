// game.h - the game's state and rules: targets, mallets, strikes and the score.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controller.h"

struct GameState {
  int32_t leftTargetSlot = -1;  // -1: no target yet
  int32_t rightTargetSlot = -1;
  int32_t leftMalletSlot = 0;  // always 0..2
  int32_t rightMalletSlot = 0;
  bool leftStriking = false;  // a left strike is being shown
  bool rightStriking = false;
  int32_t score = 0;
  int32_t lastKeyCode = 0;  // shown by the overlay
  bool controllerPage = false;  // F1: the overlay shows the controller page
  bool stickView = false;       // F1 from the controller page: the stick view; F1 again: the default
};

// Where a side's target sprite has its top-left corner in each slot.
struct SlotTable {
  POINT slot[3];
};

// Window timers of the main window.
enum {
  TIMER_LEFT_TARGET = 10,
  TIMER_RIGHT_TARGET = 11,
  TIMER_LEFT_STRIKE = 100,
  TIMER_RIGHT_STRIKE = 101,
};
const UINT TARGET_PERIOD_MS = 800;
const UINT STRIKE_PERIOD_MS = 300;

extern GameState game;
extern SlotTable leftSlots;
extern SlotTable rightSlots;
// The main window, stored once creation has returned; strike timers run on it.
extern HWND mainWindow;

// Fills both slot tables with the game's fixed positions.
void FillSlotTables();
// Starts both 800 ms target timers on window.
void StartTargetTimers(HWND window);
// Reacts to a key-down's virtual-key code; Esc posts the quit request, F1
// goes from the default overlay to the controller page, on to the stick
// view and back to the default.
void HandleKeyDown(WPARAM code);
// Reacts to a window timer's id; unknown ids do nothing.
void HandleTimer(WPARAM id);
// Scores when that side is aligned with its target and not already striking.
void StrikeLeft();
void StrikeRight();
// Moves a side's target (SIDE_LEFT or SIDE_RIGHT) to one of the two other slots.
void ChooseTarget(int side);
// Lets the controller's zones place the mallets and its buttons strike.
void ApplyControllerState(const ControllerState& state);
