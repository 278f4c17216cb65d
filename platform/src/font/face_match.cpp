// face_match.cpp - fontconfig queries behind the font module's face lookup.
#include "font/face_match.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "font/report.h"

namespace platform::font {
namespace {

// Reads what the font file needs from a pattern that has been through
// FcFontRenderPrepare, where fontconfig's rules say what to synthesise.
bool ToCandidate(FcPattern* font, FaceCandidate* out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  FcBool scalable = FcFalse;
  if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return false;
  out->path = reinterpret_cast<const char*>(file);
  int index = 0;
  out->index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  FcBool embolden = FcFalse;
  out->embolden = FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
  FcMatrix* matrix = nullptr;
  out->transform = false;
  if (FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
    out->matrix[0] = matrix->xx;
    out->matrix[1] = matrix->xy;
    out->matrix[2] = matrix->yx;
    out->matrix[3] = matrix->yy;
    out->transform = matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1;
  }
  return true;
}

bool gFcTried = false;
bool gFcReady = false;

// fontconfig's start reads its whole configuration and cache index; it can
// run while the display is being opened, on a thread of its own. That thread
// touches nothing but fontconfig and gFcReady, and nothing else calls
// fontconfig until Join has returned, so neither needs a lock.
std::thread gWarmUp;

void Join() {
  if (gWarmUp.joinable()) gWarmUp.join();
}

void StartFontconfig() { gFcReady = FcInit() == FcTrue; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_CHECKED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LEAK_CHECKED = true;
#else
constexpr bool LEAK_CHECKED = false;
#endif
#else
constexpr bool LEAK_CHECKED = false;
#endif

// Waits for a warm-up still running, then, where a leak checker reads the
// process, hands fontconfig's configuration back (fontconfig keeps part of
// it unreachable until FcFini). Elsewhere it is left to the process's end:
// another library may still hold fontconfig's caches at exit (SDL's Wayland
// title bars draw through cairo and fontconfig), and FcFini then fails an
// assertion and aborts the process.
void AtExit() {
  Join();
  if (gFcReady && LEAK_CHECKED) FcFini();
}

void EnsureFontconfig() {
  Join();
  if (!gFcTried) {
    gFcTried = true;
    std::atexit(AtExit);
    StartFontconfig();
  }
}

}  // namespace

void StartMatching() {
  if (gFcTried) return;
  try {
    gWarmUp = std::thread(StartFontconfig);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the first lookup starts fontconfig itself
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
  gFcTried = true;
  std::atexit(AtExit);
}

MatchResult MatchFace(const char* family, int weight, bool italic,
                      bool (*accept)(const FaceCandidate& candidate, void* context), void* context) {
  EnsureFontconfig();
  if (!gFcReady) return MatchResult::NO_FONTCONFIG;

  FcPattern* request = FcPatternCreate();
  if (!request) return MatchResult::NO_FONTCONFIG;
  if (family && *family) {
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  // GDI weights are the OpenType weight classes; 0 means "don't care", which
  // Windows draws as normal.
  int gdiWeight = weight <= 0 ? 400 : std::min(weight, 1000);
  FcPatternAddInteger(request, FC_WEIGHT, FcWeightFromOpenType(gdiWeight));
  FcPatternAddInteger(request, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(request, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);

  bool accepted = false;
  FaceCandidate candidate;
  std::string rejectedPath;
  int rejectedIndex = -1;
  FcResult result = FcResultNoMatch;
  if (FcPattern* best = FcFontMatch(nullptr, request, &result)) {
    if (ToCandidate(best, &candidate)) {
      accepted = accept(candidate, context);
      rejectedPath = candidate.path;
      rejectedIndex = candidate.index;
    }
    FcPatternDestroy(best);
  }
  // The best match may be a file FreeType cannot use; walk the ranked list.
  if (!accepted) {
    if (FcFontSet* ranked = FcFontSort(nullptr, request, FcFalse, nullptr, &result)) {
      for (int i = 0; i < ranked->nfont && !accepted; ++i) {
        FcPattern* font = FcFontRenderPrepare(nullptr, request, ranked->fonts[i]);
        if (!font) continue;
        if (ToCandidate(font, &candidate) &&
            !(candidate.path == rejectedPath && candidate.index == rejectedIndex)) {
          accepted = accept(candidate, context);
        }
        FcPatternDestroy(font);
      }
      FcFontSetDestroy(ranked);
    }
  }
  FcPatternDestroy(request);
  return accepted ? MatchResult::ACCEPTED : MatchResult::NONE_ACCEPTED;
}

}  // namespace platform::font
