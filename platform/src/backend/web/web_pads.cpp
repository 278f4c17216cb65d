// web_pads.cpp - gamepads from the Gamepad API through the back-end's own bounded reader, over the pad table.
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
  script::PadsAnswer answer = script::SamplePads();
  if (answer == script::PadsAnswer::FAILED) return false;
  int count = answer == script::PadsAnswer::READ ? script::PadSlotCount(MAX_SLOTS) : 0;
  // Filled in the buffer of the sample before last, so that a sample allocates nothing.
  std::vector<Slot>& now = sampled_;
  now.assign(static_cast<size_t>(std::max(count, 0)), Slot{});
  for (int s = 0; s < count; ++s) {
    Slot& slot = now[static_cast<size_t>(s)];
    slot.connected = script::PadConnected(s, &slot.standard);
    if (!slot.connected) continue;
    script::PadId(s, slot.id, sizeof slot.id);
    // The browser names no attachment: a slot that held nothing or another
    // device at the last look holds a new one.
    const Slot* before = static_cast<size_t>(s) < slots_.size() ? &slots_[static_cast<size_t>(s)] : nullptr;
    bool same = before && before->connected && std::strcmp(before->id, slot.id) == 0;
    slot.instance = same ? before->instance : ++lastInstance_;
  }
  // The table hears of the pads only when what it is told of changes: the
  // slots filled and their attachments (a device's name and guid go with
  // its attachment). Most samples, 100 a second, change nothing.
  bool changed = now.size() != slots_.size();
  for (size_t s = 0; !changed && s < now.size(); ++s)
    changed = now[s].connected != slots_[s].connected || (now[s].connected && now[s].instance != slots_[s].instance);
  slots_.swap(now);
  if (!changed) return true;
  listed_.clear();
  for (const Slot& slot : slots_) {
    if (!slot.connected) continue;
    PadDevice d;
    d.instance = slot.instance;
    GuidFromGamepadId(slot.id, d.guid);
    d.name = slot.id;
    // A slot's index is handed to whatever pad comes next, and the browser
    // tells no serial: identical pads cannot be told apart here.
    listed_.push_back(d);
  }
  table_.Sync(listed_);
  return true;
}

int WebPads::SlotOf(uint32_t instance) const {
  if (instance == 0) return -1;
  for (size_t s = 0; s < slots_.size(); ++s)
    if (slots_[s].connected && slots_[s].instance == instance) return static_cast<int>(s);
  return -1;
}

int WebPads::SlotOfDevice(int index) const {
  if (index < 0 || index >= static_cast<int>(listed_.size())) return -1;
  return SlotOf(listed_[static_cast<size_t>(index)].instance);
}

int WebPads::Count() {
  Sample();
  return static_cast<int>(listed_.size());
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
  out->instance = found.instance;
  return true;
}

int WebPads::Open(int index) {
  Sample();
  int slot = SlotOfDevice(index);
  return slot < 0 ? -1 : table_.Open(slots_[static_cast<size_t>(slot)].instance);
}

bool WebPads::Read(int id, PadSample* out) {
  if (!table_.IsOpen(id) || !Sample()) return false;
  int slot = SlotOf(table_.Reading(id));
  if (slot < 0) return false;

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

void WebPads::Close(int id) { table_.Close(id); }

}  // namespace backend
