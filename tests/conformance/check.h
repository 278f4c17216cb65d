// check.h - the conformance programs' check harness: plain checks, known differences marked at the check, one summary line.
//
// Each conformance program is one source file that includes this header once
// and defines ConformanceMain(). The same file builds on our layer (Linux) and
// with mingw-w64 as a Windows program, so nothing here needs more than the
// Windows header names and the C library.
//
//   CHECK(expr)                        holds on every implementation
//   CHECK_EQ(actual, expected)         equal on every implementation
//   CHECK_DIVERGES(WHO, expr, why)     holds everywhere except on WHO (OURS,
//   CHECK_EQ_DIVERGES(WHO, a, b, why)  WINE, both OR-ed, or a table row's bits,
//                                      0 for nobody), where it is known to fail
//                                      for the reason given; passing there is a
//                                      failure too
//   CHECK_ON(WHO, expr)                holds on WHO, is not checked elsewhere
//                                      (what that implementation answers instead)
//
// Every check returns whether it went as expected, so a program can stop
// early where going on would crash. Case() names the row of a table that the
// next checks belong to. Summary() prints "<program>: N passed, N failed" and
// gives the exit code.
#pragma once

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <type_traits>

namespace conformance {

// Implementations, as bits so that a check can name more than one.
const unsigned OURS = 1;
const unsigned WINE = 2;
const unsigned WINDOWS = 4;

#ifdef _WIN32
inline unsigned Running() {
  // Wine's ntdll exports its version; Windows' does not.
  static const unsigned running =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr ? WINE : WINDOWS;
  return running;
}
#else
inline unsigned Running() { return OURS; }
#endif

inline const char* RunningName() {
  switch (Running()) {
    case OURS: return "ours";
    case WINE: return "wine";
    default: return "windows";
  }
}

struct Counts {
  int passed = 0;
  int failed = 0;
  int diverged = 0;  // passed, as a known difference
  char row[160] = "";
  struct Listed {
    int line;
    const char* why;
  } listedDifferences[64] = {};
  int listed = 0;
};
inline Counts& State() {
  static Counts counts;
  return counts;
}

// Names the table row the following checks belong to ("" for none).
inline void Case(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(State().row, sizeof(State().row), format, args);
  va_end(args);
}

inline void Report(bool ok, const char* file, int line, const char* what, const char* detail) {
  Counts& c = State();
  if (ok) {
    ++c.passed;
    return;
  }
  ++c.failed;
  const char* base = strrchr(file, '/');
  base = base ? base + 1 : file;
  printf("FAIL %s:%d%s%s%s: %s%s%s\n", base, line, c.row[0] ? " [" : "", c.row, c.row[0] ? "]" : "", what,
         detail[0] ? " -- " : "", detail);
  fflush(stdout);
}

// A known difference that showed as expected: counted, and listed once per check and reason.
inline void NoteDifference(const char* why, const char* file, int line) {
  Counts& c = State();
  ++c.diverged;
  for (int i = 0; i < c.listed; ++i)
    if (c.listedDifferences[i].line == line && strcmp(c.listedDifferences[i].why, why) == 0) return;
  if (c.listed < static_cast<int>(sizeof(c.listedDifferences) / sizeof(c.listedDifferences[0])))
    c.listedDifferences[c.listed++] = {line, why};
  const char* base = strrchr(file, '/');
  printf("known difference of %s at %s:%d: %s\n", RunningName(), base ? base + 1 : file, line, why);
}

inline bool Check(bool ok, const char* expr, const char* file, int line) {
  Report(ok, file, line, expr, "");
  return ok;
}

inline bool Diverges(unsigned who, bool holds, const char* expr, const char* why, const char* file, int line) {
  char detail[512];
  bool here = (who & Running()) != 0;
  if (here) {
    snprintf(detail, sizeof(detail), "held on %s, which is marked as differing: %.300s", RunningName(), why);
    Report(!holds, file, line, expr, detail);
    if (!holds) NoteDifference(why, file, line);
    return !holds;
  }
  snprintf(detail, sizeof(detail), "failed on %s, where only others are marked as differing (%.300s)", RunningName(),
           why);
  Report(holds, file, line, expr, detail);
  return holds;
}

// Values for messages: integers in decimal and hex, pointers as addresses.
inline void Describe(char* out, size_t size, long long v) {
  snprintf(out, size, "%lld (0x%llx)", v, static_cast<unsigned long long>(v));
}
inline void Describe(char* out, size_t size, unsigned long long v) {
  snprintf(out, size, "%llu (0x%llx)", v, v);
}
inline void Describe(char* out, size_t size, const void* p) { snprintf(out, size, "%p", p); }
template <typename T>
inline void DescribeValue(char* out, size_t size, const T& v) {
  if constexpr (std::is_pointer<T>::value) {
    Describe(out, size, static_cast<const void*>(v));
  } else if constexpr (static_cast<T>(-1) < static_cast<T>(0)) {
    Describe(out, size, static_cast<long long>(v));
  } else {
    Describe(out, size, static_cast<unsigned long long>(v));
  }
}

template <typename A, typename B>
inline bool Equal(unsigned who, const A& actual, const B& expected, const char* a, const char* b, const char* why,
                  const char* file, int line) {
  char va[64], vb[64], what[700], detail[1024];
  DescribeValue(va, sizeof(va), actual);
  DescribeValue(vb, sizeof(vb), expected);
  bool equal = actual == static_cast<A>(expected);
  snprintf(what, sizeof(what), "%.300s == %.300s", a, b);
  if (who & Running()) {
    snprintf(detail, sizeof(detail), "%.200s is %s, %s; marked as differing on %s: %.300s", a, va,
             equal ? "equal" : "expected to differ", RunningName(), why);
    Report(!equal, file, line, what, detail);
    if (!equal) NoteDifference(why, file, line);
    return !equal;
  }
  if (who)
    snprintf(detail, sizeof(detail), "%.200s is %s, %.200s is %s (only others are marked as differing: %.300s)", a, va, b, vb,
             why);
  else
    snprintf(detail, sizeof(detail), "%.200s is %s, %.200s is %s", a, va, b, vb);
  Report(equal, file, line, what, detail);
  return equal;
}

inline bool On(unsigned who, bool holds, const char* expr, const char* file, int line) {
  if (!(who & Running())) return true;
  return Check(holds, expr, file, line);
}

// Prints the program's counts and returns its exit code.
inline int Summary(const char* program) {
  Counts& c = State();
  if (c.diverged) printf("%s: %d of the passed checks are known differences of %s\n", program, c.diverged, RunningName());
  printf("%s: %d passed, %d failed\n", program, c.passed, c.failed);
  fflush(stdout);
  return c.failed ? 1 : 0;
}

}  // namespace conformance

#define CHECK(expr) ::conformance::Check(static_cast<bool>(expr), #expr, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected) \
  ::conformance::Equal(0, (actual), (expected), #actual, #expected, "", __FILE__, __LINE__)
// WHO may be OURS, WINE, both OR-ed, or any expression giving such bits (0: nobody).
#define CONFORMANCE_WHO(who) ([&] { using namespace ::conformance; return static_cast<unsigned>(who); }())
#define CHECK_DIVERGES(who, expr, why) \
  ::conformance::Diverges(CONFORMANCE_WHO(who), static_cast<bool>(expr), #expr, why, __FILE__, __LINE__)
#define CHECK_EQ_DIVERGES(who, actual, expected, why) \
  ::conformance::Equal(CONFORMANCE_WHO(who), (actual), (expected), #actual, #expected, why, __FILE__, __LINE__)
#define CHECK_ON(who, expr) ::conformance::On(CONFORMANCE_WHO(who), static_cast<bool>(expr), #expr, __FILE__, __LINE__)

int ConformanceMain();

#ifdef _WIN32
// On Linux the layer's shim owns main(); a Windows program starts here.
int main() { return ConformanceMain(); }
#endif
