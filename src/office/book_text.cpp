/*
 * Pulls plain text out of XML book formats with a streaming parser. The XHTML case is left to the
 * parser's own extraction, while the FB2 case handles each event so that tags become spaces or
 * line ends.
 */
#include "office/book_text.h"

#include "core/xml_json/xml_stream.h"

namespace ht {

void ExtractXHTMLText(std::istream& Stream, TFastString& FS) {
  THtSAXXMLParser p(Stream, THtmlEncoding::heUTF8);
  p.ExtractText(FS);
}

void ExtractFB2Text(std::istream& Stream, TFastString& FS) {
  THtSAXXMLParser p(Stream, THtmlEncoding::heUTF8);
  const auto inline_ = [](const String& Tag) {
    return Tag == u"emphasis" || Tag == u"strikethrough" || Tag == u"strong";
  };
  while (p.Next()) {
    switch (p.EventType()) {
      case THtSAXEventType::seTagStart: {
        const String& t = p.Tag();
        // Ends the whole extraction, so text after the first binary element is not read.
        if (t == u"binary") return;
        if (t == u"stylesheet") {
          p.SkipLevel();
          break;
        }
        // The XML declaration and other processing instructions are no content.
        if (!t.empty() && t[0] == u'?') break;
        // Inline tags add nothing, so a word partly in bold stays whole; other tags keep
        // neighbouring words apart.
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
