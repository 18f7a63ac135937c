#include "controls/printers/printer_cups.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

namespace ht {

namespace {

const int kConnectTimeoutMS = 5000;

struct DestsDeleter {
  void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoDeleter {
  void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
struct HttpDeleter {
  void operator()(http_t* h) const { httpClose(h); }
};

THtQueueMedia Media(const cups_size_t& s, const char* Name) {
  THtQueueMedia m;
  m.Name = Utf8ToString(Name && *Name ? Name : s.media);
  m.Width = s.width;
  m.Length = s.length;
  m.Left = s.left;
  m.Top = s.top;
  m.Right = s.right;
  m.Bottom = s.bottom;
  return m;
}

}  // namespace

THtQueueInfo THtCupsPrinterQueue::Read(StringView APrinter) {
  THtQueueInfo info;
  std::unique_ptr<cups_dest_t, DestsDeleter> dest;
  std::unique_ptr<http_t, HttpDeleter> http;
  if (!FURI.empty()) {
    // The device itself, on a connection of its own.
    dest.reset(cupsGetDestWithURI(nullptr, StringToUtf8(FURI).c_str()));
    if (!dest) return info;
    char resource[1024];
    http.reset(cupsConnectDest(dest.get(), CUPS_DEST_FLAGS_DEVICE, kConnectTimeoutMS, nullptr,
                               resource, sizeof resource, nullptr, nullptr));
    if (!http) return info;
  } else if (!APrinter.empty()) {
    // A queue of the scheduler, through libcups' own connection to it.
    dest.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, StringToUtf8(APrinter).c_str(), nullptr));
  }
  if (!dest) return info;
  std::unique_ptr<cups_dinfo_t, InfoDeleter> dinfo(cupsCopyDestInfo(http.get(), dest.get()));
  if (!dinfo) return info;
  http_t* h = http ? http.get() : CUPS_HTTP_DEFAULT;
  cups_dest_t* d = dest.get();
  cups_dinfo_t* di = dinfo.get();

  const int n = cupsGetDestMediaCount(h, d, di, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < n; ++i) {
    cups_size_t s;
    if (!cupsGetDestMediaByIndex(h, d, di, i, CUPS_MEDIA_FLAGS_DEFAULT, &s)) continue;
    info.Media.push_back(Media(s, cupsLocalizeDestMedia(h, d, di, CUPS_MEDIA_FLAGS_DEFAULT, &s)));
  }

  // A queue that takes sizes of the caller's own names its smallest and largest
  // ("custom_min_..." and "custom_max_...") among its media.
  if (ipp_attribute_t* media = cupsFindDestSupported(h, d, di, "media")) {
    for (int i = 0; i < ippGetCount(media); ++i) {
      const char* name = ippGetString(media, i, nullptr);
      if (!name || std::strncmp(name, "custom_min_", 11) != 0) continue;
      info.CustomSizes = true;
      // The margins of a custom size: those of the smallest, where the queue tells.
      cups_size_t s;
      if (pwg_media_t* min = pwgMediaForPWG(name))
        if (cupsGetDestMediaBySize(h, d, di, min->width, min->length, CUPS_MEDIA_FLAGS_DEFAULT, &s))
          info.CustomMedia = Media(s, nullptr);
      break;
    }
  }

  if (ipp_attribute_t* sources = cupsFindDestSupported(h, d, di, CUPS_MEDIA_SOURCE)) {
    for (int i = 0; i < ippGetCount(sources); ++i)
      if (const char* name = ippGetString(sources, i, nullptr))
        info.Sources.push_back(Utf8ToString(name));
  }
  return info;
}

}  // namespace ht
