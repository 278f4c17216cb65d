// alloc_count.cpp - the process-wide allocation counter behind the font tests' no-allocation checks.
#include "font/alloc_count.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long> gAllocations{0};
}

namespace fonttest {
long AllocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace fonttest

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_FONT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_FONT_TEST_ASAN 1
#endif

#ifdef KORVANE_FONT_TEST_ASAN
// The sanitizer owns malloc; it calls this hook for every allocation,
// operator new's included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                          void (*onFree)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
// Defined in the executable, these take the place of glibc's malloc for every
// library in the process (FreeType and fontconfig allocate through them) and
// hand the work to glibc's allocator, which free() still matches.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
}
#endif
