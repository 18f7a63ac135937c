/*
 * Turns a TIFF source into a run of img elements and hands out the pages behind them. Parse has
 * the image converter decode the whole file and keeps the PNG bytes in FPages; the HTML then
 * either carries each page inline as base64 or names it by its index after ImagePrefix. In the
 * second case GetImageData serves the bytes from FPages later, so Parse must have run on the same
 * object first.
 */
#include "office/images/tiff_document.h"

#include <string>

#include "core/base/string.h"
#include "core/encoding/base64.h"

namespace ht {

const TOfficeDocumentClass& THtTiffImage::Class() {
  static const TOfficeDocumentClass c{"THtTiffImage",
                                      [] { return std::make_unique<THtTiffImage>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/true,
                                      /*HTMLBased=*/false};
  return c;
}

void THtTiffImage::Parse() {
  FPages.clear();
  auto conv = THtDocumentConverter::ImageConverter();
  if (!LoadImages || !conv) return;
  const std::string bytes = RemainingSourceBytes();
  TBytesArray pages;
  String error;
  // A file no page of which can be shown is an error, not an empty page.
  if (!conv->DecodeTiff(bytes, pages, &error))
    throw EHtOfficeException(error.empty() ? String(u"The TIFF file cannot be decoded") : error);
  if (pages.size() > kMaxPages) pages.resize(kMaxPages);
  FPages = std::move(pages);
  TFastString& b = Builder();
  for (size_t i = 0; i < FPages.size(); ++i) {
    if (EmbedImages) {
      b.Add(u"<img class=\"tiffimage\" src=\"data:image/png;base64,");
      b.Add(BytesToBase64(FPages[i]));
    } else {
      b.Add(u"<img class=\"tiffimage\" src=\"");
      b.Add(ImagePrefix);
      b.Add(int32_t(i));
    }
    b.Add(u"\"/>\r\n");
  }
}

TBytes THtTiffImage::GetImageData(StringView URL) {
  // Nine digits at most keep the index below 1,000,000,000, so the sum in the loop cannot
  // overflow.
  if (URL.empty() || URL.size() > 9) return {};
  size_t index = 0;
  for (char16_t c : URL) {
    if (c < u'0' || c > u'9') return {};
    index = index * 10 + size_t(c - u'0');
  }
  return index < FPages.size() ? FPages[index] : TBytes();
}

String THtTiffImage::CSS() {
  return u"body {text-align: center;} .tiffimage {max-width: 95%; max-height: 95%; display: "
         u"inline-block} ";
}

}  // namespace ht
