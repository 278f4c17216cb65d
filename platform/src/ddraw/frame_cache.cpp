// frame_cache.cpp - the frame cache: a clear put off while the frame being drawn repeats the one the buffer shows.
//
// A game that clears every frame most likely draws again what the buffer
// shows. So a clear to the colour the buffer already has outside its damage
// is put off, each drawing that repeats the old frame's drawings in order is
// left out, and the first that does not makes the clear and the left-out
// drawings happen after all (Settle). What the cache knows of a drawing it
// takes from the calls that make it: fills and copies here, text as GDI
// tells it whole. Any other drawing through a device context says only the
// rectangle it writes (Writing): it is made for real, and the frame it is
// part of is not known again until the next clear.
#include <algorithm>
#include <cstring>

#include "ddraw/surface.h"

namespace platform::ddraw {

void Surface::Clear(uint32_t value) {
  Written();
  if (buf_.uniformKnown && buf_.uniform == value) {
    // Outside its damage the buffer has this colour already.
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
    FillRect(Whole(), value);
  }
  buf_.uniformKnown = true;
  buf_.uniform = value;
  buf_.damage.Clear();
  buf_.log->Clear();
}

void Surface::Written() {
  SettleDependents();
  ++version_;
  if (caps_ & DDSCAPS_PRIMARYSURFACE) buf_.touchedSincePresent = true;
}

void Surface::Record(const ddraw::Drawing& d, const RECT& box) {
  buf_.damage.Add(box.left, box.top, box.right, box.bottom, width_, height_);
  buf_.log->Add(d);
}

bool Surface::Skip(const ddraw::Drawing& d) {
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

void Surface::Unseen() {
  Written();
  buf_.uniformKnown = false;
  buf_.log->Forget();
}

void Surface::Settle() {
  if (!pending_.on) return;
  if (pending_.matched < pending_.log->count) {
    for (int i = 0; i < pending_.damage.count; ++i) FillRect(pending_.damage.rects[i], buf_.uniform);
    for (int i = 0; i < pending_.matched; ++i) Redraw(buf_.log->entries[i]);
  }  // else every old drawing was repeated: the pixels are right as they are
  EndPending();
}

void Surface::EndPending() {
  pending_.on = false;
  DropSources();
}

// Surfaces that left out copies from this one copy them now, before its
// pixels change or go.
void Surface::SettleDependents() {
  while (!dependents_.empty()) dependents_.back()->Settle();
}

void Surface::DropSources() {
  for (Surface* src : sources_) src->dependents_.erase(std::find(src->dependents_.begin(), src->dependents_.end(), this));
  sources_.clear();
}

void Surface::Redraw(const ddraw::Drawing& d) {
  switch (d.kind) {
    case ddraw::Drawing::FILL:
      FillRect(d.box, static_cast<uint32_t>(d.a));
      break;
    case ddraw::Drawing::COPY:
      CopyPixels(d.box, *static_cast<const Surface*>(d.sourceSurface), d.source, d.c != ddraw::Drawing::KEY_NONE);
      break;
    case ddraw::Drawing::TEXT:
      gdi::PaintText(Raw(), reinterpret_cast<const void*>(static_cast<uintptr_t>(d.a)),
                     static_cast<COLORREF>(d.b >> 32), static_cast<int>(d.b & 0xFFFFFFFFu), d.box.left,
                     d.box.top, d.text, d.textLength);
      break;
  }
}

void Surface::Writing(LONG left, LONG top, LONG right, LONG bottom) {
  Written();
  Settle();
  buf_.damage.Add(left, top, right, bottom, width_, height_);
  buf_.log->Forget();
}

bool Surface::Text(const RECT& box, const gdi::TextRun& run) {
  Written();
  ddraw::Drawing d;
  d.kind = ddraw::Drawing::TEXT;
  d.box = RECT{run.x, run.y, 0, 0};
  d.a = reinterpret_cast<uintptr_t>(run.face);
  d.b = static_cast<uint64_t>(run.colour) << 32 | static_cast<uint32_t>(run.bkMode);
  d.textLength = run.length;
  bool fits = run.length <= ddraw::Drawing::MAX_TEXT;
  if (fits) std::memcpy(d.text, run.text, static_cast<size_t>(run.length));
  bool skip = fits && Skip(d);
  if (!skip) Settle();
  Record(d, box);
  return skip;
}

}  // namespace platform::ddraw
