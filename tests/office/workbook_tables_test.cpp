// The Open XML workbook reader and workbooks as SQL tables, on packages written
// here (stored ZIP entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "archive_writers.h"
#include "core/base/datetime.h"
#include "office/ooxml/excel_datasource.h"
#include "office/office_converters.h"
#include "office/ooxml/xlsx_document.h"
#include "sql/file_sources_util.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/sql_facade.h"
#include "test_util.h"

using namespace ht;
using namespace httest;

namespace {

// Tests the Open XML workbook reader at three levels: the cells of a loaded document, its sheets
// as data sources, and SQL over files and folders. The packages are put together in memory: Xlsx()
// wraps sheet rows in the parts a workbook needs and zips them, and Book() and DatesBook() build
// the two contents used repeatedly. Load() reads such a package and Cells() flattens the result
// into one string to compare. Tests that go through THtSQL write the package to disk and hold a
// Converters object while they run.
const char* kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const char* kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// Rows goes in as it is, so it must be well-formed row elements with any special characters
// already escaped.
std::string SheetXml(const std::string& Rows) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
         Rows + "</sheetData></worksheet>";
}

// A workbook of the named sheets (name, sheetData rows) and shared strings.
// Styles: the inside of a styleSheet part; WorkbookPr: attributes of workbookPr.
std::string Xlsx(const std::vector<std::pair<std::string, std::string>>& Sheets,
                 const std::string& SharedStrings = {}, const std::string& Styles = {},
                 const std::string& WorkbookPr = {}) {
  // The workbook part and its relationships grow side by side, because the r:id of a sheet must
  // match the Id of the relationship naming its part.
  std::string wb =
      R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
  // workbookPr has to stand before the sheets element in a workbook part.
  if (!WorkbookPr.empty()) wb += "<workbookPr " + WorkbookPr + "/>";
  wb += "<sheets>";
  std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  std::vector<archtest::Entry> entries{{"[Content_Types].xml", kContentTypes},
                                       {"_rels/.rels", kRootRels}};
  for (size_t i = 0; i < Sheets.size(); ++i) {
    // Numbers start at one: the first sheet gets sheetId 1, rId1 and worksheets/sheet1.xml.
    const std::string n = std::to_string(i + 1);
    wb += "<sheet name=\"" + Sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "worksheet\" Target=\"worksheets/sheet" +
            n + ".xml\"/>";
    entries.push_back({"xl/worksheets/sheet" + n + ".xml", SheetXml(Sheets[i].second)});
  }
  // Without shared strings, neither the part nor its relationship is written, so the reader also
  // meets packages that lack them.
  if (!SharedStrings.empty()) {
    // This target is absolute within the package, while those of the sheets and styles are
    // relative to xl/. The reader has to resolve both forms.
    rels +=
        R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)";
    entries.push_back(
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
             SharedStrings + "</sst>"});
  }
  if (!Styles.empty()) {
    rels +=
        R"(<Relationship Id="rIdT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    entries.push_back(
        {"xl/styles.xml",
         R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
             Styles + "</styleSheet>"});
  }
  // Added last, since both texts are complete only after the sheets and optional parts are known.
  entries.push_back({"xl/workbook.xml", wb + "</sheets></workbook>"});
  entries.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
  return archtest::Zip(entries);
}

// The book of the table tests: a header row with " Price " between blanks, a short
// row, and a second sheet.
std::string Book() {
  // The header mixes shared strings 0 and 1 with an inline string. B2 uses shared string 2, whose
  // runs "ap" and "ple" join to "apple" while its phonetic text is left out. C2 is a boolean, and
  // B3 is a formula whose stored text is "pear". Row 3 has no third cell. Sheet2 starts at row 2,
  // in column B.
  return Xlsx(
      {{"Sheet1",
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Name</t></is></c><c r="C1" t="s"><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>10</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" t="b"><v>1</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>2.5</v></c><c r="B3" t="str"><f>X</f><v>pear</v></c></row>)"},
       {"Sheet2", R"(<row r="2"><c r="B2"><v>7</v></c></row>)"}},
      R"(<si><t xml:space="preserve"> Price </t></si><si><t>Flag</t></si><si><r><t>ap</t></r><r><t>ple</t></r><rPh><t>X</t></rPh></si>)");
}

// Writes "[name]" for a sheet, "|" for a row, and the text of a cell followed by ";", or by "_;"
// if the cell is a filler. Sheet2 of Book() becomes "[Sheet2]||_;7;": an empty row, a filler for
// A2, then B2.
std::string Cells(TXLSXDocument& Doc) {
  std::string out;
  for (int32_t i = 0; i < Doc.PartCount(); ++i) {
    TExcelSheet* s = Doc.Sheet(i);
    out += "[" + U8(s->Name) + "]";
    for (const auto& row : s->Rows) {
      out += "|";
      for (const TExcelCell& c : row) out += U8(c.Text) + (c.Used ? ";" : "_;");
    }
  }
  return out;
}

// Errors from loading are passed on, which the tests of faulty packages depend on.
TXLSXDocument& Load(TXLSXDocument& Doc, const std::string& Bytes) {
  Doc.SetTextOnly(true);
  Doc.LoadfromBytes(TBytes(Bytes.begin(), Bytes.end()));
  return Doc;
}

// Creating a folder that already exists is no error, and the result ends in a slash so that
// callers can append a file name.
std::string Folder(const std::string& name) {
  const std::string dir = TempDir() + name + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight away. Binary mode keeps the ZIP bytes unchanged.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Ties registration to a scope, so the converters are removed even if an assertion leaves the test
// early.
struct Converters {
  Converters() { InitOfficeConverters(); }
  ~Converters() { FinalizeOfficeConverters(); }
};

// FileName becomes the first part of the table names, and the names come back in registration
// order.
std::vector<std::string> TableNames(const std::string& Bytes, const char16_t* FileName) {
  auto schema = std::make_shared<TDMVirtualSchema>();
  TDMVirtualSchemaXLSX file(BytesStream(Bytes), FileName, u"");
  file.RegisterDatasources(*schema);
  std::vector<std::string> names;
  for (const auto& e : schema->VirtualProvider().Datasources()) names.push_back(U8(e.Name));
  return names;
}

}  // namespace

TEST(XLSXDocument, CellsOfEachKind) {
  TXLSXDocument doc;
  Load(doc, Book());
  // Rows keep their own length: the third row of Sheet1 ends after two cells and gets no filler
  // for C3.
  EXPECT_EQ(Cells(doc), "[Sheet1]| Price ;Name;Flag;|10;apple;TRUE;|2.5;pear;[Sheet2]||_;7;");
  // 64 is the length of the expected text, so the check covers the page up to the second cell.
  EXPECT_EQ(U8(doc.AsHTML()).substr(0, 64),
            "<div class=\"part sheet\"><table><tr><td> Price </td><td>Name</td>");
  EXPECT_EQ(doc.Parts(1)->Document(), &doc);
}

// A sheet drawing's shapes (xdr:sp, xdr:cxnSp, groups too) render into their anchor
// cells, with the workbook theme's colours and every stop of a gradient; anchors that
// name no cell are left out, and the cells read as tables stay as they were.
TEST(XLSXDocument, DrawingShapesInAnchorCells) {
  const std::string ns =
      R"(xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";
  // Columns and rows in an anchor count from zero, so from(2, 2) is cell C3 and from(1, 7) is B8.
  const auto from = [](int col, int row) {
    return "<xdr:from><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>";
  };
  // Sizes are in EMU, 9525 to a pixel at 96 dpi: 952500 by 476250 is 100 by 50 pixels.
  const std::string xfrm = R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="476250"/></a:xfrm>)";
  // Four anchors: a rounded rectangle in a theme colour at C3; a group at B8 with a gradient
  // ellipse and a green connector line; a shape at column -1, which names no cell; and an absolute
  // anchor, which has a position but no cell and is expected in the first one.
  const std::string drawing =
      "<?xml version=\"1.0\"?><xdr:wsDr " + ns + "><xdr:twoCellAnchor>" + from(2, 2) +
      "<xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
      "<xdr:sp><xdr:spPr>" + xfrm +
      R"(<a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></xdr:spPr>)"
      "<xdr:txBody><a:p><a:r><a:t>Shape text</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>"
      "<xdr:oneCellAnchor>" + from(1, 7) + R"(<xdr:ext cx="952500" cy="476250"/><xdr:grpSp><xdr:sp><xdr:spPr>)" + xfrm +
      R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="0000FF"/></a:gs>)"
      R"(<a:gs pos="50000"><a:srgbClr val="FFFF00"/></a:gs><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst>)"
      R"(<a:lin ang="0"/></a:gradFill></xdr:spPr></xdr:sp><xdr:cxnSp><xdr:spPr>)" + xfrm +
      R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln></xdr:spPr></xdr:cxnSp></xdr:grpSp><xdr:clientData/></xdr:oneCellAnchor>)"
      "<xdr:twoCellAnchor>" + from(-1, 1) + R"(<xdr:sp><xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr><xdr:txBody><a:p><a:r><a:t>lost</a:t></a:r></a:p></xdr:txBody></xdr:sp></xdr:twoCellAnchor>)"
      R"(<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="95250" cy="95250"/><xdr:sp><xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr>)"
      "<xdr:txBody><a:p><a:r><a:t>first cell</a:t></a:r></a:p></xdr:txBody></xdr:sp></xdr:absoluteAnchor></xdr:wsDr>";
  const std::string rel =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Built by hand because Xlsx() has no theme or drawing parts. The workbook's relationships lead
  // to the sheet and the theme, and the sheet's relationships lead to the drawing. The sheet XML
  // has no drawing element, so the relationship alone must be enough to find the shapes.
  const std::vector<archtest::Entry> entries{
      {"[Content_Types].xml", kContentTypes},
      {"_rels/.rels", kRootRels},
      {"xl/workbook.xml",
       R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels", rel + "<Relationship Id=\"rId1\" Type=\"" + type +
                                         "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                                         type + "theme\" Target=\"theme/theme1.xml\"/></Relationships>"},
      {"xl/theme/theme1.xml",
       R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme><a:accent1><a:srgbClr val="4472C4"/></a:accent1></a:clrScheme></a:themeElements></a:theme>)"},
      {"xl/worksheets/sheet1.xml",
       SheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Top</t></is></c></row><row r="3"><c r="D3" t="inlineStr"><is><t>D3</t></is></c></row>)")},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rel + "<Relationship Id=\"rId1\" Type=\"" + type + "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"},
      {"xl/drawings/drawing1.xml", drawing}};
  const std::string zip = archtest::Zip(entries);
  TXLSXDocument doc;
  // Loaded directly, because Load() would switch on text-only mode.
  doc.LoadfromBytes(TBytes(zip.begin(), zip.end()));
  // The shapes leave the cell grid alone: it still ends at row 3, although one of them is anchored
  // in row 8.
  EXPECT_EQ(Cells(doc), "[S]|Top;||_;_;_;D3;");
  const std::string html = U8(doc.AsHTML());
  // Rows as <tr> ... </tr>, cells split at <td>.
  std::vector<std::vector<std::string>> rows;
  // The 4 skips the "<tr>" tag itself, and searching again from p + 1 finds the next row.
  for (size_t p = html.find("<tr>"); p != std::string::npos; p = html.find("<tr>", p + 1)) {
    const std::string row = html.substr(p + 4, html.find("</tr>", p) - p - 4);
    std::vector<std::string> cells;
    for (size_t c = row.find("<td>"); c != std::string::npos; c = row.find("<td>", c + 1))
      cells.push_back(row.substr(c + 4, row.find("</td>", c) == std::string::npos ? std::string::npos
                                                                                 : row.find("</td>", c) - c - 4));
    rows.push_back(cells);
  }
  // The page is longer than the grid: the anchor with row index 7 calls for an eighth row. The
  // assertion also guards the indexing below.
  ASSERT_EQ(rows.size(), 8u) << html;
  EXPECT_EQ(rows[0][0].substr(0, 3), "Top");
  EXPECT_NE(rows[0][0].find("first cell"), std::string::npos);
  ASSERT_EQ(rows[2].size(), 4u);
  EXPECT_NE(rows[2][2].find("Shape text"), std::string::npos) << rows[2][2];
  // The fill was given as accent1, so this colour can have come from the theme part alone.
  EXPECT_NE(rows[2][2].find("fill=\"#4472c4\""), std::string::npos) << rows[2][2];
  EXPECT_NE(rows[2][2].find("width:100px;height:50px"), std::string::npos) << rows[2][2];
  EXPECT_EQ(rows[2][3], "D3");
  // Row 8 has no cells of its own and is filled up as far as column B, where the group is
  // anchored.
  ASSERT_EQ(rows[7].size(), 2u);
  const std::string& group = rows[7][1];
  // Gradient positions are thousandths of a percent, so 50000 is 50%. The middle stop must survive
  // although the first and last have the same colour.
  EXPECT_NE(group.find("<stop offset=\"0%\" stop-color=\"#0000ff\"/><stop offset=\"50%\" "
                       "stop-color=\"#ffff00\"/><stop offset=\"100%\" stop-color=\"#0000ff\"/>"),
            std::string::npos)
      << group;
  EXPECT_NE(group.find("stroke=\"#00ff00\""), std::string::npos) << group;
  EXPECT_EQ(html.find("lost"), std::string::npos);
}

TEST(XLSXDocument, DateFormatKinds) {
  // Built-in ids have an empty code and are judged by number; custom ones are judged by their
  // letters. An m beside h or s means minutes, otherwise months, so "mm:ss.0" is a time and "m/d"
  // a date. Letters in quotes, after a backslash or in a colour such as [Red] do not count, but
  // [h] and [m] do. The first section decides: "0;[Red]yyyy" is a number. AM/PM without an hour
  // does not make a time.
  struct Case {
    int32_t Id;
    const char16_t* Code;
    TExcelDateKind Kind;
  } cases[] = {
      {14, u"", TExcelDateKind::Date},
      {17, u"", TExcelDateKind::Date},
      {18, u"", TExcelDateKind::Time},
      {21, u"", TExcelDateKind::Time},
      {22, u"", TExcelDateKind::DateTime},
      {45, u"", TExcelDateKind::Time},
      {47, u"", TExcelDateKind::Time},
      {0, u"", TExcelDateKind::None},
      {2, u"", TExcelDateKind::None},
      {23, u"", TExcelDateKind::None},
      {48, u"", TExcelDateKind::None},
      {164, u"yyyy-mm-dd", TExcelDateKind::Date},
      {164, u"m/d", TExcelDateKind::Date},
      {164, u"mmm\\-yy", TExcelDateKind::Date},
      {164, u"h:mm", TExcelDateKind::Time},
      {164, u"mm:ss.0", TExcelDateKind::Time},
      {164, u"[h]:mm:ss", TExcelDateKind::Time},
      {164, u"[h]", TExcelDateKind::Time},
      {164, u"[mm]:ss", TExcelDateKind::Time},
      {164, u"[m]", TExcelDateKind::Time},
      {164, u"d-mmm-yy h:mm AM/PM", TExcelDateKind::DateTime},
      {164, u"[$-409]mmmm d, yyyy;@", TExcelDateKind::Date},
      {164, u"DD.MM.YYYY HH:MM:SS", TExcelDateKind::DateTime},
      {164, u"General", TExcelDateKind::None},
      {164, u"0.00E+00", TExcelDateKind::None},
      {164, u"#,##0.00\"days\"", TExcelDateKind::None},
      {164, u"[Red]0.00", TExcelDateKind::None},
      {164, u"\\d0", TExcelDateKind::None},
      {164, u"_(* #,##0_);_(* (#,##0)", TExcelDateKind::None},
      {164, u"0;[Red]yyyy", TExcelDateKind::None},
      {164, u"0 AM/PM", TExcelDateKind::None},
      // A built-in id written out with a code of its own: the code decides.
      {14, u"0.00", TExcelDateKind::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExcelDateFormatKind(c.Id, c.Code), c.Kind) << c.Id << " " << U8(c.Code);
  // Serial days: 1900's day 1 and the 29th of February that never was, and 1904's.
  EXPECT_EQ(ExcelSerialToDateTime(45000, false), EncodeDate(2023, 3, 15));
  // Serials below the missing day need one day added, those above it do not: 1 gives the value 2
  // for 1900-01-01, while 61 stays 61 for 1900-03-01.
  EXPECT_EQ(ExcelSerialToDateTime(1, false), EncodeDate(1900, 1, 1));
  EXPECT_EQ(ExcelSerialToDateTime(59, false), EncodeDate(1900, 2, 28));
  EXPECT_EQ(ExcelSerialToDateTime(61, false), EncodeDate(1900, 3, 1));
  // A serial below 1 is a time of day and must not get that extra day.
  EXPECT_EQ(ExcelSerialToDateTime(0.25, false), 0.25);
  EXPECT_EQ(ExcelSerialToDateTime(0, true), EncodeDate(1904, 1, 1));
  // 43538 + 1462 = 45000, so this is the same day as the first case.
  EXPECT_EQ(ExcelSerialToDateTime(43538, true), EncodeDate(2023, 3, 15));
}

// Cells in date and time formats: custom and built-in ones, a string and a
// number format in date-styled and plain cells, the cell-style formats
// (cellStyleXfs) not counted.
std::string DatesBook(const std::string& WorkbookPr = {}) {
  // The s attribute is a zero-based index into cellXfs: 0 is general, 1 a date, 2 a custom
  // date-time, 3 a number with quoted text, 4 elapsed hours, 5 a time and 6 a built-in date-time.
  // If the single cellStyleXfs entry were counted too, the indexes would shift by one and s="1"
  // would lose its date format.
  return Xlsx(
      {{"S",
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Due</t></is></c><c r="B1" t="inlineStr"><is><t>Qty</t></is></c><c r="C1" t="inlineStr"><is><t>At</t></is></c><c r="D1" t="inlineStr"><is><t>Mixed</t></is></c></row>)"
        R"(<row r="2"><c r="A2" s="1"><v>45000</v></c><c r="B2" s="3"><v>5</v></c><c r="C2" s="4"><v>0.75</v></c><c r="D2" s="1"><v>45001</v></c></row>)"
        R"(<row r="3"><c r="A3" s="2"><v>45000.5</v></c><c r="B3"><v>7</v></c><c r="C3" s="5"><v>0.5000001</v></c><c r="D3" s="1" t="inlineStr"><is><t>soon</t></is></c></row>)"
        R"(<row r="4"><c r="A4" s="6"><v>45100.25</v></c><c r="B4" s="6"><v>45100</v></c></row>)"}},
      {},
      R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd\ hh:mm"/><numFmt numFmtId="165" formatCode="&quot;Qty&quot; 0"/><numFmt numFmtId="166" formatCode="[h]:mm"/></numFmts>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
      R"(<cellXfs count="7"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="20"/><xf numFmtId="22"/></cellXfs>)",
      WorkbookPr);
}

TEST(XLSXDocument, DatesReadAsDates) {
  TXLSXDocument doc;
  Load(doc, DatesBook());
  // The kind of format shapes the text, not the value: 45100 has no fraction but shows 00:00:00 in
  // a date-time format. In C3, 0.5000001 is rounded to 12:00:00.
  EXPECT_EQ(Cells(doc),
            "[S]|Due;Qty;At;Mixed;|2023-03-15;5;18:00:00;2023-03-16;"
            "|2023-03-15 12:00:00;7;12:00:00;soon;|2023-06-23 06:00:00;2023-06-23 00:00:00;");
  const TExcelCell& a2 = doc.Sheet(0)->Rows[1][0];
  EXPECT_TRUE(a2.IsDate);
  EXPECT_EQ(a2.Date, EncodeDate(2023, 3, 15));
  // The format of B2 is "Qty" 0, whose y stands in quotes and so does not make the cell a date.
  EXPECT_FALSE(doc.Sheet(0)->Rows[1][1].IsDate);
  EXPECT_FALSE(doc.Sheet(0)->Rows[2][3].IsDate);  // a string in a date format
  EXPECT_NE(U8(doc.AsHTML()).find("<td>2023-03-15 12:00:00</td>"), std::string::npos);
  // The 1904 date system starts 1,462 days later.
  TXLSXDocument mac;
  Load(mac, DatesBook("date1904=\"1\""));
  EXPECT_EQ(U8(mac.Sheet(0)->Rows[1][0].Text), "2027-03-16");
}

TEST(WorkbookTables, DateColumnsHoldDateTimeValues) {
  // The shared pointer owns the document; raw is kept beside it for the members of the derived
  // class.
  TXLSXDocument* raw = new TXLSXDocument();
  std::shared_ptr<THtOfficeDocument> doc(raw);
  Load(*raw, DatesBook());
  TExcelSheetDatasource src(doc, raw->Sheet(0), true);
  // Due and At hold only dates below the header; Qty numbers; Mixed a text too.
  EXPECT_EQ(src.FieldType(1), ftDateTime);
  // Field 0 is _row, so sheet columns start at 1. Column B holds 5, 7 and one date, and it takes
  // no more than one cell that is not a date to make a column text.
  EXPECT_EQ(src.FieldType(2), ftString);
  EXPECT_EQ(src.FieldType(3), ftDateTime);
  EXPECT_EQ(src.FieldType(4), ftString);
  Variant v;
  // A new source already stands on its first row, which is sheet row 2 because row 1 gives the
  // names.
  src.GetFieldValue(1, v);
  EXPECT_EQ(v.VarType(), varDate);
  EXPECT_EQ(v.AsDateTime(), EncodeDate(2023, 3, 15));
  // In a text column, a date cell gives its formatted text.
  src.GetFieldValue(4, v);
  EXPECT_EQ(U8(v.AsString()), "2023-03-16");
  // Two steps lead from sheet row 2 to row 4, which ends at column B.
  src.Next();
  src.Next();
  src.GetFieldValue(3, v);  // no cell in a date column
  EXPECT_TRUE(v.IsNull());
  // Without the header the header texts make every column text.
  TExcelSheetDatasource plain(doc, raw->Sheet(0), false);
  EXPECT_EQ(plain.FieldType(1), ftString);
  // Through SQL: dates compare and sort as dates.
  const std::string dir = Folder("dates");
  Write(dir + "dates.xlsx", DatesBook());
  // Declared before the result, so the result is destroyed first and the converters are removed
  // after it.
  Converters conv;
  // The condition holds for any row with a date, so it shows that date arithmetic works without
  // filtering rows out. The order is by value: 45100.25, 45000.5, 45000.
  IHtSQLResult r = THtSQL::FromFile(Utf8ToString(dir + "dates.xlsx"),
                                    u"select Qty from \"S(true)\" where Due > Due - 1 order by Due desc");
  std::vector<std::string> qty;
  for (r->First(); !r->Eof(); r->Next()) {
    Variant q;
    r->GetFieldValue(0, q);
    qty.push_back(U8(q.AsString()));
  }
  EXPECT_EQ(qty, (std::vector<std::string>{"2023-06-23 00:00:00", "7", "5"}));
  // A date column against a date written as SQL writes it.
  r = THtSQL::FromFile(Utf8ToString(dir + "dates.xlsx"),
                       u"select Qty from \"S(true)\" where Due > '2023-03-15' order by Due");
  qty.clear();
  for (r->First(); !r->Eof(); r->Next()) {
    Variant q;
    r->GetFieldValue(0, q);
    qty.push_back(U8(q.AsString()));
  }
  // The first data row is midnight of 2023-03-15, equal to the literal and so left out. The one at
  // noon on the same day is later and stays.
  EXPECT_EQ(qty, (std::vector<std::string>{"7", "2023-06-23 00:00:00"}));
}

TEST(XLSXDocument, CellsWithoutReferencesFollowEachOther) {
  TXLSXDocument doc;
  Load(
      doc,
      Xlsx(
          {{"S",
            R"(<row><c><v>1</v></c><c t="e"><v>#N/A</v></c></row><row><c r="C2"><v>1e20</v></c><c><v>-0.125</v></c></row>)"}}));
  // A row or cell without a reference follows the one before it. In the second row C2 jumps ahead,
  // leaving fillers for A and B, and the next cell becomes D. Error values keep their text.
  EXPECT_EQ(Cells(doc), "[S]|1;#N/A;|_;_;1e+20;-0.125;");
}

TEST(XLSXDocument, FaultsAndLimits) {
  struct Case {
    std::string Bytes;
    const char* Error;
  };
  // The length is given because the bytes end in a zero, which would otherwise cut the string
  // short.
  std::vector<archtest::Entry> xlsb{{"[Content_Types].xml", kContentTypes},
                                    {"xl/workbook.bin", std::string("\x83\x01\x00", 3)}};
  // The last two cases lie one step outside the grid: XFE is column 16385 after XFD, the last one,
  // and row 1048577 follows the last row, 1048576. The compound file is 8 signature bytes plus 504
  // zeros, the 512 bytes of a header.
  const Case cases[] = {
      {archtest::Zip(xlsb), "XLSB workbooks are not supported"},
      {"not a zip at all, just some text to fill the stream up", "Invalid zip file"},
      // An encrypted package is a compound file.
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       "The file is encrypted"},
      {Xlsx({{"S", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"}}),
       "Office container file is corrupted"},
      {Xlsx({{"S", R"(<row r="1048577"><c><v>1</v></c></row>)"}}),
       "Office container file is corrupted"},
  };
  for (const Case& c : cases) {
    TXLSXDocument doc;
    EXPECT_EQ(ErrorOf([&] { Load(doc, c.Bytes); }), c.Error);
  }
  // Far cells in many rows: the grid the reader would make stays bounded.
  std::string rows;
  // A row is filled up to its last used cell, so 600 cells in column XFD would need 600 * 16384 =
  // 9,830,400 grid cells from a very small file.
  for (int r = 1; r <= 600; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) +
            "\"><v>1</v></c></row>";
  TXLSXDocument far;
  EXPECT_EQ(ErrorOf([&] { Load(far, Xlsx({{"S", rows}})); }), "Workbook too large");
  // MaxItems bounds the rows read.
  TXLSXDocument first;
  // Has to be set before loading, since it limits what is read.
  first.MaxItems = 1;
  Load(first, Book());
  EXPECT_EQ(first.Sheet(0)->RowCount(), 1);
  // The last row and column of the grid are in it.
  TXLSXDocument edge;
  Load(edge, Xlsx({{"S", R"(<row r="3"><c r="XFD3"><v>5</v></c></row>)"}}));
  // XFD is 24 * 676 + 6 * 26 + 4 = 16384 counted from one, and LastColumn counts from zero. One
  // row this wide is still accepted.
  EXPECT_EQ(edge.Sheet(0)->LastColumn, 16383);
  EXPECT_EQ(U8(edge.Sheet(0)->Rows[2][16383].Text), "5");
}

TEST(WorkbookTables, NamesOfAnOpenXMLWorkbook) {
  EXPECT_EQ(TableNames(Book(), u"book"),
            (std::vector<std::string>{"BOOK.SHEET1", "BOOK.SHEET1(TRUE)", "BOOK.SHEET2",
                                      "BOOK.SHEET2(TRUE)", "BOOK.SHEETS", "BOOK"}));
  // A schema over the one file: the sheets by their names, the first one as data.
  auto schema = std::make_shared<TDMVirtualSchema>();
  // With an empty file name the sheet names have no prefix, and the third argument takes the place
  // that the book's name has above.
  TDMVirtualSchemaXLSX file(BytesStream(Book()), u"", u"data");
  file.RegisterDatasources(*schema);
  std::vector<std::string> names;
  for (const auto& e : schema->VirtualProvider().Datasources()) names.push_back(U8(e.Name));
  EXPECT_EQ(names, (std::vector<std::string>{"SHEET1", "SHEET1(TRUE)", "SHEET2", "SHEET2(TRUE)",
                                             "SHEETS", "DATA"}));
}

TEST(WorkbookTables, SheetSource) {
  TXLSXDocument* raw = new TXLSXDocument();
  std::shared_ptr<THtOfficeDocument> doc(raw);
  Load(*raw, Book());
  TExcelSheetDatasource plain(doc, raw->Sheet(0), false);
  // _row comes first, followed by columns A to C, so letter columns start at field 1.
  EXPECT_EQ(plain.FieldCount(), 4);
  EXPECT_EQ(U8(plain.FieldName(0)), "_row");
  EXPECT_EQ(U8(plain.FieldName(3)), "C");
  EXPECT_EQ(plain.FieldType(0), ftInteger);
  EXPECT_EQ(plain.FieldType(1), ftString);
  // Letters find columns up to the last used one; anything else finds none.
  struct Find {
    const char16_t* Name;
    int32_t Plain, Header;
  };
  TExcelSheetDatasource header(doc, raw->Sheet(0), true);
  // The search ignores case and returns -1 for an unknown name. With a header row the letters no
  // longer work, and header texts are matched without surrounding blanks, so "price" finds " Price
  // ". _row is found in both forms.
  for (const Find& f :
       {Find{u"_ROW", 0, 0}, Find{u"b", 2, -1}, Find{u"C", 3, -1}, Find{u"D", -1, -1},
        Find{u"A1", -1, -1}, Find{u"price", -1, 1}, Find{u"NAME", -1, 2}, Find{u"", -1, -1}}) {
    EXPECT_EQ(plain.FindField(f.Name), f.Plain) << U8(f.Name);
    EXPECT_EQ(header.FindField(f.Name), f.Header) << U8(f.Name);
  }
  EXPECT_EQ(U8(header.FieldName(1)), "Price");
  EXPECT_EQ(AllRows(plain), (Rows{{"0", " Price ", "Name", "Flag"},
                                  {"1", "10", "apple", "TRUE"},
                                  {"2", "2.5", "pear", "<null>"}}));
  // Skipping the header does not renumber the rows: _row still counts sheet rows from zero and
  // starts at 1 here. The cell missing at the end of the last row reads as Null.
  EXPECT_EQ(AllRows(header), (Rows{{"1", "10", "apple", "TRUE"}, {"2", "2.5", "pear", "<null>"}}));
  // Without a current row every column is Null.
  header.SetRow(-1);
  EXPECT_EQ(CurrentRow(header), (std::vector<std::string>{"<null>", "<null>", "<null>", "<null>"}));
  // A clone keeps the header setting, or takes one from its argument.
  const Variant yes(true), no(false);
  EXPECT_TRUE(std::static_pointer_cast<TExcelSheetDatasource>(plain.Clone({&yes, 1}, false))
                  ->FirstRowHeader());
  EXPECT_FALSE(std::static_pointer_cast<TExcelSheetDatasource>(plain.Clone({&no, 1}, false))
                   ->FirstRowHeader());
  // A false argument does not switch off a header setting that the source already has.
  EXPECT_TRUE(std::static_pointer_cast<TExcelSheetDatasource>(header.Clone({&no, 1}, false))
                  ->FirstRowHeader());
  EXPECT_TRUE(
      std::static_pointer_cast<TExcelSheetDatasource>(header.Clone({}, false))->FirstRowHeader());
  // The sheets function picks a sheet by its index.
  TExcelAllSheetsDatasource all(doc);
  EXPECT_EQ(all.Sheet(), raw->Sheet(0));
  // The index is required. The source does not fall back on the first sheet, although that is the
  // one it reports before cloning.
  EXPECT_EQ(ErrorOf<ESQLException>([&] { all.Clone({}, false); }), "Sheet index missed");
  // The index counts from zero, so 1 is Sheet2; the optional second argument is the header
  // setting.
  const Variant second[] = {Variant(1), Variant(true)};
  auto s2 = std::static_pointer_cast<TExcelSheetDatasource>(all.Clone(second, false));
  EXPECT_EQ(s2->Sheet(), raw->Sheet(1));
  EXPECT_TRUE(s2->FirstRowHeader());
  const Variant nine(9);
  EXPECT_EQ(ErrorOf([&] { all.Clone({&nine, 1}, false); }), "Part index out of range");
  // The sources share the workbook: a clone outlives the first source.
  IDMDatasourcePtr keep = plain.Clone({}, false);
  // Drops the test's own share. The workbook now lives on through the sources, which hold shares
  // of their own.
  doc.reset();
  keep->First();
  EXPECT_EQ(CurrentRow(*keep)[1], " Price ");
}

TEST(WorkbookTables, QueriesOverFilesAndFolders) {
  Converters converters;
  const std::string dir = Folder("workbooks");
  // In a folder, the file name without its extension becomes the first part of the table names.
  Write(dir + "book.xlsx", Book());
  const String folder = Utf8ToString(dir);
  EXPECT_EQ(ResultRows(THtSQL::FromFolder(folder, u"select _row, price from book.Sheet1(true)")),
            (Rows{{"1", "10"}, {"2", "2.5"}}));
  // The name book alone stands for the first sheet without a header, so the condition on _row is
  // what removes the header texts.
  EXPECT_EQ(ResultRows(THtSQL::FromFolder(folder, u"select _row, b from book where _row > 0")),
            (Rows{{"1", "apple"}, {"2", "pear"}}));
  // In quotes, the dotted name with its argument is a single identifier and leads to the same
  // table.
  EXPECT_EQ(ResultRows(THtSQL::FromFolder(
                folder, u"select name from \"book.Sheet1(true)\" where flag = 'TRUE'")),
            (Rows{{"apple"}}));
  // The sheets function reads the second sheet here. Its first row has no cells, which gives Null
  // for B.
  EXPECT_EQ(ResultRows(THtSQL::FromFolder(folder, u"select B from book.sheets(1)")),
            (Rows{{"<null>"}, {"7"}}));
  // An empty row has no cells; an empty cell before a used one is empty text.
  EXPECT_EQ(ResultRows(THtSQL::FromFolder(folder, u"select A, B from book.Sheet2")),
            (Rows{{"<null>", "<null>"}, {"", "7"}}));
  EXPECT_EQ(ErrorOf([&] { THtSQL::FromFolder(folder, u"select * from book.sheets"); }),
            "Sheet index missed");
  // For a single file the first sheet is called data. It has rows 0 to 2 and Sheet2 has rows 0 and
  // 1, so two pairs match.
  EXPECT_EQ(
      ResultRows(THtSQL::FromFile(Utf8ToString(dir + "book.xlsx"),
                                  u"select count(*) from data d join Sheet2 s on s._row = d._row")),
      (Rows{{"2"}}));
}
