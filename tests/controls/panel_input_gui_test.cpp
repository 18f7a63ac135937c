// The document panel's scrolling, smooth scrolling (on a clock moved by hand),
// zoom, and its mouse, wheel and key input driven through QTest.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "css/animation.h"
#include "panel_test_app.h"
#include "test_util.h"

namespace ht {
namespace {

// With the default 400 x 300 view this leaves 700 px to scroll down and 1100 px across, and the
// fixed sizes keep fonts out of the expected numbers.
const char16_t* kTall =
    u"<body style=\"margin:0\"><div style=\"height:1000px;width:1500px\"></div></body>";

// Holds one panel and the configuration it is built from. C is declared before P, so the panel is
// destroyed first, while its configuration still exists.
struct PanelInput : testing::Test {
  httest::TPanelConfig C;
  std::unique_ptr<THtPanel> P;
  // Each call builds a new panel and drops the previous one, so handlers, locks and offsets set
  // earlier in a test are gone after a second call.
  void Show(StringView Html, int W = 400, int H = 300) {
    P = httest::ShownPanel(C.Config, W, H);
    P->SetHTML(Html);
    P->viewport()->grab();  // laid out and drawn once
  }
  void Press(QEvent::Type T, QPointF At) {
    const bool down = T != QEvent::MouseButtonRelease;
    // Qt keeps the button that caused an event apart from the buttons still held after it. A
    // release therefore names the left button as its cause but reports none held, while a press or
    // double click reports it as held.
    QMouseEvent e(T, At, P->viewport()->mapToGlobal(At), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(P->viewport(), &e);
  }
  // Delta is the angle in Qt's eighths of a degree: 120 is one notch away from the user, which
  // scrolls up. The pixel delta stays null, so only the angle can drive the panel.
  void Wheel(int Delta, Qt::KeyboardModifiers Mods = {}) {
    const QPointF at(20, 20);
    QWheelEvent e(at, P->viewport()->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton,
                  Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(P->viewport(), &e);
  }
  // One clock cycle of Ms ms, then the paint timer's step.
  void Step(int Ms) {
    // The clock has to move before the paint step, because the checks after a step expect the
    // offset for the new time.
    C.Cycle(Ms);
    P->DoPaintTimer();
  }
};

// --- scrolling

TEST_F(PanelInput, ScrollStopsAtTheEndOfTheDocument) {
  Show(kTall);
  // Scroll takes a distance, not a position, so these oversized steps test the clamping at both
  // ends.
  P->Scroll(0, 5000);
  EXPECT_EQ(P->OffsetY, 1000 - 300);
  EXPECT_EQ(P->verticalScrollBar()->value(), 700);
  P->VirtualKeyboardOffset = 50;
  // The 50 px keyboard offset counts as hidden view height: only 250 px remain visible, so the
  // last reachable offset grows from 700 to 750.
  P->Scroll(0, 5000);
  EXPECT_EQ(P->OffsetY, 1000 - 250);
  P->Scroll(0, -100000);
  EXPECT_EQ(P->OffsetY, 0);
  P->Scroll(-5, 0);
  EXPECT_EQ(P->OffsetX, 0);
  // A document shorter than the view does not scroll vertically.
  Show(u"<p>short</p>");
  // The second Show made a fresh panel, so neither the keyboard offset nor an old scroll position
  // affects this check.
  P->Scroll(0, 50);
  EXPECT_EQ(P->OffsetY, 0);
}

TEST_F(PanelInput, ScrollBarsMoveTheOffsetsUnlessLockedOrExcluded) {
  Show(kTall);
  P->verticalScrollBar()->setValue(120);
  EXPECT_EQ(P->OffsetY, 120);
  // The document holds the same offset with the opposite sign: it is shifted up by 120 when the
  // view moves down by 120.
  EXPECT_EQ(P->Doc()->FDocOffsetY, -120);
  P->ScrollLocked = true;
  P->verticalScrollBar()->setValue(200);
  EXPECT_EQ(P->OffsetY, 120);
  P->ScrollLocked = false;
  P->ScrollingDirections = {THtScrollingDirection::hsdVertical};
  P->horizontalScrollBar()->setValue(50);
  EXPECT_EQ(P->OffsetX, 0);
  // 210 differs from both the last offset (120) and the value refused while locked (200).
  // QScrollBar signals only a change of value, so this request is reported whichever of the two
  // the bar stands at.
  P->verticalScrollBar()->setValue(210);
  EXPECT_EQ(P->OffsetY, 210);
}

TEST_F(PanelInput, ZoomClampsAndScalesTheOffsets) {
  Show(kTall);
  P->Scroll(0, 100);
  P->SetContentScale(2);
  EXPECT_EQ(P->ContentScale(), 2);
  // The offset is in scaled pixels, so doubling the scale doubles it from 100 to 200 and the same
  // content stays at the top of the view.
  EXPECT_EQ(P->OffsetY, 200);
  EXPECT_EQ(P->ScaledDocumentHeight(), 2000);
  // The setter limits the scale to 0.1 .. 100. Zooming by wheel has its own, higher lower limit of
  // 0.2, tested further down.
  P->SetContentScale(1000);
  EXPECT_EQ(P->ContentScale(), 100);
  P->SetContentScale(0.001f);
  EXPECT_FLOAT_EQ(P->ContentScale(), 0.1f);
}

TEST_F(PanelInput, ElementsAndRectanglesAreBroughtIntoView) {
  Show(
      u"<body style=\"margin:0\"><div style=\"height:600px\"></div><div id=e "
      u"style=\"height:50px\"></div><div style=\"height:1000px;width:900px\"></div></body>");
  TElement* e = P->Doc()->GetElementbyId(u"e");
  ASSERT_TRUE(e);
  P->ScrollIntoView(e);  // its bottom (650) at the view's bottom
  EXPECT_EQ(P->OffsetY, 650 - 300);
  P->ScrollIntoTop(e);
  EXPECT_EQ(P->OffsetY, 600);
  P->ScrollIntoView(e);  // visible already
  EXPECT_EQ(P->OffsetY, 600);
  // The rectangle ends at 120, above the view that starts at 600, so the view moves up just until
  // the rectangle's top is at its top.
  P->ScrollRectIntoView(TRect{0, 100, 10, 120});
  EXPECT_EQ(P->OffsetY, 100);
  // Only the horizontal offset has to change here: the right edge at 520 is put at the right edge
  // of the 400 px view, which gives 120.
  P->ScrollRectIntoView(TRect{500, 100, 520, 120});
  EXPECT_EQ(P->OffsetX, 520 - 400);
  P->SetContentScale(2);
  // The element's place is in unscaled document pixels and the offset in scaled ones: 600 x 2 =
  // 1200.
  P->ScrollIntoTop(e);
  EXPECT_EQ(P->OffsetY, 1200);
}

// --- smooth scrolling

TEST_F(PanelInput, AWheelNotchEasesTheViewFortyPixelsUp) {
  Show(kTall);
  P->Scroll(0, 500);
  Wheel(120);
  EXPECT_EQ(P->TargetYOffset(), 460);
  EXPECT_TRUE(P->InSmoothScroll());
  // The running scroll is a single procedure on the clock thread. It has to be gone again once the
  // scroll ends, which the last checks of this test verify.
  EXPECT_EQ(C.Thread->ProcCount(), 1u);
  ASSERT_TRUE(P->PaintTimer());
  EXPECT_EQ(P->PaintTimer()->interval(), 5);
  // A quarter of the 200 ms has passed: u = 0.25 gives 2u - u^2 = 0.4375, so the view has moved
  // 17.5 of the 40 px, to 482.5.
  Step(50);
  // Ease-out over 200 ms: start + change x (2u - u^2).
  EXPECT_FLOAT_EQ(P->OffsetY, EasingValue(50, 500, -40, 200, TCSSTiming::tmEaseOut));
  // A second notch moves the running target 40 more and starts the curve again
  // from where the view is.
  const float from = P->OffsetY;
  // The new curve runs from 482.5 to 420, a change of -62.5. Halfway through its 200 ms, three
  // quarters of that is done, which puts the view at 435.625.
  Wheel(120);
  EXPECT_EQ(P->TargetYOffset(), 420);
  Step(100);
  EXPECT_FLOAT_EQ(P->OffsetY, EasingValue(100, from, 420 - from, 200, TCSSTiming::tmEaseOut));
  Step(100);
  EXPECT_EQ(P->OffsetY, 420);
  EXPECT_FALSE(P->InSmoothScroll());
  // One more cycle after the end is run before checking that both the procedure and the paint
  // timer have stopped.
  C.Cycle(10);
  EXPECT_EQ(C.Thread->ProcCount(), 0u);
  EXPECT_FALSE(P->PaintTimer()->isActive());
}

TEST_F(PanelInput, ASmoothScrollEndsWithinOnePixel) {
  Show(kTall);
  P->Scroll(0, 500);
  Wheel(120);
  Step(160);
  EXPECT_TRUE(P->InSmoothScroll());  // 40 x (1 - 0.8)^2 = 1.6 px left
  Step(12);
  EXPECT_FALSE(P->InSmoothScroll());  // 0.8 px left: done
  // The last fraction of a pixel is not eased: the view is put exactly on the target.
  EXPECT_EQ(P->OffsetY, 460);
  // A target beyond the end is clamped; the current offset starts nothing.
  P->SetTargetPosition(0, 1e6f);
  EXPECT_EQ(P->TargetYOffset(), 700);
  // Ends the scroll towards 700 first, so that the check below depends only on asking for the
  // offset the view already has.
  P->StopSmoothScroll();
  P->SetTargetPosition(0, P->OffsetY);
  EXPECT_FALSE(P->InSmoothScroll());
}

// --- zoom by wheel

TEST_F(PanelInput, CtrlWheelZoomsByFivePercentNeverBelowOneFifth) {
  Show(kTall);
  Wheel(120, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(P->ContentScale(), 1.05f);
  P->SetContentScale(1);
  Wheel(-120, Qt::ControlModifier);
  // A notch down gives 0.95, not 1 / 1.05 (about 0.952).
  EXPECT_FLOAT_EQ(P->ContentScale(), 0.95f);
  for (int i = 0; i < 100; ++i) Wheel(-120, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(P->ContentScale(), 0.2f);
  P->AllowScaling = false;
  // The scale was 0.2 before this call, so the check at the end also shows that AllowScaling holds
  // back the wheel but not the setter.
  P->SetContentScale(1);
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(P->ContentScale(), 1);
}

// --- mouse

const char16_t* kLinks =
    u"<body style=\"margin:0;font-size:16px\"><p style=\"margin:0\"><a id=l href=\"x.html\" "
    u"style=\"display:block;height:40px\">link</a></p><p id=para style=\"margin:0\">one two "
    u"three</p><div style=\"height:2000px\"></div></body>";

TEST_F(PanelInput, ALinkClickFiresEachClickEventOnce) {
  Show(kLinks);
  int url = 0, click = 0, clickEx = 0;
  // Each handler adds 1 only when it is given the link itself, so a call for another element would
  // leave the total short or unchanged.
  P->OnUrlClick = [&](TElement* E) { url += E->GetAttribute(u"id") == u"l"; };
  P->OnElementClick = [&](TElement* E) { click += E->GetAttribute(u"id") == u"l"; };
  P->OnElementClickEx = [&](TElement* E, THtMouseButton B, uint32_t Shift) {
    clickEx += E->GetAttribute(u"id") == u"l" && B == THtMouseButton::mbLeft && (Shift & ssLeft);
  };
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(url, 1);
  EXPECT_EQ(click, 1);
  EXPECT_EQ(clickEx, 1);
}

TEST_F(PanelInput, FormScriptsCallTheHandlersTheWindowRegistered) {
  // The panel is built here rather than by Show, so that the handler is registered before the
  // first document is loaded.
  P = httest::ShownPanel(C.Config, 400, 300);
  std::vector<std::string> calls;
  P->HostHandlers().RegisterHandler(
      u"Button1Click", [&](TElement* E) { calls.push_back(httest::U8(E->GetAttribute(u"id"))); });
  P->SetHTML(
      u"<body style=\"margin:0\"><div id=b onclick=\"form.Button1Click\" "
      u"style=\"height:40px\">B</div><div id=n onclick=\"form.Button2Click\" "
      u"style=\"height:40px\">N</div></body>");
  P->viewport()->grab();
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  // The 600 ms wait before the click separates it from the previous one at the same place, so that
  // it does not count as part of a double click.
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, QPoint(10, 10), 600);
  EXPECT_EQ(calls.size(), 2u);
  // A name the window did not register does nothing.
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, QPoint(10, 50), 600);
  EXPECT_EQ(calls.size(), 2u);
  // A rebuilt document offers the same handlers.
  P->SetHTML(
      u"<body style=\"margin:0\"><p id=p onclick=\"FORM.button1click\" "
      u"style=\"margin:0\">P</p></body>");
  P->viewport()->grab();
  QTest::mouseClick(P->viewport(), Qt::LeftButton, {}, QPoint(5, 8), 600);
  // The last name matched although its letter case differs from the registered one, and the
  // handler outlived the document it was first used with.
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "b", "p"}));
}

TEST_F(PanelInput, ADragOfMoreThanAPixelScrollsAndClicksNothing) {
  Show(kLinks);
  int clicks = 0;
  P->OnElementClick = [&](TElement*) { ++clicks; };
  QTest::mousePress(P->viewport(), Qt::LeftButton, {}, QPoint(10, 30));
  // A move has no causing button; the left button in the held state is what makes it a drag. Both
  // points lie inside the 40 px high link, so it is the distance of 20 px, not leaving the
  // element, that prevents the click.
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), P->viewport()->mapToGlobal(QPointF(10, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(P->viewport(), &move);
  QTest::mouseRelease(P->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(P->OffsetY, 20);
  EXPECT_EQ(clicks, 0);
}

TEST_F(PanelInput, TwoClicksSelectAWordAndThreeTheParagraph) {
  Show(kLinks);
  // The paragraph's second word is at about x 40 on the line below the link.
  // What a window system delivers for a double click.
  const QPointF at(40, 48);
  // The second press arrives as a double-click event in place of a plain press, with a release of
  // its own.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    Press(t, at);
  EXPECT_EQ(httest::U8(P->Doc()->GetSelectedText()), "two");
  // A third click soon after: the paragraph.
  Press(QEvent::MouseButtonPress, at);
  Press(QEvent::MouseButtonRelease, at);
  // The 13 characters are exactly "one two three"; whatever the selection holds after them is not
  // checked.
  EXPECT_EQ(httest::U8(P->Doc()->GetSelectedText()).substr(0, 13), "one two three");
}

// --- gestures (as Qt's gesture recognisers report them)

constexpr int32_t kPinch = 259, kPan = 260, kLongTap = 264;

TEST_F(PanelInput, APinchZoomsFromItsStartScaleAndLocksScrollingWhileItLasts) {
  Show(kTall);
  P->SetContentScale(1.5f);
  P->GestureInput(kPinch, Qt::GestureStarted, QPointF(0, 0));
  EXPECT_TRUE(P->ScrollLocked);
  P->GestureInput(kPinch, Qt::GestureUpdated, QPointF(0, 0), 2);
  EXPECT_FLOAT_EQ(P->ContentScale(), 3.0f);
  // The factor is the total since the start, not a step on the last update.
  P->GestureInput(kPinch, Qt::GestureUpdated, QPointF(0, 0), 0.5);
  // 1.5 x 0.5 = 0.75, whereas applying the factor to the last update's 3.0 would give 1.5.
  EXPECT_FLOAT_EQ(P->ContentScale(), 0.75f);
  // At this scale the document is 750 px high and 100 lies within its range of 450, so only the
  // lock can keep the offset at 0.
  P->verticalScrollBar()->setValue(100);
  EXPECT_EQ(P->OffsetY, 0);
  P->GestureInput(kPinch, Qt::GestureFinished, QPointF(0, 0));
  EXPECT_FALSE(P->ScrollLocked);
  EXPECT_FLOAT_EQ(P->ContentScale(), 0.75f);
  P->verticalScrollBar()->setValue(100);
  EXPECT_EQ(P->OffsetY, 100);
}

TEST_F(PanelInput, ALongTapSelectsTheWordUnderItOnceUntilTheMarkerIsReleased) {
  Show(kLinks);
  P->GestureInput(kLongTap, Qt::GestureStarted, QPointF(40, 48));
  EXPECT_EQ(httest::U8(P->Doc()->GetSelectedText()), "two");
  EXPECT_EQ(P->Doc()->TouchMarkerTracking, THtTouchMarkerTracking::tmRight);
  // While the marker is tracked, another long tap leaves the selection.
  P->GestureInput(kLongTap, Qt::GestureStarted, QPointF(5, 48));
  EXPECT_EQ(httest::U8(P->Doc()->GetSelectedText()), "two");
}

TEST_F(PanelInput, APanGestureNeitherZoomsNorSelects) {
  Show(kLinks);
  P->GestureInput(kPan, Qt::GestureStarted, QPointF(40, 48));
  // A factor of 3 is passed on purpose: a pan has to ignore it.
  P->GestureInput(kPan, Qt::GestureUpdated, QPointF(40, 10), 3);
  P->GestureInput(kPan, Qt::GestureFinished, QPointF(40, 10));
  EXPECT_EQ(P->ContentScale(), 1);
  EXPECT_EQ(P->Doc()->GetSelectedText(), u"");
  EXPECT_FALSE(P->ScrollLocked);
}

TEST_F(PanelInput, LeavingEndsLinkHover) {
  Show(kLinks);
  int enter = 0, exit = 0;
  P->OnURLEnter = [&](TElement*) { ++enter; };
  P->OnURLExit = [&](TElement*) { ++exit; };
  QTest::mouseMove(P->viewport(), QPoint(10, 10));
  EXPECT_EQ(enter, 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(P->viewport(), &leave);
  EXPECT_EQ(exit, 1);
}

TEST_F(PanelInput, AnElementTitleIsShownAsAHintWhileThePointerIsOverIt) {
  Show(
      u"<body style=\"margin:0\"><div title=\"Card of the goods\" style=\"height:50px\">"
      u"</div><div style=\"height:50px\"></div></body>");
  int enters = 0, exits = 0;
  P->OnElementEnter = [&](TElement*) { ++enters; };
  P->OnElementExit = [&](TElement*) { ++exits; };
  const auto move = [this](QPointF At) {
    QMouseEvent e(QEvent::MouseMove, At, P->viewport()->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(P->viewport(), &e);
  };
  // The first point is in the titled block (0 .. 50) and the later one at y 77 in the untitled
  // block below it.
  move(QPointF(13, 17));
  EXPECT_GT(enters, 0);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), u"Card of the goods"_qs);
  move(QPointF(13, 77));
  EXPECT_GT(exits, 0);
  // The hint fades out on Qt's own timer.
  for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(10);
  EXPECT_FALSE(QToolTip::isVisible());
}

// --- keys

TEST_F(PanelInput, KeysScrollAndCopy) {
  Show(kLinks);
  QWidget* w = P.get();
  // Keys are sent to the panel itself, unlike the mouse events, which go to its viewport.
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(P->OffsetY, 10);
  QTest::keyClick(w, Qt::Key_PageDown);
  // A page is the full view height: 10 + 300. Home without Ctrl then leaves the vertical offset
  // alone.
  EXPECT_EQ(P->OffsetY, 310);
  QTest::keyClick(w, Qt::Key_Home);
  EXPECT_EQ(P->OffsetY, 310);
  QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(P->OffsetY, 0);
  QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(P->OffsetY, P->ScaledDocumentHeight() - 300);

  // The selection is made once for all cases, so a key that copies must leave it in place.
  P->Doc()->Selection.SelectAll();
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool Copies;
  };
  const TCase cases[] = {{Qt::Key_C, Qt::ControlModifier, true},
                         {Qt::Key_Insert, Qt::ControlModifier, true},
                         {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false},
                         {Qt::Key_C, {}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Key));
    // Emptied before each key, so that a copy made by an earlier case cannot pass for this one's.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(w, c.Key, c.Mods);
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(m && m->hasHtml(), c.Copies);
    EXPECT_EQ(m && m->hasText(), c.Copies);
    if (c.Copies) {
      EXPECT_TRUE(m->text().contains(u"one two three"_qs));
    }
  }
}

}  // namespace
}  // namespace ht
