// The preview's search over the recorded text of the pages: the hit list of the
// search panel, the dimmed pages, and the marks under the hits on the pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "canvas/meta_canvas.h"
#include "core/html/html_colors.h"
#include "preview_test_util.h"

namespace ht {
namespace {

struct PreviewSearch : PreviewTest {
  std::string List() const { return httest::U8(Search->HTML().Text()); }
  // The print document of pages with the given bodies.
  void ShowPages(const std::vector<String>& Bodies) {
    String s =
        u"<html><head><style>@page {size: 300px 200px; margin: 0} body {margin: 0; "
        u"font-family: Arial; font-size: 16px} p {margin: 0 0 8px 0}</style></head><body>";
    for (size_t i = 0; i < Bodies.size(); ++i)
      s += (i ? String(u"<div style=\"page-break-before: always\">") : String(u"<div>")) +
           Bodies[i] + u"</div>";
    Show(s + u"</body></html>");
  }
};

TEST_F(PreviewSearch, HitListTable) {
  struct Case {
    std::vector<String> Pages;
    const char16_t* Text;
    const char* List;  // the search panel's HTML without the coordinates
    const char* Blended;
  };
  const Case cases[] = {
      // Two letters in the other case: exactly those, as they stand, in the span.
      {{u"<p>Hello</p>"},
       u"hE",
       "<h3>1</h3><div class=\"page\"><a><span>He</span>llo</a></div>",
       "0"},
      // A word drawn as two records is not found.
      {{u"<p>Wo<span style=\"color:red\">rd</span></p>"}, u"word", "<h3>-</h3></div>", "1"},
      // Equal records on one page: one hit; on two pages: one each.
      {{u"<p>Same</p><p>Same</p>"},
       u"same",
       "<h3>1</h3><div class=\"page\"><a><span>Same</span></a></div>",
       "0"},
      {{u"<p>Same</p>", u"<p>Same</p>"},
       u"same",
       "<h3>1</h3><div class=\"page\"><a><span>Same</span></a></div><h3>2</h3><div "
       "class=\"page\"><a><span>Same</span></a></div>",
       "00"},
      // Pages without a hit are dimmed.
      {{u"<p>cat</p>", u"<p>dog</p>", u"<p>cat</p>"},
       u"  CAT ",
       "<h3>1</h3><div class=\"page\"><a><span>cat</span></a></div><h3>3</h3><div "
       "class=\"page\"><a><span>cat</span></a></div>",
       "010"},
      {{u"<p>cat</p>", u"<p>dog</p>"}, u"bird", "<h3>-</h3></div>", "11"},
      // Printed text stays text in the list.
      {{u"<p>&lt;b&gt;A&amp;B&lt;/b&gt;</p>"},
       u"a&b",
       "<h3>1</h3><div class=\"page\"><a>&lt;b&gt;<span>A&amp;B</span>&lt;/b&gt;</a></div>",
       "0"},
  };
  const std::regex anchor(
      "<a href=\"\\d+\" page=\"\\d+\" x1=\"[^\"]*\" y1=\"[^\"]*\" "
      "x2=\"[^\"]*\" y2=\"[^\"]*\" >");
  const std::regex attr("[xy][12]=\"[^\"]*\"");
  const std::regex coord("[xy][12]=\"-?(\\d+|\\d*\\.\\d{1,2})\"");
  for (const Case& k : cases) {
    SCOPED_TRACE(httest::U8(k.Text));
    ShowPages(k.Pages);
    Ctl->SetSearchText(k.Text);
    const std::string list = List();
    EXPECT_EQ(std::regex_replace(list, anchor, "<a>"), std::string(k.List) + "\r\n");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), attr);
         it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(std::regex_match(it->str(), coord)) << it->str();
    EXPECT_EQ(Blended(), k.Blended);
    // The list is markup of links and spans only.
    for (TElement* e = Search->Doc()->NextElement(); e; e = e->NextElement())
      EXPECT_NE(e->Tag(), u"b");
  }
}

TEST_F(PreviewSearch, ABlankTextUndimsAndKeepsTheList) {
  ShowPages({u"<p>cat</p>", u"<p>dog</p>"});
  Ctl->SetSearchText(u"dog");
  EXPECT_EQ(Blended(), "10");
  const std::string list = List();
  for (const char16_t* blank : {u"", u"   "}) {
    Ctl->SetSearchText(blank);
    EXPECT_EQ(Blended(), "00");
    EXPECT_EQ(List(), list);
    EXPECT_EQ(Ctl->SearchPagesBlend(), (std::vector<bool>{false, false}));
  }
}

// The colour of Argb drawn over white, as the picture shows it.
QColor OverWhite(uint32_t Argb) {
  const double a = double(Argb >> 24) / 255;
  auto ch = [&](int Shift) {
    return int(std::lround(((Argb >> Shift) & 0xFF) * a + 255 * (1 - a)));
  };
  return QColor(ch(16), ch(8), ch(0));
}

TEST_F(PreviewSearch, MarksUnderTheHitsOnThePagePictures) {
  ShowPages({u"<p>cat</p><p>the cat</p>", u"<p>cat</p>"});
  Ctl->SetSearchText(u"cat");
  // Navigate to the second hit of page 1 ("the cat").
  std::vector<TElement*> links;
  for (TElement* e = Search->Doc()->NextElement(); e; e = e->NextElement())
    if (e->Tag() == u"a") links.push_back(e);
  ASSERT_EQ(links.size(), 3u);
  ASSERT_TRUE(Search->OnUrlClick);
  Search->OnUrlClick(links[1]);
  EXPECT_EQ(Ctl->HighlightPage, 0);
  const QColor navigated = OverWhite(SystemColorByName(u"highlight") & 0x50FFFFFFu);
  const QColor other = OverWhite(0x80FFC030u);
  // The records' rectangles on the pages.
  auto* canvas = dynamic_cast<THtMetaCanvas*>(&Ctl->PrintDoc()->Surface());
  ASSERT_TRUE(canvas);
  struct Hit {
    int32_t Page;
    TRectF R;
  };
  std::vector<Hit> hits;
  for (int32_t i = 0; i < canvas->PageCount(); ++i) {
    const THtMetaList& list = *canvas->PageMeta(i)->Meta;
    for (int32_t k = 0; k < list.Count(); ++k)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(list.GetRec(k)))
        if (t->Text().find(u"cat") != String::npos) hits.push_back({i, t->R});
  }
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_FLOAT_EQ(Ctl->HighlightRect.Left, hits[1].R.Left);
  // The list's two decimals: 26.40625 is listed as 26.41, and still found.
  EXPECT_NEAR(Ctl->HighlightRect.Top, hits[1].R.Top, 0.005) << List();
  for (size_t h = 0; h < hits.size(); ++h) {
    SCOPED_TRACE(h);
    const QImage pic = PageThumbnailImage(*Ctl, hits[h].Page, 300);
    ASSERT_EQ(pic.width(), 300);
    // A corner of the record's box, above the letters.
    const QColor c = pic.pixelColor(int(hits[h].R.Left) + 1, int(hits[h].R.Top) + 1);
    const QColor want = h == 1 ? navigated : other;
    EXPECT_NEAR(c.red(), want.red(), 3);
    EXPECT_NEAR(c.green(), want.green(), 3);
    EXPECT_NEAR(c.blue(), want.blue(), 3);
  }
  // Output leaves the marks out.
  {
    THtPreviewController::TOutputGuard plain(*Ctl);
    const QImage pic = PageThumbnailImage(*Ctl, 0, 300);
    EXPECT_EQ(pic.pixelColor(int(hits[0].R.Left) + 1, int(hits[0].R.Top) + 1), QColor(Qt::white));
  }
}

}  // namespace
}  // namespace ht
