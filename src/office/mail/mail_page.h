// The mail page: THtOfficeMailMessage reads one Internet mail message (.eml) with
// THtMIMEMessage and renders it as one HTML page: a head (sender, date, recipients,
// subject, attachment links), the body, and the pictures the body does not show.
//
// The pieces of the page (WriteMail...) and its style sheet are shared with the
// readers that render messages of other stores the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "office/base/office_document.h"
#include "office/binary/outlook_message.h"

namespace ht {

class THtMIMEMessage;

// --- pieces of the page ---------------------------------------------------------------

// The style sheet of the mail page.
String MailPageCSS();
// A received time in words compared by whole days with today: "Сегодня в ",
// "Вчера в ", "Позавчера в ", "Завтра в ", "Послезавтра в ", else "d MMMM в " in the
// current year (month names of the user's locale through ICU, genitive in Russian),
// else "dd.mm.yyyy "; the time "hh:nn:ss" follows.
String MailDateText(TDateTime ADate);
// The clock that gives "today" to MailDateText (local time); null: the system clock.
void SetMailDateClock(std::function<TDateTime()> AToday);

// The head up to the recipients block: sender name, address (both encoded here) and
// the date of AReceived; leaves the recipients block open.
void WriteMailHeadOpening(TFastString& Out, StringView AName, StringView AAddress,
                          TDateTime AReceived);
// One recipient (name, or address without a name), encoded, and one space.
void WriteMailRecipient(TFastString& Out, StringView AText);
// Closes the recipients block and writes the subject block (encoded here).
void WriteMailSubject(TFastString& Out, StringView ASubject);
// One attachment link to "doc?name=" + APath (encoded here) with the icon of
// ADisplayName's extension.
void WriteMailAttachmentLink(TFastString& Out, StringView APath, StringView ADisplayName);
// Closes the head and writes the body block around the HTML body.
void WriteMailBody(TFastString& Out, StringView AHTMLBody);
// A picture appended after the body: AImagePrefix followed by AIndex.
void WriteMailPicture(TFastString& Out, StringView AImagePrefix, int32_t AIndex);
// Plain text as a pre-wrap block, encoded.
String MailPreWrap(StringView AText);

// How the pictures of a mail body find their attachments (the two mail readers
// differ here).
struct TMailPictureRule {
  // The new address of a picture given by a content id (its src without a leading
  // "cid:"); empty: the picture keeps its src.
  std::function<String(StringView ContentId)> FindAttachment;
  // The src "body" (the picture of a tiny single-part message) before content ids
  // are looked up (the store's reader) or, as the content id "body", after them (the
  // .eml reader).
  bool BodyFirst = false;
};

// The HTML body of a message made ready for the page: pictures pointed at their
// attachments by the rule (a src beginning with "http" is not looked up; the src
// "body" becomes AImagePrefix + "-1"), the whole made inert and written without a
// document of its own around it (InertFragmentHTML of html_inert.h: no script,
// frame or link element, no event attribute, no picture or style address that would
// be fetched from elsewhere).
String MailBodyHTML(StringView ABody, StringView AImagePrefix, const TMailPictureRule& ARule);

// --- the .eml reader ------------------------------------------------------------------

class THtOfficeMailMessage : public THtOfficeBinaryDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  String AsHTML() override;
  // Reads the source as a MIME message up to its end.
  void Parse() override;
  int32_t PartCount() override { return 0; }
  // A decimal attachment index gives that attachment's data; "-1" the picture of a
  // tiny single-part picture message; anything else nothing.
  TBytes GetImageData(StringView URL) override;
  String CSS() override { return MailPageCSS(); }

  // Fills the document from a loaded message.
  void LoadFromMIME(THtMIMEMessage& AMsg);
  // Points the pictures of the HTML body at attachments by content id.
  void FixImageSources();
  // The index of the first attachment of that content id, or -1.
  int32_t FindAttachmentByCID(StringView ACID) const;

  // The message's Content-Type as written.
  String ContentType;
  std::vector<String> Recipients;
  String HTMLBody;
  String Subject;
  // The decoded From value.
  String Sender;
  std::vector<TOutlookMessageAttachment> Attachments;
  TDateTime Received = 0;
  // The picture of a tiny single-part picture message.
  TBytes BodyImage;
};

}  // namespace ht
