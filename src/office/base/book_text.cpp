#include "office/base/book_text.h"

#include <string_view>

#include "core/xml_json/xml_stream.h"

namespace ht {

void ExtractXHTMLText(std::istream& Stream, TFastString& FS) {
  THtSAXXMLParser p(Stream, THtmlEncoding::heUTF8);
  p.ExtractText(FS);
}

namespace {

// Puts the stream where a book's text is read from. A book whose first 100 bytes
// declare an encoding is read from its start, so that the reader decodes it by the
// declaration, as the book's HTML is; otherwise the stream goes past an XML
// declaration at its start (after a UTF-8 mark), which then cannot switch the
// reading away from UTF-8.
void SkipXMLDeclaration(std::istream& Stream) {
  Stream.clear();
  const std::streampos start = Stream.tellg();
  char head[1024];
  Stream.read(head, sizeof head);
  const std::string_view h(head, size_t(Stream.gcount()));
  Stream.clear();
  if (h.substr(0, 100).find("encoding=\"") != std::string_view::npos) {
    Stream.seekg(start);
    return;
  }
  size_t at = h.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const size_t end = h.find("?>");
  if (h.substr(at).starts_with("<?xml") && end != std::string_view::npos)
    at = end + 2;
  else
    at = 0;
  Stream.seekg(start + std::streamoff(at));
}

}  // namespace

void ExtractFB2Text(std::istream& Stream, TFastString& FS) {
  SkipXMLDeclaration(Stream);
  THtSAXXMLParser p(Stream, THtmlEncoding::heUTF8);
  const auto inline_ = [](const String& Tag) {
    return Tag == u"emphasis" || Tag == u"strikethrough" || Tag == u"strong";
  };
  while (p.Next()) {
    switch (p.EventType()) {
      case THtSAXEventType::seTagStart: {
        const String& t = p.Tag();
        if (t == u"binary") return;
        if (t == u"stylesheet") {
          p.SkipLevel();
          break;
        }
        // The XML declaration and other processing instructions are no content.
        if (!t.empty() && t[0] == u'?') break;
        if (!inline_(t)) FS.AddChar(u' ');
        break;
      }
      case THtSAXEventType::seTagEnd: {
        const String& t = p.Tag();
        if (!t.empty() && t[0] == u'?') break;
        if (t == u"p" || t == u"section")
          FS.Add2Char(u'\r', u'\n');
        else if (!inline_(t))
          FS.AddChar(u' ');
        break;
      }
      case THtSAXEventType::seText:
        FS.Add(p.Text());
        break;
    }
  }
}

}  // namespace ht
