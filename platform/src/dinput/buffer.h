// buffer.h - a device's buffered changes (DIPROP_BUFFERSIZE, GetDeviceData), fed from the back-end's per-change pad events.
#pragma once

#include <dinput.h>

#include <deque>

#include "backend/backend.h"
#include "dinput/pad_mapping.h"

namespace platform {
namespace dinput {

// Buffers above this many changes are refused as more memory than a pad needs.
constexpr DWORD MAX_BUFFER_SIZE = 1u << 20;

// What a device needs to turn a pad's changes into records: the back-end
// and pad, the pad's layout, and the ranges set on the device.
struct PadView {
  backend::Backend* backend;
  int padId;
  bool gamepad;
  const AxisRange (*ranges)[AXIS_SLOT_COUNT];
};

// One device's buffer. Each change the back-end reports is applied to a copy
// of the pad's sample, the copy mapped to the joystick record as
// GetDeviceState maps it, and every member of the record that differs from
// the record before becomes one buffered change; the members one pad change
// moves (a trigger's axis and its button, say) share one sequence number.
// A back-end without per-change events gives states only: then the changes
// are those between one poll's sample and the next, at the poll's time.
class ChangeBuffer {
 public:
  DWORD Size() const { return size_; }
  // DIPROP_BUFFERSIZE: a DIPROPDWORD for the whole device. DIERR_ACQUIRED
  // while acquired; 0 turns buffering off and drops what was kept.
  HRESULT SetSize(LPCDIPROPHEADER header, bool acquired);
  // The device was acquired with this sample: whatever was kept or is still
  // waiting in the back-end belongs to before, and is dropped.
  void Start(const PadView& pad, const backend::PadSample& sample);
  // Takes in what the back-end has for the pad; sample is the pad's state as
  // just read, for a back-end that gives states only (null when there is none).
  void Collect(const PadView& pad, const backend::PadSample* sample);
  // GetDeviceData on an acquired device with a buffer.
  HRESULT Read(DWORD objectSize, LPDIDEVICEOBJECTDATA data, DWORD* inOut, DWORD flags);

 private:
  // Maps the shadow sample and buffers the members that moved, at that time.
  void Record(const PadView& pad, DWORD time);
  void Keep(const DIDEVICEOBJECTDATA& change);

  DWORD size_ = 0;
  bool overflowed_ = false;
  backend::PadSample shadow_{};
  DIJOYSTATE2 record_{};
  std::deque<DIDEVICEOBJECTDATA> kept_;
};

}  // namespace dinput
}  // namespace platform
