// Outlook .msg messages (a compound file of MAPI properties): subject, sender, date,
// recipients, the HTML body or else the plain one, and the attachments.
#pragma once

#include <vector>

#include "office/base/office_document.h"

namespace ht {

class TCDFContainer;

struct TOutlookMessageAttachment {
  String DisplayName;
  String FileName;
  String ContentId;
  String Name;
  String ContentFile;
  String MimeType;
  TBytes Data;
  bool Inline = false;
};

class TOutlookMessage : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  void Parse() override;
  String CSS() override;

  String Recipients;
  String Body;  // the HTML body, or the plain one escaped in a pre element
  std::vector<TOutlookMessageAttachment> Attachments;
};

}  // namespace ht
