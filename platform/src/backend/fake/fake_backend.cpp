// fake_backend.cpp - the test back-end.
#include "fake_backend.h"

#include <cstring>

namespace backend {

void FakeBackend::PushKey(int vk, bool down, bool alt, bool repeat) {
  Event e;
  e.type = down ? EventType::KEY_DOWN : EventType::KEY_UP;
  e.vk = vk;
  e.alt = alt;
  e.repeat = repeat;
  events_.push_back(e);
}

void FakeBackend::PushClose() {
  Event e;
  e.type = EventType::CLOSE_REQUEST;
  events_.push_back(e);
}

void FakeBackend::PushKeyAt(uint64_t micros, int vk) {
  Arrival a{micros, Event{}};
  a.event.type = EventType::KEY_DOWN;
  a.event.vk = vk;
  arrivals_.push_back(a);
}

void FakeBackend::TakeArrivals() {
  while (!arrivals_.empty() && arrivals_.front().at <= nowMicros_) {
    events_.push_back(arrivals_.front().event);
    arrivals_.pop_front();
  }
}

int FakeBackend::AddPad(const PadInfo& info, int numAxes, int numButtons, int numHats) {
  Pad p;
  p.info = info;
  p.sample.numAxes = numAxes;
  p.sample.numButtons = numButtons;
  p.sample.numHats = numHats;
  p.info.instance = ++attachments_;
  pads_.push_back(p);
  return static_cast<int>(pads_.size()) - 1;
}

void FakeBackend::SetPadPlugged(int index, bool plugged) {
  if (plugged && !pads_[index].plugged) pads_[index].info.instance = ++attachments_;
  pads_[index].plugged = plugged;
}

bool FakeBackend::Open(std::string* why) {
  if (!failOpen_.empty()) {
    if (why) *why = failOpen_;
    return false;
  }
  opened_ = true;
  return true;
}

void FakeBackend::DesktopSize(int* width, int* height) {
  *width = desktopW_;
  *height = desktopH_;
}

bool FakeBackend::CreateWindow(const char* title) {
  title_ = title;
  windowExists_ = true;
  windowVisible_ = false;
  return true;
}

bool FakeBackend::PollEvent(Event* out) {
  TakeArrivals();
  if (events_.empty()) return false;
  *out = events_.front();
  events_.pop_front();
  return true;
}

bool FakeBackend::SetMode(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  modeW_ = width;
  modeH_ = height;
  return true;
}

void FakeBackend::Present(const uint32_t* pixels, int width, int height, int pitch, const Rect* changed,
                          int changedCount) {
  ++framesPresented_;
  lastPresentMicros_ = nowMicros_;
  lastChangedCount_ = changedCount;
  // Room for as many rectangles as a flip can report, once, so that tests
  // that count allocations see none of ours.
  if (lastChanged_.capacity() < 64) lastChanged_.reserve(64);
  lastChanged_.assign(changed, changed + (changedCount > 0 ? changedCount : 0));
  if (!capture_) return;
  lastW_ = width;
  lastH_ = height;
  lastFrame_.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&lastFrame_[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                sizeof(uint32_t) * width);
}

void FakeBackend::WaitUntil(uint64_t micros) {
  if (micros <= nowMicros_) return;
  nowMicros_ = micros;
  ++sleeps_;
}

bool FakeBackend::WaitForInput(uint64_t micros) {
  TakeArrivals();
  for (const Event& e : events_)
    if (e.type == EventType::KEY_DOWN || e.type == EventType::CLOSE_REQUEST) return true;
  if (!arrivals_.empty() && arrivals_.front().at < micros) {
    WaitUntil(arrivals_.front().at);
    TakeArrivals();
    return true;
  }
  WaitUntil(micros);
  return false;
}

int FakeBackend::PadCount() {
  int n = 0;
  for (auto& p : pads_) n += p.plugged;
  return n;
}

// Indices count plugged pads only, as a real system lists them.
bool FakeBackend::PadDescribe(int index, PadInfo* out) {
  int seen = 0;
  for (auto& p : pads_) {
    if (!p.plugged) continue;
    if (seen++ == index) {
      *out = p.info;
      return true;
    }
  }
  return false;
}

int FakeBackend::PadOpen(int index) {
  int seen = 0;
  for (size_t i = 0; i < pads_.size(); ++i) {
    if (!pads_[i].plugged) continue;
    if (seen++ == index) {
      ++pads_[i].opens;
      if (pads_[i].openFails) return -1;
      pads_[i].open = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool FakeBackend::PadRead(int id, PadSample* out) {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return false;
  Pad& p = pads_[id];
  ++p.attempts;
  if (!p.open || !p.plugged) return false;
  ++p.reads;
  *out = p.sample;
  return true;
}

void FakeBackend::PadClose(int id) {
  if (id >= 0 && id < static_cast<int>(pads_.size())) pads_[id].open = false;
}

bool FakeBackend::PadIdentify(int index, PadIdentity* out) {
  int seen = 0;
  for (auto& p : pads_) {
    if (!p.plugged) continue;
    if (seen++ == index) {
      if (!p.identified) return false;
      *out = p.identity;
      return true;
    }
  }
  return false;
}

int FakeBackend::PadRumble(int id, const PadMotors* motors) {
  if (id < 0 || id >= static_cast<int>(pads_.size())) return 0;
  Pad& p = pads_[id];
  if (!p.open || !p.plugged || !p.rumbleCaps) return 0;
  if (motors) rumbles_.push_back({id, nowMicros_, *motors});
  return p.rumbleCaps;
}

}  // namespace backend
