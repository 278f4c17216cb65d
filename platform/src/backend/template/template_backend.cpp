// template_backend.cpp - the stubs of a new back-end, each saying what the real call does.
#include "backend/template/template_backend.h"

namespace backend {

bool TemplateBackend::Open(std::string* why) {
  // Connect to the display once; a second call after success answers true.
  // Before answering, register for key and close events.
  if (why) *why = "cannot open the display: this back-end is a template";
  return false;
}

void TemplateBackend::DesktopSize(int* width, int* height) {
  // The desktop's size in pixels, once opened.
  *width = *height = 0;
}

bool TemplateBackend::CreateWindow(const char* title) {
  // One hidden top-level window covering the desktop, titled `title`, and
  // whatever Present draws with (see the SDL back-end's presenters).
  (void)title;
  return false;
}

void TemplateBackend::ShowWindow(bool visible) {
  // Show (raise, take the keyboard) or hide the window.
  (void)visible;
}

void TemplateBackend::DestroyWindow() {
  // Let go of the window and of what Present drew with.
}

void TemplateBackend::ShowCursor(bool visible) {
  // The mouse pointer over the window.
  (void)visible;
}

bool TemplateBackend::IsForeground() {
  // True while the window is in front with the keyboard; DirectInput reads
  // pads only then.
  return false;
}

bool TemplateBackend::PollEvent(Event* out) {
  // Hand out one pending event: keys as Windows virtual-key codes (the key
  // table, common/key_table.h, turns a key's position into one), the
  // window's close button and the system's quit signals as CLOSE_REQUEST.
  (void)out;
  return false;
}

bool TemplateBackend::SetMode(int width, int height) {
  // Remember the picture's size and prepare to show it: where it lands is
  // PlacePicture (common/placement.h).
  return width > 0 && height > 0;
}

void TemplateBackend::Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
                              int changedCount) {
  // Show the picture, scaled by PlacePicture's whole factor with black
  // borders; send only the changed rectangles (merged by MergeRects,
  // common/rect_merge.h) when the display takes parts.
  (void)pixels, (void)width, (void)height, (void)pitch, (void)changed, (void)changedCount;
}

int TemplateBackend::RefreshHz() {
  // The display's refresh rate; 60 while unknown.
  return 60;
}

bool TemplateBackend::PresentWaitsForRefresh() {
  // True only when Present was seen to wait for each refresh.
  return false;
}

uint64_t TemplateBackend::NowMicros() {
  // A monotonic clock in microseconds, usable before Open.
  return 0;
}

void TemplateBackend::WaitUntil(uint64_t micros) {
  // Sleep until that time of NowMicros' clock.
  (void)micros;
}

bool TemplateBackend::WaitForInput(uint64_t micros) {
  // Sleep until that time or until an event that ends a wait is pending
  // (EndsWait, common/wait.h), without spinning; true for the event.
  (void)micros;
  return false;
}

int TemplateBackend::PadCount() {
  // The attached pads. Keep them in a PadTable (common/pad_table.h): list
  // the system's devices into it with Sync whenever they may have changed,
  // and let it say which open pad reads which device.
  return 0;
}

bool TemplateBackend::PadDescribe(int index, PadInfo* out) {
  // The name, model GUID, layout and attachment instance of that pad.
  (void)index, (void)out;
  return false;
}

int TemplateBackend::PadOpen(int index) {
  // PadTable::Open with the device's instance gives the id; open the
  // system's handle for it.
  (void)index;
  return -1;
}

bool TemplateBackend::PadRead(int id, PadSample* out) {
  // Read the device PadTable::Reading names for that id; false while it
  // names none (unplugged).
  (void)id, (void)out;
  return false;
}

void TemplateBackend::PadClose(int id) {
  // Close the handle, then PadTable::Close.
  (void)id;
}

}  // namespace backend
