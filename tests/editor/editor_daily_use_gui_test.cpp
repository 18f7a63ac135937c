// The editor as a daily user of rich-text editors uses it: the clipboard keys
// without a clipboard, a view scrolled past text that got shorter, typing over
// a whole paragraph, the only item of a list, pasted plain text of any line
// ends, bold switched off while typing, a table from a new list item, pasted
// pictures, pasted style blocks and the caret after a pasted paragraph.
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QtTest/QTest>
#include <cmath>
#include <string>
#include <vector>

#include "clipboard_fixture.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/system/clipboard.h"
#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "test_util.h"

namespace {

using ht::String;
using ht::StringToUtf8;
using ht::Utf8ToString;
using httest::EditorFixture;
using httest::MemoryClipboardFixture;

std::string U8(ht::StringView S) {
  return StringToUtf8(S);
}

// Typed text, one key press a character (any script).
void Type(QWidget* W, const QString& Text) {
  for (QChar c : Text) {
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(W, &e);
  }
}

// Without a clipboard the clipboard keys do nothing: no exception leaves the
// key handler (it would end the program) and Ctrl+X deletes nothing it could
// not keep.
TEST_F(EditorFixture, ClipboardKeysWithoutAClipboardAreRefused) {
  ht::THtClipboard::SetBackend(nullptr);
  Load("<p>[some text]|</p>");
  const std::string before = BodyHtml();
  for (Qt::Key k : {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Insert}) {
    SCOPED_TRACE(int(k));
    EXPECT_NO_THROW(QTest::keyClick(Ed.get(), k, Qt::ControlModifier));
    EXPECT_EQ(BodyHtml(), before);
  }
  EXPECT_NO_THROW(QTest::keyClick(Ed.get(), Qt::Key_Insert, Qt::ShiftModifier));
  EXPECT_NO_THROW(QTest::keyClick(Ed.get(), Qt::Key_Delete, Qt::ShiftModifier));
  EXPECT_EQ(BodyHtml(), before);
  // Typing goes on as before.
  QTest::keyClicks(Ed.get(), "z");
  EXPECT_EQ(Marked(), "<p>z|</p>");
}

// Text that gets shorter while the view is scrolled down: the offset comes
// back into the text and the view shows it (it stayed blank before).
TEST_F(EditorFixture, ShorterTextLeavesNoOffsetPastItsEnd) {
  std::string html;
  for (int i = 0; i < 80; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  MakeEditor(false);  // drawn by the Qt canvas, as on the screen
  Load(html + "<p>end|</p>");
  Ed->show();
  QApplication::processEvents();
  Ed->CaretEnd();
  QApplication::processEvents();
  ASSERT_GT(Ed->OffsetY, 500.0f);
  const auto shownText = [&] {
    QImage shot = Ed->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
  };
  // Select all and Delete; then the undo of a long paste.
  QTest::keyClick(Ed.get(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Ed.get(), Qt::Key_Delete);
  QTest::keyClicks(Ed.get(), "short");
  QApplication::processEvents();
  EXPECT_EQ(Ed->OffsetY, 0.0f);
  EXPECT_EQ(Ed->verticalScrollBar()->value(), 0);
  EXPECT_GT(shownText(), 20);
  Ed->AddHTMLAtCursor(Utf8ToString(html));
  QApplication::processEvents();
  Ed->CaretEnd();
  QApplication::processEvents();
  ASSERT_GT(Ed->OffsetY, 500.0f);
  Ed->Undo();
  QApplication::processEvents();
  EXPECT_LE(Ed->OffsetY, float(Ed->verticalScrollBar()->maximum()));
  EXPECT_GT(shownText(), 20);
  EXPECT_EQ(U8(Body()->GetInnerText()).find("short"), 0u) << BodyHtml();
  Ed->hide();
}

// A whole paragraph selected with Shift+Home or Shift+End and typed over: the
// text replaces the selection in its own paragraph; Delete leaves the
// paragraph empty with the caret in it.
TEST_F(EditorFixture, TypingOverAWholeParagraphStaysInIt) {
  const struct {
    const char* Html;
    Qt::Key Select;
    const char* Typed;
    const char* Expected;
  } cases[] = {
      {"<p>one</p><p>two|</p><p>three</p>", Qt::Key_Home, "X", "<p>one</p><p>X|</p><p>three</p>"},
      {"<p>one</p><p>|two</p><p>three</p>", Qt::Key_End, "X", "<p>one</p><p>X|</p><p>three</p>"},
      {"<p>one</p><p>two</p><p>three|</p>", Qt::Key_Home, "XY", "<p>one</p><p>two</p><p>XY|</p>"},
      {"<p>one|</p><p>two</p>", Qt::Key_Home, "\xD0\xB6", "<p>\xD0\xB6|</p><p>two</p>"},
      {"<p>one</p><p>two|</p><p>three</p>", Qt::Key_Home, "",
       "<p>one</p><p>|&nbsp;</p><p>three</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Load(c.Html);
    QTest::keyClick(Ed.get(), c.Select, Qt::ShiftModifier);
    httest::ReleaseKeyboardModifiers();
    if (*c.Typed)
      Type(Ed.get(), QString::fromUtf8(c.Typed));
    else
      QTest::keyClick(Ed.get(), Qt::Key_Delete);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

// The only item of a list deleted: the list goes with it; one item of two
// leaves the list with the other.
TEST_F(EditorFixture, DeletingTheOnlyListItemRemovesTheList) {
  const struct {
    const char* Html;
    const char* Expected;
  } cases[] = {
      {"<p>a</p><ul><li>[item]|</li></ul><p>b</p>", "<p>a</p><p>b</p>"},
      {"<p>a</p><ol><li>[item]|</li></ol><p>b</p>", "<p>a</p><p>b</p>"},
      {"<p>a</p><ul><li>[item]|</li><li>two</li></ul>", "<p>a</p><ul><li>two</li></ul>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Load(c.Html);
    const std::string before = BodyHtml();
    QTest::keyClick(Ed.get(), Qt::Key_Delete);
    EXPECT_EQ(BodyHtml(), c.Expected);
    Ed->Undo();
    EXPECT_EQ(BodyHtml(), before);
  }
}

// Pasted plain text breaks its lines at every line end: LF, CR LF and CR.
TEST_F(MemoryClipboardFixture, PlainTextLinesBreakAtEveryLineEnd) {
  for (const char* text :
       {"one\ntwo\nthree\n", "one\r\ntwo\r\nthree\r\n", "one\rtwo\rthree\r", "one\ntwo\r\nthree"}) {
    SCOPED_TRACE(httest::Hex(text));
    MakeEditor(true);
    Load("<p>a|b</p>");
    Clip->Items = {{"text/plain", text}};
    Ed->PastefromClipboard();
    EXPECT_EQ(BodyHtml(), "<p>aone<br/>two<br/>threeb</p>");
  }
  String t = u"x\ny\rz";
  ht::THtmlEditor::PlainTextToHTML(t, {ht::THtEditorOption::eoPasteTextAsPara});
  EXPECT_EQ(U8(t), "<p>x</p><p>y</p><p>z</p>");
}

// Bold switched off while typing (Ctrl+B and the toolbar's B alike): what is
// typed next is not bold.
TEST_F(EditorFixture, BoldTurnsOffWhileTyping) {
  for (bool toolbar : {false, true}) {
    SCOPED_TRACE(toolbar);
    MakeEditor(true);
    Load("<p>x|</p>");
    const auto bold = [&] {
      if (toolbar)
        Ed->TextStyle.SetBold(!Ed->TextStyle.Bold());
      else
        QTest::keyClick(Ed.get(), Qt::Key_B, Qt::ControlModifier);
    };
    bold();
    QTest::keyClicks(Ed.get(), "ab ");
    EXPECT_TRUE(Ed->TextStyle.Bold());
    bold();
    EXPECT_FALSE(Ed->TextStyle.Bold());
    QTest::keyClicks(Ed.get(), "cd");
    EXPECT_EQ(BodyHtml().find("<b>ab"), 4u) << BodyHtml();
    ht::TElement* cd = nullptr;
    for (ht::TElement* e = Body(); e; e = e->NextElement())
      if (e->IsText() && U8(e->Content()).find("cd") != std::string::npos) cd = e;
    ASSERT_NE(cd, nullptr) << BodyHtml();
    EXPECT_EQ(cd->UpTo(u"b"), nullptr) << BodyHtml();
    EXPECT_FALSE(Ed->TextStyle.Bold());
  }
}

// A table inserted from a new list item goes into the item.
TEST_F(EditorFixture, TableFromANewListItemGoesIntoTheItem) {
  Load("<ol><li>first|</li></ol>");
  QTest::keyClick(Ed.get(), Qt::Key_Return);
  ht::TElement* table = Ed->AddTable(2, 1, u"", u"&nbsp;", 0);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->Parent(), nullptr);
  EXPECT_EQ(U8(table->Parent()->Tag()), "li") << BodyHtml();
  EXPECT_EQ(U8(table->Parent()->Parent()->Tag()), "ol") << BodyHtml();
  for (ht::TElement* e = Body(); e; e = e->NextElement())
    if (e->Tag() == u"tbody" || e->Tag() == u"tr") EXPECT_NE(e->UpTo(u"table"), nullptr);
  for (ht::TElement* e = Body(); e; e = e->NextElement())
    if (e->Tag() == u"ol")
      for (int32_t i = 0; i < e->Count(); ++i)
        if (!e->Element(i)->IsText()) EXPECT_EQ(U8(e->Element(i)->Tag()), "li") << BodyHtml();
  // The caret stands in the table.
  ASSERT_NE(Ed->Current(), nullptr);
  EXPECT_TRUE(Ed->Current()->HasAsParent(table));
}

// Pasted pictures: a source from the root joins the page's scheme and host;
// a picture from the clipboard is stored under its own type, on one line.
TEST_F(MemoryClipboardFixture, PastedPictureSourcesAndData) {
  const struct {
    const char* Src;
    const char* Expected;
  } cases[] = {
      {"/root.png", "http://x.test/root.png"},
      {"//cdn.test/c.png", "http://cdn.test/c.png"},
      {"https://y.test/a.png", "https://y.test/a.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Src);
    String h = Utf8ToString(std::string("Version:0.9\r\nSourceURL:http://x.test/dir/page.html\r\n"
                                        "<!--StartFragment--><img src=\"") +
                            c.Src + "\"><!--EndFragment-->");
    Ed->PrepareClipboardHTML(h);
    EXPECT_EQ(U8(h), std::string("<img src=\"") + c.Expected + "\"/>");
  }
  QImage image(120, 90, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, "PNG");
  Load("<p>a|b</p>");
  Clip->Items = {{"image/png", png.toStdString()}};
  Ed->PastefromClipboard();
  const std::string body = BodyHtml();
  const size_t at = body.find("src=\"");
  ASSERT_NE(at, std::string::npos) << body;
  EXPECT_EQ(body.substr(at + 5, 22), "data:image/png;base64,") << body;
  EXPECT_EQ(body.find('\r'), std::string::npos);
  EXPECT_EQ(body.find('\n'), std::string::npos);
}

// A pasted style block styles the pasted elements only: the document's own
// paragraphs keep their look, and no style element or page rule enters the
// body (RTF brings an @page rule with every paste).
TEST_F(MemoryClipboardFixture, PastedStylesStyleOnlyThePastedElements) {
  Load("<p>mine|</p><p>other</p>");
  Clip->Items = {{"text/html",
                  "<html><head><style>p{color:#ff0000} .big{font-size:30px} @page {margin: 2cm}"
                  "</style></head><body><!--StartFragment--><p class=\"big\">pasted</p>"
                  "<p>more</p><!--EndFragment--></body></html>"}};
  Ed->PastefromClipboard();
  Ed->Refresh(true);
  const std::string body = BodyHtml();
  EXPECT_EQ(body.find("<style"), std::string::npos) << body;
  EXPECT_EQ(body.find("@page"), std::string::npos) << body;
  for (ht::TElement* e = Body()->NextElement(); e; e = e->NextElement()) {
    if (!e->IsText() || !e->Parent() || !e->Parent()->BaseStyle()) continue;
    const std::string t = U8(e->Content());
    const uint32_t color = e->Parent()->BaseStyle()->Color();
    SCOPED_TRACE(t);
    if (t.find("pasted") != std::string::npos || t.find("more") != std::string::npos)
      EXPECT_EQ(color, 0xFFFF0000u) << body;
    else
      EXPECT_NE(color, 0xFFFF0000u) << body;
    if (t.find("pasted") != std::string::npos)
      EXPECT_EQ(std::lround(e->Parent()->BaseStyle()->FontSize().ToPixels()), 30) << body;
  }
  // RTF.
  Load("<p>a|b</p>");
  Clip->Items = {{"text/rtf", "{\\rtf1\\ansi\\paperw11906\\margl1134 {\\b rich} text\\par}"}};
  Ed->PastefromClipboard();
  EXPECT_EQ(BodyHtml().find("<style"), std::string::npos) << BodyHtml();
  EXPECT_EQ(BodyHtml().find("@page"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("rich"), std::string::npos) << BodyHtml();
}

// One paragraph pasted in the middle of another: its text continues the first
// half and the caret stands at the start of the second.
TEST_F(EditorFixture, CaretAfterAPastedParagraph) {
  const struct {
    const char* Html;
    const char16_t* Fragment;
    const char* Expected;
  } cases[] = {
      {"<p>ab|cd</p>", u"<p>XY</p>", "<p>abXY</p><p>|cd</p>"},
      {"<p>abcd|</p>", u"<p>XY</p>", "<p>abcdXY|</p>"},
      // Two paragraphs: the caret after the second.
      {"<p>ab|cd</p>", u"<p>X</p><p>Y</p>", "<p>abX</p><p>Y|</p><p>cd</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Load(c.Html);
    Ed->AddHTMLAtCursor(c.Fragment);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

// A new table has no border (its border colour is transparent): while the
// pointer is over it, the editor's designer grid frames every cell of it, so
// that the cells can be seen while editing.
TEST_F(EditorFixture, ABorderlessTableShowsItsCellsUnderThePointer) {
  MakeEditor(false);  // drawn by the Qt canvas, as on the screen
  Load(
      "<p>|before</p><table bordercolor=\"#00000000\" style=\"width: 100%\"><tr><td>&nbsp;</td>"
      "<td>&nbsp;</td><td>&nbsp;</td></tr><tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
      "</tr></table><p>after</p>");
  Ed->show();
  QApplication::processEvents();
  ht::TElement* table = nullptr;
  std::vector<ht::TElement*> cells;
  for (ht::TElement* e = Body(); e; e = e->NextElement()) {
    if (e->Tag() == u"table") table = e;
    if (e->Tag() == u"td") cells.push_back(e);
  }
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(cells.size(), 6u);
  // The grid's lines: $A0E0E0FF over the white page.
  const auto gridPixels = [&](ht::TElement* Cell) {
    const QImage shot = Ed->viewport()->grab().toImage();
    const float s = Doc().Surface().ScaleFactor();
    const int x0 = int(Cell->PageX() * s - Ed->OffsetX), y0 = int(Cell->PageY() * s - Ed->OffsetY);
    const int x1 = x0 + int(Cell->CalcWidth() * s), y1 = y0 + int(Cell->CalcHeight() * s);
    int n = 0;
    for (int y = y0 - 2; y <= y1 + 2; ++y)
      for (int x = x0 - 2; x <= x1 + 2; ++x) {
        if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
        const QRgb p = shot.pixel(x, y);
        n += qBlue(p) > 245 && qRed(p) < 245 && qRed(p) > 200 && qGreen(p) < 245;
      }
    return n;
  };
  for (ht::TElement* c : cells) EXPECT_EQ(gridPixels(c), 0);
  // The pointer over the first cell: the table and the cell are hovered.
  table->MouseEnter();
  cells[0]->MouseEnter();
  ASSERT_TRUE(table->CurrentPC().contains(ht::TCSSPseudoClass::pcHover));
  Ed->viewport()->update();
  QApplication::processEvents();
  for (ht::TElement* c : cells) EXPECT_GT(gridPixels(c), 20);
  Ed->hide();
}

}  // namespace
