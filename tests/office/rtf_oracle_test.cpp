// The text of every paragraph the RTF processor reads from files LibreOffice writes
// (from ODT and DOCX documents in Russian, Greek, Japanese and Symbol-font text)
// against unrtf's text output and LibreOffice's own text export of the same RTF,
// whitespace normalised.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rtf_test_util.h"

using namespace ht;

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new rtftest::ControlWords);

// The x-symbol charset marks the face as a symbol font; style S below refers to it by name.
const char* kFontFaces =
    "<style:font-face style:name=\"Symbol\" svg:font-family=\"Symbol\" "
    "style:font-charset=\"x-symbol\"/>";
const char* kStyles =
    "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties "
    "fo:font-weight=\"bold\"/></style:style>"
    "<style:style style:name=\"I\" style:family=\"text\"><style:text-properties "
    "fo:font-style=\"italic\" style:text-underline-style=\"solid\"/></style:style>"
    "<style:style style:name=\"S\" style:family=\"text\"><style:text-properties "
    "style:font-name=\"Symbol\"/></style:style>"
    "<style:style style:name=\"C\" style:family=\"paragraph\"><style:paragraph-properties "
    "fo:text-align=\"center\" fo:margin-left=\"1cm\"/></style:style>";

// Name is the file stem at every stage, so "greek" becomes greek.fodt, odt/greek.odt,
// from_docx/greek.rtf and so on.
struct Fixture {
  const char* Name;
  const char* Body;  // text:p elements
};

// Besides the scripts, the texts cover braces and a backslash, which RTF must escape, an empty
// paragraph, a line break, a tab, half-width kana, and symbol characters given both as ASCII
// letters and as private-use codes. A new entry also changes the count expected at the end of the
// test.
const Fixture kFixtures[] = {
    {"russian",
     "<text:p>Съешь же ещё <text:span text:style-name=\"B\">этих мягких</text:span> "
     "французских <text:span text:style-name=\"I\">булок</text:span>, да выпей чаю.</text:p>"
     "<text:p text:style-name=\"C\">Ёлка — ёж; «кавычки», {скобки} и \\ черта.</text:p>"
     "<text:p/>"
     "<text:p>Строка<text:line-break/>вторая<text:tab/>после табуляции.</text:p>"},
    {"greek",
     "<text:p>Ξεσκεπάζω την <text:span text:style-name=\"B\">ψυχοφθόρα</text:span> "
     "βδελυγμία.</text:p><text:p>Καλημέρα κόσμε; αβγδ € 10 &amp; &lt;5&gt;.</text:p>"},
    {"japanese",
     "<text:p>いろはにほへと ちりぬるを</text:p>"
     "<text:p>日本語の<text:span text:style-name=\"B\">文章</text:span>です。半角ｶﾀｶﾅ。</text:p>"},
    {"symbol",
     "<text:p>Formula: <text:span text:style-name=\"S\">abg&#xF061;&#xF062;&#xF0B7;</text:span> "
     "end.</text:p><text:p><text:span text:style-name=\"S\">&#xF0E5;&#xF0A5;</text:span> "
     "and text</text:p>"},
};

// Whitespace runs become one blank; Symbol-font characters written in the private
// use area (U+F020..U+F0FF, as LibreOffice reads symbol-charset text) become the
// font codes they stand for, as the same text written in ASCII reads.
std::string Normalise(const std::string& text) {
  // Folding comes before the whitespace step so that U+F020 turns into a blank and merges with its
  // neighbours. U+F061 becomes 0x61, the letter a.
  String folded = Utf8ToString(text);
  for (Char& c : folded)
    if (c >= 0xF020 && c <= 0xF0FF) c = Char(c - 0xF000);
  return rtftest::NormaliseSpaces(httest::U8(folded));
}

// "&#N;" references (how the unrtf configuration below writes Unicode) as UTF-8.
std::string DecodeReferences(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "&#") == 0) {
      const size_t end = s.find(';', i);
      // An unterminated reference or one without digits, "&#;", fails this test and is copied
      // through unchanged, character by character.
      if (end != std::string::npos && end > i + 2) {
        const uint32_t cp = uint32_t(std::stoul(s.substr(i + 2, end - i - 2)));
        String u;
        // Characters above the basic plane need a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (cp > 0xFFFF) {
          u += Char(0xD800 + ((cp - 0x10000) >> 10));
          u += Char(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
          u += Char(cp);
        }
        out += httest::U8(u);
        // Stops on the semicolon; the loop's increment then steps past it.
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Text-only mode leaves plain text in the paragraphs, comparable with the other two readers. The
// document is declared before the processor that is given its address, so it is destroyed after
// it.
std::string OurText(const std::string& path) {
  const std::string bytes = httest::ReadFile(path);
  rtftest::TPlainDocument doc;
  doc.SetTextOnly(true);
  auto p = rtftest::Process(bytes, &doc);
  std::string text;
  for (const auto& para : p->MainDestination->Paras) text += httest::U8(para->Text) + "\n";
  return text;
}

TEST(RTFOracle, ParagraphTextsEqualUnrtfAndLibreOffice) {
  const std::string dir = httest::TempDir() + "rtf/";
  for (const char* sub : {"", "odt/", "docx/", "from_odt/", "from_docx/", "unrtf/", "txt/from_odt/",
                          "txt/from_docx/"})
    std::filesystem::create_directories(dir + sub);
  std::string fodts;
  for (const Fixture& f : kFixtures) {
    httest::TempFile(std::string("rtf/") + f.Name + ".fodt",
                     rtftest::FlatOdt(kFontFaces, kStyles, f.Body));
    fodts += " " + dir + f.Name + ".fodt";
  }
  const std::string office = rtftest::Soffice(dir);
  // The file list must begin with a blank, because it is appended straight after the output
  // directory; the loops that build the lists put one before each path. Output is discarded, so a
  // failed conversion first shows as a missing RTF file further down.
  auto convert = [&](const std::string& to, const std::string& out, const std::string& files) {
    httest::RunCommand(office + "--convert-to '" + to + "' --outdir " + dir + out + files +
                       " >/dev/null 2>&1");
  };
  // The conversions form a chain: flat ODT to ODT, ODT to DOCX, then RTF from each of the two.
  // Each step reads the files the one before it wrote, so the order is fixed.
  convert("odt", "odt/", fodts);
  std::string odts, docxs;
  for (const Fixture& f : kFixtures) odts += " " + dir + "odt/" + f.Name + ".odt";
  convert("docx:MS Word 2007 XML", "docx/", odts);
  for (const Fixture& f : kFixtures) docxs += " " + dir + "docx/" + f.Name + ".docx";
  convert("rtf", "from_odt/", odts);
  convert("rtf", "from_docx/", docxs);
  // LibreOffice's own reading of the RTF it wrote, into txt/from_odt/ and so on.
  for (const char* from : {"from_odt/", "from_docx/"}) {
    std::string rtfs;
    for (const Fixture& f : kFixtures) rtfs += " " + dir + from + f.Name + ".rtf";
    convert("txt:Text (encoded):UTF8,LF", std::string("txt/") + from, rtfs);
  }

  // unrtf's text output, with Unicode characters written as references.
  const std::string conf = dir + "unrtf/";
  httest::RunCommand("cp /usr/share/unrtf/*.charmap /usr/share/unrtf/text.conf " + conf);
  // Replaces the copied configuration with itself plus one setting. The old content is read while
  // the arguments are evaluated, before the file is overwritten.
  httest::TempFile("rtf/unrtf/text.conf",
                   httest::ReadFile(conf + "text.conf") + "unisymbol_print\n\t&#%;\n");

  int compared = 0;
  for (const char* from : {"from_odt/", "from_docx/"}) {
    for (const Fixture& f : kFixtures) {
      const std::string rtf = dir + from + f.Name + ".rtf";
      ASSERT_TRUE(std::filesystem::exists(rtf)) << rtf;
      const std::string ours = Normalise(OurText(rtf));
      std::string unrtf = httest::RunCommand("unrtf -P " + conf + " --text " + rtf);
      // unrtf prints a preamble closed by a dashed line. The 18 skipped below are its 17 dashes
      // and the newline.
      const size_t body = unrtf.find("-----------------\n");
      ASSERT_NE(body, std::string::npos) << unrtf;
      // References are decoded first, since the private-use folding works on characters and would
      // not see "&#61537;".
      unrtf = Normalise(DecodeReferences(unrtf.substr(body + 18)));
      const std::string txt = rtftest::ReadText(dir + "txt/" + from + f.Name + ".txt");
      // Without this, three empty texts would agree and pass.
      EXPECT_FALSE(ours.empty()) << rtf;
      EXPECT_EQ(ours, unrtf) << rtf;
      EXPECT_EQ(ours, Normalise(txt)) << rtf;
      ++compared;
    }
  }
  // Two sources times four fixtures; a shortened loop cannot pass unnoticed.
  EXPECT_EQ(compared, 8);
}

}  // namespace
