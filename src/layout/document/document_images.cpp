// The document's image lookup and image cache.
#include <filesystem>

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

// The payload of a data URL: after the first ";" (the whole text without one);
// "base64," skipped, or "...utf8," removed and the rest percent-decoded.
String DataUrlPayload(StringView Url) {
  const size_t semi = Url.find(u';');
  StringView p = semi == StringView::npos ? Url : Url.substr(semi + 1);
  if (p.size() > 8 && p.starts_with(u"bas")) return String(p.substr(7));
  if (p.starts_with(u"ut")) {
    const size_t at = p.find(u"utf8,");
    return URLDecode(at == StringView::npos ? p : p.substr(at + 5));
  }
  return String(p);
}

bool IsSvgText(StringView Text) {
  return Text.starts_with(u"<svg") || Text.starts_with(u"<?xml");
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
    const String payload = DataUrlPayload(Url);
    const StringView pv(payload);
    const String key =
        IntToStr(int64_t(CalcStrCrc32(pv.substr(0, std::min<size_t>(pv.size(), 4096))))) +
        String(pv.substr(0, std::min<size_t>(pv.size(), 100)));
    if (THtImage* im = FImageCache->FindImage(key)) return im;
    std::unique_ptr<THtImage> im = NewImage();
    if (IsSvgText(payload))
      im->LoadFromString(payload);
    else
      im->SetData(Base64DecodetoBytes(payload), false);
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
      String path(Url);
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
