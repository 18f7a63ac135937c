// The panel's paint through the flows' paint indexes: only the lines in view
// are walked, and the picture is the one a walk over every run paints; centring
// the selection; the kinetic scroller's settings.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QScrollPrepareEvent>
#include <QScroller>
#include <QTest>

#include "layout/document/document.h"
#include "layout/flow/flow.h"
#include "panel_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

String ListOf(int N, StringView ItemStyle = u"") {
  String s = u"<body style=\"margin:0;font-family:Arial;font-size:14px\"><ul id=list>";
  for (int i = 1; i <= N; ++i)
    s += u"<li style=\"" + String(ItemStyle) + u"\">Item " + IntToStr(i) + u" <b>goods</b> card " +
         IntToStr(i * 7) + u"</li>";
  return s + u"</ul></body>";
}

// The viewport's picture, and the same with every run of every flow walked
// (a document with an element-draw hook keeps its flows unindexed).
QImage Grab(THtPanel& P) {
  return P.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage GrabWalkingEverything(THtPanel& P) {
  P.Doc()->BeforeElementDraw = [](TElement*) {};
  QImage im = Grab(P);
  P.Doc()->BeforeElementDraw = nullptr;
  return im;
}

int DifferentPixels(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return -1;
  int n = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) n += A.pixel(x, y) != B.pixel(x, y);
  return n;
}

TEST(PanelPaint, OnlyTheLinesInViewAreWalked) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 400, 300);
  p->SetHTML(ListOf(5000));
  TElement* list = p->Doc()->GetElementbyId(u"list");
  ASSERT_TRUE(list && list->SelfFlow);
  for (const float y : {0.0f, 40.0f, 61234.0f, 1e9f}) {
    p->Scroll(0, y - p->OffsetY);
    const QImage fast = Grab(*p);
    // Some twenty items of 5,000 show; a few more are entered at the edges.
    EXPECT_GT(list->SelfFlow->PaintedRuns, 10) << y;
    EXPECT_LT(list->SelfFlow->PaintedRuns, 60) << y;
    const QImage all = GrabWalkingEverything(*p);
    EXPECT_EQ(list->SelfFlow->PaintedRuns, list->SelfFlow->LineCount()) << y;
    EXPECT_EQ(DifferentPixels(fast, all), 0) << y;
  }
}

TEST(PanelPaint, TheIndexPaintsWhatAWalkOverEveryRunPaints) {
  struct TCase {
    const char* Name;
    String Html;
  };
  // Boxes, markers and inline boxes that paint beyond their lines or anywhere.
  String mixed = u"<body style=\"margin:0;font-family:Arial;font-size:13px\">";
  for (int i = 0; i < 120; ++i) {
    const String n = IntToStr(i);
    switch (i % 8) {
      case 0:
        mixed += u"<p style=\"box-shadow:0 30px 20px #f00;margin:4px\">shadow " + n + u"</p>";
        break;
      case 1:
        mixed +=
            u"<p>a <span style=\"background:#8f8;border:3px solid #00f;padding:6px\">span "
            u"with a background over several lines of a narrow paragraph " +
            n + u"</span> end</p>";
        break;
      case 2:
        mixed +=
            u"<div style=\"position:relative;top:60px;background:#ccf\">moved " + n + u"</div>";
        break;
      case 3:
        mixed +=
            u"<div style=\"float:right;width:50px;height:70px;background:#fc8\"></div>"
            u"<p style=\"line-height:4px;font-size:30px\">tight " +
            n + u"</p>";
        break;
      case 4:
        mixed += u"<ol start=" + n + u"><li>one<ul><li>nested</li></ul></li></ol>";
        break;
      case 5:
        mixed +=
            u"<div style=\"height:10px;overflow:hidden\"><div style=\"height:80px;"
            u"background:#0f0\">clipped " +
            n + u"</div></div>";
        break;
      case 6:
        mixed += u"<table border=1><tr><td>cell " + n + u"</td><td>two</td></tr></table>";
        break;
      default:
        mixed +=
            u"<div style=\"transform:translateY(-40px);outline:4px solid #f0f;"
            u"outline-offset:6px\">turned " +
            n +
            u"</div><div style=\"height:30px;margin-top:-20px;background:#eee\">"
            u"</div>";
        break;
    }
  }
  mixed +=
      u"<div style=\"position:absolute;top:900px;left:10px;width:80px;height:40px;"
      u"background:#00f\"></div></body>";
  const TCase cases[] = {
      {"list", ListOf(400)},
      {"list of cards", ListOf(300,
                               u"margin:6px;padding:4px;border:1px solid #888;"
                               u"box-shadow:2px 8px 6px #444;background:#ffe")},
      {"mixed", mixed},
      {"text lines",
       [] {
         String s = u"<body style=\"margin:0\"><div style=\"width:180px\">";
         for (int i = 0; i < 300; ++i)
           s += u"word" + IntToStr(i) + u" <i>it</i> <u>und</u> <a href=x>link</a> ";
         return s + u"</div></body>";
       }()},
  };
  httest::TPanelConfig c;
  for (const TCase& k : cases) {
    auto p = httest::ShownPanel(c.Config, 300, 200);
    p->SetHTML(k.Html);
    for (const float scale : {1.0f, 1.5f}) {
      p->SetContentScale(scale);
      for (const float y : {0.0f, 37.0f, 455.0f, 1201.0f, 2610.5f, 1e9f}) {
        p->Scroll(0, y - p->OffsetY);
        const QImage fast = Grab(*p);
        const QImage all = GrabWalkingEverything(*p);
        EXPECT_EQ(DifferentPixels(fast, all), 0) << k.Name << " at " << y << " x" << scale;
      }
    }
  }
}

TEST(PanelPaint, ALayoutChangeRebuildsTheIndex) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 300, 200);
  p->SetHTML(ListOf(200));
  p->Scroll(0, 1000);
  Grab(*p);
  // A style change of a line out of view moves the lines in view.
  TElement* list = p->Doc()->GetElementbyId(u"list");
  ASSERT_TRUE(list);
  auto* first = dynamic_cast<TElement*>(list->GetNode(0));
  ASSERT_TRUE(first);
  first->SetAttribute(u"style", u"height:150px;background:#f00");
  p->Doc()->Refresh();
  const QImage fast = Grab(*p);
  EXPECT_EQ(DifferentPixels(fast, GrabWalkingEverything(*p)), 0);
}

TEST(PanelPaint, AStyleChangeOutOfViewThatPaintsIntoTheViewShows) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 300, 200);
  p->SetHTML(ListOf(200));
  p->Scroll(0, 1000);
  Grab(*p);
  TElement* list = p->Doc()->GetElementbyId(u"list");
  ASSERT_TRUE(list);
  // An item wholly above the view casts a shadow far down into it.
  TElement* above = nullptr;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (auto* e = dynamic_cast<TElement*>(list->GetNode(i));
        e && e->BorderRect().Bottom + list->PageY() < 1000 - 30)
      above = e;
  ASSERT_TRUE(above);
  above->SetAttribute(u"style", u"box-shadow:0 90px 0 #ff0000");
  p->Doc()->Refresh();
  const QImage fast = Grab(*p);
  int red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < fast.width(); ++x) {
      const QColor k = fast.pixelColor(x, y);
      red += k.red() > 200 && k.green() < 50 && k.blue() < 50;
    }
  EXPECT_GT(red, 500);
  EXPECT_EQ(DifferentPixels(fast, GrabWalkingEverything(*p)), 0);
}

// --- centring the selection

TEST(PanelPaint, TheSelectionIsCentredVertically) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 300, 200);
  p->SetHTML(
      u"<body style=\"margin:0;font-size:16px\"><div style=\"height:1000px\"></div>"
      u"<p id=t style=\"margin:0;line-height:20px\">centred words</p><div id=e "
      u"style=\"height:40px\"></div><div style=\"height:1000px\"></div>"
      u"<p id=last style=\"margin:0\">end</p></body>");
  Grab(*p);
  THtDocument& d = *p->Doc();
  auto* text = dynamic_cast<TElement*>(d.GetElementbyId(u"t")->GetNode(0));
  ASSERT_TRUE(text && text->IsText());
  p->ScrollSelectionIntoCenter();  // nothing selected: nothing moves
  EXPECT_EQ(p->OffsetY, 0);
  d.Selection.SetStartElement(text);
  d.Selection.StartPos = 1;
  d.Selection.SetEndElement(text);
  d.Selection.EndPos = 8;
  p->ScrollSelectionIntoCenter();
  // The line at 1000 .. 1020 has its middle at the view's middle (100).
  EXPECT_NEAR(p->OffsetY, 1010 - 100, 4);
  // From an element to an element: between their tops.
  TElement* e = d.GetElementbyId(u"e");
  d.Selection.SetStartElement(e);
  d.Selection.StartPos = 0;
  d.Selection.SetEndElement(d.GetElementbyId(u"last"));
  d.Selection.EndPos = 0;
  p->ScrollSelectionIntoCenter();
  const float middle = (e->PageY() + d.GetElementbyId(u"last")->PageY()) / 2;
  EXPECT_NEAR(p->OffsetY, middle - 100, 1);
  // At the zoom, in control pixels.
  d.Selection.SetStartElement(text);
  d.Selection.StartPos = 1;
  d.Selection.SetEndElement(text);
  d.Selection.EndPos = 8;
  p->SetContentScale(2);
  p->ScrollSelectionIntoCenter();
  EXPECT_NEAR(p->OffsetY, 2020 - 100, 8);
}

// --- kinetic scrolling

TEST(PanelPaint, KineticScrollingStandsStillWhileAnElementIsDragged) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 300, 200);
  p->SetHTML(u"<body style=\"margin:0\"><div id=d style=\"height:3000px\"></div></body>");
  Grab(*p);
  THtScrollCalculations& k = p->ScrollCalculations();
  EXPECT_EQ(&k.Owner(), p.get());
  EXPECT_TRUE(k.TouchTracking());
  const auto prepare = [&] {
    QScrollPrepareEvent e(QPointF(10, 10));
    e.accept();
    QApplication::sendEvent(p->viewport(), &e);
    return e.isAccepted();
  };
  EXPECT_TRUE(prepare());
  p->Doc()->DragElement = p->Doc()->GetElementbyId(u"d");
  EXPECT_FALSE(prepare());
  EXPECT_FALSE(k.TouchTracking());
  p->Doc()->DragElement = nullptr;
  EXPECT_TRUE(prepare());
  EXPECT_TRUE(k.TouchTracking());

  // A glide of the scroller moves the view and starts and stops once.
  k.Scroller()->scrollTo(QPointF(0, 400), 150);
  for (int i = 0; i < 100 && k.Stops() == 0; ++i) QTest::qWait(20);
  EXPECT_EQ(k.Starts(), 1);
  EXPECT_EQ(k.Stops(), 1);
  EXPECT_FALSE(k.Animating());
  EXPECT_EQ(p->OffsetY, 400);
  EXPECT_EQ(p->verticalScrollBar()->value(), 400);
}

// A page whose body is transparent shows the panel's background colour (the
// label preview's page): the panel alone paints its viewport, so whatever the
// window showed there before (another tab's widgets) must not stay under the
// page. The shorthand's "transparent" is no background, as the longhand's is.
TEST(PanelPaint, ATransparentBodyShowsThePanelsBackground) {
  httest::TPanelConfig c;
  auto p = httest::ShownPanel(c.Config, 300, 200);
  p->SetBackgroundColor(0xFFC0C0C0);
  for (const char16_t* sheet : {u"body{background:transparent;border:1px dotted silver}",
                                u"body{background-color:transparent}", u"body{background:none}",
                                u"body{background:rgba(0,0,0,0)}"})
    for (const char16_t* html : {u"", u"<p>label</p>"}) {
      SCOPED_TRACE(StringToUtf8(String(sheet) + u" " + html));
      p->SetStyles(sheet);
      p->SetHTML(html);
      QApplication::processEvents();
      QImage im(p->viewport()->size(), QImage::Format_ARGB32);
      im.fill(QColor(255, 0, 0));
      p->viewport()->render(&im, QPoint(), QRegion(), QWidget::DrawChildren);
      EXPECT_EQ(QColor(im.pixel(150, 150)), QColor(0xC0, 0xC0, 0xC0));
    }
}

}  // namespace
}  // namespace ht
