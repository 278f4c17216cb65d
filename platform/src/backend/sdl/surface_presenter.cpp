// surface_presenter.cpp - the window-surface path: scale changed rectangles on the CPU, send each on its own.
#include "surface_presenter.h"

#include <algorithm>

#include "backend/common/rect_merge.h"

namespace backend {
namespace {

// Only the colour masks count: a format with an alpha mask passes too, as long as its red, green
// and blue sit where the scaler writes them.
bool IsXrgb(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
         f->Bmask == 0x000000FFu;
}

// Rect holds edges, SDL a corner and a size: left 10, top 20, right 30, bottom 50 becomes x 10, y
// 20, w 20, h 30.
SDL_Rect SdlRect(const Rect& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

bool SurfacePresenter::Attach(SDL_Window* window, std::string* why) {
  Detach();
  if (!SDL_GetWindowSurface(window)) {
    if (why) *why = SDL_GetError();
    return false;
  }
  window_ = window;
  // No surface matches null, so the next Geometry call works out the placement afresh.
  surface_ = nullptr;
  stale_ = fullUpdate_ = true;
  return true;
}

// Only staging_ is freed here; the window surface belongs to SDL.
void SurfacePresenter::Detach() {
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  window_ = nullptr;
  surface_ = nullptr;
}

bool SurfacePresenter::Geometry(SDL_Surface* s, int width, int height) {
  // The size is compared as well as the pointer, since a new surface may get the old one's
  // address.
  if (s == surface_ && s->w == surfaceWidth_ && s->h == surfaceHeight_ && width == pictureWidth_ &&
      height == pictureHeight_)
    return true;
  surface_ = s;
  surfaceWidth_ = s->w;
  surfaceHeight_ = s->h;
  pictureWidth_ = width;
  pictureHeight_ = height;
  placement_ = PlacePicture(width, height, s->w, s->h);
  scaler_.Prepare(width, placement_);
  stale_ = fullUpdate_ = true;
  if (!IsXrgb(s->format) && (!staging_ || staging_->w != s->w || staging_->h != s->h)) {
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGB888);
    if (!staging_) return false;
  }
  return true;
}

void SurfacePresenter::Prepare(int width, int height) {
  if (!window_) return;
  if (SDL_Surface* s = SDL_GetWindowSurface(window_)) Geometry(s, width, height);
}

void SurfacePresenter::Present(const uint32_t* pixels, int width, int height, int pitch,
                               const Rect* changed, int changedCount) {
  if (!window_) return;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s || !Geometry(s, width, height)) {
    stale_ = fullUpdate_ = true;
    return;
  }
  // More than MAX_RECTS rectangles become one whole draw, which keeps sent_ and sdlRects_ within
  // bounds.
  const bool whole = stale_ || changedCount < 0 || changedCount > MAX_RECTS;
  // With fullUpdate_ set and nothing changed, the code goes on without drawing and sends what the
  // surface already holds.
  if (!whole && changedCount == 0 && !fullUpdate_) return;  // the screen shows this picture already

  // Rare: a window in another pixel format. Scale into our own buffer and
  // let SDL convert what was drawn; the rest of the work stays the same.
  SDL_Surface* target = IsXrgb(s->format) ? s : staging_;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
    stale_ = fullUpdate_ = true;  // nothing was drawn: draw all of it next time
    return;
  }
  uint32_t* dst = static_cast<uint32_t*>(target->pixels);
  const int dstPitch = target->pitch / 4;
  int count = 0;
  // Takes picture pixels and records the window pixels they cover; areas that come out empty are
  // dropped.
  auto draw = [&](Rect area) {
    Rect c;
    scaler_.ScaleArea(pixels, width, height, pitch, dst, target->w, target->h, dstPitch, placement_,
                      area, &c);
    if (c.left < c.right && c.top < c.bottom)
      sent_[count++] = c;
  };
  if (whole) {
    draw(Rect{0, 0, width, height});
  } else {
    for (int i = 0; i < changedCount; ++i) draw(changed[i]);
  }
  if (stale_) {
    PictureScaler::ClearBorders(dst, target->w, target->h, dstPitch, placement_);
    // The borders lie outside every rectangle in sent_, so only a full update brings them to the
    // screen.
    fullUpdate_ = true;
  }
  // SDL does not allow blits on a locked surface, so this comes before the copy from staging_.
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target != s) {
    if (fullUpdate_) {
      SDL_BlitSurface(staging_, nullptr, s, nullptr);
    } else {
      for (int i = 0; i < count; ++i) {
        // A fresh copy each time, because SDL_BlitSurface writes the clipped rectangle back into
        // its destination argument.
        SDL_Rect r = SdlRect(sent_[i]);
        SDL_BlitSurface(staging_, &r, s, &r);
      }
    }
  }
  stale_ = false;
  if (fullUpdate_) {
    SDL_UpdateWindowSurface(window_);
    fullUpdate_ = false;
  } else if (count > 0) {
    count = MergeRects(sent_, count);
    for (int i = 0; i < count; ++i) sdlRects_[i] = SdlRect(sent_[i]);
    SDL_UpdateWindowSurfaceRects(window_, sdlRects_, count);
  }
}

}  // namespace backend
