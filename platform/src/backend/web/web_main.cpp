// web_main.cpp - the page's program: run the game on the web back-end, tell the page it ended.
#include "backend/run_game.h"
#include "backend/web/web_backend.h"

int main(int, char**) {
  // Never destroyed, as natively (see RunGame).
  backend::WebBackend& web = *new backend::WebBackend;
  int exitCode = backend::RunGame(web);
  web.GameEnded(exitCode);
  return exitCode;
}
