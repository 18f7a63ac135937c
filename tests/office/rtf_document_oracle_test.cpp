// RTF files written by LibreOffice and by pandoc from one HTML document: our HTML of
// each, laid out in headless Chromium, has the paragraph texts, paragraph count,
// list nesting and table grid of LibreOffice's own HTML export of the same RTF; our
// text-only output equals unrtf's text, whitespace normalised.
//
// Two known differences are folded before comparing: the reader keeps the marker text
// of a list item's \listtext group at the start of the item (LibreOffice's export
// numbers its items through the list instead), and unrtf drops \bullet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "office/rtf_document.h"
#include "rtf_test_util.h"

using namespace ht;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

const char* kDocument =
    "<html><head><meta charset=\"utf-8\"></head><body>\n"
    "<p>First paragraph with <b>bold</b> and <i>italic</i> text.</p>\n"
    "<ul><li>Apple</li><li>Banana<ul><li>Inner one</li><li>Inner two</li></ul></li>"
    "<li>Cherry</li></ul>\n"
    "<p>Between lists, &amp; some \xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8"
    "\xD1\x86\xD0\xB0.</p>\n"
    "<ol><li>Step one</li><li>Step two</li></ol>\n"
    "<table border=\"1\"><tr><td colspan=\"2\">Wide head</td><td rowspan=\"2\">Tall</td></tr>"
    "<tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td><td>C2</td></tr></table>\n"
    "<p>Last paragraph.</p>\n"
    "</body></html>\n";

// The same content with the simple table pandoc writes (no spans).
const char* kPandocDocument =
    "<html><head><meta charset=\"utf-8\"></head><body>\n"
    "<p>First paragraph with <b>bold</b> text.</p>\n"
    "<ul><li>Apple</li><li>Banana</li></ul>\n"
    "<table><tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td></tr></table>\n"
    "<p>Last paragraph.</p>\n"
    "</body></html>\n";

class TNoImages : public IHtImageConverter {};

String Convert(const std::string& Path, bool TextOnly) {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TNoImages>());
  TRTFDocument doc;
  doc.SetTextOnly(TextOnly);
  const std::string bytes = httest::ReadFile(Path);
  doc.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  THtDocumentConverter::UnRegisterImageConverter();
  return TextOnly ? doc.AsText({}) : doc.FullHTML();
}

std::string Structure(const std::string& HtmlPath) {
  return httest::RunCommand(std::string(httest::Python()) + " '" +
                            httest::DataPath("chromium_rtf_structure.py") + "' '" + HtmlPath + "'");
}

// A list item's leading marker ("\xE2\x80\xA2 " or "12. ") taken off its structure line.
std::string WithoutMarkers(const std::string& Structure) {
  std::string out;
  size_t at = 0;
  while (at < Structure.size()) {
    size_t end = Structure.find('\n', at);
    if (end == std::string::npos) end = Structure.size();
    std::string line = Structure.substr(at, end - at);
    if (line.size() > 4 && line.compare(0, 2, "P ") == 0 && line[2] != '0') {
      std::string text = line.substr(4);
      if (text.compare(0, 4, "\xE2\x80\xA2 ") == 0) {
        text.erase(0, 4);
      } else {
        size_t d = 0;
        while (d < text.size() && text[d] >= '0' && text[d] <= '9') ++d;
        if (d > 0 && text.compare(d, 2, ". ") == 0) text.erase(0, d + 2);
      }
      line = line.substr(0, 4) + text;
    }
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// "&#N;" references (how the unrtf configuration below writes Unicode) as UTF-8.
std::string DecodeReferences(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "&#") == 0) {
      const size_t end = s.find(';', i);
      if (end != std::string::npos && end > i + 2 && end < i + 10) {
        const uint32_t cp = uint32_t(std::stoul(s.substr(i + 2, end - i - 2)));
        String u;
        if (cp > 0xFFFF) {
          u += Char(0xD800 + ((cp - 0x10000) >> 10));
          u += Char(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          u += Char(cp);
        }
        out += httest::U8(u);
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Whitespace runs as one blank, bullets dropped.
std::string Normalise(const std::string& s) {
  std::string out;
  bool space = false;
  std::string t = s;
  for (size_t at; (at = t.find("\xE2\x80\xA2")) != std::string::npos;) t.erase(at, 3);
  for (unsigned char c : t) {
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

TEST(RTFDocumentOracle, StructureAndTextAgreeWithLibreOfficeAndUnrtf) {
  const std::string dir = httest::TempDir() + "rtfdoc/";
  for (const char* sub : {"", "odt/", "rtf/", "lohtml/", "ours/", "unrtf/"})
    std::filesystem::create_directories(dir + sub);
  httest::TempFile("rtfdoc/doc.html", kDocument);
  httest::TempFile("rtfdoc/simple.html", kPandocDocument);
  const std::string office = "HOME=" + dir +
                             " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                             "profile ";
  auto convert = [&](const std::string& to, const std::string& out, const std::string& files) {
    httest::RunCommand(office + "--convert-to '" + to + "' --outdir " + dir + out + " " + files +
                       " >/dev/null 2>&1");
  };
  convert("odt:writer8", "odt/", dir + "doc.html");
  convert("rtf:Rich Text Format", "rtf/", dir + "odt/doc.odt");
  httest::RunCommand("pandoc -f html -t rtf -s -o " + dir + "rtf/pandoc.rtf " + dir +
                     "simple.html");
  convert("html:HTML (StarWriter)", "lohtml/", dir + "rtf/doc.rtf " + dir + "rtf/pandoc.rtf");

  // unrtf's text output, with Unicode characters written as references.
  const std::string conf = dir + "unrtf/";
  httest::RunCommand("cp /usr/share/unrtf/*.charmap /usr/share/unrtf/text.conf " + conf);
  httest::TempFile("rtfdoc/unrtf/text.conf",
                   httest::ReadFile(conf + "text.conf") + "unisymbol_print\n\t&#%;\n");

  for (const char* name : {"doc", "pandoc"}) {
    const std::string rtf = dir + "rtf/" + name + ".rtf";
    const std::string theirs = dir + "lohtml/" + name + ".html";
    ASSERT_TRUE(std::filesystem::exists(rtf)) << rtf;
    ASSERT_TRUE(std::filesystem::exists(theirs)) << theirs;
    const std::string ours =
        httest::TempFile(std::string("rtfdoc/ours/") + name + ".html",
                         "<html><head><meta charset=\"utf-8\"></head><body>" +
                             httest::U8(Convert(rtf, false)) + "</body></html>");
    const std::string want = Structure(theirs);
    EXPECT_NE(want.find("P 0 Last paragraph."), std::string::npos) << want;
    EXPECT_NE(want.find("\nT "), std::string::npos) << want;
    EXPECT_EQ(WithoutMarkers(Structure(ours)), want) << name;

    // unrtf's text after its header block.
    std::string unrtf = httest::RunCommand("unrtf -P " + conf + " --text " + rtf + " 2>/dev/null");
    const size_t body = unrtf.find("-----------------\n");
    ASSERT_NE(body, std::string::npos) << unrtf;
    EXPECT_EQ(Normalise(httest::U8(Convert(rtf, true))),
              Normalise(DecodeReferences(unrtf.substr(body + 18))))
        << name;
  }
}

}  // namespace
