#include "core/system/font_manager.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "core/io/files.h"

namespace ht {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// TrueType, OpenType (CFF) and TrueType collections.
bool IsSfnt(std::string_view b) {
  if (b.size() < 12) return false;
  const std::string_view tag = b.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

}  // namespace

String THtFontManager::GetFontFileName(StringView FontFamily, THtFontStyles FontStyle) {
  int32_t index = 0;
  return GetFontFileName(FontFamily, FontStyle, index);
}

String THtFontManager::GetFontFileName(StringView FontFamily, THtFontStyles FontStyle,
                                       int32_t& FaceIndex) {
  FaceIndex = 0;
  Pattern request(FcPatternCreate());
  if (!request) return String();
  const std::string family = StringToUtf8(FontFamily);
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (FontStyle.contains(THtFontStyle::hfsBold))
    FcPatternAddInteger(request.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
  if (FontStyle.contains(THtFontStyle::hfsItalic))
    FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ITALIC);
  FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
  FcDefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, request.get(), &result));
  if (!match) return String();
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return String();
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch && index > 0)
    FaceIndex = index;
  return Utf8ToString(reinterpret_cast<const char*>(file));
}

THtBytes THtFontManager::GetFont(StringView FontFamily, THtFontStyles FontStyle) {
  const String file = GetFontFileName(FontFamily, FontStyle);
  if (file.empty()) return THtBytes();
  std::string data;
  try {
    data = LoadFileToRaw(file);
  } catch (const Exception&) {
    return THtBytes();
  }
  if (!IsSfnt(data)) return THtBytes();
  return THtBytes(data.begin(), data.end());
}

}  // namespace ht
