// The popup window on a real X server (a private Xvfb of 1280 x 1024): where
// it opens, how tall and wide it gets, the delayed fade-in, hiding when the
// pointer leaves, and the transparency switch. The timers' steps are driven
// one by one; the pointer is moved with QCursor::setPos.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <memory>

#include "canvas/test_canvas.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_frame.h"
#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "panel_test_app.h"
#include "xvfb_child.h"

namespace {

using namespace ht;

HT_XVFB_SUITE(FloatWindow, FloatWindowOnX)

struct FloatWindowOnX : testing::Test {
  std::unique_ptr<httest::TPanelConfig> C;
  std::unique_ptr<THtFloatWindow> W;
  void SetUp() override {
    if (!httest::InXvfbChild()) GTEST_SKIP() << "runs under Xvfb (FloatWindow.PassesUnderXvfb)";
    C = std::make_unique<httest::TPanelConfig>();
    W = std::make_unique<THtFloatWindow>(nullptr, &C->Config);
    MovePointer(QPoint(3, 3));
  }
  void TearDown() override {
    W.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void MovePointer(QPoint P) {
    QCursor::setPos(P);
    for (int i = 0; i < 50 && QCursor::pos() != P; ++i) QTest::qWait(10);
    QTest::qWait(50);
  }
  // Waits until the form is mapped where it was placed.
  void Exposed() {
    ASSERT_TRUE(W->Form());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(W->Form(), 3000));
    QTest::qWait(30);
  }
  static std::string Paragraphs(int N) {
    std::string s;
    for (int i = 0; i < N; ++i)
      s += "<p>Line " + std::to_string(i) + " of a popup that is rather wide</p>";
    return s;
  }
};

TEST_F(FloatWindowOnX, TheDisplayIsTheXvfbScreen) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
}

TEST_F(FloatWindowOnX, AnchoredNearTheBottomItOpensAbove) {
  W->Show(200, 1010, 300, 0, u"<b>Bottom</b> popup", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  const QRect g = W->Form()->geometry();
  // Scale(24) above the point, plus its height (first measured with 2 pixels
  // more than the form gets).
  EXPECT_EQ(g.top(), 1010 - (24 + g.height() + 2)) << g.top() << " " << g.height();
  EXPECT_EQ(W->Form()->frameGeometry().topLeft(), g.topLeft());
  EXPECT_GT(g.height(), 10);
  EXPECT_LT(g.height(), 60);
  EXPECT_EQ(g.left(), 200);
  EXPECT_EQ(W->AlphaBlend(), 255);
  EXPECT_TRUE(W->Showing());
  // At twice the resolution the gap doubles.
  W->Hide(true);
  W->SetDPI(192);
  W->Show(200, 1010, 300, 0, u"<b>Bottom</b> popup", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  const QRect g2 = W->Form()->geometry();
  EXPECT_EQ(g2.top(), 1010 - (48 + g2.height() + 4));
  // Just high enough to fit below, it opens at the point.
  W->Hide(true);
  W->SetDPI(96);
  W->Show(200, 1024 - g.height() - 3, 300, 0, u"<b>Bottom</b> popup", nullptr,
          THtFloatWindowAnimation::fwaNone);
  Exposed();
  EXPECT_EQ(W->Form()->geometry().top(), 1024 - g.height() - 3);
  // Anchored high up it opens at the point.
  W->Hide(true);
  W->SetDPI(96);
  W->Show(200, 100, 300, 0, u"<b>Top</b> popup", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  EXPECT_EQ(W->Form()->geometry().topLeft(), QPoint(200, 100));
  // Near the right edge it moves left to stay on the display.
  W->Hide(true);
  W->Show(1270, 100, 300, 0, u"<b>Right</b> popup", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  EXPECT_EQ(W->Form()->geometry().right(), 1279);
}

TEST_F(FloatWindowOnX, NeverTallerThanHalfTheDisplayAndWiderWhenItScrolls) {
  W->SetAutosize(false);
  W->Show(100, 50, 300, 0, Utf8ToString(Paragraphs(1)), nullptr,
          THtFloatWindowAnimation::fwaNone);
  Exposed();
  const QRect small = W->Form()->geometry();
  EXPECT_EQ(small.width(), 302);  // the user width and 2
  EXPECT_LT(small.height(), 512);
  W->Hide(true);
  W->Show(100, 50, 300, 0, Utf8ToString(Paragraphs(60)), nullptr,
          THtFloatWindowAnimation::fwaNone);
  Exposed();
  const QRect tall = W->Form()->geometry();
  EXPECT_EQ(tall.height(), 512);
  EXPECT_EQ(tall.width(), 322);  // room for the scroll bar
  ASSERT_TRUE(W->Panel());
  EXPECT_TRUE(W->Panel()->TouchScroll);
}

TEST_F(FloatWindowOnX, BlendShowsAfterTheDelayAndFadesInTwentyMsSteps) {
  EXPECT_EQ(W->DelayTimer()->interval(), 300);
  EXPECT_EQ(W->FadeTimer()->interval(), 20);
  W->Show(300, 300, 300, 0, u"fading", nullptr, THtFloatWindowAnimation::fwaBlend);
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsShowing);
  EXPECT_TRUE(W->DelayTimer()->isActive());
  ASSERT_TRUE(W->Form());
  EXPECT_FALSE(W->Form()->isVisible());
  // A second show while one is pending is ignored.
  THtFloatForm* form = W->Form();
  W->Show(10, 10, 300, 0, u"other", nullptr, THtFloatWindowAnimation::fwaNone);
  EXPECT_EQ(W->Form(), form);
  W->DelayTimer()->stop();
  W->DelayTimerStep();
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsVisible);
  EXPECT_TRUE(W->Form()->isVisible());
  EXPECT_EQ(W->AlphaBlend(), 20);
  EXPECT_TRUE(W->FadeTimer()->isActive());
  W->FadeTimer()->stop();
  std::vector<int> steps;
  for (int i = 0; i < 9; ++i) {
    W->FadeTimerStep();
    steps.push_back(W->AlphaBlend());
  }
  EXPECT_EQ(steps, (std::vector<int>{40, 60, 80, 100, 120, 140, 160, 180, 200}));
  W->FadeTimer()->start();
  W->FadeTimerStep();  // past 200: it stops, the pointer is elsewhere
  EXPECT_FALSE(W->FadeTimer()->isActive());
  EXPECT_EQ(W->AlphaBlend(), 200);
  EXPECT_NEAR(W->Form()->windowOpacity(), 200 / 255.0, 0.01);

  // With the pointer over the popup the fade ends fully opaque.
  W->Hide(true);
  W->Show(300, 300, 300, 0, u"fading", nullptr, THtFloatWindowAnimation::fwaBlend);
  W->DelayTimer()->stop();
  W->DelayTimerStep();
  Exposed();
  MovePointer(W->Form()->geometry().center());
  W->FadeTimer()->stop();
  for (int i = 0; i < 10; ++i) W->FadeTimerStep();
  EXPECT_EQ(W->AlphaBlend(), 255);

  // The real timers get there too.
  W->Hide(true);
  MovePointer(QPoint(3, 3));
  W->Show(300, 300, 300, 0, u"fading", nullptr, THtFloatWindowAnimation::fwaBlend);
  EXPECT_TRUE(QTest::qWaitFor([&] { return W->AlphaBlend() == 200; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !W->FadeTimer()->isActive(); }, 5000));
  EXPECT_EQ(W->AlphaBlend(), 200);
}

TEST_F(FloatWindowOnX, HideUnderThePointerWaitsUntilItLeaves) {
  int hidden = 0;
  W->OnHide = [&](THtFloatWindow* S) {
    EXPECT_EQ(S, W.get());
    ++hidden;
  };
  W->Show(400, 400, 300, 0, u"<div style='height:80px'>stay</div>", nullptr,
          THtFloatWindowAnimation::fwaNone);
  Exposed();
  MovePointer(W->Form()->geometry().center());
  W->Hide(false);
  EXPECT_TRUE(W->HideOnLeave);
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsVisible);
  EXPECT_FALSE(W->DelayTimer()->isActive());
  MovePointer(QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return W->State() == THtFloatWindowState::fwsHiding; }, 3000));
  EXPECT_TRUE(W->Form()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return W->State() == THtFloatWindowState::fwsHidden; }, 3000));
  EXPECT_FALSE(W->Form()->isVisible());
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(W->Panel());  // dropped with the forced hide

  // Away from the pointer a soft hide waits for the delay.
  W->Show(400, 400, 300, 0, u"go", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  W->Hide(false);
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsHiding);
  W->DelayTimer()->stop();
  W->DelayTimerStep();
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsHidden);
  // Without AutoHide a soft hide only arms hiding on leave (off).
  W->AutoHide = false;
  W->Show(400, 400, 300, 0, u"kept", nullptr, THtFloatWindowAnimation::fwaNone);
  W->Hide(false);
  EXPECT_FALSE(W->HideOnLeave);
  EXPECT_EQ(W->State(), THtFloatWindowState::fwsVisible);
}

TEST_F(FloatWindowOnX, AlphaBlendOneSwitchesTransparencyOff) {
  EXPECT_EQ(W->AlphaBlend(), 255);  // no form yet
  W->Show(100, 100, 300, 0, u"x", nullptr, THtFloatWindowAnimation::fwaNone);
  ASSERT_TRUE(W->Form());
  EXPECT_TRUE(W->Form()->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(W->Form()->windowFlags() & Qt::Tool);
  EXPECT_TRUE(W->Form()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(W->Form()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(W->IsAcrylic);
  W->SetAlphaBlend(128);
  EXPECT_EQ(W->AlphaBlend(), 128);
  EXPECT_TRUE(W->Form()->testAttribute(Qt::WA_TranslucentBackground));
  W->SetAlphaBlend(1);
  EXPECT_EQ(W->AlphaBlend(), 1);
  EXPECT_FALSE(W->Form()->testAttribute(Qt::WA_TranslucentBackground));
  // The popup takes no focus from the window that was active.
  EXPECT_FALSE(W->Form()->isActiveWindow());
}

TEST_F(FloatWindowOnX, HtmlAndClientToScreen) {
  EXPECT_EQ(W->HTML(), u"");
  EXPECT_EQ(W->ClienttoScreen({7, 8}), (TPoint{7, 8}));
  W->Show(150, 160, 300, 0, u"<i>one</i>", nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  EXPECT_EQ(W->HTML(), u"<i>one</i>\r\n");
  EXPECT_EQ(W->ClienttoScreen({7, 8}), (TPoint{157, 168}));
  // A new text places the popup again around the pointer.
  MovePointer(QPoint(600, 600));
  W->SetHTML(u"<i>two</i>");
  const QRect g = W->Form()->geometry();
  EXPECT_EQ(g.left(), 600 - g.width());
  EXPECT_EQ(g.top(), 600 - g.height() + 10);
}

// The popup's document is given the main document's picture handlers and its
// TagObject, so a handler finds the host's data from the popup's document too;
// a new text keeps them.
TEST_F(FloatWindowOnX, ThePopupTakesTheMainDocumentsTagObject) {
  THtDocument main(&TestCanvasClass(), false, &C->Config);
  int hostData = 0;
  main.TagObject = &hostData;
  std::vector<void*> asked;
  main.OnGetImage = [&](THtDocument* Sender, StringView, TElement*) {
    asked.push_back(Sender->TagObject);
    return TBytes();
  };
  W->BackgroundImageLoading = false;
  W->Show(150, 160, 300, 0, u"<img src=\"a.png\" width=10 height=10>x", &main,
          THtFloatWindowAnimation::fwaNone);
  Exposed();
  ASSERT_TRUE(W->Panel() && W->Panel()->Doc());
  EXPECT_EQ(W->Panel()->Doc()->TagObject, &hostData);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), &hostData);
  W->SetHTML(u"<i>two</i>");
  EXPECT_EQ(W->Panel()->Doc()->TagObject, &hostData);
}

// The popup is measured at the width asked for (the content wraps there), and
// once placed the document's size changes are the popup's no longer: a later
// change of the content leaves the form where and as large as it was.
TEST_F(FloatWindowOnX, MeasuredAtTheAskedWidthAndLeftAloneAfterwards) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  const String html = Utf8ToString("<p id=p>" + words + "</p>");
  W->Show(100, 100, 600, 0, html, nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  const int wide = W->Form()->geometry().height();
  W->Show(100, 100, 200, 0, html, nullptr, THtFloatWindowAnimation::fwaNone);
  Exposed();
  const QRect placed = W->Form()->geometry();
  EXPECT_GT(placed.height(), wide + 20) << wide << " " << placed.height();
  EXPECT_LE(placed.width(), 200 + 2 + 20);
  THtDocument* d = W->Panel()->Doc();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->OnSizeChanged);
  TElement* p = d->GetElementbyId(u"p");
  ASSERT_NE(p, nullptr);
  p->SetInnerHTML(Utf8ToString(words + words + words));
  d->CalcSize(200, 1);
  QTest::qWait(30);
  EXPECT_EQ(W->Form()->geometry(), placed);
}

TEST_F(FloatWindowOnX, ThePreviewToolbarSitsCentredAtTheBottomAndFollows) {
  W.reset();
  THackForm form(nullptr, 900, 600, u"Print Preview", &C->Config);
  form.PF->Prepare(u"<p>one</p><p style='page-break-before:always'>two</p>", nullptr, u"");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, 3000));
  ASSERT_TRUE(form.PF->Toolbar && form.PF->Toolbar->Window());
  THtFloatForm* bar = form.PF->Toolbar->Window()->Form();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bar, 3000));
  auto check = [&] {
    THtPreviewFrameFMX* f = form.PF;
    const QPoint origin = f->mapToGlobal(QPoint(0, 0));
    EXPECT_NEAR(bar->frameGeometry().center().x(), origin.x() + f->width() / 2, 1);
    EXPECT_EQ(bar->frameGeometry().top(),
              origin.y() + f->height() - bar->height() - f->height() / 30);
    EXPECT_GT(bar->width(), 200);  // all fourteen buttons on one line
    EXPECT_LT(bar->height(), 60);
  };
  check();
  const QRect before = bar->frameGeometry();
  form.move(form.x() + 40, form.y() + 30);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->frameGeometry() != before; }, 3000));
  QTest::qWait(100);
  check();
  form.resize(1000, 700);
  QTest::qWait(200);
  check();
  EXPECT_FALSE(bar->close());
  EXPECT_TRUE(bar->isVisible());
}

}  // namespace
