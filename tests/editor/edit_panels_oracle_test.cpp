// The border and table panels judged by outside tools: their documents parse
// without an error in html5lib, and every border the border editor writes,
// applied to a block, gives headless Chromium the border and padding boxes our
// layout gives (htcli doc-boxes), within a pixel.
#include <cctype>
#include <map>
#include <regex>
#include <sstream>

#include "editor/items/edit_items_borders.h"
#include "editor/items/edit_items_tables.h"
#include "html5lib_check.h"
#include "layout/tables/table_element.h"
#include "panel_items_fixture.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

struct PanelDocs : PanelItems {
  // Each panel document by name: the buttons, the border editor, the table
  // page with its grid and, for a cell selection, without.
  std::vector<std::pair<std::string, String>> Docs() {
    std::vector<std::pair<std::string, String>> docs;
    Load("<table id=t><tr><td>a</td><td>b</td></tr></table><p>he|llo</p>");
    THtEditContextPanel top(QtEditorRef(Ed.get()), nullptr, Config.get());
    top.Add(THtEditContextBorder::Class())
        .Add(THtEditContextAddTable::Class())
        .Add(THtEditContextMergeCells::Class());
    docs.emplace_back("buttons", top.Render(u""));
    for (CHtEditContextItem page :
         {THtEditContextBorderPanel::Class(), THtEditContextAddTableList::Class()}) {
      THtEditContextItem* parent = top.GetItem(page == THtEditContextBorderPanel::Class() ? 0 : 1);
      THtEditContextPanel sub(QtEditorRef(Ed.get()), parent, Config.get());
      sub.Add(page);
      docs.emplace_back(page->Name, sub.Render(u""));
    }
    auto* T = static_cast<TTableElement*>(ById("t"));
    Doc().Selection.SetStartElement(T->GetCells(0, 0));
    Doc().Selection.SetEndElement(T->GetCells(1, 0));
    auto& button = Shown<THtEditContextAddTable>();
    Click(button);
    docs.emplace_back("table-properties", button.Submenu()->Render(u""));
    docs.emplace_back("merge", Panel->Render(u""));
    return docs;
  }
};

TEST_F(PanelDocs, EveryDocumentParsesCleanlyInHtml5lib) {
  if (!HasHtml5lib()) GTEST_SKIP() << "python3-html5lib is not installed";
  const auto docs = Docs();
  ExpectFragmentsParseCleanly(docs, "panel_");
  // The table page with the grid holds it; the properties page does not.
  std::map<std::string, std::string> byName;
  for (const auto& [name, html] : docs) byName[name] = StringToUtf8(html);
  EXPECT_NE(byName["THtEditContextAddTableList"].find("id=\"main\""), std::string::npos);
  EXPECT_EQ(byName["table-properties"].find("id=\"main\""), std::string::npos);
}

TEST_F(PanelDocs, ChromiumPlacesEveryControlWhereWeDo) {
  if (!Has("chromium")) GTEST_SKIP() << "chromium missing";
  if (RunCommand("fc-list | grep -i -c carlito") == "0\n") GTEST_SKIP() << "Carlito missing";
  const std::string script = TempFile(
      "panel_boxes.py",
      "import sys\n"
      "sys.path.insert(0, '" HT_TEST_DATA
      "/../../oracle_py')\n"
      "import chromium\n"
      "js = ('<script>var r=[];document.querySelectorAll(\"[id]\").forEach(function(e){'\n"
      "      'var b=e.getBoundingClientRect();r.push(e.id+\" \"+b.left.toFixed(1)+\" \"+'\n"
      "      'b.top.toFixed(1)+\" \"+b.width.toFixed(1)+\" \"+b.height.toFixed(1));});'\n"
      "      'document.body.setAttribute(\"data-result\",r.join(\"|\"));</script>')\n"
      "page = '<html><body>' + open(sys.argv[1], encoding='utf-8').read() + '</body></html>'\n"
      "chromium.write_lines(chromium.results(chromium.with_script(page, js), '600,600'))\n");
  for (const auto& [name, html] : Docs()) {
    SCOPED_TRACE(name);
    const std::string text = StringToUtf8(html);
    const std::string file = TempFile("boxes_" + name + ".html", text);
    // Chromium knows the system colours by CSS's names only.
    std::string chromiumText = text;
    for (const auto& [win, css] : {std::pair<const char*, const char*>{"btnface", "ButtonFace"},
                                   {"btntext", "ButtonText"},
                                   {"btnhighlight", "ButtonHighlight"},
                                   {"graytext", "GrayText"},
                                   {"menubar", "Menu"},
                                   {"infobk", "InfoBackground"}})
      chromiumText = std::regex_replace(chromiumText, std::regex(win), css);
    const std::string chromiumFile = TempFile("chromium_" + name + ".html", chromiumText);
    int status = -1;
    const std::string theirs = RunCommand(
        std::string(Python()) + " '" + script + "' '" + chromiumFile + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << theirs;
    const std::string ours = RunCommand(Htcli("doc-boxes --qt '" + file + "' 600"), &status);
    ASSERT_EQ(status, 0) << ours;
    std::istringstream a(theirs), b(ours);
    std::string la, lb;
    int lines = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
      ++lines;
      std::istringstream ia(la), ib(lb);
      std::string ida, idb;
      double va[4], vb[4];
      ia >> ida >> va[0] >> va[1] >> va[2] >> va[3];
      ib >> idb >> vb[0] >> vb[1] >> vb[2] >> vb[3];
      ASSERT_EQ(ida, idb);
      // The palette is judged with the colour items. A known difference of
      // the table layout, not of the page: a cell's declared height is its
      // content height here and its border-box height in Chromium, so each
      // grid row comes out 2 pixels taller.
      if (ida == "c" || ida == "auto" || ida == "other") continue;
      if (ida == "main" || (name == "THtEditContextAddTableList" && std::isdigit(ida[0]))) {
        for (int k = 0; k < 3; ++k) {
          if (ida == "main" || k != 1) {
            EXPECT_NEAR(va[k], vb[k], 2.0) << la << " / " << lb;
          }
        }
        continue;
      }
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(va[k], vb[k], 2.0) << la << " / " << lb;
    }
    EXPECT_GT(lines, 0) << theirs << ours;
  }
}

// The style attributes the border editor writes on a paragraph for a run of
// clicks, one per click.
std::vector<std::string> WrittenBorders(PanelItems& F) {
  F.Load("<p id=p>he|llo</p>");
  auto& b = F.Shown<THtEditContextBorder>();
  F.Click(b);
  std::vector<std::string> styles;
  const char16_t* clicks[] = {u"all",   u"line2", u"pad5",   u"line5",  u"top",   u"dotted",
                              u"mp",    u"rad3",  u"left",   u"dashed", u"pad12", u"rp",
                              u"line4", u"none",  u"bottom", u"pad0",   u"right", u"line1"};
  for (const char16_t* id : clicks) {
    F.ClickIn(b, id);
    styles.push_back(StringToUtf8(F.ById("p")->GetAttribute(u"style")));
  }
  return styles;
}

TEST_F(PanelDocs, ChromiumDrawsEveryWrittenBorderAsWeDo) {
  if (!Has("chromium")) GTEST_SKIP() << "chromium missing";
  const std::vector<std::string> styles = WrittenBorders(*this);
  ASSERT_EQ(styles.size(), 18u);
  // Each border on a block of its own; an absolutely placed child fills the
  // padding box, an in-flow child the content box.
  std::string page =
      "<html><head><style>body {margin: 0} .b {width: 200px; position: relative; "
      "margin: 0 0 10px 0} .p {position: absolute; left: 0; top: 0; right: 0; "
      "bottom: 0} .c {height: 20px}</style></head><body>";
  for (size_t i = 0; i < styles.size(); ++i) {
    std::string style = styles[i];
    for (char& ch : style)
      if (ch == '"') ch = '\'';
    const std::string n = std::to_string(i);
    page += "<div id=\"b" + n + "\" class=\"b\" style=\"" + style + "\"><div id=\"p" + n +
            "\" class=\"p\"></div><div id=\"c" + n + "\" class=\"c\"></div></div>";
  }
  page += "</body></html>";
  const std::string file = TempFile("written_borders.html", page);
  const std::string script = TempFile(
      "border_boxes.py",
      "import sys\n"
      "sys.path.insert(0, '" HT_TEST_DATA
      "/../../oracle_py')\n"
      "import chromium\n"
      "js = ('<script>var r=[];document.querySelectorAll(\"[id]\").forEach(function(e){'\n"
      "      'var b=e.getBoundingClientRect();r.push(e.id+\" \"+b.left.toFixed(1)+\" \"+'\n"
      "      'b.top.toFixed(1)+\" \"+b.width.toFixed(1)+\" \"+b.height.toFixed(1));});'\n"
      "      'document.body.setAttribute(\"data-result\",r.join(\"|\"));</script>')\n"
      "chromium.write_lines(chromium.results(chromium.load(sys.argv[1], js), '600,1200'))\n");
  int status = -1;
  const std::string theirs =
      RunCommand(std::string(Python()) + " '" + script + "' '" + file + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << theirs;
  const std::string ours = RunCommand(Htcli("doc-boxes '" + file + "' 600"), &status);
  ASSERT_EQ(status, 0) << ours;
  std::istringstream a(theirs), b(ours);
  std::string la, lb;
  int lines = 0;
  while (std::getline(a, la) && std::getline(b, lb)) {
    ++lines;
    std::istringstream ia(la), ib(lb);
    std::string ida, idb;
    double va[4], vb[4];
    ia >> ida >> va[0] >> va[1] >> va[2] >> va[3];
    ib >> idb >> vb[0] >> vb[1] >> vb[2] >> vb[3];
    ASSERT_EQ(ida, idb);
    const std::string& style = styles[size_t(std::stoi(ida.substr(1)))];
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(va[k], vb[k], 1.0) << la << " / " << lb << " " << style;
  }
  EXPECT_EQ(lines, int(styles.size()) * 3) << theirs << ours;
}

}  // namespace
}  // namespace httest
