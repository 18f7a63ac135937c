// Reports judged by outside tools:
//  - the label template rendered by "htcli report": both symbols, drawn by
//    rsvg-convert, scan with zbarimg, and the page parses with python3-html5lib;
//  - a data packet written from a CSV fixture is well-formed for xmllint, has the
//    packet's shape, and its rows are what sqlite3 reads from the same CSV.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "report_fake_dataset.h"
#include "reports/document/report_adapter.h"
#include "test_util.h"

using namespace ht;
using httest::RunCommand;
using httest::U8;

namespace {

// Sends the report code's output through programs that share no code with it, and compares what
// they read with what went in. The label test renders a page with the command-line tool, cuts out
// its svgs, draws and scans them, then parses the page. The packet test loads one CSV twice,
// through ReadCsv into a FakeDataSet and through sqlite3, and compares the packet's rows with
// sqlite3's. Arguments that may hold spaces or quotes go through Quote, and tool output loses its
// final line breaks in Trim.
std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Every inline svg of a page, in order.
std::vector<std::string> Svgs(const std::string& html) {
  std::vector<std::string> out;
  for (size_t p = 0; (p = html.find("<svg", p)) != std::string::npos;) {
    // The first closing tag ends the symbol, so an svg nested in another would be cut short.
    const size_t end = html.find("</svg>", p);
    if (end == std::string::npos) break;
    // 6 is the length of the closing tag, which belongs to the piece.
    out.push_back(html.substr(p, end + 6 - p));
    p = end + 6;
  }
  return out;
}

// The symbol drawn at twice its size with a white quiet zone of 20 px, read back.
std::string Scan(std::string svg, const std::string& name) {
  std::smatch m;
  // Only whole numbers in this order, one space apart, match; this pair is rewritten below.
  EXPECT_TRUE(std::regex_search(svg, m, std::regex("width=\"([0-9]+)\" height=\"([0-9]+)\"")))
      << svg;
  const int w = std::stoi(m[1]), h = std::stoi(m[2]);
  // The page carries these attribute names in lower case. An HTML parser restores their case, but
  // rsvg-convert reads XML, where viewbox is an unknown name and the symbol would not scale to its
  // new size.
  svg = std::regex_replace(svg, std::regex("viewbox="),
                           "viewBox=", std::regex_constants::format_first_only);
  svg = std::regex_replace(svg, std::regex("preserveaspectratio="),
                           "preserveAspectRatio=", std::regex_constants::format_first_only);
  // An 80 by 80 symbol becomes 160 by 160 at offset 20, on a page of 200 by 200, which leaves 20
  // px of white on each side.
  svg.replace(size_t(m.position(0)), size_t(m.length(0)),
              "x=\"20\" y=\"20\" width=\"" + std::to_string(2 * w) + "\" height=\"" +
                  std::to_string(2 * h) + "\"");
  const std::string page =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(2 * w + 40) +
      "\" height=\"" + std::to_string(2 * h + 40) +
      "\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/>" + svg + "</svg>";
  const std::string path = httest::TempFile(name + ".svg", page);
  int status = 0;
  RunCommand("rsvg-convert -o " + path + ".png " + path, &status);
  EXPECT_EQ(status, 0) << page;
  // With --raw the scanner prints only the decoded data and a line break, which Trim removes.
  return Trim(RunCommand("zbarimg -q --raw " + path + ".png 2>/dev/null"));
}

}  // namespace

TEST(ReportOracle, LabelScansAndParses) {
  const std::string tpl = httest::TempFile(
      "label.xml",
      "<!-- c --><!DOCTYPE html><div id=\"main\" printwidth=\"58\" printheight=\"40\">"
      "<barcode code=\"{{barcode}}\" type=\"auto\" height=\"30\"/><qrcode code=\"{{barcode}}\" "
      "width=\"80\"/><p>{{name}}</p></div>");
  // One code feeds both symbols, so both scans must give the same digits.
  const std::string html = RunCommand(httest::Htcli(
      "report " + tpl + " --set barcode=4600000000008 --set " + Quote("name=Футболка")));
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>\r\n")) << html;
  const std::vector<std::string> svgs = Svgs(html);
  // Stops here on a wrong count, because the lines below index both symbols.
  ASSERT_EQ(svgs.size(), 2u) << html;
  // An EAN-13 symbol is 95 modules wide, so this width shows what type auto made of the 13 digits.
  EXPECT_NE(svgs[0].find("viewbox=\"0 0 95 30\""), std::string::npos) << svgs[0];
  EXPECT_NE(svgs[1].find("width=\"80\" height=\"80\""), std::string::npos) << svgs[1];
  EXPECT_EQ(Scan(svgs[0], "label_ean"), "4600000000008");
  EXPECT_EQ(Scan(svgs[1], "label_qr"), "4600000000008");
  // html5lib: a page with the main div holding both svgs and the paragraph.
  const std::string page = httest::TempFile("label.html", html);
  // With namespaceHTMLElements off, div and p have plain tag names that find can match, while svg
  // elements keep their namespace; the expected line shows both forms. The leading number is the
  // count of parse errors.
  const std::string script =
      "import html5lib, sys\n"
      "p = html5lib.HTMLParser(namespaceHTMLElements=False)\n"
      "doc = p.parse(open(sys.argv[1], 'rb').read(), transport_encoding='utf-8')\n"
      "main = doc.find('.//div[@id=\"main\"]')\n"
      "svg = [e.tag for e in main]\n"
      "print(len(p.errors), ' '.join(svg), main.find('p').text, "
      "main.get('printwidth'), main.get('printheight'))\n";
  const std::string py = httest::TempFile("label_check.py", script);
  EXPECT_EQ(Trim(RunCommand(std::string(httest::Python()) + " " + py + " " + page)),
            "0 {http://www.w3.org/2000/svg}svg {http://www.w3.org/2000/svg}svg p Футболка 58 40");
}

namespace {

// RFC 4180 fields of a CSV text (quoted fields may hold commas and doubled quotes).
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starts with one empty row so that rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Looks one character ahead: two quotes inside a quoted field stand for one and are skipped
      // together, while a single one closes the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      // Opens the next row at once, so a text ending in a line break leaves an empty row at the
      // end, which is dropped after the loop.
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  // A last line without a line break still has its final field pending. For "a,b" the loop has
  // stored only a, and b is added here.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace

TEST(ReportOracle, CsvPacketMatchesSqlite) {
  const std::string csv = httest::DataPath("goods.csv");
  const auto table = ReadCsv(httest::ReadFile(csv));
  ASSERT_GT(table.size(), 1u);
  // Indexed by column, so the fixture's columns must follow this order and number no more than
  // five.
  const TFieldType kinds[] = {ftInteger, ftWideString, ftFloat, ftString, ftLargeint};
  httest::FakeDataSet d;
  for (size_t i = 0; i < table[0].size(); ++i)
    d.AddField(Utf8ToString(table[0][i]), kinds[i], u"Поле " + Utf8ToString(table[0][i]));
  for (size_t r = 1; r < table.size(); ++r) {
    std::vector<Variant> row;
    for (size_t i = 0; i < table[r].size(); ++i) {
      // An empty cell becomes Null whatever its kind, which also keeps the number parsers from an
      // empty text.
      const std::string& v = table[r][i];
      if (v.empty())
        row.push_back(Variant::Null());
      else if (kinds[i] == ftInteger)
        row.push_back(Variant(int32_t(std::stoi(v))));
      else if (kinds[i] == ftLargeint)
        row.push_back(Variant(int64_t(std::stoll(v))));
      else if (kinds[i] == ftFloat)
        row.push_back(Variant(std::stod(v)));
      else
        row.push_back(Variant(Utf8ToString(v)));
    }
    d.Rows.push_back(std::move(row));
  }
  THtSQLAdapter a;
  auto packet = a.DataSetToDatapacket(d, 0);
  const std::string xml = httest::TempFile("goods_packet.xml", packet->UTF8Code(true));
  int status = 0;
  const std::string lint = RunCommand("xmllint --noout " + xml + " 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  // The shape: element order, upper-case names, captions, types.
  const std::string shape = Trim(RunCommand(
      "xmllint --xpath 'concat(name(/*), \" \", name(/*/*[1]), \" \", name(/*/*[2]), \" \", "
      "name(/*/*[1]/*[1]), \" \", count(//FIELD), \" \", //FIELD[2]/@name, \" \", "
      "//FIELD[2]/@caption, \" \", //FIELD[3]/@type, \" \", //FIELD[5]/@type, \" \", "
      "//R[1]/@ROW, \" \", //R[last()]/@ROW)' " +
      xml));
  // XPath counts from 1 but ROW from 0, so a last ROW of 5 means six data rows. The large integer
  // column, FIELD[5], is also typed integer.
  EXPECT_EQ(shape, "DATAPACKET METADATA ROWDATA FIELDS 5 NAME Поле name float integer 0 5");
  // sqlite3 reads the same CSV: every row's values, empty ones left out of the packet.
  const std::string rows = RunCommand(
      "sqlite3 -batch :memory: -cmd '.mode csv' -cmd '.import " + csv +
      " goods' -cmd '.mode list' -cmd '.separator \"\\t\" \"\\n\"' 'select * from goods'");
  // Splits the output at line breaks and tabs, so the fixture's values must hold neither.
  std::vector<std::vector<std::string>> expect;
  for (size_t p = 0; p < rows.size();) {
    size_t nl = rows.find('\n', p);
    if (nl == std::string::npos) nl = rows.size();
    std::vector<std::string> f;
    const std::string line = rows.substr(p, nl - p);
    // Empty fields are kept: "1", tab, tab, "3" gives three fields. The last one has no tab after
    // it and ends the loop.
    for (size_t q = 0;;) {
      const size_t t = line.find('\t', q);
      f.push_back(line.substr(q, t == std::string::npos ? std::string::npos : t - q));
      if (t == std::string::npos) break;
      q = t + 1;
    }
    expect.push_back(f);
    p = nl + 1;
  }
  THtXMLNode* rowdata = packet->NodebyName(u"ROWDATA");
  ASSERT_EQ(size_t(rowdata->Count()), expect.size()) << rows;
  for (size_t r = 0; r < expect.size(); ++r) {
    THtXMLNode* R = rowdata->GetNode(int32_t(r));
    EXPECT_EQ(U8(R->GetAttribute(u"ROW")), std::to_string(r));
    // The column index below also reads table[0] and kinds, so a row of another width must stop
    // the test.
    ASSERT_EQ(expect[r].size(), table[0].size());
    for (size_t i = 0; i < expect[r].size(); ++i) {
      const String name = UnicodeUpper(Utf8ToString(table[0][i]));
      const std::string want = expect[r][i];
      // A missing value shows as an absent attribute, not an empty one.
      EXPECT_EQ(R->HasAttribute(name), !want.empty()) << r << " " << table[0][i];
      if (want.empty()) continue;
      const std::string got = U8(R->GetAttribute(name));
      // Floats are compared as numbers, since 2.50 and 2.5 are different texts of one value.
      if (kinds[i] == ftFloat)
        EXPECT_DOUBLE_EQ(std::stod(got), std::stod(want)) << r << " " << table[0][i];
      else
        EXPECT_EQ(got, want) << r << " " << table[0][i];
    }
  }
}
