// layer.h - the Win32 layer's own services: which back-end drives it, counts of live objects, injected faults.
#pragma once

#include <string>

#include "backend/backend.h"

// Namespaces. The Windows interfaces themselves are global, as the SDK has
// them. Everything else of the layer lives in namespace platform; a part's
// own pieces that other parts or tests reach are in platform::<part>, named
// after its folder (platform::dinput, platform::pacing, platform::gdi, ...).
// The back-ends and what they share live in namespace backend, the seam
// below the layer.

// All of the layer's state (windows, queues, timers, GDI objects, devices)
// lives until the process ends and is never destroyed: the game's globals
// call the layer from their destructors at exit (the controller stops its
// timer and releases its device), in whatever order the linker ran them.
namespace platform {

// Installs the back-end the layer runs on. The layer does not own it. Call
// before the first Win32 call; main() installs the SDL back-end, tests a fake.
void UseBackend(backend::Backend* b);
// The installed back-end, or null.
backend::Backend* CurrentBackend();
// The installed back-end opened (Open called once); null when there is none or
// it could not connect. *why, when given, receives the reason of the failure.
backend::Backend* OpenBackend(std::string* why = nullptr);

enum class Live { WINDOW, TIMER, SURFACE, DC, GDI_OBJECT, FONT, DEVICE, COM_OBJECT, KIND_COUNT };
// Number of objects of a kind that exist now. Tests assert nothing leaks.
int LiveCount(Live kind);
void LiveAdd(Live kind, int delta);

// Calls of the layer that a test can make fail, to reach a caller's error paths.
enum class Fault {
  CREATE_COMPATIBLE_DC,  // CreateCompatibleDC answers NULL
  SURFACE_GET_DC,        // a surface's GetDC answers DDERR_GENERIC
  CREATE_SURFACE,        // CreateSurface answers DDERR_OUTOFMEMORY
  SURFACE_LOCK_BUSY,     // a surface's Lock answers DDERR_WASSTILLDRAWING
  SET_DATA_FORMAT,       // a device's SetDataFormat answers DIERR_INVALIDPARAM, whatever the format
  KIND_COUNT
};
// After `after` more calls of that kind succeed, the next `times` fail.
void InjectFault(Fault fault, int times, int after = 0);
// True, consuming one, when the current call of that kind is to fail.
bool TakeFault(Fault fault);

// The one reset between tests: drops every window, class, timer, queued
// message and injected fault of every kind, and forgets the back-end's open
// state, so that each test starts from a clean layer.
void ResetUserState();

}  // namespace platform
