// face_cache.cpp - faces by family, size, weight and slant: fontconfig's files or the carried face, opened once.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "font/bundled_face.h"
#include "font/face_match.h"
#include "font/font_internal.h"
#include "font/report.h"
#include "names.h"

namespace platform::font {
namespace {

constexpr int DEFAULT_CELL_HEIGHT = 16;
constexpr int MAX_PIXEL_SIZE = 1024;
constexpr int NORMAL_WEIGHT = 400;

struct FaceKey {
  std::string family;
  int cellHeight;
  int weight;
  bool italic;
  SizedFace* face;
};

struct Cache {
  bool libraryTried = false;
  FT_Library library = nullptr;
  std::vector<std::unique_ptr<FontFile>> files;
  std::vector<std::unique_ptr<Style>> styles;
  std::vector<std::unique_ptr<SizedFace>> faces;
  std::vector<FaceKey> keys;
};

// Never destroyed: faces are promised to live until the process ends, and
// static destruction order against FreeType's own state is not worth managing.
Cache& TheCache() {
  static Cache* cache = new Cache;
  return *cache;
}

// Why FreeType could not open a file, worded to follow "the file ...".
std::string OpenProblem(FT_Error error, int openErrno) {
  if (error == FT_Err_Cannot_Open_Resource) {
    return openErrno ? std::string("cannot be opened: ") + std::strerror(openErrno) : "cannot be opened";
  }
  if (error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_File_Format) {
    return "is not a font FreeType can read";
  }
  char text[64];
  std::snprintf(text, sizeof text, "cannot be read by FreeType (error 0x%02X)", static_cast<unsigned>(error));
  return text;
}

// Fills in a file FreeType has just opened (or failed to), and keeps it.
FontFile* Keep(std::unique_ptr<FontFile> file, FT_Error error, FT_Face face, int openErrno) {
  if (error != 0) {
    file->problem = OpenProblem(error, openErrno);
  } else if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    file->problem = "is not a scalable font";
  } else {
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      file->encoding = FT_ENCODING_UNICODE;
    } else if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
      file->encoding = FT_ENCODING_MS_SYMBOL;
    }
    file->face = face;
  }
  Cache& cache = TheCache();
  cache.files.push_back(std::move(file));
  return cache.files.back().get();
}

// The file's record, opened on first use; a file that failed is not tried again.
FontFile* OpenFile(const std::string& path, int index) {
  Cache& cache = TheCache();
  for (auto& file : cache.files) {
    if (file->index == index && file->path == path) return file.get();
  }
  auto file = std::make_unique<FontFile>();
  file->path = path;
  file->index = index;
  FT_Face face = nullptr;
  errno = 0;
  FT_Error error = FT_New_Face(cache.library, path.c_str(), index, &face);
  return Keep(std::move(file), error, face, errno);
}

// The carried face, read from the program's own bytes: no file, no descriptor.
FontFile* OpenCarried() {
  Cache& cache = TheCache();
  for (auto& file : cache.files) {
    if (file->path.empty()) return file.get();
  }
  auto file = std::make_unique<FontFile>();
  FaceBytes bytes = BundledFaceBytes();
  if (!bytes.data) {
    file->problem = "is not in this build";
    cache.files.push_back(std::move(file));
    return cache.files.back().get();
  }
  FT_Face face = nullptr;
  FT_Error error = FT_New_Memory_Face(cache.library, bytes.data, static_cast<FT_Long>(bytes.size), 0, &face);
  return Keep(std::move(file), error, face, 0);
}

void Take(Style* style, FontFile* file, const FaceCandidate& candidate) {
  style->file = file;
  style->embolden = candidate.embolden;
  style->transform = candidate.transform;
  style->matrix.xx = static_cast<FT_Fixed>(candidate.matrix[0] * 65536.0);
  style->matrix.xy = static_cast<FT_Fixed>(candidate.matrix[1] * 65536.0);
  style->matrix.yx = static_cast<FT_Fixed>(candidate.matrix[2] * 65536.0);
  style->matrix.yy = static_cast<FT_Fixed>(candidate.matrix[3] * 65536.0);
}

bool AcceptCandidate(const FaceCandidate& candidate, void* context) {
  Style* style = static_cast<Style*>(context);
  FontFile* file = OpenFile(candidate.path, candidate.index);
  if (!file->face) {
    if (style->refused++ == 0) style->firstRefused = file;
    return false;
  }
  Take(style, file, candidate);
  return true;
}

Style* ResolveStyle(const char* family, int weight, bool italic) {
  Cache& cache = TheCache();
  for (auto& style : cache.styles) {
    if (style->weight == weight && style->italic == italic && platform::SameName(style->family.c_str(), family)) {
      return style.get();
    }
  }
  auto style = std::make_unique<Style>();
  style->family = family;
  style->weight = weight;
  style->italic = italic;
  if (cache.library) style->match = MatchFace(family, weight, italic, AcceptCandidate, style.get());
  // Nothing installed can be used: text is still drawn, in the face the program carries.
  if (cache.library && !style->file) {
    FontFile* carried = OpenCarried();
    if (carried->face) {
      Take(style.get(), carried, BundledCandidate(weight, italic));
      style->carried = true;
    }
  }
  cache.styles.push_back(std::move(style));
  return cache.styles.back().get();
}

// Scales the face like Windows: a positive request maps the font's Windows
// ascent plus descent (or, without an OS/2 table, hhea's) onto the cell, a
// negative one sets the em.
bool SizeFace(SizedFace* sized) {
  FT_Face face = sized->style->file->face;
  if (FT_New_Size(face, &sized->size) != 0) return false;
  FT_Activate_Size(sized->size);

  long ascentUnits = face->ascender;
  long descentUnits = -face->descender;
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  if (ascentUnits + descentUnits <= 0) {
    ascentUnits = unitsPerEm * 4 / 5;
    descentUnits = unitsPerEm - ascentUnits;
  }
  long cellUnits = ascentUnits + descentUnits;

  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  if (sized->sizeRequest > 0) {
    request.height = (static_cast<long>(sized->sizeRequest) * unitsPerEm * 64 + cellUnits / 2) / cellUnits;
  } else {
    request.height = static_cast<long>(-sized->sizeRequest) * 64;
  }
  request.height = std::max(request.height, 64L);
  if (FT_Request_Size(face, &request) != 0) return false;

  if (sized->sizeRequest > 0) {
    sized->cellHeight = sized->sizeRequest;
    sized->ascent = static_cast<int>((sized->cellHeight * ascentUnits + cellUnits / 2) / cellUnits);
  } else {
    FT_Fixed yScale = face->size->metrics.y_scale;
    sized->ascent = RoundPixels(FT_MulFix(ascentUnits, yScale));
    sized->cellHeight = sized->ascent + RoundPixels(FT_MulFix(descentUnits, yScale));
  }
  return true;
}

SizedFace* SizeStyle(Style* style, int sizeRequest) {
  Cache& cache = TheCache();
  for (auto& face : cache.faces) {
    if (face->style == style && face->sizeRequest == sizeRequest) return face.get();
  }
  auto sized = std::make_unique<SizedFace>();
  sized->style = style;
  sized->sizeRequest = sizeRequest;
  if (!SizeFace(sized.get())) {
    if (sized->size) FT_Done_Size(sized->size);
    return nullptr;
  }
  cache.faces.push_back(std::move(sized));
  return cache.faces.back().get();
}

// What was asked for and what came of it, for the one line that says a
// request found no usable font.
std::string NoFontProblem(const char* family, int cellHeight, int weight, bool italic, const Style& style) {
  std::string text = "no usable font for ";
  text += *family ? "\"" + std::string(family) + "\"" : std::string("the default face");
  text += " at height " + std::to_string(cellHeight);
  if (weight > 0 && weight != NORMAL_WEIGHT) text += ", weight " + std::to_string(weight);
  if (italic) text += ", italic";
  text += ": ";
  if (!TheCache().library) return text + "FreeType could not start";
  if (style.match == MatchResult::NO_FONTCONFIG) return text + "fontconfig could not start";
  if (style.file && !style.carried)
    return text + "fontconfig matched " + style.file->path + ", which FreeType could not scale";
  if (!style.firstRefused) return text + "fontconfig matched nothing";
  text += "fontconfig matched " + style.firstRefused->path + ", which " + style.firstRefused->problem;
  if (style.refused > 1) {
    text += ", and none of the " + std::to_string(style.refused - 1) + " other files it offered could be used";
  }
  return text;
}

SizedFace* LookUp(const char* family, int cellHeight, int weight, bool italic) {
  Cache& cache = TheCache();
  for (const FaceKey& key : cache.keys) {
    if (key.cellHeight == cellHeight && key.weight == weight && key.italic == italic &&
        platform::SameName(key.family.c_str(), family)) {
      return key.face;
    }
  }

  if (!cache.libraryTried) {
    cache.libraryTried = true;
    if (FT_Init_FreeType(&cache.library) != 0) cache.library = nullptr;
  }
  int sizeRequest = cellHeight == 0 ? DEFAULT_CELL_HEIGHT : cellHeight;
  sizeRequest = std::clamp(sizeRequest, -MAX_PIXEL_SIZE, MAX_PIXEL_SIZE);
  int styleWeight = weight <= 0 ? NORMAL_WEIGHT : std::min(weight, 1000);
  Style* style = ResolveStyle(family, styleWeight, italic);
  SizedFace* face = style->file ? SizeStyle(style, sizeRequest) : nullptr;
  cache.keys.push_back(FaceKey{family, cellHeight, weight, italic, face});
  if (!face || style->carried) {
    std::string problem = NoFontProblem(family, cellHeight, weight, italic, *style);
    if (face) problem += std::string("; drawing with the ") + BUNDLED_FACE_NAME + " built into the game";
    ReportNoFontOnce(problem);
  }
  return face;
}

}  // namespace

SizedFace* GetFace(const char* family, int cellHeight, int weight, bool italic) {
  // The standard library's containers and strings are the only things here
  // that throw; running out of memory ends the program rather than letting
  // an exception into the caller.
  try {
    return LookUp(family ? family : "", cellHeight, weight, italic);
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
}

void WarmUp() { StartMatching(); }

int CellHeight(const SizedFace* face) {
  return face ? face->cellHeight : 0;
}

}  // namespace platform::font
