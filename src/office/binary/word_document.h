// Word 97-2003 documents: the text of the main document through the piece table, a
// paragraph per paragraph mark.
#pragma once

#include "office/base/office_document.h"

namespace ht {

class TWordDocument : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
  // The main document's characters as the piece table gives them.
  const String& Text() const { return text_; }

 private:
  String text_;
};

}  // namespace ht
