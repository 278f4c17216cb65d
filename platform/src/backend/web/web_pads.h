// web_pads.h - the web back-end's gamepads: the Gamepad API's slots, opening, reading, and a pad plugged back in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/backend.h"

namespace backend {

// Pads are looked at afresh at each call: a pad that goes leaves its slot
// empty or to another device, which Read notices, so no gamepad events are
// needed. A browser without the Gamepad API, or a page that may not use it,
// has no pads, and the game is played from the keyboard.

class WebPads {
 public:
  // Connected pads, in slot order.
  int Count();
  bool Describe(int index, PadInfo* out);
  // Opening a pad that is open already gives the same id.
  int Open(int index);
  // False while the pad is unplugged and when the browser's call fails. A
  // pad that went takes back a pad of the same id string that was not
  // plugged in when it went, and no pad another id holds.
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
    std::string id;        // the browser's id string of the device
    int slot = -1;         // its index in navigator.getGamepads(); -1 while unplugged
    bool open = false;     // false once the layer closed it
    uint64_t stayed = 0;   // slots that held a pad of its id when it went, not seen free since
  };
  struct Slot {
    bool connected = false;
    bool standard = false;
    char id[128] = {};
  };

  // Reads the browser's pads into slots_; false when that failed.
  bool Sample();
  // The slot of the index-th connected pad of the last sample, or -1.
  int SlotOfDevice(int index) const;
  bool SlotTaken(int slot, size_t except) const;
  // Finds the pad that went a slot again, if it is back.
  void Reattach(size_t self);

  std::vector<Pad> pads_;  // index = id
  std::vector<Slot> slots_;
};

}  // namespace backend
