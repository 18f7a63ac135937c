// RTF files written by LibreOffice and by pandoc from one HTML document: our HTML of
// each, laid out in headless Chromium, has the paragraph texts, paragraph count,
// list nesting and table grid of LibreOffice's own HTML export of the same RTF; our
// text-only output equals unrtf's text, whitespace normalised.
//
// Two known differences are folded before comparing: the reader keeps the marker text
// of a list item's \listtext group at the start of the item (LibreOffice's export
// numbers its items through the list instead), and unrtf drops \bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/document_converter.h"
#include "office/rtf/rtf_document.h"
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

// A page with bullets, nested bullets, links inside and outside list items, a
// numbered list and Cyrillic text, for the producers below.
const char* kBulletDocument =
    "<html><head><meta charset=\"utf-8\"></head><body>\n"
    "<h1>Getting started with TeX</h1>\n"
    "<p>Read the introduction at <a href=\"http://tug.org/begin.html\">tug.org/begin.html</a> "
    "before you begin; it explains the <b>basics</b> and the <i>history</i>.</p>\n"
    "<ul><li>Install a distribution such as TeX Live from tug.org/texlive.</li>\n"
    "<li>Learn the commands of <a href=\"https://ctan.org/pkg/latex\">LaTeX</a> and its packages."
    "<ul><li>Nested item about fonts and encodings.</li><li>Another nested item: math mode.</li>"
    "</ul></li>\n<li>Ask questions on tex.stackexchange.com when stuck.</li></ul>\n"
    "<p>Numbered steps follow.</p>\n"
    "<ol><li>Write the source file.</li><li>Run pdflatex twice.</li><li>Open the PDF.</li></ol>\n"
    "<p>\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 \xD1\x82\xD0\xB5\xD0\xBA"
    "\xD1\x81\xD1\x82 \xD0\xB4\xD0\xBB\xD1\x8F \xD0\xBF\xD1\x80\xD0\xBE\xD0\xB4\xD0\xB0"
    "\xD0\xB2\xD1\x86\xD0\xBE\xD0\xB2.</p>\n"
    "<p>The last paragraph ends the document.</p>\n"
    "</body></html>\n";

// The same content as python3-docx writes it, with Word's list styles.
const char* kDocxScript =
    "import sys, docx\n"
    "d = docx.Document()\n"
    "d.add_heading('Getting started with TeX', 1)\n"
    "p = d.add_paragraph('Read the introduction at tug.org/begin.html before you begin; "
    "it explains the ')\n"
    "p.add_run('basics').bold = True\n"
    "p.add_run(' and the ')\n"
    "p.add_run('history').italic = True\n"
    "p.add_run('.')\n"
    "d.add_paragraph('Install a distribution such as TeX Live from tug.org/texlive.', "
    "style='List Bullet')\n"
    "d.add_paragraph('Learn the commands of LaTeX and its packages.', style='List Bullet')\n"
    "d.add_paragraph('Nested item about fonts and encodings.', style='List Bullet 2')\n"
    "d.add_paragraph('Ask questions on tex.stackexchange.com when stuck.', style='List Bullet')\n"
    "d.add_paragraph('Numbered steps follow.')\n"
    "for s in ('Write the source file.', 'Run pdflatex twice.', 'Open the PDF.'):\n"
    "    d.add_paragraph(s, style='List Number')\n"
    "d.add_paragraph('The last paragraph ends the document.')\n"
    "d.save(sys.argv[1])\n";

bool Have(const std::string& Tool) {
  return std::system(("command -v " + Tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A word that holds no letter or digit (a bullet, a dash, a symbol font's private
// character), or a number closed by "." or ")".
bool IsMarker(const std::string& Word) {
  const size_t digits = Word.find_first_not_of("0123456789");
  if (digits > 0 && digits != std::string::npos && digits + 1 == Word.size() &&
      (Word[digits] == '.' || Word[digits] == ')'))
    return true;
  const String w = Utf8ToString(Word);
  return std::none_of(w.begin(), w.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c < 0x2000);
  });
}

// The words of a text, one paragraph a line, without the list marker that may start a
// line: LibreOffice's text export marks and numbers items from their list's
// definition, where the reader writes the marker text the RTF gives each item.
std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> w;
  std::istringstream lines(Text);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // the export's byte-order mark
    std::istringstream in(line);
    bool first = true;
    for (std::string s; in >> s; first = false)
      if (!first || !IsMarker(s)) w.push_back(s);
  }
  return w;
}

// RTFs with bullets from LibreOffice (from HTML, from python3-docx's DOCX and from
// pandoc's DOCX) and pandoc's own RTF: our text reads like LibreOffice's text export
// of the same RTF. LibreOffice writes a bullet in a group of its symbol font
// (OpenSymbol, \fcharset2); the text after it used to decode in that font (Greek
// letters) and the fields' links were lost.
TEST(RTFDocumentOracle, RTFsWithBulletsReadLikeLibreOfficesTextExport) {
  if (!Have("soffice")) GTEST_SKIP() << "LibreOffice missing";
  const std::string dir = httest::TempDir() + "rtfbullets/";
  for (const char* sub : {"", "src/", "rtf/", "txt/"}) std::filesystem::create_directories(dir + sub);
  httest::TempFile("rtfbullets/src/page.html", kBulletDocument);
  const std::string office = "HOME=" + dir +
                             " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                             "profile ";
  std::vector<std::string> sources = {dir + "src/page.html"};
  const std::string script = httest::TempFile("rtfbullets/make_docx.py", kDocxScript);
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " " + script + " " + dir + "src/pydocx.docx 2>&1",
                     &status);
  if (status == 0) sources.push_back(dir + "src/pydocx.docx");
  if (Have("pandoc")) {
    httest::RunCommand("pandoc -f html -t docx -o " + dir + "src/pandoc.docx " + dir + "src/page.html");
    sources.push_back(dir + "src/pandoc.docx");
  }
  std::string list;
  for (const std::string& f : sources) list += " " + f;
  httest::RunCommand(office + "--convert-to 'rtf:Rich Text Format' --outdir " + dir + "rtf/" + list +
                     " >/dev/null 2>&1");
  std::vector<std::string> rtfs;
  for (const std::string& f : sources)
    rtfs.push_back(dir + "rtf/" + std::filesystem::path(f).stem().string() + ".rtf");
  if (Have("pandoc")) {
    httest::RunCommand("pandoc -f html -t rtf -s -o " + dir + "rtf/pandoc_own.rtf " + dir + "src/page.html");
    rtfs.push_back(dir + "rtf/pandoc_own.rtf");
  }
  list.clear();
  for (const std::string& f : rtfs) list += " " + f;
  httest::RunCommand(office + "--convert-to 'txt:Text (encoded):UTF8' --outdir " + dir + "txt/" + list +
                     " >/dev/null 2>&1");
  EXPECT_EQ(rtfs.size(), 4u) << "python3-docx or pandoc missing";
  for (const std::string& rtf : rtfs) {
    SCOPED_TRACE(rtf);
    const std::string txt = dir + "txt/" + std::filesystem::path(rtf).stem().string() + ".txt";
    ASSERT_TRUE(std::filesystem::exists(rtf));
    ASSERT_TRUE(std::filesystem::exists(txt));
    const std::vector<std::string> ours = Words(httest::U8(Convert(rtf, true)));
    const std::vector<std::string> theirs = Words(httest::ReadFile(txt));
    ASSERT_GT(theirs.size(), 50u);
    const double similarity =
        double(httest::CommonWords(ours, theirs)) / double(std::max(ours.size(), theirs.size()));
    EXPECT_GE(similarity, 0.99);
  }
  // The links of LibreOffice's RTF of the page, in the list and outside it.
  const std::string html = httest::U8(Convert(dir + "rtf/page.rtf", false));
  EXPECT_NE(html.find("<a href=\"http://tug.org/begin.html\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"https://ctan.org/pkg/latex\">"), std::string::npos) << html;
}

// An RTF LibreOffice writes with an EMF picture (an SVG drawing made EMF by
// LibreOffice, then placed in a page): htcli convert shows it once, at its size, as
// the program's image service draws it, and rsvg-convert renders it with its colours.
TEST(RTFDocumentOracle, LibreOfficeEMFPictureRendersThroughRsvg) {
  if (!Have("soffice") || !Have("rsvg-convert")) GTEST_SKIP() << "LibreOffice or rsvg missing";
  const std::string dir = httest::TempDir() + "rtfemf/";
  std::filesystem::create_directories(dir);
  httest::TempFile("rtfemf/pic.svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" "
                   "viewBox=\"0 0 200 100\"><rect x=\"10\" y=\"10\" width=\"180\" height=\"80\" "
                   "fill=\"#3060c0\"/><circle cx=\"100\" cy=\"50\" r=\"30\" fill=\"#e04020\"/></svg>");
  httest::TempFile("rtfemf/page.html",
                   "<html><body><p>Before.</p><p><img src=\"pic.emf\" width=\"200\" "
                   "height=\"100\"></p><p>After.</p></body></html>");
  const std::string office = "cd " + dir + " && HOME=" + dir +
                             " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                             "profile ";
  httest::RunCommand(office + "--convert-to emf pic.svg >/dev/null 2>&1");
  httest::RunCommand(office + "--convert-to 'rtf:Rich Text Format' page.html >/dev/null 2>&1");
  ASSERT_TRUE(std::filesystem::exists(dir + "page.rtf"));
  ASSERT_NE(httest::ReadFile(dir + "page.rtf").find("\\emfblip"), std::string::npos);
  int status = 0;
  const std::string html = httest::RunCommand(httest::Htcli("convert " + dir + "page.rtf"), &status);
  ASSERT_EQ(status, 0);
  const size_t from = html.find("<svg"), to = html.find("</svg>");
  ASSERT_NE(from, std::string::npos) << html;
  EXPECT_EQ(html.find("<svg", from + 1), std::string::npos) << "one picture: " << html;
  httest::TempFile("rtfemf/ours.svg", html.substr(from, to + 6 - from));
  httest::RunCommand("rsvg-convert " + dir + "ours.svg -o " + dir + "ours.png", &status);
  ASSERT_EQ(status, 0);
  const std::string colours = httest::RunCommand(
      std::string(httest::Python()) + " -c \"from PIL import Image; im = Image.open('" + dir +
      "ours.png').convert('RGB'); w, h = im.size; c = im.getpixel((w // 2, h // 2)); e = "
      "im.getpixel((w // 10, h // 2)); print(w, h, '%02x%02x%02x' % c, '%02x%02x%02x' % e)\"");
  // 2831 x 1331 twips scaled by 105 and 112 percent: 198 x 99 pixels; the circle in the
  // middle, the rectangle beside it.
  EXPECT_EQ(colours, "198 99 e04020 3060c0\n") << html.substr(from, 300);
}

}  // namespace
