// sdl_signals.h - SIGINT, SIGTERM and SIGHUP as the window's close request, from the program's first moment.
#pragma once

namespace backend {

// SIGINT, SIGTERM and SIGHUP (the terminal that started the game went
// away): the first of each sets a flag, which the event pump hands out as a
// close request once there is a window to close, and arms a watchdog that
// ends the process with exit code 0 a little under a second later, should
// the game not have ended by then (its loop may be stuck inside Xlib while
// the X server does not answer, or still starting); a second one meets the
// system's default action. main() installs them before anything else;
// installing again only counts, and Restore, once per Install, puts the
// previous handlers back and disarms the watchdog at the last.
void InstallCloseSignals();
void RestoreCloseSignals();
// Whether a close signal arrived and has not been taken yet; Take also clears it.
bool CloseSignalPending();
bool TakeCloseSignal();

}  // namespace backend
