// Fixtures of the font tests: installed fonts, and small sfnt files built field by field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "fonts/otf_font.h"
#include "test_util.h"

namespace fonttest {

using ht::TBytes;

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const char* kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
inline const char* kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
inline const char* kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// The message of the library exception f raises, empty when it raises none.
inline std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const ht::Exception& e) {
    return e.what();
  }
  return "";
}

// A program of that name is on the PATH.
inline bool HaveTool(const std::string& name) {
  int status = 0;
  httest::RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// Debian's python3 has fontTools (python3-fonttools).
inline bool HaveFontTools() {
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " -c 'import fontTools' 2>/dev/null", &status);
  return status == 0;
}

inline bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

inline TBytes ReadBytes(const std::string& path) {
  const std::string s = httest::ReadFile(path);
  return TBytes(s.begin(), s.end());
}

// Skips the test when an installed font is missing (its package is in tools/packages.txt).
#define FONTTEST_REQUIRE(path) \
  if (!fonttest::Exists(path)) \
  GTEST_SKIP() << (path) << " is not installed (see tools/packages.txt)"

// Big-endian byte building.
struct Bytes {
  TBytes b;
  Bytes& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  Bytes& raw(const TBytes& r) {
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

inline uint32_t Tag(const std::string& t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
         uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// An sfnt with the tables in the given order (directory in the same order).
inline TBytes Sfnt(uint32_t version, const std::vector<std::pair<std::string, TBytes>>& tables) {
  Bytes out;
  const uint32_t n = uint32_t(tables.size());
  out.u32(version).u16(n).u16(0).u16(0).u16(0);
  uint32_t offset = 12 + 16 * n;
  for (const auto& [tag, data] : tables) {
    out.u32(Tag(tag)).u32(0).u32(offset).u32(uint32_t(data.size()));
    offset += uint32_t((data.size() + 3) & ~size_t(3));
  }
  for (const auto& [tag, data] : tables) {
    out.raw(data);
    out.zeros((4 - data.size() % 4) % 4);
  }
  return out.b;
}

inline TBytes Head(int16_t indexToLocFormat = 0) {
  Bytes h;
  h.u16(1).u16(0).u32(0x00010000).u32(0x12345678).u32(0x5F0F3CF5).u16(3).u16(1000);
  h.u32(0).u32(0).u32(0).u32(0);
  h.u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(2).u16(uint16_t(indexToLocFormat)).u16(0);
  return h.b;
}

inline TBytes Hhea(uint16_t numberOfHMetrics) {
  Bytes h;
  h.u16(1).u16(0).u16(800).u16(uint16_t(-200)).u16(0);
  h.zeros(2 * 12);
  h.u16(numberOfHMetrics);
  return h.b;
}

inline TBytes Maxp(uint16_t numGlyphs, bool version1 = true) {
  Bytes m;
  m.u32(version1 ? 0x00010000 : 0x00005000).u16(numGlyphs);
  if (version1) m.zeros(26);
  return m.b;
}

// A glyph record: the 10-byte header and its data.
struct GlyphBytes {
  int16_t contours = 1;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  TBytes data;  // empty with contours 0: an empty glyph
};

// A TrueType font of the given glyphs (long loca offsets), with hmtx of one metric per glyph.
inline TBytes GlyphFont(const std::vector<GlyphBytes>& glyphs,
                        std::vector<std::pair<std::string, TBytes>> extra = {}) {
  Bytes glyf, loca, hmtx;
  for (const GlyphBytes& g : glyphs) {
    loca.u32(uint32_t(glyf.b.size()));
    hmtx.u16(500).u16(uint16_t(g.xMin));
    if (g.contours == 0 && g.data.empty()) continue;
    glyf.u16(uint16_t(g.contours)).u16(uint16_t(g.xMin)).u16(uint16_t(g.yMin));
    glyf.u16(uint16_t(g.xMax)).u16(uint16_t(g.yMax)).raw(g.data);
    glyf.zeros((4 - glyf.b.size() % 4) % 4);
  }
  loca.u32(uint32_t(glyf.b.size()));
  const uint16_t n = uint16_t(glyphs.size());
  std::vector<std::pair<std::string, TBytes>> tables = {{"glyf", glyf.b},  {"head", Head(1)},
                                                        {"hhea", Hhea(n)}, {"hmtx", hmtx.b},
                                                        {"loca", loca.b},  {"maxp", Maxp(n)}};
  tables.insert(tables.end(), extra.begin(), extra.end());
  return Sfnt(0x00010000, tables);
}

// The directory of a written sfnt.
struct DirEntry {
  std::string tag;
  uint32_t checkSum, offset, length;
};

inline uint32_t U32(const TBytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline uint16_t U16(const TBytes& b, size_t at) {
  return uint16_t(b[at] << 8 | b[at + 1]);
}

inline std::vector<DirEntry> Directory(const TBytes& sfnt, size_t start = 0) {
  std::vector<DirEntry> d;
  const uint16_t n = U16(sfnt, start + 4);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t at = start + 12 + 16 * size_t(i);
    d.push_back({std::string(sfnt.begin() + ptrdiff_t(at), sfnt.begin() + ptrdiff_t(at + 4)),
                 U32(sfnt, at + 4), U32(sfnt, at + 8), U32(sfnt, at + 12)});
  }
  return d;
}

// The bytes of a table of a written sfnt (nothing when absent).
inline TBytes TableBytes(const TBytes& sfnt, const std::string& tag, size_t start = 0) {
  for (const DirEntry& e : Directory(sfnt, start))
    if (e.tag == tag)
      return TBytes(sfnt.begin() + ptrdiff_t(start + e.offset),
                    sfnt.begin() + ptrdiff_t(start + e.offset + e.length));
  return {};
}

}  // namespace fonttest
