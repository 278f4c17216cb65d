// pad_list.h - every attached game controller with its identity and capabilities, and moving play to the next one.
#pragma once

#include "controller.h"

// One attached controller as the controller page lists it.
struct PadEntry {
  DIDEVICEINSTANCEA instance;  // as enumeration offered it
  bool vidPidKnown;            // DIPROP_VIDPID answered
  WORD vendorId;
  WORD productId;
  bool capsKnown;              // GetCapabilities answered
  DIDEVCAPS caps;              // axes, buttons, POVs, DIDC_FORCEFEEDBACK
};

const int PAD_LIST_MAX = 16;
// How often the list is taken again while the controller page is up.
const UINT PAD_LIST_PERIOD_MS = 1000;
// The window timer that takes it (on the main window, beside the game's own).
const UINT_PTR TIMER_PAD_LIST = 102;

struct PadList {
  int count = 0;
  PadEntry entries[PAD_LIST_MAX] = {};
  // Whether the list was taken at least once.
  bool taken = false;
  // What the latest F2 did (a MoveResult), -1 before the first.
  int lastMove = -1;
};

extern PadList padList;

// Takes the list again: EnumDevices (game controllers, attached only) in the
// system's order; each controller not listed before is opened once for its
// capabilities and vendor and product ids, then let go. False when
// DirectInput could not be created (the list is then empty).
bool RefreshPadList(PadList* list);
// The place in the list of the controller the game plays with, or -1 (none
// open, or not listed). A pad plugged back in may come back under a new
// instance; it is then found by its name and ids.
int PadInUse(const PadList& list, const ControllerInput& input);

// Where MoveToNextController left things, for the page to say.
enum MoveResult { MOVE_NONE_ATTACHED, MOVE_ONLY_ONE, MOVE_MOVED, MOVE_FAILED };

// Moves play to the controller after the one in use, round the list (the
// first when none is in use), opening it exactly as the game opens its
// first: Release, then Create(window, periodMs) with that instance asked
// for. With one controller attached (in use already) nothing changes.
MoveResult MoveToNextController(ControllerInput* input, HWND window, UINT periodMs);
