// icon_png.cpp - build tool: writes the program's icon group as hicolor PNGs for the desktop.
//
//   icon_png OUT_DIR NAME
//
// Reads icon group IDI_KORVANE from the resource table linked into it (the
// one the game's resource script makes) and, for each size the group holds,
// writes the image with the most colours as OUT_DIR/<n>x<n>/apps/NAME.png,
// transparent where the icon's mask says so. Exits 1, having said why, when
// the group is missing or an image cannot be read or written.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "image/bmp_reader.h"
#include "resource.h"
#include "resources/resources.h"

namespace {

uint32_t Le(const unsigned char* p, int count) {
  uint32_t v = 0;
  for (int k = count - 1; k >= 0; --k) v = v * 256 + p[k];
  return v;
}

void PutLe(std::vector<unsigned char>* out, uint32_t v, int count) {
  for (int k = 0; k < count; ++k) out->push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xFF));
}

void PutBe(std::vector<unsigned char>* out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out->push_back(static_cast<unsigned char>((v >> (8 * k)) & 0xFF));
}

uint32_t Crc32(const unsigned char* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void Chunk(std::vector<unsigned char>* png, const char* type, const std::vector<unsigned char>& data) {
  PutBe(png, static_cast<uint32_t>(data.size()));
  const size_t start = png->size();
  png->insert(png->end(), type, type + 4);
  png->insert(png->end(), data.begin(), data.end());
  PutBe(png, Crc32(png->data() + start, png->size() - start));
}

// An RGBA picture as a PNG; the image data goes in stored (uncompressed)
// deflate blocks, which every reader takes and which need no zlib here.
std::vector<unsigned char> Png(int width, int height, const std::vector<uint32_t>& rgba) {
  std::vector<unsigned char> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) PutBe(&raw, rgba[static_cast<size_t>(y) * width + x]);
  }
  std::vector<unsigned char> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    PutLe(&z, static_cast<uint32_t>(n), 2);
    PutLe(&z, static_cast<uint32_t>(~n & 0xFFFF), 2);
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (n == 0) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBe(&z, (b << 16) | a);

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBe(&header, static_cast<uint32_t>(width));
  PutBe(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, no interlace
  Chunk(&png, "IHDR", header);
  Chunk(&png, "IDAT", z);
  Chunk(&png, "IEND", {});
  return png;
}

// One ICON image (a DIB whose height counts the colour rows and the mask's)
// as RGBA rows, top first. False when it does not decode.
bool DecodeIconImage(const platform::Resource& image, int* size, std::vector<uint32_t>* rgba) {
  if (image.size < 40 || Le(image.data, 4) != 40) return false;
  const int width = static_cast<int>(Le(image.data + 4, 4));
  const int height = static_cast<int>(Le(image.data + 8, 4)) / 2;
  const int bits = static_cast<int>(Le(image.data + 14, 2));
  if (width <= 0 || width > 256 || height != width) return false;
  uint32_t colours = Le(image.data + 32, 4);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  const size_t palette = 4 * static_cast<size_t>(colours);
  const size_t colourStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t colourBytes = colourStride * height, maskAt = 40 + palette + colourBytes;
  if (maskAt + maskStride * height > image.size) return false;

  // The colour rows as a .bmp file of the image's own height, for the reader.
  std::vector<unsigned char> bmp = {'B', 'M'};
  PutLe(&bmp, static_cast<uint32_t>(14 + 40 + palette + colourBytes), 4);
  PutLe(&bmp, 0, 4);
  PutLe(&bmp, static_cast<uint32_t>(14 + 40 + palette), 4);
  bmp.insert(bmp.end(), image.data, image.data + 40 + palette + colourBytes);
  for (int k = 0; k < 4; ++k) bmp[14 + 8 + k] = static_cast<unsigned char>((static_cast<uint32_t>(height) >> (8 * k)) & 0xFF);
  for (int k = 0; k < 4; ++k) bmp[14 + 20 + k] = 0;  // image size: left to the reader
  platform::image::Bitmap decoded;
  if (!platform::image::DecodeBmp(bmp.data(), bmp.size(), &decoded)) return false;

  rgba->assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* mask = image.data + maskAt + maskStride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      const uint32_t rgb = decoded.pixels[static_cast<size_t>(y) * width + x];
      (*rgba)[static_cast<size_t>(y) * width + x] = transparent ? 0 : (rgb << 8) | 0xFF;
    }
  }
  *size = width;
  return true;
}

bool MakeDirectories(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0755) != 0) {
        struct stat st;
        if (stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png OUT_DIR NAME\n");
    return 2;
  }
  const platform::Resource* group = platform::FindResourceById(platform::ResourceType::ICON_GROUP, IDI_KORVANE);
  if (group == nullptr || group->size < 6) {
    std::fprintf(stderr, "icon_png: no icon group %d in the resources\n", IDI_KORVANE);
    return 1;
  }
  // The group: 6-byte header, then 14 bytes per image, its bit count at 6 and its ICON id at 12.
  const uint32_t count = Le(group->data + 4, 2);
  if (group->size < 6 + 14 * static_cast<size_t>(count)) {
    std::fprintf(stderr, "icon_png: icon group %d is cut short\n", IDI_KORVANE);
    return 1;
  }
  std::map<int, std::pair<int, std::vector<uint32_t>>> best;  // size -> (bit count, picture)
  for (uint32_t k = 0; k < count; ++k) {
    const unsigned char* entry = group->data + 6 + 14 * k;
    const int bits = static_cast<int>(Le(entry + 6, 2));
    const int id = static_cast<int>(Le(entry + 12, 2));
    const platform::Resource* image = platform::FindResourceById(platform::ResourceType::ICON, id);
    int size = 0;
    std::vector<uint32_t> rgba;
    if (image == nullptr || !DecodeIconImage(*image, &size, &rgba)) {
      std::fprintf(stderr, "icon_png: image %u (icon %d) of group %d cannot be read\n", k, id, IDI_KORVANE);
      return 1;
    }
    if (best.count(size) == 0 || best[size].first < bits) best[size] = {bits, rgba};
  }
  for (const auto& [size, picture] : best) {
    const std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    const std::string path = folder + "/" + argv[2] + ".png";
    const std::vector<unsigned char> png = Png(size, size, picture.second);
    FILE* f = MakeDirectories(folder) ? std::fopen(path.c_str(), "wb") : nullptr;
    const bool written = f != nullptr && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f == nullptr || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "icon_png: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
