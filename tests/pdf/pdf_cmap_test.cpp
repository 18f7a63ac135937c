// ToUnicode CMaps and encoding maps: parsing CMap programs, decoding shown
// strings through them, Differences over a base encoding, and writing a map
// back as a ToUnicode program.
#include <gtest/gtest.h>

#include "pdf/content/pdf_cmap.h"
#include "pdf/content/pdf_fonts.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/writer/pdf_cmap_writer.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::U8;

namespace {

std::string Program(const std::string& Body, const std::string& Space = "<0000> <FFFF>") {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange " +
         Space + " endcodespacerange " + Body + " endcmap end end";
}

// The text of codes (two bytes each) decoded through a map.
std::u16string Decode(const THtCMap& Map, const std::string& Bytes, int CodeBytes = 2,
                      bool Ligatures = true) {
  TPDFLine line;
  TPDFCMap::DecodeToLine(Map, Bytes, line, CodeBytes, Ligatures);
  return line.Chars();
}

std::string Written(const THtCMap& Map) {
  std::string out;
  THtPDFWriter w(out);
  WriteToUnicodeCMap(Map, w);
  return out;
}

}  // namespace

TEST(PDFCMap, CodeSpace) {
  EXPECT_EQ(TPDFCMap::Parse(Program("", "<00> <FF>"))->CodeSpaceBytes, 1);
  EXPECT_EQ(TPDFCMap::Parse(Program("", "<0000> <FFFF>"))->CodeSpaceBytes, 2);
  // Only the first range counts.
  EXPECT_EQ(TPDFCMap::Parse("2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange")
                ->CodeSpaceBytes,
            1);
}

TEST(PDFCMap, BfChar) {
  struct Case {
    const char* Body;
    std::string Bytes;
    std::u16string Text;
  } cases[] = {
      {"1 beginbfchar <0003> <0020> endbfchar", std::string("\0\3", 2), u" "},
      // f and i in one clean string: a two-character text; with a blank: i alone.
      {"1 beginbfchar <0005> <00660069> endbfchar", std::string("\0\5", 2), u"fi"},
      {"1 beginbfchar <0005> <0066 0069> endbfchar", std::string("\0\5", 2), u"i"},
      // A surrogate pair is one supplementary character, two units in the line.
      {"1 beginbfchar <0007> <D835DC00> endbfchar", std::string("\0\7", 2), u"\U0001D400"},
      // U+FFFD alone adds nothing (the code then stands for itself).
      {"1 beginbfchar <0041> <FFFD> endbfchar", std::string("\0A", 2), u"A"},
      {"1 beginbfchar <0041> /space endbfchar", std::string("\0A", 2), u"A"},
      {"1 beginbfchar <01> <41> endbfchar", std::string("\0\1", 2), u"A"},
      {"2 beginbfchar <0001> <0041> endbfchar", std::string("\0\1", 2), u"A"},
      {"1 beginbfrange <0010> <0012> [<0041> <0042> <0043>] endbfrange",
       std::string("\0\x10\0\x11\0\x12", 6), u"ABC"},
      {"1 beginbfrange <0020> <007E> <0020> endbfrange", std::string("\0A\0~", 4), u"A~"},
      {"1 beginbfrange <0001> <0002> [<00660069> <D835DC01>] endbfrange",
       std::string("\0\1\0\2", 4), u"fi\U0001D401"},
      {"1 begincidrange <0000> <00FF> 100 endcidrange", std::string("\0\2", 2), u"f"},
      // U+FFFD alone and values past Unicode map nothing; a one-character text is
      // that character.
      {"1 beginbfrange <0041> <0041> <FFFD> endbfrange", std::string("\0A", 2), u"A"},
      {"1 beginbfrange <0041> <0043> [<FFFD> <0062> <D8D830>] endbfrange",
       std::string("\0A\0B\0C", 6), u"AbC"},
      {"1 beginbfchar <0041> <D835DC00 x> endbfchar", std::string("\0A", 2), u"\U0001D400"},
      // Malformed and cut-short sections end quietly.
      {"1 beginbfrange <0001> endbfrange", std::string("\0A", 2), u"A"},
      {"1 beginbfrange <0001> <0003> [<0041>", std::string("\0\1", 2), u"A"},
      {"usecmap 1 beginnotdefrange <00> <1F> 1 endnotdefrange", std::string("\0A", 2), u"A"},
  };
  for (const Case& c : cases) {
    auto map = TPDFCMap::Parse(Program(c.Body));
    EXPECT_EQ(Decode(*map, c.Bytes), c.Text) << c.Body;
  }
  auto ranges = TPDFCMap::Parse(Program("1 beginbfrange <0010> <0012> [<0041> <0042> <0043>] endbfrange"));
  EXPECT_EQ(ranges->Count(), 3);
  auto one = TPDFCMap::Parse(Program("1 beginbfrange <0020> <007E> <0020> endbfrange"));
  EXPECT_EQ(one->Count(), 1);
  // Ligatures off: the record's value.
  auto fi = TPDFCMap::Parse(Program("1 beginbfchar <0005> <00660069> endbfchar"));
  EXPECT_EQ(Decode(*fi, std::string("\0\5", 2), 2, false), u"i");
}

TEST(PDFCMap, DecodeToLine) {
  auto map = TPDFCMap::Parse(Program("1 beginbfchar <41> <0062> endbfchar", "<00> <FF>"));
  map->CIDShift = 0xE000;
  TPDFLine line;
  TPDFCMap::DecodeToLine(*map, "AB", line, 1, true);
  EXPECT_EQ(line.Chars(), u"b\uE042");
  ASSERT_EQ(line.CodeCount, 2);
  EXPECT_EQ(line.Codes[0], 'A');
  EXPECT_EQ(line.Codes[1], 'B');
  // An odd last byte of a two-byte string is a code of its own; lines append.
  TPDFCMap::DecodeToLine(*map, std::string("\0A\x41", 3), line, 2, true);
  EXPECT_EQ(line.CodeCount, 4);
  EXPECT_EQ(line.Codes[3], 0x41);
  EXPECT_EQ(line.Chars(), u"b\uE042bb");
  for (int i = 0; i < line.CharCount; ++i) EXPECT_EQ(line.Ints[size_t(i)], 0);
}

TEST(PDFCMap, StreamMapIsParsedOnce) {
  TPDFDocument doc;
  doc.LoadFromBytes(pdftest::PagesFile(
      {"/MediaBox [0 0 10 10]"},
      {{9, pdftest::Stream("", Program("1 beginbfchar <0003> <0020> endbfchar"))}}));
  auto* s = dynamic_cast<TPDFStreamObject*>(ResolvePDFObject(doc.GetObject(9)));
  ASSERT_NE(s, nullptr);
  TPDFCMap* a = StreamCMap(*s);
  EXPECT_EQ(StreamCMap(*s), a);
  EXPECT_EQ(a->Count(), 1);
}

TEST(PDFCMap, Differences) {
  TPDFDocument doc;
  auto enc = doc.ReadText("<< /BaseEncoding /WinAnsiEncoding /Differences [32 /space /exclam 65 /A /B 70 /g123 /.notdef /f_i null /uni0416] >>");
  auto* d = dynamic_cast<TPDFDictionary*>(enc.get());
  ASSERT_NE(d, nullptr);
  TPDFEncodingFont font;
  font.LastChar = 255;
  auto map = CreateEncodingMap(d, font);
  EXPECT_EQ(map->EncodingKind, 2);
  struct Case {
    uint32_t Code;
    uint32_t Value;
  } cases[] = {{32, 32}, {33, 33}, {65, 65}, {66, 66}, {70, 70}, {71, 0}, {74, 0x416}, {0xE9, 0xE9}};
  for (const Case& c : cases) EXPECT_EQ(map->Decode(c.Code), c.Value) << c.Code;
  const THtCMapRec* fi = map->Find(72);
  ASSERT_NE(fi, nullptr);
  EXPECT_EQ(fi->Ligature, u"fi");
  EXPECT_EQ(fi->Name, u"f_i");
  // A second code for a character another code has under another glyph name gets
  // a private value above the font's codes.
  auto twice = doc.ReadText("<< /BaseEncoding /WinAnsiEncoding /Differences [66 /A] >>");
  auto m2 = CreateEncodingMap(dynamic_cast<TPDFDictionary*>(twice.get()), font);
  EXPECT_EQ(m2->Decode(66), 65u);  // same glyph name as code 65: shares the character
  auto other = doc.ReadText("<< /BaseEncoding /MacRomanEncoding /Differences [66 /Adieresis] >>");
  TPDFEncodingFont embedded = font;
  embedded.HasProgram = true;
  EXPECT_EQ(CreateEncodingMap(dynamic_cast<TPDFDictionary*>(other.get()), font)->Decode(66), 0xC4u);
  auto m3 = CreateEncodingMap(dynamic_cast<TPDFDictionary*>(other.get()), embedded);
  EXPECT_EQ(m3->EncodingKind, 3);
  EXPECT_EQ(m3->Decode(66), 256u);  // 0x80 holds Adieresis in MacRoman; the program may differ
  // A Type 1 program keeps only the base codes whose glyphs it has.
  TPDFEncodingFont t1;
  t1.LastChar = 255;
  t1.IsType1 = true;
  t1.HasProgram = true;
  t1.FindGlyph = [](StringView Name) { return Name == u"A" ? 1 : -1; };
  auto m4 = CreateEncodingMap(dynamic_cast<TPDFDictionary*>(
                                 doc.ReadText("<< /BaseEncoding /WinAnsiEncoding >>").get()),
                             t1);
  EXPECT_EQ(m4->Count(), 1);
  EXPECT_EQ(m4->Decode(65), 65u);
}

TEST(PDFCMap, Write) {
  THtCMap map;
  map.AddRec(3, 5, 0x41, {}, {});
  map.AddRec(16, 16, 0x61, {}, {});
  const std::string s = Written(map);
  EXPECT_NE(s.find("1 beginbfrange <0003><0005><0041>endbfrange "), std::string::npos) << s;
  EXPECT_NE(s.find("1 beginbfchar <0010><0061>endbfchar "), std::string::npos) << s;
  // Read back equal.
  auto back = TPDFCMap::Parse(s);
  EXPECT_EQ(back->CodeSpaceBytes, 2);
  EXPECT_EQ(Decode(*back, std::string("\0\3\0\5\0\x10", 6)), u"ACa");
}

TEST(PDFCMap, WriteSplitsBlocksAndKeepsTexts) {
  THtCMap map;
  for (uint32_t c = 0; c < 250; ++c) map.AddRec(c, c, int32_t(0x4E00 + c), {}, {});
  map.AddRec(300, 300, 0, u"ffi", {});
  map.AddRec(301, 301, 0x1D400, {}, {});
  for (uint32_t c = 0; c < 120; ++c) map.AddRec(1000 + 2 * c, 1001 + 2 * c, 0x100, {}, {});
  const std::string s = Written(map);
  EXPECT_NE(s.find("100 beginbfchar "), std::string::npos);
  EXPECT_NE(s.find("52 beginbfchar "), std::string::npos);
  EXPECT_NE(s.find("100 beginbfrange "), std::string::npos);
  EXPECT_NE(s.find("20 beginbfrange "), std::string::npos);
  EXPECT_NE(s.find("<012C><006600660069>"), std::string::npos);
  EXPECT_NE(s.find("<012D><D835DC00>"), std::string::npos);
  auto back = TPDFCMap::Parse(s);
  EXPECT_EQ(Decode(*back, std::string("\0\0\0\xF9\x01\x2C\x01\x2D\x03\xE9", 10)),
            u"\u4E00\u4EF9ffi\U0001D400\u0101");
}
