// bundled_face.cpp - face lookup for the web build: the one face the page carries, instead of fontconfig.
#include "font/face_match.h"

namespace font {
namespace {

// Where the page's loader puts the face in the program's file system; the
// same DejaVu Sans that the native build finds for the game's "Tahoma".
constexpr char BUNDLED_FACE[] = "/fonts/DejaVuSans.ttf";
// The weight of that file, and the one above which a bold is synthesised,
// as fontconfig's defaults do for a regular face asked for bold.
constexpr int BUNDLED_WEIGHT = 400;
constexpr int EMBOLDEN_ABOVE = 600;
// The slant fontconfig gives an upright face asked for italic.
constexpr double OBLIQUE_SHEAR = 0.2;

}  // namespace

// Nothing to start ahead: the face is a file the page loaded before main ran.
void StartMatching() {}

MatchResult MatchFace(const char*, int weight, bool italic,
                      bool (*accept)(const FaceCandidate& candidate, void* context), void* context) {
  FaceCandidate candidate;
  candidate.path = BUNDLED_FACE;
  int asked = weight <= 0 ? BUNDLED_WEIGHT : weight;
  candidate.embolden = asked > EMBOLDEN_ABOVE;
  if (italic) {
    candidate.transform = true;
    candidate.matrix[1] = OBLIQUE_SHEAR;
  }
  return accept(candidate, context) ? MatchResult::ACCEPTED : MatchResult::NONE_ACCEPTED;
}

}  // namespace font
