// ToUnicode CMaps and the encoding maps of simple fonts: a CMap program (a font's
// ToUnicode stream, or an embedded Type0 encoding) parsed into a map, the map of a
// font's Encoding dictionary (BaseEncoding and Differences), and the decoding of
// shown strings into a decoded run of codes and characters. (The maps of streams
// and Encoding dictionaries are made with the fonts: pdf_fonts.h.)
//
// Outside data: the parser raises nothing of its own; unknown keywords and
// malformed entries are passed over, a section that runs out of tokens ends, and
// a destination keeps at most 16 UTF-16 units.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/cmap.h"
#include "core/base/string.h"

namespace ht {

// One decoded text run: characters, the codes they came from, and one integer per
// character for the interpreter's adjustments.
struct TPDFLine {
  String Text;
  int32_t CharCount = 0;
  std::vector<uint16_t> Codes;
  int32_t CodeCount = 0;
  // Ints[0] applies before the first character, Ints[k] after the k-th.
  std::vector<int32_t> Ints;
  // The characters that one code stands for together (a ligature spelt out, "ffi"):
  // first character and count.
  std::vector<std::pair<int32_t, int32_t>> Ligatures;

  // Room for N more characters and codes.
  void Reserve(int32_t N);
  void Clear() {
    CharCount = 0;
    CodeCount = 0;
    Ligatures.clear();
  }
  String Chars() const { return Text.substr(0, size_t(CharCount)); }
};

// What building an encoding map needs to know of the font being loaded.
struct TPDFEncodingFont {
  int32_t LastChar = 0;
  // Font kind 1 (Type1).
  bool IsType1 = false;
  bool HasProgram = false;
  // The glyph index of a name in the font's parsed CFF or Type 1 program (-1 when
  // absent); empty when the font has no such program.
  std::function<int32_t(StringView Name)> FindGlyph;
};

class TPDFCMap : public THtCMap {
 public:
  // 2 WinAnsiEncoding, 3 MacRomanEncoding as base encoding, else 0.
  uint8_t EncodingKind = 0;

  // Parses a CMap program; the records come out sorted.
  static std::unique_ptr<TPDFCMap> Parse(std::string Data);
  // Adds the records of a CMap program (partly, when the tokenizer raises).
  void ParseInto(std::string Data);
  // Appends the codes (1 or 2 bytes each, big-endian) of Bytes and their characters.
  static void DecodeToLine(const THtCMap& Map, std::string_view Bytes, TPDFLine& Line,
                           int32_t CodeBytes, bool UseLigatures);
};


}  // namespace ht
