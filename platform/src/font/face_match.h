// face_match.h - asks fontconfig which font file best fits a family, weight and slant.
#pragma once

#include <string>

namespace font {

struct FaceCandidate {
  std::string path;
  int index = 0;          // face within the file
  bool embolden = false;  // the file is lighter than asked: thicken its outlines
  bool transform = false; // the file is upright where a slant was asked: shear it
  double matrix[4] = {1, 0, 0, 1};  // xx, xy, yx, yy of that shear
};

// Offers accept() the scalable faces fontconfig ranks closest to the request,
// best first, until accept returns true; weight is a GDI weight (0 = normal).
// Returns false when fontconfig cannot start or no candidate was accepted.
// Reads fontconfig's configuration and caches on its first call.
bool MatchFace(const char* family, int weight, bool italic,
               bool (*accept)(const FaceCandidate& candidate, void* context), void* context);

}  // namespace font
