// dinput_internal.h - what tests may see of the DirectInput layer beyond the game's header.
#pragma once

#include <dinput.h>

// The interface identifier of IDirectInputDevice8A, for QueryInterface.
extern const GUID IID_IDirectInputDevice8A;

namespace platform {
namespace dinput {

// The next `times` SetDataFormat calls answer DIERR_INVALIDPARAM whatever the
// format, so that a test can reach a caller's refused-format path; 0 clears
// what is left. ResetUserState does not touch it.
void RefuseDataFormat(int times);

}  // namespace dinput
}  // namespace platform
