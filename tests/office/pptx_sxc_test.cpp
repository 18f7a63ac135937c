// The least Open XML presentation reader and the StarOffice spreadsheet converter,
// on packages written here (stored ZIP entries).
#include <gtest/gtest.h>

#include "archive_writers.h"
#include "core/base/datetime.h"
#include "office/ooxml/pptx_document.h"
#include "office/ooxml/sxc_document.h"
#include "office/ooxml/xlsx_document.h"
#include "sql/file_sources_util.h"
#include "test_util.h"

using namespace ht;
using namespace httest;

namespace {

// Serves both the presentation and the spreadsheet reader. The text-only mode is set before the
// bytes are loaded, so it is in force while they are read. The reference returned is the argument
// itself and lives as long as the caller's object.
template <class Doc>
Doc& Load(Doc& D, const std::string& Bytes) {
  D.SetTextOnly(true);
  D.LoadfromBytes(TBytes(Bytes.begin(), Bytes.end()));
  return D;
}

// The root element is left open: users append their relationships and the closing tag.
const char* kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

// Wraps shapes in a slide part and declares the a and p prefixes, which the fragments passed in
// use without declaring them.
std::string Slide(const std::string& Body) {
  return R"(<?xml version="1.0"?><p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)" +
         Body + "</p:spTree></p:cSld></p:sld>";
}

// Slides listed in the order Order gives (indexes into Slides).
std::string Pptx(const std::vector<std::string>& Slides, const std::vector<int>& Order) {
  // Both the slide list and the relationships are left open here and closed when their entries are
  // added at the end, after the loops have filled them.
  std::string pres =
      R"(<?xml version="1.0"?><p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:sldIdLst>)";
  std::string rels = kRels;
  std::vector<archtest::Entry> entries{
      {"_rels/.rels",
       std::string(kRels) +
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/></Relationships>)"}};
  // Slide i becomes part slide(i + 1).xml with relationship rId(i + 1), in the order of Slides.
  // Parts and relationships do not depend on Order.
  for (size_t i = 0; i < Slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" "
            "Target=\"slides/slide" +
            n + ".xml\"/>";
    entries.push_back({"ppt/slides/slide" + n + ".xml", Slide(Slides[i])});
  }
  // Order affects this list alone. With {1, 0} it names rId2 and then rId1 while the archive still
  // holds slide1.xml first, so a reader that went by file names would return the slides the wrong
  // way round. Slide ids start at 256, the lowest the format allows.
  for (int i : Order)
    pres += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(i + 1) +
            "\"/>";
  entries.push_back({"ppt/presentation.xml", pres + "</p:sldIdLst></p:presentation>"});
  entries.push_back({"ppt/_rels/presentation.xml.rels", rels + "</Relationships>"});
  return archtest::Zip(entries);
}

// Paragraphs go into the text body of a shape. The a and p prefixes are declared by Slide, so the
// result is valid only inside it.
std::string Shape(const std::string& Paragraphs) {
  return "<p:sp><p:txBody><a:bodyPr/>" + Paragraphs + "</p:txBody></p:sp>";
}

// Uses the openoffice.org namespaces of the older format, not the OASIS ones found in an
// OpenDocument file. The reader therefore has to recognise the tables under these names too.
std::string Sxc(const std::string& Tables) {
  return archtest::Zip(
      {{"mimetype", "application/vnd.sun.xml.calc"},
       {"content.xml",
        R"(<?xml version="1.0"?><office:document-content xmlns:office="http://openoffice.org/2000/office" xmlns:table="http://openoffice.org/2000/table" xmlns:text="http://openoffice.org/2000/text"><office:body>)" +
            Tables + "</office:body></office:document-content>"}});
}

// Writes the sheets as one string: the name in brackets, a bar before a row and a semicolon after
// a cell. A row without cells is thus a lone bar, and an empty cell a lone semicolon, so the exact
// layout can be compared and not just the texts.
std::string Cells(TSXCConverter& Doc) {
  std::string out;
  for (int32_t i = 0; i < Doc.PartCount(); ++i) {
    out += "[" + U8(Doc.Sheet(i)->Name) + "]";
    for (const auto& row : Doc.Sheet(i)->Rows) {
      out += "|";
      for (const TExcelCell& c : row) out += U8(c.Text) + ";";
    }
  }
  return out;
}

}  // namespace

TEST(PPTXDocument, SlidesInPresentationOrderWithTheirRuns) {
  // The first slide has a paragraph split into two runs, an empty paragraph, and one with a break
  // and a field. The second has a shape and a table. The order {1, 0} puts the second first.
  const std::string bytes = Pptx(
      {Shape(
           R"(<a:p><a:r><a:t>Hello </a:t></a:r><a:r><a:rPr b="1"/><a:t>&amp; bye</a:t></a:r></a:p><a:p/><a:p><a:r><a:t>one</a:t></a:r><a:br/><a:fld type="slidenum"><a:t>2</a:t></a:fld></a:p>)"),
       Shape(R"(<a:p><a:r><a:t>&lt;first&gt;</a:t></a:r></a:p>)") +
           "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><p:txBody><a:p><a:r><a:t>"
           "cell</a:t></a:r></a:p></p:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></"
           "p:graphicFrame>"},
      {1, 0});
  TPPTXDocument doc;
  Load(doc, bytes);
  ASSERT_EQ(doc.PartCount(), 2);
  // The runs join into one paragraph, the empty paragraph leaves no p element, the field
  // contributes its stored text "2", and the table cell reads as a paragraph after the shape's
  // text.
  EXPECT_EQ(U8(doc.AsHTML()),
            "<div class=\"slide part\"><p>&lt;first&gt;</p><p>cell</p></div>"
            "<div class=\"slide part\"><p>Hello &amp; bye</p><p>one<br>2</p></div>");
  EXPECT_EQ(doc.Parts(0)->Document(), &doc);
  // The two slides have indexes 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(ErrorOf([&] { doc.Parts(2); }), "Part index out of range");
  // A package without a presentation part has no slides.
  TPPTXDocument empty;
  Load(empty, archtest::Zip({{"a.txt", "x"}}));
  EXPECT_EQ(empty.PartCount(), 0);
  // MaxParts bounds the slides read.
  TPPTXDocument few;
  // The limit has to be set before loading, because it acts while the slides are read.
  few.MaxParts = 1;
  Load(few, bytes);
  EXPECT_EQ(few.PartCount(), 1);
}

TEST(SXCConverter, DateAndTimeValuesReadAsDates) {
  TSXCConverter doc;
  Load(
      doc,
      Sxc(R"(<table:table table:name="S"><table:table-row>)"
          R"(<table:table-cell table:value-type="date" table:date-value="2023-03-15"><text:p>15.03.23</text:p></table:table-cell>)"
          R"(<table:table-cell table:value-type="date" table:date-value="2023-03-15T10:30:05.7"><text:p>x</text:p></table:table-cell>)"
          R"(<table:table-cell table:value-type="time" table:time-value="PT10H30M05S"><text:p>10:30</text:p></table:table-cell>)"
          R"(<table:table-cell table:value-type="float" table:value="5"><text:p>5</text:p></table:table-cell>)"
          R"(<table:table-cell table:value-type="date" table:date-value="soon"><text:p>soon</text:p></table:table-cell>)"
          R"(<table:table-cell table:value-type="date" table:date-value="1900-01-01" table:number-columns-repeated="2"/>)"
          R"(</table:table-row></table:table>)"));
  // For dates and times the text comes from the value attribute and not from the paragraph, so
  // "15.03.23" reads as 2023-03-15. The 5.7 seconds round to 06. The last cell has no paragraph at
  // all, yet its date is shown, once for each of its two repeats.
  EXPECT_EQ(Cells(doc),
            "[S]|2023-03-15;2023-03-15 10:30:06;10:30:05;5;soon;1900-01-01;1900-01-01;");
  const std::vector<TExcelCell>& row = doc.Sheet(0)->Rows[0];
  EXPECT_TRUE(row[0].IsDate);
  EXPECT_EQ(row[0].Date, EncodeDate(2023, 3, 15));
  // A time is held as a fraction of a day: 10:30:05 is 37805 seconds of 86400, about 0.4376.
  EXPECT_DOUBLE_EQ(row[2].Date, (10 * 3600 + 30 * 60 + 5) / 86400.0);
  EXPECT_FALSE(row[3].IsDate);
  EXPECT_FALSE(row[4].IsDate);  // a date value that is none keeps its text
  // Index 6 is the second copy of the repeated cell, so this checks that a repeat carries the date
  // value along with the text.
  EXPECT_EQ(row[6].Date, EncodeDate(1900, 1, 1));
}

TEST(SXCConverter, OneTablePerSheetWithRepeatsLaidOut) {
  TSXCConverter doc;
  Load(
      doc,
      Sxc(R"(<table:table table:name="First"><table:table-column table:number-columns-repeated="3"/>)"
          R"(<table:table-row><table:table-cell><text:p>a<text:s text:c="2"/>b</text:p><text:p>2nd</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"/><table:table-cell table:number-columns-repeated="2"><text:p>r</text:p></table:table-cell></table:table-row>)"
          R"(<table:table-row table:number-rows-repeated="2"><table:table-cell/></table:table-row>)"
          R"(<table:table-row table:number-rows-repeated="2"><table:covered-table-cell/><table:table-cell><text:p>x<text:tab/>y</text:p><table:table table:name="inner"><table:table-row><table:table-cell><text:p>no</text:p></table:table-cell></table:table-row></table:table></table:table-cell></table:table-row>)"
          R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
          R"(</table:table><table:table table:name="Second"/>)"));
  // The first row expands to five cells: text with two spaces and a second paragraph after a
  // newline, two empty cells, and "r" twice. The two empty rows stay as bare bars because rows
  // with text follow. The covered cell keeps its place as an empty one, and the text of the nested
  // table is left out. The final 1048000 rows hold no text and add nothing, and the table without
  // rows is still a sheet.
  EXPECT_EQ(Cells(doc), "[First]|a  b\n2nd;;;r;r;|||;x\ty;|;x\ty;[Second]");
  // The 44 characters end just after the newline between the two paragraphs, so this shows that
  // the newline is kept in the HTML.
  EXPECT_EQ(U8(doc.Sheet(0)->AsHTML()).substr(0, 44),
            "<div class=\"part sheet\"><table><tr><td>a  b\n");
  // A repeated row of text far down stops at the grid's end.
  TSXCConverter far;
  Load(
      far,
      Sxc(R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="1048570"/><table:table-row table:number-rows-repeated="99"><table:table-cell><text:p>z</text:p></table:table-cell></table:table-row></table:table>)"));
  // The 1048570 empty rows count here because text follows them. Together with 99 more they would
  // make 1048669, but the grid ends at 1048576, so six of the repeated rows fit.
  EXPECT_EQ(far.Sheet(0)->RowCount(), 1048576);
  // Text repeated over the whole grid is refused.
  TSXCConverter huge;
  EXPECT_EQ(
      ErrorOf([&] {
        // The repeats ask for 100000 times 1000, or 100 million, cells with text from a few
        // hundred bytes of XML. The load has to fail with an error and not try to build them.
        Load(
            huge,
            Sxc(R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="100000"><table:table-cell table:number-columns-repeated="1000"><text:p>z</text:p></table:table-cell></table:table-row></table:table>)"));
      }),
      "Workbook too large");
}

// A damaged OpenDocument spreadsheet goes, by its extension, to the reader of
// OpenDocument spreadsheets, which says what is wrong; a file of no known format and
// no registered extension is told as such.
TEST(SXCConverter, ADamagedSpreadsheetIsToldByItsReader) {
  // The content begins with the signature of a ZIP entry but has no valid archive behind it, so
  // the extension is left to decide which reader is used.
  const std::string damaged =
      TempFile("damaged.ods", "PK\x03\x04 not a zip archive" + std::string(600, '.'));
  // Created empty to obtain a path for the redirected error output, since the test looks at both
  // the exit status and the message.
  const std::string err = TempFile("damaged.err", "");
  int status = 0;
  RunCommand(Htcli("convert '" + damaged + "' 2>'" + err + "'"), &status);
  EXPECT_NE(status, 0);
  const std::string message = ReadFile(err);
  EXPECT_EQ(message.find("No converter for \"ODS\""), std::string::npos) << message;
  // The message has to name the file and the reader chosen: the extension is ods, but the reader
  // is known as SXC.
  EXPECT_NE(message.find(damaged + " (read as SXC): "), std::string::npos) << message;
  const std::string unknown = TempFile("damaged.qqq", std::string(600, '\x01'));
  // The redirection truncates the error file, so it now holds the message of this run alone. The
  // earlier one was already read into message.
  RunCommand(Htcli("convert '" + unknown + "' 2>'" + err + "'"), &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(ReadFile(err).find("No converter for \"QQQ\": the content is of no format a "
                               "converter reads, nor is one registered for the extension"),
            std::string::npos)
      << ReadFile(err);
}
