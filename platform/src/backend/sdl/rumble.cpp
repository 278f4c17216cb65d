// rumble.cpp - SDL rumble, trigger rumble and haptic effects behind the back-end's pad motors.
#include "rumble.h"

#include <algorithm>

namespace backend {

int SdlRumble::Rumble(int id, SDL_Joystick* joystick, const PadMotors* motors) {
  if (!joystick || !SDL_JoystickGetAttached(joystick)) return 0;
  int caps = 0;
  if (SDL_JoystickHasRumble(joystick)) caps |= PAD_RUMBLE_MOTORS;
  if (SDL_JoystickHasRumbleTriggers(joystick)) caps |= PAD_RUMBLE_TRIGGERS;
  if (caps) {
    if (!motors) return caps;
    // A hold of 0 would mean "for ever" to SDL; the motors stop instead.
    bool on = motors->holdMs > 0;
    if (SDL_JoystickRumble(joystick, on ? motors->low : 0, on ? motors->high : 0, motors->holdMs) != 0) return 0;
    if (caps & PAD_RUMBLE_TRIGGERS)
      SDL_JoystickRumbleTriggers(joystick, on ? motors->leftTrigger : 0, on ? motors->rightTrigger : 0,
                                 motors->holdMs);
    return caps;
  }
  Haptic* h = HapticFor(id, joystick);
  if (!h || !h->haptic) return 0;
  if (!motors) return PAD_RUMBLE_MOTORS;
  if (motors->holdMs == 0 || (motors->low == 0 && motors->high == 0)) {
    if (h->effect >= 0) SDL_HapticStopEffect(h->haptic, h->effect);
    return PAD_RUMBLE_MOTORS;
  }
  SDL_HapticEffect e;
  SDL_memset(&e, 0, sizeof e);
  Uint32 length = std::min<Uint32>(motors->holdMs, 0x7FFF);
  if (h->leftRight) {
    e.type = SDL_HAPTIC_LEFTRIGHT;
    e.leftright.length = length;
    e.leftright.large_magnitude = motors->low;
    e.leftright.small_magnitude = motors->high;
  } else {
    e.type = SDL_HAPTIC_CONSTANT;
    e.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    e.constant.direction.dir[0] = 1;
    e.constant.length = length;
    e.constant.level = static_cast<Sint16>(std::max(motors->low, motors->high) / 2);
  }
  if (h->effect < 0) {
    h->effect = SDL_HapticNewEffect(h->haptic, &e);
    if (h->effect < 0) return 0;
  } else if (SDL_HapticUpdateEffect(h->haptic, h->effect, &e) != 0) {
    return 0;
  }
  return SDL_HapticRunEffect(h->haptic, h->effect, 1) == 0 ? PAD_RUMBLE_MOTORS : 0;
}

SdlRumble::Haptic* SdlRumble::HapticFor(int id, SDL_Joystick* joystick) {
  SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
  auto it = std::find_if(haptics_.begin(), haptics_.end(), [id](const Haptic& h) { return h.id == id; });
  if (it != haptics_.end() && it->joystick == instance) return &*it;
  if (it != haptics_.end()) {
    // Plugged back in: the old device's haptic handle is no use.
    Close(&*it);
    haptics_.erase(it);
  }
  // Asked once per attachment: a joystick that is no haptic device stays known as such.
  Haptic h;
  h.id = id;
  h.joystick = instance;
  // Haptic services are started once, when the first pad without rumble
  // motors is asked about; a system that refuses them is not asked again.
  if (!hapticTried_) {
    hapticTried_ = true;
    hapticUp_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  }
  if (hapticUp_ && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) {
    h.haptic = SDL_HapticOpenFromJoystick(joystick);
    if (h.haptic) {
      unsigned int kinds = SDL_HapticQuery(h.haptic);
      h.leftRight = (kinds & SDL_HAPTIC_LEFTRIGHT) != 0;
      if (!h.leftRight && !(kinds & SDL_HAPTIC_CONSTANT)) {
        SDL_HapticClose(h.haptic);
        h.haptic = nullptr;
      }
    }
  }
  haptics_.push_back(h);
  return &haptics_.back();
}

void SdlRumble::Close(Haptic* h) {
  if (h->haptic) SDL_HapticClose(h->haptic);  // stops and frees its effects too
  h->haptic = nullptr;
  h->effect = -1;
}

void SdlRumble::Forget(int id) {
  for (Haptic& h : haptics_)
    if (h.id == id) Close(&h);
  haptics_.erase(std::remove_if(haptics_.begin(), haptics_.end(), [id](const Haptic& h) { return h.id == id; }),
                 haptics_.end());
}

void SdlRumble::CloseAll() {
  for (Haptic& h : haptics_) Close(&h);
  haptics_.clear();
}

}  // namespace backend
