/*
 * Builds the HTML page of a mail message and answers requests for its pictures. Parse loads the
 * source into a MIME object, LoadFromMIME copies the headers and sorts the parts into body text
 * and attachments, and FixImageSources rewrites the img addresses of the body. AsHTML writes the
 * page from these fields, so it must come after Parse. The position in Attachments is the shared
 * key: it goes into picture addresses and comes back through GetImageData, so the vector must keep
 * its order in between.
 */
#include "office/mail/mail_page.h"

#include <unicode/uloc.h>

#include <cmath>
#include <mutex>

#include "core/base/icu_i18n_library.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"
#include "core/html/html_node.h"
#include "core/values/date_format.h"
#include "office/base/html_inert.h"
#include "office/mail/mime_message.h"

namespace ht {

namespace {

// Guards gToday. Today runs the clock with the lock held and std::mutex is not recursive, so an
// installed clock must not call SetMailDateClock or MailDateText.
std::mutex gClockLock;
std::function<TDateTime()> gToday;

TDateTime Today() {
  std::lock_guard lock(gClockLock);
  return gToday ? gToday() : Now();
}

// "d MMMM" in the user's locale (the genitive month name where the language has one).
String DayAndMonth(TDateTime ADate) {
  const TIcuI18nLibrary* icu = IcuI18nLibrary();
  if (!icu) return FormatDateTime(u"d mmmm", ADate);
  UErrorCode err = U_ZERO_ERROR;
  static const char16_t kPattern[] = u"d MMMM";
  // The wall-clock value is formatted as it stands: in UTC, no shift.
  UDateFormat* f = icu->DateFormatOpen(UDAT_PATTERN, UDAT_PATTERN, uloc_getDefault(), u"UTC", 3,
                                       kPattern, 6, &err);
  if (U_FAILURE(err) || !f) {
    if (f) icu->DateFormatClose(f);
    return FormatDateTime(u"d mmmm", ADate);
  }
  // ICU counts milliseconds from 1970 and TDateTime counts days, so a value 1.5 days after
  // UnixDateDelta becomes 129600000.
  const UDate when = (ADate - UnixDateDelta) * 86400000.0;
  char16_t buf[128];
  err = U_ZERO_ERROR;
  const int32_t n = icu->DateFormat(f, when, buf, 128, nullptr, &err);
  icu->DateFormatClose(f);
  if (U_FAILURE(err) || n <= 0 || n > 128) return FormatDateTime(u"d mmmm", ADate);
  return String(buf, size_t(n));
}

String ExtensionOf(StringView AName) {
  const size_t dot = AName.find_last_of(u'.');
  const size_t slash = AName.find_last_of(u"/\\");
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "a.tar.gz"
  // gives "gz".
  if (dot == StringView::npos || (slash != StringView::npos && slash > dot)) return {};
  return String(AName.substr(dot + 1));
}

// Only S is lowered, so Prefix must be given in lower case.
bool StartsNoCase(StringView S, StringView Prefix) {
  return S.size() >= Prefix.size() && AsciiLower(S.substr(0, Prefix.size())) == Prefix;
}

}  // namespace

// --- pieces of the page ---------------------------------------------------------------

String MailPageCSS() {
  return u".msg_head, .msg_attachment_head {background: window; color: windowtext; "
         u"border-bottom: solid #ccc 1px; padding: 10px 10px 10px 20px; font-family: Arial; "
         u"font-size: 11pt; text-align: left} .msg_to {display: inline-block} .msg_subject "
         u"{font-weight: bold} .MsoNormal {margin: 0 0} .docbody {background: window; padding: "
         u"20px 20px} #main {text-align: left; } .msg_from_address {color: graytext} .msg_date "
         u"{float:right;margin-right:10px}";
}

void SetMailDateClock(std::function<TDateTime()> AToday) {
  std::lock_guard lock(gClockLock);
  gToday = std::move(AToday);
}

String MailDateText(TDateTime ADate) {
  const TDateTime today = Today();
  // Both sides lose their time of day first, so 23:59 seen two minutes later at 00:01 is one day
  // back (-1), not the same day.
  const double days = std::trunc(ADate) - std::trunc(today);
  String words;
  if (days == 0)
    words = u"Сегодня в ";
  else if (days == -1)
    words = u"Вчера в ";
  else if (days == -2)
    words = u"Позавчера в ";
  else if (days == 1)
    words = u"Завтра в ";
  else if (days == 2)
    words = u"Послезавтра в ";
  else {
    int32_t y1, m1, d1, y2, m2, d2;
    // The years matter only for dates more than two days away, so 31 December seen on 1 January
    // still reads as yesterday.
    DecodeDate(ADate, y1, m1, d1);
    DecodeDate(today, y2, m2, d2);
    words = y1 == y2 ? DayAndMonth(ADate) + u" в " : FormatDateTime(u"dd.mm.yyyy", ADate) + u" ";
  }
  return words + FormatDateTime(u"hh:nn:ss", ADate);
}

void WriteMailHeadOpening(TFastString& Out, StringView AName, StringView AAddress,
                          TDateTime AReceived) {
  // Two blocks stay open here: msg_to, which WriteMailSubject closes, and msg_head, which lasts
  // until WriteMailBody so that the attachment links fall inside it.
  Out.Add(u"<div class=\"msg_head\"><div class=\"msg_from\">")
      .Add(HTMLEncode(AName))
      .Add(u"  <span class=\"msg_from_address\">")
      .Add(HTMLEncode(AAddress))
      .Add(u"</span></div><div class=\"msg_date\">")
      .Add(MailDateText(AReceived))
      .Add(u"</div><div class=\"msg_to\">");
}

void WriteMailRecipient(TFastString& Out, StringView AText) {
  Out.Add(HTMLEncode(AText)).Add(u" ");
}

void WriteMailSubject(TFastString& Out, StringView ASubject) {
  Out.Add(u"</div><div class=\"msg_subject\">").Add(HTMLEncode(ASubject)).Add(u"</div>");
}

void WriteMailAttachmentLink(TFastString& Out, StringView APath, StringView ADisplayName) {
  Out.Add(u"<div class=\"msg_attachment\"><a href=\"doc?name=")
      .Add(HTMLEncodeAttr(APath))
      .Add(u"\"><img width=\"24\" height=\"24\" class=\"icon\" src=\"icons/")
      .Add(ExtensionOf(ADisplayName))
      .Add(u".svg\"> ")
      .Add(HTMLEncode(ADisplayName))
      .Add(u"</a></div>");
}

void WriteMailBody(TFastString& Out, StringView AHTMLBody) {
  Out.Add(u"</div><div class=\"docbody\">").Add(AHTMLBody).Add(u"</div>");
}

void WriteMailPicture(TFastString& Out, StringView AImagePrefix, int32_t AIndex) {
  Out.Add(u"<div><img style=\"margin:10px; max-width:100%\" src=\"")
      .Add(AImagePrefix)
      .Add(int64_t(AIndex))
      .Add(u"\"/></div>");
}

String MailPreWrap(StringView AText) {
  return u"<div style=\"white-space:pre-wrap\">" + HTMLEncode(AText) + u"</div>";
}

String MailBodyHTML(StringView ABody, StringView AImagePrefix, const TMailPictureRule& ARule) {
  if (ABody.empty()) return {};
  THtmlNode root;
  root.Parse(String(ABody));
  if (auto images = root.XPath(u"//img")) {
    for (int32_t i = 0; i < images->GetCount(); ++i) {
      THtNode* n = images->GetNode(i);
      const String src = n->GetAttribute(u"src");
      if (src.starts_with(u"http")) continue;
      const String body = String(AImagePrefix) + u"-1";
      if (ARule.BodyFirst && src == u"body") {
        n->SetAttribute(u"src", body);
        continue;
      }
      // "cid:img1" is looked up as "img1"; a src without the prefix is looked up whole. An
      // attachment found this way wins over the special name "body", unless BodyFirst has already
      // taken it above.
      const String cid = src.starts_with(u"cid:") ? src.substr(4) : src;
      const String to = ARule.FindAttachment ? ARule.FindAttachment(cid) : String();
      if (!to.empty())
        n->SetAttribute(u"src", to);
      else if (!ARule.BodyFirst && cid == u"body")
        n->SetAttribute(u"src", body);
    }
  }
  return InertFragmentHTML(root, AImagePrefix);
}

// --- the .eml reader ------------------------------------------------------------------

const TOfficeDocumentClass& THtOfficeMailMessage::Class() {
  static const TOfficeDocumentClass c{"THtOfficeMailMessage",
                                      [] { return std::make_unique<THtOfficeMailMessage>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

void THtOfficeMailMessage::Parse() {
  THtMIMEMessage msg;
  msg.LoadfromStream(*Source(), -1);
  LoadFromMIME(msg);
  FixImageSources();
}

// HTMLBody and Attachments are appended to without being cleared, so this expects a document that
// is not yet filled.
void THtOfficeMailMessage::LoadFromMIME(THtMIMEMessage& AMsg) {
  Sender = AMsg.FromNameAddress();
  Subject = AMsg.Subject();
  Title = Subject;
  String name, address;
  ParseEmailAddress(Sender, name, address);
  ShortName = name.empty() ? address : name;
  Author = Trim(name + u" " + address);
  ContentType = AMsg.ContentType();
  Received = AMsg.FReceived;
  Recipients = AMsg.Recipients;
  BodyImage = AMsg.BodyImage;
  String plain;
  for (size_t i = 0; i < AMsg.Parts.size(); ++i) {
    THtMessagePart& p = AMsg.Parts[i];
    // Inline text is collected in two piles, and plain is used only if HTMLBody is still empty at
    // the end. A message that carries its text both as HTML and as plain text therefore shows just
    // the HTML.
    if (p.IsText && p.IsInline) {
      if (StartsNoCase(p.MimeType, u"text/html"))
        HTMLBody += p.Content;
      else
        plain += p.Content;
      continue;
    }
    AMsg.DecodePart(int32_t(i));
    TOutlookMessageAttachment a;
    a.DisplayName = p.FileName.empty() ? p.Name : p.FileName;
    a.FileName = p.FileName;
    a.ContentId = p.CID;
    a.Name = p.Name;
    a.ContentFile = p.ContentFile;
    a.MimeType = p.MimeType;
    a.Data = p.RawContent;
    // The length test makes this an exact match in any letter case: "Inline" counts, a longer
    // value that merely starts with it does not.
    a.Inline = p.Disposition.size() == 6 && StartsNoCase(p.Disposition, u"inline");
    Attachments.push_back(std::move(a));
  }
  // Without HTML parts, Body is used according to its type. "html" is tested before "text/"
  // because "text/html" contains both and must not be escaped by MailPreWrap. Other types, such as
  // "multipart/mixed", leave HTMLBody empty for the plain text below.
  if (HTMLBody.empty() && !AMsg.Body.empty()) {
    const String type = AsciiLower(ContentType);
    if (type.find(u"html") != String::npos || type.find(u"image/") != String::npos)
      HTMLBody = AMsg.Body;
    else if (type.find(u"text/") != String::npos || type.empty())
      HTMLBody = MailPreWrap(AMsg.Body);
  }
  if (HTMLBody.empty() && !plain.empty()) HTMLBody = MailPreWrap(plain);
}

int32_t THtOfficeMailMessage::FindAttachmentByCID(StringView ACID) const {
  for (size_t i = 0; i < Attachments.size(); ++i)
    if (Attachments[i].ContentId == ACID) return int32_t(i);
  return -1;
}

void THtOfficeMailMessage::FixImageSources() {
  TMailPictureRule rule;
  rule.FindAttachment = [this](StringView ACID) -> String {
    const int32_t index = FindAttachmentByCID(ACID);
    if (index < 0) return {};
    TOutlookMessageAttachment& a = Attachments[size_t(index)];
    // A picture the body shows is marked inline, which makes AsHTML leave out its link and, as it
    // has a content id, the copy after the body.
    a.Inline = true;
    // Without embedding, attachment 2 becomes ImagePrefix + "2", and GetImageData turns that
    // number back into its data.
    return EmbedImages ? u"data:image/bitmap;base64," + BytesToBase64(a.Data)
                       : ImagePrefix + IntToStr(index);
  };
  HTMLBody = MailBodyHTML(HTMLBody, ImagePrefix, rule);
}

String THtOfficeMailMessage::AsHTML() {
  TFastString out(4096);
  String name, address;
  ParseEmailAddress(Sender, name, address);
  if (name.empty()) {
    name = address;
    address.clear();
  }
  WriteMailHeadOpening(out, name, address, Received);
  for (const String& r : Recipients) {
    String rn, ra;
    ParseEmailAddress(r, rn, ra);
    WriteMailRecipient(out, rn.empty() ? ra : rn);
  }
  WriteMailSubject(out, Subject);
  String folder;
  // A message file acts as the folder of its attachments: "in/a.eml" gives "in/a.eml/". For other
  // names the links point beside the file, so "in/a" gives "in/", and a bare name gives no folder.
  if (FileName.ends_with(u".eml") || FileName.ends_with(u".msg")) {
    folder = FileName + u"/";
  } else {
    const size_t slash = FileName.find_last_of(u"/\\");
    if (slash != String::npos) folder = FileName.substr(0, slash + 1);
  }
  for (const TOutlookMessageAttachment& a : Attachments) {
    if (a.DisplayName.empty()) continue;
    if (a.Inline && StartsNoCase(a.MimeType, u"image/")) continue;
    WriteMailAttachmentLink(out, folder + a.DisplayName, a.DisplayName);
  }
  WriteMailBody(out, HTMLBody);
  for (size_t i = 0; i < Attachments.size(); ++i) {
    const TOutlookMessageAttachment& a = Attachments[i];
    if (!StartsNoCase(a.MimeType, u"image/")) continue;
    // Inline pictures with a content id are left to the body. One without an id has nothing the
    // body could refer to, so it appears here although it got no link above; an image that is not
    // inline can get both.
    if (a.Inline && !a.ContentId.empty()) continue;
    WriteMailPicture(out, ImagePrefix, int32_t(i));
  }
  return out.AsString();
}

TBytes THtOfficeMailMessage::GetImageData(StringView URL) {
  int32_t index = 0;
  if (!TryStrToInt(URL, index)) index = 0;
  // -1 is the number MailBodyHTML writes for the src "body", so it is tested before the range
  // check that would reject it.
  if (index == -1) return BodyImage;
  if (index < 0 || size_t(index) >= Attachments.size()) return {};
  return Attachments[size_t(index)].Data;
}

}  // namespace ht
