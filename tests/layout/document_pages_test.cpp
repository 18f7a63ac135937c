// Printed documents: page geometry from the caller, sections and the @page rule;
// the page loop and its edge cases; running headers, footers and footnotes;
// sections; printing onto a recording canvas and the print-preview template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "core/nodes/node_arena.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "layout/flow/page_break_element.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

using O = TCSSOrientation;

struct DocumentPagesTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override {
    UseTestCanvasClass();
    Config.Start();
  }
  std::unique_ptr<THtDocument> Doc(StringView Html, StringView Style = u"") {
    auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    String page = u"<html><head><style>";
    page += Style;
    page += u"</style></head><body style=\"margin:0;font-size:20px;font-family:Arial\">";
    page += Html;
    page += u"</body></html>";
    d->Parse(page);
    return d;
  }
  static THtMetaCanvas& Meta(THtDocument& D) { return static_cast<THtMetaCanvas&>(D.Surface()); }
  // The texts recorded on page I, in order, joined by spaces.
  static std::string PageText(THtDocument& D, int32_t I) {
    std::string r;
    const THtMetaList* l = Meta(D).PageMeta(I)->Meta.get();
    for (int32_t k = 0; l && k < l->Count(); ++k)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(l->GetRec(k))) {
        const std::string s = httest::U8(t->Text());
        if (s.find_first_not_of(' ') == std::string::npos) continue;
        r += (r.empty() ? "" : " ") + s;
      }
    return r;
  }
  // The y of the first recorded text s on page I in page coordinates.
  static float TextTop(THtDocument& D, int32_t I, StringView S) { return TextRect(D, I, S).Top; }
  // The rectangle of the first recorded text s on page I in page coordinates.
  static TRectF TextRect(THtDocument& D, int32_t I, StringView S) {
    std::vector<THtMatrixData> stack(1);
    const THtMetaList* l = Meta(D).PageMeta(I)->Meta.get();
    for (int32_t k = 0; l && k < l->Count(); ++k) {
      THtMetaCanvasRec* rec = l->GetRec(k);
      if (auto* m = dynamic_cast<THtMetaMatrixRec*>(rec)) stack.back().Multiply(m->M);
      if (auto* st = dynamic_cast<THtMetaStateRec*>(rec)) {
        if (st->Save)
          stack.push_back(stack.back());
        else if (stack.size() > 1)
          stack.pop_back();
      }
      if (auto* t = dynamic_cast<THtMetaTextRec*>(rec); t && t->Text() == S)
        return stack.back().TransformRect(t->R);
    }
    ADD_FAILURE() << "no text " << httest::U8(S) << " on page " << I;
    return TRectF{-1, -1, -1, -1};
  }
};
HT_ENGINE_ROLES(DocumentPagesTest);

// ---------------------------------------------------------------------------------
// Geometry

struct GeometryCase {
  const char16_t* Name;
  const char16_t* PageRule;    // the @page declarations
  const char16_t* CustomSize;  // the caller's size text
  O CustomOrientation;
  float WidthMM, HeightMM;  // expected
  O Orientation;
  bool Fit;
};

TEST_P(DocumentPagesTest, PageBoundsFromSizeTexts) {
  const GeometryCase cases[] = {
      {u"named landscape", u"", u"A4 landscape", O::coDefault, 297, 210, O::coLandscape, false},
      {u"name is case-sensitive", u"", u"a4 landscape", O::coDefault, 0, 0, O::coPortrait, false},
      {u"lengths turned", u"size: 50mm 40mm landscape", u"", O::coDefault, 39.95f, 50.01f,
       O::coLandscape, false},
      {u"landscape alone", u"size: landscape", u"", O::coDefault, 0, 0, O::coLandscape, false},
      {u"fit", u"", u"fit", O::coDefault, 0, 0, O::coPortrait, true},
      {u"caller's orientation", u"size: A5", u"", O::coLandscape, 210, 148, O::coLandscape, false},
      {u"one length", u"size: 100mm", u"", O::coDefault, 100.01f, 0, O::coPortrait, false},
      {u"width then landscape", u"size: 100mm landscape", u"", O::coDefault, 0, 100.01f,
       O::coLandscape, false},
      {u"negative length unreadable", u"", u"-5mm 40mm", O::coDefault, 0, 0, O::coPortrait, false},
      {u"over ten metres unreadable", u"", u"20000mm 40mm", O::coDefault, 0, 0, O::coPortrait,
       false},
      {u"letter", u"size: letter", u"", O::coDefault, 216, 279, O::coPortrait, false},
      {u"rule: fit after the orientation", u"size: A5 portrait fit", u"", O::coDefault, 148, 210,
       O::coPortrait, true},
      {u"rule: fit in the orientation's place", u"size: A5 fit", u"", O::coDefault, 148, 210,
       O::coPortrait, false},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(httest::U8(c.Name));
    auto d = Doc(u"<p>x</p>", String(u"@page {") + c.PageRule + u"}");
    d->GetPageBounds(c.CustomOrientation, c.CustomSize, 4);
    EXPECT_NEAR(d->PageWidthMM, c.WidthMM, 0.01);
    EXPECT_NEAR(d->PageHeightMM, c.HeightMM, 0.01);
    EXPECT_EQ(d->Orientation(), c.Orientation);
    EXPECT_EQ(d->FitInOnePage, c.Fit);
    EXPECT_EQ(d->Media, TCSSMedia::cmPrint);
    EXPECT_TRUE(d->Paged);
  }
}

// The first read of the orientation of a document not yet paged takes the page
// rule's size text: its orientation, and the page it gives.
TEST_P(DocumentPagesTest, TheFirstOrientationReadTakesThePageRule) {
  struct Case {
    const char16_t* Rule;
    O Orientation;
    float WidthMM, HeightMM;
  } cases[] = {
      {u"size: A4 landscape", O::coLandscape, 297, 210},
      {u"size: A5", O::coPortrait, 148, 210},
      {u"size: landscape", O::coLandscape, 297, 210},
      {u"margin: 1cm", O::coPortrait, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Rule));
    auto d = Doc(u"<p>x</p>", String(u"@page {") + c.Rule + u"}");
    d->CalcSize(400, 300);
    EXPECT_EQ(d->Orientation(), c.Orientation);
    EXPECT_NEAR(d->PageWidthMM, c.WidthMM, 0.01);
    EXPECT_NEAR(d->PageHeightMM, c.HeightMM, 0.01);
    EXPECT_FALSE(d->Paged);
    // Later reads answer the same.
    EXPECT_EQ(d->Orientation(), c.Orientation);
  }
}

// Reading the page bounds again keeps the size: the landscape page is turned
// from the paper each time, not from the last turned page.
TEST_P(DocumentPagesTest, SecondPageBoundsKeepTheLandscapeSize) {
  auto d = Doc(u"<p>x</p>", u"@page {size: 50mm 40mm landscape}");
  d->GetPageBounds(O::coDefault, u"", 4);
  d->GetPageBounds(O::coDefault, u"", 4);
  EXPECT_NEAR(d->PageWidthMM, 39.95, 0.01);
  EXPECT_NEAR(d->PageHeightMM, 50.01, 0.01);
  auto e = Doc(u"<p>x</p>");
  e->GetPageBounds(O::coDefault, u"A4 landscape", 4);
  e->GetPageBounds(O::coDefault, u"", 4);
  EXPECT_EQ(e->PageWidthMM, 297);
  EXPECT_EQ(e->PageHeightMM, 210);
}

TEST_P(DocumentPagesTest, LabelPageRuleGivesOnePageAndItsMargins) {
  auto d = Doc(u"<p>Label</p>", u"@page {size: 50mm 40mm landscape; margin: 2mm 3mm 2mm 5mm}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 1);
  const THtPage* p = d->Surface().GetPage(0);
  EXPECT_NEAR(p->WidthMM, 39.95, 0.01);
  EXPECT_NEAR(p->HeightMM, 50.01, 0.01);
  EXPECT_EQ(d->PageMargins.Top, 8);
  EXPECT_EQ(d->PageMargins.Right, 11);
  EXPECT_EQ(d->PageMargins.Bottom, 8);
  EXPECT_EQ(d->PageMargins.Left, 19);
  EXPECT_EQ(d->ClientWidth, 121);
  EXPECT_FALSE(d->PageOverflow);
  EXPECT_EQ(PageText(*d, 0), "Label");
}

// The page's height and margins are whole pixels, each rounded: 2 mm is 7.56 px
// and counts 8, 40 mm (151.18 px) counts 151, so a label box as tall as the
// paper's 36 mm between the margins (136.06 px) stands 1.06 px past the page's
// content bottom; on a 25 mm page (94.49 px, 94) a box of its 21 mm (79.37 px)
// stands 1.37 px past. That is rounding, not content cut off: such a template
// must print on one page. A box taller than the page goes on on a second page (so
// the label does not fit), and nothing of it lies outside a page; a picture
// taller than the page does.
TEST_P(DocumentPagesTest, ABoxAsTallAsThePageBetweenRoundedMarginsFits) {
  const char16_t* const label58 = u"@page {size: 58mm 40mm; margin: 2mm 4mm 2mm 4mm}";
  const char16_t* const label43 = u"@page {size: 43mm 25mm; margin: 2mm 4mm 2mm 4mm}";
  struct Case {
    const char16_t* Rule;
    const char16_t* Html;
    int32_t Pages;
    bool Overflow;
  } cases[] = {
      {label58, u"<div style=\"width:189px;overflow:hidden;height:136px\">x</div>", 1, false},
      {label58, u"<div style=\"width:50mm;overflow:hidden;height:36mm\">x</div>", 1, false},
      {label43, u"<div style=\"width:35mm;overflow:hidden;height:21mm\">x</div>", 1, false},
      {label58, u"<div style=\"width:189px;overflow:hidden;height:137px\">x</div>", 2, false},
      {label58, u"<div style=\"width:189px;overflow:hidden;height:138px\">x</div>", 2, false},
      {label43, u"<div style=\"width:35mm;overflow:hidden;height:81px\">x</div>", 2, false},
      {label58, u"<img style=\"display:block;width:189px;height:138px\">", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Rule) + u" " + c.Html));
    auto d = Doc(c.Html, c.Rule);
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_EQ(d->Surface().PageCount(), c.Pages);
    EXPECT_EQ(d->PageOverflow, c.Overflow);
  }
}

// A label template whose root box has a declared height is printed on as many
// pages as the box takes (a page 40 mm high here): its content only on the
// first, the pages after that for the rest of the box; paging again gives the same.
TEST_P(DocumentPagesTest, RootHeightDecidesTheLabelsPages) {
  struct Case {
    const char16_t* RootStyle;
    int32_t Pages;
  } cases[] = {{u"height:20mm", 1}, {u"height:40mm", 1}, {u"height:50mm", 2},
               {u"height:120mm", 3}, {u"height:150%", 2}, {u"min-height:70mm", 2},
               {u"min-height:10mm", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.RootStyle));
    auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    d->Parse(u"<!DOCTYPE html><html style=\"" + String(c.RootStyle) +
             u"\"><head><style>@page {size: 58mm 40mm; margin: 0}</style></head><body "
             u"style=\"margin:0;font-size:20px\"><p style=\"margin:0\">Label</p></body></html>");
    for (int run = 0; run < 2; ++run) {
      d->GeneratePagesForPrint(0, 0, false, 0);
      ASSERT_EQ(d->Surface().PageCount(), c.Pages);
      EXPECT_EQ(PageText(*d, 0), "Label");
      for (int32_t i = 1; i < c.Pages; ++i) EXPECT_EQ(PageText(*d, i), "") << i;
      EXPECT_FALSE(d->PageOverflow);
    }
  }
}

// A label whose float is about as wide as the page, with a paragraph that does
// not fit below it: the float prints on the first page and the paragraph on
// the second. (Every page was alike and the paging never ended; then the first
// page printed blank and the paging stopped there.) A float no page holds
// whole stays on the first, cut, and the label overflows.
TEST_P(DocumentPagesTest, ALabelsWideFloatPrintsOnTheFirstPage) {
  struct Case {
    const char16_t* Size;
    std::vector<std::string> Pages;
    bool Overflow;
  } cases[] = {{u"26mm 11mm", {"aaaaaaaac", "f"}, false},
               // (30 px high: the float's 20 px under the margin's 20 do not fit.)
               {u"20mm 8mm", {"aaaaaaaac", "f"}, true},
               // (The float prints in its layer, after the text beside it, as on screen.)
               {u"58mm 40mm", {"f aaaaaaaac"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Size));
    auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    d->Parse(u"<!DOCTYPE html><html><head><style>@page {size: " + String(c.Size) +
             u"; margin: 0}</style></head><body style=\"margin:0;font-size:20px\">"
             u"<div style=\"float:left\">aaaaaaaac</div><p>f</p></body></html>");
    d->GeneratePagesForPrint(0, 0, false, 0);
    ASSERT_EQ(d->Surface().PageCount(), int32_t(c.Pages.size()));
    for (size_t i = 0; i < c.Pages.size(); ++i) EXPECT_EQ(PageText(*d, int32_t(i)), c.Pages[i]);
    // Below the paragraph's top margin; the paragraph at the next page's top.
    EXPECT_NEAR(TextTop(*d, 0, u"aaaaaaaac"), 20, 0.5);
    if (c.Pages.size() > 1) {
      EXPECT_NEAR(TextTop(*d, 1, u"f"), 0, 0.5);
    }
    EXPECT_EQ(d->PageOverflow, c.Overflow);
  }
}

// An invisible box the page cuts goes on on the next page like any other (it
// was taken for finished, and its rest started from its top on every page).
TEST_P(DocumentPagesTest, AnInvisibleBoxThePageCutsGoesOnOnTheNextPage) {
  struct Case {
    const char16_t* Style;
    int32_t Pages;
  } cases[] = {{u"opacity:0;height:200px", 2}, {u"opacity:0;height:100mm", 3},
               {u"opacity:0.5;height:100mm", 3}, {u"opacity:0;height:20mm", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Style));
    auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    d->Parse(u"<!DOCTYPE html><html><head><style>@page {size: 58mm 40mm; margin: 0}</style>"
             u"</head><body style=\"margin:0\"><div style=\"" + String(c.Style) +
             u"\">x</div></body></html>");
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_EQ(d->Surface().PageCount(), c.Pages);
  }
}

TEST_P(DocumentPagesTest, DefaultMarginsAndPaperWithoutPageRule) {
  auto d = Doc(u"<p>x</p>");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->PageMargins.Top, 15);
  EXPECT_EQ(d->PageMargins.Right, 15);
  EXPECT_EQ(d->PageMargins.Bottom, 15);
  EXPECT_EQ(d->PageMargins.Left, 15);
  EXPECT_EQ(d->PageWidthMM, 210);
  EXPECT_EQ(d->PageHeightMM, 297);
  EXPECT_EQ(d->Surface().PageCount(), 1);
}

TEST_P(DocumentPagesTest, ExplicitSizeWinsButPageRuleOrientationApplies) {
  auto d = Doc(u"<p>x</p>", u"@page {size: landscape}");
  d->GeneratePagesForPrint(100, 50, false, 0);
  EXPECT_EQ(d->PageWidthMM, 50);
  EXPECT_EQ(d->PageHeightMM, 100);
}

TEST_P(DocumentPagesTest, MetaTextRecordUnderAPoint) {
  auto d = Doc(u"<p>hello</p>", u"@page {size: 100mm 50mm; margin: 10px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  THtMetaTextRec* t = d->GetMetaTextRecAt(0, 12, 14);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Text(), u"hello");
  EXPECT_EQ(d->GetMetaTextRecAt(0, 300, 150), nullptr);
  EXPECT_EQ(d->GetMetaTextRecAt(1, 12, 14), nullptr);  // page count: out of range
  // A surface that records nothing has no text under any point.
  auto plain = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  plain->Parse(
      u"<html><head><style>@page {size: 100mm 50mm; margin: 10px}</style></head>"
      u"<body style=\"margin:0\"><p>hello</p></body></html>");
  plain->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(plain->Surface().PageCount(), 1);
  EXPECT_EQ(plain->GetMetaTextRecAt(0, 12, 14), nullptr);
}

// ---------------------------------------------------------------------------------
// The page loop

// Five paragraphs of 20 px on pages whose content is 50 px high: two per page.
constexpr const char16_t* kFive = u"<p>p1</p><p>p2</p><p>p3</p><p>p4</p><p>p5</p>";
constexpr const char16_t* kSmallPage = u"@page {size: 100px 80px; margin: 15px} p {margin: 0}";

TEST_P(DocumentPagesTest, PagesTakeWhatFitsAndEndWhenAllIsPlaced) {
  auto d = Doc(kFive, kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 3);
  EXPECT_EQ(PageText(*d, 0), "p1 p2");
  EXPECT_EQ(PageText(*d, 1), "p3 p4");
  EXPECT_EQ(PageText(*d, 2), "p5");
  EXPECT_TRUE(d->Flags.contains(TElementFlag::efCompletelyDrawn));
  // Text sits inside the page margins.
  EXPECT_NEAR(TextTop(*d, 1, u"p3"), 15, 0.5);
}

// A label's flex rows print as the screen shows them: the second item of a
// space-between row at the right edge, a growing item pushing the last one
// there too (they printed together on the left); a row that does not fit the
// rest of the page prints whole on the next.
TEST_P(DocumentPagesTest, FlexRowsPrintAsOnScreen) {
  const char16_t* style = u"@page {size: 200px 100px; margin: 0} .fx {display:flex}";
  auto d =
      Doc(u"<div class=fx style=\"justify-content:space-between\"><span>LEFT</span><span>RIGHT"
          u"</span></div><div class=fx><span style=\"flex:1\">grow</span><span>end</span></div>"
          u"<div style=\"height:30px\"></div><div class=fx style=\"align-items:center\"><span "
          u"style=\"height:40px;width:10px;display:block\">a</span><span>mid</span></div>",
          style);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 2);
  EXPECT_EQ(PageText(*d, 0), "LEFT RIGHT grow end");
  EXPECT_EQ(PageText(*d, 1), "a mid");
  EXPECT_NEAR(TextRect(*d, 0, u"LEFT").Left, 0, 0.5);
  EXPECT_NEAR(TextRect(*d, 0, u"RIGHT").Right, 200, 0.5);
  EXPECT_NEAR(TextRect(*d, 0, u"grow").Left, 0, 0.5);
  EXPECT_NEAR(TextRect(*d, 0, u"end").Right, 200, 0.5);
  EXPECT_NEAR(TextTop(*d, 0, u"RIGHT"), TextTop(*d, 0, u"LEFT"), 0.5);
  EXPECT_NEAR(TextTop(*d, 0, u"end"), TextTop(*d, 0, u"grow"), 0.5);
  // Page 2: the row at its top, "mid" centred beside the 40 px item.
  EXPECT_NEAR(TextTop(*d, 1, u"a"), 0, 0.5);
  EXPECT_NEAR(TextTop(*d, 1, u"mid"), 10, 0.5);
  EXPECT_NEAR(TextRect(*d, 1, u"mid").Left, 10, 0.5);
}

TEST_P(DocumentPagesTest, AtomicBoxesAndFloatsOnLaterPagesAndPagingTwice) {
  // An inline-block or a float in every third line, 15 pages: each page lays
  // out again boxes the page before it measured and left.
  String body;
  for (int i = 0; i < 30; ++i) {
    const String n = Utf8ToString(std::to_string(i));
    if (i % 3 == 1)
      body += u"<p><span style=\"display:inline-block\">b" + n + u"</span></p>";
    else if (i % 3 == 2)
      body += u"<div style=\"float:left;height:20px\">f" + n + u"</div><p>&nbsp;</p>";
    else
      body += u"<p>p" + n + u"</p>";
  }
  auto pages = [&](THtDocument& D) {
    D.GeneratePagesForPrint(0, 0, false, 0);
    std::vector<std::string> r;
    for (int32_t i = 0; i < D.Surface().PageCount(); ++i) r.push_back(PageText(D, i));
    return r;
  };
  auto d = Doc(body, kSmallPage);
  const std::vector<std::string> first = pages(*d);
  // Every line shows once, its boxes inside the content area of their page.
  ASSERT_GE(first.size(), 10u);
  std::vector<std::string> seen;
  for (size_t i = 0; i < first.size(); ++i) {
    std::istringstream words(first[i]);
    std::vector<std::string> page;
    for (std::string w; words >> w;) {
      page.push_back(w);
      if (w[0] == 'p') continue;
      const float top = TextTop(*d, int32_t(i), Utf8ToString(w));
      EXPECT_GE(top, 14.5f) << w;
      EXPECT_LE(top, 65.5f) << w;
    }
    // A page prints its floats in their layer, after its lines: in the document's order by
    // their numbers.
    std::sort(page.begin(), page.end(), [](const std::string& A, const std::string& B) {
      return std::stoi(A.substr(1)) < std::stoi(B.substr(1));
    });
    seen.insert(seen.end(), page.begin(), page.end());
  }
  ASSERT_EQ(seen.size(), 30u);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(seen[size_t(i)], (i % 3 == 0 ? "p" : i % 3 == 1 ? "b" : "f") + std::to_string(i));
  // The same document paged again, and a fresh one, give the same pages.
  EXPECT_EQ(pages(*d), first);
  auto e = Doc(body, kSmallPage);
  EXPECT_EQ(pages(*e), first);
}

TEST_P(DocumentPagesTest, ContentExactlyAsTallAsThePageIsOnePage) {
  auto d = Doc(u"<div style=\"height:50px\"></div>x", kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->Surface().PageCount(), 2);
  auto e = Doc(u"<div style=\"height:50px\">x</div>", kSmallPage);
  e->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(e->Surface().PageCount(), 1);
}

TEST_P(DocumentPagesTest, FalseFromOnNewPageDropsThePageAndStops) {
  auto d = Doc(kFive, kSmallPage);
  std::vector<int32_t> asked;
  d->OnNewPage = [&](THtDocument*, int32_t Page) {
    asked.push_back(Page);
    return Page < 1;
  };
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(asked, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(d->Page, 1);
  // The first page only: the one refused is not left empty on the surface.
  EXPECT_EQ(d->Surface().PageCount(), 1);
}

TEST_P(DocumentPagesTest, ForcedBreakWithOrientationTurnsTheNextPage) {
  // A5 (148 x 210 mm, 559 x 794 px): the page after the break is laid out and
  // recorded turned, 210 x 148 mm; the page after that is the document's again.
  auto d =
      Doc(u"<p>a</p><div id=\"b\" style=\"page-break-before:always\" orientation=\"landscape\">"
          u"b</div><div id=\"c\" style=\"page-break-before:always\">c</div>",
          u"@page {size: A5; margin: 10px}");
  float widthOfB = -1;
  int32_t clientWidth = -1;
  d->OnNewPage = [&](THtDocument* D, int32_t Page) {
    // The second page's layout is still in place when the third starts.
    if (Page == 2) widthOfB = ElementById(*D, u"b")->OuterRect.Width();
    if (Page == 1) clientWidth = D->ClientWidth;
    return true;
  };
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 3);
  const THtPage* turned = d->Surface().GetPage(1);
  EXPECT_EQ(turned->Orientation, O::coLandscape);
  EXPECT_EQ(turned->WidthMM, 210);
  EXPECT_EQ(turned->HeightMM, 148);
  EXPECT_EQ(clientWidth, 794 - 20);
  EXPECT_EQ(widthOfB, 794 - 20);
  const THtPage* back = d->Surface().GetPage(2);
  EXPECT_EQ(back->WidthMM, 148);
  EXPECT_EQ(back->HeightMM, 210);
  EXPECT_EQ(d->ClientWidth, 559 - 20);
  EXPECT_EQ(ElementById(*d, u"c")->OuterRect.Width(), 559 - 20);
  EXPECT_EQ(d->ForcedPage, 2);
  EXPECT_EQ(PageText(*d, 1), "b");
  EXPECT_EQ(PageText(*d, 2), "c");
  // A landscape document's break to portrait turns its page the other way.
  auto e = Doc(u"<p>a</p><p style=\"page-break-before:always\" orientation=\"portrait\">b</p>",
               u"@page {size: A5 landscape}");
  e->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(e->Surface().PageCount(), 2);
  EXPECT_EQ(e->Surface().GetPage(0)->WidthMM, 210);
  EXPECT_EQ(e->Surface().GetPage(1)->WidthMM, 148);
  EXPECT_EQ(e->Surface().GetPage(1)->HeightMM, 210);
}

TEST_P(DocumentPagesTest, ABreakWithOrientationAtTheTopOfTheFirstPageTurnsThatPage) {
  // The break does not end the empty first page: that page is the landscape one.
  auto d =
      Doc(u"<div id=\"a\" style=\"page-break-before:always\" orientation=\"landscape\">a</div>"
          u"<div id=\"b\" style=\"page-break-before:always\">b</div>",
          u"@page {size: A5; margin: 10px}");
  float widthOfA = -1;
  d->OnNewPage = [&](THtDocument* D, int32_t Page) {
    if (Page == 1) widthOfA = ElementById(*D, u"a")->OuterRect.Width();
    return true;
  };
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 2);
  const THtPage* first = d->Surface().GetPage(0);
  EXPECT_EQ(first->Orientation, O::coLandscape);
  EXPECT_EQ(first->WidthMM, 210);
  EXPECT_EQ(first->HeightMM, 148);
  EXPECT_GT(first->WidthPx, first->HeightPx);
  EXPECT_EQ(widthOfA, 794 - 20);
  EXPECT_EQ(PageText(*d, 0), "a");
  // The page after it is the document's again.
  EXPECT_EQ(d->Surface().GetPage(1)->WidthMM, 148);
  EXPECT_EQ(PageText(*d, 1), "b");
  EXPECT_EQ(ElementById(*d, u"b")->OuterRect.Width(), 559 - 20);
  EXPECT_EQ(d->ForcedPage, 2);
  // The shape the page has already: nothing turns.
  auto e = Doc(u"<p style=\"page-break-before:always;margin:0\" orientation=\"portrait\">x</p>",
               u"@page {size: A5}");
  e->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(e->Surface().PageCount(), 1);
  EXPECT_EQ(e->Surface().GetPage(0)->WidthMM, 148);
  EXPECT_EQ(PageText(*e, 0), "x");
}

TEST_P(DocumentPagesTest, FitInOnePageShrinksTheTextDownToItsFloor) {
  // Three pages of text: the scale stops at 0.4877 and it still takes two pages.
  String many;
  for (int i = 0; i < 60; ++i) many += u"<p>line</p>";
  auto d = Doc(many, u"@page {size: 100px 200px; margin: 0} p {margin: 0}");
  d->GeneratePagesForPrint(0, 0, true, 0);
  EXPECT_NEAR(d->FitScale, 0.4877, 0.0001);
  EXPECT_GE(d->Surface().PageCount(), 2);
  auto e = Doc(u"<p>a</p><p>b</p><p>c</p>", u"@page {size: 100px 50px; margin: 0} p {margin: 0}");
  e->GeneratePagesForPrint(0, 0, true, 0);
  EXPECT_LT(e->FitScale, 1.0f);
  EXPECT_GT(e->FitScale, 0.5f);
  EXPECT_EQ(e->Surface().PageCount(), 1);
}

// The whole document fits the page's content area: boxes and pictures wider than it, and
// the page's margins, count; the page is drawn at the zoom, and nothing else is printed.
TEST_P(DocumentPagesTest, FitInOnePageShrinksWideBoxesAndKeepsToTheMargins) {
  struct Case {
    const char16_t* Name;
    const char16_t* Body;
    const char16_t* Style;
    float MaxScale;  // the zoom is below this
  };
  const Case cases[] = {
      // 180 px on a content area 100 px wide.
      {u"a wide box", u"<div style=\"width:180px;height:10px\"></div><p>x</p>",
       u"@page {size: 140px 200px; margin: 20px} p {margin: 0}", 0.56f},
      // A picture of 180 x 30 px: as wide.
      {u"a wide picture",
       u"<img width=180 height=30 src=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' "
       u"width='180' height='30'/>\"><p>x</p>",
       u"@page {size: 140px 200px; margin: 20px} p {margin: 0}", 0.56f},
      // Eight lines of 20 px: as high as the page, higher than its content area.
      {u"the margins", u"<p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p><p>7</p><p>8</p>",
       u"@page {size: 140px 160px; margin: 20px} p {margin: 0}", 0.76f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Name));
    auto d = Doc(c.Body, c.Style);
    d->GeneratePagesForPrint(0, 0, true, 0);
    EXPECT_EQ(d->Surface().PageCount(), 1);
    EXPECT_FALSE(d->PageOverflow);
    EXPECT_LT(d->FitScale, c.MaxScale);
    EXPECT_GE(d->FitScale, 0.48f);
    EXPECT_EQ(d->FontScale, 1.0f);
  }
}

// A line of a document without a doctype, whose body is as high as the view, prints one page.
TEST_P(DocumentPagesTest, FitInOnePageOfAQuirksDocumentIsOnePage) {
  auto d = Doc(u"<p>one line</p>", u"@page {size: A5 portrait fit}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_TRUE(d->FitInOnePage);
  EXPECT_EQ(d->Surface().PageCount(), 1);
  EXPECT_EQ(PageText(*d, 0), "one line");
}

TEST_P(DocumentPagesTest, OverflowFlagsWideOrTooTallContent) {
  auto wide = Doc(u"<div style=\"width:300px;height:20px\"></div>",
                  u"@page {size: 58mm 40mm; margin: 2mm}");
  wide->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(wide->Surface().PageCount(), 1);
  EXPECT_TRUE(wide->PageOverflow);
  auto tall = Doc(u"<img style=\"display:block;width:20px;height:400px\">",
                  u"@page {size: 58mm 40mm; margin: 2mm}");
  tall->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_TRUE(tall->PageOverflow);
  auto fits = Doc(u"<p style=\"margin:0\">ok</p>", u"@page {size: 58mm 40mm; margin: 2mm}");
  fits->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_FALSE(fits->PageOverflow);
  // A box as wide as the page's content in millimetres fits: the page's width and
  // margins are whole pixels, each rounded (58 mm is 219.21 px against a page of
  // 219; 30 mm less two 4 mm margins is 83.15 px against 113 - 15 - 15 = 83).
  struct Case {
    const char16_t* Rule;
    const char16_t* Width;
    bool Overflow;
  } cases[] = {{u"@page {size: 58mm 40mm; margin: 0}", u"58mm", false},
               {u"@page {size: 30mm 20mm; margin: 2mm 4mm}", u"22mm", false},
               {u"@page {size: 58mm 40mm; margin: 0}", u"222px", true},
               {u"@page {size: 30mm 20mm; margin: 2mm 4mm}", u"86px", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Rule) + u" " + c.Width));
    auto d = Doc(u"<div style=\"height:10px;width:" + String(c.Width) + u"\"></div>", c.Rule);
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_EQ(d->PageOverflow, c.Overflow);
  }
}

// An article of several pages with headings and the body's and paragraphs'
// margins prints every line whole inside its pages: no overflow (the margins
// at the page breaks counted as content below the page's bottom).
TEST_P(DocumentPagesTest, ArticleWithHeadingsOverSeveralPagesDoesNotOverflow) {
  String html = u"<div style=\"margin:8px\">";
  std::string all;
  for (int s = 1; s <= 6; ++s) {
    const String h = u"S" + IntToStr(s);
    html += u"<h2>" + h + u"</h2><p style=\"margin:16px 0\">";
    all += (all.empty() ? "" : " ") + httest::U8(h);
    for (int w = 0; w < 30; ++w) {
      html += u"g" + IntToStr(s) + u" ";
      all += " g" + std::to_string(s);
    }
    html += u"</p>";
  }
  auto d = Doc(html + u"</div>", u"@page {size: 300px 200px; margin: 20px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_GE(d->Surface().PageCount(), 5);
  EXPECT_FALSE(d->PageOverflow);
  std::string seen;
  for (int32_t i = 0; i < d->Surface().PageCount(); ++i)
    seen += (seen.empty() ? "" : " ") + PageText(*d, i);
  EXPECT_EQ(seen, all);
}

TEST_P(DocumentPagesTest, LastPageHeightWithoutLinesIsTheTopReserve) {
  auto d = Doc(u"", u"@page {margin: 33px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->LastPageHeight(), 33);
}

// ---------------------------------------------------------------------------------
// Running elements and footnotes

TEST_P(DocumentPagesTest, RunningHeaderAndFooterOnEveryPage) {
  auto d = Doc(String(u"<div style=\"position:running(heading);height:40px\">Head</div>"
                      u"<div style=\"position:running(footer)\">Foot</div>") +
                   kFive,
               u"@page {size: 100px 140px; margin: 15px} p {margin: 0}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->RunningElements.size(), 2u);
  // The header raises the top reserve to 40: 140 - 40 - 20 leaves 80 px, four lines.
  ASSERT_EQ(d->Surface().PageCount(), 2);
  for (int32_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const std::string t = PageText(*d, p);
    EXPECT_NE(t.find("Head"), std::string::npos) << t;
    EXPECT_NE(t.find("Foot"), std::string::npos) << t;
    EXPECT_NEAR(TextTop(*d, p, u"Head"), 0, 0.5);
    EXPECT_NEAR(TextTop(*d, p, u"Foot"), 140 - 20, 0.5);
  }
  EXPECT_NEAR(TextTop(*d, 0, u"p1"), 40, 0.5);
  EXPECT_EQ(d->PageMargins.Top, 40);
  EXPECT_EQ(d->PageMargins.Bottom, 20);
}

// Printed pages keep the screen's layers: a running header, a footer and a footnote are drawn
// on their own, so the positioned boxes inside them print with them, on every page.
TEST_P(DocumentPagesTest, PositionedBoxesInRunningElementsAndNotesPrint) {
  auto d = Doc(String(u"<div style=\"position:running(heading);height:30px\">Head<span "
                      u"style=\"position:absolute;left:40px;top:0\">HStamp</span></div>"
                      u"<div style=\"position:running(footer)\">Foot<span style=\"position:"
                      u"relative;z-index:3\">FStamp</span></div><p>text<span style=\"float:"
                      u"footnote\">Note<b style=\"position:relative\">NStamp</b></span></p>") +
                   kFive,
               u"@page {size: 100px 160px; margin: 15px} p {margin: 0}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_GE(d->Surface().PageCount(), 2);
  for (int32_t p = 0; p < d->Surface().PageCount(); ++p) {
    SCOPED_TRACE(p);
    const std::string t = PageText(*d, p);
    EXPECT_NE(t.find("HStamp"), std::string::npos) << t;
    EXPECT_NE(t.find("FStamp"), std::string::npos) << t;
  }
  EXPECT_NE(PageText(*d, 0).find("NStamp"), std::string::npos) << PageText(*d, 0);
}

TEST_P(DocumentPagesTest, LaterOfTwoHeadingsWinsAndTallerThanMarginRaisesIt) {
  auto d =
      Doc(u"<div style=\"position:running(heading);height:20px\">H1</div>"
          u"<div style=\"position:running(heading);height:60px\">H2</div><p>x</p>",
          u"@page {margin-top: 38px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->PageMargins.Top, 60);
  const std::string t = PageText(*d, 0);
  EXPECT_NE(t.find("H2"), std::string::npos) << t;
  EXPECT_EQ(t.find("H1"), std::string::npos) << t;
  auto e = Doc(u"<div style=\"position:running(heading);height:20px\">H</div><p>x</p>",
               u"@page {margin-top: 38px}");
  e->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(e->PageMargins.Top, 38);
}

TEST_P(DocumentPagesTest, HeaderWithPageRuleFirstShowsOnTheFirstPageOnly) {
  auto d = Doc(String(u"<div style=\"position:running(heading);page:first\">Head</div>") + kFive,
               kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_GE(d->Surface().PageCount(), 2);
  EXPECT_NE(PageText(*d, 0).find("Head"), std::string::npos);
  EXPECT_EQ(PageText(*d, 1).find("Head"), std::string::npos);
}

TEST_P(DocumentPagesTest, FooterWithPageRuleOddShowsOnOddPages) {
  auto d = Doc(String(u"<div style=\"position:running(footer);page:odd\">Foot</div>") + kFive + kFive,
               kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_GE(d->Surface().PageCount(), 5);
  for (int32_t i = 0; i < d->Surface().PageCount(); ++i)
    EXPECT_EQ(PageText(*d, i).find("Foot") != std::string::npos, i % 2 == 0) << "page " << i + 1;
}

TEST_P(DocumentPagesTest, RunningFootnoteIsNoRunningElementAndNotesGoToTheBottom) {
  // A note, also when it is styled as a running footer too: never a running element.
  for (const char16_t* style : {u"float:footnote", u"position:running(footer);float:footnote"}) {
    SCOPED_TRACE(httest::U8(style));
    auto d = Doc(String(u"<p>text<span style=\"") + style + u"\">Note</span></p>",
                 u"@page {size: 100px 140px; margin: 15px} p {margin: 0}");
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_TRUE(d->RunningElements.empty());
    ASSERT_EQ(d->Surface().PageCount(), 1);
    const std::string t = PageText(*d, 0);
    EXPECT_NE(t.find("Note"), std::string::npos) << t;
    // Below the content, inside the bottom reserve.
    EXPECT_GT(TextTop(*d, 0, u"Note"), 140 - 15 - 25);
    EXPECT_TRUE(d->FootNotes.empty());
  }
}

TEST_P(DocumentPagesTest, LaterOfTwoFootersIsMeasuredAndDrawn) {
  struct Case {
    int First, Second;  // heights of the footers in document order
  };
  for (const Case c : {Case{20, 50}, Case{50, 20}}) {
    SCOPED_TRACE(std::to_string(c.First) + " then " + std::to_string(c.Second));
    const auto footer = [](const char16_t* Text, int H) {
      return String(u"<div style=\"position:running(footer);height:") +
             Utf8ToString(std::to_string(H)) + u"px\">" + Text + u"</div>";
    };
    auto d = Doc(footer(u"F1", c.First) + footer(u"F2", c.Second) + u"<p>x</p>",
                 u"@page {size: 100px 140px; margin: 10px} p {margin: 0}");
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_EQ(d->RunningElements.size(), 2u);
    EXPECT_EQ(d->PageMargins.Bottom, c.Second);
    const std::string t = PageText(*d, 0);
    EXPECT_NE(t.find("F2"), std::string::npos) << t;
    EXPECT_EQ(t.find("F1"), std::string::npos) << t;
  }
}

TEST_P(DocumentPagesTest, SameFootnoteTwiceRaisesTheReserveOnce) {
  auto d = Doc(u"<p>x</p><div id=\"n\" style=\"float:footnote;height:20px\">n</div>");
  d->GeneratePagesForPrint(0, 0, false, 0);
  d->PageMargins.Bottom = 15;
  TElement* n = ElementById(*d, u"n");
  d->AddFootNote(n);
  d->AddFootNote(n);
  EXPECT_EQ(d->PageMargins.Bottom, 15 + int32_t(std::lround(n->CalcHeight())));
  EXPECT_EQ(d->FootNotes.size(), 1u);
}

// ---------------------------------------------------------------------------------
// Sections

TEST_P(DocumentPagesTest, SectionSizeAppliesToTheFollowingPages) {
  auto d =
      Doc(u"<p>one</p><p style=\"page-break-before:always\">two</p>"
          u"<doc-section size=\"A5 landscape\"></doc-section>"
          u"<p style=\"page-break-before:always\">three</p>",
          u"@page {size: A4}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 3);
  EXPECT_EQ(d->Surface().GetPage(1)->WidthMM, 210);
  // Laid out and recorded the way round they print: wider than high.
  const THtPage* p = d->Surface().GetPage(2);
  EXPECT_EQ(p->WidthMM, 210);
  EXPECT_EQ(p->HeightMM, 148);
  EXPECT_EQ(p->Orientation, O::coLandscape);
  EXPECT_EQ(d->PageWidthPixels, 794);
  EXPECT_EQ(PageText(*d, 2), "three");
}

TEST_P(DocumentPagesTest, ContentWiderThanANarrowerSectionsPageOverflows) {
  // A4 less 10 mm margins is 718 px wide, A5 483 px: a 600 px box fits the
  // first pages only.
  struct Case {
    const char16_t* Body;
    bool Overflow;
  };
  const Case cases[] = {
      {u"<doc-section size=\"A4\"></doc-section><p>one</p><doc-section size=\"A5\"></doc-section>"
       u"<div style=\"page-break-before:always;width:600px;height:20px\"></div>",
       true},
      {u"<doc-section size=\"A4\"></doc-section><p>one</p><p "
       u"style=\"page-break-before:always\">two</p>"
       u"<doc-section size=\"A5\"></doc-section>"
       u"<p style=\"page-break-before:always\">three</p>"
       u"<div style=\"width:600px;height:20px\"></div>",
       true},
      {u"<doc-section size=\"A4\"></doc-section><div "
       u"style=\"width:600px;height:20px\"></div><doc-section size=\"A5\"></doc-section>"
       u"<p style=\"page-break-before:always\">narrow</p>",
       false},
      {u"<doc-section size=\"A4\"></doc-section><p>one</p><doc-section size=\"A5\"></doc-section>"
       u"<div style=\"page-break-before:always;width:480px;height:20px\"></div>",
       false},
  };
  for (const Case& c : cases) {
    auto d = Doc(c.Body, u"@page {size: A4; margin: 10mm}");
    d->GeneratePagesForPrint(0, 0, false, 0);
    EXPECT_GE(d->Surface().PageCount(), 2) << httest::U8(c.Body);
    EXPECT_EQ(d->Surface().GetPage(d->Surface().PageCount() - 1)->WidthMM, 148)
        << httest::U8(c.Body);
    EXPECT_EQ(d->PageOverflow, c.Overflow) << httest::U8(c.Body);
  }
}

TEST_P(DocumentPagesTest, SectionHeadersByReferenceAndFromThePreviousSection) {
  auto d =
      Doc(u"<div id=\"h1\" style=\"position:running(heading)\">First</div>"
          u"<div id=\"h2\" style=\"position:running(heading)\">Second</div>"
          u"<doc-section><header ref=\"h1\"></header></doc-section>"
          u"<p>a</p><p style=\"page-break-before:always\">b</p>"
          u"<doc-section><header ref=\"h2\" style=\"page:first\"></header></doc-section>"
          u"<p style=\"page-break-before:always\">c</p>"
          u"<p style=\"page-break-before:always\">d</p>",
          u"p {margin: 0}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 4);
  const auto has = [&](int32_t Page, const char* S) {
    return PageText(*d, Page).find(S) != std::string::npos;
  };
  EXPECT_TRUE(has(0, "First"));
  EXPECT_FALSE(has(0, "Second"));
  EXPECT_TRUE(has(1, "First"));
  // The second section's first page shows its own header; later pages fall
  // back on the previous section's.
  EXPECT_TRUE(has(2, "Second"));
  EXPECT_FALSE(has(2, "First"));
  EXPECT_TRUE(has(3, "First"));
  EXPECT_FALSE(has(3, "Second"));
}

TEST_P(DocumentPagesTest, SectionMarginsOverrideThePageRule) {
  auto d = Doc(u"<doc-section margins=\"10px 20px 30px 40px\"></doc-section><p>x</p>",
               u"@page {margin: 5px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->PageMargins.Top, 10);
  EXPECT_EQ(d->PageMargins.Right, 20);
  EXPECT_EQ(d->PageMargins.Bottom, 30);
  EXPECT_EQ(d->PageMargins.Left, 40);
  // Reserves no page has: none, or ten metres at most; paging still ends.
  auto e = Doc(u"<doc-section margins=\"-1e40mm nan 1e30px 1e40mm\"></doc-section><p>x</p>");
  e->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(e->PageMargins.Top, 0);
  EXPECT_EQ(e->PageMargins.Right, 0);  // "nan" is no length
  EXPECT_EQ(e->PageMargins.Bottom, 37795);
  EXPECT_EQ(e->PageMargins.Left, 37795);
  EXPECT_EQ(e->Surface().PageCount(), 1);
}

// Two lengths: the first on top, the second on the other three sides.
TEST_P(DocumentPagesTest, SectionMarginsOfTwoLengths) {
  auto d = Doc(u"<doc-section margins=\"10px 20px\"></doc-section><p>x</p>");
  d->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_EQ(d->PageMargins.Top, 10);
  EXPECT_EQ(d->PageMargins.Right, 20);
  EXPECT_EQ(d->PageMargins.Bottom, 20);
  EXPECT_EQ(d->PageMargins.Left, 20);
}

// A page and a half shrinks by 5 % steps (0.95, 0.9025, ...) until it fits one
// page: the scale is a power of 0.95 and the step before it did not fit.
TEST_P(DocumentPagesTest, FitInOnePageShrinksInStepsOfFivePercent) {
  String lines;
  for (int i = 0; i < 15; ++i) lines += u"<p>line</p>";
  const String style = u"@page {size: 100px 200px; margin: 0} p {margin: 0}";
  auto tall = Doc(lines, style);
  tall->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(tall->Surface().PageCount(), 2);
  auto d = Doc(lines, style);
  d->GeneratePagesForPrint(0, 0, true, 0);
  EXPECT_EQ(d->Surface().PageCount(), 1);
  const double steps = std::log(double(d->FitScale)) / std::log(0.95);
  EXPECT_GE(steps, 1.0);
  EXPECT_NEAR(steps, std::round(steps), 1e-3) << d->FitScale;
}

// ---------------------------------------------------------------------------------
// Printing and the preview template

// Seven pages make 7, 4, 2 and 2 sheets at 1, 2, 4 and 6 pages a sheet.
TEST_P(DocumentPagesTest, PreviewSheetsOfSevenPages) {
  String pages = u"<p>p1</p>";
  for (int i = 2; i <= 7; ++i)
    pages += u"<p style=\"page-break-before:always\">p" + IntToStr(i) + u"</p>";
  auto d = Doc(pages, kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 7);
  struct Case {
    int32_t HPages, VPages, Sheets;
  } cases[] = {{1, 1, 7}, {2, 1, 4}, {2, 2, 2}, {3, 2, 2}};
  for (const Case& c : cases) {
    const std::string t = httest::U8(
        THtDocument::GeneratePrintPreviewTemplate(d.get(), 100, c.HPages, c.VPages, false));
    int sheets = 0;
    for (size_t at = 0; (at = t.find("class=\"pagenum\"", at)) != std::string::npos; ++at)
      ++sheets;
    EXPECT_EQ(sheets, c.Sheets) << c.HPages << "x" << c.VPages;
  }
}

TEST_P(DocumentPagesTest, PrintPagesAnUnpagedDocumentFirst) {
  auto d = Doc(u"<p>x</p>", u"@page {size: A5}");
  EXPECT_FALSE(d->Print(nullptr, true));  // the recording canvas has no printer
  EXPECT_TRUE(d->Paged);
  EXPECT_EQ(d->Surface().PageCount(), 1);
  EXPECT_EQ(d->Surface().PageWidthMM(), 148);
  EXPECT_TRUE(d->Surface().FPrintAsBitmap);
}

TEST_P(DocumentPagesTest, PdfWithoutCanvasClassOrExporterSaysSo) {
  THtEngineConfig bare{std::make_unique<THtHeadlessBinding>()};
  bare.Start();
  try {
    THtDocument::HTMLtoPDF(u"<p>x</p>", u"", nullptr, &bare);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "FMX default canvas class is null: add fmx.htcanvasfmx to uses list");
  }
  THtPagedExporter::ClearExporters();
  try {
    THtDocument::HTMLtoPDF(u"<p>x</p>", u"", &MetaCanvasClass(), &Config);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "PDF exporter not registered (add vedarure unit into project)");
  }
}

// An exporter of the test's own: writes one line per page with its size.
class TPageListExporter : public THtPagedExporter {
 public:
  String FileFormat() const override { return u"PDF"; }
  void BeginDocument() override { FOut = "begin\n"; }
  void EndDocument() override { FOut += "end\n"; }
  bool RenderPage(const THtMetaList& AMeta, int32_t W, int32_t H) override {
    THtPagedExporter::RenderPage(AMeta, W, H);
    FOut += "page " + std::to_string(W) + "x" + std::to_string(H) + "\n";
    return true;
  }
  void SavetoStream(std::string& AStream) override { AStream = FOut; }

 private:
  std::string FOut;
};

TEST_P(DocumentPagesTest, HtmlToPdfPagesThroughTheRegisteredExporter) {
  THtPagedExporter::RegisterExporter(u"PDF", []() -> std::unique_ptr<THtPagedExporter> {
    return std::make_unique<TPageListExporter>();
  });
  const TBytes pdf =
      THtDocument::HTMLtoPDF(u"<p>a</p><p style=\"page-break-before:always\">b</p>",
                             u"@page {size: 100px 80px}", &MetaCanvasClass(), &Config);
  THtPagedExporter::ClearExporters();
  EXPECT_EQ(std::string(pdf.begin(), pdf.end()), "begin\npage 100x80\npage 100x80\nend\n");
}

// Every recorded page as the records describe themselves.
std::string PagesDump(THtMetaCanvas& M) {
  std::string out;
  for (int32_t i = 0; i < M.PageCount(); ++i) out += "page\n" + M.PageMeta(i)->Meta->Dump();
  return out;
}

// The pages recorded before the tree is freed are written and played the same
// after it: the records keep their fonts, the exporter its pages.
TEST_P(DocumentPagesTest, PagesOfAFreedTreeStillPrintTheSame) {
  auto d =
      Doc(u"<div class=head>Head</div><p>one <b>two</b></p><p "
          u"style='page-break-before:always;background:#0f0'>three<span "
          u"class=footnote>note</span></p>",
          u"@page {size: 300px 200px; margin: 30px} .head {position: running(header)}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  THtMetaCanvas& m = Meta(*d);
  ASSERT_EQ(m.PageCount(), 2);
  const std::string before = PagesDump(m);
  ASSERT_NE(before.find("ff00ff00"), std::string::npos) << before;
  ASSERT_NE(before.find("note"), std::string::npos) << before;
  THtTestCanvas played(&TestCanvasClass());
  m.PageMeta(1)->Meta->Play(played, 1);
  const std::vector<std::string> playedBefore = played.Log;

  EXPECT_TRUE(d->ReleaseContent());
  EXPECT_EQ(d->Count(), 0);
  EXPECT_EQ(d->BodyElement, nullptr);
  EXPECT_EQ(PagesDump(m), before);
  THtTestCanvas again(&TestCanvasClass());
  m.PageMeta(1)->Meta->Play(again, 1);
  EXPECT_EQ(again.Log, playedBefore);
  THtPagedExporter::RegisterExporter(u"PDF", []() -> std::unique_ptr<THtPagedExporter> {
    return std::make_unique<TPageListExporter>();
  });
  std::string pdf;
  d->Surface().SavetoPDFStream(pdf);
  THtPagedExporter::ClearExporters();
  EXPECT_EQ(pdf, "begin\npage 300x200\npage 300x200\nend\n");
  // Freed once, nothing is left to free; a layout of the empty document is harmless.
  EXPECT_TRUE(d->ReleaseContent());
  d->CalcSize(300, 200);
}

// Freeing the tree lets its arena go: the document keeps no reference on it (its
// own attributes move to the heap), and what is built after it gets a new one.
TEST_P(DocumentPagesTest, AFreedTreeLetsItsArenaGo) {
  auto d = Doc(u"<p>one <b>two</b></p><p style='page-break-before:always'>three</p>",
               u"@page {size: 300px 200px; margin: 30px}");
  d->SetAttribute(u"title", u"kept after the tree");
  ASSERT_NE(d->FindArena(), nullptr);
  ASSERT_EQ(d->Attributes()->Arena(), d->FindArena());
  d->GeneratePagesForPrint(0, 0, false, 0);
  const std::string before = PagesDump(Meta(*d));
  ASSERT_EQ(Meta(*d).PageCount(), 2);

  EXPECT_TRUE(d->ReleaseContent());
  EXPECT_EQ(d->FindArena(), nullptr);
  ASSERT_NE(d->Attributes(), nullptr);
  EXPECT_EQ(d->Attributes()->Arena(), nullptr);
  EXPECT_EQ(d->GetAttribute(u"title"), u"kept after the tree");
  EXPECT_EQ(PagesDump(Meta(*d)), before);

  // The empty document still lays out, and a new child list has an arena of its own.
  d->CalcSize(300, 200);
  EXPECT_EQ(d->Nodes().Count(), 0);
  EXPECT_NE(d->FindArena(), nullptr);
}

// The flows of a tree lie in its arena, beside the line blocks, and go with it.
TEST_P(DocumentPagesTest, FlowsLieInTheirTreesArena) {
  auto d = Doc(u"<p>one <b>two</b></p><table><tr><td>a<td>b c</table>",
               u"@page {size: 300px 200px; margin: 30px}");
  d->GeneratePagesForPrint(0, 0, false, 0);
  THtNodeArena* const arena = d->FindArena();
  ASSERT_NE(arena, nullptr);
  int flows = 0;
  std::vector<const THtNode*> todo{d.get()};
  while (!todo.empty()) {
    const THtNode* n = todo.back();
    todo.pop_back();
    if (const auto* e = dynamic_cast<const TElement*>(n); e && e->SelfFlow) {
      EXPECT_EQ(THtNodeArena::Owner(e->SelfFlow.get()), arena) << httest::U8(e->TagName().Text());
      ++flows;
    }
    for (int32_t i = 0; i < n->Count(); ++i) todo.push_back(n->GetNode(i));
  }
  EXPECT_GE(flows, 4);  // the body, the paragraph and the two cells at least
  EXPECT_TRUE(d->ReleaseContent());
  EXPECT_EQ(d->FindArena(), nullptr);
}

// A frame's drawing refers to its own document: its tree is kept.
TEST_P(DocumentPagesTest, ATreeWithAFrameDocumentIsKeptForItsPages) {
  auto d = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  d->OnGetUrl = [](THtDocument*, StringView, TElement*) { return String(u"<p>inner</p>"); };
  d->Parse(
      u"<html><body style='margin:0'><iframe src='page.html' "
      u"style='width:200px;height:100px'></iframe></body></html>");
  d->GeneratePagesForPrint(0, 0, false, 0);
  const std::string before = PagesDump(Meta(*d));
  ASSERT_NE(before.find("inner"), std::string::npos) << before;
  EXPECT_FALSE(d->ReleaseContent());
  EXPECT_GT(d->Count(), 0);
  EXPECT_EQ(PagesDump(Meta(*d)), before);
}

TEST_P(DocumentPagesTest, SourceBecomesARecordedPicture) {
  THtImage fromText;
  THtDocument::LoadSVGImage(
      &fromText, {},
      u"<body style=\"margin:0\"><div style=\"width:120px;height:40px;background:red\"></div>",
      &Config);
  EXPECT_TRUE(fromText.Loaded);
  EXPECT_TRUE(fromText.IsMeta);
  ASSERT_NE(fromText.Meta(), nullptr);
  EXPECT_NE(fromText.Meta()->Dump().find("ffff0000"), std::string::npos) << fromText.Meta()->Dump();
  EXPECT_EQ(fromText.Height, 40);
  // Bytes when there is no text; nothing laid out: no size, drawn in 1000 x 1000.
  THtImage empty;
  const std::string src = "<body style=\"margin:0\"></body>";
  THtDocument::LoadSVGImage(&empty, TBytes(src.begin(), src.end()), u"", &Config);
  EXPECT_TRUE(empty.Loaded);
  EXPECT_EQ(empty.Height, 0);
  // Content of no width is drawn 1000 px wide (a box at x 400 is kept), while
  // the picture's width stays the content's, 0.
  THtImage narrow;
  THtDocument::LoadSVGImage(
      &narrow, {},
      u"<body style=\"margin:0;width:0\"><div style=\"margin-left:400px;width:50px;height:30px;"
      u"background:red\"></div>",
      &Config);
  EXPECT_TRUE(narrow.Loaded);
  EXPECT_EQ(narrow.Width, 0);
  EXPECT_EQ(narrow.Height, 30);
  ASSERT_NE(narrow.Meta(), nullptr);
  EXPECT_NE(narrow.Meta()->Dump().find("ffff0000"), std::string::npos) << narrow.Meta()->Dump();
}

TEST_P(DocumentPagesTest, PreviewTemplateHeadAndSheets) {
  auto d = Doc(kFive, kSmallPage);
  d->GeneratePagesForPrint(0, 0, false, 0);
  ASSERT_EQ(d->Surface().PageCount(), 3);
  const std::string one =
      httest::U8(THtDocument::GeneratePrintPreviewTemplate(d.get(), 100, 1, 1, false));
  EXPECT_EQ(one.find("<style> body {margin: 18px 12px} .page {width: 100px; height: 80px; margin: "
                     "12px 12px; }"),
            0u)
      << one;
  EXPECT_NE(one.find("<body class=\"row\">"), std::string::npos);
  EXPECT_NE(
      one.find("<div class=\"page\" id=\"page1\" page=\"0\" style=\"width:100px;height:80px\">"
               "<img id=\"pageimage0\" class=\"pageimage\" page=\"0\" src=\"0\"/><div "
               "class=\"pagenum\">1</div></div>"),
      std::string::npos)
      << one;
  // Two pages a sheet: two sheets, the second showing pages 2 and 3 (index 3 has no page).
  const std::string two =
      httest::U8(THtDocument::GeneratePrintPreviewTemplate(d.get(), 25, 2, 1, true));
  EXPECT_NE(two.find("body {margin: 6px 4px}"), std::string::npos) << two;
  EXPECT_NE(two.find("<body class=\"column\">"), std::string::npos);
  EXPECT_NE(two.find("<div id=\"page2\" page=\"1\" class=\"page\">"), std::string::npos);
  EXPECT_EQ(two.find("<div id=\"page3\""), std::string::npos);
  EXPECT_NE(two.find("src=\"3\""), std::string::npos);
  // Width and height exchanged for two pages a sheet.
  EXPECT_NE(two.find(".page {width: 20px; height: 25px;"), std::string::npos) << two;
  const std::string six =
      httest::U8(THtDocument::GeneratePrintPreviewTemplate(d.get(), 100, 3, 2, false));
  EXPECT_NE(six.find("<div id=\"page1\" class=\"page\" page=\"0\">"), std::string::npos);
  EXPECT_EQ(six.find("<div id=\"page2\""), std::string::npos);
  EXPECT_NE(six.find("width=\"33.3%\""), std::string::npos);
  auto empty = Doc(u"x");
  EXPECT_EQ(THtDocument::GeneratePrintPreviewTemplate(empty.get(), 100, 1, 1, false), u"");
  EXPECT_EQ(THtDocument::GeneratePrintPreviewTemplate(nullptr, 100, 1, 1, false), u"");
}

}  // namespace
}  // namespace ht
