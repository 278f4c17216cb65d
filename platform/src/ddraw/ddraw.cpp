// ddraw.cpp - the DirectDraw object and its surfaces, on CPU pixel buffers.
#include <ddraw.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "com_object.h"
#include "ddraw/damage.h"
#include "gdi/gdi_internal.h"
#include "layer.h"
#include "pacing.h"

const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace {

// What the DirectDraw object and its surfaces share: the mode and the pacing.
struct Display {
  bool exclusive = false;
  int width = 0, height = 0;  // 0 until SetDisplayMode
  bool alive = true;          // false once the DirectDraw object is gone
  bool presented = false;     // the back-end has been shown a frame
};

class Surface final : public IDirectDrawSurface7, public gdi::Canvas {
 public:
  Surface(std::shared_ptr<Display> display, int width, int height, int bpp, DWORD caps)
      : display_(std::move(display)), width_(width), height_(height), bpp_(bpp), caps_(caps) {
    pitch_ = ((width * (bpp / 8)) + 3) & ~3;
    buf_.memory.assign(static_cast<size_t>(pitch_) * height, 0);
    buf_.uniformKnown = true;  // all zero
    // Room for the few surfaces a frame copies from, so that drawing a frame allocates nothing.
    sources_.reserve(8);
    dependents_.reserve(4);
    platform::LiveAdd(platform::Live::SURFACE, 1);
  }
  ~Surface() override {
    SettleDependents();  // what they skipped copying from here, they copy now
    DropSources();
    if (dc_) gdi::DeleteSurfaceDC(dc_);
    platform::LiveAdd(platform::Live::SURFACE, -1);
  }

  void Attach(Surface* back) { back_ = back; }

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // A complex primary takes its attached back buffer with it, whatever
      // references to that are still held.
      if (back_) delete back_;
      delete this;
    }
    return left;
  }

  HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
              LPDDBLTFX fx) override {
    if (HRESULT hr = Usable(); FAILED(hr)) return hr;
    RECT d = Whole();
    if (destRect) {
      if (!Inside(*destRect)) return DDERR_INVALIDRECT;
      d = *destRect;
    }
    if (flags & DDBLT_COLORFILL) {
      if (!fx) return DDERR_INVALIDPARAMS;
      Fill(d, fx->dwFillColor);
      return DD_OK;
    }
    auto* src = static_cast<Surface*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = src->Usable(); FAILED(hr)) return hr;
    if (src->bpp_ != bpp_) return DDERR_UNSUPPORTED;
    RECT s = src->Whole();
    if (sourceRect) {
      if (!src->Inside(*sourceRect)) return DDERR_INVALIDRECT;
      s = *sourceRect;
    }
    Copy(d, *src, s, (flags & DDBLT_KEYSRC) != 0);
    return DD_OK;
  }

  HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags) override {
    if (HRESULT hr = Usable(); FAILED(hr)) return hr;
    auto* src = static_cast<Surface*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = src->Usable(); FAILED(hr)) return hr;
    if (src->bpp_ != bpp_) return DDERR_UNSUPPORTED;
    RECT s = src->Whole();
    if (sourceRect) {
      if (!src->Inside(*sourceRect)) return DDERR_INVALIDRECT;
      s = *sourceRect;
    }
    // BltFast never clips: the whole rectangle must land on the surface.
    int64_t right = static_cast<int64_t>(x) + (s.right - s.left);
    int64_t bottom = static_cast<int64_t>(y) + (s.bottom - s.top);
    if (right > width_ || bottom > height_) return DDERR_INVALIDRECT;
    RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    Copy(d, *src, s, (flags & DDBLTFAST_SRCCOLORKEY) != 0);
    return DD_OK;
  }

  HRESULT Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) override {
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
    b->Present(reinterpret_cast<const uint32_t*>(buf_.memory.data()), width_, height_, pitch_ / 4, changes_,
               count);
    display_->presented = true;
    buf_.touchedSincePresent = false;
    return DD_OK;
  }

  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) override {
    if (!caps || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!back_ || (caps->dwCaps & ~static_cast<DWORD>(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) ||
        !(caps->dwCaps & DDSCAPS_BACKBUFFER))
      return DDERR_NOTFOUND;
    back_->AddRef();
    *out = back_;
    return DD_OK;
  }

  HRESULT GetDC(HDC* out) override {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HRESULT hr = Usable(); FAILED(hr)) return hr;
    if (dc_) return DDERR_DCALREADYCREATED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (platform::TakeFault(platform::Fault::SURFACE_GET_DC)) return DDERR_GENERIC;
    Written();
    dc_ = gdi::CreateSurfaceDC(gdi::PixelTarget{buf_.memory.data(), width_, height_, pitch_, bpp_, this});
    *out = dc_;
    return DD_OK;
  }

  HRESULT ReleaseDC(HDC dc) override {
    if (!dc_ || dc != dc_) return DDERR_INVALIDPARAMS;
    gdi::DeleteSurfaceDC(dc_);
    dc_ = nullptr;
    Written();  // a copy made from here on takes what the context drew
    return DD_OK;
  }

  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    Describe(desc);
    return DD_OK;
  }

  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    if (HRESULT hr = Usable(); FAILED(hr)) return hr;
    if (rect && !Inside(*rect)) return DDERR_INVALIDRECT;
    if (locked_ || dc_) return DDERR_SURFACEBUSY;
    if (platform::TakeFault(platform::Fault::SURFACE_LOCK_BUSY)) return DDERR_WASSTILLDRAWING;
    Settle();
    Describe(desc);
    uint8_t* p = buf_.memory.data();
    if (rect) p += static_cast<ptrdiff_t>(rect->top) * pitch_ + rect->left * (bpp_ / 8);
    desc->lpSurface = p;
    desc->dwFlags |= DDSD_LPSURFACE;
    locked_ = true;
    // Whatever the caller writes through the pointer is not seen.
    Written();
    buf_.uniformKnown = false;
    buf_.log->Forget();
    return DD_OK;
  }

  HRESULT Unlock(LPRECT) override {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    Written();
    return DD_OK;
  }

  HRESULT IsLost() override { return display_->alive ? DD_OK : DDERR_SURFACELOST; }
  // Our surfaces are plain memory and never lose it, except to their
  // DirectDraw object going away, which nothing restores.
  HRESULT Restore() override { return IsLost(); }

  HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override {
    if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    Written();  // a copy from here keyed the old way is another drawing now
    hasKey_ = key != nullptr;
    if (key) keyLow_ = key->dwColorSpaceLowValue, keyHigh_ = key->dwColorSpaceHighValue;
    return DD_OK;
  }

 private:
  // Where the new front differs from the frame presented before, which the
  // back now holds. -1 when not known, as for the first frame.
  int Changes(const Surface& previous) {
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

  HRESULT Usable() const {
    if (!display_->alive) return DDERR_SURFACELOST;
    return locked_ ? DDERR_SURFACEBUSY : DD_OK;
  }
  RECT Whole() const { return RECT{0, 0, width_, height_}; }
  bool Inside(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width_ &&
           r.bottom <= height_;
  }
  uint32_t Get(int x, int y) const {
    const uint8_t* row = buf_.memory.data() + static_cast<ptrdiff_t>(y) * pitch_;
    return bpp_ == 16 ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x];
  }

  void Fill(const RECT& r, uint32_t value) {
    Written();
    bool whole = r.left == 0 && r.top == 0 && r.right == width_ && r.bottom == height_;
    if (!whole) {
      ddraw::Drawing d;
      d.kind = ddraw::Drawing::FILL;
      d.box = r;
      d.a = value;
      if (!Skip(d)) FillRect(r, value);
      Record(d, r);
      return;
    }
    if (buf_.uniformKnown && buf_.uniform == value) {
      // Outside its damage the buffer has this colour already. A game that
      // clears every frame most likely draws again what the buffer shows:
      // the clear is put off, each drawing that repeats the old ones in
      // order is left out (see Skip), and the first that does not makes
      // the clear and the left-out drawings happen after all (Settle).
      if (pending_.on) {
        pending_.matched = 0;  // cleared again before anything was done for real
        DropSources();
      } else if (buf_.log->known && buf_.log->count > 0) {
        pending_.on = true;
        pending_.matched = 0;
        pending_.damage = buf_.damage;
        std::swap(pending_.log, buf_.log);  // the old frame's drawings, without copying them
      } else {
        for (int i = 0; i < buf_.damage.count; ++i) FillRect(buf_.damage.rects[i], value);
      }
    } else {
      EndPending();  // everything is overwritten: nothing put off matters any more
      FillRect(r, value);
    }
    buf_.uniformKnown = true;
    buf_.uniform = value;
    buf_.damage.Clear();
    buf_.log->Clear();
  }

  // What the buffer holds is drawn once more, exactly: counts it as drawn.
  void Record(const ddraw::Drawing& d, const RECT& box) {
    buf_.damage.Add(box.left, box.top, box.right, box.bottom, width_, height_);
    buf_.log->Add(d);
  }

  // Under a put-off clear: true when the drawing repeats the next of the
  // old frame's drawings, so that its pixels are there already; otherwise
  // the put-off work is done first and the drawing must be made.
  bool Skip(const ddraw::Drawing& d) {
    if (!pending_.on) return false;
    if (buf_.log->known && buf_.log->count < ddraw::DrawingLog::MAX && pending_.matched < pending_.log->count &&
        pending_.log->entries[pending_.matched] == d) {
      ++pending_.matched;
      if (d.kind == ddraw::Drawing::COPY) {
        // The source must keep these pixels until they are copied for real.
        auto* src = static_cast<Surface*>(const_cast<void*>(d.sourceSurface));
        if (std::find(sources_.begin(), sources_.end(), src) == sources_.end()) {
          sources_.push_back(src);
          src->dependents_.push_back(this);
        }
      }
      return true;
    }
    Settle();
    return false;
  }

  // The put-off clear and the drawings left out, done now: the pixels
  // become what was drawn.
  void Settle() override {
    if (!pending_.on) return;
    if (pending_.matched < pending_.log->count) {
      for (int i = 0; i < pending_.damage.count; ++i) FillRect(pending_.damage.rects[i], buf_.uniform);
      for (int i = 0; i < pending_.matched; ++i) Redraw(buf_.log->entries[i]);
    }  // else every old drawing was repeated: the pixels are right as they are
    EndPending();
  }

  void EndPending() {
    pending_.on = false;
    DropSources();
  }

  // Surfaces that left out copies from this one copy them now, before its
  // pixels change or go.
  void SettleDependents() {
    while (!dependents_.empty()) dependents_.back()->Settle();
  }

  void DropSources() {
    for (Surface* src : sources_) src->dependents_.erase(std::find(src->dependents_.begin(), src->dependents_.end(), this));
    sources_.clear();
  }

  gdi::PixelTarget Raw() { return gdi::PixelTarget(buf_.memory.data(), width_, height_, pitch_, bpp_); }

  void Redraw(const ddraw::Drawing& d) {
    switch (d.kind) {
      case ddraw::Drawing::FILL:
        FillRect(d.box, static_cast<uint32_t>(d.a));
        break;
      case ddraw::Drawing::COPY:
        CopyPixels(d.box, *static_cast<const Surface*>(d.sourceSurface), d.source, d.c != ddraw::Drawing::KEY_NONE);
        break;
      case ddraw::Drawing::TEXT:
        gdi::PaintText(Raw(), reinterpret_cast<const void*>(static_cast<uintptr_t>(d.a)),
                       static_cast<COLORREF>(d.b >> 32), static_cast<int>(d.b & 0xFFFFFFFFu), d.box.left, d.box.top,
                       d.text, d.textLength);
        break;
      case ddraw::Drawing::PIXEL:
        gdi::WritePixel(Raw(), d.box.left, d.box.top, static_cast<COLORREF>(d.a));
        break;
    }
  }

  // gdi::Canvas
  void Drawn(LONG left, LONG top, LONG right, LONG bottom) override {
    Written();
    Settle();
    buf_.damage.Add(left, top, right, bottom, width_, height_);
    buf_.log->Forget();
  }
  bool Drawn(LONG left, LONG top, LONG right, LONG bottom, const gdi::DrawnText& text) override {
    Written();
    ddraw::Drawing d;
    d.kind = ddraw::Drawing::TEXT;
    d.box = RECT{text.x, text.y, 0, 0};
    d.a = reinterpret_cast<uintptr_t>(text.face);
    d.b = static_cast<uint64_t>(text.colour) << 32 | static_cast<uint32_t>(text.bkMode);
    d.textLength = text.length;
    bool fits = text.length <= ddraw::Drawing::MAX_TEXT;
    if (fits) std::memcpy(d.text, text.text, static_cast<size_t>(text.length));
    bool skip = fits && Skip(d);
    if (!skip) Settle();
    Record(d, RECT{left, top, right, bottom});
    return skip;
  }
  bool Drawn(LONG left, LONG top, LONG right, LONG bottom, const gdi::DrawnPixel& pixel) override {
    Written();
    ddraw::Drawing d;
    d.kind = ddraw::Drawing::PIXEL;
    d.box = RECT{pixel.x, pixel.y, 0, 0};
    d.a = pixel.colour;
    bool skip = Skip(d);
    Record(d, RECT{left, top, right, bottom});
    return skip;
  }

  // Before every write: what others left out copying from here they copy
  // now, and copies from here from now on are other drawings.
  void Written() {
    SettleDependents();
    ++version_;
    if (caps_ & DDSCAPS_PRIMARYSURFACE) buf_.touchedSincePresent = true;
  }

  void FillRect(const RECT& r, uint32_t value) {
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint8_t* row = buf_.memory.data() + static_cast<ptrdiff_t>(y) * pitch_;
      if (bpp_ == 16)
        std::fill(reinterpret_cast<uint16_t*>(row) + r.left, reinterpret_cast<uint16_t*>(row) + r.right,
                  static_cast<uint16_t>(value));
      else
        std::fill(reinterpret_cast<uint32_t*>(row) + r.left, reinterpret_cast<uint32_t*>(row) + r.right, value);
    }
  }

  // Copies src's rectangle s onto d, scaling by nearest pixel when the sizes
  // differ, and skipping pixels within the source's colour key when keyed.
  void Copy(const RECT& d, Surface& src, const RECT& s, bool keyed) {
    Written();
    ddraw::Drawing drawing;
    drawing.kind = ddraw::Drawing::COPY;
    drawing.box = d;
    drawing.source = s;
    drawing.sourceSurface = &src;
    drawing.a = src.id_;
    drawing.b = src.version_;
    drawing.c = keyed && src.hasKey_ ? static_cast<uint64_t>(src.keyHigh_) << 32 | src.keyLow_ : ddraw::Drawing::KEY_NONE;
    if (&src == this) {
      // A copy within one surface depends on what it overwrites.
      Settle();
      Record(drawing, d);
      buf_.log->Forget();
    } else {
      if (Skip(drawing)) {
        Record(drawing, d);
        return;
      }
      src.Settle();
      Record(drawing, d);
    }
    CopyPixels(d, src, s, keyed);
  }

  void CopyPixels(const RECT& d, const Surface& src, const RECT& s, bool keyed) {
    bool useKey = keyed && src.hasKey_;
    int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    bool same = dw == sw && dh == sh;
    for (int row = 0; row < dh; ++row) {
      int sy = s.top + (same ? row : static_cast<int>(static_cast<int64_t>(row) * sh / dh));
      uint8_t* drow = buf_.memory.data() + static_cast<ptrdiff_t>(d.top + row) * pitch_;
      if (bpp_ == 32 && same) {
        // The common case, a sprite blit: straight 32-bit rows.
        uint32_t* out = reinterpret_cast<uint32_t*>(drow) + d.left;
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(src.buf_.memory.data() + static_cast<ptrdiff_t>(sy) * src.pitch_) + s.left;
        if (!useKey) {
          std::memcpy(out, in, sizeof(uint32_t) * static_cast<size_t>(dw));
          continue;
        }
        const uint32_t low = src.keyLow_, span = src.keyHigh_ - src.keyLow_;
        for (int col = 0; col < dw; ++col) {
          uint32_t v = in[col];
          out[col] = v - low <= span ? out[col] : v;
        }
        continue;
      }
      for (int col = 0; col < dw; ++col) {
        int sx = s.left + (same ? col : static_cast<int>(static_cast<int64_t>(col) * sw / dw));
        uint32_t v = src.Get(sx, sy);
        if (useKey && v >= src.keyLow_ && v <= src.keyHigh_) continue;
        if (bpp_ == 16)
          reinterpret_cast<uint16_t*>(drow)[d.left + col] = static_cast<uint16_t>(v);
        else
          reinterpret_cast<uint32_t*>(drow)[d.left + col] = v;
      }
    }
  }

  void Describe(LPDDSURFACEDESC2 desc) const {
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = pitch_;
    desc->ddsCaps.dwCaps = caps_;
    if (back_) desc->dwBackBufferCount = 1;
    if (hasKey_) {
      desc->dwFlags |= DDSD_CKSRCBLT;
      desc->ddckCKSrcBlt.dwColorSpaceLowValue = keyLow_;
      desc->ddckCKSrcBlt.dwColorSpaceHighValue = keyHigh_;
    }
    DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = static_cast<DWORD>(bpp_);
    if (bpp_ == 16) {
      pf.dwRBitMask = 0xF800, pf.dwGBitMask = 0x07E0, pf.dwBBitMask = 0x001F;
    } else {
      pf.dwRBitMask = 0xFF0000, pf.dwGBitMask = 0x00FF00, pf.dwBBitMask = 0x0000FF;
    }
  }

  std::shared_ptr<Display> display_;
  int width_, height_, bpp_, pitch_;
  DWORD caps_;
  // The pixels and what is known of them. A flip swaps whole buffers
  // between the front and the back.
  struct Buffer {
    std::vector<uint8_t> memory;
    // Every pixel outside damage is `uniform` when uniformKnown: then a
    // colour fill of that colour only has the damage to redo, and a flip
    // can tell the back-end where the frame differs from the last one.
    bool uniformKnown = false;
    uint32_t uniform = 0;
    ddraw::Damage damage;
    std::unique_ptr<ddraw::DrawingLog> log = std::make_unique<ddraw::DrawingLog>();  // what the damage holds, exactly
    bool touchedSincePresent = false;  // written after it was presented
  } buf_;
  // Which surface this is (never reused) and how often it was written: what
  // a copy from it puts down is known by the two.
  uint64_t id_ = ++lastId;
  uint64_t version_ = 0;
  static inline uint64_t lastId = 0;
  // A put-off clear: the frame the pixels still show, and how many of its
  // drawings the frame being drawn has repeated so far.
  struct Pending {
    bool on = false;
    int matched = 0;
    ddraw::Damage damage;
    std::unique_ptr<ddraw::DrawingLog> log = std::make_unique<ddraw::DrawingLog>();
  } pending_;
  std::vector<Surface*> sources_;     // whose pixels left-out copies still need
  std::vector<Surface*> dependents_;  // who left out copies from this one
  ULONG refs_ = 1;
  Surface* back_ = nullptr;  // the primary's attached back buffer
  backend::Rect changes_[ddraw::MAX_CHANGED];
  HDC dc_ = nullptr;
  bool locked_ = false;
  bool hasKey_ = false;
  uint32_t keyLow_ = 0, keyHigh_ = 0;
};

class DirectDraw final : public platform::ComObject<IDirectDraw7> {
 public:
  DirectDraw() : ComObject(IID_IDirectDraw7), display_(std::make_shared<Display>()) {
    platform::LiveAdd(platform::Live::COM_OBJECT, 1);
  }
  ~DirectDraw() override {
    display_->alive = false;
    platform::pacing::Stop();  // nothing is drawn any more: the message loop must not wait for frames
    platform::LiveAdd(platform::Live::COM_OBJECT, -1);
  }


  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    bool normal = (flags & DDSCL_NORMAL) != 0;
    // Exclusive and full screen go together, and exclude normal.
    if (exclusive != fullscreen || (normal && exclusive) || (!normal && !exclusive)) return DDERR_INVALIDPARAMS;
    if (exclusive && !IsWindow(window)) return DDERR_INVALIDPARAMS;
    display_->exclusive = exclusive;
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD, DWORD flags) override {
    if (!display_->exclusive) return DDERR_NOEXCLUSIVEMODE;
    if (bpp != 32 || flags != 0 || width == 0 || height == 0 || width > 4096 || height > 4096)
      return DDERR_INVALIDMODE;
    backend::Backend* b = platform::OpenBackend();
    if (!b || !b->SetMode(static_cast<int>(width), static_cast<int>(height))) return DDERR_INVALIDMODE;
    display_->width = static_cast<int>(width);
    display_->height = static_cast<int>(height);
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override { return DD_OK; }

  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* out, IUnknown* outer) override {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2) || outer || !(desc->dwFlags & DDSD_CAPS))
      return DDERR_INVALIDPARAMS;
    if (platform::TakeFault(platform::Fault::CREATE_SURFACE)) return DDERR_OUTOFMEMORY;
    DWORD caps = desc->ddsCaps.dwCaps;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
      if (display_->width == 0) return DDERR_NOEXCLUSIVEMODE;
      bool flipping = (caps & DDSCAPS_FLIP) != 0;
      DWORD backs = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? desc->dwBackBufferCount : 0;
      if (flipping != (backs > 0) || backs > 1 || (flipping && !(caps & DDSCAPS_COMPLEX))) return DDERR_INVALIDCAPS;
      auto* front = new Surface(display_, display_->width, display_->height, 32, caps | DDSCAPS_FRONTBUFFER);
      if (flipping)
        front->Attach(new Surface(display_, display_->width, display_->height, 32,
                                  (caps & ~static_cast<DWORD>(DDSCAPS_PRIMARYSURFACE | DDSCAPS_COMPLEX)) |
                                      DDSCAPS_BACKBUFFER));
      *out = front;
      return DD_OK;
    }
    if (!(caps & DDSCAPS_OFFSCREENPLAIN) || (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
      return DDERR_INVALIDPARAMS;
    if (desc->dwWidth == 0 || desc->dwHeight == 0) return DDERR_INVALIDPARAMS;
    if (desc->dwWidth > 16384 || desc->dwHeight > 16384) return DDERR_OUTOFMEMORY;
    int bpp = 32;
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
      bool rgb32 = pf.dwRGBBitCount == 32 && pf.dwRBitMask == 0xFF0000 && pf.dwGBitMask == 0xFF00 && pf.dwBBitMask == 0xFF;
      bool rgb565 = pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 && pf.dwBBitMask == 0x001F;
      if (!(pf.dwFlags & DDPF_RGB) || (!rgb32 && !rgb565)) return DDERR_INVALIDPIXELFORMAT;
      bpp = rgb565 ? 16 : 32;
    }
    *out = new Surface(display_, static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), bpp, caps);
    return DD_OK;
  }

  HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    std::memset(desc, 0, sizeof(*desc));
    desc->dwSize = sizeof(DDSURFACEDESC2);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(display_->width);
    desc->dwHeight = static_cast<DWORD>(display_->height);
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc->ddpfPixelFormat.dwRGBBitCount = 32;
    desc->ddpfPixelFormat.dwRBitMask = 0xFF0000;
    desc->ddpfPixelFormat.dwGBitMask = 0x00FF00;
    desc->ddpfPixelFormat.dwBBitMask = 0x0000FF;
    return DD_OK;
  }

 private:
  std::shared_ptr<Display> display_;
};

}  // namespace

HRESULT DirectDrawCreateEx(GUID* guid, LPVOID* out, REFIID iid, IUnknown* outer) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (guid || outer) return DDERR_INVALIDPARAMS;
  if (iid != IID_IDirectDraw7) return E_NOINTERFACE;
  if (!platform::OpenBackend()) return DDERR_GENERIC;
  *out = static_cast<IDirectDraw7*>(new DirectDraw);
  return DD_OK;
}
