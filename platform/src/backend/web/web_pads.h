// web_pads.h - the web back-end's gamepads: the Gamepad API's slots as devices of the pad table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/common/pad_table.h"

namespace backend {

// A thin driver over the pad table (common/pad_table.h): it lists the
// browser's pads and reads them; the table decides which open pad reads
// which. Pads are looked at afresh at each call, so no gamepad events are
// needed. A browser without the Gamepad API, or a page that may not use it,
// has no pads, and the game is played from the keyboard.
class WebPads {
 public:
  // Connected pads, in slot order.
  int Count();
  bool Describe(int index, PadInfo* out);
  int Open(int index);
  // False while the pad is unplugged, and for a sample whose browser call
  // failed: a pad that cannot be read is a pad that is gone.
  bool Read(int id, PadSample* out);
  void Close(int id);
  // The slot of the device the open pad reads, as of the last look; -1
  // while it reads none (unplugged, or closed).
  long SlotOfPad(int id) const { return SlotOf(table_.Reading(id)); }

 private:
  // One slot of navigator.getGamepads() as last seen.
  struct Slot {
    bool connected = false;
    bool standard = false;
    char id[128] = {};
    uint32_t instance = 0;  // this attachment: new whenever the slot fills anew
  };

  // Reads the browser's pads into slots_ and brings the table up to date;
  // false, leaving both as they were, when the browser's call failed.
  bool Sample();
  // The slot of the attached device of that instance, or -1.
  int SlotOf(uint32_t instance) const;
  // The slot of the index-th connected pad, or -1.
  int SlotOfDevice(int index) const;

  PadTable table_;
  std::vector<Slot> slots_;
  std::vector<Slot> sampled_;  // Sample's scratch: the slots before the last look
  std::vector<PadDevice> listed_;
  uint32_t lastInstance_ = 0;
};

}  // namespace backend
