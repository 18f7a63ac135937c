// The docked context toolbar (made at the first caret move, its items, mouse
// routing, the band above an on-screen keyboard, new HTML freeing it, the
// painted band), the format painter and the horizontal rule.
#include <QTest>

#include "core/base/str_utils.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_images.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_para.h"
#include "editor/items/edit_items_util.h"
#include "editor_fixture.h"
#include "test_util.h"

namespace httest {
namespace {

using namespace ht;

// Tests of the toolbar docked at the bottom of the view. SetUp turns the toolbar option on before
// any test loads text, because the toolbar is made when the caret is placed, which Load does at
// the "|" of its HTML.
struct Docked : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    // The options are read, extended and written back, so whatever the base fixture switched on
    // stays on.
    THtEditorOptions o = Ed->Options();
    o.include(THtEditorOption::eoContextToolbar);
    Ed->SetOptions(o);
    // The width matters: at 1200 the alignment buttons stand one by one, while at 700 they fold
    // into a single button.
    Ed->resize(1200, 500);
    Ed->show();
    Ed->setFocus();
    QCoreApplication::processEvents();
  }
  QPoint PointAt(TElement* E, int32_t Index) {
    Ed->CarettoElement(E, Index, true, false);
    const float s = Ed->Doc()->Surface().ScaleFactor();
    const QPoint p(int((Ed->Caret.X + 1) * s), int((Ed->Caret.Y + 4) * s));
    return p;
  }
};

TEST_F(Docked, TheFirstCaretMoveMakesTheDefaultItems) {
  Load("<p>hel|lo</p>");
  ASSERT_TRUE(Ed->ContextToolbar);
  const std::vector<CHtEditContextItem> classes = DefaultContextToolbarItems();
  EXPECT_EQ(classes.size(), 34u);
  EXPECT_EQ(classes.front(), THtEditContexBold::Class());
  EXPECT_EQ(classes.back(), THtEditContextAddImage::Class());
  // A fatal check, because the loop below indexes the panel by the length of the class list and
  // must not run past its end.
  ASSERT_EQ(Ed->ContextToolbar->Count(), int32_t(classes.size()));
  for (size_t i = 0; i < classes.size(); ++i)
    EXPECT_EQ(Ed->ContextToolbar->GetItem(int32_t(i))->ClassType(), classes[i]) << i;
  EXPECT_TRUE(Ed->ContextToolbar->AllowCollapse);
  EXPECT_GT(Ed->ContextToolbarHeight(), 0);
  // The band ends exactly at the lower edge of the view: in a view 500 high, a band 40 high starts
  // at 460.
  EXPECT_EQ(Ed->ContextToolbarTop(), Ed->viewport()->height() - Ed->ContextToolbarHeight());
  // The toolbar document shows the bold button.
  THtDocument* td = Ed->ContextToolbar->Document();
  ASSERT_TRUE(td);
  bool bold = false;
  // NextElement walks the whole tree in document order and returns null at its end, so the button
  // is found however deeply it is nested.
  for (TElement* e = td; e; e = e->NextElement()) bold = bold || e->GetAttribute(u"id") == u"bold";
  EXPECT_TRUE(bold);
}

TEST_F(Docked, AHostFillsItsOwnToolbar) {
  // Setting HTML frees any toolbar there already is. The handler below is thus in place before the
  // next toolbar is made, which happens when Load sets the caret.
  Ed->SetHTML(u"<p>x</p>");
  Ed->OnCreateContextToolbar = [](THtmlEditor*, THtEditContextPanel& T) {
    T.Add(THtEditContextItalic::Class()).Add(THtEditContexBold::Class());
  };
  Load("<p>hel|lo</p>");
  ASSERT_TRUE(Ed->ContextToolbar);
  // Only the host's two items are there, so a handler replaces the default list and does not add
  // to it.
  EXPECT_EQ(Ed->ContextToolbar->Count(), 2);
}

TEST_F(Docked, NewHtmlFreesTheToolbarUntilTheCaretMoves) {
  Load("<p>hel|lo</p>");
  ASSERT_TRUE(Ed->ContextToolbar);
  // The focus is given up first, and the toolbar then stays away after SetHTML until
  // CarettoElement places the caret explicitly.
  Ed->clearFocus();
  Ed->SetHTML(u"<p>other</p>");
  EXPECT_FALSE(Ed->ContextToolbar);
  Ed->CarettoElement(TextOf("other"), 2, true, false);
  EXPECT_TRUE(Ed->ContextToolbar);
}

TEST_F(Docked, TheBandSitsAboveAnOnScreenKeyboard) {
  Load("<p>hel|lo</p>");
  const int32_t top = Ed->ContextToolbarTop();
  // The offset lifts the band by its own amount: a top of 460 becomes 260. The hit test has to
  // follow, so a point 2 below the new top is inside and one 2 above it is outside.
  Ed->VirtualKeyboardOffset = 200;
  EXPECT_EQ(Ed->ContextToolbarTop(), top - 200);
  EXPECT_TRUE(Ed->InContextToolbar(5, top - 200 + 2));
  EXPECT_FALSE(Ed->InContextToolbar(5, top - 200 - 2));
}

TEST_F(Docked, AClickInTheBandKeepsTheCaretAndReachesTheItem) {
  std::string lines;
  // Enough paragraphs to fill the view down to the band, so that the last click, just above it,
  // lands in a paragraph other than the first.
  for (int i = 0; i < 40; ++i) lines += "<p>line" + std::to_string(i) + "</p>";
  Load("<p>he|llo</p>" + lines);
  TElement* first = Ed->Current();
  const int32_t caret = Ed->Caret.CurrentChar;
  const int32_t top = Ed->ContextToolbarTop();
  // The bold button of the band, at its place in the toolbar document.
  TElement* bold = nullptr;
  for (TElement* e = Ed->ContextToolbar->Document(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"bold") bold = e;
  ASSERT_TRUE(bold);
  // The button's page position counts from the toolbar document's own origin. The band starts at
  // the left edge of the view, so only y needs the band's top added: a button at (40, 6) with the
  // top at 460 is clicked at (45, 471).
  const QPoint at(int(bold->PageX() + 5), top + int(bold->PageY() + 5));
  const int32_t undo = Ed->History->Count();
  QTest::mouseMove(Ed->viewport(), at);
  EXPECT_TRUE(Ed->MouseInContextToolbar());
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Element and character are both compared, since a click passed on to the text would have moved
  // the caret to the line hidden beneath the band.
  EXPECT_EQ(Ed->Current(), first);
  EXPECT_EQ(Ed->Caret.CurrentChar, caret);
  // The click reached the bold button: the word is bold.
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  EXPECT_NE(BodyHtml().find("<b>hello</b>"), std::string::npos) << BodyHtml().substr(0, 80);
  // Just above the band the click goes to the text.
  const QPoint above(20, top - 3);
  QTest::mouseMove(Ed->viewport(), above);
  EXPECT_FALSE(Ed->MouseInContextToolbar());
  QTest::mouseClick(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, above);
  EXPECT_NE(Ed->Current(), first);
}

TEST_F(Docked, TheToolbarHtmlIsReplacedOnlyWhenItChanges) {
  Load("<p>hel|lo wor</p>");
  THtDocument* td = Ed->ContextToolbar->Document();
  Ed->CarettoElement(TextOf("hello wor"), 3, true, false);
  // The same document address after a move within equally formatted text shows that the toolbar
  // was not loaded again.
  EXPECT_EQ(Ed->ContextToolbar->Document(), td);
}

TEST_F(Docked, TheBandChangesOnlyWhenAnItemDoes) {
  Load("<p>hel|lo</p><p><b>bold</b></p><p style=\"line-height: 1.5\">wide</p>");
  THtEditContextPanel& tb = *Ed->ContextToolbar;
  // This element pointer is used until the end of the test. That works only because the toolbar
  // document is changed in place and never rebuilt here.
  TElement* bold = FindById(tb.Document(), u"bold");
  ASSERT_TRUE(bold);
  // Loading has already built the band, so both counters are compared with their values from here
  // and not with zero.
  const int32_t builds = Ed->ContextToolbarBuilds(), restyles = tb.Restyles();
  // Typing changes no item: the band is neither built anew nor restyled.
  QTest::keyClicks(Ed.get(), "abc");
  // Proves that the keys arrived; without it, unchanged counters would say nothing.
  EXPECT_NE(BodyHtml().find("helabclo"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Ed->ContextToolbarBuilds(), builds);
  EXPECT_EQ(tb.Restyles(), restyles);
  // Into bold text: the bold button turns active, in the same document.
  Ed->CarettoElement(TextOf("bold"), 2, true, false);
  EXPECT_EQ(tb.Restyles(), restyles + 1);
  EXPECT_TRUE(bold->HasClass(u"active"));
  // A second move inside the same bold text changes no item, so the counter stays where the first
  // move left it.
  Ed->CarettoElement(TextOf("bold"), 3, true, false);
  EXPECT_EQ(tb.Restyles(), restyles + 1);
  // A wider line spacing shows on its button (1.5 is 1.25 times the normal 1.2).
  Ed->CarettoElement(TextOf("wide"), 2, true, false);
  // Two items change on this move, bold turning off and the spacing getting a new value, yet the
  // counter rises by one: a caret move restyles once, however many items differ.
  EXPECT_EQ(tb.Restyles(), restyles + 2);
  EXPECT_FALSE(bold->HasClass(u"active"));
  TElement* spacing = FindById(tb.Document(), u"lineheight");
  ASSERT_TRUE(spacing);
  EXPECT_EQ(StringToUtf8(Trim(spacing->GetInnerText())), "1.25");
  QTest::keyClicks(Ed.get(), "r");
  EXPECT_EQ(tb.Restyles(), restyles + 2);
  EXPECT_EQ(Ed->ContextToolbarBuilds(), builds);
  // After the changes in place the document must still fill the panel exactly.
  EXPECT_EQ(tb.Document()->DocumentHeight, tb.Height());
}

TEST_F(Docked, NarrowEditorsHideTheAlignmentButtons) {
  Load("<p>hel|lo</p>");
  // Asks the toolbar for its document on each call and keeps no pointer, so it also holds good
  // after a resize that changes the items.
  auto shown = [&](const char16_t* Id) {
    for (TElement* e = Ed->ContextToolbar->Document(); e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return true;
    return false;
  };
  EXPECT_TRUE(shown(u"center"));
  EXPECT_FALSE(shown(u"align"));
  Ed->resize(700, 500);
  // The resize has to be handled before the items are looked at again.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown(u"center"));
  EXPECT_TRUE(shown(u"bold"));
  // One button with the four in its submenu stands in for them.
  EXPECT_TRUE(shown(u"align"));
}

// The band as a person sees it: the same view with and without the toolbar
// differs in the band's rows only.
TEST_F(Docked, TheBandIsPaintedOverTheTextAtTheBottom) {
  // Installed fonts: the picture a person sees.
  MakeEditor(false);
  // The options, size and visibility from SetUp are set again, for the editor MakeEditor has just
  // made.
  THtEditorOptions o = Ed->Options();
  o.include(THtEditorOption::eoContextToolbar);
  Ed->SetOptions(o);
  Ed->resize(1200, 500);
  Ed->show();
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "<p>line of text " + std::to_string(i) + "</p>";
  Load("<p>he|llo</p>" + lines);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Ed.get(), 3000));
  Ed->activateWindow();
  Ed->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(Ed->Focused());
  const int32_t top = Ed->ContextToolbarTop(), h = Ed->ContextToolbarHeight();
  // Keeps the later comparison with half the height meaningful; a band of no height would pass it
  // too easily.
  ASSERT_GT(h, 10);
  const QImage with = Ed->viewport()->grab().toImage();
  with.save(QString::fromStdString(TempDir() + "band_shown.png"));
  // The same frame without the band: the toolbar hidden from painting.
  std::unique_ptr<THtEditContextPanel> keep = std::move(Ed->ContextToolbar);
  // Text that lay under the band has to be drawn for the second picture, so a full repaint is
  // requested.
  Ed->Doc()->ForceFullRepaint = true;
  const QImage without = Ed->viewport()->grab().toImage();
  without.save(QString::fromStdString(TempDir() + "band_hidden.png"));
  // The very same panel goes back, so the editor owns its toolbar again before the fixture is torn
  // down.
  Ed->ContextToolbar = std::move(keep);
  // When this variable names a directory, copies of both pictures are also written there;
  // otherwise they exist only in the temporary directory.
  if (const char* keepShots = std::getenv("HT_KEEP_SHOTS")) {
    with.save(QString::fromUtf8(keepShots) + "/band_shown.png");
    without.save(QString::fromUtf8(keepShots) + "/band_hidden.png");
  }
  // The loops below read both pictures with the bounds of the first, so the sizes must agree.
  ASSERT_EQ(with.size(), without.size());
  const double dpr = with.devicePixelRatio();
  int differing = 0, outside = 0;
  for (int y = 0; y < with.height(); ++y) {
    bool same = true;
    // A row is left at its first differing pixel, since only the number of differing rows counts.
    for (int x = 0; x < with.width() && same; ++x) same = with.pixel(x, y) == without.pixel(x, y);
    if (same) continue;
    ++differing;
    // The picture is in device pixels, the band's top and height in view units: at a ratio of 2,
    // row 920 is 460 in the view.
    const double cy = y / dpr;
    // One unit of tolerance on either side takes up rounding at the band's edges.
    if (cy < top - 1 || cy > top + h + 1) ++outside;
  }
  // Not every row of the band has to differ, because its background can match the page; more than
  // half must, which shows that it was painted.
  EXPECT_GT(differing, h / 2);
  EXPECT_EQ(outside, 0) << "band " << top << "+" << h;
}

// A prediction service for the overlay.
struct TPredict : IHtWordPrediction {
  String PredictWord(StringView, StringView Word) override {
    // The letters do not matter, only the length: one character gives an empty string, meaning no
    // prediction, and two or more always give the same word.
    return String(Word).size() >= 2 ? u"helicopter" : String();
  }
};

TEST_F(Docked, ATypedCharacterClearsAPredictionAndTabAcceptsIt) {
  HtWordPredictionService = std::make_shared<TPredict>();
  Ed->WantTabs = true;
  Load("<p>x h|</p>");
  QTest::keyClicks(Ed.get(), "e");
  // The tail is the prediction without what is already typed: "helicopter" less "he" leaves
  // "licopter".
  EXPECT_EQ(Ed->PredictedTail(), u"licopter");
  // Paints the view once while a prediction is pending; the picture itself is not used.
  Ed->viewport()->grab();
  QTest::keyClick(Ed.get(), Qt::Key_Tab);
  EXPECT_NE(BodyHtml().find("helicopter"), std::string::npos) << BodyHtml();
  Load("<p>x h|</p>");
  QTest::keyClicks(Ed.get(), "e");
  // With the service gone, typing "z" cannot bring a new prediction, so an empty tail means that
  // the old one was cleared.
  HtWordPredictionService.reset();
  QTest::keyClicks(Ed.get(), "z");
  EXPECT_TRUE(Ed->PredictedTail().empty());
}

// --- format painter

TEST_F(EditorFixture, TheFormatPainterAppliesToTheNextMouseSelection) {
  Ed->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Ed.get(), 3000));
  Load("<p><b>[bo|ld]</b> plain text</p>");
  // The document follows the pointer once it has been drawn.
  (void)Ed->viewport()->grab();
  QApplication::processEvents();
  Ed->GetFormatFromSelection();
  // The format is held by the editor and not by the selection, so it must outlive this.
  Doc().Selection.Clear();
  ASSERT_FALSE(Ed->FormatPainter().empty());
  TTextElement* t = TextOf(" plain text");
  const float s = Ed->Doc()->Surface().ScaleFactor();
  // The caret is set at 2 and 7 merely to measure the two ends of the drag; indexes count from 1,
  // so they enclose "plain". It then goes to 1, away from both, before the mouse is used.
  Ed->CarettoElement(t, 2, true, false);
  const QPoint a(int((Ed->Caret.X + 1) * s), int((Ed->Caret.Y + 4) * s));
  Ed->CarettoElement(t, 7, true, false);
  const QPoint z(int((Ed->Caret.X + 1) * s), int((Ed->Caret.Y + 4) * s));
  Ed->CarettoElement(t, 1, true, false);
  const int32_t undo = Ed->History->Count();
  QTest::mousePress(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, a);
  // A move in mid-drag: no button caused the event, but the left one is reported as held.
  QMouseEvent move(QEvent::MouseMove, QPointF(z), Ed->viewport()->mapToGlobal(QPointF(z)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Ed->viewport(), &move);
  QTest::mouseRelease(Ed->viewport(), Qt::LeftButton, Qt::NoModifier, z);
  EXPECT_NE(BodyHtml().find("font-weight:bold"), std::string::npos)
      << Marked() << " " << a.x() << "," << a.y() << " " << z.x() << "," << z.y();
  // The format is used up by one selection, and applying it is a single undo step that restores
  // the original markup.
  EXPECT_TRUE(Ed->FormatPainter().empty());
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p><b>bold</b> plain text</p>");
}

TEST_F(EditorFixture, FormatPainterButtonCaptures) {
  Load("<p><i>[it|al]</i> x</p>");
  // A panel standing on its own, not the docked one, with no parent item and the fixture's
  // configuration.
  THtEditContextPanel p(QtEditorRef(Ed.get()), nullptr, Config.get());
  p.Add(THtEditContexFormatPainter::Class());
  p.Show(10, 10, nullptr);
  for (TElement* e = p.Document(); e; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"formatpainter") {
      // The click goes straight to the panel, so this tests the item and not the mouse routing.
      p.OnElementClick(e, THtMouseButton::mbLeft, 0);
      break;
    }
  EXPECT_NE(StringToUtf8(Ed->FormatPainter()).find("font-style:italic;"), std::string::npos)
      << StringToUtf8(Ed->FormatPainter());
}

// --- horizontal rule

TEST_F(EditorFixture, AddHRAtTheCaret) {
  struct Case {
    const char* Html;
    const char* Want;
  };
  // Within a paragraph's text the rule splits the text. At the start of a paragraph it goes in
  // front of the paragraph, whereas at the start of a div it stays inside.
  const Case cases[] = {
      {"<p>ab|cd</p>", "<p>ab<hr/>cd</p>"},
      {"<p>|abcd</p>", "<hr/><p>abcd</p>"},
      {"<div>|ab</div>", "<div><hr/>ab</div>"},
  };
  for (const Case& c : cases) {
    Load(c.Html);
    const int32_t undo = Ed->History->Count();
    TElement* hr = Ed->AddHR();
    ASSERT_TRUE(hr) << c.Html;
    EXPECT_EQ(hr->Tag(), u"hr");
    EXPECT_EQ(BodyHtml(), c.Want) << c.Html;
    EXPECT_EQ(Ed->History->Count(), undo + 1);
    Ed->Undo();
  }
  // A schema that refuses the rule: nothing.
  Load("<p>ab|cd</p>");
  // The schema answers no for this one tag; AddHR then returns null and leaves the document alone.
  Ed->SchemaCanAddTag = [](THtNode*, StringView Tag) { return Tag != u"hr"; };
  EXPECT_FALSE(Ed->AddHR());
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
}

TEST_F(EditorFixture, ThreeHyphensAndEnterMakeARule) {
  Ed->show();
  Ed->setFocus();
  Load("<p>first</p><p>|</p>");
  QTest::keyClicks(Ed.get(), "---");
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  // One paragraph after the rule, holding the caret: the rule took the Enter.
  EXPECT_EQ(BodyHtml(), "<p>first</p><hr/><p>&nbsp;</p>");
  // The non-breaking space only keeps the empty paragraph open; the first typed character replaces
  // it.
  QTest::keyClicks(Ed.get(), "x");
  EXPECT_EQ(BodyHtml(), "<p>first</p><hr/><p>x</p>");
}

}  // namespace
}  // namespace httest
