// TIFF files (TIFF, TIF) as a centred list of their pages: the image converter
// decodes every page to PNG, the reader writes one picture per page.
#pragma once

#include "canvas/document_converter.h"
#include "office/base/office_document.h"

namespace ht {

class THtTiffImage : public THtOfficeDocument {
 public:
  // At most this many pages are listed; the pages after them are not shown.
  static constexpr size_t kMaxPages = 1000;

  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  // Nothing without LoadImages or an image converter, or when the converter cannot
  // decode the source; else one picture element and a CR LF per page.
  void Parse() override;
  // The PNG of page URL (a decimal index), else empty.
  TBytes GetImageData(StringView URL) override;
  String CSS() override;

  const TBytesArray& Pages() const { return FPages; }

 private:
  TBytesArray FPages;
};

}  // namespace ht
