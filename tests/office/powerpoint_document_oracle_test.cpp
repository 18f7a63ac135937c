// The slide texts of the PowerPoint reader against LibreOffice's own reading of the
// same file (converted back to a flat presentation): the paragraphs of each slide.
// catppt prints nothing for presentations LibreOffice writes, so it cannot judge them.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "office/binary/powerpoint_document.h"

using namespace ht;

namespace {

// The commands start soffice with HOME and the user profile inside dir, so a run works on its own
// profile and not on the one of the user. dir must end in a slash, because "profile" and "out" are
// appended to it directly. The program's output is discarded, so a failed conversion shows up as a
// missing file, which the test asserts after each call.
std::string Soffice(const std::string& dir, const std::string& to, const std::string& file) {
  return httest::RunCommand(
      "HOME=" + dir + " soffice --headless --norestore -env:UserInstallation=file://" + dir +
      "profile --convert-to " + to + " --outdir " + dir + "out " + file + " >/dev/null 2>&1");
}

}  // namespace

TEST(PowerPointDocumentOracle, SlideTextsEqualLibreOffice) {
  const std::string dir = httest::TempDir() + "ppt/";
  std::filesystem::create_directories(dir + "out");
  std::string pages;
  // A slide gets two paragraphs: an ASCII title with an escaped ampersand and a Cyrillic line
  // ending in i * 3, so slide 4 ends in 12. The differing numbers make a swapped or lost slide
  // visible in the comparison.
  for (int i = 0; i < 5; ++i) {
    pages += "<draw:page draw:name=\"s" + std::to_string(i) +
             "\"><draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
             "svg:height=\"6cm\"><draw:text-box>"
             "<text:p>Slide " +
             std::to_string(i) +
             " title &amp; more</text:p><text:p>\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82 " +
             std::to_string(i * 3) + "</text:p></draw:text-box></draw:frame></draw:page>\n";
  }
  httest::TempFile(
      "ppt/deck.fodp",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
      "<office:body><office:presentation>" +
          pages + "</office:presentation></office:body></office:document>\n");
  // The deck goes from deck.fodp to out/deck.ppt and from there to out/deck.fodp. The second
  // result has the name of the source but lies in another directory, so the source is not
  // overwritten.
  Soffice(dir, "ppt", dir + "deck.fodp");
  const std::string ppt = dir + "out/deck.ppt";
  ASSERT_TRUE(std::filesystem::exists(ppt));
  std::filesystem::create_directories(dir + "back");
  Soffice(dir, "fodp", ppt);
  const std::string back = dir + "out/deck.fodp";
  ASSERT_TRUE(std::filesystem::exists(back));
  // The script prints "slide" for a page and then one line for each paragraph in document order.
  // itertext joins the text of nested spans, so a paragraph LibreOffice split into spans is still
  // one line.
  const std::string script =
      httest::TempFile("ppt/pages.py", R"(import sys, xml.etree.ElementTree as ET
ns = {'draw': 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
      'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'}
root = ET.parse(sys.argv[1]).getroot()
for page in root.iter('{%s}page' % ns['draw']):
    print('slide')
    for p in page.iter('{%s}p' % ns['text']):
        print(''.join(p.itertext()))
)");
  const std::string want =
      httest::RunCommand(std::string(httest::Python()) + " " + script + " " + back);
  // Guards the comparison below: if the conversion or the script had failed, want would lack the
  // last slide, and two empty strings could pass as equal.
  ASSERT_NE(want.find("Slide 4 title & more"), std::string::npos);
  const std::string bytes = httest::ReadFile(ppt);
  TPowerPointDocument doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  std::string got;
  for (int32_t i = 0; i < doc.PartCount(); ++i) {
    got += "slide\n";
    for (String t : doc.Slide(i)->Texts) {
      // One text can hold several paragraphs, separated by a carriage return, while the script
      // prints one line for each. With the separators replaced, a text of two paragraphs gives the
      // same two lines. t is a copy, so the document is unchanged for the HTML check below.
      for (char16_t& c : t)
        if (c == u'\r' || c == u'\v') c = u'\n';
      got += httest::U8(t) + "\n";
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_NE(doc.AsHTML().find(u"<div class=\"slide part\"><p>Slide 0 title &amp; more</p>"),
            String::npos);
}
