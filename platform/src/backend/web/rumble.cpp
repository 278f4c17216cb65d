// rumble.cpp - a gamepad's vibrationActuator driven from the pad motors the layer asks for.
#include "rumble.h"

#include <emscripten.h>

namespace backend {
namespace {

// 1 when the pad in the slot can play "dual-rumble" (and, unless ask, was
// told to), 0 otherwise. Browsers name what an actuator plays either in
// `effects` (newer) or in `type` (older); an actuator that names neither is
// taken at its word when playEffect exists. A refused promise is let go.
EM_JS(int, KorvanePadRumble, (int slot, int ask, double strong, double weak, int ms), {
  // getGamepads throws where the page may not use pads, or may start to.
  var pads = [];
  try {
    pads = (typeof navigator !== "undefined" && navigator.getGamepads) ? navigator.getGamepads() : [];
  } catch (e) {
    return 0;
  }
  var pad = pads ? pads[slot] : null;
  if (!pad || !pad.connected) return 0;
  var a = pad.vibrationActuator;
  if (!a || typeof a.playEffect !== "function") return 0;
  if (a.effects && typeof a.effects.indexOf === "function") {
    if (a.effects.indexOf("dual-rumble") < 0) return 0;
  } else if (typeof a.type === "string" && a.type !== "dual-rumble") {
    return 0;
  }
  if (ask) return 1;
  try {
    var done;
    if (ms <= 0 || (strong <= 0 && weak <= 0)) {
      done = typeof a.reset === "function" ? a.reset()
                                           : a.playEffect("dual-rumble", {startDelay: 0, duration: 0,
                                                                          strongMagnitude: 0, weakMagnitude: 0});
    } else {
      done = a.playEffect("dual-rumble", {startDelay: 0, duration: ms, strongMagnitude: strong, weakMagnitude: weak});
    }
    if (done && typeof done.catch === "function") done.catch(function() {});
  } catch (e) {
    return 0;
  }
  return 1;
});

}  // namespace

int WebPadRumble(long slot, const PadMotors* motors) {
  if (slot < 0 || slot > 0x7FFFFFFF) return 0;
  int took = motors ? KorvanePadRumble(static_cast<int>(slot), 0, motors->low / 65535.0, motors->high / 65535.0,
                                       static_cast<int>(motors->holdMs > 0x7FFFFFFF ? 0x7FFFFFFF : motors->holdMs))
                    : KorvanePadRumble(static_cast<int>(slot), 1, 0, 0, 0);
  return took ? PAD_RUMBLE_MOTORS : 0;
}

}  // namespace backend
