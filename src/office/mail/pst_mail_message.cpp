#include "office/mail/pst_mail_message.h"

#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "core/html/html_encode.h"

namespace ht {

namespace {

bool StartsNoCase(StringView S, StringView Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i) {
    char16_t a = S[i], b = Prefix[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
    if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

String Trimmed(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

const TOfficeDocumentClass& TPSTMailMessage::Class() {
  static const TOfficeDocumentClass c{"TPSTMailMessage",
                                      [] { return std::make_unique<TPSTMailMessage>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/false,
                                      /*HTMLBased=*/false};
  return c;
}

void TPSTMailMessage::Parse() {
  auto* tagged = dynamic_cast<TTagBytesStream*>(Source());
  std::shared_ptr<TPSTMessage> m =
      tagged ? std::dynamic_pointer_cast<TPSTMessage>(tagged->Message) : nullptr;
  if (!m) throw Exception(u"PSTMailMessage can be loaded from TagStream only");
  Message = std::move(m);
  Title = Message->Subject();
  Modified = Message->Modified();
  const String name = Message->FromName(), address = Message->FromAddress();
  ShortName = name.empty() ? address : name;
  Author = Trimmed(name + u" " + address);
}

String TPSTMailMessage::FixedHTMLBody() {
  TMailPictureRule rule;
  rule.BodyFirst = true;
  rule.FindAttachment = [this](StringView ACID) -> String {
    if (!EmbedImages) return ImagePrefix + String(ACID);
    for (int32_t a = 0; a < Message->AttachmentCount; ++a) {
      auto att = Message->GetAttachment(a);
      if (att && att->ContentID() == ACID)
        return u"data:image/bitmap;base64," + BytesToBase64(att->Data());
    }
    return {};
  };
  return MailBodyHTML(Message->HTMLBodyText(), ImagePrefix, rule);
}

String TPSTMailMessage::AsHTML() {
  if (!Message) return {};
  TPSTMessage& m = *Message;
  TFastString out(4096);
  String name = m.FromName(), address = m.FromAddress();
  if (name.empty()) {
    name = address;
    address.clear();
  }
  WriteMailHeadOpening(out, name, address, m.Received());
  for (const TPSTRecipient& r : m.Recipients)
    WriteMailRecipient(out, r.Name.empty() ? r.Address : r.Name);
  WriteMailSubject(out, m.Subject());
  String folder;
  const size_t slash = FileName.find_last_of(u"/\\");
  if (slash != String::npos) folder = FileName.substr(0, slash + 1);
  std::vector<std::shared_ptr<IPSTAttachment>> attachments;
  for (int32_t i = 0; i < m.AttachmentCount; ++i) attachments.push_back(m.GetAttachment(i));
  for (auto& a : attachments) {
    if (!a) continue;
    const String an = a->Name();
    if (an.empty()) continue;
    if (a->InlineDisposition() && StartsNoCase(a->ContentType(), u"image/")) continue;
    WriteMailAttachmentLink(out, folder + an, an);
  }
  const String html = FixedHTMLBody();
  if (!html.empty())
    WriteMailBody(out, html);
  else
    WriteMailBody(out, MailPreWrap(m.TextBody()));
  for (size_t i = 0; i < attachments.size(); ++i) {
    auto& a = attachments[i];
    if (!a || !StartsNoCase(a->ContentType(), u"image/")) continue;
    if (a->InlineDisposition() && !a->ContentID().empty()) continue;
    WriteMailPicture(out, ImagePrefix, int32_t(i));
  }
  return out.AsString();
}

TBytes TPSTMailMessage::GetImageData(StringView URL) {
  if (!Message) return {};
  for (int32_t i = 0; i < Message->AttachmentCount; ++i)
    if (auto a = Message->GetAttachment(i))
      if (a->ContentID() == URL) return a->Data();
  if (URL.empty() || URL.size() > 9) return {};
  int32_t index = 0;
  for (char16_t c : URL) {
    if (c < u'0' || c > u'9') return {};
    index = index * 10 + (c - u'0');
  }
  if (index >= Message->AttachmentCount) return {};
  auto a = Message->GetAttachment(index);
  return a ? a->Data() : TBytes();
}

}  // namespace ht
