// rumble.h - the web back-end's pad vibration: the Gamepad API's vibrationActuator with its "dual-rumble" effect.
#pragma once

#include "backend/backend.h"

namespace backend {

// As Backend::PadRumble for the gamepad in this slot of
// navigator.getGamepads(): PAD_RUMBLE_MOTORS when it has a vibrationActuator
// that offers "dual-rumble", else 0. Setting the motors plays
// playEffect("dual-rumble", {startDelay: 0, duration: holdMs,
// strongMagnitude: low / 65535, weakMagnitude: high / 65535}), which
// replaces what played before; all zero resets the actuator. The pad has no
// trigger motors here.
int WebPadRumble(long slot, const PadMotors* motors);

}  // namespace backend
