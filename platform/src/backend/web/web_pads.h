// web_pads.h - the web back-end's gamepads: the Gamepad API's slots, opening, reading, and a pad plugged back in.
#pragma once

#include <emscripten/html5.h>

#include <string>
#include <vector>

#include "backend/backend.h"

namespace backend {

// Pads are looked at afresh at each call: a pad that goes leaves its slot
// empty or to another device, which Read notices, so no gamepad events are
// needed. A browser without the Gamepad API has no pads, and the game is
// played from the keyboard.
class WebPads {
 public:
  int Count();
  bool Describe(int index, PadInfo* out);
  int Open(int index);
  bool Read(int id, PadSample* out);
  void Close(int id);
  // The slot the open pad was last read in; -1 while it is unplugged or closed.
  long SlotOf(int id) const {
    return id >= 0 && id < static_cast<int>(pads_.size()) && pads_[static_cast<size_t>(id)].open
               ? pads_[static_cast<size_t>(id)].slot
               : -1;
  }

 private:
  struct Pad {
    std::string id;     // the browser's id string of the device
    long slot = -1;     // its index in navigator.getGamepads(); -1 while unplugged
    bool open = false;  // false once the layer closed it
  };

  bool Sample();
  bool ReadSlot(long slot);
  long SlotOfDevice(int index);
  bool SlotTaken(long slot, size_t except);

  std::vector<Pad> pads_;  // index = id
  EmscriptenGamepadEvent reading_{};
};

}  // namespace backend
