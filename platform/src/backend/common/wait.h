// wait.h - the one test of which events end a wait for input.
#pragma once

#include "backend/backend.h"

namespace backend {

// Whether this event, pending, ends Backend::WaitForInput: a key going down
// (auto-repeats too) or a close request. Key releases wait for the next
// wake-up: the game acts on presses, and a release alone draws nothing new.
inline bool EndsWait(const Event& e) {
  return e.type == EventType::KEY_DOWN || e.type == EventType::CLOSE_REQUEST;
}

}  // namespace backend
