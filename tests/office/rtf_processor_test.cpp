// The RTF processor: groups and their states, ignorable and unknown groups,
// destinations, paragraphs of spans, text-only output and deep nesting.
#include <gtest/gtest.h>

#include "core/encoding/codepage.h"
#include "rtf_test_util.h"

using namespace ht;
using rtftest::MainTexts;
using rtftest::Process;

namespace {

// Registered during static initialization, before the tests run, and owned by gtest from then on.
// Its SetUp fills the control-word table, without which the TRTFProcessor constructor throws, so
// each test here that builds a processor depends on it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// A Want of "" fits both a destination with no paragraphs and one with a single empty paragraph,
// since the join writes "|" only between texts.
struct ParaCase {
  const char* Rtf;
  const char* Want;  // paragraph texts joined with "|"
};

TEST(RTFProcessor, ParagraphsOfTable) {
  // An empty paragraph shows as "&nbsp;", so a leading \par gives one, while a \par at the very
  // end adds none: "a;b\par" stays one paragraph. Skipping an ignorable group covers its nested
  // groups and what follows them: in "a{\*{x}y}b" both x and y go.
  const ParaCase cases[] = {
      {"{\\rtf1 a{\\b b}c}",
       "<span >a</span><span  style=\"font-weight:bold;\">b</span><span >c</span>"},
      {"{\\rtf1 a{\\*\\unknown x}b}", "<span >ab</span>"},
      {"{\\rtf1 a{\\unknown x}b}", "<span >axb</span>"},
      {"{\\rtf1 a{\\*{x}y}b}", "<span >ab</span>"},
      {"{\\rtf1 a{\\*}b}", "<span >ab</span>"},
      {"{\\rtf1 \\par x}", "&nbsp;|<span >x</span>"},
      {"{\\rtf1 a\\par\\par b}", "<span >a</span>|&nbsp;|<span >b</span>"},
      {"{\\rtf1 a\\\r\nb}", "<span >a</span><br/><span >b</span>"},
      {"{\\rtf1 a\\~b & <c>}", "<span >a&nbsp;b &amp; &lt;c&gt;</span>"},
      {"{\\rtf1 a;b\\par}", "<span >a;b</span>"},
      // A ";" that starts a token is text as well.
      {"{\\rtf1 ;a\\b;}", "<span >;a</span><span  style=\"font-weight:bold;\">;</span>"},
      // A group that only changes nothing visible does not split the run.
      {"{\\rtf1 a{b}c}", "<span >abc</span>"},
      {"{\\rtf1 {\\i a}{\\i b}}",
       "<span  style=\"font-style:italic;\">a</span><span  style=\"font-style:italic;\">b</span>"},
      // The group end restores the formatting before it.
      {"{\\rtf1 {\\b a}b}", "<span  style=\"font-weight:bold;\">a</span><span >b</span>"},
      // A file that ends inside groups keeps what was read.
      {"{\\rtf1 a{\\b b", "<span >a</span><span  style=\"font-weight:bold;\">b</span>"},
      {"", ""},
      // Binary data after \\binN is passed over, braces included, in the body and
      // in skipped groups; a length past the end takes what remains.
      {"{\\rtf1 a\\bin3 }{xb}", "<span >ab</span>"},
      {"{\\rtf1 a{\\*\\objdata \\bin2 }}}b}", "<span >ab</span>"},
      {"{\\rtf1 a\\bin99999999999 }}}", "<span >a</span>"},
      {"{\\rtf1 a\\bin-5 b}", "<span >ab</span>"},
      // A "}" that closes no open group ends the reading.
      {"}a", ""},
      {"{\\rtf1 a}b", "<span >ab</span>"},
  };
  // Text after the last \par still counts, because Process calls FinishPara once Run is done. The
  // input is streamed out since all cases fail on this same line.
  for (const ParaCase& c : cases) EXPECT_EQ(MainTexts(c.Rtf), c.Want) << c.Rtf;
}

TEST(RTFProcessor, LeavingAHeaderFinishesItsParagraphWithTheEnclosingState) {
  auto p = Process("{\\rtf1 \\qc{\\header \\ql{\\b h}}x}");
  ASSERT_TRUE(p->HeaderDestination);
  ASSERT_EQ(p->HeaderDestination->Paras.size(), 1u);
  const TRTFPara& h = *p->HeaderDestination->Paras[0];
  EXPECT_EQ(httest::U8(h.Text), "<span  style=\"font-weight:bold;\">h</span>");
  ASSERT_TRUE(h.State);
  // The paragraph is closed only after the header group's state has been dropped, so it carries
  // the outer state: the main destination and \qc's centring instead of the header's own \ql. The
  // bold survives because it is already written into the span's text.
  EXPECT_EQ(h.State->Destination, p->MainDestination.get());
  EXPECT_EQ(httest::U8(h.State->ParaStyle.AsString()), "text-align:center;");
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >x</span>");
}

TEST(RTFProcessor, ParagraphsAfterPardAreMarked) {
  auto p = Process("{\\rtf1 \\pard\\brdrt\\brdrs\\brdrw30 a\\par b\\par\\pard c\\par}");
  std::string marks;
  // The mark belongs to one paragraph: a follows \pard, b follows only \par and gets "-", c has a
  // \pard of its own.
  for (const auto& para : p->MainDestination->Paras) marks += para->State->HasPard ? "P" : "-";
  EXPECT_EQ(marks, "P-P");
  // Width is in pixels and index 0 is the top edge: \brdrw30 is 30 twips, and at 15 twips to a
  // pixel that makes 2.
  EXPECT_EQ(p->MainDestination->Paras[0]->State->Borders.Width[0], 2);
  EXPECT_FALSE(p->PardFlag);
}

TEST(RTFProcessor, SectionHeadersAndFooters) {
  // Headers and footers share one running index in Sections, hence header0, footer1, header2. The
  // first footer joins the header's doc-section, but the second \headerf starts a new one.
  auto p = Process("{\\rtf1 {\\headerf a}{\\footerf b}{\\headerf c}x}");
  ASSERT_EQ(p->Sections.size(), 3u);
  EXPECT_EQ(httest::U8(p->Sections[0]->Name), "header0");
  EXPECT_EQ(httest::U8(p->Sections[1]->Name), "footer1");
  EXPECT_EQ(httest::U8(p->Sections[2]->Name), "header2");
  EXPECT_EQ(rtftest::Texts(*p->MainDestination),
            "<doc-section><header ref=\"header0\"/><footer ref=\"footer1\"/></doc-section>|"
            "<doc-section><header ref=\"header2\"/></doc-section>|<span >x</span>");
  EXPECT_EQ(rtftest::Texts(*p->Sections[1]), "<span >b</span>");
}

TEST(RTFProcessor, UnicodeSkipAndFontEndWithTheirGroupCodePageStays) {
  SetAnsiCodePage(1251);
  EXPECT_EQ(MainTexts("{\\rtf1\\uc1 {\\uc0 \\u1072?}\\u1073?}"), "<span >\xD0\xB0?\xD0\xB1</span>");
  // \lang 1032 (Greek) inside a group still decodes after it.
  EXPECT_EQ(MainTexts("{\\rtf1 {\\lang1032 \\'e1}\\'e1}"), "<span >\xCE\xB1\xCE\xB1</span>");
  // Font f0 has charset 161, code page 1253, where E1 is Greek alpha. Once the group ends, no font
  // is set and the same byte decodes through the process page 1251 set above, as U+0431.
  EXPECT_EQ(
      MainTexts("{\\rtf1{\\fonttbl{\\f0\\fcharset161 G;}{\\f1\\fcharset0 L;}}{\\f0 \\'e1}\\'e1}"),
      "<span  style=\"font-family:'G';\">\xCE\xB1</span><span >\xD0\xB1</span>");
  // LibreOffice writes a list item's bullet in a group of its symbol font: the item's
  // text and field instructions after it decode as before it.
  EXPECT_EQ(MainTexts("{\\rtf1{\\fonttbl{\\f3\\fcharset0 Serif;}{\\f5\\fcharset2 OpenSymbol;}}\\f3 "
                      "{\\listtext\\pard\\plain \\f5 \\u8226\\'95\\tab}tug.org"
                      "{\\field{\\*\\fldinst HYPERLINK \"http://x/\" }{\\fldrslt y}}}"),
            "<span  style=\"font-family:'OpenSymbol';\">\xE2\x80\xA2</span><span "
            "style=\"font-family: Arial\">\t</span><span  style=\"font-family:'Serif';\">tug.org</span>"
            "<a href=\"http://x/\"><span  style=\"font-family:'Serif';\">y</span></a>");
}

TEST(RTFProcessor, TextOnly) {
  rtftest::TPlainDocument doc;
  doc.SetTextOnly(true);
  // No spans and no escaping: "<" stays as it is, \line and an escaped line break both give "\n",
  // and an empty paragraph is an empty text instead of "&nbsp;".
  EXPECT_EQ(MainTexts("{\\rtf1 a<{\\b b}\\tab c\\line d\\\r\ne\\par\\par f}", &doc),
            "a<b\tc\nd\ne||f");
  EXPECT_EQ(MainTexts("{\\rtf1 \\bullet x}", &doc), "\xE2\x80\xA2x");
}

TEST(RTFProcessor, InfoSetsDocumentProperties) {
  rtftest::TPlainDocument doc;
  auto p = Process(
      "{\\rtf1{\\info{\\title Report}{\\author Editor}{\\keywords k1}"
      "{\\creatim\\yr2024}{\\*\\company C}}body}",
      &doc);
  EXPECT_EQ(httest::U8(doc.Title), "Report");
  EXPECT_EQ(httest::U8(doc.Author), "Editor");
  EXPECT_EQ(httest::U8(doc.Keywords), "k1");
  // Nothing from the info group leaks into the body, neither the creation date nor the ignorable
  // company group.
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >body</span>");
}

TEST(RTFProcessor, HtmlTagGoesIntoRawParagraphs) {
  auto p = Process("{\\rtf1 {\\*\\htmltag <p class=\"x\">}a\\par{\\*\\htmltag </p>}}");
  std::string raw;
  for (const auto& para : p->MainDestination->Paras) raw += para->Raw ? "R" : "-";
  EXPECT_EQ(raw, "R-R");
  // Each tag forms a paragraph of its own without needing a \par, and its text is copied
  // unescaped, while the "a" between them is rendered as usual.
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<p class=\"x\">|<span >a</span>|</p>");
}

TEST(RTFProcessor, DeepNestingIsPassedOver) {
  std::string rtf = "{\\rtf1 before ";
  rtf += std::string(2000, '{') + "deep" + std::string(2000, '}');
  rtf += " after}";
  auto p = Process(rtf);
  // The two blanks are the one before the nested groups and the one after them; only "deep" is
  // lost.
  EXPECT_EQ(rtftest::Texts(*p->MainDestination), "<span >before  after</span>");
  // Both counters must return to zero, which shows that the closing braces of the passed-over
  // groups were matched as well.
  EXPECT_EQ(p->GroupWordCount, 0);
  EXPECT_EQ(p->Stack.Count(), 0);
  // Nesting just within the limit still reaches the text.
  std::string within = "{\\rtf1 " + std::string(1000, '{') + "deep" + std::string(1000, '}') + "}";
  EXPECT_EQ(MainTexts(within), "<span >deep</span>");
}

TEST(RTFProcessor, NeedsTheControlWordTable) {
  int uses = 0;
  // Initialization is counted, so the table goes only after as many finalize calls as there were
  // inits. The loop counts them so that the same number can be restored below for the other tests
  // and the environment's TearDown.
  for (; RTFControlWordsReady(); ++uses) FinalizeRTFControlWords();
  // EXPECT rather than ASSERT, so that a failure here still reaches the loop that restores the
  // table.
  EXPECT_THROW(TRTFProcessor(TBytes{}, nullptr), EHtOfficeException);
  for (int i = 0; i < uses; ++i) InitRTFControlWords();
  EXPECT_TRUE(RTFControlWordsReady());
  EXPECT_NE(FindRTFControlWord(u"par"), nullptr);
  // The lookup is case-sensitive.
  EXPECT_EQ(FindRTFControlWord(u"Par"), nullptr);
  EXPECT_EQ(FindRTFControlWord(u"nosuchword"), nullptr);
}

}  // namespace

namespace {

TEST(RTFProcessor, HtcliTokensAndParagraphs) {
  const std::string path = httest::TempFile("cli.rtf", "{\\rtf1 {\\b a;}\\par\\qc b}");
  // Each line is the token kind's number and its text, with the parameter as a third column for
  // words only; -1 stands for a word written without a number, as in \b, while \rtf1 gives 1.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-tokens " + path)),
            "0\t{\n4\trtf\t1\n0\t{\n4\tb\t-1\n2\ta;\n1\t}\n4\tpar\t-1\n4\tqc\t-1\n2\tb\n1\t}\n");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-paras " + path)),
            "main\t0\tpara=\tchar=\tcp=0\ttext=<span  style=\"font-weight:bold;\">a;</span>\n"
            "main\t1\tpara=\tchar=\tcp=0\ttext=<span >b</span>\n");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("rtf-paras " + path + " --text")),
            "main\t0\tpara=\tchar=\tcp=0\ttext=a;\nmain\t1\tpara=\tchar=\tcp=0\ttext=b\n");
}

}  // namespace
