// alloc_count.h - counts every heap allocation of the test process, C and C++ alike.
#pragma once

namespace fonttest {

// Allocations made by any code in the process (malloc, calloc, realloc and
// operator new) since the program started. Under AddressSanitizer the count
// comes from the sanitizer's allocation hook, otherwise from malloc itself.
long AllocationCount();

}  // namespace fonttest
