// web_main.cpp - the page's program: install the web back-end, run the game's WinMain, tell the page it ended.
#include <windows.h>

#include "backend/web/web_backend.h"
#include "layer.h"

int main(int, char**) {
  // Never destroyed, as natively: the game's controller releases its device
  // through the back-end from a global destructor.
  backend::WebBackend& web = *new backend::WebBackend;
  platform::UseBackend(&web);
  char commandLine[] = "";
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  web.GameEnded(exitCode);
  return exitCode;
}
