// Font files of installed font families, for embedding (PDF writer, converters).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/system/font_style.h"

namespace ht {

class THtFontAnswerCache;

// A run of consecutive code points a font covers: First and the Count after it.
struct THtCharRange {
  char32_t First = 0;
  uint32_t Count = 0;
  bool operator==(const THtCharRange&) const = default;
};

class THtFontManager {
 public:
  THtFontManager() = delete;

  // The complete font file of the installed font that the system selects for
  // FontFamily: bold (weight 700) when FontStyle has hfsBold, italic when it has
  // hfsItalic; the other style bits are ignored. An unknown family gives the font
  // the system substitutes. Empty when the selected font gives no TrueType or
  // OpenType data (a bitmap or Type 1 font) or its file cannot be read.
  static THtBytes GetFont(StringView FontFamily, THtFontStyles FontStyle);

  // The path of the font file GetFont reads; empty when the system selects none.
  static String GetFontFileName(StringView FontFamily, THtFontStyles FontStyle);
  // The same, with the index of the selected face inside the file (0 unless the
  // file is a font collection).
  static String GetFontFileName(StringView FontFamily, THtFontStyles FontStyle, int32_t& FaceIndex);

  // The installed family that draws FontFamily as that very font: the family itself
  // when it is installed, else the first installed family the system binds to the
  // name as a metric-compatible equal ("Arial" is "Liberation Sans"). Empty when the
  // system would only substitute some other font ("Segoe UI"). Answers are cached.
  static String InstalledFamily(StringView FontFamily);

  // The family of the installed font the system picks to draw the character Ch in
  // place of FontFamily, which lacks it: among the fonts that have the character,
  // the one closest to the family and style. Empty when no installed font has it.
  static String FallbackFamily(StringView FontFamily, THtFontStyles FontStyle, char32_t Ch);

  // The family of the font the system draws FontFamily with when no font of that
  // name is installed (its configured substitute, else its default font). Empty
  // when no font is installed. Answers are cached.
  static String SubstituteFamily(StringView FontFamily);

  // The code points of the installed font the system selects for FontFamily (its best
  // match in the normal style, as GetFontFileName), as ranges in increasing order,
  // neighbouring ranges joined. Empty when the system selects no font.
  static std::vector<THtCharRange> GetFontUnicodeRanges(StringView FontFamily);

  // Whether the installed family (or the one InstalledFamily binds the name to) has a
  // face of its own narrower than the normal one (a "Condensed" or "Narrow" style).
  static bool HasCondensedFace(StringView FontFamily);

  // Keeps the answers of InstalledFamily, FallbackFamily, SubstituteFamily, HasCondensedFace
  // and GetFontFileName in Cache (core/system/font_answer_cache.h) between processes: a lookup
  // the cache holds asks nothing of fontconfig. Null (the default) asks fontconfig every time.
  // Only for processes that add no application fonts to fontconfig (their answers would be
  // kept for processes that have none).
  static void SetAnswerCache(std::shared_ptr<THtFontAnswerCache> Cache);
};

}  // namespace ht
