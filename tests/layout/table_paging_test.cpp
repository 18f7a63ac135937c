// Tables printed over pages: header rows repeated on every page, the caption on
// the first, cells spanning rows over a break painted again below it, tables
// that avoid breaks inside moving to the next page whole, and rows split at a
// page end drawn again on the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

struct TablePagingTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  // Prints Html on pages of the given @page size (no margins).
  void Print(const std::u16string& Html, const std::u16string& Size = u"100mm 60mm") {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(u"<html><head><style>@page {size: " + Size +
               u"; margin: 0}</style></head><body style=\"margin:0;font-size:12px;"
               u"font-family:Arial\">" +
               Html + u"</body></html>");
    Doc->GeneratePagesForPrint(0, 0, false, 0);
  }
  // As Print, but stops after MaxPages pages (a paging that makes no progress
  // shows as MaxPages pages instead of running for ever).
  void PrintAtMost(const std::u16string& Html, const std::u16string& Size, int32_t MaxPages) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Parse(u"<html><head><style>@page {size: " + Size +
               u"; margin: 0}</style></head><body style=\"margin:0;font-size:20px\">" + Html +
               u"</body></html>");
    Doc->BeginPaging(0, 0, false, 0);
    for (int32_t p = 0; p < MaxPages && Doc->NextPage(0); ++p) {
    }
    Doc->EndPaging();
  }
  int32_t Pages() const { return Doc->Surface().PageCount(); }
  const THtMetaList* List(int32_t I) const {
    return static_cast<THtMetaCanvas&>(Doc->Surface()).PageMeta(I)->Meta.get();
  }
  // The texts recorded on page I, each one.
  std::vector<std::string> Texts(int32_t I) const {
    std::vector<std::string> r;
    const THtMetaList* l = List(I);
    for (int32_t k = 0; l && k < l->Count(); ++k)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k))) {
        const std::string s = httest::U8(t->Text());
        if (s.find_first_not_of(' ') != std::string::npos) r.push_back(s);
      }
    return r;
  }
  // The top of the first recorded text Text on page I (as recorded).
  float Top(int32_t I, const std::string& Text) const {
    const THtMetaList* l = List(I);
    for (int32_t k = 0; l && k < l->Count(); ++k)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k)); t && httest::U8(t->Text()) == Text)
        return t->R.Top;
    ADD_FAILURE() << "no " << Text << " on page " << I;
    return 0;
  }
  int Count(int32_t I, const std::string& Text) const {
    int n = 0;
    for (const std::string& s : Texts(I)) n += s == Text;
    return n;
  }
  // How often Text is recorded on all pages.
  int CountAll(const std::string& Text) const {
    int n = 0;
    for (int32_t p = 0; p < Pages(); ++p) n += Count(p, Text);
    return n;
  }
  // The records of page I that mention Part, described.
  std::vector<std::string> Records(int32_t I, const std::string& Part) const {
    std::vector<std::string> r;
    const THtMetaList* l = List(I);
    for (int32_t k = 0; l && k < l->Count(); ++k) {
      const std::string d = l->GetRec(k)->Describe();
      if (d.find(Part) != std::string::npos) r.push_back(d);
    }
    return r;
  }
  std::string All() const {
    std::string s;
    for (int32_t p = 0; p < Pages(); ++p) {
      s += "page " + std::to_string(p) + ":";
      for (const std::string& t : Texts(p)) s += " " + t;
      s += "\n";
    }
    return s;
  }
};
HT_ENGINE_ROLES(TablePagingTest);

std::u16string N(int I) {
  const std::string s = std::to_string(I);
  return std::u16string(s.begin(), s.end());
}

std::u16string Rows(int From, int To, const std::u16string& Style = u"") {
  std::u16string r;
  for (int i = From; i < To; ++i) {
    const std::u16string n = N(i);
    r += u"<tr><td" + Style + u">a" + n + u"</td><td" + Style + u">b" + n + u"</td></tr>";
  }
  return r;
}

TEST_P(TablePagingTest, LongTableRepeatsItsHeaderAndShowsTheCaptionOnce) {
  Print(
      u"<p>before</p><table border=1><caption>Cap</caption><thead><tr><th>HeadA</th><th>HeadB"
      u"</th></tr></thead><tbody>" +
          Rows(0, 120) + u"</tbody></table><p>after</p>",
      u"A4");
  ASSERT_GE(Pages(), 3) << All();
  EXPECT_EQ(Count(0, "Cap"), 1) << All();
  // Every row once, in order, each page below its header.
  int next = 0;
  for (int32_t p = 0; p < Pages(); ++p) {
    const std::vector<std::string> t = Texts(p);
    if (p > 0) {
      EXPECT_EQ(Count(p, "Cap"), 0) << All();
    }
    EXPECT_EQ(Count(p, "HeadA"), 1) << All();
    EXPECT_EQ(Count(p, "HeadB"), 1) << All();
    bool below = false;
    for (const std::string& s : t) {
      if (s == "HeadB") below = true;
      if (s.size() > 1 && s[0] == 'a' && std::isdigit(static_cast<unsigned char>(s[1]))) {
        EXPECT_TRUE(below) << s << "\n" << All();
        EXPECT_EQ(s, "a" + std::to_string(next)) << All();
        ++next;
      }
    }
  }
  EXPECT_EQ(next, 120) << All();
  // The repeated header keeps its height: the first row stands below it.
  const std::vector<std::string> second = Texts(1);
  ASSERT_GE(second.size(), 3u);
  EXPECT_GE(Top(1, second[2]) - Top(1, "HeadA"), Top(0, "a0") - Top(0, "HeadA") - 0.5f) << All();
  EXPECT_EQ(Texts(Pages() - 1).back(), "after") << All();
}

TEST_P(TablePagingTest, CellSpanningOverTheBreakIsPaintedAgain) {
  // Rows of 40 pixels on pages of about 227: the spanning cells (rows 3 to 6,
  // one in the first column, one in the last) cross the end of the first page.
  std::u16string html = u"<table style=\"border-spacing:0\">";
  for (int i = 0; i < 8; ++i) {
    html += u"<tr>";
    const std::u16string n = N(i);
    if (i == 3)
      html += u"<td rowspan=4 style=\"background:#ff0000;border:2px solid #0000ff\">S</td>";
    if (i < 3 || i > 6) html += u"<td>x" + n + u"</td>";
    html += u"<td style=\"height:40px;width:50px\">c" + n + u"</td>";
    if (i == 3) html += u"<td rowspan=4 style=\"background:#00ff00\">T</td>";
    if (i < 3 || i > 6) html += u"<td>y" + n + u"</td>";
    html += u"</tr>";
  }
  Print(html + u"</table>");
  ASSERT_GE(Pages(), 2) << All();
  EXPECT_EQ(Count(0, "S"), 1) << All();
  EXPECT_EQ(Count(1, "S"), 0) << All();
  ASSERT_EQ(Count(0, "c6"), 0) << All();
  EXPECT_FALSE(Records(1, "#ffff0000").empty()) << All();
  EXPECT_FALSE(Records(1, "#ff0000ff").empty()) << All();
  EXPECT_FALSE(Records(1, "#ff00ff00").empty()) << All();
  // Without a span the colours stay on the first page.
  Print(u"<table style=\"border-spacing:0\"><tr><td style=\"background:#ff0000\">S</td></tr>" +
        Rows(0, 10, u" style=\"height:40px\"") + u"</table>");
  ASSERT_GE(Pages(), 2) << All();
  EXPECT_TRUE(Records(1, "#ffff0000").empty()) << All();
}

TEST_P(TablePagingTest, AvoidBreakTableThatDoesNotFitStartsANewPage) {
  const std::u16string lead = u"<div style=\"height:120px\">lead</div>";
  const std::u16string rows = Rows(0, 4, u" style=\"height:30px\"");
  Print(lead + u"<table style=\"page-break-inside:avoid\">" + rows + u"</table>");
  ASSERT_EQ(Pages(), 2) << All();
  EXPECT_EQ(Texts(0), std::vector<std::string>{"lead"}) << All();
  EXPECT_EQ(Count(1, "a0"), 1) << All();
  EXPECT_EQ(Count(1, "b3"), 1) << All();
  // Without the avoidance the table starts below the lead.
  Print(lead + u"<table>" + rows + u"</table>");
  EXPECT_EQ(Count(0, "a0"), 1) << All();
}

TEST_P(TablePagingTest, RowMovesWholeOrGoesOnOverThePagesItNeeds) {
  // A row higher than what is left of the page but no higher than a page goes to the next
  // page whole, printed once; the rows after it follow it there.
  Print(
      u"<div style=\"height:100px\">lead</div><table><tr><td>r0</td></tr><tr><td style=\"height:"
      u"200px\">tall</td></tr><tr><td>r2</td></tr></table>");
  ASSERT_GE(Pages(), 2) << All();
  EXPECT_EQ(Count(0, "r0"), 1) << All();
  EXPECT_EQ(Count(0, "tall"), 0) << All();
  EXPECT_EQ(Count(1, "tall"), 1) << All();
  EXPECT_EQ(Count(1, "r2"), 1) << All();
  EXPECT_EQ(Count(0, "r2"), 0) << All();
  // A row higher than a whole page is cut at each page's bottom and goes on over the pages
  // it needs; its text prints once, and paging ends with the row after it.
  Print(
      u"<table><tr><td style=\"height:600px;background:#ff0000;vertical-align:top\">huge"
      u"</td></tr><tr><td>end</td></tr></table>");
  ASSERT_GE(Pages(), 3) << All();
  EXPECT_LE(Pages(), 4) << All();
  EXPECT_EQ(CountAll("huge"), 1) << All();
  for (int32_t p = 0; p + 1 < Pages(); ++p) EXPECT_FALSE(Records(p, "#ffff0000").empty()) << p;
  EXPECT_EQ(Count(Pages() - 1, "end"), 1) << All();
}

// A body row that crosses the page's end moves to the next page whole when a page holds it,
// low or high; only a row higher than a page is cut there and goes on.
TEST_P(TablePagingTest, RowAtThePageEndMovesWhenLowAndIsCutWhenHigh) {
  const struct {
    int Height;
    bool Cut;
  } cases[] = {{16, false}, {60, false}, {180, false}, {300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Height);
    // Pages of 227 px: the red row runs from 216 px over the page's end.
    const int first = std::min(c.Height, 100);
    const std::u16string style = u" style=\"height:" + N(first) + u"px;padding:0\"";
    Print(u"<div style=\"height:" + N(216 - first) +
          u"px\">lead</div><table style=\"border-spacing:0\">" + Rows(0, 1, style) +
          u"<tr><td style=\"height:" + N(c.Height) +
          u"px;padding:0;background:#ff0000\">a1</td></tr>" + Rows(2, 3, style) + u"</table>");
    ASSERT_GE(Pages(), 2) << All();
    EXPECT_EQ(Count(0, "a0"), 1) << All();
    EXPECT_EQ(Records(0, "#ffff0000").empty(), !c.Cut) << All();
    EXPECT_FALSE(Records(1, "#ffff0000").empty()) << All();
    EXPECT_EQ(CountAll("a1"), 1) << All();
    EXPECT_EQ(CountAll("a2"), 1) << All();
  }
}

// A table that avoids breaks inside but is higher than a page is split when it
// starts on an empty page.
TEST_P(TablePagingTest, AvoidBreakTableHigherThanAPageSplitsOnAnEmptyPage) {
  Print(u"<table style=\"page-break-inside:avoid\">" + Rows(0, 12, u" style=\"height:30px\"") +
        u"</table>");
  ASSERT_GE(Pages(), 2) << All();
  EXPECT_EQ(Count(0, "a0"), 1) << All();
  EXPECT_EQ(Count(0, "a11"), 0) << All();
  EXPECT_EQ(CountAll("a11"), 1) << All();
}

// Header rows that do not all fit the page: the page shows header rows only.
TEST_P(TablePagingTest, PageWhoseHeaderDoesNotFitDrawsNoBodyRow) {
  std::u16string html = u"<table><thead>";
  for (int k = 0; k < 8; ++k) html += u"<tr><th style=\"height:20px\">H" + N(k);
  html += u"</thead><tbody>" + Rows(0, 3) + u"</table>";
  PrintAtMost(html, u"200px 120px", 20);
  ASSERT_GE(Pages(), 2) << All();
  EXPECT_EQ(Count(0, "H0"), 1) << All();
  EXPECT_EQ(Count(0, "a0"), 0) << All();
  EXPECT_EQ(Count(0, "b0"), 0) << All();
  EXPECT_EQ(CountAll("a0"), 1) << All();
}

TEST_P(TablePagingTest, TableInACellIsLaidOutWhole) {
  // A cell never breaks at a page end: a table inside it keeps all its rows
  // and its header, whatever the page holds.
  Print(u"<table><tr><td><table><thead><tr><th>InnerHead</th></tr></thead>" +
        Rows(0, 30, u" style=\"height:20px\"") + u"</table></td></tr></table>");
  int found = 0;
  for (int32_t p = 0; p < Pages(); ++p) found += Count(p, "a29") + Count(p, "a0");
  EXPECT_GE(found, 2) << All();
  EXPECT_GE(Count(0, "InnerHead"), 1) << All();
}

// A caption and header rows higher than the page: every page takes something
// of the table, so paging ends. The header stands once when it is higher than a
// page (else it is repeated), alone on its page when it leaves no room there,
// and the caption stands on the table's first page only.
TEST_P(TablePagingTest, HeaderAndCaptionHigherThanThePageStillEnd) {
  struct Case {
    int CaptionLines, HeaderRows;
    const char16_t* Size;
  };
  const Case cases[] = {{4, 5, u"200px 150px"}, {4, 5, u"200px 100px"}, {4, 5, u"200px 30px"},
                        {4, 5, u"200px 10px"},  {0, 5, u"200px 60px"},  {8, 1, u"200px 60px"},
                        {1, 12, u"200px 150px"}, {2, 2, u"200px 40px"}, {4, 5, u"200px 400px"}};
  for (const Case& c : cases) {
    std::u16string html = u"<table><caption>";
    for (int k = 0; k < c.CaptionLines; ++k) html += k ? u"<br>cap" : u"cap";
    html += u"</caption><thead>";
    for (int k = 0; k < c.HeaderRows; ++k) html += u"<tr><th>H" + N(k);
    html += u"</thead><tbody>";
    for (int k = 0; k < 3; ++k) html += u"<tr><td>x" + N(k);
    html += u"</table><p>after</p>";
    if (c.CaptionLines == 0) html.replace(html.find(u"<caption></caption>"), 19, u"");
    PrintAtMost(html, c.Size, 60);
    const std::string what = "caption lines " + std::to_string(c.CaptionLines) + ", header rows " +
                             std::to_string(c.HeaderRows) + ", page " + httest::U8(c.Size) +
                             "\n" + All();
    ASSERT_LT(Pages(), 20) << what;
    int caps = 0, heads = 0;
    std::vector<int> rows(3, 0);
    for (int32_t p = 0; p < Pages(); ++p) {
      caps += Count(p, "cap");
      heads += Count(p, "H0");
      for (int k = 0; k < 3; ++k) rows[size_t(k)] += Count(p, "x" + std::to_string(k));
    }
    // Each body row on one page (a row split over pages shows its part on each: a row of
    // 22 px over three pages of 10 px, over two at most on higher pages).
    const int most = httest::U8(c.Size) == "200px 10px" ? 3 : 2;
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(rows[size_t(k)], 1) << k << " " << what;
      EXPECT_LE(rows[size_t(k)], most) << k << " " << what;
    }
    EXPECT_GE(heads, 1) << what;
    EXPECT_LE(caps, c.CaptionLines) << what;
    int after = 0;
    for (int32_t p = 0; p < Pages(); ++p) after += Count(p, "after");
    EXPECT_EQ(after, 1) << what;
  }
}

}  // namespace
}  // namespace ht
