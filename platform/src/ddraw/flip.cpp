// flip.cpp - Flip: paced to the display's refresh, the buffers swapped, the back-end told what changed.
#include <algorithm>

#include "ddraw/surface.h"
#include "layer.h"
#include "pacing.h"

namespace platform::ddraw {

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) {
  if (!(caps_ & DDSCAPS_PRIMARYSURFACE) || !back_) return DDERR_NOTFLIPPABLE;
  if (targetOverride && targetOverride != back_) return DDERR_INVALIDPARAMS;
  if (HRESULT hr = Usable(); FAILED(hr)) return hr;
  if (HRESULT hr = back_->Usable(); FAILED(hr)) return hr;
  if (dc_ || back_->dc_) return DDERR_SURFACEBUSY;
  backend::Backend* b = platform::OpenBackend();
  if (!b) return DDERR_SURFACELOST;
  if (!b->PresentWaitsForRefresh()) {
    // Pace to the display's refresh (see pacing.h): a flip before its
    // time either sleeps until it (DDFLIP_WAIT) or is refused, as a busy
    // display would refuse it.
    uint64_t period = 1000000 / static_cast<uint64_t>(std::max(1, b->RefreshHz()));
    uint64_t now = b->NowMicros();
    uint64_t at = platform::pacing::ShowTime(now, period);
    if (at > now) {
      if (!(flags & DDFLIP_WAIT)) return DDERR_WASSTILLDRAWING;
      b->WaitUntil(at);
      now = b->NowMicros();
    }
    platform::pacing::Shown(now, period);
  }
  // Both buffers change hands: whatever was put off on either is done,
  // and what others skipped copying from either they copy now.
  back_->SettleDependents();
  SettleDependents();
  back_->Settle();
  Settle();
  ++version_;
  ++back_->version_;
  std::swap(buf_, back_->buf_);
  int count = Changes(*back_);
  b->Present(reinterpret_cast<const uint32_t*>(buf_.memory.data()), width_, height_, pitch_ / 4, changes_, count);
  display_->presented = true;
  buf_.touchedSincePresent = false;
  return DD_OK;
}

int Surface::Changes(const Surface& previous) {
  const Buffer& now = buf_;
  const Buffer& before = previous.buf_;
  if (!display_->presented || before.touchedSincePresent || !now.uniformKnown || !before.uniformKnown ||
      now.uniform != before.uniform)
    return -1;
  // The same drawings in the same order on the same colour: the same
  // picture, without comparing a pixel.
  if (now.log->SameAs(*before.log)) return 0;
  return ddraw::ChangedRects(now.memory.data(), now.damage, before.memory.data(), before.damage, pitch_, bpp_ / 8,
                             changes_);
}

}  // namespace platform::ddraw
