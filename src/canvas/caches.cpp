/*
 * Keeps the images of a document by URL and hands out cached fonts. Images sit in a vector sorted
 * without regard to ASCII case; lookup and insertion both go through LowerBound, so its order must
 * hold at all times. Fonts are found by a text key, and a miss creates the font through the canvas
 * class, which must outlive the collection.
 */
#include "canvas/caches.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "canvas/canvas.h"
#include "canvas/font_features.h"
#include "core/values/number_text.h"

namespace ht {

// ---------------------------------------------------------------------------
// THtImages

THtImages::~THtImages() {
  // Images marked Shared are left alone, because something else owns them.
  for (auto& [url, img] : FItems)
    if (!img->Shared) delete img;
}

// Gives the index of the first URL not less than Url, which may be Count(), so callers check the
// range and then test for equality.
size_t THtImages::LowerBound(StringView Url) const {
  return size_t(std::lower_bound(FItems.begin(), FItems.end(), Url,
                                 [](const auto& item, StringView u) {
                                   return CompareTextAscii(item.first, u) < 0;
                                 }) -
                FItems.begin());
}

THtImage* THtImages::FindImage(StringView Url) const {
  const size_t i = LowerBound(Url);
  if (i < FItems.size() && CompareTextAscii(FItems[i].first, Url) == 0) return FItems[i].second;
  return nullptr;
}

THtImage* THtImages::AddImage(StringView Url, std::unique_ptr<THtImage> Image) {
  const size_t i = LowerBound(Url);
  THtImage* raw = Image.release();
  if (i < FItems.size() && CompareTextAscii(FItems[i].first, Url) == 0) {
    // Storing the same object again must not free it, hence the pointer comparison. The entry
    // keeps the spelling of its first URL: adding A.PNG over a.png leaves a.png.
    if (FItems[i].second != raw && !FItems[i].second->Shared) delete FItems[i].second;
    FItems[i].second = raw;
  } else {
    FItems.insert(FItems.begin() + std::ptrdiff_t(i), {String(Url), raw});
  }
  return raw;
}

// ---------------------------------------------------------------------------
// THtFontCollection

THtFontCollection::THtFontCollection(const THtCanvasClass* ACanvasClass, bool AShared)
    : FFonts(1024), FCanvasClass(ACanvasClass), FShared(AShared) {}

THtFontCollection::~THtFontCollection() = default;

// Sizes 12.001 and 12.004 give the same key, so they share the font created first. The order of
// the features counts.
String THtFontCollection::FontKey(StringView AFamily, float ASize, THtFontStyles AStyle,
                                  const std::vector<String>& AFeatures) {
  String key = AsciiLower(AFamily);
  key += u'|';
  key += FloatToStrDigits(double(ASize), 2);
  key += u'|';
  const THtFontStyles base =
      AStyle - THtFontStyles{THtFontStyle::hfsUnderline, THtFontStyle::hfsStrikeOut};
  key += Char(base.toBits() & 0xFF);
  for (const String& f : AFeatures) {
    key += u'|';
    key += f;
  }
  return key;
}

THtFont* THtFontCollection::GetFont(StringView AFamily, float ASize, THtFontStyles AStyle,
                                    const std::vector<String>& AFeatures) {
  // Sizes come from style sheets and scripts: a size no glyph can have (negative,
  // not a number, or past what any device draws) becomes the nearest usable one.
  if (!(ASize > 0)) ASize = 0;
  if (ASize > kMaxFontSize) ASize = kMaxFontSize;
  // Built after the limits are applied, so sizes -5 and 0 find the same font.
  const String key = FontKey(AFamily, ASize, AStyle, AFeatures);
  THtFont* font = nullptr;
  if (!FFonts.TryGetValue(key, font)) {
    const THtFontStyles base =
        AStyle - THtFontStyles{THtFontStyle::hfsUnderline, THtFontStyle::hfsStrikeOut};
    std::unique_ptr<THtFont> f = FCanvasClass->CreateFont(this, AFamily.substr(0, 31), ASize, base);
    // Has to come before Add, because the dictionary reads the key from the font itself.
    f->SetFontKey(key);
    if (!AFeatures.empty()) {
      // The font takes its features with its style: another style first, so
      // that the style below is applied again, with them.
      f->FontFeatureSettings = AFeatures;
      f->SetStyle(base + THtFontStyle::hfsUnderline);
    }
    font = FFonts.Add(std::move(f));
  }
  font->SetStyle(AStyle);
  return font;
}

void THtFontCollection::AddFontFile(StringView AFontName, StringView AFileName) {
  std::ifstream f(StringToUtf8(AFileName), std::ios::binary);
  if (!f) return;
  const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The base AddFontStream ignores the data; a derived collection has to override it for the font
  // to be usable.
  AddFontStream(AFontName, data);
}

void THtFontCollection::GetFamilies(std::vector<String>& List) const {
  int32_t cursor = 0;
  while (THtFont* f = FFonts.NextObject(cursor))
    if (std::find(List.begin(), List.end(), f->Family()) == List.end()) List.push_back(f->Family());
}

}  // namespace ht
