// pads.h - the SDL back-end's game controllers: listing, opening, reading, and re-attaching a pad plugged back in.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "backend/backend.h"

namespace backend {

// SDL's joystick and game-controller services, brought up on first use.
// SDL does not update the devices on its own here (that would make its
// event wait poll every millisecond); every call that reads them updates
// them first.
class SdlPads {
 public:
  SdlPads() = default;
  ~SdlPads() { CloseAll(); }
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Starts SDL's controller services once. False when SDL refuses them.
  bool Ensure();
  bool Up() const { return up_; }
  // As Backend::PadCount, PadDescribe, PadOpen, PadRead and PadClose.
  int Count();
  bool Describe(int index, PadInfo* out);
  int Open(int index);
  bool Read(int id, PadSample* out);
  void Close(int id);
  // The SDL joystick of an open pad, null while it is unplugged.
  SDL_Joystick* Joystick(int id) const {
    return id >= 0 && id < static_cast<int>(pads_.size()) && pads_[static_cast<size_t>(id)].open
               ? pads_[static_cast<size_t>(id)].joystick
               : nullptr;
  }
  // Closes every device (the pads' ids stay unusable).
  void CloseAll();
  // SDL reported a device plugged in: unplugged pads look for theirs.
  void DeviceAdded();
  // SDL reported the device with this instance id gone.
  void DeviceRemoved(SDL_JoystickID instance);

 private:
  struct Pad {
    SDL_JoystickGUID guid{};
    std::string name;
    std::string serial;
    SDL_Joystick* joystick = nullptr;          // null while unplugged
    SDL_GameController* controller = nullptr;  // set when SDL knows it as a gamepad
    SDL_JoystickID instance = -1;
    bool open = false;                         // false once the layer closed it
  };
  bool OpenDevice(int index, Pad* pad);
  static void CloseDevice(Pad* pad);
  void TryReattach(Pad* pad);

  bool up_ = false;
  std::vector<Pad> pads_;  // index = id
};

}  // namespace backend
