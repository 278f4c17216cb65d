// web_pads.cpp - gamepads from the Gamepad API through the back-end's own bounded reader.
#include "web_pads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamepad_sample.h"
#include "web_script.h"

namespace backend {
namespace {

// The browser's list is looked at this far; browsers have four slots.
constexpr int MAX_SLOTS = 64;
// What one reading holds at most: enough for the standard layout's 17
// buttons and for the record's axes and buttons of a plain joystick.
constexpr int READ_AXES = PAD_MAX_AXES;
constexpr int READ_BUTTONS = PAD_MAX_BUTTONS;
static_assert(READ_BUTTONS >= 17 && READ_BUTTONS <= 32, "one mask of pressed buttons");

}  // namespace

bool WebPads::Sample() {
  // No Gamepad API, or a page that may not use it, has no pads; a call
  // that threw has none this time.
  script::PadsAnswer answer = script::SamplePads();
  slots_.clear();
  if (answer != script::PadsAnswer::READ) return answer != script::PadsAnswer::FAILED;
  int count = script::PadSlotCount(MAX_SLOTS);
  slots_.assign(static_cast<size_t>(std::max(count, 0)), Slot{});
  for (int s = 0; s < count; ++s) {
    Slot& slot = slots_[static_cast<size_t>(s)];
    slot.connected = script::PadConnected(s, &slot.standard);
    if (slot.connected) script::PadId(s, slot.id, sizeof slot.id);
  }
  return true;
}

int WebPads::SlotOfDevice(int index) const {
  if (index < 0) return -1;
  for (size_t s = 0; s < slots_.size(); ++s) {
    if (!slots_[s].connected) continue;
    if (index-- == 0) return static_cast<int>(s);
  }
  return -1;
}

bool WebPads::SlotTaken(int slot, size_t except) const {
  for (size_t id = 0; id < pads_.size(); ++id)
    if (id != except && pads_[id].open && pads_[id].slot == slot) return true;
  return false;
}

int WebPads::Count() {
  Sample();
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.connected; }));
}

bool WebPads::Describe(int index, PadInfo* out) {
  Sample();
  int slot = SlotOfDevice(index);
  if (slot < 0) return false;
  const Slot& found = slots_[static_cast<size_t>(slot)];
  *out = PadInfo{};
  std::snprintf(out->name, sizeof out->name, "%s", found.id);
  GuidFromGamepadId(found.id, out->guid);
  out->isGamepad = found.standard;
  return true;
}

int WebPads::Open(int index) {
  Sample();
  int slot = SlotOfDevice(index);
  if (slot < 0) return -1;
  for (size_t id = 0; id < pads_.size(); ++id)
    if (pads_[id].open && pads_[id].slot == slot) return static_cast<int>(id);
  Pad pad;
  pad.open = true;
  pad.id = slots_[static_cast<size_t>(slot)].id;
  pad.slot = slot;
  pads_.push_back(pad);
  return static_cast<int>(pads_.size()) - 1;
}

// A pad that went is taken back only from a slot that was free of its id
// at some sample since: of two identical pads, the one that stayed plugged
// in is another player's.
void WebPads::Reattach(size_t self) {
  Pad& pad = pads_[self];
  for (size_t s = 0; s < slots_.size() && s < 64; ++s) {
    const Slot& slot = slots_[s];
    bool same = slot.connected && pad.id == slot.id;
    if (!same) pad.stayed &= ~(uint64_t{1} << s);
  }
  for (size_t s = 0; s < slots_.size() && s < 64; ++s) {
    const Slot& slot = slots_[s];
    int at = static_cast<int>(s);
    if (!slot.connected || SlotTaken(at, self) || (pad.stayed >> s & 1)) continue;
    if (pad.id != slot.id) continue;
    pad.slot = at;
    return;
  }
}

bool WebPads::Read(int id, PadSample* out) {
  if (id < 0 || id >= static_cast<int>(pads_.size()) || !pads_[static_cast<size_t>(id)].open) return false;
  size_t self = static_cast<size_t>(id);
  // A failed call reads as a pad that is gone, for this sample only.
  if (!Sample()) return false;
  Pad& pad = pads_[self];
  if (pad.slot >= 0) {
    const Slot* now = static_cast<size_t>(pad.slot) < slots_.size() ? &slots_[static_cast<size_t>(pad.slot)] : nullptr;
    if (!now || !now->connected || pad.id != now->id) {
      // It went: the identical pads plugged in now stayed.
      pad.slot = -1;
      pad.stayed = 0;
      for (size_t s = 0; s < slots_.size() && s < 64; ++s)
        if (slots_[s].connected && pad.id == slots_[s].id) pad.stayed |= uint64_t{1} << s;
    }
  }
  if (pad.slot < 0) Reattach(self);
  if (pad.slot < 0) return false;
  int slot = pad.slot;

  double axes[READ_AXES] = {};
  double values[READ_BUTTONS] = {};
  bool pressed[READ_BUTTONS] = {};
  GamepadReading reading;
  reading.standard = slots_[static_cast<size_t>(slot)].standard;
  reading.numAxes = script::PadAxisCount(slot, READ_AXES);
  reading.numButtons = script::PadButtonCount(slot, READ_BUTTONS);
  for (int a = 0; a < reading.numAxes; ++a) axes[a] = script::PadAxis(slot, a);
  uint32_t bits = script::PadPressed(slot, 0, reading.numButtons);
  for (int b = 0; b < reading.numButtons; ++b) {
    pressed[b] = (bits >> b & 1) != 0;
    values[b] = script::PadButtonValue(slot, b);
  }
  reading.axes = axes;
  reading.buttonValues = values;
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
