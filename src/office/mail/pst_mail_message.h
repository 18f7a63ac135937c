// The Outlook message view: TPSTMailMessage (the "OLM" reader) renders one message
// of a store as the mail page of .eml messages. It parses no file: its source must
// be the stream of a message's "body.olm" file, which refers back to the message,
// and everything is read from that message.
#pragma once

#include <memory>

#include "office/mail/mail_page.h"
#include "office/mail/pst_folder.h"

namespace ht {

class TPSTMailMessage : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  String AsHTML() override;
  // "PSTMailMessage can be loaded from TagStream only" unless the source is the
  // stream of a body file.
  void Parse() override;
  int32_t PartCount() override { return 0; }
  // The data of the first attachment whose content id is URL; else of the
  // attachment at the decimal position URL (the pictures appended after the body);
  // else nothing.
  TBytes GetImageData(StringView URL) override;
  String CSS() override { return MailPageCSS(); }

  // The message behind the body file; kept alive while the document lives.
  std::shared_ptr<TPSTMessage> Message;

 private:
  // The HTML body with its picture sources resolved.
  String FixedHTMLBody();
};

}  // namespace ht
