// ddraw_conformance.cpp - DirectDraw 7 as the game relies on it, on our layer and on Windows: modes, the flipping chain, surfaces, blits, locks and device contexts.
#include <windows.h>
#include <ddraw.h>
#include <mmsystem.h>

#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include "check.h"

namespace {

using conformance::Case;

// Drives DirectDraw 7 through a fixed sequence of calls and compares the result codes, the surface
// descriptions and the pixels with expected values; differences known for one implementation are
// named at the check concerned. ConformanceMain makes one window and passes it, or one exclusive
// full-screen DirectDraw object, through the tests. Order matters: Modes must leave 640 x 480 at
// 32 bits, because the later tests create surfaces in the display's format and expect that depth.
// Pixels are read back through Locked, mostly by Mismatches, so every device context and earlier
// lock has to be given back first.
const GUID SOME_OTHER_IID = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Makes a popup covering the whole screen, which the exclusive tests later use as their device
// window. Returns null when the window cannot be created; the caller destroys it.
HWND MakeWindow() {
  WNDCLASSEXA wc;
  memset(&wc, 0, sizeof(wc));
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "DirectDrawConformance";
  RegisterClassExA(&wc);
  HWND w = CreateWindowExA(0, "DirectDrawConformance", "DirectDraw", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, wc.hInstance, nullptr);
  if (w) ShowWindow(w, SW_SHOWDEFAULT);
  return w;
}

// Empties the thread's message queue without blocking, so window messages caused by a mode or
// focus change reach PlainProc. Keyboard messages are not translated, since nothing here reads
// characters.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Returns null on failure; otherwise the caller owns one reference. It serves both the shared
// object and the short-lived ones in Creation and ReleaseOrder.
IDirectDraw7* CreateDirectDraw() {
  void* object = nullptr;
  if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) != DD_OK) return nullptr;
  return static_cast<IDirectDraw7*>(object);
}

// Gives a cleared description with dwSize set, which DirectDraw demands before it reads or fills
// one. Pass the DDSD_ flags of the fields about to be set, or 0 when the call is to fill the
// structure in.
DDSURFACEDESC2 Describe(DWORD flags) {
  DDSURFACEDESC2 d;
  memset(&d, 0, sizeof(d));
  d.dwSize = sizeof(d);
  d.dwFlags = flags;
  return d;
}

// The masks say which bits of a raw pixel hold each channel. The bit count alone does not settle
// the format: 565 and 555 are both 16 bits and differ in their masks.
DDPIXELFORMAT Format(DWORD bits, DWORD r, DWORD g, DWORD b) {
  DDPIXELFORMAT f;
  memset(&f, 0, sizeof(f));
  f.dwSize = sizeof(f);
  f.dwFlags = DDPF_RGB;
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  return f;
}
const DDPIXELFORMAT RGB565 = Format(16, 0xF800, 0x07E0, 0x001F);

// An offscreen plain surface; with a pixel format when one is given.
HRESULT CreateOffscreen(IDirectDraw7* dd, DWORD w, DWORD h, const DDPIXELFORMAT* format,
                        IDirectDrawSurface7** out) {
  // The flags tell DirectDraw which fields to read. Without DDSD_PIXELFORMAT the surface takes the
  // display's format, so a null `format` means 32 bits per pixel only while the display mode is a
  // 32-bit one.
  DDSURFACEDESC2 d = Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0));
  d.dwWidth = w;
  d.dwHeight = h;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  if (format) d.ddpfPixelFormat = *format;
  *out = nullptr;
  return dd->CreateSurface(&d, out, nullptr);
}

// `value` is a raw pixel in the surface's own format, not a COLORREF: 0xF800 is red on an RGB 565
// surface, while red on a 32-bit one is 0xFF0000. A null `rect` fills the whole surface.
HRESULT Fill(IDirectDrawSurface7* s, DWORD value, RECT* rect = nullptr) {
  DDBLTFX fx;
  memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = value;
  return s->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// A locked surface's pixels, read as 32 or 16 bits each.
struct Locked {
  // Held without a reference of its own, so the surface must outlive this object; the destructor
  // still calls it.
  IDirectDrawSurface7* surface;
  DDSURFACEDESC2 desc;
  // False when Lock failed. The description then has no usable memory, so callers test this before
  // At or Set.
  bool ok;
  // Members are initialised in the order declared, so `desc` already carries its size when the
  // body passes it to Lock. A null rectangle locks the whole surface, which lets At and Set take
  // surface coordinates.
  explicit Locked(IDirectDrawSurface7* s) : surface(s), desc(Describe(0)) {
    ok = s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_SURFACEMEMORYPTR, nullptr) == DD_OK;
  }
  // The lock lasts as long as the object's scope. That is why the tests put it in a block of its
  // own before a blit, a GetDC or a second Locked on the same surface.
  ~Locked() {
    if (ok) surface->Unlock(nullptr);
  }
  uint32_t At(int x, int y) const {
    // Rows are lPitch bytes apart, which may be more than the width times the pixel size, so the
    // row is found in bytes before the pixel is indexed.
    const unsigned char* row = static_cast<const unsigned char*>(desc.lpSurface) + y * desc.lPitch;
    if (desc.ddpfPixelFormat.dwRGBBitCount == 16) return reinterpret_cast<const uint16_t*>(row)[x];
    // The top byte of a 32-bit RGB pixel carries no colour and may hold anything, so it is cleared
    // before comparing. The 16-bit path returns the raw value whole.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  // `v` is stored raw, with no conversion between formats. A 16-bit surface keeps its low 16 bits,
  // and neither coordinate is checked against the surface's size.
  void Set(int x, int y, uint32_t v) {
    unsigned char* row = static_cast<unsigned char*>(desc.lpSurface) + y * desc.lPitch;
    if (desc.ddpfPixelFormat.dwRGBBitCount == 16)
      reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
    else
      reinterpret_cast<uint32_t*>(row)[x] = v;
  }
};

// The pixels of a surface that differ from what `expected` gives.
template <typename Expected>
int Mismatches(IDirectDrawSurface7* s, int w, int h, Expected expected) {
  Locked l(s);
  // A failed lock gives -1 rather than 0, so a caller comparing with 0 fails instead of taking an
  // unread surface for a match.
  if (!l.ok) return -1;
  int wrong = 0;
  // `expected` is called exactly once for each pixel, row by row. SpriteChain relies on this when
  // it counts keyed pixels inside its lambda.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) wrong += l.At(x, y) != expected(x, y);
  return wrong;
}

void Creation(HWND window) {
  Case("DirectDrawCreateEx");
  void* object = nullptr;
  CHECK(FAILED(DirectDrawCreateEx(nullptr, &object, SOME_OTHER_IID, nullptr)));
  // DirectDrawCreateEx takes a pointer to a non-const GUID, hence the copy.
  GUID noSuchDevice = SOME_OTHER_IID;
  object = nullptr;
  CHECK_DIVERGES(WINE, FAILED(DirectDrawCreateEx(&noSuchDevice, &object, IID_IDirectDraw7, nullptr)),
                 "Wine 8 gives the default device for a device GUID it does not know");
  // An implementation that falls back to the default device has handed out a real object, and its
  // reference must be dropped here.
  if (object) static_cast<IDirectDraw7*>(object)->Release();
  IDirectDraw7* dd = CreateDirectDraw();
  if (!CHECK(dd != nullptr)) return;

  // The exclusive and full-screen flags are valid only together, and then need a window; each of
  // the first three rows breaks one of these rules. The normal level comes last so that the
  // SetDisplayMode check after the loop runs on an object that has a valid level but is not
  // exclusive.
  struct Level {
    const char* name;
    bool withWindow;
    DWORD flags;
    bool ok;
  } levels[] = {
      {"exclusive without full screen", true, DDSCL_EXCLUSIVE, false},
      {"full screen without exclusive", true, DDSCL_FULLSCREEN, false},
      {"exclusive full screen without a window", false, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, false},
      {"normal", true, DDSCL_NORMAL, true},
  };
  for (const Level& l : levels) {
    Case("SetCooperativeLevel: %s", l.name);
    HRESULT hr = dd->SetCooperativeLevel(l.withWindow ? window : nullptr, l.flags);
    CHECK_EQ(SUCCEEDED(hr), l.ok);
    if (!l.ok) CHECK_EQ(hr, DDERR_INVALIDPARAMS);
  }
  Case("SetDisplayMode without exclusive mode");
  HRESULT hr = dd->SetDisplayMode(640, 480, 32, 0, 0);
  CHECK_DIVERGES(OURS, SUCCEEDED(hr), "ours changes the mode only in exclusive mode");
  CHECK_ON(OURS, hr == DDERR_NOEXCLUSIVEMODE);
  dd->Release();
  Case("");
}

// Leaves the display at 640 x 480 with 32 bits per pixel, which the checks at the end confirm. A
// new row belongs before the last one, or those checks and the tests that follow will meet another
// mode.
void Modes(IDirectDraw7* dd) {
  struct Mode {
    DWORD w, h, bpp;
    bool ok;
    // A mask of implementations, 0 when all are expected to answer `ok`.
    unsigned differs;  // who answers otherwise, and why
    const char* why;
    // Compared on ours for every row, not just where `differs` names ours, so it must be filled in
    // throughout. The 7-bit row is marked for Wine, for example, yet ours must still answer
    // DDERR_INVALIDMODE there.
    HRESULT ours;      // what ours answers where it differs
  } modes[] = {
      {640, 480, 32, true, 0, "", DD_OK},
      {640, 480, 16, true, conformance::OURS, "ours offers only 32 bits per pixel", DDERR_INVALIDMODE},
      {640, 480, 7, false, conformance::WINE, "Wine 8 takes a depth that no mode has", DDERR_INVALIDMODE},
      {1024, 768, 32, false, conformance::OURS,
       "ours takes other sizes at 32 bits per pixel and scales the picture to the screen", DD_OK},
      {640, 480, 32, true, 0, "", DD_OK},  // back to the game's mode
  };
  for (const Mode& m : modes) {
    Case("SetDisplayMode(%lu, %lu, %lu)", static_cast<unsigned long>(m.w), static_cast<unsigned long>(m.h),
         static_cast<unsigned long>(m.bpp));
    // A refresh rate of 0 leaves the choice of rate to the driver.
    HRESULT hr = dd->SetDisplayMode(m.w, m.h, m.bpp, 0, 0);
    CHECK_EQ_DIVERGES(m.differs, SUCCEEDED(hr), m.ok, m.why);
    CHECK_ON(OURS, hr == m.ours);
  }
  Case("GetDisplayMode");
  DDSURFACEDESC2 d = Describe(0);
  CHECK_EQ(dd->GetDisplayMode(&d), DD_OK);
  CHECK_EQ(d.dwWidth, 640u);
  CHECK_EQ(d.dwHeight, 480u);
  CHECK_EQ(d.ddpfPixelFormat.dwRGBBitCount, 32u);
  CHECK(d.ddpfPixelFormat.dwRBitMask == 0xFF0000 && d.ddpfPixelFormat.dwGBitMask == 0x00FF00 &&
        d.ddpfPixelFormat.dwBBitMask == 0x0000FF);
  Case("");
}

void FlippingChain(IDirectDraw7* dd) {
  Case("primary with a back buffer");
  // No width, height or format is given, because a primary surface takes them from the display
  // mode. Both members of the chain are therefore expected at 640 x 480 and 32 bits.
  DDSURFACEDESC2 d = Describe(DDSD_CAPS | DDSD_BACKBUFFERCOUNT);
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  d.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  if (!CHECK_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK)) return;
  DDSCAPS2 caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  // GetAttachedSurface adds a reference to the surface it returns, so `back` has to be released
  // separately before the primary's count can reach 0.
  if (!CHECK_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK)) return;
  for (IDirectDrawSurface7* s : {primary, back}) {
    DDSURFACEDESC2 got = Describe(0);
    CHECK_EQ(s->GetSurfaceDesc(&got), DD_OK);
    CHECK_EQ(got.dwWidth, 640u);
    CHECK_EQ(got.dwHeight, 480u);
    CHECK_EQ(got.ddpfPixelFormat.dwRGBBitCount, 32u);
    CHECK((got.ddsCaps.dwCaps & DDSCAPS_FLIP) != 0);
  }
  DDSURFACEDESC2 got = Describe(0);
  back->GetSurfaceDesc(&got);
  CHECK((got.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER) != 0);
  primary->GetSurfaceDesc(&got);
  CHECK((got.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0);
  // No surface in the chain is an offscreen plain one, so the search must report that nothing was
  // found rather than return the nearest match.
  caps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface7* none = nullptr;
  CHECK_EQ(primary->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);

  Case("Flip");
  // Two different colours make the exchange visible. Flip swaps the memory behind the surfaces and
  // leaves the interface pointers in their roles: `primary` then reads 0x445566 and `back` reads
  // 0x112233.
  CHECK_EQ(Fill(primary, 0x112233), DD_OK);
  CHECK_EQ(Fill(back, 0x445566), DD_OK);
  CHECK_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // The picture drawn in the back buffer is in front; the old front is drawn on next.
  CHECK_EQ(Mismatches(primary, 640, 480, [](int, int) { return 0x445566u; }), 0);
  CHECK_EQ(Mismatches(back, 640, 480, [](int, int) { return 0x112233u; }), 0);
  HRESULT hr = DD_OK;
  // A flip without DDFLIP_WAIT may be accepted or refused as still drawing, depending on timing.
  // After a refusal a waiting flip goes in and the attempt is repeated, up to ten times; any other
  // error ends the loop and fails the check below.
  for (int i = 0; i < 10; ++i) {
    hr = primary->Flip(nullptr, 0);  // may be too early for the next refresh
    if (hr != DDERR_WASSTILLDRAWING) break;
    primary->Flip(nullptr, DDFLIP_WAIT);
  }
  CHECK(hr == DD_OK || hr == DDERR_WASSTILLDRAWING);

  Case("Flip with a device context out");
  HDC dc = nullptr;
  if (CHECK_EQ(back->GetDC(&dc), DD_OK)) {
    // The context refers to the back buffer's memory, so exchanging that memory while the context
    // is out must be refused. ReleaseDC then leaves the chain usable for the cases that follow.
    CHECK_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    back->ReleaseDC(dc);
  }

  Case("Flip of a surface that is not a primary");
  IDirectDrawSurface7* plain = nullptr;
  if (CHECK_EQ(CreateOffscreen(dd, 8, 8, nullptr, &plain), DD_OK)) {
    CHECK(FAILED(plain->Flip(nullptr, DDFLIP_WAIT)));
    plain->Release();
  }

  Case("releasing the primary takes its back buffer");
  back->Release();  // the reference GetAttachedSurface gave
  // The back buffer was created as part of the primary and goes with it, so neither pointer may be
  // used after this. A count above 0 would mean that a reference was left behind earlier in this
  // test.
  CHECK_EQ(primary->Release(), 0u);
  Case("");
}

// Runs the same checks on a surface in the display's format and on one in RGB 565. The odd width
// is deliberate in its effect: a 16-bit row holds 13 * 2 = 26 bytes, which is no multiple of four,
// so code that ignores the pitch is likely to be caught.
void Surfaces(IDirectDraw7* dd) {
  struct Shape {
    const char* name;
    const DDPIXELFORMAT* format;
    DWORD bits, r, g, b;
  } shapes[] = {
      {"display format", nullptr, 32, 0xFF0000, 0x00FF00, 0x0000FF},
      {"RGB 565", &RGB565, 16, 0xF800, 0x07E0, 0x001F},
  };
  for (const Shape& s : shapes) {
    Case("offscreen surface, %s", s.name);
    IDirectDrawSurface7* surface = nullptr;
    if (!CHECK_EQ(CreateOffscreen(dd, 13, 7, s.format, &surface), DD_OK)) continue;
    DDSURFACEDESC2 d = Describe(0);
    CHECK_EQ(surface->GetSurfaceDesc(&d), DD_OK);
    CHECK_EQ(d.dwWidth, 13u);
    CHECK_EQ(d.dwHeight, 7u);
    CHECK_EQ(d.ddpfPixelFormat.dwRGBBitCount, s.bits);
    CHECK_EQ(d.ddpfPixelFormat.dwRBitMask, s.r);
    CHECK_EQ(d.ddpfPixelFormat.dwGBitMask, s.g);
    CHECK_EQ(d.ddpfPixelFormat.dwBBitMask, s.b);
    CHECK((d.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN) != 0);
    CHECK_EQ(surface->IsLost(), DD_OK);
    CHECK_EQ(surface->Restore(), DD_OK);  // nothing to regain

    Case("Lock, %s", s.name);
    const DWORD bytes = s.bits / 8;
    {
      // The block ends the lock before Mismatches takes its own.
      Locked l(surface);
      if (CHECK(l.ok)) {
        CHECK(l.desc.lpSurface != nullptr);
        CHECK(l.desc.lPitch >= static_cast<LONG>(13 * bytes));
        CHECK_EQ(l.desc.dwWidth, 13u);
        CHECK_EQ(l.desc.dwHeight, 7u);
        CHECK_EQ(l.desc.ddpfPixelFormat.dwRGBBitCount, s.bits);
        // Gives every pixel its own value, since y stays below 16: (3, 2) holds 50 and the
        // largest, at (12, 6), is 198. All of them fit in 16 bits, so one formula serves both
        // formats.
        for (int y = 0; y < 7; ++y)
          for (int x = 0; x < 13; ++x) l.Set(x, y, static_cast<uint32_t>(x * 16 + y));
      }
    }
    CHECK_EQ(Mismatches(surface, 13, 7, [](int x, int y) { return static_cast<uint32_t>(x * 16 + y); }), 0);
    // The lock inside Mismatches has already been released, so one more Unlock must find nothing
    // to undo.
    CHECK_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
    // Right and bottom are exclusive: the rectangle covers x 3 to 5 and y 2 to 4.
    RECT part = {3, 2, 6, 5};
    DDSURFACEDESC2 pd = Describe(0);
    if (CHECK_EQ(surface->Lock(&part, &pd, DDLOCK_WAIT, nullptr), DD_OK)) {
      // The memory handed out starts at the rectangle's top left.
      const unsigned char* p = static_cast<const unsigned char*>(pd.lpSurface);
      // Pixel (3, 2) was written as 3 * 16 + 2 = 50. The 32-bit read needs no mask because Set
      // stored the whole word, top byte included.
      uint32_t first = bytes == 2 ? *reinterpret_cast<const uint16_t*>(p) : *reinterpret_cast<const uint32_t*>(p);
      CHECK_EQ(first, static_cast<uint32_t>(3 * 16 + 2));
      surface->Unlock(&part);
    }

    Case("colour fill, %s", s.name);
    // Raw values in each format. The 16-bit pair is magenta, with red and blue full, and pure
    // green.
    const uint32_t whole = bytes == 2 ? 0xF81F : 0x123456, inside = bytes == 2 ? 0x07E0 : 0xABCDEF;
    CHECK_EQ(Fill(surface, whole), DD_OK);
    // Covers x 2 to 8 and y 1 to 3, so the lambda below uses the same half-open bounds.
    RECT r = {2, 1, 9, 4};
    CHECK_EQ(Fill(surface, inside, &r), DD_OK);
    CHECK_EQ(Mismatches(surface, 13, 7, [&](int x, int y) {
               return x >= 2 && x < 9 && y >= 1 && y < 4 ? inside : whole;
             }),
             0);
    // The right edge, 14, lies past the width of 13. A fill is refused in that case, not clipped
    // to the surface.
    RECT outside = {10, 0, 14, 2};
    CHECK_EQ(Fill(surface, inside, &outside), DDERR_INVALIDRECT);

    Case("GetDC, %s", s.name);
    HDC dc = nullptr;
    if (CHECK_EQ(surface->GetDC(&dc), DD_OK)) {
      HDC second = nullptr;
      CHECK_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
      // GDI converts to the surface's format and back.
      COLORREF set = SetPixel(dc, 4, 3, RGB(0x12, 0x34, 0x56));
      // RGB 565 drops low bits, and reading back widens each channel by repeating its top bits.
      // Red 0x12 becomes 2 of 31 and returns as 0x10; green 0x34 becomes 13 of 63 and returns
      // unchanged; blue 0x56 becomes 10 of 31 and returns as 0x52.
      COLORREF expected = bytes == 2 ? RGB(0x10, 0x34, 0x52) : RGB(0x12, 0x34, 0x56);
      CHECK_EQ(set, expected);
      CHECK_EQ(GetPixel(dc, 4, 3), expected);
      // Pixel (0, 0) lies outside the inner fill, so it still holds `whole`, here seen as GDI
      // converts it.
      CHECK_EQ(GetPixel(dc, 0, 0), bytes == 2 ? RGB(0xFF, 0x00, 0xFF) : RGB(0x12, 0x34, 0x56));
      // The refusal must also leave the real context out, which the successful ReleaseDC that
      // follows shows.
      CHECK(FAILED(surface->ReleaseDC(reinterpret_cast<HDC>(0x1234))));  // not its context
      CHECK_EQ(surface->ReleaseDC(dc), DD_OK);
      CHECK(FAILED(surface->ReleaseDC(dc)));  // not out any more
      Locked l(surface);
      // The 16-bit raw value packs the reduced channels: 2 << 11 | 13 << 5 | 10 is 0x11AA.
      if (CHECK(l.ok)) CHECK_EQ(l.At(4, 3), bytes == 2 ? 0x11AAu : 0x123456u);
    }
    surface->Release();
  }

  Case("Lock and GetDC together");
  IDirectDrawSurface7* surface = nullptr;
  if (CHECK_EQ(CreateOffscreen(dd, 8, 8, nullptr, &surface), DD_OK)) {
    DDSURFACEDESC2 d = Describe(0);
    HDC dc = nullptr;
    if (CHECK_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK)) {
      // Tests a context asked for during a lock; the block after this one tests the reverse, a
      // lock asked for while a context is out. Any context granted here is given back before
      // Unlock, so the second half starts with the surface free.
      HRESULT hr = surface->GetDC(&dc);
      CHECK_DIVERGES(OURS, hr == DD_OK, "ours answers DDERR_SURFACEBUSY to GetDC while the surface is locked");
      CHECK_ON(OURS, hr == DDERR_SURFACEBUSY);
      if (hr == DD_OK) surface->ReleaseDC(dc);
      surface->Unlock(nullptr);
    }
    if (CHECK_EQ(surface->GetDC(&dc), DD_OK)) {
      CHECK(FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr)));
      surface->ReleaseDC(dc);
    }
    surface->Release();
  }

  Case("unsupported pixel format");
  // The same 16 bits as RGB 565 but with five bits of green, so an implementation that looks only
  // at the bit count would accept it by mistake.
  DDPIXELFORMAT rgb555 = Format(16, 0x7C00, 0x03E0, 0x001F);
  IDirectDrawSurface7* other = nullptr;
  HRESULT hr = CreateOffscreen(dd, 8, 8, &rgb555, &other);
  CHECK_DIVERGES(OURS, hr == DD_OK, "ours makes offscreen surfaces of 32-bit RGB and 16-bit RGB 565 only");
  CHECK_ON(OURS, hr == DDERR_INVALIDPIXELFORMAT);
  if (other) other->Release();
  Case("");
}

void Blits(IDirectDraw7* dd) {
  IDirectDrawSurface7 *dest = nullptr, *sprite = nullptr;
  if (!CHECK_EQ(CreateOffscreen(dd, 16, 12, nullptr, &dest), DD_OK) ||
      !CHECK_EQ(CreateOffscreen(dd, 4, 3, nullptr, &sprite), DD_OK))
    return;
  // FIELD equals neither the key nor any of the sprite's colours, so a destination pixel shows
  // whether it was drawn on.
  const uint32_t KEY = 0xFFFFFF, FIELD = 0x102030;
  // The sprite: its key colour on the diagonal, a colour of its own elsewhere.
  auto spritePixel = [](int x, int y) { return x == y ? 0xFFFFFFu : static_cast<uint32_t>(0x400000 + x * 0x100 + y); };
  {
    // Fills in the pattern and unlocks at the end of the block, before the sprite is used as a
    // source. Pixels (0, 0), (1, 1) and (2, 2) hold the key; (3, 2), for example, holds 0x400302.
    Locked l(sprite);
    if (!CHECK(l.ok)) return;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) l.Set(x, y, spritePixel(x, y));
  }
  // Low and high are equal, so the key is a single colour. It stays set on the sprite for the rest
  // of the function, and the unkeyed blits check that it has no effect unless their flags ask for
  // it.
  DDCOLORKEY key = {KEY, KEY};
  CHECK_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

  // The sprite is 4 x 3 and the destination 16 x 12, so (12, 9) is the last place it fits. At x =
  // 13 it would end at 17, at y = 10 it would end at 13, and BltFast refuses both instead of
  // clipping. The last row's source ends at 6 in a sprite 4 wide.
  struct Fast {
    const char* name;
    DWORD x, y;
    RECT source;  // right 0: the whole sprite
    DWORD flags;
    HRESULT result;
  } fasts[] = {
      {"keyed", 5, 6, {0, 0, 0, 0}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT, DD_OK},
      {"not keyed", 5, 6, {0, 0, 0, 0}, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT, DD_OK},
      {"part of the sprite", 0, 0, {1, 1, 4, 3}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT, DD_OK},
      {"to the last place it fits", 12, 9, {0, 0, 0, 0}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT, DD_OK},
      {"one pixel past the right edge", 13, 0, {0, 0, 0, 0}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT,
       DDERR_INVALIDRECT},
      {"one pixel past the bottom", 0, 10, {0, 0, 0, 0}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT, DDERR_INVALIDRECT},
      {"source rectangle outside the sprite", 0, 0, {2, 0, 6, 3}, DDBLTFAST_WAIT, DDERR_INVALIDRECT},
  };
  for (const Fast& f : fasts) {
    Case("BltFast: %s", f.name);
    // A fresh field for each case keeps earlier drawing out of the comparison, and a refused blit
    // must leave it entirely unchanged.
    Fill(dest, FIELD);
    RECT source = f.source;
    bool whole = source.right == 0;
    if (whole) source = RECT{0, 0, 4, 3};
    // A whole sprite is passed as a null source; the local rectangle still holds its bounds for
    // the comparison below.
    CHECK_EQ(dest->BltFast(f.x, f.y, sprite, whole ? nullptr : &source, f.flags), f.result);
    bool keyed = (f.flags & DDBLTFAST_SRCCOLORKEY) != 0, drawn = f.result == DD_OK;
    CHECK_EQ(Mismatches(dest, 16, 12, [&](int x, int y) {
               // Maps a destination pixel back to the sprite pixel it came from. For the partial
               // case, (0, 0) comes from sprite (1, 1), which is the key, so the field shows; (1,
               // 0) comes from (2, 1) and must be 0x400201.
               int sx = x - static_cast<int>(f.x) + source.left, sy = y - static_cast<int>(f.y) + source.top;
               bool inside = drawn && sx >= source.left && sx < source.right && sy >= source.top && sy < source.bottom;
               if (!inside || (keyed && spritePixel(sx, sy) == KEY)) return FIELD;
               return spritePixel(sx, sy);
             }),
             0);
  }

  Case("Blt copy");
  Fill(dest, FIELD);
  RECT at = {3, 2, 7, 5};  // the sprite's own size
  CHECK_EQ(dest->Blt(&at, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // What the destination should hold after either copy to `at`. Without the key flag the white
  // diagonal is copied like any other colour; with it the field shows through there.
  auto copied = [&](int x, int y, bool keyed) {
    bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
    return inside && !(keyed && spritePixel(x - 3, y - 2) == KEY) ? spritePixel(x - 3, y - 2) : FIELD;
  };
  CHECK_EQ(Mismatches(dest, 16, 12, [&](int x, int y) { return copied(x, y, false); }), 0);
  Case("Blt copy with the source key");
  Fill(dest, FIELD);
  CHECK_EQ(dest->Blt(&at, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
  CHECK_EQ(Mismatches(dest, 16, 12, [&](int x, int y) { return copied(x, y, true); }), 0);
  // Stretching may filter (Wine's OpenGL renderer does), so only the
  // destination rectangle and its corners are the same everywhere.
  Case("Blt copy, enlarged");
  Fill(dest, FIELD);
  // Exactly twice the sprite's size in both directions.
  RECT to = {0, 0, 8, 6};
  CHECK_EQ(dest->Blt(&to, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  {
    Locked l(dest);
    if (CHECK(l.ok)) {
      int outsideChanged = 0, insideLeft = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          bool inside = x < 8 && y < 6;
          // Pixels outside the rectangle must be untouched, and none inside may still show the
          // field. The exact values inside are not compared, except at the corners.
          outsideChanged += !inside && l.At(x, y) != FIELD;
          insideLeft += inside && l.At(x, y) == FIELD;
        }
      CHECK_EQ(outsideChanged, 0);
      CHECK_EQ(insideLeft, 0);
      CHECK_EQ(l.At(0, 0), spritePixel(0, 0));
      // The far corner columns and rows come from the sprite's last ones: (7, 0) from (3, 0), (7,
      // 5) from (3, 2).
      CHECK_EQ(l.At(7, 0), spritePixel(3, 0));
      CHECK_EQ(l.At(0, 5), spritePixel(0, 2));
      CHECK_EQ(l.At(7, 5), spritePixel(3, 2));
    }
  }

  Case("Blt copy between formats");
  IDirectDrawSurface7* small = nullptr;
  if (CHECK_EQ(CreateOffscreen(dd, 4, 3, &RGB565, &small), DD_OK)) {
    Fill(small, 0xF800);
    // Both a format conversion and an enlargement, since `to` is still 8 x 6 and `small` is 4 x 3.
    HRESULT hr = dest->Blt(&to, small, nullptr, DDBLT_WAIT, nullptr);
    CHECK_DIVERGES(OURS, hr == DD_OK, "ours copies only between surfaces of the same format");
    CHECK_ON(OURS, hr == DDERR_UNSUPPORTED);
    small->Release();
  }
  sprite->Release();
  dest->Release();
  Case("");
}

// --- the game's own uses, each as one piece ---

// The raw value of a colour on a 32-bit surface.
uint32_t Raw(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }
// A COLORREF keeps red in its low byte while a 32-bit pixel keeps it in bits 16 to 23, so the two
// cannot be compared directly. Raw 0x123456 becomes RGB(0x12, 0x34, 0x56), which is stored as
// 0x563412.
COLORREF FromRaw(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

// Where a drawing left ink on a surface filled with one colour, read through Lock.
struct Ink {
  // The edges start beyond any real coordinate, so the first pixel found sets all four. With no
  // ink, right and bottom stay at -1.
  int count = 0, exact = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  int foreign = 0;  // pixels that are neither the field, the ink, nor a blend of the two
};
// Everything that differs from `field` counts as ink, the white box of opaque text included.
// `blend` is also asked about pixels of the exact ink colour, so it must accept those. A failed
// lock sets `foreign` to -1, which the caller's comparison with 0 rejects.
Ink InkOn(IDirectDrawSurface7* s, int w, int h, uint32_t field, COLORREF ink, bool (*blend)(COLORREF)) {
  Ink found;
  Locked l(s);
  if (!l.ok) {
    found.foreign = -1;
    return found;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = l.At(x, y);
      if (v == field) continue;
      ++found.count;
      found.exact += FromRaw(v) == ink;
      found.foreign += !blend(FromRaw(v));
      if (x < found.left) found.left = x;
      if (x > found.right) found.right = x;
      if (y < found.top) found.top = y;
      if (y > found.bottom) found.bottom = y;
    }
  return found;
}

// Text on a 32-bit surface's context as the overlay draws it: the face and
// the two sizes it asks for, top-left at the point given (the context's
// default alignment), over a blue field.
void SurfaceText(IDirectDraw7* dd) {
  // Blue as a raw pixel. Black or red text over it changes channels in ways that the rows' `blend`
  // functions can tell from stray colours.
  const uint32_t FIELD = 0x0000FF;
  const int W = 240, H = 100, X = 10, Y = 8;
  IDirectDrawSurface7* s = nullptr;
  if (!CHECK_EQ(CreateOffscreen(dd, W, H, nullptr, &s), DD_OK)) return;
  struct Row {
    const char* name;
    // Passed to CreateFontA as a positive height, which asks for the height of the character cell,
    // not of the letters alone.
    int cell;
    const char* text;
    bool defaults;  // the context as GetDC gives it: opaque, black on white
    COLORREF ink;
    // Accepts the shades that antialiasing may leave at the edges of letters. For red over blue a
    // straight blend keeps red plus blue near 255, such as 128 + 127, and gamma correction makes
    // the sum larger, so 240 leaves room for rounding.
    bool (*blend)(COLORREF);
  } rows[] = {
      {"12, the context's defaults", 12, "Rate: 60.00 fps", true, RGB(0, 0, 0),
       [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }},  // black on white
      {"12, transparent, black", 12, "Rate: 60.00 fps", false, RGB(0, 0, 0),
       [](COLORREF c) { return GetRValue(c) == 0 && GetGValue(c) == 0; }},  // black over blue
      {"56, transparent, red", 56, "20", false, RGB(255, 0, 0),
       // red over blue, blended straight (ours) or gamma-corrected (Wine's large sizes)
       [](COLORREF c) { return GetGValue(c) == 0 && GetRValue(c) + GetBValue(c) >= 240; }},
  };
  for (const Row& r : rows) {
    Case("TextOutA on a surface, %s", r.name);
    Fill(s, FIELD);
    HDC dc = nullptr;
    if (!CHECK_EQ(s->GetDC(&dc), DD_OK)) continue;
    HFONT font = CreateFontA(r.cell, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
    CHECK(font != nullptr);
    HGDIOBJ kept = SelectObject(dc, font);
    CHECK_EQ(SetTextColor(dc, r.ink), RGB(0, 0, 0));  // a fresh context writes black
    // SetBkMode returns the former mode. The third row shows that GetDC starts from defaults
    // again, because the second left its context transparent.
    int mode = SetBkMode(dc, r.defaults ? OPAQUE : TRANSPARENT);
    CHECK_EQ(mode, OPAQUE);
    CHECK(TextOutA(dc, X, Y, r.text, static_cast<int>(strlen(r.text))));
    // The font must be out of the context before DeleteObject can free it, and the context must be
    // released before InkOn can lock the surface.
    SelectObject(dc, kept);
    s->ReleaseDC(dc);
    DeleteObject(font);
    Ink ink = InkOn(s, W, H, FIELD, r.ink, r.blend);
    CHECK(ink.count > 20);
    CHECK(ink.exact > 0);        // fully covered pixels are exactly the text colour
    CHECK_EQ(ink.foreign, 0);    // and the rest blends it with the field (or the white box)
    if (r.defaults) {
      // The opaque box is the text's cell, from the point given.
      CHECK_EQ(ink.left, X);
      CHECK_EQ(ink.top, Y);
      // With Y = 8 and a 12-pixel cell, the last row of the box is 19.
      CHECK_EQ(ink.bottom, Y + r.cell - 1);
    } else {
      // Allows for the space a font leaves before its first letter: up to 2 pixels for the 12
      // cell, up to 8 for the 56 cell.
      CHECK(ink.left >= X && ink.left <= X + r.cell / 8 + 1);
      CHECK(ink.top >= Y);
      CHECK(ink.bottom < Y + r.cell);
      // The height given is the cell's, not the letters': a digit's ink is
      // about three fifths of it, and the text sits on a baseline about four
      // fifths down.
      if (r.text[0] == '2') {
        int tall = ink.bottom - ink.top + 1;
        // For the 56 cell the digits must be 28 to 38 pixels tall, and their last row must lie 40
        // to 49 below Y.
        CHECK(tall * 100 >= r.cell * 50 && tall * 100 <= r.cell * 68);
        CHECK((ink.bottom - Y) * 100 >= r.cell * 70 && (ink.bottom - Y) * 100 <= r.cell * 88);
      } else {
        // For the 12 cell this means at least 9 rows below Y, so the ink ends at row 17 or later.
        CHECK(ink.bottom >= Y + r.cell * 3 / 4);  // the p's tail, below the baseline
      }
    }
  }
  s->Release();
  Case("");
}

// The bitmap of conformance.rc: 5 x 4, 24 bits, every pixel different.
const int GRADIENT_ID = 201;
// These must match the bitmap resource, and Gradient must match its pixels, as the comparisons
// below are built from them.
const int GRADIENT_W = 5, GRADIENT_H = 4;
// Red identifies the column and green the row, so a shifted, mirrored or flipped copy cannot
// match. (0, 0) is RGB(10, 20, 200) and (3, 2) is RGB(130, 120, 90).
COLORREF Gradient(int x, int y) { return RGB(40 * x + 10, 50 * y + 20, 200 - 30 * x - 10 * y); }

// A sprite made as the game makes one: a 24-bit DIB section from the
// resources stretched into a 32-bit surface's context, the key colour found
// by writing it through GDI and reading the raw value back, that value as
// the source key (low = high), and a keyed BltFast of the sprite.
void SpriteChain(IDirectDraw7* dd) {
  // LR_CREATEDIBSECTION keeps the resource's own 24 bits instead of converting it to the display's
  // format; the bmBitsPixel check depends on that.
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(GRADIENT_ID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!CHECK(bitmap != nullptr)) return;
  BITMAP bm;
  memset(&bm, 0, sizeof(bm));
  CHECK_EQ(GetObjectA(bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  CHECK_EQ(bm.bmBitsPixel, 24);
  const COLORREF KEYED = Gradient(3, 2);  // the colour made transparent
  const uint32_t FIELD = 0x102030;
  struct Size {
    const char* name;
    int w, h;
  } sizes[] = {{"the bitmap's size", GRADIENT_W, GRADIENT_H}, {"twice its size", 2 * GRADIENT_W, 2 * GRADIENT_H}};
  for (const Size& size : sizes) {
    Case("sprite chain, %s: StretchBlt into the surface's context", size.name);
    IDirectDrawSurface7* sprite = nullptr;
    if (!CHECK_EQ(CreateOffscreen(dd, static_cast<DWORD>(size.w), static_cast<DWORD>(size.h), nullptr, &sprite), DD_OK))
      continue;
    // Black is not among the gradient's colours, so a StretchBlt that draws nothing cannot pass
    // the comparison.
    Fill(sprite, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC dc = nullptr;
    if (CHECK_EQ(sprite->GetDC(&dc), DD_OK)) {
      CHECK(StretchBlt(dc, 0, 0, size.w, size.h, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY));
      sprite->ReleaseDC(dc);
    }
    // A bitmap can be selected into one context at a time, and cannot be deleted while selected.
    // Putting the old one back frees it for the next size and for the final DeleteObject.
    SelectObject(memory, old);
    DeleteDC(memory);
    // Scales a sprite position back to the bitmap. At twice the size, (6, 4) gives 6 * 5 / 10 = 3
    // and 4 * 4 / 8 = 2, which is the keyed pixel.
    auto spritePixel = [&](int x, int y) { return Raw(Gradient(x * GRADIENT_W / size.w, y * GRADIENT_H / size.h)); };
    CHECK_EQ(Mismatches(sprite, size.w, size.h, spritePixel), 0);

    Case("sprite chain, %s: the key colour's raw value", size.name);
    // At clears the top byte of a 32-bit pixel, so it cannot return this value; if a step below
    // fails, the comparison with the key fails too.
    uint32_t key = 0xDEADBEEF;
    if (CHECK_EQ(sprite->GetDC(&dc), DD_OK)) {
      // The pixel is saved, overwritten, read raw and put back. The context is released before the
      // lock and fetched again afterwards, because a surface cannot be locked while its context is
      // out.
      COLORREF saved = GetPixel(dc, 0, 0);
      CHECK_EQ(saved, Gradient(0, 0));
      SetPixel(dc, 0, 0, KEYED);
      sprite->ReleaseDC(dc);
      {
        Locked l(sprite);
        if (CHECK(l.ok)) key = l.At(0, 0);
      }
      if (CHECK_EQ(sprite->GetDC(&dc), DD_OK)) {
        SetPixel(dc, 0, 0, saved);
        sprite->ReleaseDC(dc);
      }
    }
    CHECK_EQ(key, Raw(KEYED));
    CHECK_EQ(Mismatches(sprite, size.w, size.h, spritePixel), 0);  // (0, 0) as it was

    Case("sprite chain, %s: SetColorKey and a keyed BltFast", size.name);
    DDCOLORKEY ck = {key, key};
    CHECK_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
    IDirectDrawSurface7* dest = nullptr;
    if (CHECK_EQ(CreateOffscreen(dd, 32, 24, nullptr, &dest), DD_OK)) {
      Fill(dest, FIELD);
      const int AT_X = 7, AT_Y = 5;
      CHECK_EQ(dest->BltFast(AT_X, AT_Y, sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
      // Counted inside the lambda as Mismatches walks the destination, so it is 0 if the lock
      // fails. Checking it shows that the key really hid something and that the match did not come
      // from a key no pixel has.
      int hidden = 0;
      CHECK_EQ(Mismatches(dest, 32, 24, [&](int x, int y) {
                 bool inside = x >= AT_X && x < AT_X + size.w && y >= AT_Y && y < AT_Y + size.h;
                 if (!inside) return FIELD;
                 uint32_t v = spritePixel(x - AT_X, y - AT_Y);
                 if (v == key) ++hidden;
                 return v == key ? FIELD : v;
               }),
               0);
      // One pixel at the bitmap's size; 10 / 5 * 8 / 4 = 4 at twice the size.
      CHECK_EQ(hidden, size.w / GRADIENT_W * size.h / GRADIENT_H);  // the keyed pixel, however enlarged
      dest->Release();
    }
    sprite->Release();
  }
  DeleteObject(bitmap);
  Case("");
}

// Flip with DDFLIP_WAIT waits for the refresh: it is what holds the game's
// loop to the display's rate.
void FlipPacing(IDirectDraw7* dd) {
  Case("Flip paced to the refresh");
  DDSURFACEDESC2 d = Describe(DDSD_CAPS | DDSD_BACKBUFFERCOUNT);
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  d.dwBackBufferCount = 1;
  IDirectDrawSurface7* primary = nullptr;
  if (!CHECK_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK)) return;
  DDSCAPS2 caps;
  memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  if (CHECK_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK)) {
    DDSURFACEDESC2 mode = Describe(0);
    dd->GetDisplayMode(&mode);
    CHECK_ON(OURS, mode.dwRefreshRate > 0);  // the rate ours paces to
    // Where no rate is reported, 60 is assumed for the bound below.
    const DWORD hz = mode.dwRefreshRate ? mode.dwRefreshRate : 60;
    const DWORD FLIPS = 20;
    Fill(back, 0xFFFFFF);
    // Shown before the clock starts, so the timed flips begin behind one already queued and not
    // from an idle chain.
    primary->Flip(nullptr, DDFLIP_WAIT);
    DWORD start = timeGetTime();
    for (DWORD i = 0; i < FLIPS; ++i) {
      Fill(back, i * 0x010101);
      primary->Flip(nullptr, DDFLIP_WAIT);
    }
    DWORD took = timeGetTime() - start;
    // N flips after one shown take at least N - 1 periods (a millisecond
    // off for the clock's steps).
    CHECK_DIVERGES(WINE, took + 1 >= (FLIPS - 1) * 1000 / hz,
                   "Wine's Flip with DDFLIP_WAIT does not wait for the refresh under Xvfb");
    back->Release();
  }
  primary->Release();
  Case("");
}

// Makes its own object, since the release order it tests would spoil a shared one. The normal
// level is set first because DirectDraw creates no surfaces before a cooperative level is chosen.
void ReleaseOrder(HWND window) {
  Case("the DirectDraw object released before its surface");
  IDirectDraw7* dd = CreateDirectDraw();
  if (!CHECK(dd != nullptr)) return;
  dd->SetCooperativeLevel(window, DDSCL_NORMAL);
  IDirectDrawSurface7* surface = nullptr;
  if (!CHECK_EQ(CreateOffscreen(dd, 4, 4, nullptr, &surface), DD_OK)) {
    dd->Release();
    return;
  }
  ULONG left = dd->Release();
  // DirectDraw 7 surfaces hold their DirectDraw object.
  CHECK_DIVERGES(OURS, left > 0, "ours frees the DirectDraw object at its last own reference");
  // The surface pointer is still held after the object's own reference is gone, so calls on it
  // must work. Whether it is lost may differ, but its last Release must return 0 in either case.
  CHECK_DIVERGES(OURS, surface->IsLost() == DD_OK,
                 "ours loses the surfaces of a DirectDraw object that is gone; Restore cannot bring them back");
  CHECK_EQ(surface->Release(), 0u);
  Case("");
}

}  // namespace

// The tests from Modes to FlipPacing share one exclusive object, and each must release its
// surfaces. A surface left alive would hold the object and make the final Release return more than
// 0.
int ConformanceMain() {
  HWND window = MakeWindow();
  if (!CHECK(window != nullptr)) return conformance::Summary("ddraw_conformance");
  Creation(window);
  IDirectDraw7* dd = CreateDirectDraw();
  if (CHECK(dd != nullptr)) {
    Case("SetCooperativeLevel: exclusive full screen");
    CHECK_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    Case("");
    // Lets the window handle the messages that going full screen caused before the modes are
    // changed.
    Pump();
    Modes(dd);
    FlippingChain(dd);
    Surfaces(dd);
    Blits(dd);
    SurfaceText(dd);
    SpriteChain(dd);
    FlipPacing(dd);
    // The mode is put back while the object is still exclusive, then the level returns to normal,
    // so ReleaseOrder starts from an ordinary desktop.
    dd->RestoreDisplayMode();
    dd->SetCooperativeLevel(window, DDSCL_NORMAL);
    CHECK_EQ(dd->Release(), 0u);
  }
  ReleaseOrder(window);
  DestroyWindow(window);
  Pump();
  return conformance::Summary("ddraw_conformance");
}
