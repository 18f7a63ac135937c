// Fonts of the Qt canvas: THtFontFMX (a QFont with the metrics the layout engine
// reads) and the private-font registry of a font collection. Family names
// resolve through the canvas library's ResolveFontFamily (canvas/font_families.h),
// the collection's private fonts first.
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
#include "canvas/font_families.h"

namespace ht {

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

// The 96 dpi device text is measured on.
QPaintDevice* MeasureDevice();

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
  // Text widths as a shaper gives them at the font's exact size: measured with
  // the font made kMeasureMagnification times larger (Qt's advances are whole
  // 64ths of a pixel of the size it measures at, which the small size loses
  // a pixel in a line to), with the face's kerning. Chromium lays out text
  // with these widths.
  static constexpr int kMeasureMagnification = 16;
  float MeasureWidth(StringView Text) const;
  TFontResolution Resolution;
  // Distance from the baseline down to the underline, and its thickness.
  float Underline = 0;
  float Strike = 0;
  float LineSpacing = 0;
  int32_t UnderlineHeight = 1;

 private:
  void ApplyStyle();
  void CalcMetrics();
  QFont FMeasureFont;  // Font at kMeasureMagnification times its size
  // Per character the face lacks: how far its fallback's line reaches above
  // and below this font's (0 and 0 when it does not, or there is none).
  mutable std::unordered_map<char32_t, std::pair<float, float>> FFallbackReach;
};

}  // namespace ht
