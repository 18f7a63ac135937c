// A page drawn by pdftoppm: a binary PPM (P6) read into rows of RGB bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace httest {

// Parses the picture's bytes once, then answers pixel queries from them; Read must have returned
// true first, and X and Y must lie inside W by H, as neither query checks.
struct TPpm {
  int W = 0, H = 0;
  std::string Pixels;
  bool Read(const std::string& Bytes) {
    std::istringstream in(Bytes);
    std::string magic;
    int maxv = 0;
    in >> magic >> W >> H >> maxv;
    // Drops the single whitespace byte after the maximum; left in, it would shift every channel by
    // one.
    in.get();
    if (magic != "P6" || W <= 0 || H <= 0 || maxv != 255) return false;
    Pixels.assign(std::istreambuf_iterator<char>(in), {});
    return Pixels.size() >= size_t(W) * size_t(H) * 3;
  }
  // "r,g,b" of the pixel.
  std::string At(int X, int Y) const {
    // With W = 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    const size_t o = (size_t(Y) * size_t(W) + size_t(X)) * 3;
    return std::to_string(uint8_t(Pixels[o])) + "," + std::to_string(uint8_t(Pixels[o + 1])) +
           "," + std::to_string(uint8_t(Pixels[o + 2]));
  }
  // Tol is inclusive and holds for each channel separately, not for their sum.
  bool Near(int X, int Y, int R, int G, int B, int Tol = 24) const {
    const size_t o = (size_t(Y) * size_t(W) + size_t(X)) * 3;
    return std::abs(uint8_t(Pixels[o]) - R) <= Tol && std::abs(uint8_t(Pixels[o + 1]) - G) <= Tol &&
           std::abs(uint8_t(Pixels[o + 2]) - B) <= Tol;
  }
};

}  // namespace httest
