// HTML files (HTML, HTM) through the converter road: the markup is decoded and
// handed on unchanged as the document's HTML.
#pragma once

#include "office/base/office_document.h"

namespace ht {

class THTMLContainer : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  // The whole source, decoded by its byte-order mark, else by the charset a meta
  // element of its first 1,000 bytes names, else as UTF-8 when it looks like UTF-8,
  // else in the ANSI code page, goes into the builder.
  void Parse() override;
  String CSS() override { return u"body {background: white}"; }
};

}  // namespace ht
