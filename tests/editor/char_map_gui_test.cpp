// The symbol picker: the grid a font's coverage gives (rows of 21, nothing up
// to the space, nothing beyond U+FFFF), clicks in the grid, OK and Cancel, a
// change of font after a click, and the symbol button inserting the picked
// character. The dialog runs through a scripted dialog service; the two test
// fonts (data/make_charmap_fonts.py) are given to Qt, whose fontconfig set the
// picker's coverage query sees.
#include <QComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "controls/panel/panel.h"
#include "controls/toolbars/dialog_service.h"
#include "controls/toolbars/edit_context.h"
#include "core/base/str_utils.h"
#include "editor/items/char_map.h"
#include "editor/items/edit_items_symbol.h"
#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

// Runs the dialog shown, without a modal loop: the script acts on it, and its
// result is what its buttons left (Rejected when none was pressed).
struct TPickerDialogs : THtDialogService {
  // Runs while the dialog is visible, inside ShowModal. Scripts that capture by reference
  // therefore need their locals declared outside the lambda and alive until ShowModal returns.
  std::function<void(QDialog&)> Script;
  int32_t Runs = 0;
  bool ChooseColor(uint32_t&) override { return false; }
  bool InputQuery(StringView, StringView, String&) override { return false; }
  bool OpenFile(StringView, StringView, String&) override { return false; }
  // The dialog is shown before the script so that widgets have a size and can take mouse events.
  // The script's button clicks set the result through QDialog, and hiding afterwards leaves that
  // result as it is. With no click it keeps QDialog's initial value, Rejected.
  int ExecDialog(QDialog& D) override {
    ++Runs;
    D.show();
    if (Script) Script(D);
    D.hide();
    return D.result();
  }
};

// The function-local static makes the registration happen once per process, although SetUp calls
// this before each test. addApplicationFont answers -1 when a file can't be loaded, hence the
// check against 0; such a failure is reported only in the first test that gets here.
void AddTestFonts() {
  static const bool added = [] {
    for (const char* f : {"/charmap21.ttf", "/charmap22.ttf"})
      EXPECT_GE(QFontDatabase::addApplicationFont(QString(HT_TEST_DATA) + f), 0) << f;
    return true;
  }();
  (void)added;
}

struct CharMap : EditorFixture {
  // Not owned: SetUp hands the object to the dialog service and keeps this pointer to set Script
  // and read Runs. Don't use it once TearDown has replaced the service.
  TPickerDialogs* Dialogs = nullptr;

  void SetUp() override {
    EditorFixture::SetUp();
    AddTestFonts();
    auto d = std::make_unique<TPickerDialogs>();
    // Taken before the move, which leaves d null.
    Dialogs = d.get();
    SetDialogService(std::move(d));
  }
  void TearDown() override {
    SetDialogService(nullptr);
    EditorFixture::TearDown();
  }

  // ASSERT_GE needs a void function and returns only from this helper, so a test goes on after a
  // missing font with the old selection. The grab at the end paints the grid at once, since the
  // script doesn't wait for the event loop to do it.
  static void SelectFont(THtCharMap& M, const QString& Name) {
    const int i = M.FontBox->findText(Name);
    ASSERT_GE(i, 0) << Name.toStdString();
    M.FontBox->setCurrentIndex(i);
    M.Map->viewport()->grab();
  }
  // The grid's rows, each the code points of its cells' hints.
  static std::vector<std::vector<char32_t>> Grid(THtPanel& Map) {
    std::vector<std::vector<char32_t>> rows;
    // NextElement walks the document in order, so each div belongs to the last tr seen; a div
    // before the first tr is skipped.
    for (TElement* e = Map.Doc(); e; e = e->NextElement()) {
      if (e->Tag() == u"tr") rows.emplace_back();
      if (e->Tag() == u"div" && !rows.empty()) {
        const String h = e->GetAttribute(u"data-xhint");
        // A cell without a hint counts as 0, so it shows up as a wrong code instead of vanishing
        // from the row.
        char32_t c = h.empty() ? 0 : h[0];
        // Joins a surrogate pair, so that a code beyond U+FFFF would appear as itself. For D83D
        // DE00: 0x3D shifted by 10 is 0xF400, plus 0x200 and 0x10000 gives 0x1F600.
        if (h.size() == 2) c = 0x10000 + ((c - 0xD800) << 10) + (h[1] - 0xDC00);
        rows.back().push_back(c);
      }
    }
    return rows;
  }
  // Compares with a hint of a single UTF-16 unit, so Code must not exceed 0xFFFF; a larger one
  // would be cut to its low 16 bits. Answers null when no cell has the code.
  static TElement* CellDiv(THtPanel& Map, char32_t Code) {
    for (TElement* e = Map.Doc(); e; e = e->NextElement())
      if (e->Tag() == u"div" && e->GetAttribute(u"data-xhint") == String(1, char16_t(Code)))
        return e;
    return nullptr;
  }
  // A press and release at a document point of the grid.
  static void ClickAt(THtPanel& Map, float X, float Y) {
    // The point goes to the viewport unchanged, with fractions cut off, so it meets the intended
    // cell only while the grid is not scrolled.
    QTest::mouseClick(Map.viewport(), Qt::LeftButton, {}, QPoint(int(X), int(Y)), 600);
  }
};

TEST_F(CharMap, RowsHoldTwentyOneCellsOfPrintableCodesUpToFFFF) {
  struct Case {
    const char* Font;
    std::vector<size_t> Rows;
  } cases[] = {
      // A to U, with U+0007, the space and U+1F600 beside them: one row.
      {"Charmap Test 21", {21}},
      // A to V: the 22nd code starts a second row.
      {"Charmap Test 22", {21, 1}},
  };
  for (const Case& c : cases) {
    // Filled by the script and checked after the dialog has closed.
    std::vector<std::vector<char32_t>> grid;
    Dialogs->Script = [&](QDialog& D) {
      auto& m = static_cast<THtCharMap&>(D);
      SelectFont(m, c.Font);
      // Choosing a font sets SymbolFont by itself, with no cell clicked.
      EXPECT_EQ(m.SymbolFont, Utf8ToString(c.Font));
      grid = Grid(*m.Map);
    };
    THtCharMap picker(nullptr, Config.get());
    // The script presses no button, so the result stays Rejected and ShowModal answers false.
    EXPECT_FALSE(picker.ShowModal());
    std::vector<size_t> sizes;
    std::vector<char32_t> all;
    for (const auto& r : grid) {
      sizes.push_back(r.size());
      all.insert(all.end(), r.begin(), r.end());
    }
    EXPECT_EQ(sizes, c.Rows) << c.Font;
    // The codes must run on from A without a gap, across rows: index 21, alone in the second row
    // of the larger font, has to be V. A cell for U+0007 or the space would shift the sequence and
    // fail here.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], char32_t(u'A' + i)) << c.Font;
  }
}

TEST_F(CharMap, TheFirstFourRowsHintBelowTheRestAbove) {
  // The dialog is never run here; the picker only generates the HTML, which a separate document
  // parses.
  THtCharMap picker(nullptr, Config.get());
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, Config.get());
  doc->Parse(picker.GenerateMapHTML(u"DejaVu Sans"));
  std::vector<String> firstOfRow;
  for (TElement* e = doc.get(); e; e = e->NextElement())
    if (e->Tag() == u"tr" && e->Count() > 0 && e->Element(0)->Count() > 0)
      firstOfRow.push_back(e->Element(0)->Element(0)->GetAttribute(u"class"));
  // At least six rows are needed for the loop to meet both classes: rows 0 to 3 have the first,
  // row 4 onwards the second.
  ASSERT_GT(firstOfRow.size(), 5u);
  for (size_t i = 0; i < firstOfRow.size(); ++i)
    EXPECT_EQ(firstOfRow[i], i < 4 ? u"xhint--bottom" : u"xhint--top") << i;
  // The font name goes into the style as a CSS string.
  EXPECT_TRUE(StrStartsWith(picker.GenerateMapHTML(u"DejaVu Sans"),
                            u"<style>.x {font-family: 'DejaVu Sans'}</style> <table><tr>"));
  // The quote and each < become hexadecimal CSS escapes, so the name can neither close the string
  // nor end the style element. The space after an escape ends it: without one, \3c followed by b
  // would read as the single code 3cb.
  EXPECT_NE(picker.GenerateMapHTML(u"a'}</style><b>")
                .find(u".x {font-family: 'a\\27 }\\3c /style>\\3c b>'}"),
            String::npos);
}

TEST_F(CharMap, OkWithoutAClickAnswersFalse) {
  Dialogs->Script = [](QDialog& D) { static_cast<THtCharMap&>(D).OKButton->click(); };
  THtCharMap picker(nullptr, Config.get());
  EXPECT_FALSE(picker.ShowModal());
  EXPECT_EQ(Dialogs->Runs, 1);
  // The dialog itself was accepted; ShowModal still answers false because no symbol was picked.
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  EXPECT_TRUE(picker.Symbol.empty());
  EXPECT_EQ(picker.SymbolFont, u"Symbol");
}

TEST_F(CharMap, AClickedCharacterSurvivesAnotherFontWhichIsReported) {
  String preview;
  Dialogs->Script = [&](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    SelectFont(m, "Charmap Test 21");
    TElement* b = CellDiv(*m.Map, u'B');
    ASSERT_TRUE(b);
    const TRectF r = b->GetBoundingClientRect();
    // The middle of the inner div, well away from the cell's border area, which takes no clicks.
    ClickAt(*m.Map, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(m.Symbol, u"B");
    ASSERT_TRUE(m.Sym->Doc());
    // Read before the font changes, because the checks below want the preview in the font the
    // character was clicked in.
    preview = m.Sym->Doc()->Body()->GetInnerHTML();
    // The second font replaces SymbolFont but leaves Symbol alone, so the caller gets B together
    // with a font it was not clicked in.
    SelectFont(m, "Charmap Test 22");
    m.OKButton->click();
  };
  THtCharMap picker(nullptr, Config.get());
  EXPECT_TRUE(picker.ShowModal());
  EXPECT_EQ(picker.Symbol, u"B");
  EXPECT_EQ(picker.SymbolFont, u"Charmap Test 22");
  EXPECT_NE(preview.find(u"font-family: 'Charmap Test 21'"), String::npos) << StringToUtf8(preview);
  EXPECT_NE(preview.find(u"data-xhint=\"B\""), String::npos) << StringToUtf8(preview);
}

TEST_F(CharMap, ACellsBorderAreaSelectsNothing) {
  Dialogs->Script = [&](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    SelectFont(m, "Charmap Test 21");
    TElement* b = CellDiv(*m.Map, u'B');
    ASSERT_TRUE(b && b->Parent());
    const TRectF cell = static_cast<TElement*>(b->Parent())->GetBoundingClientRect();
    const TRectF div = b->GetBoundingClientRect();
    // Makes sure that the click 2 px inside the cell's left edge falls outside the div.
    ASSERT_GT(div.Left - cell.Left, 3);
    ClickAt(*m.Map, cell.Left + 2, (div.Top + div.Bottom) / 2);
    EXPECT_TRUE(m.Symbol.empty());
    m.OKButton->click();
  };
  THtCharMap picker(nullptr, Config.get());
  EXPECT_FALSE(picker.ShowModal());
}

TEST_F(CharMap, CancelAfterAClickAnswersFalse) {
  Dialogs->Script = [&](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    SelectFont(m, "Charmap Test 21");
    // Calls the click handler directly, without a mouse event.
    m.MapElementClick(CellDiv(*m.Map, u'C'));
    m.CancelButton->click();
  };
  THtCharMap picker(nullptr, Config.get());
  EXPECT_FALSE(picker.ShowModal());
  // Cancel doesn't clear the picked symbol, so callers have to go by ShowModal's answer and not by
  // Symbol.
  EXPECT_EQ(picker.Symbol, u"C");
}

TEST_F(CharMap, TheFormIsAtLeast900By700AndCentresThePreview) {
  Dialogs->Script = [&](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    EXPECT_EQ(m.windowTitle(), "Symbol");
    EXPECT_GE(m.width(), 900);
    EXPECT_GE(m.height(), 700);
    EXPECT_EQ(m.FontBox->itemText(0), "Symbol");
    for (const char* n : {"Map", "Sym", "FontBox", "OKButton", "CancelButton"})
      EXPECT_TRUE(m.findChild<QWidget*>(n)) << n;
    // An odd width pins the rounding: 1001 / 2 is 500, so the 52 px wide preview starts at 475.
    m.resize(1001, 800);
    EXPECT_EQ(m.Sym->x(), 1001 / 2 - 25);
    EXPECT_EQ(m.Sym->y(), 5);
    EXPECT_EQ(m.Sym->size(), QSize(52, 50));
    EXPECT_EQ(m.OKButton->geometry().topLeft(), QPoint(25, 22));
    EXPECT_EQ(m.CancelButton->geometry().topLeft(), QPoint(110, 22));
  };
  THtCharMap picker(nullptr, Config.get());
  picker.ShowModal();
  EXPECT_EQ(Dialogs->Runs, 1);
}

// --- the symbol button

TEST_F(CharMap, TheSymbolButtonInsertsTheWholeCodePoint) {
  Load("<p>a|b</p>");
  Dialogs->Script = [](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    // Set directly, since the grid offers no code beyond U+FFFF; this one takes two UTF-16 units
    // and would show an insertion that kept only the first.
    m.Symbol = u"\U0001F600";
    m.SymbolFont = u"DejaVu Sans";
    m.OKButton->click();
  };
  THtEditContextPanel panel(QtEditorRef(Ed.get()), nullptr, Config.get());
  panel.Add(THtEditContextSymbol::Class());
  panel.Show(100, 100, nullptr);
  auto* item = static_cast<THtEditContextSymbol*>(panel.GetItem(0));
  item->OnClick(nullptr, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Dialogs->Runs, 1);
  TElement* span = nullptr;
  for (TElement* e = Ed->Doc(); e; e = e->NextElement())
    if (e->Tag() == u"span") span = e;
  ASSERT_TRUE(span) << BodyHtml();
  EXPECT_EQ(span->GetAttribute(u"style"), u"font-family: 'DejaVu Sans';");
  const String text = span->GetInnerText();
  EXPECT_EQ(text, u"\U0001F600") << BodyHtml();
  // One character, in the paragraph's text between a and b.
  EXPECT_EQ(Body()->GetInnerText(), u"a\U0001F600b");
}

TEST_F(CharMap, TheSymbolButtonInsertsNothingWhenCancelled) {
  Load("<p>a|b</p>");
  // Taken after loading, so the comparison covers just the panel and the cancelled click.
  const std::string before = BodyHtml();
  Dialogs->Script = [](QDialog& D) {
    auto& m = static_cast<THtCharMap&>(D);
    // A symbol is present, so only the Cancel result can keep it out of the text.
    m.Symbol = u"x";
    m.CancelButton->click();
  };
  THtEditContextPanel panel(QtEditorRef(Ed.get()), nullptr, Config.get());
  panel.Add(THtEditContextSymbol::Class());
  panel.Show(100, 100, nullptr);
  panel.GetItem(0)->OnClick(nullptr, THtMouseButton::mbLeft, 0);
  EXPECT_EQ(BodyHtml(), before);
}

TEST(SymbolSpan, IsTheFirstCodePointsReference) {
  struct Case {
    std::u16string Symbol;
    std::u16string Html;
  } cases[] = {
      {u"\u03A9", u"<span style=\"font-family: 'F';\">&#937;</span>"},
      {u"\U0001F600", u"<span style=\"font-family: 'F';\">&#128512;</span>"},
      {u"ab", u"<span style=\"font-family: 'F';\">&#97;</span>"},
      {u"", u""},
      {std::u16string(1, char16_t(0xD83D)), u""},
      {std::u16string(1, char16_t(0xDE00)), u""},
  };
  // The reference is decimal: U+03A9 is 937 and U+1F600, read from its two units, is 128512. Only
  // the first code point of "ab" is used; an empty string or half a surrogate pair gives no span
  // at all.
  for (const Case& c : cases) EXPECT_EQ(SymbolSpanHTML(c.Symbol, u"F"), c.Html);
  // The style stands in a double-quoted attribute, so a double quote in the font name has to
  // become an entity or it would end the attribute.
  EXPECT_EQ(SymbolSpanHTML(u"a", u"a\"b"),
            u"<span style=\"font-family: 'a&quot;b';\">&#97;</span>");
}

}  // namespace
}  // namespace httest
