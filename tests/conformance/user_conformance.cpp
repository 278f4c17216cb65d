// user_conformance.cpp - windows, messages, timers and clocks as the game relies on them, on our layer and on Windows.
#include <windows.h>
#include <mmsystem.h>

#include <signal.h>
#include <string.h>

#include <vector>

#include "check.h"

namespace {

using conformance::Case;

// Standard message numbers that the game never uses, so our header does not name them.
const UINT MSG_GETTEXTLENGTH = 0x000E;
// Bit 29 of a key message's lParam: Alt was held (the context code).
const LPARAM ALT_CONTEXT = LPARAM{1} << 29;

// One message as the window procedure received it. Only sent or dispatched messages end up here;
// what Drain or NextTimer takes from the queue does not.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The log shared by RecordingProc and the tests. It keeps growing, so a test clears it right
// before the step it measures; otherwise Count and IndexOf would also see earlier windows.
std::vector<Seen> seen;
// What RecordingProc returns for WM_NCCREATE. FALSE makes CreateWindowExA fail, so a test that
// changes it has to set TRUE again before the next Make().
LRESULT ncCreateAnswer = TRUE;
LRESULT ncCreateDefault = 0;  // what DefWindowProcA answered to the last WM_NCCREATE
// What RecordingProc returns for WM_CREATE: 0 lets creation go on, -1 refuses it.
LRESULT createAnswer = 0;
HWND createdWindow = nullptr;      // the handle WM_CREATE came with
LPVOID createParam = nullptr;      // and its CREATESTRUCTA's lpCreateParams
const char* createClass = nullptr;

// Logs the message before handling it, so messages that DefWindowProcA sends from inside the call
// come later in the log than their cause: WM_CLOSE stands before the WM_DESTROY it leads to. The
// order checks depend on this.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  seen.push_back({w, m, wp, lp});
  if (m == WM_NCCREATE) {
    // The default answer is only stored for Creation to check; the value returned is the one the
    // test chose, so creation can be refused even though the default would allow it.
    ncCreateDefault = DefWindowProcA(w, m, wp, lp);
    return ncCreateAnswer;
  }
  if (m == WM_CREATE) {
    createdWindow = w;
    const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    createParam = cs->lpCreateParams;
    createClass = cs->lpszClass;
    return createAnswer;
  }
  // An answer no default processing would give: 4 and 5 come back as 9, which proves that
  // SendMessageA reached this procedure and passed on its result.
  if (m == WM_USER + 50) return static_cast<LRESULT>(wp + lp);
  return DefWindowProcA(w, m, wp, lp);
}

// Counts over everything logged since the last clear, for all windows together.
int Count(UINT message) {
  int n = 0;
  for (const Seen& s : seen) n += s.message == message;
  return n;
}
// Position of the first such message, or -1 when there is none. As -1 is smaller than any
// position, a check on order must also make sure that the earlier message was found.
int IndexOf(UINT message) {
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].message == message) return static_cast<int>(i);
  return -1;
}

// Creates a hidden window of the class that Classes registers, so Classes has to run first. The
// caller destroys the window. Its title is one character long, which the text length check relies
// on.
HWND Make(LPVOID param = nullptr) {
  return CreateWindowExA(0, "Recorder", "T", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, GetModuleHandleA(nullptr),
                         param);
}

// Waits without looking at the queue.
void Spin(DWORD ms) {
  // The unsigned difference stays right when the clock wraps to 0: from 0xFFFFFFF0 to 0x10 it
  // gives 32. Comparing against start + ms would not.
  DWORD start = timeGetTime();
  while (timeGetTime() - start < ms) {
  }
}

// Takes every waiting message without dispatching it.
std::vector<MSG> Drain() {
  // Since nothing is dispatched, neither RecordingProc nor a timer callback runs for these
  // messages. WM_QUIT is collected like any other, because PeekMessageA, unlike GetMessageA,
  // answers nonzero for it.
  std::vector<MSG> out;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) out.push_back(m);
  return out;
}

// Takes the next WM_TIMER within the time allowed; messages taken before it
// are dropped. False when none came.
bool NextTimer(MSG* out, DWORD withinMs) {
  // Polls instead of blocking, so a timer that never fires ends in false after withinMs rather
  // than in a hang. On false, *out may still hold a message that was dropped.
  DWORD start = timeGetTime();
  while (timeGetTime() - start < withinMs) {
    if (PeekMessageA(out, nullptr, 0, 0, PM_REMOVE) && out->message == WM_TIMER) return true;
  }
  return false;
}

// A generous bound for anything a timer should do within its period, for a
// loaded machine running Wine.
const DWORD PATIENCE_MS = 3000;
// A timer period long enough that no second period ends while a check takes
// what one period left in the queue.
const UINT PERIOD_MS = 200;

// Registers the class that every later Make() uses, then checks that repeated, differently cased
// and wrongly sized registrations fail.
void Classes() {
  Case("class registration");
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = RecordingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "Recorder";
  CHECK(RegisterClassExA(&wc) != 0);
  // Cleared first, so that an error read afterwards comes from the failing call and not from an
  // earlier one.
  SetLastError(0);
  CHECK_EQ(RegisterClassExA(&wc), 0);
  // The condition states what Windows does; the first argument names the side that is expected to
  // differ, and the text says how.
  CHECK_EQ_DIVERGES(WINE, GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS),
                    "Wine 8 fails without setting the last error");
  wc.lpszClassName = "RECORDER";  // class names ignore case
  CHECK_EQ(RegisterClassExA(&wc), 0);
  // A name not used so far, so that only the wrong cbSize can be the reason for the failure.
  wc.lpszClassName = "Other";
  wc.cbSize = 12;
  CHECK_EQ(RegisterClassExA(&wc), 0);

  Case("unknown class");
  SetLastError(0);
  CHECK_EQ(CreateWindowExA(0, "NoSuchClass", "T", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
           static_cast<HWND>(nullptr));
  CHECK_EQ_DIVERGES(WINE, GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS),
                    "Wine 8 answers ERROR_CLASS_DOES_NOT_EXIST (1411)");

  Case("FormatMessageA of the last error");
  char text[256];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // Looks up whatever error the failed creation left, as the number differs between systems. The
  // wording differs too, so only the length is checked.
  DWORD length = FormatMessageA(flags, nullptr, GetLastError(), 0, text, sizeof(text), nullptr);
  CHECK(length > 0);
  // The length returned leaves out the terminating zero, just as strlen does.
  if (length > 0) CHECK_EQ(static_cast<DWORD>(strlen(text)), length);
  // Two bytes hold one character and the terminator, too little for a message; the answer is then
  // 0 instead of a shortened text.
  CHECK_EQ(FormatMessageA(flags, nullptr, GetLastError(), 0, text, 2, nullptr), 0u);  // too small
}

// Checks first what a successful creation sends and returns, then the two ways in which a window
// procedure can refuse it.
void Creation() {
  Case("creation");
  seen.clear();
  int param = 0;
  HWND w = Make(&param);
  if (!CHECK(w != nullptr)) return;
  CHECK(IsWindow(w));
  CHECK_EQ(createdWindow, w);  // inside the call, with the handle it returns
  CHECK_EQ(ncCreateDefault, static_cast<LRESULT>(TRUE));  // DefWindowProcA lets creation go on
  CHECK_EQ(createParam, static_cast<LPVOID>(&param));
  CHECK(createClass != nullptr);
  int nc = IndexOf(WM_NCCREATE), create = IndexOf(WM_CREATE);
  // Position 0 means that no message may reach the procedure before WM_NCCREATE.
  CHECK_EQ(nc, 0);
  CHECK(create > nc);
  CHECK_EQ(Count(WM_CREATE), 1);
  // The handle is already final during creation: messages sent before CreateWindowExA returns
  // carry the same one.
  for (const Seen& s : seen) CHECK_EQ(s.window, w);
  CHECK_DIVERGES(OURS, seen.size() > 2, "ours sends WM_NCCREATE and WM_CREATE and nothing else");
  CHECK(Drain().empty());  // an empty Peek right after creating
  DestroyWindow(w);

  // Each row sets both answers and says whether creation gets as far as WM_CREATE. A refusal at
  // WM_NCCREATE comes too early for that, so the expected count is 0.
  struct Refusal {
    const char* name;
    LRESULT ncAnswer, createAnswer;
    bool create;  // WM_CREATE is sent
  } refusals[] = {
      {"WM_CREATE answers -1", TRUE, -1, true},
      {"WM_NCCREATE answers FALSE", FALSE, 0, false},
  };
  for (const Refusal& r : refusals) {
    Case("refused creation: %s", r.name);
    seen.clear();
    ncCreateAnswer = r.ncAnswer;
    createAnswer = r.createAnswer;
    CHECK_EQ(Make(), static_cast<HWND>(nullptr));
    CHECK_EQ(Count(WM_CREATE), r.create ? 1 : 0);
    // A refused window gets WM_NCDESTROY but no WM_DESTROY, whichever of the two messages refused
    // it.
    CHECK_EQ(Count(WM_NCDESTROY), 1);
    CHECK_EQ(Count(WM_DESTROY), 0);
    // Make() returned null, so the log is the only place left that knows the handle of the refused
    // window.
    if (!seen.empty()) CHECK(!IsWindow(seen[0].window));
  }
  // Back to accepting; with either refusal left in place, every later Make() would return null.
  ncCreateAnswer = TRUE;
  createAnswer = 0;
  Case("");
}

void ShowingAndMetrics() {
  Case("showing");
  HWND w = Make();
  seen.clear();
  // ShowWindow answers whether the window was visible before, not whether the call worked, so 0 is
  // the right result here.
  CHECK(!ShowWindow(w, SW_SHOWDEFAULT));  // it was hidden
  CHECK_DIVERGES(OURS, Count(WM_SETCURSOR) == 0,
                 "ours sends WM_SETCURSOR from ShowWindow: the window covers the screen, so the pointer is over it");
  CHECK(UpdateWindow(w));
  CHECK_DIVERGES(OURS, Count(WM_PAINT) > 0,
                 "ours keeps no update region and sends no WM_PAINT: DirectDraw presents every frame whole");
  CHECK(ShowWindow(w, SW_HIDE) != 0);  // it was visible
  DestroyWindow(w);
  // Removes what showing and hiding may have queued, because PeekAndPost begins by expecting an
  // empty queue.
  Drain();

  Case("metrics, module, cursor, strings");
  CHECK(GetSystemMetrics(SM_CXSCREEN) > 0);
  CHECK(GetSystemMetrics(SM_CYSCREEN) > 0);
  HMODULE module = GetModuleHandleA(nullptr);
  CHECK(module != nullptr);
  CHECK_EQ(GetModuleHandleA(nullptr), module);
  // SetCursor returns the previous cursor. This first call makes that null whatever was set
  // before, so the next one has a known answer.
  SetCursor(nullptr);
  CHECK_EQ(SetCursor(nullptr), static_cast<HCURSOR>(nullptr));  // hidden stays hidden
  CHECK_EQ(lstrlenA("Rate: 60.00 fps"), 15);
  CHECK_EQ(lstrlenA(""), 0);
  // Unlike strlen, lstrlenA accepts a null pointer and answers 0.
  CHECK_EQ(lstrlenA(nullptr), 0);
  Case("");
}

void PeekAndPost() {
  HWND a = Make(), b = Make();
  Case("empty queue");
  MSG m;
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));

  Case("PM_NOREMOVE leaves the message");
  // The same message is peeked at twice and then removed; only after that may the queue be empty.
  PostMessageA(a, WM_USER, 1, 2);
  CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  CHECK_EQ(m.message, static_cast<UINT>(WM_USER));
  CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(m.hwnd, a);
  CHECK_EQ(m.message, static_cast<UINT>(WM_USER));
  CHECK_EQ(m.wParam, static_cast<WPARAM>(1));
  CHECK_EQ(m.lParam, static_cast<LPARAM>(2));
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  Case("posted order");
  // Window a gets messages 0, 2 and 4, window b gets 1 and 3. Draining must give them back as 0 to
  // 4, not grouped by window.
  for (UINT i = 0; i < 5; ++i) CHECK(PostMessageA(i % 2 ? b : a, WM_USER + i, i, 0));
  std::vector<MSG> all = Drain();
  if (CHECK_EQ(all.size(), static_cast<size_t>(5)))
    for (UINT i = 0; i < 5; ++i) {
      CHECK_EQ(all[i].message, WM_USER + i);
      CHECK_EQ(all[i].hwnd, i % 2 ? b : a);
    }

  // Filters: each row posts the same five messages and peeks once with a filter.
  struct Filter {
    const char* name;
    HWND window;
    UINT first, last;
    UINT expected;  // the message taken, 0 for none
  };
  // A range of 0, 0 means no range, and both ends of a range count as inside. In "window and
  // range", a holds +1 and +3; +1 lies below the range and b's +2 and +4 belong to the wrong
  // window, so +3 is taken.
  Filter filters[] = {
      {"no filter: the oldest", nullptr, 0, 0, WM_USER + 1},
      {"window b", b, 0, 0, WM_USER + 2},
      {"range: oldest inside", nullptr, WM_USER + 3, WM_USER + 9, WM_USER + 3},
      {"range of one message", nullptr, WM_USER + 4, WM_USER + 4, WM_USER + 4},
      {"window and range", a, WM_USER + 2, WM_USER + 9, WM_USER + 3},
      {"range with nothing in it", nullptr, WM_USER + 20, WM_USER + 30, 0},
      {"window with nothing in range", b, WM_USER + 3, WM_USER + 3, 0},
  };
  for (const Filter& f : filters) {
    Case("filter: %s", f.name);
    // The numbers rise in the order of posting, so comparing neighbours in what is left is enough
    // to prove that the order was kept.
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_USER + 3, 0, 0);
    PostMessageA(b, WM_USER + 4, 0, 0);
    PostMessageA(nullptr, WM_USER + 5, 0, 0);  // a thread message
    bool got = PeekMessageA(&m, f.window, f.first, f.last, PM_REMOVE);
    CHECK_EQ(got, f.expected != 0);
    if (got) CHECK_EQ(m.message, f.expected);
    std::vector<MSG> rest = Drain();
    CHECK_EQ(rest.size(), static_cast<size_t>(got ? 4 : 5));  // the others stay, in order
    for (size_t i = 1; i < rest.size(); ++i) CHECK(rest[i - 1].message < rest[i].message);
  }
  Case("thread message");
  CHECK(PostMessageA(nullptr, WM_USER + 7, 3, 4));
  CHECK(!PeekMessageA(&m, a, 0, 0, PM_REMOVE));  // a window filter skips it
  CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(m.hwnd, static_cast<HWND>(nullptr));
  CHECK_EQ(m.message, WM_USER + 7);

  Case("WM_QUIT after posted messages, with its code");
  // Asked for before the three posts, yet expected after them: WM_QUIT is held back until no
  // posted message is left.
  PostQuitMessage(7);
  for (UINT i = 0; i < 3; ++i) PostMessageA(a, WM_USER + i, 0, 0);
  all = Drain();
  if (CHECK_EQ(all.size(), static_cast<size_t>(4))) {
    for (UINT i = 0; i < 3; ++i) CHECK_EQ(all[i].message, WM_USER + i);
    CHECK_EQ(all[3].message, static_cast<UINT>(WM_QUIT));
    CHECK_EQ(all[3].wParam, static_cast<WPARAM>(7));
  }
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // taken once

  Case("WM_QUIT before a due timer");
  // The timer falls due during the wait, before the quit request and the post, and still has to
  // come last. The expected order is posted message, WM_QUIT, WM_TIMER.
  SetTimer(a, 9, PERIOD_MS, nullptr);
  Spin(PERIOD_MS + 50);
  PostQuitMessage(3);
  PostMessageA(a, WM_USER, 0, 0);
  all = Drain();
  if (CHECK_EQ(all.size(), static_cast<size_t>(3))) {
    CHECK_EQ(all[0].message, static_cast<UINT>(WM_USER));
    CHECK_EQ(all[1].message, static_cast<UINT>(WM_QUIT));
    CHECK_EQ(all[1].wParam, static_cast<WPARAM>(3));
    CHECK_EQ(all[2].message, static_cast<UINT>(WM_TIMER));
  }
  KillTimer(a, 9);
  // The timer may have come due once more before it was killed; a leftover WM_TIMER would break
  // the empty queue check after SendMessageA.
  Drain();

  Case("SendMessageA is synchronous");
  seen.clear();
  CHECK_EQ(SendMessageA(a, WM_USER + 50, 4, 5), static_cast<LRESULT>(9));
  // Exactly one entry: the call went straight to the procedure and caused no further message.
  if (CHECK_EQ(seen.size(), static_cast<size_t>(1))) {
    CHECK_EQ(seen[0].window, a);
    CHECK_EQ(seen[0].message, WM_USER + 50);
  }
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // nothing queued
  DestroyWindow(a);
  DestroyWindow(b);
  Drain();
  Case("");
}

void DefaultProcessingAndDestruction() {
  Case("DefWindowProcA");
  HWND w = Make();
  // The expected 1 is the length of the title "T" that Make gives its windows.
  CHECK_DIVERGES(OURS, DefWindowProcA(w, MSG_GETTEXTLENGTH, 0, 0) == 1,
                 "ours does only what the game relies on; other messages answer 0");

  struct Close {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } closes[] = {
      {"WM_CLOSE", WM_CLOSE, 0, 0},
      {"WM_SYSCOMMAND SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0},
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4, ALT_CONTEXT | 1},
  };
  // Each row needs a window of its own, since closing destroys it. The three requests enter the
  // same chain at different points: Alt+F4 becomes SC_CLOSE, that becomes WM_CLOSE, and its
  // default processing destroys the window. Hence one WM_CLOSE in each row.
  for (const Close& c : closes) {
    Case("close path: %s", c.name);
    HWND x = Make();
    seen.clear();
    SendMessageA(x, c.message, c.wParam, c.lParam);
    // Alt+F4's WM_SYSCOMMAND may come through the queue.
    MSG m;
    DWORD start = timeGetTime();
    // Ends as soon as the window is gone; the time limit only matters when closing fails.
    while (IsWindow(x) && timeGetTime() - start < PATIENCE_MS)
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    CHECK(!IsWindow(x));
    CHECK_EQ(Count(WM_CLOSE), 1);
    int close = IndexOf(WM_CLOSE), destroy = IndexOf(WM_DESTROY), ncDestroy = IndexOf(WM_NCDESTROY);
    CHECK(close >= 0 && destroy > close && ncDestroy > destroy);
  }
  Case("F4 without Alt");
  seen.clear();
  SendMessageA(w, WM_KEYDOWN, VK_F4, 1);
  Drain();
  CHECK(IsWindow(w));
  CHECK_EQ(Count(WM_CLOSE), 0);

  Case("DestroyWindow");
  HWND other = Make();
  // Messages for w, for another window and for the thread are mixed on purpose. Destroying w must
  // remove +1, +4 and the timer, and leave +2 and +3 in their order.
  SetTimer(w, 1, 10, nullptr);
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostMessageA(other, WM_USER + 2, 0, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  PostMessageA(w, WM_USER + 4, 0, 0);
  seen.clear();
  CHECK(DestroyWindow(w));
  if (CHECK_EQ(seen.size(), static_cast<size_t>(2))) {
    CHECK_EQ(seen[0].message, static_cast<UINT>(WM_DESTROY));
    CHECK_EQ(seen[1].message, static_cast<UINT>(WM_NCDESTROY));
    CHECK_EQ(seen[0].window, w);
  }
  CHECK(!IsWindow(w));
  Spin(40);  // the dead window's timer would be due
  std::vector<MSG> rest = Drain();
  // Its posted messages and timer are gone; the others' stay.
  if (CHECK_EQ(rest.size(), static_cast<size_t>(2))) {
    CHECK_EQ(rest[0].message, WM_USER + 2);
    CHECK_EQ(rest[1].message, WM_USER + 3);
  }
  // The old handle must now be refused by every call. RecordingProc would have answered 1 + 1 = 2
  // to the SendMessageA below, so 0 shows that it was not reached.
  CHECK(!DestroyWindow(w));
  CHECK(!PostMessageA(w, WM_USER, 0, 0));
  CHECK_EQ(SendMessageA(w, WM_USER + 50, 1, 1), static_cast<LRESULT>(0));
  CHECK(!KillTimer(w, 1));
  DestroyWindow(other);
  Drain();
  Case("");
}

// Written by CountTick and read by ThreadTimers, which sets the count to 0 before it starts.
int ticks = 0;
UINT_PTR tickId = 0;
// Starts as a value that is not null, so that finding null later proves the callback stored it.
HWND tickWindow = reinterpret_cast<HWND>(1);
// Runs inside DispatchMessageA, not when the period ends, so the test decides when the count may
// change.
void CALLBACK CountTick(HWND w, UINT m, UINT_PTR id, DWORD) {
  CHECK_EQ(m, static_cast<UINT>(WM_TIMER));
  tickWindow = w;
  tickId = id;
  ++ticks;
}

void WindowTimers() {
  HWND w = Make();
  MSG m;
  Case("window timer");
  // This timer keeps running through the next cases until the KillTimer case; they rely on it and
  // set none of their own.
  CHECK(SetTimer(w, 5, PERIOD_MS, nullptr) != 0);
  if (CHECK(NextTimer(&m, PATIENCE_MS))) {
    CHECK_EQ(m.hwnd, w);
    CHECK_EQ(m.wParam, static_cast<WPARAM>(5));
    CHECK_EQ(m.lParam, static_cast<LPARAM>(0));
  }

  Case("WM_TIMER only when nothing else waits");
  // The timer is due before the two posts are made and must still come after them. The extra 50 ms
  // are a margin over the period.
  Spin(PERIOD_MS + 50);
  PostMessageA(w, WM_USER, 0, 0);
  PostMessageA(w, WM_USER + 1, 0, 0);
  std::vector<MSG> all = Drain();
  if (CHECK_EQ(all.size(), static_cast<size_t>(3))) {
    CHECK_EQ(all[0].message, static_cast<UINT>(WM_USER));
    CHECK_EQ(all[1].message, WM_USER + 1);
    CHECK_EQ(all[2].message, static_cast<UINT>(WM_TIMER));
  }

  Case("no pile-up after a late period");
  // Four periods pass without a look at the queue, yet only one WM_TIMER may be waiting.
  Spin(PERIOD_MS * 4);
  all = Drain();
  CHECK_EQ(all.size(), static_cast<size_t>(1));
  CHECK(!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));

  Case("KillTimer");
  // The first call finds the timer and the second does not, so the result tells whether there was
  // anything to kill.
  CHECK(KillTimer(w, 5));
  CHECK(!KillTimer(w, 5));
  Spin(PERIOD_MS + 50);
  CHECK(Drain().empty());

  // Timer A (period 300) is set again 150 ms in; B starts then with period
  // 225. Restarted, A is due 75 ms after B; not restarted, 75 ms before.
  Case("SetTimer again restarts the period");
  SetTimer(w, 1, 300, nullptr);
  Spin(150);
  SetTimer(w, 1, 300, nullptr);
  SetTimer(w, 2, 225, nullptr);
  if (CHECK(NextTimer(&m, PATIENCE_MS))) CHECK_EQ(m.wParam, static_cast<WPARAM>(2));
  KillTimer(w, 1);
  KillTimer(w, 2);
  Drain();

  Case("equal due times in the order started");
  SetTimer(w, 10, 200, nullptr);
  SetTimer(w, 11, 200, nullptr);
  // Past the first due time at 200 ms but well before the second at 400 ms, so each timer gives
  // one message.
  Spin(250);
  all = Drain();
  if (CHECK_EQ(all.size(), static_cast<size_t>(2))) {
    CHECK_EQ(all[0].wParam, static_cast<WPARAM>(10));
    CHECK_EQ(all[1].wParam, static_cast<WPARAM>(11));
  }
  KillTimer(w, 10);
  KillTimer(w, 11);

  // A (period 300) is taken 150 ms after its third due time; B (period 225)
  // starts then. If A's next period counts from its due times, A comes 75 ms
  // before B; if from the late message, 75 ms after.
  Case("the period after a late message");
  SetTimer(w, 1, 300, nullptr);
  // A was due at 300, 600 and 900 ms. Counted from due times it comes next at 1200, counted from
  // this late take at about 1350; B, started at 1050, comes at 1275, between the two.
  Spin(1050);
  if (CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))) CHECK_EQ(m.message, static_cast<UINT>(WM_TIMER));
  SetTimer(w, 2, 225, nullptr);
  if (CHECK(NextTimer(&m, PATIENCE_MS)))
    CHECK_DIVERGES(OURS, m.wParam == 1,
                   "ours starts a late timer's next period when its message is taken, not at its due time");
  KillTimer(w, 1);
  KillTimer(w, 2);
  DestroyWindow(w);
  Drain();
  Case("");
}

void ThreadTimers() {
  MSG m;
  Case("thread timers");
  ticks = 0;
  // Without a window the id passed in is ignored and the system picks one, so the returned value
  // is the only way to recognise or kill the timer.
  UINT_PTR a = SetTimer(nullptr, 0, 20, CountTick);
  UINT_PTR b = SetTimer(nullptr, 0, 20, CountTick);
  CHECK(a != 0);
  CHECK(b != 0);
  CHECK(a != b);
  CHECK_DIVERGES(OURS, a >= 0x100 && b >= 0x100, "ours numbers thread timers 1, 2, 3 and so on");
  // Both timers share period and callback; with b gone, the next WM_TIMER can only be a's.
  CHECK(KillTimer(nullptr, b));
  if (CHECK(NextTimer(&m, PATIENCE_MS))) {
    CHECK_EQ(m.hwnd, static_cast<HWND>(nullptr));
    CHECK_EQ(m.wParam, static_cast<WPARAM>(a));
    CHECK_EQ_DIVERGES(WINE, m.lParam, reinterpret_cast<LPARAM>(&CountTick),
                      "Wine puts a handle of its own for the callback in lParam");
    CHECK_EQ(ticks, 0);  // only dispatching calls it
    DispatchMessageA(&m);
    CHECK_EQ(ticks, 1);
    CHECK_EQ(tickId, a);
    CHECK_EQ(tickWindow, static_cast<HWND>(nullptr));
  }
  Case("thread timer: only through DispatchMessageA");
  // Five periods of 20 ms go by and Drain takes the message without dispatching it, so the count
  // must stay at 1.
  Spin(100);
  Drain();
  CHECK_EQ(ticks, 1);
  Case("thread timer: KillTimer stops it");
  CHECK(KillTimer(nullptr, a));
  CHECK(!KillTimer(nullptr, a));
  // Takes a message that was already waiting when the timer was killed, so that the silence
  // checked next is about new ones.
  Drain();
  Spin(100);
  CHECK(Drain().empty());

  Case("DispatchMessageA with a forged timer message");
  // Built by hand, with an id that belongs to no timer set here. The count staying at 1 means that
  // the dispatch did not call CountTick.
  MSG forged{};
  forged.message = WM_TIMER;
  forged.wParam = 12345;
  forged.lParam = reinterpret_cast<LPARAM>(&CountTick);
  DispatchMessageA(&forged);
  CHECK_EQ_DIVERGES(WINE, ticks, 1, "Wine calls whatever a WM_TIMER's lParam points at");
  Case("");
}

void Clocks(DWORD tickAtStart) {
  Case("clocks");
  CHECK(tickAtStart >= 10000);  // milliseconds since the machine started
  DWORD tick = GetTickCount(), time = timeGetTime();
  DWORD firstTick = tick, firstTime = time;
  bool monotonic = true;
  while (timeGetTime() - firstTime < 100) {
    DWORD t = GetTickCount(), u = timeGetTime();
    // Unsigned differences allow for equal readings and for a wrap to 0. A step back by 1 gives
    // 0xFFFFFFFF, which is above the limit and fails.
    monotonic &= t - tick < 0x80000000u && u - time < 0x80000000u;
    tick = t;
    time = u;
  }
  CHECK(monotonic);
  // GetTickCount moves in coarse steps of some 10 to 16 ms, so 100 ms is long enough to see a
  // change.
  CHECK(GetTickCount() != firstTick);  // it moved in 100 ms
  Case("");
}

void KeyTranslation() {
  HWND w = Make();
  struct Key {
    WPARAM vk;
    UINT scan;
    WPARAM ch;       // the WM_CHAR made of it, 0 for none
    bool oursToo;    // false: ours makes no WM_CHAR for it
  } keys[] = {
      {'A', 0x1E, 'a', true},       {'Q', 0x10, 'q', true},     {'7', 0x08, '7', true},
      {VK_SPACE, 0x39, ' ', true},  {VK_RETURN, 0x1C, '\r', true}, {VK_ESCAPE, 0x01, 0x1B, true},
      {VK_BACK, 0x0E, 0x08, true},  {VK_TAB, 0x0F, '\t', true},  {VK_F1, 0x3B, 0, true},
      {VK_LEFT, 0x4B, 0, true},     {VK_OEM_1, 0x27, ';', false}, {VK_OEM_COMMA, 0x33, ',', false},
  };
  for (const Key& k : keys) {
    Case("TranslateMessage of key 0x%02x", static_cast<unsigned>(k.vk));
    Drain();
    MSG key{};
    key.hwnd = w;
    key.message = WM_KEYDOWN;
    key.wParam = k.vk;
    key.lParam = static_cast<LPARAM>(1 | (k.scan << 16));
    TranslateMessage(&key);
    MSG m;
    bool got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    if (k.oursToo) {
      CHECK_EQ(got, k.ch != 0);
    } else {
      CHECK_DIVERGES(OURS, got, "ours makes WM_CHAR only of letters, digits, space, Enter, Esc, Backspace and Tab");
    }
    if (got) {
      CHECK_EQ(m.message, static_cast<UINT>(WM_CHAR));
      CHECK_EQ(m.wParam, k.ch);
    }
  }
  DestroyWindow(w);
  Drain();
  Case("");
}

// The keys the game reads, as the keyboard hands them to the window that
// has it: which message, which virtual-key code, and Alt's context bit.
struct KeyMessage {
  UINT message;
  WPARAM vk;
  bool alt;  // lParam's context bit
};

std::vector<KeyMessage> KeysFor(std::vector<BYTE> downs) {
  for (BYTE vk : downs) keybd_event(vk, 0, 0, 0);
  for (size_t i = downs.size(); i-- > 0;) keybd_event(downs[i], 0, KEYEVENTF_KEYUP, 0);
  std::vector<KeyMessage> out;
  MSG m;
  DWORD start = timeGetTime();
  // The system's input thread may take a moment to hand the keys over.
  while (out.size() < downs.size() * 2 && timeGetTime() - start < PATIENCE_MS) {
    if (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE))
      out.push_back({m.message, m.wParam, (m.lParam & ALT_CONTEXT) != 0});
  }
  Spin(50);  // nothing more may follow
  while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE))
    out.push_back({m.message, m.wParam, (m.lParam & ALT_CONTEXT) != 0});
  return out;
}

void KeyMessages() {
  HWND w = Make();
  ShowWindow(w, SW_SHOW);  // shown, it is the active window and takes the keys
  // What showing brings (activation, painting) is handled, not just taken:
  // a WM_PAINT taken without painting comes back at once.
  MSG m;
  DWORD start = timeGetTime();
  while (timeGetTime() - start < 100)
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  struct Stroke {
    const char* name;
    std::vector<BYTE> keys;  // pressed in order, released in reverse
    std::vector<KeyMessage> expected;
  } strokes[] = {
      {"Esc", {VK_ESCAPE}, {{WM_KEYDOWN, 0x1B, false}, {WM_KEYUP, 0x1B, false}}},
      {"F1", {VK_F1}, {{WM_KEYDOWN, 0x70, false}, {WM_KEYUP, 0x70, false}}},
      {"F10", {VK_F10}, {{WM_SYSKEYDOWN, 0x79, false}, {WM_SYSKEYUP, 0x79, false}}},
      {"C", {'C'}, {{WM_KEYDOWN, 0x43, false}, {WM_KEYUP, 0x43, false}}},
      {"Alt", {VK_MENU}, {{WM_SYSKEYDOWN, 0x12, true}, {WM_SYSKEYUP, 0x12, false}}},
      {"Alt+C", {VK_MENU, 'C'},
       {{WM_SYSKEYDOWN, 0x12, true}, {WM_SYSKEYDOWN, 0x43, true}, {WM_SYSKEYUP, 0x43, true}}},
  };
  for (const Stroke& s : strokes) {
    Case("keyboard: %s", s.name);
    std::vector<KeyMessage> got = KeysFor(s.keys);
    // Alt's own release after a combination is left out: which message it
    // comes as depends on what the system made of the combination.
    if (s.keys.size() > 1 && got.size() == s.expected.size() + 1) got.pop_back();
    if (CHECK_EQ(got.size(), s.expected.size())) {
      for (size_t i = 0; i < got.size(); ++i) {
        CHECK_EQ(got[i].message, s.expected[i].message);
        CHECK_EQ(got[i].vk, s.expected[i].vk);
        CHECK_EQ(got[i].alt, s.expected[i].alt);
      }
    }
  }
  DestroyWindow(w);
  Drain();
  Case("");
}

#ifdef _WIN32
void IgnoreSignal(int) {}
#endif

// The system's request to end the program: ours turns SIGTERM into the
// close request a window gets; Windows leaves it to the C library.
void TerminationSignal() {
  Case("SIGTERM");
#ifdef _WIN32
  signal(SIGTERM, IgnoreSignal);  // else the C library ends the program
#endif
  HWND w = Make();
  seen.clear();
  raise(SIGTERM);
  MSG m;
  DWORD start = timeGetTime();
  // Where SIGTERM does not close the window, this runs for the full 300 ms; otherwise it stops
  // once the close request has been dispatched and the window is gone.
  while (IsWindow(w) && timeGetTime() - start < 300)
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  CHECK_DIVERGES(OURS, IsWindow(w), "ours turns SIGTERM into WM_SYSCOMMAND SC_CLOSE, which destroys the window");
  CHECK_DIVERGES(OURS, IndexOf(WM_SYSCOMMAND) < 0, "ours turns SIGTERM into WM_SYSCOMMAND SC_CLOSE");
  // Still alive where the signal did not close it, so it is destroyed here.
  if (IsWindow(w)) DestroyWindow(w);
  Drain();
  Case("");
}

}  // namespace

int ConformanceMain() {
  DWORD tickAtStart = GetTickCount();
  Classes();
  Creation();
  ShowingAndMetrics();
  PeekAndPost();
  DefaultProcessingAndDestruction();
  WindowTimers();
  ThreadTimers();
  Clocks(tickAtStart);
  KeyTranslation();
  KeyMessages();
  TerminationSignal();
  return conformance::Summary("user_conformance");
}
