#include "platform/fontengine/font_engine_canvas.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "canvas/font_features.h"
#include "canvas/memory_bitmap.h"
#include "core/io/files.h"
#include "core/system/font_manager.h"
#include "fonts/otf_layout.h"
#include "fonts/otf_stream.h"
#include "pdf/writer/pdf_canvas.h"

namespace ht {

namespace {

// A program and the bytes its glyph table is a view of.
struct TProgram {
  std::string File;
  TBytes Face;
  std::unique_ptr<TOTFFont> Font;
};

// The programs of the process, one per family and style, and the lock every use of them takes
// (laying text out fills a program's own caches).
struct TPrograms {
  std::mutex Lock;
  std::unordered_map<String, TProgram> ByKey;  // Font null: no program
};
TPrograms& Programs() {
  static TPrograms p;
  return p;
}

// Bold and italic, the only style bits the font manager selects files by.
THtFontStyles FileStyle(THtFontStyles S) {
  THtFontStyles f;
  if (S.contains(THtFontStyle::hfsBold)) f.include(THtFontStyle::hfsBold);
  if (S.contains(THtFontStyle::hfsItalic)) f.include(THtFontStyle::hfsItalic);
  return f;
}

bool IsTrueType(std::string_view B) {
  return B.size() >= 12 &&
         (B.substr(0, 4) == std::string_view("\0\1\0\0", 4) || B.substr(0, 4) == "true");
}

// The program the PDF writer embeds for the family and style, as it loads it (PDFFontFile,
// LoadPDFFontProgram). Only the outlines differ: measuring needs none, so a TrueType file's
// glyph table stays a view of its bytes, which are read once and kept.
TProgram LoadProgram(StringView Family, THtFontStyles Style) {
  TProgram p;
  int32_t face = 0;
  const String file = THtFontManager::GetFontFileName(Family, Style, face);
  if (file.empty()) return p;
  try {
    p.File = LoadFileToRaw(file);
  } catch (const std::exception&) {
    return p;
  }
  if (IsTrueType(p.File)) {
    auto font = std::make_unique<TOTFFont>();
    font->LazyGlyphs = true;
    try {
      TOTFReader r(reinterpret_cast<const uint8_t*>(p.File.data()), p.File.size());
      font->LoadFromStream(r);
      if (font->glyf && font->cmap && font->head && font->hmtx) p.Font = std::move(font);
    } catch (const std::exception&) {
    }
    return p;
  }
  // A collection's face or CFF outlines (converted on loading): as the writer loads them.
  p.File.clear();
  p.Face = PDFFontFile(Family, Style);
  p.Font = LoadPDFFontProgram(p.Face);
  return p;
}

// The program the PDF writer embeds for the family and style, loaded on first use; null when
// the system has none. Called under the programs' lock.
TOTFFont* ProgramOf(StringView Family, THtFontStyles Style) {
  const THtFontStyles style = FileStyle(Style);
  String key = AsciiLower(Family);
  key += u'|';
  key += Char(u'0' + (style.contains(THtFontStyle::hfsBold) ? 1 : 0) +
              (style.contains(THtFontStyle::hfsItalic) ? 2 : 0));
  auto& by = Programs().ByKey;
  auto it = by.find(key);
  if (it == by.end()) it = by.emplace(key, LoadProgram(Family, style)).first;
  return it->second.Font.get();
}

// Bounds the 1-based range to s; false when it holds nothing.
bool ResolveRange(StringView s, int32_t AFirstChar, int32_t& ALength) {
  if (AFirstChar < 1 || size_t(AFirstChar) > s.size() + 1) return false;
  if (ALength < 0 || size_t(AFirstChar - 1) + size_t(ALength) > s.size())
    ALength = int32_t(s.size()) - AFirstChar + 1;
  return ALength > 0;
}

// The advances of the glyphs the program shows Text with, at Size pixels (without the
// font's kerning when Unkerned, as the writer then shows them).
double ShownWidth(TOTFFont& Program, StringView Text, float Size, bool Unkerned,
                  THtLayout& Layout) {
  Program.LayoutText(Text, Size, Layout);
  if (Unkerned) Layout.DisableKerning();
  Program.ApplyFeatures(Layout);
  // The shaped advances, kerning included, as the writer places the glyphs (an old
  // kern table's pair value is the second glyph's offset).
  int64_t units = 0;
  for (size_t i = 0; i < Layout.Glyphs.size(); ++i)
    units += Layout.Glyphs[i].XAdvance + (i > 0 ? Layout.Glyphs[i].XOffset : 0);
  return double(units) * Size / Program.UnitsPerEm();
}

// The program that shows Ch in place of Font's, which lacks it, as the PDF writer chooses it:
// the family the font manager falls back on, when its program has the character. Null: Font's.
TOTFFont* FallbackProgram(const THtFontEngineFont& Font, Char Ch) {
  const String family =
      THtFontManager::FallbackFamily(Font.ProgramFamily(), Font.Style(), char32_t(Ch));
  if (family.empty() || SameTextAscii(family, Font.ProgramFamily())) return nullptr;
  TOTFFont* p = ProgramOf(family, Font.Style());
  if (!p) p = ProgramOf(u"Arial", Font.Style());
  if (!p || p == Font.Program()) return nullptr;
  THtLayout probe;
  return p->LayoutText(StringView(&Ch, 1), Font.Height(), probe) ? p : nullptr;
}

// Text's width as the PDF writer shows it: pieces of consecutive characters of one program.
float TextWidth(const THtFontEngineFont& Font, StringView Text) {
  TOTFFont* own = Font.Program();
  if (!own) return 0;
  std::lock_guard<std::mutex> lock(Programs().Lock);
  const bool unkerned = KerningOff(Font.FontFeatureSettings);
  THtLayout layout;
  if (own->LayoutText(Text, Font.Height(), layout))
    return float(ShownWidth(*own, Text, Font.Height(), unkerned, layout));
  std::vector<TOTFFont*> programs(Text.size(), own);
  for (size_t i = 0; i < Text.size(); ++i)
    if (layout.Glyphs[i].Glyph == 0 && !ShowsNothing(Text[i]))
      if (TOTFFont* fb = FallbackProgram(Font, Text[i])) programs[i] = fb;
  double w = 0;
  for (size_t start = 0; start < Text.size();) {
    size_t end = start + 1;
    while (end < Text.size() && programs[end] == programs[start]) ++end;
    w += ShownWidth(*programs[start], Text.substr(start, end - start), Font.Height(), unkerned,
                    layout);
    start = end;
  }
  return float(w);
}

}  // namespace

THtFontEngineFont::THtFontEngineFont(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                                     THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  Resolve();
}

void THtFontEngineFont::SetStyle(THtFontStyles Value) {
  if (Value == FStyle) return;
  const bool file = FileStyle(Value) != FileStyle(FStyle);
  THtFont::SetStyle(Value);
  // Features come with a style (the collection sets them, then the style): the widths
  // measured before were measured with the features the font had then.
  if (file || KerningOff(FontFeatureSettings) != FUnkerned) Resolve();
}

void THtFontEngineFont::Resolve() {
  FWidths.Clear();
  FPairKerning.clear();
  FUnkerned = KerningOff(FontFeatureSettings);
  // The family the PDF writer looks up: the recorded name, cut as it cuts it.
  const String family = (RealName.empty() ? FFamily : RealName).substr(0, 31);
  {
    std::lock_guard<std::mutex> lock(Programs().Lock);
    FProgramFamily = family;
    FProgram = ProgramOf(family, FStyle);
    if (!FProgram) {
      FProgramFamily = u"Arial";
      FProgram = ProgramOf(FProgramFamily, FStyle);
    }
  }
  LineHeight = FHeight * 1.25f;
  Ascent = LineHeight * 0.8f;
  Descent = LineHeight * 0.2f;
  if (!FProgram) return;
  SetProgramVerticalMetrics(*this, *FProgram);
  // The widths the layout asks of every font (through the class, so they land in the cache).
  auto width = [this](StringView s) {
    return CanvasFontEngineClass().MeasureString(s, this, THtTextStyle(), 1, 1, -1);
  };
  MinCharWidth = width(u"i");
  SpaceWidth = (width(u"H  H") - width(u"HH")) / 2;
  FixedCharWidth = width(u"W");
  Fixed = std::fabs(MinCharWidth - FixedCharWidth) < 0.01f;
}

std::unique_ptr<THtCanvas> THtCanvasFontEngineClass::CreateCanvas() const {
  return std::make_unique<THtPDFCanvas>();
}

const THtCanvasClass* THtCanvasFontEngineClass::PrintCanvasClass() const {
  return &MetaCanvasFontEngineClass();
}

std::unique_ptr<THtFont> THtCanvasFontEngineClass::CreateFont(THtFontCollection* AOwner,
                                                              StringView AFamily, float AHeight,
                                                              THtFontStyles AStyle) const {
  return std::make_unique<THtFontEngineFont>(AOwner, AFamily, AHeight, AStyle);
}

std::unique_ptr<THtImage> THtCanvasFontEngineClass::CreateImage() const {
  return std::make_unique<THtImagePDF>();
}

std::unique_ptr<THtBitmap> THtCanvasFontEngineClass::CreateBitmap(int32_t AWidth, int32_t AHeight,
                                                                  bool DIB) const {
  return std::make_unique<THtMemoryBitmap>(AWidth, AHeight, DIB);
}

THtCanvasFlags THtCanvasFontEngineClass::GetFlags() const {
  THtCanvasFlags f;
  f.include(THtCanvasFlag::hcfCacheTextWidth);
  f.include(THtCanvasFlag::hcfSupportsSimpleLayouts);
  return f;
}

bool THtCanvasFontEngineClass::HasFont(StringView FontName) const {
  const String name = UnicodeLower(FontName);
  auto installed = [](const String& N) {
    return !N.empty() && UnicodeLower(THtFontManager::InstalledFamily(N)) == N;
  };
  return installed(name) || installed(WithoutStyleSuffixes(name));
}

float THtCanvasFontEngineClass::MeasureString(StringView s, THtFont* Font,
                                              const THtTextStyle& TextStyle, float,
                                              int32_t AFirstChar, int32_t ALength) const {
  auto* f = dynamic_cast<THtFontEngineFont*>(Font);
  if (!f || !ResolveRange(s, AFirstChar, ALength)) return 0;
  const float spacing = float(ALength) * TextStyle.LetterSpacing;
  const auto width = [f](StringView Text) { return TextWidth(*f, Text); };
  const float kerning = f->KerningAfter(s, AFirstChar, ALength, width);
  float w = 0;
  if (f->GetWidth(s, AFirstChar, ALength, w)) return w + kerning + spacing;
  w = width(s.substr(size_t(AFirstChar - 1), size_t(ALength)));
  f->AddWidth(s, AFirstChar, ALength, w);
  return w + kerning + spacing;
}

const THtCanvasFontEngineClass& CanvasFontEngineClass() {
  static const THtCanvasFontEngineClass c;
  return c;
}

const THtMetaCanvasFontEngineClass& MetaCanvasFontEngineClass() {
  static const THtMetaCanvasFontEngineClass c;
  return c;
}

}  // namespace ht
