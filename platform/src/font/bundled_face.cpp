// bundled_face.cpp - the carried face: its bytes (built into the native program) and the styles made of it.
#include "font/bundled_face.h"

namespace platform::font {
namespace {

// The weight of the carried file, and the one above which a bold is
// synthesised, as fontconfig's defaults do for a regular face asked for bold.
constexpr int BUNDLED_WEIGHT = 400;
constexpr int EMBOLDEN_ABOVE = 600;
// The slant fontconfig gives an upright face asked for italic.
constexpr double OBLIQUE_SHEAR = 0.2;

}  // namespace

#ifdef KORVANE_BUNDLED_FACE_FILE
// The file goes into the program's read-only data as it is; the build
// names it (cmake/BundledFace.cmake) and rebuilds this file when it changes.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".globl korvane_bundled_face_begin\n"
    ".hidden korvane_bundled_face_begin\n"
    "korvane_bundled_face_begin:\n"
    ".incbin \"" KORVANE_BUNDLED_FACE_FILE "\"\n"
    ".globl korvane_bundled_face_end\n"
    ".hidden korvane_bundled_face_end\n"
    "korvane_bundled_face_end:\n"
    ".popsection\n");
extern "C" const unsigned char korvane_bundled_face_begin[];
extern "C" const unsigned char korvane_bundled_face_end[];

FaceBytes BundledFaceBytes() {
  return {korvane_bundled_face_begin, static_cast<size_t>(korvane_bundled_face_end - korvane_bundled_face_begin)};
}
#else
FaceBytes BundledFaceBytes() { return {nullptr, 0}; }
#endif

FaceCandidate BundledCandidate(int weight, bool italic) {
  FaceCandidate candidate;
  int asked = weight <= 0 ? BUNDLED_WEIGHT : weight;
  candidate.embolden = asked > EMBOLDEN_ABOVE;
  if (italic) {
    candidate.transform = true;
    candidate.matrix[1] = OBLIQUE_SHEAR;
  }
  return candidate;
}

}  // namespace platform::font
