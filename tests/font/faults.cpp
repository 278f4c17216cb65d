// faults.cpp - pthread_create and operator new of the font test program, able to fail on request.
#include "font/faults.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gRefuseThreads{false};
std::atomic<bool> gFailNextNew{false};
}  // namespace

namespace fonttest {
void RefuseThreads(bool refused) { gRefuseThreads = refused; }
void FailNextNew() { gFailNextNew = true; }
}  // namespace fonttest

// Defined in the executable, this takes the place of the C library's for
// every caller in the process, std::thread included; it hands the work to the
// next definition (the C library's, or the sanitizer's in front of it).
extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
                              void* (*start)(void*), void* __restrict arg) noexcept {
  if (gRefuseThreads) return EAGAIN;
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attr, start, arg);
}

// The program's own operator new and delete, on malloc and free, so that an
// allocation can fail on request. Every unaligned form is defined here, so
// that none is paired with a sanitizer's or the standard library's.
void* operator new(std::size_t size) {
  if (gFailNextNew.exchange(false)) throw std::bad_alloc();
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gFailNextNew.exchange(false)) return nullptr;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
