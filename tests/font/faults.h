// faults.h - failures the font tests can make the system hand out: no thread, no memory.
#pragma once

namespace fonttest {

// While refused, every new thread of the process fails to start
// (pthread_create answers EAGAIN, so std::thread throws std::system_error).
void RefuseThreads(bool refused);

// The next allocation through operator new throws std::bad_alloc, as it does
// when the system has no memory left; the ones after it succeed again.
void FailNextNew();

}  // namespace fonttest
