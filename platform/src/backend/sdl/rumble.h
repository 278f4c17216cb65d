// rumble.h - the SDL back-end's pad vibration: SDL's rumble where the pad has motors, its haptic devices otherwise.
#pragma once

#include <SDL.h>

#include <vector>

#include "backend/backend.h"

namespace backend {

class SdlRumble {
 public:
  SdlRumble() = default;
  ~SdlRumble() { CloseAll(); }
  SdlRumble(const SdlRumble&) = delete;
  SdlRumble& operator=(const SdlRumble&) = delete;

  // As Backend::PadRumble for the pad with that id, whose SDL joystick is
  // joystick (null while it is unplugged or not open: the answer is 0). A
  // pad with rumble motors gets SDL_JoystickRumble (and
  // SDL_JoystickRumbleTriggers when it has trigger motors); one without
  // them that is a haptic device gets a left/right effect, or where it
  // has none a constant force at the stronger motor's strength.
  int Rumble(int id, SDL_Joystick* joystick, const PadMotors* motors);
  // The pad with that id was closed: its haptic device closes.
  void Forget(int id);
  // Closes every haptic device; call before SDL quits.
  void CloseAll();

 private:
  struct Haptic {
    int id = -1;
    SDL_JoystickID joystick = -1;  // SDL never reuses these, unlike handles
    SDL_Haptic* haptic = nullptr;  // null: the joystick is not a haptic device
    int effect = -1;
    bool leftRight = false;
  };
  Haptic* HapticFor(int id, SDL_Joystick* joystick);
  static void Close(Haptic* h);

  bool hapticTried_ = false;
  bool hapticUp_ = false;
  std::vector<Haptic> haptics_;
};

}  // namespace backend
