#include "canvas/font_families.h"

#include "core/system/font_manager.h"

namespace ht {

namespace {

// An installed family of this very name (ignoring case).
bool Installed(const String& Name) {
  const String f = THtFontManager::InstalledFamily(Name);
  return !f.empty() && UnicodeLower(f) == UnicodeLower(Name);
}

// A name fontconfig binds to a metric-compatible installed family (Arial) is drawn by that
// name; Helvetica keeps its own substitute.
bool Alias(const String& Name) {
  return !SameTextAscii(Name, u"Helvetica") && !THtFontManager::InstalledFamily(Name).empty();
}

}  // namespace

TFontResolution ResolveFontFamily(StringView AName, const TPrivateFontLookup& PrivateFonts) {
  TFontResolution r;
  String family;
  if (PrivateFonts && PrivateFonts(AName, family)) {
    r.Family = family;
    r.Found = true;
    return r;
  }
  String name(AName);
  // fontconfig lists the generic names as families of their own.
  const bool generic = SameTextAscii(name, u"serif") || SameTextAscii(name, u"monospace");
  while (!generic && !Installed(name) && !Alias(name)) {
    const size_t sp = name.rfind(u' ');
    if (sp == String::npos) break;
    const String word = UnicodeUpper(StringView(name).substr(sp + 1));
    name.resize(sp);
    static const struct {
      const char16_t* Word;
      int32_t Weight;
    } kWeights[] = {{u"BLACK", 900}, {u"BOLD", 700},       {u"EXTRABOLD", 800}, {u"MEDIUM", 500},
                    {u"LIGHT", 300}, {u"EXTRALIGHT", 200}, {u"REGULAR", 400}};
    if (word == u"NARROW")
      r.Stretch = 75;
    else if (word == u"ITALIC")
      r.Italic = true;
    for (const auto& w : kWeights)
      if (word == w.Word) r.Weight = w.Weight;
  }
  if (!generic && (Installed(name) || Alias(name))) {
    r.Family = name;
    r.Found = true;
    // A stretch picks a condensed face of the family; the font system would squeeze
    // the glyphs of the normal face itself where the family has none.
    if (r.Stretch != 100 && !THtFontManager::HasCondensedFace(name)) r.Stretch = 100;
    return r;
  }
  // Not installed: the usual substitutes, else whatever fontconfig picks.
  name = String(AName);
  if (SameTextAscii(name, u"Helvetica"))
    name = u"Arial";
  else if (SameTextAscii(name, u"serif"))
    name = u"Times New Roman";
  else if (SameTextAscii(name, u"monospace"))
    name = u"Courier New";
  else if (String sub = THtFontManager::SubstituteFamily(name); !sub.empty())
    name = sub;
  r = TFontResolution();
  r.Family = name;
  return r;
}

int32_t StyledWeight(const TFontResolution& R, THtFontStyles Style) {
  if (Style.contains(THtFontStyle::hfsBold)) return 700;
  if (Style.contains(THtFontStyle::hfsBlack)) return 900;
  if (Style.contains(THtFontStyle::hfsUltraLight)) return 200;
  if (Style.contains(THtFontStyle::hfsLight)) return 300;
  return R.Weight;
}

namespace {

// A big-endian 16-bit field of a table, 0 beyond its end.
int32_t Field(std::string_view T, size_t Offset, bool Signed) {
  if (Offset + 2 > T.size()) return 0;
  const int32_t v = (int32_t(uint8_t(T[Offset])) << 8) | int32_t(uint8_t(T[Offset + 1]));
  return Signed && v >= 0x8000 ? v - 0x10000 : v;
}

}  // namespace

bool ReadFaceVerticalMetrics(std::string_view Head, std::string_view Hhea, std::string_view OS2,
                             THtFaceVerticalMetrics& M) {
  if (Head.size() < 20 || Hhea.size() < 10) return false;
  M.UnitsPerEm = Field(Head, 18, false);
  M.HheaAscender = Field(Hhea, 4, true);
  M.HheaDescender = Field(Hhea, 6, true);
  M.HheaLineGap = Field(Hhea, 8, true);
  M.HasTypo = OS2.size() >= 74;
  if (M.HasTypo) {
    M.FsSelection = uint16_t(Field(OS2, 62, false));
    M.TypoAscender = Field(OS2, 68, true);
    M.TypoDescender = Field(OS2, 70, true);
    M.TypoLineGap = Field(OS2, 72, true);
  }
  M.HasWin = OS2.size() >= 78;
  if (M.HasWin) {
    M.WinAscent = Field(OS2, 74, false);
    M.WinDescent = Field(OS2, 76, false);
  }
  return true;
}

}  // namespace ht
