/*
 * Checks how plain text, CSV and HTML bytes become text, cells and markup. Inputs are byte strings
 * built in memory and loaded for the most part through LoadfromBytes; results are compared with
 * literals or with Utf8ToString and DecodeCodePage run over the whole input. Many tests lay a
 * character, a surrogate pair or a quoted cell across byte 512,000, where the first chunk ends.
 * Expected ANSI results rest on code page 1251, so a test that sets another page has to put it
 * back.
 */
#include "office/text/text_document.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/encoding/codepage.h"
#include "office/text/html_container.h"
#include "office/office_converters.h"
#include "test_util.h"

using namespace ht;

namespace {

TBytes Bytes(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

template <class D>
String HtmlOf(const std::string& s) {
  D d;
  d.LoadfromBytes(Bytes(s));
  return d.AsHTML();
}

String TextOf(const std::string& s) {
  TTextDocument d;
  d.LoadfromBytes(Bytes(s));
  return d.AsText({});
}

// The cells of a CSV text, row by row.
class TCellsDocument : public TCSVDocument {
 public:
  std::vector<std::vector<String>> Rows;

 protected:
  // AddCell writes to Rows.back(), which is undefined on an empty vector, so a row has to be
  // opened before its first cell.
  void BeginRow() override { Rows.emplace_back(); }
  void AddCell(StringView Value) override { Rows.back().emplace_back(Value); }
  void EndRow() override {}
};

std::vector<std::vector<String>> Cells(const std::string& s, Char* Separator = nullptr) {
  TCellsDocument d;
  d.LoadfromBytes(Bytes(s));
  while (d.ReadRow()) {
  }
  if (Separator) *Separator = d.Separator();
  return d.Rows;
}

size_t CountOf(StringView s, StringView what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != StringView::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Char is a UTF-16 unit, so a character beyond U+FFFF arrives as two units and each is split on
// its own, low byte first: Ж (0x0416) becomes 16 04.
std::string Utf16LE(StringView s, bool Mark) {
  std::string b = Mark ? "\xFF\xFE" : "";
  for (Char c : s) {
    b += char(c & 0xFF);
    b += char(c >> 8);
  }
  return b;
}

std::string Utf16BE(StringView s) {
  std::string b = "\xFE\xFF";
  for (Char c : s) {
    b += char(c >> 8);
    b += char(c & 0xFF);
  }
  return b;
}

// Where two long texts first differ, for a short failure message.
std::string Diff(StringView a, StringView b) {
  // Callers compare the result with an empty string. The index counts UTF-16 units, and when one
  // text is a prefix of the other it is the shorter size: "abc" against "ab" gives "sizes 3/2,
  // first at 2".
  if (a == b) return {};
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first at " +
         std::to_string(i);
}

}  // namespace

// --- plain text -----------------------------------------------------------------------

TEST(TextDocument, DecodingRules) {
  ASSERT_EQ(AnsiCodePage(), 1251);
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in 1251
  // The mark is a literal of its own because a hex escape would swallow the c, a and f that follow
  // it. In the broken case one bad sequence sends the whole text to the ANSI page: C3 A9 is valid
  // UTF-8 for é, yet comes out as Г and ©.
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {"plain ascii", u"plain ascii"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       u"café"},                                              // mark, no mark in the text
      {"caf\xC3\xA9 \xD0\x96", u"café Ж"},                    // passes the sniff
      {cp1251, u"Привет"},                                    // fails it: the ANSI page
      {"\xC3\xA9 then \xD0x", u"\u0413\u00a9 then \u0420x"},  // a broken sequence: ANSI
      {Utf16LE(u"Жук\U0001F600", true), u"Жук\U0001F600"},
      {Utf16BE(u"Жук"), u"Жук"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.bytes), c.text) << c.bytes;
}

TEST(TextDocument, HtmlIsOnePreWrappedBlockBuiltOnce) {
  TTextDocument d;
  d.LoadfromBytes(Bytes("a < b &\n  c\u00a0"));
  const String h = d.AsHTML();
  EXPECT_EQ(h,
            u"<div class=\"part docbody\" style=\"white-space: pre-wrap\">a &lt; b &amp;\n  "
            u"c&nbsp;</div>");
  EXPECT_EQ(d.AsHTML(), h);
  EXPECT_EQ(HtmlOf<TTextDocument>(""),
            u"<div class=\"part docbody\" style=\"white-space: pre-wrap\"></div>");
  EXPECT_EQ(d.CSS(),
            u"a {text-decoration: none; color: inherit} a:link:hover "
            u"{text-decoration:underline} .cres {color:navy;font-weight:bold} .cstr "
            u"{color:blue} .ccom {color:green;font-weight:italic}");
  EXPECT_TRUE(TTextDocument::Class().SupportsTextOnly);
  EXPECT_FALSE(TTextDocument::Class().PagedMedia);
  EXPECT_TRUE(TTextDocument::Class().HTMLBased);
}

TEST(TextDocument, ChunksNeverSplitACharacter) {
  // A two-, three- and four-byte character across the first chunk's end, and a
  // character right at the end of the file.
  // The first chunk is plain ASCII but for the character across its end, or holds a
  // Cyrillic letter too (a four-byte sequence alone does not pass the UTF-8 sniff).
  for (const std::string ch : {"\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    // The offset of the character's first byte: a four-byte character at 511997 leaves one byte
    // for the next chunk, a two-byte one is cut only at 511999, and at 512000 the character lies
    // wholly in the next chunk.
    for (size_t before = 511997; before <= 512000; ++before) {
      std::string bytes = ch.size() == 4 ? "\xD0\x96" : "";
      bytes += std::string(before - bytes.size(), 'a');
      bytes += ch;
      bytes += std::string(600000 - bytes.size() - ch.size(), 'b');
      bytes += ch;
      EXPECT_EQ(Diff(TextOf(bytes), Utf8ToString(bytes)), "") << before << " " << ch.size();
    }
  }
}

TEST(TextDocument, DoubleByteCodePagesKeepACharacterWhole) {
  // Puts the page back when the test ends, also when an ASSERT leaves it early; the tests that
  // expect 1251 would fail otherwise.
  struct Restore {
    int32_t Page = AnsiCodePage();
    ~Restore() { SetAnsiCodePage(Page); }
  } restore;
  // A character whose lead byte is the chunk's last byte, in the ANSI page and named.
  const struct {
    int32_t Page;
    std::string Char;
  } cases[] = {{936, "\xD6\xD0"}, {950, "\xA4\xA4"}, {932, "\x93\xFA"}, {949, "\xC7\xD1"},
               {54936, "\x81\x30\x81\x30"}};
  for (const auto& c : cases) {
    SetAnsiCodePage(c.Page);
    for (size_t before = 511996; before <= 512000; ++before) {
      // The leading character keeps the first chunk from being plain ASCII, so the choice of
      // encoding does not wait for the character at the cut.
      std::string bytes = c.Char;
      bytes += std::string(before - bytes.size(), 'a');
      while (bytes.size() < 600000) bytes += c.Char + "b";
      EXPECT_EQ(Diff(TextOf(bytes), DecodeCodePage(bytes, c.Page)), "") << c.Page << " " << before;
    }
  }
  // The cells of a CSV file likewise.
  SetAnsiCodePage(936);
  std::string csv = "\xD6\xD0;x\r\n";
  while (csv.size() < 511999) csv += "a;b\r\n";
  // The loop stops at 512,001 bytes: 6 for the first row and 5 for each of the others. Dropping
  // two removes the last line break, so 中 starts on the chunk's last byte and joins the open cell
  // b.
  csv.resize(511999, 'a');
  csv += "\xD6\xD0;\xCE\xC4\r\nc;d\r\n";
  ASSERT_EQ(csv.substr(511990, 9), "\na;b\r\na;b");
  const auto rows = Cells(csv);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], (std::vector<String>{u"a", u"b\u4E2D", u"\u6587"}));
}

// ASCII reads the same in UTF-8 and in the ANSI page, so the 700,000 letters settle nothing and
// the second chunk chooses. The same word follows once in UTF-8 and once in 1251.
TEST(TextDocument, PlainAsciiChunksLeaveTheDecisionToLaterOnes) {
  const std::string ascii(700000, 'a');
  EXPECT_EQ(Diff(TextOf(ascii + "\xD0\x96\xD1\x83\xD0\xBA"), Utf8ToString(ascii) + u"Жук"), "");
  EXPECT_EQ(Diff(TextOf(ascii + "\xC6\xF3\xEA"), Utf8ToString(ascii) + u"Жук"), "");
}

TEST(TextDocument, Utf16PairAcrossTheChunkDecodesWhole) {
  // With the mark, units start at byte 2: unit 255998 ends at byte 511999.
  for (size_t units = 255996; units <= 255999; ++units) {
    // With 255998 units in front, the first half of the pair is the chunk's last unit and the
    // second half opens the next chunk. With 255997 the pair ends exactly at the chunk's end.
    String text(units, u'a');
    text += u"\U0001F600";
    text += String(3000, u'z');
    text += u"\U0001F600";
    EXPECT_EQ(Diff(TextOf(Utf16LE(text, true)), text), "") << units;
    EXPECT_EQ(Diff(TextOf(Utf16BE(text)), text), "") << units;
  }
}

TEST(TextDocument, ReadsFromTheStreamPosition) {
  InitOfficeConverters();
  std::istringstream in("skipHello\xC3\xA9");
  in.seekg(4);
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  auto conv = THtDocumentConverter::GetConverter(u"TXT");
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->ConvertStreamtoText(in, {}, {}), u"Helloé");
  std::istringstream in2("x");
  EXPECT_NE(conv->ConvertStream(in2, {}).find(u"<style>a {text-decoration"), String::npos);
  THtDocumentConverter::UnRegisterImageConverter();
  FinalizeOfficeConverters();
}

TEST(TextDocument, MarkedFileIsReadAsTheFormatItsExtensionNames) {
  // Spreadsheet programs save CSV with a UTF-8 mark: the content alone says "TXT".
  InitOfficeConverters();
  THtDocumentConverter::RegisterImageConverter(std::make_shared<IHtImageConverter>());
  std::string body = "\xEF\xBB\xBFname;price\n";
  while (body.size() < 600)
    body += "\xD0\xA4\xD1\x83\xD1\x82\xD0\xB1\xD0\xBE\xD0\xBB\xD0\xBA\xD0\xB0;100\n";
  // The extension settles the format whatever its case; xyz names none, so the content decides and
  // gives text without a table.
  struct Case {
    const char* name;
    bool table;
  } cases[] = {
      {"goods.csv", true}, {"goods.CSV", true}, {"goods.txt", false}, {"goods.xyz", false}};
  for (const Case& c : cases) {
    const std::string path = httest::TempFile(c.name, body);
    EXPECT_EQ(THtDocumentConverter::FiletoHTML(Utf8ToString(path)).find(u"<table") != String::npos,
              c.table)
        << c.name;
  }
  THtDocumentConverter::UnRegisterImageConverter();
  FinalizeOfficeConverters();
}

// --- CSV ------------------------------------------------------------------------------

TEST(CSVDocument, Separator) {
  // The first line with a separator outside quotes decides by the higher count, and a tie goes to
  // the comma: a;b;c,d has two semicolons against one comma. A line break inside quotes does not
  // end that line, a tab is no candidate, and a text without separators gives the comma.
  struct Case {
    const char* text;
    Char sep;
  } cases[] = {
      {"a;b;c,d\n1,2", u';'},  {"a;b,c\n", u','},
      {"\"x,y,z\";a\n", u';'}, {"title\nhead\na;b\n", u';'},
      {"a,b\n;;;;", u','},     {"", u','},
      {"a\tb;c", u';'},        {"\"a\nb,c,d\";e;f", u';'},
  };
  for (const Case& c : cases) {
    Char sep = 0;
    Cells(c.text, &sep);
    EXPECT_EQ(sep, c.sep) << c.text;
  }
}

TEST(CSVDocument, Cells) {
  using R = std::vector<std::vector<String>>;
  // A separator at a line's end adds no cell, while one at the start or doubled gives an empty
  // cell. Text after a closing quote becomes a cell of its own ("ab"cd gives ab and cd), blank
  // lines give no row, and an unclosed quote runs to the end of the text. A lone pair of quotes
  // still makes a row with one empty cell.
  struct Case {
    const char* text;
    R rows;
  } cases[] = {
      {"a,,b", {{u"a", u"", u"b"}}},
      {",a", {{u"", u"a"}}},
      {"a,\nb", {{u"a"}, {u"b"}}},
      {"\"a\"\"b\",c", {{u"a\"b", u"c"}}},
      {"\"ab\"cd,e", {{u"ab", u"cd", u"e"}}},
      {"a,b\n\n\r\nc,d\r\n", {{u"a", u"b"}, {u"c", u"d"}}},
      {"a\tb,c", {{u"a\tb", u"c"}}},
      {"\"line\none\",x\ny", {{u"line\none", u"x"}, {u"y"}}},
      {"\"a,\r\nb\"\"\n\",z", {{u"a,\r\nb\"\n", u"z"}}},
      {"a,\"never closed\nb,c", {{u"a", u"never closed\nb,c"}}},
      {"\"\"", {{u""}}},
      {"a;\"b;c\";d", {{u"a", u"b;c", u"d"}}},
      {"x,\"\"\"\"", {{u"x", u"\""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cells(c.text), c.rows) << c.text;
}

TEST(CSVDocument, TablesOfAThousandRows) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += std::to_string(i) + ",<b>&\n";
  const String h = HtmlOf<TCSVDocument>(text);
  const String style =
      u"<style>.csv {border-collapse:collapse} .csv td {padding: 3px; border: solid #eee "
      u"1px}</style><div class=\"part docbody\">";
  ASSERT_EQ(h.substr(0, style.size()), style);
  EXPECT_EQ(CountOf(h, u"<table class=\"csv\">"), 3u);
  EXPECT_EQ(CountOf(h, u"</table>"), 3u);
  size_t from = 0;
  for (size_t want : {1000u, 1000u, 500u}) {
    const size_t open = h.find(u"<table class=\"csv\">", from);
    const size_t close = h.find(u"</table>", open);
    ASSERT_NE(close, String::npos);
    EXPECT_EQ(CountOf(StringView(h).substr(open, close - open), u"<tr>"), want);
    from = close;
  }
  EXPECT_NE(h.find(u"<tr><td>0</td><td>&lt;b&gt;&amp;</td></tr>"), String::npos);
  EXPECT_EQ(h.substr(h.size() - 14), u"</table></div>");
  EXPECT_EQ(HtmlOf<TCSVDocument>(""),
            u"<style>.csv {border-collapse:collapse} .csv td {padding: 3px; border: solid "
            u"#eee 1px}</style><div class=\"part docbody\"></div>");
}

TEST(CSVDocument, RowsAndCellsAcrossChunks) {
  // Quoted cells with line breaks and doubled quotes lie across every chunk end.
  std::string text;
  std::vector<std::vector<String>> want;
  // The text outgrows three chunks of 512,000 bytes, and the i % 97 filler letters vary the row
  // length, so the chunk ends fall at different places in a row.
  for (int i = 0; text.size() < 1600000; ++i) {
    const std::string a = "r" + std::to_string(i);
    const std::string b = "line\none \"\"quoted\"\" \xD0\x96" + std::string(size_t(i % 97), 'x');
    text += a + ";\"" + b + "\";" + std::to_string(i * 7) + "\r\n";
    std::string bv = b;
    for (size_t p; (p = bv.find("\"\"")) != std::string::npos;) bv.erase(p, 1);
    want.push_back({Utf8ToString(a), Utf8ToString(bv), Utf8ToString(std::to_string(i * 7))});
  }
  EXPECT_EQ(Cells(text), want);
}

TEST(CSVDocument, LongCellsAndRowsAreCut) {
  // A cell past the limit loses its tail, but reading goes on at the next separator, so b and c
  // keep their columns. A row with 100 cells too many is cut likewise, and last still starts its
  // own row.
  std::string text = "a," + std::string(TCSVDocument::kMaxCellLength + 5000, 'x') + ",b\n";
  text += "\"" + std::string(TCSVDocument::kMaxCellLength + 10, 'q') + "\",c\n";
  for (int i = 0; i < TCSVDocument::kMaxRowCells + 100; ++i) text += "y,";
  text += "\nlast";
  const auto rows = Cells(text);
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][1].size(), TCSVDocument::kMaxCellLength);
  EXPECT_EQ(rows[0][2], u"b");
  EXPECT_EQ(rows[1][0].size(), TCSVDocument::kMaxCellLength);
  EXPECT_EQ(rows[1][1], u"c");
  EXPECT_EQ(rows[2].size(), size_t(TCSVDocument::kMaxRowCells));
  EXPECT_EQ(rows[3], std::vector<String>{u"last"});
}

// --- HTML -------------------------------------------------------------------------------

TEST(HTMLContainer, Decoding) {
  // Without a mark, the charset named in a meta element is used: E9 is é in windows-1252 but would
  // be й in 1251. With neither, valid UTF-8 is taken as such and a lone C6 falls back to the ANSI
  // page.
  struct Case {
    std::string bytes;
    String html;
  } cases[] = {
      {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", u"<p>café</p>"},
      {Utf16LE(u"<p>Жук</p>", true), u"<p>Жук</p>"},
      {Utf16BE(u"<p>Жук</p>"), u"<p>Жук</p>"},
      {"<meta charset=\"windows-1252\"><p>\xE9</p>", u"<meta charset=\"windows-1252\"><p>é</p>"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\xC6",
       u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">Ж"},
      {"<meta charset=\"utf-8\"><p>\xD0\x96</p>", u"<meta charset=\"utf-8\"><p>Ж</p>"},
      {"<p>\xD0\x96</p>", u"<p>Ж</p>"},
      {"<p>\xC6</p>", u"<p>Ж</p>"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlOf<THTMLContainer>(c.bytes), c.html) << c.bytes;
}

TEST(HTMLContainer, FullHTMLPutsTheStyleFirst) {
  THTMLContainer d;
  d.LoadfromBytes(Bytes("<html><body><b>x</b></body></html>"));
  EXPECT_EQ(d.FullHTML(),
            u"<style>body {background: white}</style><html><body><b>x</b></body></html>");
  EXPECT_EQ(d.AsText({}), u"x");
  EXPECT_FALSE(THTMLContainer::Class().PagedMedia);
  EXPECT_TRUE(THTMLContainer::Class().HTMLBased);
}
