// The .msg reader on messages of the test compound-file writer.
#include <gtest/gtest.h>

#include "cdf_writer.h"
#include "office/binary/outlook_message.h"
#include "test_util.h"

using namespace ht;

namespace {

std::string W(const std::u16string& s) {
  return httest::Utf16LEBytes(s);
}

// An HTML body that is a document of its own is written inert and without its html
// and body elements (it went into the page as it stood).
TEST(OutlookMessage, AnHTMLBodyIsWrittenInert) {
  using httest::CdfItem;
  const std::u16string body =
      u"<html><head><style>p {color: red}</style><script>alert(1)</script></head><body "
      u"onload=\"alert(2)\"><p>Hi</p><img src=\"http://tracker.example/p.gif\"><iframe "
      u"src=\"file:///etc/passwd\"></iframe></body></html>";
  const std::vector<CdfItem> items = {
      {u"__properties_version1.0", 0, false, std::string(32, '\0')},
      {u"__substg1.0_0037001F", 0, false, W(u"News")},
      {u"__substg1.0_1013001F", 0, false, W(body)},
  };
  const std::string bytes = httest::WriteCdf(items).Bytes;
  TOutlookMessage doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  const std::string html = httest::U8(doc.AsHTML());
  EXPECT_NE(html.find("</table><style>p {color: red}</style><p>Hi</p><img "
                      "data-src=\"http://tracker.example/p.gif\"/></div>"),
            std::string::npos)
      << html;
  for (const char* gone : {"<script", "<iframe", "onload", "<body", "<html"})
    EXPECT_EQ(html.find(gone), std::string::npos) << gone;
}

}  // namespace
