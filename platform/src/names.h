// names.h - the one comparison of names without regard to case, as Windows compares class, resource and face names.
#pragma once

namespace platform {

// ASCII letters only, whatever the locale: names are the program's own.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when both are the same name but for the case of ASCII letters; a null
// name matches nothing.
inline bool SameName(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  return *a == *b;
}

}  // namespace platform
