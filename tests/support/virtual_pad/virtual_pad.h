// virtual_pad.h - an SDL virtual joystick inside the test's own process, driven through a handle of its own.
//
// (virtual_pad.c beside it is the other way in: a library preloaded into the
// real program and driven from another process.)
#pragma once

#include <SDL.h>

class VirtualPad {
 public:
  VirtualPad() = default;
  // Attaches a pad as Attach does; a failure shows as Index() < 0.
  explicit VirtualPad(const SDL_VirtualJoystickDesc& d) { Attach(d); }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Plugs in a pad of this description and opens a handle to drive it.
  // Returns the device index SDL gave it, or -1 (SDL_GetError says why).
  int Attach(const SDL_VirtualJoystickDesc& d) {
    Detach();
    index_ = SDL_JoystickAttachVirtualEx(&d);
    if (index_ < 0) return -1;
    joystick_ = SDL_JoystickOpen(index_);
    if (!joystick_) return index_ = -1;
    instance_ = SDL_JoystickInstanceID(joystick_);
    return index_;
  }
  // Unplugs the pad, if there is one; SDL sends its removal as for a real pad.
  void Detach() {
    index_ = -1;
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
  }
  // The device index SDL gave the pad when it was attached, or -1.
  int Index() const { return index_; }

  void Axis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Hat(int hat, Uint8 bits) { SDL_JoystickSetVirtualHat(joystick_, hat, bits); }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID instance_ = -1;
  int index_ = -1;
};
