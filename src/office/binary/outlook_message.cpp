/*
 * Reads a mail message stored as a compound file, where a variable-length property is a stream
 * named by its tag, and writes a header table followed by the body. The message's own properties
 * are looked up at the root, while recipients and attachments sit in storages below it and are
 * read through the same lookup with a path prefix. Parse fills the public fields first and builds
 * the HTML from them at the end.
 */
#include "office/binary/outlook_message.h"

#include "core/html/html_encode.h"
#include "office/base/compound_file.h"
#include "office/base/html_inert.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

uint32_t U32(std::string_view d, size_t at) {
  // Compares by subtraction, so a very large offset cannot wrap around and pass the test.
  if (at > d.size() || d.size() - at < 4)
    throw EHtOfficeException(u"Office container file is corrupted");
  return uint32_t(uint8_t(d[at])) | (uint32_t(uint8_t(d[at + 1])) << 8) |
         (uint32_t(uint8_t(d[at + 2])) << 16) | (uint32_t(uint8_t(d[at + 3])) << 24);
}

// The properties of one storage (Prefix "" for the message itself).
class TProps {
 public:
  // Keeps a reference to the container, which must outlive this object. The prefix of a storage
  // has to end in a slash, as the stream name is appended directly.
  TProps(const TCDFContainer& C, StringView Prefix) : c_(C), prefix_(Prefix) {}
  // A missing stream gives an empty result, the same as an empty one; Has tells the two apart.
  std::string Raw(const char16_t* Tag) const {
    const int32_t i = c_.IndexOfPath(prefix_ + u"__substg1.0_" + Tag);
    return i < 0 ? std::string() : c_.ReadStream(i);
  }
  bool Has(const char16_t* Tag) const {
    return c_.IndexOfPath(prefix_ + u"__substg1.0_" + Tag) >= 0;
  }
  // A string property: UTF-16 (001F) or else 8-bit (001E).
  String Text(const char16_t* Id) const {
    const String id(Id);
    // The Unicode stream wins when both exist; 1200 is the code page number of little-endian
    // UTF-16.
    if (Has((id + u"001F").c_str())) return BytesToStringCP(Raw((id + u"001F").c_str()), 1200);
    return BytesToStringCP(Raw((id + u"001E").c_str()), 0);
  }

 private:
  const TCDFContainer& c_;
  String prefix_;
};

// Removes terminators at the end only, so that the empty tests in Parse work on a value that holds
// nothing but NULs.
String StripNul(String s) {
  while (!s.empty() && s.back() == u'\0') s.pop_back();
  return s;
}

}  // namespace

const TOfficeDocumentClass& TOutlookMessage::Class() {
  static const TOfficeDocumentClass c{"TOutlookMessage",
                                      [] { return std::make_unique<TOutlookMessage>(); }};
  return c;
}

String TOutlookMessage::CSS() {
  return u".msgheader td {vertical-align: top}";
}

void TOutlookMessage::Parse() {
  THtOfficeBinaryDocument::Parse();
  const TCDFContainer& c = *Container();
  if (c.IndexOf(u"__properties_version1.0") < 0)
    throw EHtOfficeException(u"Unsupported message file");
  TProps p(c, u"");
  Title = StripNul(p.Text(u"0037"));
  const String senderName = StripNul(p.Text(u"0C1A"));
  String senderMail = StripNul(p.Text(u"5D01"));
  // 5D01 holds the SMTP address. 0C1F is the fallback, since for Exchange senders it can hold a
  // directory name instead.
  if (senderMail.empty()) senderMail = StripNul(p.Text(u"0C1F"));
  Author = senderName.empty()   ? senderMail
           : senderMail.empty() ? senderName
                                : senderName + u" <" + senderMail + u">";
  // The submit time among the fixed-size properties (after a 32-byte header).
  const std::string props = c.ReadStream(c.IndexOf(u"__properties_version1.0"));
  // Entries take 16 bytes: the tag, four bytes of flags and an eight-byte value. A partial entry
  // at the end is ignored.
  for (size_t at = 32; at + 16 <= props.size(); at += 16) {
    // Property 0039 with type 0040, a FILETIME.
    if (U32(props, at) == 0x00390040) {
      const uint64_t ft = uint64_t(U32(props, at + 8)) | (uint64_t(U32(props, at + 12)) << 32);
      // A FILETIME counts 100 ns steps from 1601, 864000000000 to a day. A count of exactly 109207
      // days gives 2.0, which is 1900-01-01.
      Created = double(ft) / 864000000000.0 - 109205.0;  // FILETIME to days since 1899-12-30
      Modified = Created;
    }
  }
  // Recipients and attachments are storages of numbered names.
  for (const TCDFEntry& e : c.Entries()) {
    // Takes storages directly under the root, so the recipients of a message nested in an
    // attachment are not mixed in with this one's.
    if (e.Parent != 0 || e.Type != 1) continue;
    const String prefix = e.Name + u"/";
    TProps q(c, prefix);
    if (e.Name.rfind(u"__recip_version1.0_", 0) == 0) {
      String name = StripNul(q.Text(u"3001")), mail = StripNul(q.Text(u"39FE"));
      // The same order as for the sender: the SMTP address first, then the general address.
      if (mail.empty()) mail = StripNul(q.Text(u"3003"));
      if (!Recipients.empty()) Recipients += u"; ";
      Recipients += name.empty() ? mail : mail.empty() ? name : name + u" <" + mail + u">";
    } else if (e.Name.rfind(u"__attach_version1.0_", 0) == 0) {
      TOutlookMessageAttachment a;
      a.DisplayName = StripNul(q.Text(u"3001"));
      a.FileName = StripNul(q.Text(u"3707"));
      // 3707 is the long file name and 3704 the short one.
      if (a.FileName.empty()) a.FileName = StripNul(q.Text(u"3704"));
      a.ContentId = StripNul(q.Text(u"3712"));
      a.Name = a.FileName.empty() ? a.DisplayName : a.FileName;
      a.MimeType = StripNul(q.Text(u"370E"));
      const std::string data = q.Raw(u"37010102");
      a.Data.assign(data.begin(), data.end());
      // A content id is what an HTML body uses to refer to an embedded picture, so having one
      // marks the attachment as inline.
      a.Inline = !a.ContentId.empty();
      Attachments.push_back(std::move(a));
    }
  }
  // An HTML body is written inert, without a document of its own around it.
  if (p.Has(u"10130102")) {
    const std::string html = p.Raw(u"10130102");
    // The binary form of the body is decoded as UTF-8, whatever charset the HTML itself may
    // declare.
    Body = InertFragmentHTML(BytesToStringCP(html, 65001));
  } else if (p.Has(u"1013001F")) {
    Body = InertFragmentHTML(StripNul(p.Text(u"1013")));
  } else {
    // The pre element keeps the line breaks of the plain text.
    Body = u"<pre>" + HTMLEncode(StripNul(p.Text(u"1000"))) + u"</pre>";
  }
  TFastString& out = Builder();
  out.Add(u"<div class=\"part message\"><table class=\"msgheader\">");
  auto row = [&out](const char16_t* caption, const String& value) {
    if (value.empty()) return;
    out.Add(u"<tr><td>").Add(caption).Add(u"</td><td>").Add(HTMLEncode(value)).Add(u"</td></tr>");
  };
  row(u"Subject:", Title);
  row(u"From:", Author);
  row(u"To:", Recipients);
  for (const auto& a : Attachments) row(u"Attachment:", a.Name);
  // Body goes in without escaping because it is already markup: the branches above made it inert
  // or escaped it.
  out.Add(u"</table>").Add(Body).Add(u"</div>");
}

}  // namespace ht
