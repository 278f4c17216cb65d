// web_pads.cpp - gamepads from the Gamepad API, through Emscripten's gamepad calls.
#include "web_pads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamepad_sample.h"

namespace backend {

bool WebPads::Sample() {
  return emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
}

// Reads one slot of the last sample into `reading`; false for an empty slot.
bool WebPads::ReadSlot(long slot) {
  if (slot < 0 || slot > 0x7FFFFFFF) return false;
  return emscripten_get_gamepad_status(static_cast<int>(slot), &reading_) == EMSCRIPTEN_RESULT_SUCCESS &&
         reading_.connected;
}

// Device indexes count the occupied slots of the last sample, in slot order.
long WebPads::SlotOfDevice(int index) {
  if (index < 0) return -1;
  int slots = emscripten_get_num_gamepads();
  for (int s = 0; s < slots; ++s) {
    if (!ReadSlot(s)) continue;
    if (index-- == 0) return s;
  }
  return -1;
}

bool WebPads::SlotTaken(long slot, size_t except) {
  for (size_t id = 0; id < pads_.size(); ++id)
    if (id != except && pads_[id].open && pads_[id].slot == slot) return true;
  return false;
}

int WebPads::Count() {
  if (!Sample()) return 0;
  int count = 0;
  int slots = emscripten_get_num_gamepads();
  for (int s = 0; s < slots; ++s)
    if (ReadSlot(s)) ++count;
  return count;
}

bool WebPads::Describe(int index, PadInfo* out) {
  if (!Sample() || SlotOfDevice(index) < 0) return false;
  *out = PadInfo{};
  std::snprintf(out->name, sizeof out->name, "%s", reading_.id);
  GuidFromGamepadId(reading_.id, out->guid);
  out->isGamepad = std::strcmp(reading_.mapping, "standard") == 0;
  return true;
}

int WebPads::Open(int index) {
  if (!Sample()) return -1;
  long slot = SlotOfDevice(index);
  if (slot < 0) return -1;
  for (size_t id = 0; id < pads_.size(); ++id)
    if (pads_[id].open && pads_[id].slot == slot) return static_cast<int>(id);
  Pad pad;
  pad.id = reading_.id;
  pad.slot = slot;
  pad.open = true;
  pads_.push_back(pad);
  return static_cast<int>(pads_.size()) - 1;
}

bool WebPads::Read(int id, PadSample* out) {
  if (id < 0 || id >= static_cast<int>(pads_.size()) || !Sample()) return false;
  size_t self = static_cast<size_t>(id);
  Pad& pad = pads_[self];
  if (!pad.open) return false;
  // A slot that now holds another device, or none, means this one is gone.
  if (pad.slot >= 0 && !(ReadSlot(pad.slot) && pad.id == reading_.id)) pad.slot = -1;
  if (pad.slot < 0) {
    int slots = emscripten_get_num_gamepads();
    for (int s = 0; s < slots && pad.slot < 0; ++s)
      if (!SlotTaken(s, self) && ReadSlot(s) && pad.id == reading_.id) pad.slot = s;
    if (pad.slot < 0) return false;
  }
  bool pressed[64];
  int buttons = std::clamp(reading_.numButtons, 0, 64);
  for (int b = 0; b < buttons; ++b) pressed[b] = reading_.digitalButton[b] != 0;
  GamepadReading reading;
  reading.standard = std::strcmp(reading_.mapping, "standard") == 0;
  reading.numAxes = std::clamp(reading_.numAxes, 0, 64);
  reading.numButtons = buttons;
  reading.axes = reading_.axis;
  reading.buttonValues = reading_.analogButton;
  reading.buttonPressed = pressed;
  PadSampleFromGamepad(reading, out);
  return true;
}

void WebPads::Close(int id) {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return;
  pads_[static_cast<size_t>(id)].open = false;
  pads_[static_cast<size_t>(id)].slot = -1;
}

}  // namespace backend
