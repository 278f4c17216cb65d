// game.cpp - the game's rules.
#include "game.h"

#include <cstdlib>

#include "slots.h"

// Keys and controller samples place the two mallets and ask for strikes, while window timers move
// the targets and end the strikes. Both inputs reach the score through one shared check, so each
// side keeps a single strike flag whatever the input. Strike timers run on mainWindow, which must
// be stored before the first strike.
GameState game;
SlotTable leftSlots;
SlotTable rightSlots;
HWND mainWindow = nullptr;

void FillSlotTables() {
  leftSlots = SlotTable{{LEFT_SLOT_POSITIONS[0], LEFT_SLOT_POSITIONS[1], LEFT_SLOT_POSITIONS[2]}};
  rightSlots = SlotTable{{RIGHT_SLOT_POSITIONS[0], RIGHT_SLOT_POSITIONS[1], RIGHT_SLOT_POSITIONS[2]}};
}

void StartTargetTimers(HWND window) {
  SetTimer(window, TIMER_LEFT_TARGET, TARGET_PERIOD_MS, nullptr);
  SetTimer(window, TIMER_RIGHT_TARGET, TARGET_PERIOD_MS, nullptr);
}

void HandleKeyDown(WPARAM code) {
  // Stored before the switch, so keys without a binding are recorded too.
  game.lastKeyCode = static_cast<int32_t>(code);
  switch (code) {
    case VK_ESCAPE:
      PostQuitMessage(0);
      break;
    case VK_F1: {
      bool wasDefault = !game.controllerPage && !game.stickView;
      // The stick view takes the page flag's old value, so this must run before the next line
      // overwrites it. From the controller page (true, false) the pair becomes (false, true), then
      // (false, false).
      game.stickView = game.controllerPage;
      game.controllerPage = wasDefault;
      break;
    }
    case 'Q':
      game.leftMalletSlot = 0;
      break;
    case 'A':
      game.leftMalletSlot = 1;
      break;
    case 'Z':
      game.leftMalletSlot = 2;
      break;
    case 'W':
    case 'S':
    case 'X':
      StrikeLeft();
      break;
    case 'R':
      game.rightMalletSlot = 0;
      break;
    case 'F':
      game.rightMalletSlot = 1;
      break;
    case 'V':
      game.rightMalletSlot = 2;
      break;
    case 'E':
    case 'D':
    case 'C':
      StrikeRight();
      break;
    default:
      break;
  }
}

// A target slot of -1 matches no mallet, so nothing scores before the first target timer fires.
// The flag blocks repeat points from a held button until the timer clears it.
static void Strike(bool* striking, int32_t targetSlot, int32_t malletSlot, UINT_PTR timer) {
  if (*striking || targetSlot != malletSlot) return;
  game.score += 1;
  *striking = true;
  // Reusing a running timer's id restarts its countdown, so a new strike gets the full period.
  SetTimer(mainWindow, timer, STRIKE_PERIOD_MS, nullptr);
}

void StrikeLeft() { Strike(&game.leftStriking, game.leftTargetSlot, game.leftMalletSlot, TIMER_LEFT_STRIKE); }

void StrikeRight() {
  Strike(&game.rightStriking, game.rightTargetSlot, game.rightMalletSlot, TIMER_RIGHT_STRIKE);
}

void HandleTimer(WPARAM id) {
  switch (id) {
    case TIMER_LEFT_TARGET:
      ChooseTarget(SIDE_LEFT);
      break;
    case TIMER_RIGHT_TARGET:
      ChooseTarget(SIDE_RIGHT);
      break;
    case TIMER_LEFT_STRIKE:
      game.leftStriking = false;
      break;
    case TIMER_RIGHT_STRIKE:
      game.rightStriking = false;
      break;
    default:
      break;
  }
}

void ChooseTarget(int side) {
  int32_t* slot = side == SIDE_LEFT ? &game.leftTargetSlot : &game.rightTargetSlot;
  int32_t current = *slot;
  // The right side subtracts its slot where the left adds it, so that the two
  // targets, reseeded from the same clock reading, do not move in step.
  uint32_t seed = timeGetTime();
  // Unsigned arithmetic lets a slot of -1 wrap harmlessly: at clock 1000 the left seed is 999 and
  // the right 1001.
  seed = side == SIDE_LEFT ? seed + static_cast<uint32_t>(current) : seed - static_cast<uint32_t>(current);
  srand(seed);
  int r;
  // Rerolls until the slot changes; from -1 the first roll is always taken.
  do {
    r = rand() % 3;
  } while (r == current);
  *slot = r;
}

void ApplyControllerState(const ControllerState& state) {
  // A zone outside 0..2 leaves the mallet where it was. Moving it ends the current strike, so a
  // button down in the same sample can score at the new slot.
  if (state.leftZone >= 0 && state.leftZone <= 2 && state.leftZone != game.leftMalletSlot) {
    game.leftMalletSlot = state.leftZone;
    game.leftStriking = false;
  }
  if (state.rightZone >= 0 && state.rightZone <= 2 && state.rightZone != game.rightMalletSlot) {
    game.rightMalletSlot = state.rightZone;
    game.rightStriking = false;
  }
  if (state.leftButton) StrikeLeft();
  if (state.rightButton) StrikeRight();
}
