// fake_backend.cpp - the test back-end.
#include "fake_backend.h"

#include <cstring>

#include "backend/common/wait.h"

namespace backend {

// Plays a whole back-end from memory on a manual clock. Scripted events are queued at once or held
// as timed arrivals, which join the queue when a poll or a wait for input finds that the clock has
// reached them. Pads stay in one list even when unplugged, so a test's index keeps naming the same
// device, while the game's side goes from a position among plugged pads to an id issued by the pad
// table. Changing a pad's plug or identity only marks that table stale; opening, reading and
// rumbling bring it up to date first.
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
  // Only the front is tested, so an arrival pushed behind a later one is held back until that
  // later one is due.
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
  // Counting up before use makes the first instance 1, which leaves 0 free to mean that an id
  // reads no device.
  p.info.instance = ++attachments_;
  pads_.push_back(p);
  padsChanged_ = true;
  return static_cast<int>(pads_.size()) - 1;
}

void FakeBackend::SetPadIdentity(int index, const PadIdentity& identity) {
  pads_[index].identity = identity;
  padsChanged_ = true;
}

void FakeBackend::SetPadPlugged(int index, bool plugged) {
  // Only a real change from unplugged to plugged counts as a new attachment; plugging in a pad
  // that is already in keeps its instance.
  if (plugged && !pads_[index].plugged) pads_[index].info.instance = ++attachments_;
  if (!plugged) pads_[index].changes.Stop();  // an unplugged pad reports nothing
  pads_[index].plugged = plugged;
  padsChanged_ = true;
}

bool FakeBackend::PadIsOpen(int index) const {
  for (size_t id = 0; id < deviceOfId_.size(); ++id)
    if (deviceOfId_[id] == index && table_.IsOpen(static_cast<int>(id))) return true;
  return false;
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
  // A count of -1 (unknown) becomes an empty range here; lastChangedCount_ still tells it apart
  // from a count of 0.
  lastChanged_.assign(changed, changed + (changedCount > 0 ? changedCount : 0));
  if (!capture_) return;
  lastW_ = width;
  lastH_ = height;
  lastFrame_.resize(static_cast<size_t>(width) * height);
  // The pitch counts pixels, not bytes. With width 320 and pitch 512, row 2 is read from pixel
  // 1024 and stored at 640.
  for (int y = 0; y < height; ++y)
    std::memcpy(&lastFrame_[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitch,
                sizeof(uint32_t) * width);
}

void FakeBackend::WaitUntil(uint64_t micros) {
  // A time already reached neither turns the clock back nor counts as a sleep.
  if (micros <= nowMicros_) return;
  nowMicros_ = micros;
  ++sleeps_;
}

bool FakeBackend::WaitForInput(uint64_t micros) {
  TakeArrivals();
  for (const Event& e : events_)
    if (EndsWait(e)) return true;
  // Arrivals left here lie after now, and each is a key-down, so reaching one ends the wait. With
  // the clock at 1000 and a key at 1500, a limit of 2000 stops at 1500 and returns true; a limit
  // of exactly 1500 returns false, and the key is queued by the next poll or wait.
  if (!arrivals_.empty() && arrivals_.front().at < micros) {
    WaitUntil(arrivals_.front().at);
    TakeArrivals();
    return true;
  }
  WaitUntil(micros);
  return false;
}

int FakeBackend::PluggedAt(int index) const {
  int seen = 0;
  // The count rises only for plugged pads. With device 1 of three unplugged, index 1 gives device
  // 2 and index 2 gives -1.
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].plugged && seen++ == index) return static_cast<int>(i);
  return -1;
}

void FakeBackend::SyncPads() {
  if (!padsChanged_) return;
  padsChanged_ = false;
  std::vector<PadDevice> attached;
  for (const Pad& p : pads_) {
    if (!p.plugged) continue;
    PadDevice d;
    d.instance = p.info.instance;
    std::memcpy(d.guid, p.info.guid, sizeof d.guid);
    d.name = p.info.name;
    d.serial = p.identity.serial;
    d.path = p.identity.path;
    attached.push_back(d);
  }
  table_.Sync(attached);
}

int FakeBackend::PadCount() {
  int n = 0;
  for (auto& p : pads_) n += p.plugged;
  return n;
}

// Indices count plugged pads only, as a real system lists them.
bool FakeBackend::PadDescribe(int index, PadInfo* out) {
  int i = PluggedAt(index);
  if (i < 0) return false;
  *out = pads_[i].info;
  return true;
}

bool FakeBackend::PadIdentify(int index, PadIdentity* out) {
  int i = PluggedAt(index);
  if (i < 0) return false;
  *out = pads_[i].identity;
  return true;
}

int FakeBackend::PadOpen(int index) {
  int i = PluggedAt(index);
  if (i < 0) return -1;
  ++pads_[i].opens;
  if (pads_[i].openFails) return -1;
  // The pad may have been plugged in since the last sync, so the table has to hear of its instance
  // before it is asked to open it.
  SyncPads();
  int id = table_.Open(pads_[i].info.instance);
  if (id < 0) return -1;
  // The -1 filler marks ids that have had no device yet, which PadRead refuses.
  if (static_cast<size_t>(id) >= deviceOfId_.size()) deviceOfId_.resize(static_cast<size_t>(id) + 1, -1);
  deviceOfId_[id] = i;
  return id;
}

bool FakeBackend::PadRead(int id, PadSample* out) {
  if (id < 0 || id >= static_cast<int>(deviceOfId_.size()) || deviceOfId_[id] < 0) return false;
  SyncPads();
  // The table may have moved this id to another attachment, so the device is looked up again by
  // instance. When the id reads nothing, the old device stays and the failed attempt is counted
  // against it.
  if (uint32_t instance = table_.Reading(id)) {
    for (size_t i = 0; i < pads_.size(); ++i)
      if (pads_[i].plugged && pads_[i].info.instance == instance) deviceOfId_[id] = static_cast<int>(i);
  }
  Pad& p = pads_[deviceOfId_[id]];
  ++p.attempts;
  if (table_.Reading(id) == 0) return false;
  ++p.reads;
  *out = p.sample;
  return true;
}

void FakeBackend::PadClose(int id) {
  if (id >= 0 && id < static_cast<int>(deviceOfId_.size()) && table_.Reading(id))
    pads_[deviceOfId_[id]].changes.Stop();
  table_.Close(id);
}

int FakeBackend::PadRumble(int id, const PadMotors* motors) {
  if (id < 0 || id >= static_cast<int>(deviceOfId_.size())) return 0;
  SyncPads();
  uint32_t instance = table_.Reading(id);
  if (instance == 0) return 0;  // closed, or unplugged
  for (size_t i = 0; i < pads_.size(); ++i) {
    Pad& p = pads_[i];
    if (!p.plugged || p.info.instance != instance) continue;
    if (!p.rumbleCaps) return 0;
    // Null motors only ask what the pad can do, so nothing is recorded.
    if (motors) rumbles_.push_back({static_cast<int>(i), nowMicros_, *motors});
    return p.rumbleCaps;
  }
  return 0;
}

}  // namespace backend
