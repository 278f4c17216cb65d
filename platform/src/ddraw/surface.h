// surface.h - a DirectDraw surface on a CPU pixel buffer, and what a DirectDraw object and its surfaces share.
//
// One class, its work in a file a job:
//   surface.cpp      the COM calls: what each accepts, refuses and reports
//   blit.cpp         colour fills and copies between surfaces
//   flip.cpp         the flip: pacing, swapping buffers, telling the back-end what changed
//   frame_cache.cpp  the frame cache: a put-off clear, and drawings left out while the
//                    frame being drawn repeats the one the buffer shows
#pragma once

#include <ddraw.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ddraw/damage.h"
#include "gdi/gdi_internal.h"

namespace platform::ddraw {

// What the DirectDraw object and its surfaces share.
struct Display {
  bool exclusive = false;
  int width = 0, height = 0;  // 0 until SetDisplayMode
  bool alive = true;          // false once the DirectDraw object is gone
  bool presented = false;     // the back-end has been shown a frame
};

class Surface final : public IDirectDrawSurface7, public gdi::Canvas {
 public:
  Surface(std::shared_ptr<Display> display, int width, int height, int bpp, DWORD caps);
  ~Surface() override;

  // Makes back the primary's attached back buffer.
  void Attach(Surface* back) { back_ = back; }

  // IDirectDrawSurface7 (surface.cpp, flip.cpp)
  HRESULT QueryInterface(REFIID, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;
  HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
  HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags) override;
  HRESULT Flip(LPDIRECTDRAWSURFACE7 targetOverride, DWORD flags) override;
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* out) override;
  HRESULT GetDC(HDC* out) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD, HANDLE) override;
  HRESULT Unlock(LPRECT) override;
  HRESULT IsLost() override { return display_->alive ? DD_OK : DDERR_SURFACELOST; }
  // Our surfaces are plain memory and never lose it, except to their
  // DirectDraw object going away, which nothing restores.
  HRESULT Restore() override { return IsLost(); }
  HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;

 private:
  // --- validation (surface.cpp)
  HRESULT Usable() const;
  RECT Whole() const { return RECT{0, 0, width_, height_}; }
  bool Inside(const RECT& r) const;
  void Describe(LPDDSURFACEDESC2 desc) const;

  // --- fills and copies (blit.cpp)
  // Sets the rectangle to the raw value, through the frame cache.
  void Fill(const RECT& r, uint32_t value);
  // Copies src's rectangle s onto d, scaling by nearest pixel when the
  // sizes differ, skipping pixels within the source's colour key when
  // keyed; through the frame cache.
  void Copy(const RECT& d, Surface& src, const RECT& s, bool keyed);
  // The pixel work alone.
  void FillRect(const RECT& r, uint32_t value);
  void CopyPixels(const RECT& d, const Surface& src, const RECT& s, bool keyed);

  // --- flip (flip.cpp)
  // Where the new front differs from the frame presented before, which the
  // back now holds; -1 when not known.
  int Changes(const Surface& previous);

  // --- the frame cache (frame_cache.cpp)
  // A fill of the whole surface.
  void Clear(uint32_t value);
  // Before every write: what others left out copying from here they copy
  // now, and copies from here from now on are other drawings.
  void Written();
  // The drawing is on the buffer (made or left out): counts it as drawn.
  void Record(const ddraw::Drawing& d, const RECT& box);
  // Under a put-off clear: true when the drawing repeats the next of the
  // old frame's drawings, so that its pixels are there already; otherwise
  // the put-off work is done first and the drawing must be made.
  bool Skip(const ddraw::Drawing& d);
  // What a Lock hands out is written unseen.
  void Unseen();
  void EndPending();
  void SettleDependents();
  void DropSources();
  void Redraw(const ddraw::Drawing& d);
  gdi::PixelTarget Raw() { return gdi::PixelTarget(buf_.memory.data(), width_, height_, pitch_, bpp_); }
  // gdi::Canvas
  void Settle() override;
  void Writing(LONG left, LONG top, LONG right, LONG bottom) override;
  bool Text(const RECT& box, const gdi::TextRun& run) override;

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

}  // namespace platform::ddraw
