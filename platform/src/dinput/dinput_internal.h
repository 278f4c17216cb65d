// dinput_internal.h - what tests may see of the DirectInput layer beyond the game's header.
#pragma once

#include <dinput.h>

// The interface identifier of IDirectInputDevice8A, for QueryInterface.
extern const GUID IID_IDirectInputDevice8A;

