/* virtual_pad.c - an LD_PRELOAD library that plugs an SDL virtual pad into the real game and lets another process drive it. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Settings, all from the environment:
 *   KORVANE_VPAD_CONTROL  a FIFO (made if missing) that takes one command a line:
 *                           axis <i> <value>      value -32768..32767
 *                           button <i> <0|1>
 *                           hat <i> <bits>        SDL's hat bits
 *                           unplug | replug
 *   KORVANE_VPAD_LOG      a file that gets one line per event, stamped with
 *                         CLOCK_MONOTONIC nanoseconds:
 *                           attach <ns> <device index> | detach <ns>
 *                           cmd <ns> <command>    when a command reaches SDL
 *                           read <ns>             the game reads the pad's first axis
 *                           update <ns>           the game asks SDL to update its pads
 *   KORVANE_VPAD_KIND     gamepad (default: SDL's standard game-controller layout)
 *                         or joystick (a plain flight stick: 4 axes, 12 buttons, 1 hat)
 *   KORVANE_VPAD_PLUGGED  0 starts with the pad unplugged ("replug" plugs it in)
 * Commands are read and applied on the thread that pumps or waits for SDL's
 * events or updates its pads, which is the game's own thread. */

static int gControl = -1;
static int gLog = -1;
static int gWanted = 1;   /* the pad should be plugged in */
static int gStarted = 0;  /* the settings were read */
static SDL_JoystickID gInstance = -1;
static char gPending[1024];
static size_t gPendingLength = 0;

static long long Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void Log(const char* what, const char* detail) {
  if (gLog < 0) return;
  char line[256];
  int n = detail ? snprintf(line, sizeof line, "%s %lld %s\n", what, Now(), detail)
                 : snprintf(line, sizeof line, "%s %lld\n", what, Now());
  if (n <= 0) return;
  if ((size_t)n >= sizeof line) n = (int)sizeof line - 1;
  /* One write a line, so that a crash loses nothing already logged. */
  ssize_t ignored = write(gLog, line, (size_t)n);
  (void)ignored;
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
  gWanted = !(plugged && strcmp(plugged, "0") == 0);
  const char* log = getenv("KORVANE_VPAD_LOG");
  if (log && *log) gLog = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* control = getenv("KORVANE_VPAD_CONTROL");
  if (control && *control) {
    if (mkfifo(control, 0600) != 0 && errno != EEXIST)
      fprintf(stderr, "virtual_pad: cannot make %s: %s\n", control, strerror(errno));
    /* Held open for writing too, so the FIFO never reads as ended when a
     * driver closes it between commands. */
    gControl = open(control, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (gControl < 0) fprintf(stderr, "virtual_pad: cannot open %s: %s\n", control, strerror(errno));
  }
}

/* The device index of our pad, or -1 while it is not attached. */
static int OurIndex(void) {
  if (gInstance < 0) return -1;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == gInstance) return i;
  return -1;
}

static void Attach(void) {
  if (OurIndex() >= 0 || !SDL_WasInit(SDL_INIT_JOYSTICK)) return;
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
  int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) {
    fprintf(stderr, "virtual_pad: SDL would not attach the pad: %s\n", SDL_GetError());
    return;
  }
  gInstance = SDL_JoystickGetDeviceInstanceID(index);
  char detail[32];
  snprintf(detail, sizeof detail, "%d", index);
  Log("attach", detail);
}

static void Detach(void) {
  int index = OurIndex();
  if (index < 0) return;
  SDL_JoystickDetachVirtual(index);
  gInstance = -1;
  Log("detach", NULL);
}

/* Runs f on the pad's handle: the game's own when it has the pad open, else
 * one opened for the moment (the pad keeps its values either way). */
static void WithPad(void (*f)(SDL_Joystick*, int, int), int a, int b) {
  int index = OurIndex();
  if (index < 0) return;
  SDL_Joystick* j = SDL_JoystickFromInstanceID(gInstance);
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

static void Apply(const char* command) {
  int a = 0, b = 0;
  if (sscanf(command, "axis %d %d", &a, &b) == 2)
    WithPad(SetAxis, a, b);
  else if (sscanf(command, "button %d %d", &a, &b) == 2)
    WithPad(SetButton, a, b);
  else if (sscanf(command, "hat %d %d", &a, &b) == 2)
    WithPad(SetHat, a, b);
  else if (strcmp(command, "unplug") == 0) {
    gWanted = 0;
    Detach();
  } else if (strcmp(command, "replug") == 0) {
    gWanted = 1;
    Attach();
  } else {
    fprintf(stderr, "virtual_pad: unknown command \"%s\"\n", command);
    return;
  }
  Log("cmd", command);
}

static void ApplyCommands(void) {
  if (gControl < 0) return;
  for (;;) {
    ssize_t n = read(gControl, gPending + gPendingLength, sizeof gPending - 1 - gPendingLength);
    if (n <= 0) break;
    gPendingLength += (size_t)n;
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
  if (gWanted && SDL_WasInit(SDL_INIT_JOYSTICK)) Attach();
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
  /* SDL let go of every virtual device; a later start attaches a new one. */
  gInstance = -1;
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
