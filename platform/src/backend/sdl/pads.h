// pads.h - the SDL back-end's game controllers: a thin driver that lists, opens and reads SDL's devices for the pad table.
#pragma once

#include <SDL.h>

#include <vector>

#include "backend/backend.h"
#include "backend/common/pad_table.h"

namespace backend {

// SDL's joystick and game-controller services, brought up on first use.
// SDL does not update the devices on its own here (that would make its
// event wait poll every millisecond); every call that reads them updates
// them first. Which open pad reads which device is the pad table's to say;
// this keeps an SDL handle open for each pad that reads one.
class SdlPads {
 public:
  SdlPads() = default;
  ~SdlPads() { CloseAll(); }
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Starts SDL's controller services once. False when SDL refuses them.
  bool Ensure();
  bool Up() const { return up_; }
  // As Backend::PadCount, PadDescribe, PadOpen, PadRead, PadClose and PadIdentify.
  int Count();
  bool Describe(int index, PadInfo* out);
  int Open(int index);
  bool Read(int id, PadSample* out);
  void Close(int id);
  bool Identify(int index, PadIdentity* out);
  // The SDL joystick an open pad reads, null while it reads none.
  SDL_Joystick* Joystick(int id) const {
    return id >= 0 && id < static_cast<int>(handles_.size()) && handles_[static_cast<size_t>(id)].instance
               ? handles_[static_cast<size_t>(id)].joystick
               : nullptr;
  }
  // Closes every device; the pads' ids read nothing from then on.
  void CloseAll();
  // SDL reported a device plugged in or gone: the table hears of it.
  void DevicesChanged();
  // The SDL device behind an open pad's id and whether it is read as a game
  // controller; false while it is unplugged or for an id not open.
  bool Attachment(int id, SDL_JoystickID* instance, bool* controller) const;

 private:
  struct Handle {
    uint32_t instance = 0;                     // the table's instance of the device; 0: none open
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // set when SDL knows it as a gamepad
  };
  // Tells the table every device SDL has attached, then opens and closes
  // handles to follow what it decided.
  void Sync();
  void Settle();
  static bool OpenHandle(uint32_t instance, Handle* h);
  static void CloseHandle(Handle* h);

  bool up_ = false;
  PadTable table_;
  std::vector<Handle> handles_;  // index = id
  std::vector<PadDevice> listed_;  // kept between syncs, so that most allocate nothing
};

}  // namespace backend
