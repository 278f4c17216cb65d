// message.cpp - the thread's message queue, input translation and timers.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "layer.h"
#include "pacing.h"
#include "user_internal.h"

namespace platform {
namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  TIMERPROC callback;
  uint64_t due;  // ms on the layer's clock
  uint64_t order;
};

// Never destroyed, as all the layer's state (see layer.h).
std::deque<MSG>& Posted() {  // PostMessage, in order
  static auto* const q = new std::deque<MSG>;
  return *q;
}
std::deque<MSG>& Input() {  // keys and close requests from the back-end, in order
  static auto* const q = new std::deque<MSG>;
  return *q;
}
bool gQuitPending = false;
int gQuitCode = 0;
std::vector<Timer>& Timers() {
  static auto* const t = new std::vector<Timer>;
  return *t;
}
uint64_t gTimerOrder = 0;
UINT_PTR gNextThreadTimerId = 1;

uint64_t NowMs64() {
  backend::Backend* b = CurrentBackend();
  return b ? b->NowMicros() / 1000 : 0;
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
  if (window && m.hwnd != window) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

LPARAM KeyLParam(const backend::Event& e, bool down) {
  LPARAM lp = 1;  // repeat count
  if (e.alt) lp |= LPARAM{1} << KF_ALTDOWN_BIT;
  if (!down || e.repeat) lp |= LPARAM{1} << KF_REPEAT_BIT;
  if (!down) lp |= LPARAM{1} << 31;  // transition state: released
  return lp;
}

void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = NowMs();
  Input().push_back(m);
}

// A key as Windows queues it: Alt combinations, F10 and Alt itself are
// system keys.
void QueueKey(HWND target, const backend::Event& e) {
  bool down = e.type == backend::EventType::KEY_DOWN;
  bool sys = e.alt || e.vk == VK_F10 || e.vk == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  QueueInput(target, msg, static_cast<WPARAM>(e.vk), KeyLParam(e, down));
  if (down) pacing::NoteInput();
}

bool gSynthesisedAlt = false;  // keybd_event's VK_MENU is down

// Moves whatever the back-end has seen into the input queue, as the
// messages Windows would make of it.
void PumpBackend() {
  backend::Backend* b = CurrentBackend();
  if (!b || !OpenBackend()) return;
  backend::Event e;
  while (b->PollEvent(&e)) {
    HWND target = InputWindow();
    if (!target) continue;
    switch (e.type) {
      case backend::EventType::KEY_DOWN:
      case backend::EventType::KEY_UP:
        QueueKey(target, e);
        break;
      case backend::EventType::CLOSE_REQUEST:
        QueueInput(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        pacing::NoteInput();
        break;
      default:
        break;  // focus and pads are read by the layer's own polling
    }
  }
}

bool TakeFrom(std::deque<MSG>& q, LPMSG out, HWND window, UINT first, UINT last, bool remove) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, window, first, last)) continue;
    *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

// At most one WM_TIMER per timer and call, however many periods have passed:
// a late timer fires once and then keeps its period from now.
// heldMs: a timer comes only once it is that long overdue (see PeekMessageA).
bool TakeTimer(LPMSG out, HWND window, UINT first, UINT last, bool remove, uint64_t heldMs = 0) {
  if (!(first == 0 && last == 0) && !(WM_TIMER >= first && WM_TIMER <= last)) return false;
  uint64_t now = NowMs64();
  Timer* best = nullptr;
  for (auto& t : Timers()) {
    if (t.due + heldMs > now || (window && t.window != window)) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return false;
  MSG m{};
  m.hwnd = best->window;
  m.message = WM_TIMER;
  m.wParam = best->id;
  m.lParam = reinterpret_cast<LPARAM>(best->callback);
  m.time = static_cast<DWORD>(now);
  *out = m;
  if (remove) {
    best->due += best->period;
    if (best->due <= now) best->due = now + best->period;
  }
  return true;
}

Timer* FindTimer(HWND window, UINT_PTR id) {
  for (auto& t : Timers())
    if (t.window == window && t.id == id) return &t;
  return nullptr;
}

}  // namespace

DWORD NowMs() { return static_cast<DWORD>(NowMs64()); }

void KillWindowTimers(HWND window) {
  for (size_t i = Timers().size(); i-- > 0;) {
    if (Timers()[i].window == window) {
      Timers().erase(Timers().begin() + static_cast<std::ptrdiff_t>(i));
      LiveAdd(Live::TIMER, -1);
    }
  }
}

void DropWindowMessages(HWND window) {
  for (auto* q : {&Posted(), &Input()}) {
    for (auto it = q->begin(); it != q->end();) it = it->hwnd == window ? q->erase(it) : it + 1;
  }
}

void ResetMessages() {
  LiveAdd(Live::TIMER, -static_cast<int>(Timers().size()));
  Timers().clear();
  Posted().clear();
  Input().clear();
  gQuitPending = false;
  gQuitCode = 0;
  gNextThreadTimerId = 1;
  gSynthesisedAlt = false;
  pacing::Reset();
}

}  // namespace platform

using platform::Input;
using platform::Posted;
using platform::Timers;

namespace platform {
namespace {

bool TakeAny(LPMSG msg, HWND window, UINT first, UINT last, bool take, uint64_t timersHeldMs = 0) {
  if (TakeFrom(Posted(), msg, window, first, last, take)) return true;
  if (TakeFrom(Input(), msg, window, first, last, take)) return true;
  if (gQuitPending && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(gQuitCode);
    msg->time = NowMs();
    if (take) gQuitPending = false;
    return true;
  }
  return TakeTimer(msg, window, first, last, take, timersHeldMs);
}

// Back-end micros at which the next timer comes, held back heldMs.
uint64_t NextTimerMicros(uint64_t heldMs) {
  uint64_t next = UINT64_MAX;
  for (const Timer& t : Timers()) next = std::min(next, (t.due + heldMs) * 1000);
  return next;
}

}  // namespace
}  // namespace platform

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  bool take = (remove & PM_REMOVE) != 0;
  // Only the message loop's own call, any message for any window, waits.
  bool loop = take && !window && first == 0 && last == 0;
  for (;;) {
    platform::PumpBackend();
    backend::Backend* b = platform::CurrentBackend();
    // Where timers may wait for the frame (Backend::TimerSlackMicros), a
    // frame that shows input goes before them: one that waited less than
    // the slack comes right after it, so that input reaches the screen as
    // soon as it would without the slack.
    uint64_t slack = loop && b ? b->TimerSlackMicros() : 0;
    uint64_t held = slack && platform::pacing::InputPending() ? slack / 1000 : 0;
    if (platform::TakeAny(msg, window, first, last, take, held)) return TRUE;
    uint64_t now = b ? b->NowMicros() : 0;
    uint64_t until = loop && b ? platform::pacing::IdleUntil(now) : 0;
    if (until == 0) return FALSE;
    // The frame on the screen is still current: wait for the next one to
    // be due, a timer or input, whichever comes first (see pacing.h).
    uint64_t wake = platform::pacing::WakeTime(until, platform::NextTimerMicros(held), slack);
    if (platform::pacing::InputPending()) {
      // The next frame already shows input and waits only for its refresh:
      // more input cannot bring it sooner, so a flood of keys is taken in
      // one go when the frame is due instead of waking the loop for each.
      b->WaitUntil(wake);
    } else {
      b->WaitForInput(wake);
    }
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  WPARAM vk = msg->wParam;
  int ch = 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = static_cast<int>(vk - 'A' + 'a');
  else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE ||
           vk == VK_BACK || vk == VK_TAB)
    ch = static_cast<int>(vk);
  if (ch == 0) return TRUE;
  MSG c = *msg;
  c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  c.wParam = static_cast<WPARAM>(ch);
  Posted().push_back(c);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only the callback of a live timer is called, never an arbitrary lParam.
    auto callback = reinterpret_cast<TIMERPROC>(msg->lParam);
    platform::Timer* t = platform::FindTimer(msg->hwnd, msg->wParam);
    if (!t || t->callback != callback) return 0;
    callback(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return FALSE;
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = platform::NowMs();
  Posted().push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  platform::gQuitPending = true;
  platform::gQuitCode = exitCode;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  HWND target = platform::InputWindow();
  if (!target) return;
  backend::Event e;
  bool down = (flags & KEYEVENTF_KEYUP) == 0;
  e.type = down ? backend::EventType::KEY_DOWN : backend::EventType::KEY_UP;
  e.vk = vk;
  if (vk == VK_MENU) platform::gSynthesisedAlt = down;
  e.alt = platform::gSynthesisedAlt;
  platform::QueueKey(target, e);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC callback) {
  if (window && !IsWindow(window)) return 0;
  UINT period = periodMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : periodMs;
  uint64_t due = platform::NowMs64() + period;
  if (platform::Timer* t = platform::FindTimer(window, id); t && (window || id != 0)) {
    t->period = period;
    t->callback = callback;
    t->due = due;
    return window ? (id ? id : 1) : id;
  }
  if (!window) id = platform::gNextThreadTimerId++;
  Timers().push_back({window, id, period, callback, due, platform::gTimerOrder++});
  platform::LiveAdd(platform::Live::TIMER, 1);
  // Windows answers a window timer with a nonzero value, a thread timer with its id.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  for (auto it = Timers().begin(); it != Timers().end(); ++it) {
    if (it->window == window && it->id == id) {
      Timers().erase(it);
      platform::LiveAdd(platform::Live::TIMER, -1);
      return TRUE;
    }
  }
  return FALSE;
}
