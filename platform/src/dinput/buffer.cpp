// buffer.cpp - a device's buffered changes: DIPROP_BUFFERSIZE, GetDeviceData, overflow, peeking, sequence numbers.
#include "dinput/buffer.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace dinput {
namespace {

// One counter for every device, as DirectInput keeps; it may wrap.
DWORD gSequence = 0;

constexpr int TAKE_BATCH = 64;

// Whole milliseconds cut to 32 bits: 1999 microseconds gives 1, and the stamp wraps to 0 after
// about 49.7 days of the back-end's clock.
DWORD MsOf(uint64_t micros) { return static_cast<DWORD>(micros / 1000); }

// A change whose index is outside the sample's arrays is ignored, and any nonzero button value is
// stored as 1.
void Apply(const backend::PadChange& c, backend::PadSample* s) {
  switch (c.control) {
    case backend::PAD_CONTROL_AXIS:
      if (c.index >= 0 && c.index < backend::PAD_MAX_AXES) s->axes[c.index] = static_cast<int16_t>(c.value);
      break;
    case backend::PAD_CONTROL_BUTTON:
      if (c.index >= 0 && c.index < backend::PAD_MAX_BUTTONS) s->buttons[c.index] = c.value ? 1 : 0;
      break;
    case backend::PAD_CONTROL_HAT:
      if (c.index >= 0 && c.index < backend::PAD_MAX_HATS) s->hats[c.index] = static_cast<uint8_t>(c.value);
      break;
  }
}

}  // namespace

// Every check comes before the first assignment, so a refused call leaves the old size and the
// kept changes as they were.
HRESULT ChangeBuffer::SetSize(LPCDIPROPHEADER header, bool acquired) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwSize != sizeof(DIPROPDWORD))
    return DIERR_INVALIDPARAM;
  if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) return DIERR_INVALIDPARAM;
  if (acquired) return DIERR_ACQUIRED;
  DWORD size = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
  if (size > MAX_BUFFER_SIZE) return DIERR_OUTOFMEMORY;
  size_ = size;
  kept_.clear();
  overflowed_ = false;
  return DI_OK;
}

void ChangeBuffer::Start(const PadView& pad, const backend::PadSample& sample) {
  kept_.clear();
  overflowed_ = false;
  shadow_ = sample;
  // The sample at acquisition becomes the record to compare with, so a button already held then is
  // not reported as a change.
  MapPadSample(shadow_, pad.gamepad, *pad.ranges, &record_);
  if (size_ == 0 || !pad.backend) return;
  // The first ask starts the back-end keeping changes; later ones drop what
  // came before this acquisition.
  backend::PadChange drop[TAKE_BATCH];
  bool lost = false;
  // A full batch may have more behind it, so this asks again until one comes back short; a
  // negative count ends it too. What was lost here came before the acquisition, so lost is not
  // looked at.
  while (pad.backend->PadTakeChanges(pad.padId, drop, TAKE_BATCH, &lost) == TAKE_BATCH) {
  }
}

void ChangeBuffer::Collect(const PadView& pad, const backend::PadSample* sample) {
  if (size_ == 0 || !pad.backend) return;
  backend::PadChange batch[TAKE_BATCH];
  for (;;) {
    bool lost = false;
    int n = pad.backend->PadTakeChanges(pad.padId, batch, TAKE_BATCH, &lost);
    if (lost) overflowed_ = true;
    if (n < 0) {
      // States only: what moved between this poll's sample and the last.
      if (!sample) return;
      shadow_ = *sample;
      Record(pad, MsOf(pad.backend->NowMicros()));
      return;
    }
    for (int i = 0; i < n; ++i) {
      // Applied and recorded one by one: a button pressed and released within one batch would
      // otherwise leave the sample as it was and go unreported.
      Apply(batch[i], &shadow_);
      Record(pad, MsOf(batch[i].micros));
    }
    if (n < TAKE_BATCH) return;
  }
}

void ChangeBuffer::Record(const PadView& pad, DWORD time) {
  DIJOYSTATE2 now;
  MapPadSample(shadow_, pad.gamepad, *pad.ranges, &now);
  bool sequenced = false;
  DIDEVICEOBJECTDATA change{};
  change.dwTimeStamp = time;
  auto moved = [&](DWORD offset, DWORD value) {
    // The number is taken at the first member that moved, so a pad change that leaves the mapped
    // record the same uses none up.
    if (!sequenced) {
      change.dwSequence = ++gSequence;
      sequenced = true;
    }
    change.dwOfs = offset;
    change.dwData = value;
    Keep(change);
  };
  // In the record's own order: axes, POVs, buttons.
  const LONG* axesNow = &now.lX;
  const LONG* axesBefore = &record_.lX;
  for (int a = 0; a < AXIS_SLOT_COUNT; ++a)
    if (axesNow[a] != axesBefore[a]) moved(static_cast<DWORD>(a * sizeof(LONG)), static_cast<DWORD>(axesNow[a]));
  for (int p = 0; p < 4; ++p)
    if (now.rgdwPOV[p] != record_.rgdwPOV[p])
      moved(static_cast<DWORD>(offsetof(DIJOYSTATE2, rgdwPOV) + p * sizeof(DWORD)), now.rgdwPOV[p]);
  for (int b = 0; b < 128; ++b)
    if (now.rgbButtons[b] != record_.rgbButtons[b]) moved(DIJOFS_BUTTON(b), now.rgbButtons[b]);
  // Updated even when Keep dropped a change, so a lost change is not reported late with a wrong
  // time.
  record_ = now;
}

void ChangeBuffer::Keep(const DIDEVICEOBJECTDATA& change) {
  // A full buffer keeps what it has: the newer changes are the ones lost.
  if (kept_.size() >= size_) {
    overflowed_ = true;
    return;
  }
  kept_.push_back(change);
}

HRESULT ChangeBuffer::Read(DWORD objectSize, LPDIDEVICEOBJECTDATA data, DWORD* inOut, DWORD flags) {
  if (!inOut || objectSize != sizeof(DIDEVICEOBJECTDATA) || (flags & ~static_cast<DWORD>(DIGDD_PEEK)))
    return DIERR_INVALIDPARAM;
  if (size_ == 0) return DIERR_NOTBUFFERED;
  size_t n = std::min<size_t>(*inOut, kept_.size());
  // With null data nothing is copied, but the count is still returned and, without DIGDD_PEEK, the
  // entries are still removed. With 5 kept and room for 3, the oldest 3 go out and 2 stay.
  if (data) std::copy(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(n), data);
  *inOut = static_cast<DWORD>(n);
  // Taken before the flag is cleared below: an overflow is reported by each peek and by the first
  // removing read, then forgotten.
  HRESULT hr = overflowed_ ? DI_BUFFEROVERFLOW : DI_OK;
  if (!(flags & DIGDD_PEEK)) {
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(n));
    overflowed_ = false;
  }
  return hr;
}

}  // namespace dinput
}  // namespace platform
