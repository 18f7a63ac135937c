// The document's image lookup and image cache.
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "canvas/caches.h"
#include "canvas/canvas.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/encoding/url.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/image_loader.h"

namespace ht {

namespace {

// The bytes a data URL carries (data:[TYPE][;PARAMETER...][;base64],DATA):
// DATA decoded from base64 when the header ends in ";base64", else its
// percent escapes decoded ("+" stays itself). Text without a comma is taken
// as DATA of the older "data:TYPE;base64DATA" and "...utf8DATA" forms.
TBytes DataUrlBytes(StringView Url) {
  const size_t comma = Url.find(u',');
  StringView header = comma == StringView::npos ? StringView{} : Url.substr(5, comma - 5);
  StringView data = comma == StringView::npos ? Url.substr(5) : Url.substr(comma + 1);
  bool base64 = header.size() >= 7 && SameTextAscii(header.substr(header.size() - 7), u";base64");
  if (comma == StringView::npos) {
    const size_t semi = Url.find(u';');
    data = semi == StringView::npos ? Url : Url.substr(semi + 1);
    base64 = data.size() > 8 && data.starts_with(u"bas");
    if (base64) data = data.substr(7);
  }
  if (base64) return Base64DecodetoBytes(data);
  String text;
  text.reserve(data.size());
  for (const Char c : data) {
    if (c == u'+')
      text += u"%2B";
    else
      text += c;
  }
  const std::string utf8 = StringToUtf8(URLDecode(text));
  return TBytes(utf8.begin(), utf8.end());
}

bool IsSvgBytes(const TBytes& Bytes) {
  size_t i = 0;
  while (i < Bytes.size() &&
         (Bytes[i] == ' ' || Bytes[i] == '\n' || Bytes[i] == '\r' || Bytes[i] == '\t'))
    ++i;
  const auto at = [&](std::string_view W) {
    return Bytes.size() - i >= W.size() && std::equal(W.begin(), W.end(), Bytes.begin() + i);
  };
  return at("<svg") || at("<?xml");
}

String NegativeKey(StringView Url) {
  return AsciiLower(Url);
}

}  // namespace

std::unique_ptr<THtImage> THtDocument::NewImage() const {
  return FCanvasClass->CreateImage();
}

THtImage* THtDocument::CacheImage(StringView Key, std::unique_ptr<THtImage> Image) {
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  if (!Image) {
    FMissingImages.insert(NegativeKey(Key));
    return nullptr;
  }
  return FImageCache->AddImage(Key, std::move(Image));
}

THtImage* THtDocument::GetImage(StringView Url, TElement* Element, bool SetURLOnly) {
  {
    std::lock_guard<std::recursive_mutex> g(AnimationLock);
    if (!FImageCache) FImageCache = std::make_unique<THtImages>();
  }
  // 1. Data URLs, keyed by a checksum of their payload.
  if (Url.starts_with(u"data:")) {
    const StringView pv = Url.substr(5);
    const String key =
        IntToStr(int64_t(CalcStrCrc32(pv.substr(0, std::min<size_t>(pv.size(), 4096))))) +
        String(pv.substr(0, std::min<size_t>(pv.size(), 100)));
    if (THtImage* im = FImageCache->FindImage(key)) return im;
    std::unique_ptr<THtImage> im = NewImage();
    TBytes bytes = DataUrlBytes(Url);
    if (IsSvgBytes(bytes))
      im->LoadFromString(Utf8ToString(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    else
      im->SetData(bytes, false);
    im->LoadState = 2;
    return CacheImage(key, std::move(im));
  }
  // 2. Cached, possibly as nothing.
  if (THtImage* im = FImageCache->FindImage(Url)) return im;
  {
    std::lock_guard<std::recursive_mutex> g(AnimationLock);
    if (FMissingImages.contains(NegativeKey(Url))) return nullptr;
  }
  THtGlobal& global = FConfig->Global();
  const auto fromBytes = [this](const TBytes& Bytes) {
    std::unique_ptr<THtImage> im = NewImage();
    im->SetData(Bytes, false);
    im->LoadState = 2;
    return im;
  };
  // 3. Virtual sources, always at once.
  if (global.IsVirtualImage(Url)) {
    TBytes bytes;
    if (global.GetImage(this, Url, bytes)) return CacheImage(Url, fromBytes(bytes));
  }
  // 4. In the background: an empty image now, filled by the loader.
  if (BackgroundImageLoading) {
    THtImage* im = CacheImage(Url, NewImage());
    global.LoadImage(this, Url, im, false);
    return im;
  }
  // 5. A ready object.
  if (OnGetImageObject)
    if (std::unique_ptr<THtImage> im = OnGetImageObject(this, Url, Element)) {
      im->LoadState = 2;
      return CacheImage(Url, std::move(im));
    }
  // 6. An output that keeps image references needs only the address.
  if (SetURLOnly) {
    std::unique_ptr<THtImage> im = NewImage();
    im->URL = String(Url);
    return CacheImage(Url, std::move(im));
  }
  // 7. The host's bytes.
  if (OnGetImage) {
    const TBytes bytes = OnGetImage(this, Url, Element);
    if (!bytes.empty()) return CacheImage(Url, fromBytes(bytes));
  } else if (!OnGetUrl) {
    // 8. Without handlers: a local file.
    try {
      String path(LocalFileReference(Url));
      if (path.starts_with(u"file://")) path.erase(0, 7);
      if (path.find(u':') == String::npos) path = DocumentFolder(this) + path;
      std::error_code ec;
      if (std::filesystem::is_regular_file(FileNameToPath(path), ec)) {
        const std::string raw = LoadFileToRaw(path, size_t(1) << 28);
        return CacheImage(Url, fromBytes(TBytes(raw.begin(), raw.end())));
      }
    } catch (...) {
    }
  }
  // 9. The text behind the URL; nothing is remembered as nothing.
  const String text = GetURL(Url, Element);
  if (text.empty()) return CacheImage(Url, nullptr);
  std::unique_ptr<THtImage> im = NewImage();
  im->LoadFromString(text);
  im->LoadState = 2;
  return CacheImage(Url, std::move(im));
}

bool THtDocument::AllImagesLoaded() {
  if (!FImageCache || !FConfig->Started() || !FConfig->Global().ImageLoader()) return true;
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  for (int32_t i = 0; i < FImageCache->Count(); ++i)
    if (const THtImage* im = FImageCache->Image(i); im && im->LoadState == 1) return false;
  return true;
}

void THtDocument::ClearSharedImages() {
  // The loader must not write into images about to be freed.
  if (FConfig->Started()) FConfig->Global().UnsubscribeLoads(this);
  std::lock_guard<std::recursive_mutex> g(AnimationLock);
  FImageCache.reset();
  FMissingImages.clear();
}

void THtDocument::ResetImageCache() {
  if (FImageCache) ClearSharedImages();
}

}  // namespace ht
