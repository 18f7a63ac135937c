// The image store of a document and the font collection documents take their
// fonts from.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/drawing_objects.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"

namespace ht {

class THtCanvasClass;

// A document's loaded images by URL, sorted, looked up ignoring ASCII case. It
// owns its images except those marked Shared.
class THtImages {
 public:
  THtImages() = default;
  ~THtImages();
  THtImages(const THtImages&) = delete;
  THtImages& operator=(const THtImages&) = delete;

  THtImage* FindImage(StringView Url) const;
  // Stores Image under Url (an image already stored there is freed unless shared).
  THtImage* AddImage(StringView Url, std::unique_ptr<THtImage> Image);
  int32_t Count() const { return int32_t(FItems.size()); }
  const String& Url(int32_t Index) const { return FItems[size_t(Index)].first; }
  THtImage* Image(int32_t Index) const { return FItems[size_t(Index)].second; }

 private:
  size_t LowerBound(StringView Url) const;
  std::vector<std::pair<String, THtImage*>> FItems;
};

// The font cache of documents: each distinct font is created once through the
// canvas class's font factory and handed out again afterwards.
class THtFontCollection {
 public:
  THtFontCollection(const THtCanvasClass* ACanvasClass, bool AShared);
  virtual ~THtFontCollection();
  THtFontCollection(const THtFontCollection&) = delete;
  THtFontCollection& operator=(const THtFontCollection&) = delete;

  // The font for family, size and style. The key is the lower-case family, the
  // size with at most two decimals, the style without underline and strike-out
  // and the features; the returned font then takes the full style (so one font
  // serves underlined and plain text, with the style of the last request).
  // Sizes are held to 0..kMaxFontSize pixels (not a number counts as 0).
  virtual THtFont* GetFont(StringView AFamily, float ASize, THtFontStyles AStyle,
                           const std::vector<String>& AFeatures = {});
  static constexpr float kMaxFontSize = 10000.0f;
  // Adds the font file's data under AFontName; a missing file does nothing.
  virtual void AddFontFile(StringView AFontName, StringView AFileName);
  virtual void AddFontStream(StringView /*AFontName*/, const std::string& /*AStream*/) {}
  // True when font data were added under AFontName (ignoring case) and the output
  // can draw them.
  virtual bool HasCustomFont(StringView /*AFontName*/) { return false; }
  // Appends the family of every cached font not yet in List.
  void GetFamilies(std::vector<String>& List) const;

  const THtCanvasClass* CanvasClass() const { return FCanvasClass; }
  bool Shared() const { return FShared; }
  int32_t Count() const { return FFonts.Count(); }
  static String FontKey(StringView AFamily, float ASize, THtFontStyles AStyle,
                        const std::vector<String>& AFeatures);

 private:
  using TKey = THtMemberKey<THtFont, &THtFont::FontKey>;
  THtObjectDictionary<THtFont, TKey, true> FFonts;
  const THtCanvasClass* FCanvasClass;
  bool FShared;
};

}  // namespace ht
