// file(1) names the same kind of content as the format qualifier.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../test_util.h"
#include "cdf_writer.h"
#include "office/office_converters.h"

using namespace ht;

// Both sides must agree on the same bytes: DetectFormat reads them from a stream, while file(1)
// reads a temporary copy whose name carries the extension.
TEST(DetectFormatOracle, FileAgreesOnEveryPositiveFixture) {
  std::string html = "<html><head><title>t</title></head><body>";
  // The repeated lines take the page well past 512 bytes (60 times 22 characters), because
  // DetectFormat gives no format for the 511-byte page in detect_format_test.cpp.
  for (int i = 0; i < 60; ++i) html += "<p>Paragraph text</p>\n";
  html += "</body></html>\n";
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 60; ++i) rtf += "Some text\\par\n";
  rtf += "}";
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  pdf.resize(600, '\n');
  std::string mail = "From: a@b.example\nTo: c@d.example\nSubject: hi\n\n";
  for (int i = 0; i < 30; ++i) mail += "Body line of the message\n";
  // These three bytes are the UTF-8 byte order mark, as in the TXT row of detect_format_test.cpp.
  std::string text = "\xEF\xBB\xBF";
  for (int i = 0; i < 40; ++i) text += "plain words in a text file\n";
  const std::vector<std::tuple<std::string, std::string, const char16_t*>> cases = {
      {"html", html, u"HTML"},
      {"rtf", rtf, u"RTF"},
      {"pdf", pdf, u"PDF"},
      {"eml", mail, u"EML"},
      {"txt", text, u"TXT"}};
  THtFormatQualifier q;
  // Translates the qualifier's names to MIME types. The lookup uses at(), which throws on an
  // unknown key, so a new case needs an entry here too.
  const std::map<std::u16string, std::string> mime = {{u"HTML", "text/html"},
                                                      {u"RTF", "text/rtf"},
                                                      {u"PDF", "application/pdf"},
                                                      {u"EML", "message/rfc822"},
                                                      {u"TXT", "text/plain"}};
  for (const auto& [ext, bytes, want] : cases) {
    std::istringstream in(bytes);
    // A wrong format ends the whole test here, while a wrong MIME type below is recorded and the
    // loop goes on.
    ASSERT_EQ(httest::U8(q.DetectFormat(in)), httest::U8(want)) << ext;
    const std::string path = httest::TempFile("f." + ext, bytes);
    std::string got = httest::RunCommand("file -b --mime-type " + path);
    while (!got.empty() && got.back() == '\n') got.pop_back();
    EXPECT_EQ(got, mime.at(want)) << ext;
  }
  // A compound file: file(1) sees a CDF document.
  const std::string cdf =
      httest::WriteCdf({{u"WordDocument", 0, false, std::string(5000, 'w')}}).Bytes;
  std::istringstream in(cdf);
  EXPECT_EQ(q.DetectFormat(in), u"DOC");
  std::string got = httest::RunCommand("file -b --mime-type " + httest::TempFile("f.doc", cdf));
  EXPECT_NE(got.find("application/"), std::string::npos) << got;
  // The accepted name varies between releases of file(1), so one of three spellings is enough.
  EXPECT_TRUE(got.find("msword") != std::string::npos ||
              got.find("x-ole-storage") != std::string::npos ||
              got.find("CDFV2") != std::string::npos)
      << got;
}
