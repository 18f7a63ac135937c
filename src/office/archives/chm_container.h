// A page of a CHM archive as a document: the converter of the types CHM and CHML.
#pragma once

#include "office/archives/chm_document.h"
#include "office/base/office_document.h"

namespace ht {

// A page of an archive as self-contained HTML: style sheets inlined, pictures as data
// addresses, scripts removed, links as "doc?name=" addresses. Any source but a window
// owned by a TCHMDocument over an in-memory stream gives an empty document.
class TCHMContainer : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
};

// The page Name of an open archive converted by TCHMContainer; empty when absent.
// Raises ECHMError "Cannot read ..." when the member's bytes cannot be decoded.
String ConvertCHMPage(TCHMDocument& Doc, StringView Name);

}  // namespace ht
