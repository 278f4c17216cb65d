/* virtual_pad.c - an LD_PRELOAD library that plugs an SDL virtual pad into the real game and lets another process drive it. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Settings, all from the environment:
 *   KORVANE_VPAD_CONTROL  a FIFO (made if missing) that takes one command a line:
 *                           axis <i> <value>      value -32768..32767
 *                           button <i> <0|1>
 *                           hat <i> <bits>        SDL's hat bits
 *                           unplug | replug
 *                           pad <k> <command>     any of those for pad k (0 when not said)
 *                           pause <ms>            the game's thread sleeps that long
 *   KORVANE_VPAD_LOG      a file that gets one line per event, stamped with
 *                         CLOCK_MONOTONIC nanoseconds:
 *                           attach <ns> <device index> | detach <ns>
 *                           cmd <ns> <command>    when a command reaches SDL
 *                           read <ns>             the game reads the pad's first axis
 *                           update <ns>           the game asks SDL to update its pads
 *   KORVANE_VPAD_KIND     gamepad (default: SDL's standard game-controller layout)
 *                         or joystick (a plain flight stick: 4 axes, 12 buttons, 1 hat)
 *   KORVANE_VPAD_PLUGGED  0 starts with the pad unplugged ("replug" plugs it in)
 *   KORVANE_VPAD_COUNT    how many pads, all of the one kind and name, pad 0
 *                         plugged in first (1 by default, at most 4); the log's
 *                         attach and detach lines end with the pad's number
 *   KORVANE_VPAD_EACH_REPORT  1: each axis, button or hat command reaches SDL
 *                         as a report of its own, as a real pad's reports queue
 *                         in its driver (SDL's virtual driver otherwise reports
 *                         only the state at the game's next update)
 *   KORVANE_VPAD_MODELS   1 makes each pad a model of its own: pad k > 0 is
 *                         named "<name> <k+1>", its product id + 0x100 * k
 *   KORVANE_VPAD_RUMBLE   1 gives the pads rumble motors; each call SDL makes
 *                         to them is logged:  rumble <ns> <pad> <low> <high>
 * Commands are taken from the FIFO by a thread of their own and applied on
 * the thread that pumps or waits for SDL's events or updates its pads, which
 * is the game's own thread. */

static int gControl = -1;
static int gLog = -1;
enum { MAX_PADS = 4 };
static int gCount = 1;
static int gModels = 0;
static int gRumble = 0;
static int gWanted[MAX_PADS] = {1, 1, 1, 1};  /* the pad should be plugged in */
static int gStarted = 0;  /* the settings were read */
static int gEachReport = 0;
static SDL_JoystickID gInstance[MAX_PADS] = {-1, -1, -1, -1};
static char gPending[1024];
static size_t gPendingLength = 0;

/* What the FIFO's reader thread has taken in and the game's thread has yet
 * to apply. The reader sleeps in read() until a command comes, so the game
 * pays nothing for the FIFO while nobody drives the pad. */
static pthread_mutex_t gInboxLock = PTHREAD_MUTEX_INITIALIZER;
static char gInbox[4096];
static size_t gInboxLength = 0;
static int gInboxFull = 0; /* atomic: gInbox holds something */

/* The log is a shared mapping of the file: a line costs a few stores and no
 * system call, so logging every pad read does not show in the game's CPU
 * figures, yet a reader sees each line at once and a crash loses none. The
 * file grows a step at a time ahead of the writing; past the mapping, or
 * where it cannot be made, lines are written with write(). */
enum { LOG_MAP = 16 << 20, LOG_STEP = 64 << 10 };
static char* gLogMap = NULL;
static size_t gLogUsed = 0;   /* bytes of lines in the file */
static size_t gLogSized = 0;  /* bytes the file has been grown to */

static long long Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void Append(const char* line, size_t n) {
  if (gLogMap && gLogUsed + n <= LOG_MAP) {
    if (gLogUsed + n > gLogSized) {
      size_t want = (gLogUsed + n + LOG_STEP - 1) / LOG_STEP * LOG_STEP;
      if (want > LOG_MAP) want = LOG_MAP;
      if (ftruncate(gLog, (off_t)want) == 0) gLogSized = want;
    }
    if (gLogUsed + n <= gLogSized) {
      memcpy(gLogMap + gLogUsed, line, n);
      gLogUsed += n;
      return;
    }
  }
  if (gLogMap) {
    /* From here on plain appends: the file ends where the lines end. */
    if (ftruncate(gLog, (off_t)gLogUsed) != 0) return;
    munmap(gLogMap, LOG_MAP);
    gLogMap = NULL;
    lseek(gLog, 0, SEEK_END);
  }
  ssize_t ignored = write(gLog, line, n);
  (void)ignored;
}

static void Log(const char* what, const char* detail) {
  if (gLog < 0) return;
  char line[256];
  int n = detail ? snprintf(line, sizeof line, "%s %lld %s\n", what, Now(), detail)
                 : snprintf(line, sizeof line, "%s %lld\n", what, Now());
  if (n <= 0) return;
  if ((size_t)n >= sizeof line) n = (int)sizeof line - 1;
  Append(line, (size_t)n);
}

/* At exit the file is cut back to its lines; a game that dies first leaves
 * zero bytes after the last line, which readers stop at. */
__attribute__((destructor)) static void EndLog(void) {
  if (gLogMap && ftruncate(gLog, (off_t)gLogUsed) == 0) gLogSized = gLogUsed;
}

static void OpenLog(const char* path) {
  gLog = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (gLog < 0) return;
  struct stat st;
  if (fstat(gLog, &st) != 0) return;
  /* Lines already there (another run) are kept; a zero tail is not. */
  size_t used = (size_t)st.st_size;
  if (used > 0) {
    char* old = mmap(NULL, used, PROT_READ, MAP_SHARED, gLog, 0);
    if (old == MAP_FAILED) {
      lseek(gLog, 0, SEEK_END);
      return;
    }
    while (used > 0 && old[used - 1] == '\0') --used;
    munmap(old, (size_t)st.st_size);
  }
  if (used >= LOG_MAP) {
    lseek(gLog, (off_t)used, SEEK_SET);
    return;
  }
  char* map = mmap(NULL, LOG_MAP, PROT_READ | PROT_WRITE, MAP_SHARED, gLog, 0);
  if (map == MAP_FAILED) {
    lseek(gLog, (off_t)used, SEEK_SET);
    return;
  }
  gLogMap = map;
  gLogUsed = used;
  gLogSized = (size_t)st.st_size;
}

static void* ReadControl(void* unused) {
  (void)unused;
  char chunk[512];
  for (;;) {
    ssize_t n = read(gControl, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return NULL;
    pthread_mutex_lock(&gInboxLock);
    size_t room = sizeof gInbox - gInboxLength;
    size_t take = (size_t)n < room ? (size_t)n : room; /* a flood beyond the inbox is dropped */
    memcpy(gInbox + gInboxLength, chunk, take);
    gInboxLength += take;
    __atomic_store_n(&gInboxFull, 1, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&gInboxLock);
  }
}

static void* Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "virtual_pad: no %s after this library\n", name);
    abort();
  }
  return f;
}

static void Start(void) {
  if (gStarted) return;
  gStarted = 1;
  const char* plugged = getenv("KORVANE_VPAD_PLUGGED");
  const char* count = getenv("KORVANE_VPAD_COUNT");
  if (count && atoi(count) >= 1) gCount = atoi(count) < MAX_PADS ? atoi(count) : MAX_PADS;
  for (int k = 0; k < MAX_PADS; ++k) gWanted[k] = !(plugged && strcmp(plugged, "0") == 0);
  const char* each = getenv("KORVANE_VPAD_EACH_REPORT");
  gEachReport = each && strcmp(each, "1") == 0;
  const char* models = getenv("KORVANE_VPAD_MODELS");
  gModels = models && strcmp(models, "1") == 0;
  const char* rumble = getenv("KORVANE_VPAD_RUMBLE");
  gRumble = rumble && strcmp(rumble, "1") == 0;
  const char* log = getenv("KORVANE_VPAD_LOG");
  if (log && *log) OpenLog(log);
  const char* control = getenv("KORVANE_VPAD_CONTROL");
  if (control && *control) {
    if (mkfifo(control, 0600) != 0 && errno != EEXIST)
      fprintf(stderr, "virtual_pad: cannot make %s: %s\n", control, strerror(errno));
    /* Held open for writing too, so the FIFO never reads as ended when a
     * driver closes it between commands. */
    gControl = open(control, O_RDWR | O_CLOEXEC);
    if (gControl < 0) fprintf(stderr, "virtual_pad: cannot open %s: %s\n", control, strerror(errno));
    pthread_t reader;
    if (gControl >= 0) {
      int error = pthread_create(&reader, NULL, ReadControl, NULL);
      if (error == 0)
        pthread_detach(reader);
      else
        fprintf(stderr, "virtual_pad: cannot start the FIFO's reader: %s\n", strerror(error));
    }
  }
}

/* The device index of our pad k, or -1 while it is not attached. */
static int OurIndex(int k) {
  if (gInstance[k] < 0) return -1;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == gInstance[k]) return i;
  return -1;
}

/* SDL calls it on the thread that rumbles, the game's own. */
static int SDLCALL Rumble(void* userdata, Uint16 low, Uint16 high) {
  char detail[48];
  snprintf(detail, sizeof detail, "%d %u %u", (int)(intptr_t)userdata, low, high);
  Log("rumble", detail);
  return 0;
}

static void Attach(int k) {
  if (OurIndex(k) >= 0 || !SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  const char* kind = getenv("KORVANE_VPAD_KIND");
  int joystick = kind && strcmp(kind, "joystick") == 0;
  SDL_VirtualJoystickDesc d;
  memset(&d, 0, sizeof d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  if (joystick) {
    d.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    d.naxes = 4;
    d.nbuttons = 12;
    d.nhats = 1;
    d.name = "Korvane Virtual Stick";
  } else {
    /* With no masks SDL takes the buttons and axes in its own order, which
     * gives the pad the standard layout and a game-controller mapping. */
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "Korvane Virtual Pad";
  }
  d.vendor_id = 0x4B56;
  d.product_id = joystick ? 0x0002 : 0x0001;
  static char names[MAX_PADS][64];
  if (gModels && k > 0) {
    snprintf(names[k], sizeof names[k], "%s %d", d.name, k + 1);
    d.name = names[k];
    d.product_id = (Uint16)(d.product_id + 0x100 * k);
  }
  if (gRumble) {
    d.Rumble = Rumble;
    d.userdata = (void*)(intptr_t)k;
  }
  int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) {
    fprintf(stderr, "virtual_pad: SDL would not attach the pad: %s\n", SDL_GetError());
    return;
  }
  gInstance[k] = SDL_JoystickGetDeviceInstanceID(index);
  char detail[32];
  snprintf(detail, sizeof detail, "%d %d", index, k);
  Log("attach", detail);
}

static void Detach(int k) {
  int index = OurIndex(k);
  if (index < 0) return;
  SDL_JoystickDetachVirtual(index);
  gInstance[k] = -1;
  char detail[16];
  snprintf(detail, sizeof detail, "%d", k);
  Log("detach", detail);
}

/* Runs f on the pad's handle: the game's own when it has the pad open, else
 * one opened for the moment (the pad keeps its values either way). */
static void WithPad(int k, void (*f)(SDL_Joystick*, int, int), int a, int b) {
  int index = OurIndex(k);
  if (index < 0) return;
  SDL_Joystick* j = SDL_JoystickFromInstanceID(gInstance[k]);
  int own = 0;
  if (!j) {
    j = SDL_JoystickOpen(index);
    own = 1;
  }
  if (!j) return;
  f(j, a, b);
  if (own) SDL_JoystickClose(j);
}

static void SetAxis(SDL_Joystick* j, int axis, int value) {
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  SDL_JoystickSetVirtualAxis(j, axis, (Sint16)value);
}

static void SetButton(SDL_Joystick* j, int button, int down) {
  SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED);
}

static void SetHat(SDL_Joystick* j, int hat, int bits) { SDL_JoystickSetVirtualHat(j, hat, (Uint8)bits); }

/* SDL's own update, not the game's: the log's updates stay the game's. */
static void Report(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))Real("SDL_JoystickUpdate");
  if (gEachReport) real();
}

static void Apply(const char* line) {
  int a = 0, b = 0, k = 0, skip = 0;
  const char* command = line;
  if (sscanf(line, "pad %d %n", &k, &skip) == 1 && skip > 0) {
    if (k < 0 || k >= gCount) {
      fprintf(stderr, "virtual_pad: no pad %d in \"%s\"\n", k, line);
      return;
    }
    command = line + skip;
  }
  if (sscanf(command, "axis %d %d", &a, &b) == 2) {
    WithPad(k, SetAxis, a, b);
    Report();
  } else if (sscanf(command, "button %d %d", &a, &b) == 2) {
    WithPad(k, SetButton, a, b);
    Report();
  } else if (sscanf(command, "hat %d %d", &a, &b) == 2) {
    WithPad(k, SetHat, a, b);
    Report();
  } else if (sscanf(command, "pause %d", &a) == 1 && a >= 0 && a <= 1000) {
    struct timespec t = {a / 1000, (long)(a % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  } else if (strcmp(command, "unplug") == 0) {
    gWanted[k] = 0;
    Detach(k);
  } else if (strcmp(command, "replug") == 0) {
    gWanted[k] = 1;
    Attach(k);
  } else {
    fprintf(stderr, "virtual_pad: unknown command \"%s\"\n", command);
    return;
  }
  Log("cmd", line);
}

static void ApplyCommands(void) {
  if (!__atomic_load_n(&gInboxFull, __ATOMIC_ACQUIRE)) return;
  char taken[sizeof gInbox];
  pthread_mutex_lock(&gInboxLock);
  size_t n = gInboxLength;
  memcpy(taken, gInbox, n);
  gInboxLength = 0;
  __atomic_store_n(&gInboxFull, 0, __ATOMIC_RELAXED);
  pthread_mutex_unlock(&gInboxLock);
  for (size_t at = 0; at < n;) {
    size_t take = n - at;
    if (take > sizeof gPending - 1 - gPendingLength) take = sizeof gPending - 1 - gPendingLength;
    memcpy(gPending + gPendingLength, taken + at, take);
    at += take;
    gPendingLength += take;
    gPending[gPendingLength] = '\0';
    char* line = gPending;
    char* end;
    while ((end = strchr(line, '\n')) != NULL) {
      *end = '\0';
      if (end > line && end[-1] == '\r') end[-1] = '\0';
      if (*line) Apply(line);
      line = end + 1;
    }
    gPendingLength = strlen(line);
    memmove(gPending, line, gPendingLength);
    /* A line longer than the buffer is dropped rather than wedging the rest. */
    if (gPendingLength == sizeof gPending - 1) gPendingLength = 0;
  }
}

static void AfterInit(void) {
  Start();
  for (int k = 0; k < gCount; ++k)
    if (gWanted[k] && SDL_WasInit(SDL_INIT_JOYSTICK)) Attach(k);
}

int SDL_Init(Uint32 flags) {
  static int (*real)(Uint32);
  if (!real) real = (int (*)(Uint32))Real("SDL_Init");
  int result = real(flags);
  if (result == 0) AfterInit();
  return result;
}

int SDL_InitSubSystem(Uint32 flags) {
  static int (*real)(Uint32);
  if (!real) real = (int (*)(Uint32))Real("SDL_InitSubSystem");
  int result = real(flags);
  if (result == 0) AfterInit();
  return result;
}

void SDL_Quit(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))Real("SDL_Quit");
  real();
  /* SDL let go of every virtual device; a later start attaches new ones. */
  for (int k = 0; k < MAX_PADS; ++k) gInstance[k] = -1;
}

void SDL_PumpEvents(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))Real("SDL_PumpEvents");
  ApplyCommands();
  real();
}

/* A wait applies what came before it; what comes during it waits for the
 * next call, as a real pad's state waits for the game's next update. */
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static int (*real)(SDL_Event*, int);
  if (!real) real = (int (*)(SDL_Event*, int))Real("SDL_WaitEventTimeout");
  ApplyCommands();
  return real(event, timeout);
}

void SDL_GameControllerUpdate(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))Real("SDL_GameControllerUpdate");
  ApplyCommands();
  real();
  Log("update", NULL);
}

void SDL_JoystickUpdate(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))Real("SDL_JoystickUpdate");
  ApplyCommands();
  real();
  Log("update", NULL);
}

Sint16 SDL_GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  static Sint16 (*real)(SDL_GameController*, SDL_GameControllerAxis);
  if (!real) real = (Sint16 (*)(SDL_GameController*, SDL_GameControllerAxis))Real("SDL_GameControllerGetAxis");
  if (axis == 0) Log("read", NULL);
  return real(controller, axis);
}

Sint16 SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis) {
  static Sint16 (*real)(SDL_Joystick*, int);
  if (!real) real = (Sint16 (*)(SDL_Joystick*, int))Real("SDL_JoystickGetAxis");
  if (axis == 0) Log("read", NULL);
  return real(joystick, axis);
}
