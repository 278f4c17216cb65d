// bundled_face.cpp - face lookup for the web build: the one face the page carries, instead of fontconfig.
#include "font/bundled_face.h"
#include "font/face_match.h"

namespace platform::font {
namespace {

// Where the page's loader puts the face in the program's file system; the
// same DejaVu Sans that the native build finds for the game's "Tahoma".
constexpr char BUNDLED_FACE[] = "/fonts/DejaVuSans.ttf";

}  // namespace

// Nothing to start ahead: the face is a file the page loaded before main ran.
void StartMatching() {}

MatchResult MatchFace(const char*, int weight, bool italic,
                      bool (*accept)(const FaceCandidate& candidate, void* context), void* context) {
  FaceCandidate candidate = BundledCandidate(weight, italic);
  candidate.path = BUNDLED_FACE;
  return accept(candidate, context) ? MatchResult::ACCEPTED : MatchResult::NONE_ACCEPTED;
}

}  // namespace platform::font
