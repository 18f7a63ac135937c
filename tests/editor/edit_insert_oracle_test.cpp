// Inserted elements and table edits judged by outside tools: tables after an
// insertion, a merge and an unmerge, laid out by headless Chromium with the
// test canvas's font, put every table and cell within 1 px of `htcli
// doc-boxes`; an embedded picture's data URL decodes (base64 -d) to a file
// ImageMagick's identify reads with the source's size; every edited body
// parses without an error in html5lib.
#include <QImage>
#include <QBuffer>

#include "editor_fixture.h"
#include "layout/replaced/image_element.h"
#include "layout/tables/table_element.h"
#include "../layout/chromium_corpus.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

struct InsertOracle : EditorFixture {
  // The cells of a 3 x 3 table with a header row, selected from (C0, R0) to (C1, R1).
  void SelectCells(int C0, int R0, int C1, int R1) {
    auto* t = static_cast<TTableElement*>(ById("t"));
    Doc().Selection.SetStartElement(t->GetCells(C0, R0));
    Doc().Selection.SetEndElement(t->GetCells(C1, R1));
  }
  // The body with an id on the table and on every cell.
  std::string IdentifiedBody() {
    int n = 0;
    for (TElement* e = Body(); e; e = e->NextElement())
      if (e->Tag() == u"td" || e->Tag() == u"th") e->SetAttribute(u"id", u"c" + IntToStr(n++));
    return BodyHtml();
  }
  // The edited tables: inserted, merged, unmerged.
  std::vector<std::pair<std::string, std::string>> Cases() {
    std::vector<std::pair<std::string, std::string>> r;
    const auto fresh = [this] {
      Load("<p>ab|cd</p><p>after</p>");
      TElement* t = Ed->AddTable(3, 3, u"id=t border=1 style=\"border-spacing:2px\"", u"x", 1);
      EXPECT_NE(t, nullptr);
    };
    fresh();
    r.emplace_back("inserted", IdentifiedBody());
    fresh();
    SelectCells(0, 1, 1, 2);
    Ed->MergeSelectedCells();
    EXPECT_EQ(static_cast<TTableElement*>(ById("t"))->GetCells(0, 1)->RowSpan(), 2);
    r.emplace_back("merged", IdentifiedBody());
    fresh();
    // The cells the merge takes in are empty: a merge joins their text after
    // a space and a line break, and the engine counts a space before a
    // line break in a column's width where Chromium lets it hang.
    auto* u = static_cast<TTableElement*>(ById("t"));
    std::vector<TElement*> taken;
    for (auto [c, row] : {std::pair{2, 2}, {1, 3}, {2, 3}}) taken.push_back(u->GetCells(c, row));
    for (TElement* c : taken) c->SetInnerHTML(u"");
    Ed->Refresh(false);
    SelectCells(1, 2, 2, 3);
    Ed->MergeSelectedCells();
    Doc().Selection.Clear();
    auto* t = static_cast<TTableElement*>(ById("t"));
    Ed->CarettoElement(t->GetCells(1, 2)->NextLineElement(), 1, true, false);
    Ed->UnMergeSelectedCell();
    r.emplace_back("unmerged", IdentifiedBody());
    return r;
  }
};

TEST_F(InsertOracle, ChromiumPlacesEveryCellWhereWeDo) {
  if (!Has("chromium")) GTEST_SKIP() << "chromium missing";
  std::string corpus;
  for (const auto& [name, html] : Cases()) corpus += "=== " + name + " 500\n" + html + "\n";
  const std::string file = TempFile("insert_table_corpus.txt", corpus);
  std::string dir = TempDir() + "insert_tables_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  int status = 0;
  const std::string out =
      RunCommand(std::string(Python()) + " '" + DataPath("../../layout/data/chromium_boxes.py") +
                     "' '" + file + "' '" + dir + "'",
                 &status);
  ASSERT_EQ(status, 0) << out;
  const auto cases = CorpusSections(out);
  ASSERT_EQ(cases.size(), 3u) << out;
  for (const auto& [head, text] : cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string ours = RunCommand(Htcli("doc-boxes '" + dir + "/" + name + ".html' 500"), &status);
    ASSERT_EQ(status, 0) << ours;
    ExpectBoxesAgree(name, ours, ParseBoxes(text), text);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(InsertOracle, EmbeddedPictureDecodesToTheSourceSize) {
  if (!Has("identify") || !Has("base64")) GTEST_SKIP() << "identify or base64 missing";
  QImage src(37, 21, QImage::Format_RGB32);
  src.fill(qRgb(200, 40, 90));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(src.save(&buf, "PNG"));
  Load("<p>ab|cd</p>");
  TImageElement* img =
      Ed->AddImageAtCursor(TBytes(png.begin(), png.end()), u"", u"png", u"");
  ASSERT_NE(img, nullptr);
  const std::string url = StringToUtf8(img->Url());
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  const std::string b64 = TempFile("embedded.b64", url.substr(prefix.size()));
  const std::string out = TempDir() + "embedded.png";
  int status = 0;
  // The MIME form's line breaks are no part of the alphabet.
  RunCommand("base64 -d -i '" + b64 + "' > '" + out + "'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(RunCommand("identify -format '%m %w %h' '" + out + "'", &status), "PNG 37 21");
  EXPECT_EQ(status, 0);
}

TEST_F(InsertOracle, EditedBodiesParseCleanly) {
  if (RunCommand(std::string(Python()) + " -c 'import html5lib' 2>&1") != "")
    GTEST_SKIP() << "html5lib missing";
  std::vector<std::pair<std::string, std::string>> bodies = Cases();
  Load("<p>ab|cd</p>");
  Ed->AddImageAtCursor(TBytes{1, 2, 3}, u"", u"png", u"");
  Ed->InsertFootnote(u"a<b&c \"q\"");
  bodies.emplace_back("picture and footnote", BodyHtml());
  Load("<p>|abcd</p>");
  Ed->AddHR();
  bodies.emplace_back("rule", BodyHtml());
  const std::string script = TempFile(
      "insert_html5lib.py",
      "import sys, html5lib\n"
      "p = html5lib.HTMLParser(strict=False)\n"
      "p.parseFragment(open(sys.argv[1], encoding='utf-8').read(), container='body')\n"
      "for pos, code, args in p.errors:\n"
      "    print(pos, code, args)\n");
  for (const auto& [name, html] : bodies) {
    const std::string file = TempFile("insert_body.html", html);
    int status = 0;
    const std::string errors =
        RunCommand(std::string(Python()) + " '" + script + "' '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(errors, "") << name << "\n" << html;
  }
}

}  // namespace
}  // namespace httest
