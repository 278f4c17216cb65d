// bundled_face.h - the face the program carries (DejaVu Sans cut to Windows-1252), for when no installed font serves.
#pragma once

#include <cstddef>

#include "font/face_match.h"

namespace platform::font {

// The name the one line uses for the carried face.
constexpr char BUNDLED_FACE_NAME[] = "DejaVu Sans";

// The carried face's file as bytes in the program; data is null where this
// build carries none as bytes (the web page loads it as a file instead).
struct FaceBytes {
  const unsigned char* data;
  size_t size;
};
FaceBytes BundledFaceBytes();

// The carried face asked for at weight (a GDI weight, 0 = normal) and
// slant, as fontconfig's defaults serve a regular face: a bold synthesised
// above 600, an oblique shear for italic. path is left empty.
FaceCandidate BundledCandidate(int weight, bool italic);

}  // namespace platform::font
