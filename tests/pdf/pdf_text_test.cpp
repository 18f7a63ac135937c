// PDF fonts, text showing and the text-only mode: font kinds, widths, encodings
// and names; runs with their shifts, joins and splits; plain text with its line
// breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "canvas/document_converter.h"
#include "core/system/font_manager.h"
#include "fonts/cff_test_util.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "pdf/content/pdf_fonts.h"
#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::U8;

namespace {

const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A page whose font resource /F1 is object 10 (FontText) with more objects.
struct TextFixture : ::testing::Test {
  void Load(const std::string& FontText, std::map<int, std::string> Extra = {},
            const std::string& Content = "") {
    Extra[10] = FontText;
    if (!Content.empty()) Extra[9] = pdftest::Stream("", Content);
    doc = std::make_unique<TPDFDocument>();
    doc->LoadFromBytes(pdftest::PagesFile(
        {"/MediaBox [0 0 612 792] " + std::string(Content.empty() ? "" : "/Contents 9 0 R ") +
         "/Resources << /Font << /F1 10 0 R /F2 11 0 R >> >>"},
        Extra));
  }
  TPDFFont* Font(const std::string& FontText, std::map<int, std::string> Extra = {}) {
    Load(FontText, std::move(Extra));
    return doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10))));
  }
  // Runs Content on the page with the identity matrix; the output keeps the run.
  TPDFProcessor& Exec(const std::string& Content, const std::string& FontText = kHelvetica,
                      std::map<int, std::string> Extra = {}) {
    Load(FontText, std::move(Extra));
    out = std::make_unique<TPDFOutput>(doc.get(), doc->GetPage(0));
    proc = std::make_unique<TPDFProcessor>(Content, doc->GetPage(0), doc->GetPage(0)->Resources(),
                                           out.get());
    proc->Run(THtMatrixData::Identity());
    return *proc;
  }
  std::string Run() const { return U8(StringView(out->Run.Chars).substr(0, size_t(out->Run.Count))); }
  // The page's SVG text layer.
  std::string Svg(const std::string& Content, const std::string& FontText = kHelvetica,
                  std::map<int, std::string> Extra = {}) {
    Load(FontText, std::move(Extra), Content);
    TFastString b;
    doc->GetPage(0)->WriteSVG(b);
    return U8(b.AsString());
  }
  std::string Text(const std::string& Content, const std::string& FontText = kHelvetica,
                   std::map<int, std::string> Extra = {}) {
    Load(FontText, std::move(Extra), Content);
    doc->SetTextMode(true);
    return U8(doc->AsText());
  }
  std::unique_ptr<TPDFDocument> doc;
  std::unique_ptr<TPDFOutput> out;
  std::unique_ptr<TPDFProcessor> proc;
};

std::string Type0(const std::string& Extra = "") {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Noto-Regular /Encoding /Identity-H "
         "/DescendantFonts [12 0 R] " +
         Extra + ">>";
}

const char kCIDFont[] =
    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Noto-Regular /FontDescriptor 13 0 R "
    "/W [1 [500 600] 32 [250]] >>";

}  // namespace

TEST_F(TextFixture, FontKindsNamesAndStyles) {
  struct Case {
    std::string Dict;
    std::string Family;
    bool Bold, Italic;
    uint8_t Kind;
  } cases[] = {
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /Encoding /WinAnsiEncoding >>",
       "Arial", true, false, pfkTrueType},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique >>", "Arial", true, true,
       pfkType1},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold >>", "Times New Roman", true, false,
       pfkType1},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique >>", "Courier New", false, true,
       pfkType1},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Verdana-BoldMT >>", "Verdana", true, false,
       pfkTrueType},
      {"<< /Type /Font /Subtype /TrueType /Name /ArialMT >>", "Arial", false, false, pfkTrueType},
      {"<< /Type /Font /Subtype /Type3 >>", "Arial", false, false, pfkType3},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor << /ItalicAngle 12 "
       "/FontWeight 401 >> >>",
       "Foo", true, true, pfkType1},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Foo /FontDescriptor << /ItalicAngle -12 "
       "/FontWeight 400 >> >>",
       "Foo", false, true, pfkType1},
  };
  for (const Case& c : cases) {
    TPDFFont* f = Font(c.Dict);
    ASSERT_NE(f, nullptr) << c.Dict;
    EXPECT_EQ(U8(f->FontName), c.Family) << c.Dict;
    EXPECT_EQ(f->Style.contains(THtFontStyle::hfsBold), c.Bold) << c.Dict;
    EXPECT_EQ(f->Style.contains(THtFontStyle::hfsItalic), c.Italic) << c.Dict;
    EXPECT_EQ(f->Kind, c.Kind) << c.Dict;
    EXPECT_FALSE(f->HasFontProgram());
    EXPECT_EQ(f->Mapping, pfmEncoding) << c.Dict;
  }
  // CSS family names keep only safe characters.
  EXPECT_EQ(U8(PDFFontFamilyName(u"A'B;}<x>+y-z.1 _")), "A_B___x_+y-z.1 _");
}

TEST_F(TextFixture, StandardWidths) {
  TPDFFont* f = Font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique >>");
  EXPECT_EQ(f->FirstChar, 30);
  EXPECT_EQ(f->LastChar, 255);
  EXPECT_EQ(f->GetWidths('A'), 722);
  EXPECT_EQ(f->GetWidths(30), 905);
  EXPECT_EQ(Font(kHelvetica)->GetWidths(' '), 278);
  EXPECT_EQ(Font(kHelvetica)->GetWidths('A'), 667);
  EXPECT_EQ(Font("<< /Subtype /Type1 /BaseFont /Times-Roman >>")->GetWidths(' '), 250);
  EXPECT_EQ(Font("<< /Subtype /Type1 /BaseFont /Times-Roman >>")->GetWidths('A'), 722);
  EXPECT_EQ(Font("<< /Subtype /Type1 /BaseFont /Courier >>")->GetWidths('i'), 600);
  EXPECT_EQ(Font("<< /Subtype /Type1 /BaseFont /Helvetica >>")->GetWidths(160), 0);
  EXPECT_TRUE(Font("<< /Subtype /Type1 /BaseFont /Unknown >>")->Widths.empty());
  TPDFFont* w = Font("<< /Subtype /TrueType /BaseFont /X /FirstChar 32 /Widths [250 300.6] >>");
  EXPECT_EQ(w->GetWidths(33), 301);
  EXPECT_EQ(w->GetWidths(40), 0);  // no descriptor: missing width 0
}

TEST_F(TextFixture, EmbeddedProgramsAndShifts) {
  // 20 codes from 65, an embedded (unparsable) program, no encoding or ToUnicode:
  // direct mapping shifted so that code 65 is "!".
  TPDFFont* f = Font(
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Foo-Bold /FirstChar 65 /LastChar 84 "
      "/Widths [500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500] "
      "/FontDescriptor 13 0 R >>",
      {{13, "<< /Type /FontDescriptor /FontFile2 14 0 R /FontWeight 700 >>"},
       {14, pdftest::Stream("", "not a font")}});
  ASSERT_TRUE(f->HasFontProgram());
  EXPECT_EQ(f->Mapping, pfmDirect);
  EXPECT_EQ(f->Shift, -32);
  EXPECT_EQ(U8(f->FontName), "ABCDEF+Foo10");
  EXPECT_FALSE(f->Style.contains(THtFontStyle::hfsBold));
  TPDFLine line;
  f->DecodeText("AB", line);
  EXPECT_EQ(line.Chars(), u"!\"");
  // Identity-H without ToUnicode: CID 5 is U+E005.
  TPDFFont* t0 = Font(Type0(), {{12, kCIDFont},
                                {13, "<< /Type /FontDescriptor /FontFile2 14 0 R >>"},
                                {14, pdftest::Stream("", "x")}});
  EXPECT_EQ(t0->Kind, pfkType0);
  EXPECT_EQ(t0->Mapping, pfmDirect);
  EXPECT_EQ(t0->Shift, 0xE000);
  TPDFLine l2;
  t0->DecodeText(std::string("\0\5", 2), l2);
  EXPECT_EQ(l2.Chars(), u"\uE005");
  // CID widths: W [1 [500 600]]; DW absent gives 0 inside the array, MissingWidth past it.
  EXPECT_EQ(t0->GetWidths(1), 500);
  EXPECT_EQ(t0->GetWidths(2), 600);
  EXPECT_EQ(t0->GetWidths(0), 0);
  EXPECT_EQ(t0->GetWidths(32), 250);
  EXPECT_EQ(t0->GetWidths(200), 600);
  EXPECT_EQ(t0->CIDBase, 1);
}

TEST_F(TextFixture, SharedProgramNamesOneFamily) {
  Load("<< /Subtype /TrueType /BaseFont /ABCDEF+Foo /FontDescriptor 13 0 R >>",
       {{11, "<< /Subtype /TrueType /BaseFont /ABCDEF+Foo /FontDescriptor 13 0 R >>"},
        {13, "<< /Type /FontDescriptor /FontFile2 14 0 R >>"},
        {14, pdftest::Stream("", "x")}});
  TPDFFont* a = doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10))));
  TPDFFont* b = doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(11))));
  EXPECT_EQ(a->Program, b->Program);
  EXPECT_EQ(U8(b->FontName), U8(a->FontName));
  EXPECT_EQ(a->Program->Fonts.size(), 1u);
  EXPECT_EQ(doc->FontPrograms.size(), 1u);
}

TEST_F(TextFixture, EncodingsAndFailures) {
  TPDFFont* f = Font(
      "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
      "/Differences [65 /B] >> >>");
  EXPECT_EQ(f->EncodingKind, 2);
  TPDFLine line;
  f->DecodeText("A\x80", line);
  EXPECT_EQ(line.Chars(), u"B\u20AC");
  Load("<< /Subtype /Type0 /BaseFont /X /Encoding /Foo >>");
  try {
    doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10))));
    FAIL() << "no exception";
  } catch (const EHtOfficeException& e) {
    EXPECT_STREQ(e.what(), "Unknow PDF encoding Foo");
  }
  // Not tried again.
  EXPECT_EQ(doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10)))),
            nullptr);
  // The page keeps drawing with the previous font.
  const std::string svg =
      Svg("BT /F2 10 Tf (a) Tj /F1 10 Tf (b) Tj ET", "<< /Subtype /Type0 /Encoding /Foo >>",
          {{11, kHelvetica}});
  EXPECT_NE(svg.find(">ab</text>"), std::string::npos) << svg;
}

TEST_F(TextFixture, ShowingShiftsAndAdvances) {
  // TJ [(A) -250 (B)] at 10: a shift of 2.5 after A; the matrix advances by the
  // widths (667 + 667) x 10 / 1000 plus 2.5. A shift of a sixth of the font height
  // or more is a word space: a zero width space keeps the words apart.
  TPDFProcessor& p = Exec("BT /F1 10 Tf [(A) -250 (B)] TJ");
  EXPECT_EQ(Run(), "A\u200B" "B");
  EXPECT_FLOAT_EQ(out->Run.Offsets[0], 2.5f);
  EXPECT_FLOAT_EQ(out->Run.Offsets[1], 0.0f);
  EXPECT_NEAR(p.State->TextMatrix->Matrix.dx(), 13.34 + 2.5, 1e-4);
  // The integer part of a TJ number: 120.9 adjusts by 120 (a kerning, no word space).
  Exec("BT /F1 10 Tf [(A) -120.9 (B)] TJ");
  EXPECT_EQ(Run(), "AB");
  EXPECT_FLOAT_EQ(out->Run.Offsets[0], 1.2f);
  // A word space before a space character gets none.
  Exec("BT /F1 10 Tf [(A) -250 ( B)] TJ");
  EXPECT_EQ(Run(), "A B");
  // Word spacing on a decoded space, here a two-byte code through ToUnicode.
  Exec("BT /F1 10 Tf 5 Tw <00010003> Tj", Type0("/ToUnicode 15 0 R"),
       {{12, kCIDFont},
        {15, pdftest::Stream("", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                 "2 beginbfchar <0001> <0041> <0003> <0020> endbfchar")}});
  EXPECT_EQ(Run(), "A ");
  EXPECT_FLOAT_EQ(out->Run.Offsets[1], 5.0f);
  EXPECT_FLOAT_EQ(out->Run.Offsets[0], 0.0f);
  // Tz 50 halves the advance.
  TPDFProcessor& z = Exec("BT /F1 10 Tf 50 Tz (A) Tj");
  EXPECT_NEAR(z.State->TextMatrix->Matrix.dx(), 3.335, 1e-4);
  // " sets both spacings, moves to the next line and shows.
  TPDFProcessor& q = Exec("BT /F1 10 Tf 12 TL 0 100 Td 3 1 (x) \"");
  EXPECT_EQ(q.State->WordSpacing, 3);
  EXPECT_EQ(q.State->CharSpacing, 1);
  EXPECT_EQ(Run(), "x");
  EXPECT_NEAR(q.State->TextMatrix->Matrix.dy(), 88, 1e-4);
  // Without a font nothing shows and nothing moves.
  TPDFProcessor& none = Exec("BT 10 20 Td (x) Tj");
  EXPECT_EQ(out->Run.Count, 0);
  EXPECT_EQ(none.State->TextMatrix->Matrix.dx(), 10);
}

TEST_F(TextFixture, JoinsAndSplits) {
  struct Case {
    const char* Content;
    int Texts;
  } cases[] = {
      // 30 px apart on one baseline: one run; 70 apart: two.
      {"BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 36.67 0 Tm (B) Tj ET", 1},
      {"BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 76.67 0 Tm (B) Tj ET", 2},
      // 0.6 up splits, 0.4 joins.
      {"BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 6.67 0.6 Tm (B) Tj ET", 2},
      {"BT /F1 10 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 6.67 0.4 Tm (B) Tj ET", 1},
      // Two text objects on one line in one style join.
      {"BT /F1 10 Tf (A) Tj ET BT /F1 10 Tf 6.67 0 Td (B) Tj ET", 1},
      // A lone space in another colour joins the run.
      {"BT /F1 10 Tf (A) Tj 1 0 0 rg ( ) Tj 0 g (B) Tj ET", 1},
  };
  for (const Case& c : cases) {
    Exec(c.Content);
    out->FlushText();
    int texts = 0;
    for (const TPDFOutputElement& e : out->Elements)
      if (e.Kind == oeText) ++texts;
    EXPECT_EQ(texts, c.Texts) << c.Content;
  }
}

TEST_F(TextFixture, ZeroWidthSpaceOnlyForUnicodeFonts) {
  // A gap of more than a sixth of the font height after a letter.
  Exec("BT /F1 12 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 20 0 Tm (B) Tj ET");
  EXPECT_EQ(Run(), "A\u200BB");
  Exec("BT /F1 12 Tf 1 0 0 1 0 0 Tm (A) Tj 1 0 0 1 20 0 Tm (B) Tj ET",
       "<< /Subtype /TrueType /BaseFont /ABCDEF+Foo /FirstChar 65 /LastChar 66 /Widths [600 600] "
       "/FontDescriptor 13 0 R >>",
       {{13, "<< /FontFile2 14 0 R >>"}, {14, pdftest::Stream("", "x")}});
  EXPECT_EQ(Run(), "!\"");
}

TEST_F(TextFixture, RunClassesAndTransforms) {
  const std::string svg = Svg("BT /F1 12 Tf 3 Tr (A) Tj ET");
  EXPECT_NE(svg.find("<text class=\""), std::string::npos) << svg;
  EXPECT_NE(U8(doc->StyleIndexer.AsString()).find("font-size:16px;font-family:'Arial';fill:transparent"),
            std::string::npos)
      << U8(doc->StyleIndexer.AsString());
  // A rotated matrix gives a transform and the size alone in the class.
  const std::string rot = Svg("BT /F1 12 Tf 0 1 -1 0 100 100 Tm (A) Tj ET");
  EXPECT_NE(rot.find(" transform=\""), std::string::npos) << rot;
  EXPECT_NE(U8(doc->StyleIndexer.AsString()).find("font-size:12px"), std::string::npos);
  // On a page the size is in CSS px (the page matrix scales by 4/3).
  Svg("BT /F1 12 Tf 1 0 0 rg (A) Tj ET");
  EXPECT_NE(U8(doc->StyleIndexer.AsString()).find("font-size:16px;font-family:'Arial';fill:#ff0000"),
            std::string::npos)
      << U8(doc->StyleIndexer.AsString());
}

TEST_F(TextFixture, TextMode) {
  struct Case {
    const char* Content;
    const char* Text;
  } cases[] = {
      {"BT /F1 10 Tf 72 700 Td (Hello world) Tj 0 -14 Td (Second) Tj ET", "Hello world\rSecond"},
      // A hyphen at the line end joins the word.
      {"BT /F1 10 Tf 12 TL 72 700 Td (exam-) Tj T* (ple) Tj ET", "example"},
      // T* with zero leading: no line break.
      {"BT /F1 10 Tf 72 700 Td (ab) Tj T* (cd) Tj ET", "abcd"},
      // A jump right by more than a quarter of the size ends the line; less does not.
      {"BT /F1 10 Tf 72 700 Td (ab) Tj 20 0 Td (cd) Tj ET", "ab\rcd"},
      {"BT /F1 10 Tf 72 700 Td (ab) Tj 13 0 Td (cd) Tj ET", "ab cd"},
      {"BT /F1 10 Tf 72 700 Td (ab) Tj 11.5 0 Td (cd) Tj ET", "abcd"},
      // An inline image is passed over.
      {"BT /F1 10 Tf 72 700 Td (ab) Tj ET BI /W 1 /H 1 ID\n\x01(x) Tj\nEI\nBT (cd) Tj ET", "abcd"},
      // q keeps the font and size.
      {"BT /F1 10 Tf 72 700 Td q (ab) Tj Q ET", "ab"},
      // A hyphen inside a line stays; a string placed back to the left on the same
      // baseline is another word.
      {"BT /F1 10 Tf 300 700 Td (a-) Tj -80 0 Td (>b) Tj ET", "a- >b"},
      {"BT /F1 10 Tf 300 700 Td ([F]) Tj -228 0 Td (int) Tj ET", "[F] int"},
      // Gaps of a sixth of the size in whole thousandths (dot leaders) all split.
      {"BT /F1 10 Tf 72 700 Td [(.)-167(.)-166(.)-167(.)] TJ ET", ". . . ."},
      {"BT /F1 10 Tf 72 700 Td [(a)-150(b)] TJ ET", "ab"},
      // A footnote mark raised by less than half the size stays on its line.
      {"BT /F1 10 Tf 72 700 Td (word.) Tj /F1 7 Tf 25 3.6 Td (1) Tj /F1 10 Tf 4 -3.6 Td "
       "( next) Tj ET",
       "word.1 next"},
      {"BT /F1 10 Tf 72 700 Td (line) Tj 0 -6 Td (next) Tj ET", "line\rnext"},
      // ' and " go to the next line, then show; word spacing widens the spaces there.
      {"BT /F1 10 Tf 12 TL 72 700 Td (Line one) ' (Line two) ' (Line three) ' ET",
       "Line one\rLine two\rLine three"},
      {"BT /F1 10 Tf 12 TL 3 Tw 72 700 Td (Line one) ' (Line two) ' ET", "Line one\rLine two"},
      {"BT /F1 10 Tf 12 TL 72 700 Td 0 0 (Line one) \" 4 0 (Line two) \" ET", "Line one\rLine two"},
      // Lines placed by cm each (as our export writes them) are lines of their own.
      {"q 1 0 0 -1 0 700 cm BT /F1 10 Tf 72 -8 Td (Heading) Tj ET Q q 1 0 0 -1 0 680 cm BT /F1 "
       "10 Tf 72 -8 Td (Paragraph) Tj ET Q",
       "Heading\rParagraph"},
      // Letter-spaced text: character spacing spaces every glyph alike, and letters
      // stepped apart one by one share one gap; only a wider gap parts words.
      {"BT /F1 20 Tf 6 Tc 40 250 Td (SAMPLE VECTOR) Tj ET", "SAMPLE VECTOR"},
      {"BT /F1 20 Tf 40 50 Td [(S)-400(A)-400(M)-400(P)-400(L)-400(E)-900(V)-400(E)-400(C)-400"
       "(T)-400(O)-400(R)] TJ ET",
       "SAMPLE VECTOR"},
      {"BT /F1 20 Tf 40 50 Td [(S)-400(A)-400(M)-400(P)-400(L)-400(E)] TJ ET", "SAMPLE"},
      // A few letters apart are words of their own.
      {"BT /F1 20 Tf 40 50 Td [(x)-400(1)-400(y)-400(2)] TJ ET", "x 1 y 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.Content), c.Text) << c.Content;
  // Type 3 text is left out.
  EXPECT_EQ(Text("BT /F1 10 Tf (ab) Tj ET",
                 "<< /Subtype /Type3 /FontMatrix [.001 0 0 .001 0 0] /CharProcs << >> "
                 "/Encoding << /Differences [97 /a /b] >> /Widths [500 500] /FirstChar 97 "
                 "/LastChar 98 >>"),
            "");
}

// Text mode reads no font programs, but a Type 1 font without ToUnicode and base
// encoding names its characters by the program's own encoding (TeX's fonts); so does
// the page.
TEST_F(TextFixture, TextModeTakesTheProgramsOwnEncoding) {
  using cfftest::CS;
  const ht::TBytes program = cfftest::Type1Font(
      "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n"
      "dup 12 /fi put dup 58 /period put dup 97 /a put dup 98 /b put readonly def",
      {{"fi", CS({0, 500}, {13, 14})},
       {"period", CS({0, 250}, {13, 14})},
       {"a", CS({0, 500}, {13, 14})},
       {"b", CS({0, 500}, {13, 14})}});
  const std::map<int, std::string> extra = {
      {13, "<< /Type /FontDescriptor /FontName /CMR10 /FontFile 14 0 R >>"},
      {14, pdftest::Stream("/Length1 0", std::string(program.begin(), program.end()))}};
  const std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor 13 0 R /FirstChar 0 "
      "/LastChar 255 >>";
  EXPECT_EQ(Text("BT /F1 10 Tf 72 700 Td (\014ab:) Tj ET", font, extra), "\xEF\xAC\x81" "ab.");
  // Differences keep their codes; the other codes come from the program.
  const std::string diffs =
      "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor 13 0 R /FirstChar 0 "
      "/LastChar 255 /Encoding << /Differences [97 /x] >> >>";
  EXPECT_EQ(Text("BT /F1 10 Tf 72 700 Td (\014ab:) Tj ET", diffs, extra), "\xEF\xAC\x81" "xb.");
  // A base encoding decides alone.
  const std::string base =
      "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FontDescriptor 13 0 R /FirstChar 0 "
      "/LastChar 255 /Encoding << /BaseEncoding /WinAnsiEncoding >> >>";
  EXPECT_EQ(Text("BT /F1 10 Tf 72 700 Td (ab:) Tj ET", base, extra), "ab:");
  // The page takes the same characters (searchable text, not private-use codes), and
  // its web font maps them.
  const std::string svg = Svg("BT /F1 10 Tf 72 700 Td (\014ab:) Tj ET", font, extra);
  EXPECT_NE(svg.find(">\xEF\xAC\x81" "ab.</text>"), std::string::npos) << svg;
  EXPECT_NE(U8(doc->AsStyledHTML()).find("@font-face {font-family: 'CMR10"), std::string::npos);
}

// A font program the font engine cannot rebuild (a charstring operator it does not
// know, as cm-super's fonts hold) costs its own web font, never the document: the
// page keeps its text and OnObjectError is told.
TEST_F(TextFixture, AFontThatCannotBeReadCostsOnlyItsOwnRule) {
  using cfftest::CS;
  const ht::TBytes program = cfftest::Type1Font(
      "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n"
      "dup 97 /a put dup 98 /b put readonly def",
      {{"a", CS({0, 500, 10, 20}, {13, 15, 14})}, {"b", CS({0, 500}, {13, 14})}});
  const std::map<int, std::string> extra = {
      {13, "<< /Type /FontDescriptor /FontName /SFRM1000 /FontFile 14 0 R >>"},
      {14, pdftest::Stream("/Length1 0", std::string(program.begin(), program.end()))}};
  const std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /SFRM1000 /FontDescriptor 13 0 R /FirstChar 97 "
      "/LastChar 98 /Widths [500 500] /Encoding << /Differences [97 /a /b] >> >>";
  for (const bool handler : {false, true}) {
    Load(font, extra, "BT /F1 10 Tf 72 700 Td (ab) Tj ET");
    std::string message;
    if (handler)
      doc->OnObjectError = [&](TPDFDocument*, const std::exception& E) {
        message = E.what();
        return true;
      };
    std::string html;
    ASSERT_NO_THROW(html = U8(doc->AsStyledHTML()));
    EXPECT_NE(html.find(">ab</text>"), std::string::npos) << html;
    EXPECT_EQ(html.find("@font-face"), std::string::npos);
    EXPECT_EQ(message, handler ? "unknown charpath command" : "");
  }
}

// A Type0 font without a program and without ToUnicode names its CIDs through the
// installed font of its name, its character map read from glyph to character.
TEST_F(TextFixture, Type0WithoutProgramTakesTheInstalledFontsMap) {
  const TBytes file = THtFontManager::GetFont(u"Arial", {});
  if (file.empty()) GTEST_SKIP() << "no font installed for Arial";
  TOTFFont otf;
  otf.LoadFromBytes(file);
  ASSERT_TRUE(otf.cmap && otf.cmap->Format4);
  std::string shown;
  for (char c : std::string("Hi 42")) {
    const uint32_t g = otf.cmap->Format4->GlyphIndex(uint8_t(c));
    shown += char(g >> 8);
    shown += char(g & 0xFF);
  }
  const std::string font =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H "
      "/DescendantFonts [12 0 R] >>";
  const std::map<int, std::string> extra = {
      {12, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /W [0 [500]] >>"}};
  TPDFFont* f = Font(font, extra);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->ToUnicodeMap);
  EXPECT_EQ(f->SystemToUnicode, f->ToUnicodeMap);
  TPDFLine line;
  f->DecodeText(shown, line);
  EXPECT_EQ(U8(StringView(line.Text).substr(0, size_t(line.CharCount))), "Hi 42");
  std::string hex;
  for (char c : shown) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", unsigned(uint8_t(c)));
    hex += b;
  }
  EXPECT_EQ(Text("BT /F1 10 Tf 72 700 Td <" + hex + "> Tj ET", font, extra), "Hi 42");
  // The installed font is read once per name and style: a second font of the name
  // shares the map.
  std::map<int, std::string> two = extra;
  two[11] = font;
  Load(font, two);
  TPDFFont* a = doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10))));
  TPDFFont* b = doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(11))));
  ASSERT_TRUE(a && b && a != b);
  EXPECT_NE(a->ToUnicodeMap, nullptr);
  EXPECT_EQ(a->ToUnicodeMap, b->ToUnicodeMap);
  EXPECT_EQ(doc->InstalledToUnicode.size(), 1u);
}

// A CID font without ToUnicode whose codes are CIDs (Identity-H) of one of Adobe's
// collections: text mode reads the collection's table as pdftotext does, a CID the
// table leaves out (0, or past its end) being one replacement character; a CID font
// that nothing maps gives one replacement character a glyph, not its codes.
TEST_F(TextFixture, CIDFontsOfAKnownCollectionAndUnmappedCodes) {
  if (!CIDCollectionToUnicode("Japan1")) GTEST_SKIP() << "poppler-data's tables missing";
  const auto font = [](const std::string& Name) {
    return "<< /Type /Font /Subtype /Type0 /BaseFont /" + Name +
           " /Encoding /Identity-H /DescendantFonts [12 0 R] >>";
  };
  const auto cid = [](const std::string& Name, const std::string& Registry,
                      const std::string& Ordering) {
    return std::map<int, std::string>{{12, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" +
                                               Name + " /CIDSystemInfo << /Registry (" + Registry +
                                               ") /Ordering (" + Ordering +
                                               ") /Supplement 6 >> /DW 1000 >>"}};
  };
  // "日本語テキスト" in Adobe-Japan1, then CID 0 and a CID past the table.
  const std::string shown =
      "BT /F1 12 Tf 72 700 Td <0CD40E8A07A003C203A903B503C4> Tj 0 -20 Td <0000FFF0> Tj ET";
  EXPECT_EQ(Text(shown, font("KozMinPr6N-Regular"), cid("KozMinPr6N-Regular", "Adobe", "Japan1")),
            "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
            "\xE3\x83\x88\r\xEF\xBF\xBD\xEF\xBF\xBD");
  // The other collections' tables are there too.
  for (const char* ordering : {"GB1", "CNS1", "Korea1"})
    EXPECT_NE(CIDCollectionToUnicode(ordering), nullptr) << ordering;
  EXPECT_EQ(CIDCollectionToUnicode("Identity"), nullptr);
  // A collection the tables do not know, or another registry: nothing maps the codes.
  const std::string two = "BT /F1 12 Tf 72 700 Td <0CD40E8A> Tj ET";
  for (const auto& [registry, ordering] :
       {std::pair{"Adobe", "Identity"}, std::pair{"Other", "Japan1"}}) {
    const std::string name = "Qz7NoSuchFace-W3";
    Load(font(name), cid(name, registry, ordering));
    TPDFFont* f =
        doc->LoadFont(dynamic_cast<TPDFDictionary*>(ResolvePDFObject(doc->GetObject(10))));
    ASSERT_TRUE(f);
    if (f->SystemToUnicode) continue;  // an installed font answered for the name
    EXPECT_EQ(Text(two, font(name), cid(name, registry, ordering)), "\xEF\xBF\xBD\xEF\xBF\xBD")
        << registry << "-" << ordering;
  }
}

// A code whose ToUnicode text is several letters (a ligature the page drew) puts them in
// a span of class lg, where the web font may join them; letters drawn one by one stay
// plain, and the page's style sheet keeps the web font from joining those.
TEST_F(TextFixture, OnlyTheLigaturesThePageDrewJoin) {
  const std::string font = Type0("/ToUnicode 15 0 R");
  const std::map<int, std::string> extra = {
      {12, kCIDFont},
      {15, pdftest::Stream("", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                               "3 beginbfchar <0001> <0066> <0002> <00660066> <0003> <0075> "
                               "endbfchar")}};
  // "shelf" + "ful" drawn letter by letter, then the ff ligature.
  const std::string svg = Svg("BT /F1 10 Tf 72 700 Td <000100010003> Tj <0002> Tj ET", font, extra);
  EXPECT_NE(svg.find(">ffu<tspan class=\"lg\">ff</tspan></text>"), std::string::npos) << svg;
  const std::string html = U8(doc->AsStyledHTML());
  EXPECT_NE(html.find(".pdfpage svg text {font-variant-ligatures:none}"), std::string::npos);
  EXPECT_NE(html.find(".pdfpage svg tspan.lg {font-variant-ligatures:common-ligatures}"),
            std::string::npos);
}

TEST_F(TextFixture, PagesOfTextStayApart) {
  doc = std::make_unique<TPDFDocument>();
  doc->LoadFromBytes(pdftest::PagesFile(
      {"/Contents 9 0 R /Resources << /Font << /F1 10 0 R >> >>",
       "/Contents 9 0 R /Resources << /Font << /F1 10 0 R >> >>"},
      {{9, pdftest::Stream("", "BT /F1 10 Tf (page) Tj ET")}, {10, kHelvetica}}));
  doc->SetTextMode(true);
  EXPECT_EQ(U8(doc->AsText()), "page\rpage");
}

TEST_F(TextFixture, OnTextStopsAfterThePage) {
  doc = std::make_unique<TPDFDocument>();
  doc->LoadFromBytes(pdftest::PagesFile(
      {"/Contents 9 0 R /Resources << /Font << /F1 10 0 R >> >>",
       "/Contents 9 0 R /Resources << /Font << /F1 10 0 R >> >>"},
      {{9, pdftest::Stream("", "BT /F1 10 Tf (page) Tj ET")}, {10, kHelvetica}}));
  doc->SetTextMode(true);
  int calls = 0;
  const String text = doc->AsText([&](TPDFDocument*, const TFastString&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(U8(text), "page");
}

TEST_F(TextFixture, Type3GlyphsDrawAndAdvance) {
  const std::string font =
      "<< /Subtype /Type3 /FontMatrix [.001 0 0 .001 0 0] /CharProcs << /a 15 0 R >> "
      "/Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [800] >>";
  TPDFProcessor& p = Exec("BT /F1 10 Tf (aa) Tj ET", font,
                          {{15, pdftest::Stream("", "800 0 d0 0 0 m 800 0 l 800 800 l h f")}});
  // wx x FontMatrix x size for each glyph.
  EXPECT_NEAR(p.State->TextMatrix->Matrix.dx(), 16, 1e-4);
  int paths = 0;
  for (const TPDFOutputElement& e : out->Elements)
    if (e.Kind == oePath) ++paths;
  EXPECT_EQ(paths, 1);  // two glyphs, one merged element
  EXPECT_EQ(out->Run.Count, 0);
  // A glyph that shows itself stops at the nesting limit.
  Exec("BT /F1 10 Tf (a) Tj ET", font, {{15, pdftest::Stream("", "BT /F1 10 Tf (a) Tj ET")}});
  SUCCEED();
}

// Font programs parse and rebuild on threads only when their bytes pay for them: small
// work stays on the calling thread; large work is shared out, every index run once and
// the lowest failing index's error raised.
TEST(FontThreads, ThreadsOnlyForLargeWork) {
  struct Case {
    size_t Count, Bytes;
    bool OneThread;
  };
  for (const Case& c :
       {Case{15, 150 * 1024, true}, Case{1, 64 * kFontBytesPerThread, true},
        Case{64, kFontBytesPerThread - 1, true}, Case{64, 16 * kFontBytesPerThread, false}}) {
    std::vector<std::thread::id> ran(c.Count);
    std::vector<int> times(c.Count, 0);
    std::mutex m;
    ForEachOnThreads(c.Count, c.Bytes, [&](size_t I) {
      std::lock_guard g(m);
      ran[I] = std::this_thread::get_id();
      ++times[I];
    });
    EXPECT_EQ(std::count(times.begin(), times.end(), 1), ptrdiff_t(c.Count)) << c.Count;
    if (c.OneThread) {
      for (const std::thread::id& id : ran) EXPECT_EQ(id, std::this_thread::get_id()) << c.Count;
    }
  }
  try {
    ForEachOnThreads(64, 16 * kFontBytesPerThread, [](size_t I) {
      if (I == 7 || I == 40) throw Exception(u"failed " + IntToStr(int32_t(I)));
    });
    FAIL() << "no error raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"failed 7");
  }
}

// A run's class follows its font, size and fill however often they change back and
// forth: a style met again takes the class it got first.
TEST_F(TextFixture, RunStylesMetAgainTakeTheirClass) {
  const std::string svg =
      Svg("BT /F1 12 Tf 0 0 Td (A) Tj 1 0 0 rg 0 -20 Td (B) Tj 0 g 0 -20 Td (C) Tj "
          "/F1 9 Tf 0 -20 Td (D) Tj 3 Tr 0 -20 Td (E) Tj 0 Tr /F2 9 Tf 0 -20 Td (F) Tj "
          "/F1 12 Tf 0 -20 Td (G) Tj 1 0 0 rg 0 -20 Td (H) Tj ET",
          kHelvetica, {{11, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
  std::vector<std::string> classes;
  for (size_t at = 0; (at = svg.find("<text class=\"", at)) != std::string::npos;) {
    at += 13;
    classes.push_back(svg.substr(at, svg.find('"', at) - at));
  }
  ASSERT_EQ(classes.size(), 8u) << svg;
  EXPECT_EQ(classes[6], classes[0]);
  EXPECT_EQ(classes[2], classes[0]);
  EXPECT_EQ(classes[7], classes[1]);
  EXPECT_NE(classes[1], classes[0]);
  for (size_t i : {3, 4, 5}) EXPECT_NE(classes[i], classes[0]) << i;
  EXPECT_NE(classes[4], classes[3]);
  EXPECT_NE(classes[5], classes[3]);
  const std::string css = U8(doc->StyleIndexer.AsString());
  for (const char* style : {"font-size:16px;font-family:'Arial';fill:#ff0000",
                            "font-size:12px;font-family:'Arial';fill:transparent",
                            "font-size:12px;font-family:'Courier New';fill:#000000"})
    EXPECT_NE(css.find(style), std::string::npos) << style << "\n" << css;
}
