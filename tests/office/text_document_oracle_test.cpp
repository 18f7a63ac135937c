// The text and CSV readers against outside tools: text decoding against iconv, CSV
// cells against python3's csv module (on files python writes and files LibreOffice
// writes, with line breaks, quotes and separators in cells), and the HTML of the
// text, CSV and HTML converters through htcli against python3-html5lib (it must
// parse without an error).
#include <gtest/gtest.h>

#include "../test_util.h"
#include "office/text/html_container.h"
#include "office/text/text_document.h"
#include "core/encoding/codepage.h"

using namespace ht;

namespace {

// A text as python's json.dumps writes it (ASCII only).
std::string Json(StringView s) {
  static const char* hex = "0123456789abcdef";
  std::string o = "\"";
  for (Char c : s) {
    if (c == u'"' || c == u'\\') {
      o += '\\';
      o += char(c);
    } else if (c == u'\n') {
      o += "\\n";
    } else if (c == u'\r') {
      o += "\\r";
    } else if (c == u'\t') {
      o += "\\t";
    } else if (c >= 32 && c < 127) {
      o += char(c);
    } else {
      o += "\\u";
      for (int k = 12; k >= 0; k -= 4) o += hex[(c >> k) & 15];
    }
  }
  return o + "\"";
}

class TCellsDocument : public TCSVDocument {
 public:
  std::vector<std::vector<String>> Rows;

 protected:
  void BeginRow() override { Rows.emplace_back(); }
  void AddCell(StringView Value) override { Rows.back().emplace_back(Value); }
  void EndRow() override {}
};

// One line per row, cells as JSON strings with every non-ASCII character escaped,
// so that both sides spell any text one way. Rows lose their trailing empty cells
// and empty rows go: this reader writes no cell after a final separator and no row
// for a blank line, python's csv module does.
std::string Ours(const std::string& bytes) {
  TCellsDocument d;
  d.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  while (d.ReadRow()) {
  }
  std::string out;
  for (auto& row : d.Rows) {
    while (!row.empty() && row.back().empty()) row.pop_back();
    if (row.empty()) continue;
    std::string line;
    for (const String& c : row) {
      if (!line.empty()) line += ", ";
      line += Json(c);
    }
    out += "[" + line + "]\n";
  }
  return out;
}

std::string Python(const std::string& path, char sep, const std::string& encoding = "utf-8-sig") {
  const std::string script = httest::TempFile("cells.py", R"(import csv, json, sys
with open(sys.argv[1], newline='', encoding=sys.argv[3]) as f:
    for row in csv.reader(f, delimiter=sys.argv[2]):
        while row and row[-1] == '':
            row.pop()
        if row:
            print('[' + ', '.join(json.dumps(c) for c in row) + ']')
)");
  return httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path + " '" + sep +
                            "' " + encoding);
}

// Cells with separators, quotes, line breaks of both kinds, Cyrillic and blanks.
std::string WriteFixture(const std::string& name, int rows) {
  const std::string script = httest::TempFile("write.py", R"(import csv, sys
rows = int(sys.argv[2])
with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f, lineterminator='\r\n')
    w.writerow(['id', 'name', 'note', 'price'])
    for i in range(rows):
        note = ['plain', 'two\nlines', 'say "hi", then; go', 'crlf\r\ninside', '',
                ' spaced ', 'x' * (i % 300), 'товар №%d' % i][i % 8]
        w.writerow([str(i), 'Item %d, красный' % i, note, '%d.%02d' % (i, i % 100)])
)");
  const std::string path = httest::TempDir() + name;
  httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path + " " +
                     std::to_string(rows));
  return path;
}

// The file LibreOffice writes for a CSV file it reads, with separator Sep.
std::string LibreOffice(const std::string& source, const std::string& name, int sep) {
  const std::string dir = httest::TempDir() + "lo_" + name + "/";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(source, dir + name + ".csv");
  httest::RunCommand("cd " + dir + " && HOME=" + dir +
                     " soffice --headless --norestore -env:UserInstallation=file://" + dir +
                     "profile --infilter=CSV:44,34,76 --convert-to 'csv:Text - txt - csv "
                     "(StarCalc):" +
                     std::to_string(sep) + ",34,76,1' --outdir " + dir + "out " + dir + name +
                     ".csv >/dev/null 2>&1");
  return dir + "out/" + name + ".csv";
}

}  // namespace

TEST(TextDocumentOracle, DecodingEqualsIconv) {
  struct Case {
    std::string name, bytes, from;
  };
  // A multi-byte character across byte 512,000 and more after it.
  std::string utf8;
  while (utf8.size() < 511999) utf8 += "abc \xD0\x96\xD1\x83\xD0\xBA \xE2\x82\xAC\n";
  while (utf8.size() < 600000) utf8 += "\xF0\x9F\x98\x80 \xD0\xB6";
  std::string cp1251;
  for (int i = 0; i < 40000; ++i) cp1251 += "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! ";
  const Case cases[] = {{"utf8.txt", utf8, "UTF-8"}, {"ansi.txt", cp1251, "CP1251"}};
  for (const Case& c : cases) {
    const std::string path = httest::TempFile(c.name, c.bytes);
    const std::string want = httest::RunCommand("iconv -f " + c.from + " -t UTF-8 " + path);
    ASSERT_GT(want.size(), c.bytes.size() / 2) << "iconv failed";
    TTextDocument d;
    d.LoadfromBytes(TBytes(c.bytes.begin(), c.bytes.end()));
    EXPECT_TRUE(StringToUtf8(d.AsText({})) == want) << c.name;
  }
}

TEST(CSVDocumentOracle, CellsEqualPythonCsv) {
  const std::string small = WriteFixture("small.csv", 200);
  // More than three chunks: cells with line breaks lie across the chunk ends.
  const std::string large = WriteFixture("large.csv", 40000);
  ASSERT_GT(std::filesystem::file_size(large), 3u * 512000u);
  struct Fixture {
    std::string path;
    char sep;
  };
  std::vector<Fixture> fixtures = {{small, ','}, {large, ','}};
  const std::string loSemicolon = LibreOffice(small, "lo_semicolon", 59);
  const std::string loComma = LibreOffice(small, "lo_comma", 44);
  ASSERT_TRUE(std::filesystem::exists(loSemicolon)) << "soffice did not write " << loSemicolon;
  ASSERT_TRUE(std::filesystem::exists(loComma));
  fixtures.push_back({loSemicolon, ';'});
  fixtures.push_back({loComma, ','});
  for (const Fixture& f : fixtures) {
    const std::string bytes = httest::ReadFile(f.path);
    ASSERT_NE(bytes.find("two\nlines"), std::string::npos) << f.path;
    const std::string want = Python(f.path, f.sep);
    ASSERT_NE(want.find("\"id\""), std::string::npos) << f.path;
    EXPECT_TRUE(Ours(bytes) == want) << f.path;
    TCellsDocument d;
    d.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(d.Separator(), Char(f.sep)) << f.path;
  }
}

// A GBK file (the ANSI code page 936) whose 512,000th byte starts a character, as
// python3 writes it: the text is iconv's, the cells python3's csv module's (the
// chunk's end cut the character in two).
TEST(CSVDocumentOracle, DoubleByteCharacterAcrossTheChunkEnd) {
  const std::string script = httest::TempFile("gbk.py", R"(import sys
rows, size = [], 0
while True:
    row = '%d,商品 %d,"价格, 元",%d\r\n' % (len(rows), len(rows), len(rows) * 3)
    data = row.encode('gbk')
    if size + len(data) > 511990:
        break
    rows.append(data)
    size += len(data)
# Pad the next row so that its first Chinese character begins at byte 512,000.
pad = 511999 - size - len('x,'.encode('gbk'))
rows.append(('x,' + 'y' * pad + '中文,末尾\r\n').encode('gbk'))
rows.append('最后,一行\r\n'.encode('gbk'))
open(sys.argv[1], 'wb').write(b''.join(rows))
)");
  const std::string path = httest::TempDir() + "gbk.csv";
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " " + script + " " + path, &status);
  ASSERT_EQ(status, 0);
  const std::string bytes = httest::ReadFile(path);
  ASSERT_EQ(bytes.substr(511999, 2), "\xD6\xD0");  // 中, beginning at byte 512,000
  const int32_t page = AnsiCodePage();
  SetAnsiCodePage(936);
  const std::string cells = Ours(bytes);
  TTextDocument d;
  d.LoadfromBytes(TBytes(bytes.begin(), bytes.end()));
  const std::string text = StringToUtf8(d.AsText({}));
  SetAnsiCodePage(page);
  EXPECT_TRUE(cells == Python(path, ',', "gbk"));
  EXPECT_TRUE(text == httest::RunCommand("iconv -f GBK -t UTF-8 " + path));
  EXPECT_NE(text.find("\xE4\xB8\xAD\xE6\x96\x87,\xE6\x9C\xAB"), std::string::npos);  // 中文,末
}

TEST(TextDocumentOracle, HtmlParsesCleanly) {
  const std::string script = httest::TempFile("parse.py", R"(import html5lib, sys
p = html5lib.HTMLParser(strict=False)
p.parse(open(sys.argv[1], 'rb').read().decode('utf-8'))
bad = [e for e in p.errors if e[1] not in ('expected-doctype-but-got-start-tag',
                                         'expected-doctype-but-got-chars')]
print('errors', len(bad), bad[:3])
)");
  const std::string csv = WriteFixture("html.csv", 300);
  const std::string txt = httest::TempFile("html.txt", "a < b & c\n<script>x</script>\n\xD0\x96");
  // The container puts its style element before the markup, so a fragment is what
  // parses cleanly after it.
  const std::string htm =
      httest::TempFile("page.html", "<p>x &amp; y</p><table><tr><td>\xD0\x96</td></tr></table>");
  for (const auto& [path, type] : {std::pair{csv, "CSV"}, {txt, "TXT"}, {htm, "HTML"}}) {
    int status = 0;
    const std::string html =
        httest::RunCommand(httest::Htcli("convert " + path + " --type " + type), &status);
    ASSERT_EQ(status, 0) << path;
    const std::string out = httest::TempFile("out.html", html);
    EXPECT_EQ(httest::RunCommand(std::string(httest::Python()) + " " + script + " " + out),
              "errors 0 []\n")
        << type;
  }
}
