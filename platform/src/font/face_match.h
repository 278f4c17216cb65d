// face_match.h - asks fontconfig which font file best fits a family, weight and slant.
#pragma once

#include <string>

namespace platform::font {

struct FaceCandidate {
  std::string path;
  int index = 0;          // face within the file
  bool embolden = false;  // the file is lighter than asked: thicken its outlines
  bool transform = false; // the file is upright where a slant was asked: shear it
  double matrix[4] = {1, 0, 0, 1};  // xx, xy, yx, yy of that shear
};

enum class MatchResult {
  ACCEPTED,          // accept() took a candidate
  NONE_ACCEPTED,     // fontconfig offered nothing, or accept() refused all it offered
  NO_FONTCONFIG,     // fontconfig could not start or could not take the request
};

// Offers accept() the scalable faces fontconfig ranks closest to the request,
// best first, until accept returns true; weight is a GDI weight (0 = normal).
// Starts fontconfig on the calling thread unless StartMatching already did;
// waits for a start still running on the warm-up thread.
MatchResult MatchFace(const char* family, int weight, bool italic,
                      bool (*accept)(const FaceCandidate& candidate, void* context), void* context);

// Starts fontconfig (its configuration and cache index) on a thread of its
// own, which the first MatchFace waits for. Only the first call does
// anything. When no thread can be created, nothing is started and the first
// MatchFace starts fontconfig itself; when memory runs out, the process ends
// with one line and exit code 1 (see report.h).
void StartMatching();

}  // namespace platform::font
