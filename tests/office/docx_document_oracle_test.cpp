// The DOCX reader against outside readers, on fixtures made by python3-docx, pandoc
// (markdown to docx) and LibreOffice (--convert-to docx):
// - heading levels, list depth per item and each cell's rowspan and colspan equal
//   pandoc's HTML and mammoth's (npm, installed in the build tree's docx_oracle
//   folder), and the paragraph texts python-docx's (data/docx/docx_oracle.py);
// - a fixture paged only by explicit breaks, printed through the paged output, has
//   the page count and first line per page of LibreOffice's PDF (pdftotext);
// - a table and paragraphs made with the builders, packed as a DOCX file, read back
//   in python-docx with their texts, sizes, widths and spans.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_util.h"
#include "docx_test_util.h"
#include "office/ooxml/docx_document.h"

namespace {

std::string MammothDir() {
  return (std::filesystem::path(HT_HTCLI).parent_path() / "docx_oracle").string();
}

TEST(DOCXOracle, ShapesAndTextsEqualPandocMammothAndPythonDocx) {
  const auto files = httest::DataFiles("docx", ".docx");
  ASSERT_GE(files.size(), 6u);
  if (!std::filesystem::exists(MammothDir() + "/node_modules/mammoth"))
    std::fprintf(stderr, "mammoth is not installed in %s: pandoc and python-docx only\n",
                 MammothDir().c_str());
  for (const std::string& f : files) {
    const std::string out = httest::RunCommand(std::string(httest::Python()) + " " +
                                               httest::DataPath("docx/docx_oracle.py") + " " +
                                               HT_HTCLI + " " + f + " " + MammothDir() + " 2>&1");
    EXPECT_EQ(out, "OK\n") << f;
  }
}

std::string PageFirstLines(const std::string& pdf) {
  const int pages = httest::PdfInfoPages(httest::RunCommand("pdfinfo " + pdf));
  std::string r = std::to_string(pages) + ":";
  for (int i = 1; i <= pages; ++i) {
    std::string t = httest::RunCommand("pdftotext -f " + std::to_string(i) + " -l " +
                                       std::to_string(i) + " " + pdf + " - | head -1");
    r += t;
  }
  return r;
}

TEST(DOCXOracle, ExplicitPageBreaksPageLikeLibreOffice) {
  const std::string dir = httest::TempDir() + "breaks/";
  std::filesystem::create_directories(dir);
  const std::string docx = dir + "breaks.docx";
  std::filesystem::copy_file(httest::DataPath("docx/pydocx_breaks.docx"), docx);
  httest::RunCommand(httest::Htcli("docx-html " + docx + " > " + dir + "ours.html"));
  httest::RunCommand("QT_QPA_PLATFORM=offscreen " +
                     httest::Htcli("html-to-pdf " + dir + "ours.html " + dir + "ours.pdf"));
  httest::RunCommand("cd " + dir + " && soffice --headless -env:UserInstallation=file://" + dir +
                     "profile --convert-to pdf breaks.docx >/dev/null 2>&1");
  const std::string theirs = PageFirstLines(dir + "breaks.pdf");
  EXPECT_EQ(theirs.substr(0, 2), "4:");
  EXPECT_EQ(PageFirstLines(dir + "ours.pdf"), theirs);
}

TEST(DOCXOracle, BuilderOutputReadsBackInPythonDocx) {
  ht::TDOCXDocument doc;
  doc.LoadMainPartXML(ht::Utf8ToString(docx_test::DocumentXML("")));
  ht::THtXMLNode* body = doc.Body();
  auto* p = static_cast<ht::TDOCXPNode*>(body->Add(u"w:p"));
  ht::TDOCXRNode* r = p->AddSpan();
  r->SetText(u"Built text");
  r->SetFontSize(14);
  r->SetTextStyle(1);
  auto* t = static_cast<ht::TDOCXTableNode*>(body->Add(u"w:tbl"));
  t->SetTableWidth(u"50%");
  t->AddColumn(96);
  t->AddColumn(48);
  ht::TDOCXTableRowNode* row = t->AddRow();
  ht::TDOCXTableCellNode* c = row->AddCell();
  c->SetGridSpan(2);
  static_cast<ht::TDOCXPNode*>(c->Add(u"w:p"))->AddSpan()->SetText(u"wide");
  ht::TDOCXTableRowNode* row2 = t->AddRow();
  for (const char16_t* s : {u"a", u"b"})
    static_cast<ht::TDOCXPNode*>(row2->AddCell()->Add(u"w:p"))->AddSpan()->SetText(s);
  // The main part keeps the XML declaration it was read with.
  const std::string xml = ht::StringToUtf8(doc.MainPart()->Code());
  const std::string zip = docx_test::StoredZip(
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/document.xml", xml}});
  const std::string file = httest::TempFile("built.docx", zip);
  const std::string script =
      httest::TempFile("built.py",
                       "import sys, docx\n"
                       "from docx.oxml.ns import qn\n"
                       "d = docx.Document(sys.argv[1])\n"
                       "p = d.paragraphs[0]\n"
                       "print(p.text, p.runs[0].font.size.pt, p.runs[0].bold)\n"
                       "t = d.tables[0]\n"
                       "tw = t._tbl.tblPr.find(qn('w:tblW'))\n"
                       "print(tw.get(qn('w:w')), tw.get(qn('w:type')))\n"
                       "print([c.width for c in t.columns])\n"
                       "tc = t.rows[0].cells[0]._tc\n"
                       "print(tc.grid_span, [c.text for c in t.rows[1].cells])\n");
  EXPECT_EQ(httest::RunCommand(std::string(httest::Python()) + " " + script + " " + file + " 2>&1"),
            "Built text 14.0 True\n2500 pct\n[914400, 457200]\n2 ['a', 'b']\n");
}

}  // namespace
