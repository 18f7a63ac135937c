// Presentations and spreadsheets written by LibreOffice: the PPTX reader gives back
// the texts LibreOffice was given; the SXC converter reads a LibreOffice
// spreadsheet's content.xml into the cells gnumeric's ssconvert exports.
#include <gtest/gtest.h>

#include <filesystem>

#include "office/ooxml/pptx_document.h"
#include "office/ooxml/sxc_document.h"
#include "test_util.h"

using namespace ht;
using namespace httest;

namespace {

// Returns the path where the result is expected, made by replacing the extension: deck.fodp with
// To "pptx" gives deck.pptx. This holds only if File lies in Dir, since the output goes to Dir,
// and if its name has an extension. The result is not checked here, so callers assert that the
// file exists. Filter is put into the command as it is, ahead of the conversion option.
std::string Soffice(const std::string& Dir, const std::string& To, const std::string& File,
                    const std::string& Filter = {}) {
  RunCommand("HOME=" + Dir + " soffice --headless --norestore -env:UserInstallation=file://" + Dir +
             "profile " + Filter + " --convert-to " + To + " --outdir " + Dir + " " + File +
             " >/dev/null 2>&1");
  return File.substr(0, File.rfind('.') + 1) + To;
}

}  // namespace

TEST(PPTXOracle, TextsLibreOfficeWrote) {
  const std::string dir = TempDir() + "pptx/";
  std::filesystem::create_directories(dir);
  const std::string fodp = TempFile("pptx/deck.fodp", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
<draw:page draw:name="p1"><draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Hello &amp; &lt;welcome&gt;</text:p><text:p>Line two<text:line-break/>after break</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p2"><draw:frame svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Вторая страница</text:p></draw:text-box></draw:frame><draw:frame svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>and another frame</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p3"/>
</office:presentation></office:body></office:document>
)");
  const std::string pptx = Soffice(dir, "pptx", fodp);
  ASSERT_TRUE(std::filesystem::exists(pptx));
  TPPTXDocument doc;
  doc.SetTextOnly(true);
  doc.LoadfromFile(Utf8ToString(pptx));
  // The two frames of the second page end up in one slide, a line break becomes a br inside its
  // paragraph, and the third page, which has no frames, still yields an empty slide. The markup
  // characters of the source come back escaped once.
  EXPECT_EQ(U8(doc.AsHTML()),
            "<div class=\"slide part\"><p>Hello &amp; &lt;welcome&gt;</p><p>Line two<br>after "
            "break</p></div><div class=\"slide "
            "part\"><p>\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F "
            "\xD1\x81\xD1\x82\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x86\xD0\xB0</p><p>and another "
            "frame</p></div><div class=\"slide part\"></div>");
  // Through the converter registry by content.
  const std::string html = RunCommand(Htcli("convert " + pptx));
  EXPECT_NE(html.find("<p>and another frame</p>"), std::string::npos) << html;
}

TEST(SXCOracle, CellsEqualSsconvert) {
  const std::string dir = TempDir() + "sxc/";
  std::filesystem::create_directories(dir);
  std::string csv = "Name,Count,Price\n";
  // The names hold a comma and so must be quoted. Each seventh count, starting with i = 0, is left
  // empty to put gaps inside rows, and the counts start below zero: i = 1 gives -47 and a price of
  // 1.5.
  for (int i = 0; i < 200; ++i)
    csv += "\"Item " + std::to_string(i) + ", \xD1\x82\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\"," +
           (i % 7 == 0 ? std::string() : std::to_string(i * 3 - 50)) + "," + std::to_string(i) +
           ".5\n";
  // Two blank rows stand before the last one. With the header at row 0 and the items at rows 1 to
  // 200, "last" has to appear at row 203, so a reader that dropped blank rows would give a wrong
  // row number.
  csv += ",,\n,,\nlast,,\n";
  // 44 and 34 are the character codes of the comma and the double quote that the CSV text uses.
  const std::string ods =
      Soffice(dir, "ods", TempFile("sxc/cells.csv", csv), "--infilter=CSV:44,34,76");
  ASSERT_TRUE(std::filesystem::exists(ods));
  // Prints row, column and value for the cells that are not empty. Leaving out the empty ones
  // makes the comparison independent of how far a row is padded with blank cells.
  const std::string py = TempFile("sxc/rows.py", R"(import csv, sys
for r, row in enumerate(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))):
    for c, v in enumerate(row):
        if v != '':
            print('%d\t%d\t%s' % (r, c, v.replace('\n', '\\n')))
)");
  RunCommand("ssconvert " + ods + " " + dir + "ss.csv >/dev/null 2>&1");
  const std::string want = RunCommand(std::string(Python()) + " " + py + " " + dir + "ss.csv");
  // If ssconvert produced no file, want would be empty. This check on the last item stops the test
  // before such a comparison.
  ASSERT_NE(want.find("Item 199"), std::string::npos);
  TSXCConverter doc;
  doc.SetTextOnly(true);
  doc.LoadfromFile(Utf8ToString(ods));
  std::string ours;
  // Builds the same lines as the script from the cells read. Rows may differ in length, so the
  // column bound is taken from the row itself. For i = 0 the count is empty, so row 1 gives lines
  // for columns 0 and 2 but none for column 1.
  for (int32_t r = 0; r < doc.Sheet(0)->RowCount(); ++r)
    for (size_t c = 0; c < doc.Sheet(0)->Rows[size_t(r)].size(); ++c) {
      const std::string v = U8(doc.Sheet(0)->Rows[size_t(r)][c].Text);
      if (!v.empty()) ours += std::to_string(r) + "\t" + std::to_string(c) + "\t" + v + "\n";
    }
  EXPECT_EQ(ours, want);
  // Through the converter registry: content.xml in a ZIP archive is SXC.
  const std::string html = RunCommand(Htcli("convert " + ods));
  EXPECT_NE(html.find("<div class=\"part sheet\"><table><tr><td>Name</td><td>Count</td>"),
            std::string::npos)
      << html.substr(0, 200);
}
