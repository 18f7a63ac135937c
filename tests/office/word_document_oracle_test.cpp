// The text of the Word reader against antiword's, whitespace normalised, on documents
// LibreOffice writes.
#include <gtest/gtest.h>

#include "../test_util.h"
#include "office/binary/word_document.h"

using namespace ht;

namespace {

// Has LibreOffice turn 300 generated paragraphs into a .doc file and compares the text
// TWordDocument reads from it with antiword's output. Normalise() folds runs of blanks, tabs, line
// ends and form feeds into one space and drops them at both ends, so differing line breaks do not
// matter.
std::string Normalise(const std::string& s) {
  std::string out;
  bool space = false;
  for (unsigned char c : s) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += char(c);
  }
  return out;
}

}  // namespace

TEST(WordDocumentOracle, TextEqualsAntiword) {
  const std::string dir = httest::TempDir() + "doc/";
  std::filesystem::create_directories(dir);
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "Paragraph " + std::to_string(i) +
            " with some words & <marks>, \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82.\n";
  httest::TempFile("doc/text.txt", text);
  // HOME and the profile point into the test folder, which keeps the run apart from the user's
  // settings.
  httest::RunCommand("HOME=" + dir +
                     " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --infilter=Text:UTF8 --convert-to doc --outdir " + dir + " " + dir +
                     "text.txt >/dev/null 2>&1");
  const std::string path = dir + "text.doc";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string want = Normalise(httest::RunCommand("antiword -m UTF-8.txt -w 0 " + path));
  // Without this check, two empty texts would count as equal.
  ASSERT_NE(want.find("Paragraph 299"), std::string::npos);
  const std::string bytes = httest::ReadFile(path);
  TWordDocument doc;
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  EXPECT_EQ(Normalise(httest::U8(doc.AsText({}))), want);
  EXPECT_NE(doc.AsHTML().find(u"<p>Paragraph 0 with some words &amp; &lt;marks&gt;"), String::npos);
}
