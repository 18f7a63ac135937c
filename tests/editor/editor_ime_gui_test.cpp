// Input methods in the HTML editor: QInputMethodEvents sent to the off-screen
// widget compose into the element tree, the queries describe the caret's line,
// and the on-screen keyboard moves the content up.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <regex>

#include "editor/keys/ime_adapter.h"
#include "editor_fixture.h"
#include "layout/document/doc_selection.h"

namespace {

using namespace ht;
using httest::EditorFixture;

// One input-method event: "C:text" commits, "P:text" composes (cursor at
// its end), "R:from:len" replaces around the caret, "S:pos" moves the caret.
struct Step {
  QString Commit, Preedit;
  int From = 0, Length = 0, CaretTo = -1;
};

std::unique_ptr<QInputMethodEvent> Event(const Step& S) {
  QList<QInputMethodEvent::Attribute> attrs;
  if (!S.Preedit.isEmpty()) {
    QTextCharFormat f;
    f.setFontUnderline(true);
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, int(S.Preedit.size()),
                                          f);
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(S.Preedit.size()), 1);
  }
  if (S.CaretTo >= 0)
    attrs << QInputMethodEvent::Attribute(QInputMethodEvent::Selection, S.CaretTo, 0);
  auto e = std::make_unique<QInputMethodEvent>(S.Preedit, attrs);
  if (!S.Commit.isEmpty() || S.From || S.Length) e->setCommitString(S.Commit, S.From, S.Length);
  return e;
}

struct ImeFixture : EditorFixture {
  void Send(const Step& S) { QCoreApplication::sendEvent(Ed.get(), Event(S).get()); }
  QVariant Value(Qt::InputMethodQuery Q) {
    QInputMethodQueryEvent q(Q);
    QCoreApplication::sendEvent(Ed.get(), &q);
    return q.value(Q);
  }
  QString Query(Qt::InputMethodQuery Q) { return Value(Q).toString(); }
  QRect CaretRect() { return Value(Qt::ImCursorRectangle).toRect(); }
  int CursorQuery() {
    QInputMethodQueryEvent q(Qt::ImCursorPosition);
    QCoreApplication::sendEvent(Ed.get(), &q);
    return q.value(Qt::ImCursorPosition).toInt();
  }
};

TEST_F(ImeFixture, CompositionTable) {
  struct Case {
    const char* Name;
    const char* Html;
    std::vector<Step> Steps;
    const char* Want;
  } cases[] = {
      {"preedit then commit into an empty paragraph",
       "<p>|&nbsp;</p>",
       {{"", "にほ"}, {"日本", ""}},
       "<p>日本|</p>"},
      {"a commit inside a word rewrites only its run",
       "<p><b>one</b> tw|o <i>three</i></p>",
       {{"", "x"}, {"X", ""}},
       "<p><b>one</b> twX|o <i>three</i></p>"},
      {"deleting all of one element removes it",
       "<p>ab<b>cd|</b>ef</p>",
       {{"", "", -2, 2}},
       "<p>ab|ef</p>"},
      {"a line feed makes a paragraph", "<p>ab|cd</p>", {{"\n", ""}}, "<p>ab</p><p>|cd</p>"},
      {"text around a line feed stays", "<p>ab|cd</p>", {{"x\ny", ""}}, "<p>abx</p><p>y|cd</p>"},
      {"a caret-only change leaves the text", "<p>ab|cd</p>", {{"", "", 0, 0, 3}}, "<p>abc|d</p>"},
      {"a replacement before the caret", "<p>kan|ji</p>", {{"漢", "", -3, 3}}, "<p>漢|ji</p>"},
      {"a preedit replaced by the next one",
       "<p>a|b</p>",
       {{"", "k"}, {"", "ka"}, {"", "か"}, {"カ", ""}},
       "<p>aカ|b</p>"},
      {"a replacement takes a whole surrogate pair",
       "<p>a\xF0\x9F\x98\x80|b</p>",
       {{"x", "", -1, 1}},
       "<p>ax|b</p>"},
      {"nothing goes between the halves of a pair",
       "<p>a\xF0\x9F\x98\x80"
       "b|</p>",
       {{"x", "", -2, 1}},
       "<p>ax|b</p>"},
      {"an abandoned preedit goes", "<p>a|b</p>", {{"", "k"}, {"", ""}}, "<p>a|b</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    for (const Step& s : c.Steps) Send(s);
    EXPECT_EQ(Marked(), c.Want);
  }
}

// Qt's own editor under the same events ends with the same line and caret.
// One listed difference: a commit replacing text after the caret leaves the
// caret after the commit (as QLineEdit does), where QTextEdit leaves it before.
TEST_F(ImeFixture, SameLineAndCaretAsQTextEdit) {
  struct Case {
    const char* Text;  // "|" the caret
    std::vector<Step> Steps;
    int Cursor = -1;  // ours where it differs
  } cases[] = {
      {"|", {{"", "\xE3\x81\xAB"}, {"\xE6\x97\xA5\xE6\x9C\xAC", ""}}},
      {"one tw|o three", {{"", "x"}, {"X", ""}}},
      {"abcd|ef", {{"", "", -2, 2}}},
      {"kan|ji", {{"\xE6\xBC\xA2", "", -3, 3}}},
      {"a|b", {{"", "k"}, {"", "ka"}, {"K", ""}, {"", "z"}, {"", ""}}},
      {"ab|cd", {{"", "", 0, 0, 3}}},
      {"ab|cd", {{"x\ny", ""}}},
      {"ab|cd", {{"Q", "", 1, 1}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string text = c.Text;
    const size_t at = text.find('|');
    text.erase(at, 1);
    QTextEdit peer;
    peer.setPlainText(QString::fromStdString(text));
    QTextCursor cur(peer.document());
    cur.setPosition(int(QString::fromStdString(text.substr(0, at)).size()));
    peer.setTextCursor(cur);
    Load("<p>" + (text.empty() ? std::string("|&nbsp;") : std::string(c.Text)) + "</p>");
    for (const Step& s : c.Steps) {
      Send(s);
      QCoreApplication::sendEvent(&peer, Event(s).get());
    }
    const QTextCursor pc = peer.textCursor();
    EXPECT_EQ(Query(Qt::ImSurroundingText), pc.block().text());
    EXPECT_EQ(CursorQuery(), c.Cursor >= 0 ? c.Cursor : pc.positionInBlock());
  }
}

TEST_F(ImeFixture, PreeditStandsInTheDocumentAndOutOfTheQueries) {
  Load("<p>ab|cd</p>");
  Send({"", "xy"});
  EXPECT_EQ(Marked(), "<p>abxy|cd</p>");
  EXPECT_EQ(Query(Qt::ImSurroundingText), "abcd");
  EXPECT_EQ(CursorQuery(), 2);
  Send({"Z", ""});
  EXPECT_EQ(Marked(), "<p>abZ|cd</p>");
  EXPECT_EQ(Query(Qt::ImSurroundingText), "abZcd");
  EXPECT_EQ(CursorQuery(), 3);
}

TEST_F(ImeFixture, CompositionOverASelectionIsOneUndoStep) {
  Load("<p>a[bc]|d</p>");
  Send({"", "x"});
  Send({"", "xy"});
  Send({"XY", ""});
  EXPECT_EQ(Marked(), "<p>aXY|d</p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>abcd</p>");
}

TEST_F(ImeFixture, CompositionsInOneRunAreOneUndoStep) {
  Load("<p>ab|</p>");
  const int32_t before = Ed->History->Count();
  Send({"", "k"});
  Send({"", "ka"});
  Send({"か", ""});
  EXPECT_EQ(Ed->History->Count(), before + 1);
  // The next composition in the same run joins the step, as typed keys do.
  Send({"", "n"});
  Send({"ん", ""});
  EXPECT_EQ(Ed->History->Count(), before + 1);
  EXPECT_EQ(BodyHtml(), "<p>abかん</p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
}

TEST_F(ImeFixture, QueriesDescribeTheCaretsLine) {
  struct Case {
    const char* Html;
    const char* Text;
    int Cursor;
  } cases[] = {
      {"<p>one</p><p>tw|o</p>", "two", 2}, {"<p>a<br>b|c<br>d</p>", "bc", 1},
      {"<p>|&nbsp;</p>", "", 0},           {"<p><b>x</b>y|z</p>", "xyz", 2},
      {"<p>a[b]|c</p>", "abc", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), c.Text);
    EXPECT_EQ(CursorQuery(), c.Cursor);
  }
}

// With a selection the anchor is its other end (the line's edge when that
// lies off the line), and the selected text is read from the line as the
// positions count it, under text-transform too ("ß" upper-cased is "SS").
TEST_F(ImeFixture, AnchorAndSelectionOnTheLine) {
  const std::string up = "<p style=\"text-transform: uppercase\">";
  struct Case {
    std::string Html;
    int Cursor, Anchor;
    const char* Selected;
  } cases[] = {
      {"<p>a[b]|c</p>", 2, 1, "b"},
      {"<p>a|bc</p>", 1, 1, ""},
      {up + "a[\xC3\x9F]|b</p>", 2, 1, "\xC3\x9F"},
      {up + "[stra\xC3\x9F]|e</p>", 5, 0, "stra\xC3\x9F"},
      {up + "x<b>[\xC3\x9F</b>y]|z</p>", 3, 1, "\xC3\x9Fy"},
      {"<p>o[ne</p><p>tw]|o</p>", 2, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    EXPECT_EQ(CursorQuery(), c.Cursor);
    EXPECT_EQ(Value(Qt::ImAnchorPosition).toInt(), c.Anchor);
    if (c.Selected) EXPECT_EQ(Query(Qt::ImCurrentSelection).toStdString(), c.Selected);
  }
  // The caret at the selection's start: the anchor is its end.
  Load("<p>a|[bc]d</p>");
  ASSERT_FALSE(Doc().Selection.Empty());
  EXPECT_EQ(CursorQuery(), 1);
  EXPECT_EQ(Value(Qt::ImAnchorPosition).toInt(), 3);
  EXPECT_EQ(Query(Qt::ImCurrentSelection).toStdString(), "bc");
}

TEST_F(ImeFixture, ReadOnlyTakesNoComposition) {
  Load("<p>ab|</p>");
  Ed->SetReadOnly(true);
  Send({"x", ""});
  EXPECT_EQ(BodyHtml(), "<p>ab</p>");
}

TEST_F(ImeFixture, NormalizeAndEntryAt) {
  EXPECT_EQ(THtIMEAdapter::NormalizeIMEText(u"\u00A0"), u"");
  EXPECT_EQ(THtIMEAdapter::NormalizeIMEText(u"a\u00A0b\nc"), u"a b c");
  THtIMEAdapter a(*Ed);
  EXPECT_EQ(a.EntryAt(1), -1);
  a.TextAttrs = {{1, 2, nullptr}, {3, 2, nullptr}};
  EXPECT_EQ(a.EntryAt(1), 0);
  EXPECT_EQ(a.EntryAt(3), 0);  // a boundary belongs to the earlier entry
  EXPECT_EQ(a.EntryAt(4), 1);
  EXPECT_EQ(a.EntryAt(9), 1);
}

TEST_F(ImeFixture, PreeditIsUnderlined) {
  MakeEditor(false);
  Ed->show();
  Ed->activateWindow();
  Ed->setFocus();
  QApplication::processEvents();
  Load("<p>ab|</p>");
  Send({"", "wwww"});
  ASSERT_TRUE(Ed->FImeAdapter->Composing());
  const QImage with = Ed->viewport()->grab().toImage();
  Send({"wwww", ""});
  const QImage without = Ed->viewport()->grab().toImage();
  // The composed text's underline is the difference: dark pixels below the text.
  const QRect caret = CaretRect();
  int dark = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < caret.x(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y) && qGray(with.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 10);
}

// Under text-transform the underline covers what the composed letters became
// ("ßß" upper-cased is "SSSS"): it reaches the caret after the preedit.
TEST_F(ImeFixture, PreeditIsUnderlinedWholeUnderLengthChangingTransform) {
  MakeEditor(false);
  Ed->show();
  Ed->activateWindow();
  Ed->setFocus();
  QApplication::processEvents();
  Load("<p style=\"text-transform: uppercase\">ab|</p>");
  const int start = CaretRect().x();
  Send({"", "\u00DF\u00DF"});
  ASSERT_TRUE(Ed->FImeAdapter->Composing());
  const int end = CaretRect().x();
  ASSERT_GT(end, start + 8);
  const QImage with = Ed->viewport()->grab().toImage();
  Send({"\u00DF\u00DF", ""});
  const QImage without = Ed->viewport()->grab().toImage();
  const double dpr = with.devicePixelRatio();
  int left = with.width(), right = -1;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y) && qGray(with.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no underline";
  EXPECT_LE(std::abs(left / dpr - start), 2);
  EXPECT_LE(std::abs(right / dpr - end), 2);
}

TEST_F(ImeFixture, KeyboardOverTheCaretLiftsTheContent) {
  Ed->show();
  Ed->activateWindow();
  Ed->setFocus();
  QApplication::processEvents();
  std::string html;
  for (int i = 0; i < 60; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  html += "<p>last|</p>";
  Load(html);
  Ed->CaretEnd();
  Ed->UpdateCaret();
  QApplication::processEvents();
  const int caretY = CaretRect().y();
  ASSERT_GT(caretY, 300);
  // A keyboard over the lower half of the control.
  const QPoint origin = Ed->mapToGlobal(QPoint(0, 0));
  Ed->VKStateChanged(true, QRect(origin.x(), origin.y() + 300, 800, 300));
  EXPECT_EQ(Ed->VirtualKeyboardOffset, 300);
  QApplication::processEvents();
  EXPECT_LT(CaretRect().bottom(), 300);
  Ed->VKStateChanged(false, QRect());
  EXPECT_EQ(Ed->VirtualKeyboardOffset, 0);
}

TEST_F(ImeFixture, KeyboardIsIgnoredWithoutFocus) {
  Load("<p>a|</p>");
  Ed->VKStateChanged(true, QRect(0, 300, 800, 300));
  EXPECT_EQ(Ed->VirtualKeyboardOffset, 0);
}

// Every mark's title as "T" (they carry the time of the change).
std::string Untimed(const std::string& Html) {
  return std::regex_replace(Html, std::regex("title=\"[^\"]*\""), "title=\"T\"");
}

// Composed text under track changes is marked as added as typed text is, and
// text the input method replaces is marked deleted; a format chosen at the
// caret goes to the composed text alone.
TEST_F(ImeFixture, TrackedAndFormattedCompositionTable) {
  const std::string ann = "title=\"&lt;b&gt;Ann&lt;/b&gt; 1/2/2026 10:00:00\"";
  const std::string bob = "title=\"&lt;b&gt;Bob&lt;/b&gt; 1/2/2026 10:00:00\"";
  struct Case {
    const char* Name;
    std::string Html;
    std::vector<Step> Steps;
    const char* Want;
    bool Track = true;
    std::function<void(THtmlEditor&)> Before = nullptr;
  } cases[] = {
      {"composed inside a word",
       "<p>ab|cd</p>",
       {{"", "にほ"}, {"日本", ""}},
       "<p>ab<span class=\"_added\" title=\"T\">日本|</span>cd</p>"},
      {"composed into an empty paragraph",
       "<p>|&nbsp;</p>",
       {{"", "に"}, {"日", ""}},
       "<p><span class=\"_added\" title=\"T\">日|</span></p>"},
      {"composed at the end of the author's mark",
       "<p>a<span class=\"_added\" " + ann + ">b|</span>c</p>",
       {{"", "x"}, {"X", ""}},
       "<p>a<span class=\"_added\" title=\"T\">bX|</span>c</p>"},
      {"composed just after the author's mark",
       "<p>a<span class=\"_added\" " + ann + ">b</span>|c</p>",
       {{"X", ""}},
       "<p>a<span class=\"_added\" title=\"T\">bX|</span>c</p>"},
      {"another author's mark is not joined",
       "<p>a<span class=\"_added\" " + bob + ">b</span>|c</p>",
       {{"X", ""}},
       "<p>a<span class=\"_added\" title=\"T\">b</span><span class=\"_added\" "
       "title=\"T\">X|</span>c</p>"},
      {"replaced text is marked deleted",
       "<p>kan|ji</p>",
       {{"漢", "", -3, 3}},
       "<p><span class=\"_deleted\" title=\"T\">kan</span><span class=\"_added\" "
       "title=\"T\">漢|</span>ji</p>"},
      {"a replacement inside added text removes it",
       "<p><span class=\"_added\" " + ann + ">kan|</span>ji</p>",
       {{"漢", "", -3, 3}},
       "<p><span class=\"_added\" title=\"T\">漢|</span>ji</p>"},
      {"an abandoned preedit leaves no mark", "<p>a|b</p>", {{"", "k"}, {"", ""}}, "<p>a|b</p>"},
      {"a pending bold takes the composed text",
       "<p>ab|cd</p>",
       {{"", "x"}, {"", "xy"}, {"XY", ""}},
       "<p>ab<b>XY|</b>cd</p>",
       false,
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"a pending italic and track changes",
       "<p>ab|cd</p>",
       {{"X", ""}},
       "<p>ab<span class=\"_added\" title=\"T\"><i>X|</i></span>cd</p>",
       true,
       [](THtmlEditor& e) { e.TextStyle.fItalic = true; }},
      {"a pending bold at a run's end",
       "<p>ab|</p>",
       {{"", "x"}, {"X", ""}},
       "<p>ab<b>X|</b></p>",
       false,
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Ed->TrackChanges = c.Track;
    Ed->Author = u"Ann";
    Load(c.Html);
    if (c.Before) c.Before(*Ed);
    for (const Step& s : c.Steps) Send(s);
    EXPECT_EQ(Untimed(Marked()), c.Want);
    // The composition is one step back.
    std::string plain = c.Html;
    plain.erase(plain.find('|'), 1);
    Ed->Undo();
    EXPECT_EQ(Untimed(BodyHtml()), Untimed(plain));
  }
}

// A template expression on the line is shown, not rewritten: text composed
// beside it goes into the run at the caret.
TEST_F(ImeFixture, TemplateExpressionsOnTheLineStay) {
  Load("<p>ab |<xtemplate>{{order}}</xtemplate> cd</p>");
  Send({"", "x"});
  Send({"X", ""});
  EXPECT_EQ(BodyHtml(), "<p>ab X<xtemplate>{{order}}</xtemplate> cd</p>");
  // A replacement reaching into the expression leaves it as it is.
  Send({"", "", 0, 3});
  EXPECT_NE(BodyHtml().find("<xtemplate>{{order}}</xtemplate>"), std::string::npos) << BodyHtml();
}

// The marks a composition writes carry the author and time typing writes and
// are listed by the change report.
TEST_F(ImeFixture, TrackedCompositionIsReported) {
  Ed->TrackChanges = true;
  Ed->Author = u"<i>";
  Load("<p>ab|cd</p>");
  Send({"", "に"});
  Send({"日本", ""});
  const std::string report = StringToUtf8(Ed->ChangesReport());
  const std::regex shape(
      "<body><a href=\"#\" class=\"added\" pos=\"2\"><span class=\"author\"><b>&lt;i&gt;</b> [^<]+"
      "</span><br><i class=\"fa fa-pencil-square-o\"></i> <span "
      "class=\"content\">日本</span></a></body>");
  EXPECT_TRUE(std::regex_match(report, shape)) << report;
  // The composed text reads on as the input method sees it.
  EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), "ab日本cd");
  EXPECT_EQ(CursorQuery(), 4);
  // A deletion stays on the line for review, out of the input method's text.
  Load("<p>kan|ji</p>");
  Send({"漢", "", -3, 3});
  EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), "漢ji");
  EXPECT_EQ(CursorQuery(), 1);
  Send({"", "k"});
  Send({"字", ""});
  EXPECT_EQ(Untimed(Marked()),
            "<p><span class=\"_deleted\" title=\"T\">kan</span><span class=\"_added\" "
            "title=\"T\">漢字|</span>ji</p>");
}

// Under text-transform a letter may be laid out as several ("ß" upper-cased is
// "SS", "ﬁ" is "FI") while the caret counts in the laid-out text: what the
// input method composes lands in the content where the caret stands, and the
// caret and its rectangle end where they would stand on that text loaded
// afresh. A plain run is the control.
TEST_F(ImeFixture, CompositionUnderLengthChangingTransform) {
  const std::string up = "<p style=\"text-transform: uppercase\">";
  const auto html = httest::WithLigatureEntity;
  struct Case {
    const char* Name;
    std::string Html;
    std::vector<Step> Steps;
    std::string Want;
    std::function<void(THtmlEditor&)> Before = nullptr;
  } cases[] = {
      {"preedit then commit after the run",
       up + "straße|</p>",
       {{"", "x"}, {"X", ""}},
       up + "straßeX|</p>"},
      {"preedit then commit after the letter",
       up + "straß|e</p>",
       {{"", "k"}, {"", "ky"}, {"Q", ""}},
       up + "straßQ|e</p>"},
      {"a preedit before the letter", up + "stra|ße</p>", {{"", "xy"}}, up + "straxy|ße</p>"},
      {"a commit after a ligature",
       up + "\xEF\xAC\x81|x</p>",
       {{"", "q"}, {"Q", ""}},
       up + "\xEF\xAC\x81Q|x</p>"},
      {"a commit between two", up + "aß|b</p>", {{"", "z"}, {"Z", ""}}, up + "aßZ|b</p>"},
      {"a replacement takes the letter as written",
       up + "straß|e</p>",
       {{"s", "", -1, 1}},
       up + "stras|e</p>"},
      {"a replacement over the end of the run", up + "aß|b</p>", {{"Y", "", -2, 3}}, up + "Y|</p>"},
      {"an abandoned preedit", up + "straß|e</p>", {{"", "k"}, {"", ""}}, up + "straß|e</p>"},
      {"a pending bold splits where the caret stands",
       up + "straß|e</p>",
       {{"", "x"}, {"X", ""}},
       up + "straß<b>X|</b>e</p>",
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"a replacement into a new run",
       up + "straß|e</p>",
       {{"X", "", -1, 1}},
       up + "stra<b>X|</b>e</p>",
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"a pending bold after the run",
       up + "aßb|</p>",
       {{"", "x"}, {"X", ""}},
       up + "aßb<b>X|</b></p>",
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"a replacement at the end into a new run",
       up + "straße|</p>",
       {{"X", "", -1, 1}},
       up + "straß<b>X|</b></p>",
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"a replacement after two",
       up + "ßßab|</p>",
       {{"X", "", -2, 1}},
       up + "ßß<b>X|</b>b</p>",
       [](THtmlEditor& e) { e.TextStyle.fBold = true; }},
      {"the control: no transform", "<p>straß|e</p>", {{"", "k"}, {"Q", ""}}, "<p>straßQ|e</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    Load(c.Html);
    if (c.Before) c.Before(*Ed);
    for (const Step& s : c.Steps) Send(s);
    EXPECT_EQ(Marked(), html(c.Want));
    const QRect rect = CaretRect();
    const std::string surrounding = Query(Qt::ImSurroundingText).toStdString();
    const int cursor = CursorQuery();
    // The same text loaded with the caret there: the same caret, rectangle
    // and queries.
    const bool composing = Ed->FImeAdapter->Composing();
    MakeEditor(true);
    Load(c.Want);
    EXPECT_EQ(CaretRect(), rect);
    if (!composing) {
      EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), surrounding);
      EXPECT_EQ(CursorQuery(), cursor);
    }
  }
}

// While composing, the queries leave the preedit out and count in the
// content: the caret before the preedit under the transform.
TEST_F(ImeFixture, QueriesWhileComposingUnderLengthChangingTransform) {
  Load("<p style=\"text-transform: uppercase\">straß|e</p>");
  Send({"", "xy"});
  EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), "straße");
  EXPECT_EQ(CursorQuery(), 5);
  Send({"XY", ""});
  EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), "straßXYe");
  EXPECT_EQ(CursorQuery(), 7);
}

// What the input method and the editor read at each caret place over a run
// whose transform changes its length (and a plain word): the character after
// the caret and the line around it, counted in the content.
TEST_F(ImeFixture, ReadersAtTheCaretUnderLengthChangingTransform) {
  const std::string up = "<p style=\"text-transform: uppercase\">";
  for (const char* word : {"stra\xC3\x9F"
                           "e",
                           "\xEF\xAC\x81x",
                           "a\xC3\x9F"
                           "b",
                           "word"}) {
    const String w = Utf8ToString(word);
    for (const bool transformed : {true, false}) {
      for (size_t k = 0; k <= w.size(); ++k) {
        const std::string head = StringToUtf8(w.substr(0, k)), tail = StringToUtf8(w.substr(k));
        SCOPED_TRACE(head + "|" + tail + (transformed ? " uppercase" : " plain"));
        Load((transformed ? up : "<p>") + head + "|" + tail + "</p>");
        EXPECT_EQ(Ed->CharAtCursor(), k < w.size() ? w[k] : u' ');
        // The word as written (spelling suggestions, word prediction).
        EXPECT_EQ(Ed->WordAtCursor(), w);
        EXPECT_EQ(Query(Qt::ImSurroundingText).toStdString(), word);
        EXPECT_EQ(CursorQuery(), int(k));
        EXPECT_EQ(Value(Qt::ImAnchorPosition).toInt(), int(k));
        EXPECT_EQ(Query(Qt::ImTextBeforeCursor).toStdString(), head);
        EXPECT_EQ(Query(Qt::ImTextAfterCursor).toStdString(), tail);
        // Selecting the word at the caret takes its letters whole (after the
        // last letter nothing is selected, as on a plain word).
        Ed->SelectWordAtCursor();
        const TDocSelection& sel = Doc().Selection;
        if (k < w.size()) {
          ASSERT_FALSE(sel.Empty());
          auto* t = static_cast<TTextElement*>(sel.RealStartElement());
          EXPECT_EQ(t->ContentPos(sel.RealStartPos()), 1);
          EXPECT_EQ(t->ContentPos(sel.RealEndPos()), int(w.size()) + 1);
        } else {
          EXPECT_TRUE(sel.Empty());
        }
      }
    }
  }
}

}  // namespace
