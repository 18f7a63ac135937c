// PDF fonts and text against outside tools: the kind, embedding and ToUnicode map
// of every font on the corpus pages against pdffonts, the words of text mode in
// order against pdftotext -raw and pdfminer (on the corpus and on pdfTeX and XeLaTeX
// fixtures), and the ToUnicode CMaps against pdfminer's parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "pdf/content/pdf_fonts.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The documentation manuals on this machine (unpacked once per process).
const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> c;
    const std::string dir = httest::TempDir();
    for (const char* f :
         {"/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz",
          "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"}) {
      if (!std::filesystem::exists(f)) continue;
      const std::string out = dir + "text-" + std::filesystem::path(f).stem().string();
      int status = 0;
      httest::RunCommand(std::string("gzip -dc '") + f + "' > '" + out + "'", &status);
      if (status == 0) c.push_back(out);
    }
    for (const char* f : {"/usr/share/cups/data/default-testpage.pdf",
                          "/usr/share/cups/data/form_russian.pdf",
                          "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                          "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"})
      if (std::filesystem::exists(f)) c.push_back(f);
    return c;
  }();
  return files;
}

// One LaTeX fixture made by pdfTeX (with and without ToUnicode maps: without them
// the fonts name their characters only through their programs' own encodings) and
// by XeLaTeX (CID fonts with Identity-H); the ones whose tool is missing are left out.
const std::vector<std::string>& TexFixtures() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> c;
    const std::string dir = httest::TempDir() + "tex/";
    std::filesystem::create_directories(dir);
    const std::string source = httest::ReadFile(HT_TEST_DATA "/text_fixture.tex");
    auto make = [&](const std::string& Tool, const std::string& Name, const std::string& Text) {
      if (!Have(Tool.c_str())) return;
      {
        std::ofstream out(dir + Name + ".tex", std::ios::binary);
        out << Text;
      }
      int status = 0;
      // Twice, so that the table of contents is filled.
      for (int i = 0; i < 2 && status == 0; ++i)
        // TeX keeps its font caches under HOME: the run's own folder, which is writable.
        httest::RunCommand("cd '" + dir + "' && HOME='" + dir + "home' TEXMFVAR='" + dir +
                               "home/texmf-var' " + Tool + " -interaction=nonstopmode -halt-on-error " +
                               Name + ".tex >/dev/null 2>&1",
                           &status);
      if (status == 0 && std::filesystem::exists(dir + Name + ".pdf")) c.push_back(dir + Name + ".pdf");
    };
    make("pdflatex", "pdftex", source);
    std::string plain = source;
    plain.insert(plain.find("\\begin{document}"), "\\pdfgentounicode=0\n");
    make("pdflatex", "pdftex-plain", plain);
    make("xelatex", "xetex", source);
    return c;
  }();
  return files;
}

// Documents of outside producers, made at test time: Ghostscript's lines shown with
// ' (ps2pdf), a LaTeX figure included from a PDF (a form XObject) and LaTeX in the T1
// encoding (cm-super's Type 1 fonts, whose programs hold charstring operator 15).
// The ones whose tool or fonts are missing are left out.
const std::vector<std::string>& ProducerFixtures() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> c;
    const std::string dir = httest::TempDir() + "producers/";
    std::filesystem::create_directories(dir);
    int status = 0;
    if (Have("ps2pdf")) {
      httest::RunCommand("ps2pdf " HT_TEST_DATA "/producers_lines.ps '" + dir + "lines.pdf' 2>&1",
                         &status);
      if (status == 0) c.push_back(dir + "lines.pdf");
    }
    // TeX keeps its font caches under HOME: the run's own folder.
    auto tex = [&](const std::string& Name) {
      httest::RunCommand("cp " HT_TEST_DATA "/" + Name + ".tex '" + dir + "' && cd '" + dir +
                             "' && HOME='" + dir + "home' TEXMFVAR='" + dir +
                             "home/texmf-var' pdflatex -interaction=nonstopmode -halt-on-error " +
                             Name + ".tex >/dev/null 2>&1",
                         &status);
      if (status == 0 && std::filesystem::exists(dir + Name + ".pdf")) c.push_back(dir + Name + ".pdf");
    };
    if (Have("pdflatex") && Have("ps2pdf")) {
      httest::RunCommand("ps2pdf -dEPSCrop " HT_TEST_DATA "/producers_figure_inner.ps '" + dir +
                             "producers_figure_inner.pdf' 2>&1",
                         &status);
      if (status == 0) tex("producers_figure");
    }
    if (Have("pdflatex") && Have("kpsewhich") &&
        !httest::RunCommand("kpsewhich sfrm1000.pfb 2>/dev/null").empty())
      tex("producers_cmsuper");
    return c;
  }();
  return files;
}

// pdftotext -raw keeps a word hyphenated at a line end in two pieces; text mode
// joins them, so the two are compared joined.
std::string JoinHyphenated(std::string Text) {
  for (size_t at = Text.find("-\n"); at != std::string::npos; at = Text.find("-\n", at)) {
    const bool join = at > 0 && std::islower(uint8_t(Text[at - 1])) && at + 2 < Text.size() &&
                      std::islower(uint8_t(Text[at + 2]));
    if (join)
      Text.erase(at, 2);
    else
      at += 2;
  }
  return Text;
}

// Text mode's words of the first Pages pages.
std::string OurText(const std::string& File, int Pages) {
  auto doc = std::make_unique<TPDFDocument>();
  doc->LoadFromBytes(httest::ReadFile(File));
  doc->SetTextMode(true);
  int pages = 0;
  return httest::U8(doc->AsText([&](TPDFDocument*, const TFastString&) { return ++pages < Pages; }));
}

std::unique_ptr<TPDFDocument> Open(const std::string& File) {
  auto doc = std::make_unique<TPDFDocument>();
  doc->LoadFromBytes(httest::ReadFile(File));
  return doc;
}

// The fonts of every page's resources by object number.
std::map<int32_t, TPDFFont*> PageFonts(TPDFDocument& Doc) {
  std::map<int32_t, TPDFFont*> fonts;
  for (int32_t i = 0; i < Doc.PageCount(); ++i) {
    TPDFDictionary* res = Doc.GetPage(i)->Resources();
    auto* dict = res ? dynamic_cast<TPDFDictionary*>(res->GetValue("Font")) : nullptr;
    if (dict == nullptr) continue;
    for (int k = 0; k < dict->Count(); ++k) {
      auto* d = dynamic_cast<TPDFDictionary*>(dict->GetValue(dict->Entry(k).Key));
      if (d == nullptr || d->ObjectNumber == 0 || fonts.count(d->ObjectNumber)) continue;
      try {
        if (TPDFFont* f = Doc.LoadFont(d)) fonts[d->ObjectNumber] = f;
      } catch (const std::exception&) {
      }
    }
  }
  return fonts;
}

// Words with the ligature characters spelt out (pdftotext writes them so).
std::vector<std::string> Words(std::string Text) {
  static const std::pair<const char*, const char*> kLigatures[] = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}, {"\xE2\x80\x8B", " "}};
  for (const auto& [from, to] : kLigatures)
    for (size_t at = Text.find(from); at != std::string::npos; at = Text.find(from, at))
      Text.replace(at, std::string(from).size(), to);
  std::istringstream in(Text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

using httest::CommonWords;

}  // namespace

TEST(PDFTextOracle, FontsMatchPdffonts) {
  if (!Have("pdffonts") || Corpus().empty()) GTEST_SKIP() << "pdffonts or the corpus missing";
  int compared = 0;
  std::vector<std::string> files = Corpus();
  files.insert(files.end(), TexFixtures().begin(), TexFixtures().end());
  for (const std::string& file : files) {
    auto doc = Open(file);
    const std::map<int32_t, TPDFFont*> fonts = PageFonts(*doc);
    std::istringstream lines(httest::RunCommand("pdffonts '" + file + "' 2>/dev/null"));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      if (line.size() < 72) continue;
      const std::string type = line.substr(37, 17);
      std::istringstream rest(line.substr(72));
      std::string emb, sub, uni;
      int32_t id = 0;
      rest >> emb >> sub >> uni >> id;
      auto it = fonts.find(id);
      if (it == fonts.end()) continue;  // a font of a form or an annotation
      const TPDFFont& f = *it->second;
      SCOPED_TRACE(file + " object " + std::to_string(id) + " " + type);
      switch (f.Kind) {
        case pfkType0:
          EXPECT_EQ(type.rfind("CID", 0), 0u);
          break;
        case pfkType1:
          EXPECT_EQ(type.rfind("Type 1", 0), 0u);
          break;
        case pfkType3:
          EXPECT_EQ(type.rfind("Type 3", 0), 0u);
          break;
        default:
          EXPECT_TRUE(type.rfind("TrueType", 0) == 0 || type.rfind("Type 1", 0) == 0);
      }
      EXPECT_EQ(f.HasFontProgram(), emb == "yes");
      EXPECT_EQ(f.Dictionary->GetValue("ToUnicode") != nullptr, uni == "yes");
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

TEST(PDFTextOracle, TextModeWordsMatchPdftotext) {
  if (!Have("pdftotext") || Corpus().empty()) GTEST_SKIP() << "pdftotext or the corpus missing";
  std::vector<std::string> files = Corpus();
  files.insert(files.end(), TexFixtures().begin(), TexFixtures().end());
  files.insert(files.end(), ProducerFixtures().begin(), ProducerFixtures().end());
  EXPECT_EQ(TexFixtures().size(), 3u) << "pdflatex or xelatex missing (texlive-latex-base, texlive-xetex)";
  EXPECT_EQ(ProducerFixtures().size(), 3u)
      << "ps2pdf, pdflatex or cm-super missing (ghostscript, texlive-latex-base, cm-super-minimal)";
  size_t common = 0, total = 0;
  for (const std::string& file : files) {
    // At most 60 pages a file keep the comparison quick.
    const std::vector<std::string> a = Words(OurText(file, 60));
    const std::vector<std::string> b = Words(JoinHyphenated(
        httest::RunCommand("pdftotext -raw -l 60 '" + file + "' - 2>/dev/null")));
    const size_t c = CommonWords(a, b);
    SCOPED_TRACE(file);
    EXPECT_GE(double(c), 0.99 * double(b.size())) << c << " of " << b.size();
    common += c;
    total += b.size();
  }
  EXPECT_GE(double(common), 0.99 * double(total)) << common << " of " << total;
}

// pdfminer lays the page out by itself (page numbers and headings may move), so its
// order agrees a little less.
TEST(PDFTextOracle, TextModeWordsAgreeWithPdfminer) {
  if (std::system("/usr/bin/python3 -c 'import pdfminer.high_level' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pdfminer missing";
  std::vector<std::string> files = TexFixtures();
  for (const std::string& f : Corpus())
    if (f.find("valgrind") == std::string::npos) files.push_back(f);  // the longest: skipped
  if (files.empty()) GTEST_SKIP() << "no fixture and no corpus";
  const std::string py = httest::TempFile(
      "miner.py",
      "import sys\n"
      "from pdfminer.high_level import extract_text\n"
      "sys.stdout.write(extract_text(sys.argv[1], maxpages=int(sys.argv[2])))\n");
  for (const std::string& file : files) {
    const std::vector<std::string> a = Words(OurText(file, 30));
    const std::vector<std::string> b = Words(
        JoinHyphenated(httest::RunCommand("/usr/bin/python3 " + py + " '" + file + "' 30 2>/dev/null")));
    const size_t c = CommonWords(a, b);
    SCOPED_TRACE(file);
    const bool tex = file.find("/tex/") != std::string::npos;
    EXPECT_GE(double(c), (tex ? 0.95 : 0.9) * double(b.size())) << c << " of " << b.size();
  }
}

TEST(PDFTextOracle, ToUnicodeMapsMatchPdfminer) {
  if (std::system("/usr/bin/python3 -c 'import pdfminer.cmapdb' 2>/dev/null") != 0 ||
      Corpus().empty())
    GTEST_SKIP() << "python3-pdfminer or the corpus missing";
  int maps = 0;
  for (const std::string& file : Corpus()) {
    auto doc = Open(file);
    for (const auto& [id, font] : PageFonts(*doc)) {
      auto* s = dynamic_cast<TPDFStreamObject*>(font->Dictionary->GetValue("ToUnicode"));
      if (s == nullptr || maps >= 40) continue;
      const std::string data = s->GetData();
      const std::string path = httest::TempFile("cmap-" + std::to_string(maps) + ".txt", data);
      // pdfminer's parser: "code<TAB>text as hex UTF-16" a line.
      const std::string script =
          "import sys\n"
          "from pdfminer.cmapdb import CMapParser, FileUnicodeMap\n"
          "m = FileUnicodeMap()\n"
          "CMapParser(m, open(sys.argv[1], 'rb')).run()\n"
          "for c, t in sorted(m.cid2unichr.items()):\n"
          "    print('%d\\t%s' % (c, t.encode('utf-16-be').hex()))\n";
      const std::string py = httest::TempFile("cmap.py", script);
      std::istringstream lines(httest::RunCommand("/usr/bin/python3 " + py + " " + path));
      TPDFCMap* ours = StreamCMap(*s);
      int codes = 0;
      for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const uint32_t code = uint32_t(std::stoul(line.substr(0, tab)));
        const std::string hex = line.substr(tab + 1);
        if (code > 0xFFFF || hex.empty()) continue;
        if (hex == "fffd") continue;  // U+FFFD alone: we leave such codes unmapped
        TPDFLine l;
        const std::string bytes = ours->CodeSpaceBytes == 2 || code > 0xFF
                                      ? std::string{char(code >> 8), char(code & 0xFF)}
                                      : std::string(1, char(code));
        TPDFCMap::DecodeToLine(*ours, bytes, l, int32_t(bytes.size()), true);
        std::string got;
        for (Char ch : l.Chars()) {
          char b[8];
          std::snprintf(b, sizeof b, "%04x", unsigned(ch));
          got += b;
        }
        EXPECT_EQ(got, hex) << file << " font " << id << " code " << code;
        ++codes;
      }
      if (codes > 0) ++maps;
    }
  }
  EXPECT_GT(maps, 3);
}

// The first word of every text element of our pages is a word pdftotext -bbox finds
// there: the same text, its left edge within 2 px, our baseline inside its box.
TEST(PDFTextOracle, TextElementsStandWherePdftotextFindsTheirWords) {
  if (!Have("pdftotext") || std::system("/usr/bin/python3 -c 'import html' 2>/dev/null") != 0)
    GTEST_SKIP() << "pdftotext or python3 missing";
  std::vector<std::string> files = TexFixtures();
  files.insert(files.end(), Corpus().begin(), Corpus().end());
  if (files.empty()) GTEST_SKIP() << "no fixture and no corpus";
  long matched = 0, compared = 0;
  for (const std::string& file : files) {
    if (file.find("valgrind") != std::string::npos) continue;  // the longest: skipped
    auto doc = Open(file);
    const std::string html = httest::U8(doc->AsStyledHTML());
    // Fonts in the direct mode write their codes (for the web font), not text.
    std::string skip;
    for (const auto& f : doc->Fonts)
      if (f->Mapping == pfmDirect) skip += (skip.empty() ? "" : ",") + httest::U8(f->FontName);
    const std::string out = httest::TempFile("positions.html", html);
    std::istringstream res(httest::RunCommand("/usr/bin/python3 " HT_TEST_DATA "/pdf_text_positions.py '" +
                                              out + "' '" + file + "' '" + skip + "'"));
    long m = 0, c = 0;
    res >> m >> c;
    std::string misses((std::istreambuf_iterator<char>(res)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(file);
    EXPECT_GE(double(m), 0.97 * double(c)) << m << " of " << c << misses;
    matched += m;
    compared += c;
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GE(double(matched), 0.98 * double(compared)) << matched << " of " << compared;
}

// The page's text as a reader sees it: headless Chromium's innerText of our HTML holds
// the words pdftotext finds, in order (TeX's word spaces, made by TJ adjustments, are
// zero width spaces there; fonts without ToUnicode name their characters through their
// programs' encodings, and the fonts of cm-super do not stop the conversion).
TEST(PDFTextOracle, PageTextInChromiumMatchesPdftotext) {
  if (!Have("pdftotext") || !Have("chromium")) GTEST_SKIP() << "pdftotext or chromium missing";
  std::vector<std::string> files = TexFixtures();
  files.insert(files.end(), ProducerFixtures().begin(), ProducerFixtures().end());
  if (files.empty()) GTEST_SKIP() << "no fixture";
  size_t common = 0, total = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    auto doc = Open(file);
    const std::string page =
        httest::TempFile("inner.html", "<html><body>" + httest::U8(doc->AsStyledHTML()) + "</body></html>");
    int status = 0;
    const std::string inner = httest::RunCommand(
        std::string(httest::Python()) + " " HT_SOURCE_DIR "/tests/layout/data/chromium_inner_text.py '" +
            page + "'",
        &status);
    ASSERT_EQ(status, 0) << inner;
    const std::vector<std::string> a = Words(JoinHyphenated(inner));
    const std::vector<std::string> b = Words(JoinHyphenated(
        httest::RunCommand("pdftotext -raw -l 30 '" + file + "' - 2>/dev/null")));
    const size_t c = CommonWords(a, b);
    // A footnote mark is a text element of its own, which innerText puts on a line of
    // its own ("footnote. 1" against pdftotext's "footnote.1"): two words of a page of
    // 171 in the TeX fixture.
    EXPECT_GE(double(c), 0.98 * double(b.size())) << c << " of " << b.size();
    common += c;
    total += b.size();
  }
  EXPECT_GE(double(common), 0.99 * double(total)) << common << " of " << total;
}

// CID fonts without ToUnicode and without a program whose codes are CIDs (Identity-H)
// of Adobe's four CJK collections: text mode against pdftotext, which reads the same
// collections' tables. Each page shows a stretch of mapped CIDs of one collection,
// chosen from its table.
TEST(PDFTextOracle, CIDCollectionTextMatchesPdftotext) {
  if (!Have("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  for (const char* ordering : {"Japan1", "GB1", "CNS1", "Korea1"}) {
    std::ifstream table(std::string("/usr/share/poppler/cidToUnicode/Adobe-") + ordering);
    if (!table) GTEST_SKIP() << "poppler-data missing";
    // Every 97th mapped CID from 100 on, 60 of them, in lines of 20.
    std::vector<int> cids;
    std::string line;
    for (int cid = 0; std::getline(table, line) && cids.size() < 60; ++cid)
      if (cid >= 100 && cid % 97 == 0 && line != "0000" &&
          std::strtoul(line.c_str(), nullptr, 16) >= 0x3000)
        cids.push_back(cid);
    ASSERT_EQ(cids.size(), 60u) << ordering;
    std::string content = "BT /F1 12 Tf 20 750 Td 14 TL";
    for (size_t i = 0; i < cids.size(); ++i) {
      if (i % 20 == 0) content += " <";
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", unsigned(cids[i]));
      content += hex;
      if (i % 20 == 19) content += "> Tj T*";
    }
    content += " ET";
    const std::string name = std::string("Test") + ordering + "-Regular";
    std::map<int, std::string> objects = {
        {1, "<</Type /Catalog /Pages 2 0 R>>"},
        {2, "<</Type /Pages /Kids [3 0 R] /Count 1>>"},
        {3,
         "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
         "/Resources << /Font << /F1 5 0 R >> >>>>"},
        {4,
         "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream"},
        {5, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                " /Encoding /Identity-H /DescendantFonts [6 0 R] >>"},
        {6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + name +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering +
                ") /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>"},
        {7, "<< /Type /FontDescriptor /FontName /" + name +
                " /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 "
                "/CapHeight 700 /StemV 80 >>"}};
    std::string bytes = "%PDF-1.4\n";
    std::map<int, size_t> offsets;
    for (const auto& [n, body] : objects) {
      offsets[n] = bytes.size();
      bytes += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = bytes.size();
    bytes += "xref\n0 8\n0000000000 65535 f \n";
    for (const auto& [n, at] : offsets) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
      bytes += entry;
    }
    bytes += "trailer\n<</Size 8 /Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string file = httest::TempFile(std::string("cid-") + ordering + ".pdf", bytes);
    const auto squeeze = [](std::string s) {
      s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; }),
              s.end());
      return s;
    };
    TPDFDocument doc;
    doc.LoadFromBytes(bytes);
    doc.SetTextMode(true);
    const std::string ours = squeeze(httest::U8(doc.AsText()));
    const std::string theirs =
        squeeze(httest::RunCommand("pdftotext -raw '" + file + "' - 2>/dev/null"));
    EXPECT_EQ(ours, theirs) << ordering;
    EXPECT_EQ(ours.find("\xEF\xBF\xBD"), std::string::npos) << ordering;
  }
}
