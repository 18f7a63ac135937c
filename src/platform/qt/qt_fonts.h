// Fonts of the Qt canvas: THtFontFMX (a QFont with the metrics the layout engine
// reads), the resolution of family names to installed or private families, and
// the private-font registry of a font collection.
//
// Family names resolve in this order: the collection's private fonts (added under
// a name, found ignoring case); the installed families and the names fontconfig
// binds to an installed metric-compatible family; the name with its last
// word cut off and applied as a weight, stretch or style ("X Bold Italic" is X,
// italic, weight 700), as long as words remain; then "Helvetica" as "Arial",
// "serif" as "Times New Roman", "monospace" as "Courier New", anything else as
// fontconfig's substitute. Metric-compatible families stand in for the Windows
// ones through fontconfig (Liberation for Arial, Times New Roman and Courier New).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/caches.h"
#include "canvas/drawing_objects.h"

namespace ht {

// A family name resolved to what Qt draws with.
struct TFontResolution {
  String Family;  // the Qt family
  int32_t Weight = 400;
  bool Italic = false;
  int32_t Stretch = 100;  // percent
  bool Found = false;     // the name (or a shortening) is installed or private
};

// One font added to a collection: the name it was added under, its bytes (shared
// with identical fonts) and, once registered with Qt, the family Qt knows it by.
struct TDXCustomFont {
  String FontName;
  std::shared_ptr<const std::string> FontData;
  String QtFamily;
  bool Registered = false;
};

// The private fonts of a collection. Fonts added between two look-ups are
// registered with Qt together on the next look-up. Guarded by its own lock.
class TDXCustomFonts {
 public:
  void AddFontStream(StringView AFontName, const std::string& AStream);
  // The Qt family of the last font added under FontName (ignoring case).
  bool HasFont(StringView FontName, String& QtFamily);
  int32_t Count() const;
  // Distinct byte arrays held.
  int32_t DataCount() const;
  // Registration batches made so far.
  int32_t CollectionCount() const { return FCollections; }

 private:
  mutable std::mutex FSection;
  bool FUpdated = false;
  int32_t FCollections = 0;
  std::vector<TDXCustomFont> FontList;
};

class THtFMXFontCollection : public THtFontCollection {
 public:
  THtFMXFontCollection(const THtCanvasClass* ACanvasClass, bool AShared)
      : THtFontCollection(ACanvasClass, AShared) {}
  void AddFontStream(StringView AFontName, const std::string& AStream) override;
  bool HasCustomFont(StringView AFontName) override;
  // Null until the first font is added.
  TDXCustomFonts* CustomFonts() const { return FCustomFonts.get(); }

 private:
  std::unique_ptr<TDXCustomFonts> FCustomFonts;
};

// Resolves a family name as the header says; Fonts may be null.
TFontResolution ResolveFontFamily(StringView AName, TDXCustomFonts* Fonts);
// The 96 dpi device text is measured on.
QPaintDevice* MeasureDevice();
// True when Qt has an installed or application family of this name (ignoring case).
bool QtHasFamily(StringView AName);

// Its Ascent and Descent are the font's rounded to whole pixels, and its
// LineHeight their sum with the rounded line gap (the normal line height).
class THtFontFMX : public THtFont {
 public:
  THtFontFMX(THtFontCollection* AOwner, StringView AFamily, float AHeight, THtFontStyles AStyle);
  void SetStyle(THtFontStyles Value) override;
  // Taller where a character the face lacks comes from fontconfig's fallback
  // for it, as Qt draws it.
  void TextLineMetrics(StringView s, int32_t AFirstChar, int32_t ALength, float& AAscent,
                       float& ALineHeight) const override;

  // The Qt font: resolved family, weight and style, at the whole pixel size
  // Qt makes font engines at (FHeight rounded up); SizeScale (FHeight / that
  // size) scales what it measures and draws to FHeight.
  QFont Font;
  float SizeScale = 1;
  TFontResolution Resolution;
  // Distance from the baseline down to the underline, and its thickness.
  float Underline = 0;
  float Strike = 0;
  float LineSpacing = 0;
  int32_t UnderlineHeight = 1;

 private:
  void ApplyStyle();
  void CalcMetrics();
  // Per character the face lacks: how far its fallback's line reaches above
  // and below this font's (0 and 0 when it does not, or there is none).
  mutable std::unordered_map<char32_t, std::pair<float, float>> FFallbackReach;
};

}  // namespace ht
