// read_cells.cpp - which of several texts each cell of a screenshot shows, each drawn by the layer's own text as the game draws its rows.
//
// read_cells SHOT: SHOT is the 640 x 480 screen as raw RGB bytes. Each line
// of standard input asks about one cell, "x y width" and then the texts it
// may show, all separated by tabs; each answer is a line with the number
// (0 and up) of the text the cell shows exactly, or -1 and the fewest
// pixels any of them differed by.
#include <windows.h>
#include <ddraw.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "backend/fake/fake_backend.h"
#include "display.h"
#include "game.h"
#include "layer.h"
#include "support/frame_reader.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_cells SHOT.rgb < cells\n");
    return 2;
  }
  const int W = framereader::FRAME_WIDTH, H = framereader::FRAME_HEIGHT;
  std::vector<unsigned char> shot(static_cast<size_t>(W) * H * 3);
  FILE* f = std::fopen(argv[1], "rb");
  if (!f || std::fread(shot.data(), 1, shot.size(), f) != shot.size()) {
    std::fprintf(stderr, "read_cells: cannot read a 640x480 RGB shot from %s\n", argv[1]);
    return 2;
  }
  std::fclose(f);

  backend::FakeBackend fake;
  platform::UseBackend(&fake);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ReadCells";
  RegisterClassExA(&wc);
  mainWindow = CreateWindowExA(0, "ReadCells", "read cells", WS_POPUP, 0, 0, W, H, nullptr, nullptr, nullptr, nullptr);
  if (!mainWindow || !InitDisplay()) {
    std::fprintf(stderr, "read_cells: no display on the fake back-end\n");
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> parts = Split(line);
    int x = 0, y = 0, width = 0;
    if (parts.size() < 2 || std::sscanf(parts[0].c_str(), "%d %d %d", &x, &y, &width) != 3) {
      std::printf("-1 0\n");
      continue;
    }
    int found = -1, fewest = -1;
    for (size_t i = 1; i < parts.size() && found < 0; ++i) {
      framereader::Reference ref =
          framereader::RenderText(parts[i], OVERLAY_TEXT_HEIGHT, RGB(0, 0, 0), x, framereader::ROW_HEIGHT);
      if (!ref.drawn) continue;
      int differ = 0;
      for (int r = 0; r < framereader::ROW_HEIGHT && y + r < H; ++r)
        for (int c = x; c < x + width && c < W; ++c) {
          const unsigned char* p = &shot[(static_cast<size_t>(y + r) * W + c) * 3];
          uint32_t pixel = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
          differ += pixel != ref.At(c, r);
        }
      if (differ == 0) found = static_cast<int>(i) - 1;
      if (fewest < 0 || differ < fewest) fewest = differ;
    }
    std::printf("%d %d\n", found, found >= 0 ? 0 : fewest);
    std::fflush(stdout);
  }
  ReleaseDisplay();
  return 0;
}
