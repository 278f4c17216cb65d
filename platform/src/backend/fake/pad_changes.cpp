// pad_changes.cpp - the fake back-end's pad changes: every scripted setting that changes a control, at the manual clock's time.
#include "backend/fake/fake_backend.h"

namespace backend {

// Turns scripted control settings into timed changes. A setter first compares with the pad's
// current sample and does nothing if the value is the same; otherwise it updates the sample, which
// PadRead copies out, and then queues the change. The queue drops everything until PadTakeChanges
// has been called once for the attached pad.
void FakeBackend::NoteChange(int index, PadControl control, int which, int value) {
  PadChange c;
  c.control = control;
  c.index = which;
  c.value = value;
  c.micros = nowMicros_;
  c.readTime = false;  // the script says when it happened
  pads_[index].changes.Push(c);
}

void FakeBackend::SetPadAxis(int index, int axis, int16_t value) {
  int16_t& v = pads_[index].sample.axes[axis];
  if (v == value) return;
  v = value;
  NoteChange(index, PAD_CONTROL_AXIS, axis, value);
}

void FakeBackend::SetPadButton(int index, int button, bool down) {
  uint8_t& v = pads_[index].sample.buttons[button];
  if (v == (down ? 1 : 0)) return;
  v = down ? 1 : 0;
  NoteChange(index, PAD_CONTROL_BUTTON, button, v);
}

void FakeBackend::SetPadHat(int index, int hat, uint8_t bits) {
  uint8_t& v = pads_[index].sample.hats[hat];
  if (v == bits) return;
  v = bits;
  NoteChange(index, PAD_CONTROL_HAT, hat, bits);
}

int FakeBackend::PadTakeChanges(int id, PadChange* out, int max, bool* lost) {
  // Cleared first, so that the early returns below also leave it set; Take overwrites it.
  if (lost) *lost = false;
  if (id < 0 || id >= static_cast<int>(deviceOfId_.size())) return 0;
  SyncPads();
  uint32_t instance = table_.Reading(id);
  if (instance == 0) return 0;
  Pad* reading = nullptr;
  for (Pad& d : pads_)
    if (d.plugged && d.info.instance == instance) reading = &d;
  if (!reading) return 0;
  Pad& p = *reading;
  // The first call only starts the keeping, so earlier changes show up in the sample alone.
  // Unplugging stops the queue, so a pad plugged back in needs such a first call again.
  if (!p.changes.Watching()) {
    p.changes.Watch();
    return 0;
  }
  return p.changes.Take(out, max, lost);
}

}  // namespace backend
