// diagnostics.h - the layer's lines on standard error, written without ever waiting for a reader.
#pragma once

#include <cstddef>

// A game must never stop because nobody reads its standard error (a full
// pipe, a terminal held by XOFF): every line the layer writes goes through
// here, and what would have to wait is dropped instead.
namespace platform {

// Gives the process a standard error of its own that never blocks, so that
// the libraries' own messages (fontconfig's, SDL's) cannot stop the game
// either: when descriptor 2 is a pipe, a FIFO or a terminal, it is opened
// afresh non-blocking and the new descriptor takes its place. That is a new
// open file description: the one the parent shares is left as it was. A
// regular file never blocks and is kept; for a socket, or when reopening
// fails, descriptor 2 stays as it is and only WriteDiagnostic avoids waiting.
// Call once, first thing in main; later calls do nothing.
void PrepareStandardError();

// Writes "korvane: ", the formatted text and a newline as one write of at
// most 1024 bytes (longer text is cut), which either goes out whole or, when
// it would block or fails, not at all. Never raises SIGPIPE. Safe from any
// thread; not from a signal handler.
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes length bytes of text as they are, with the same guarantees (cut at
// 1024 bytes).
void WriteDiagnostic(const char* text, size_t length);

}  // namespace platform
