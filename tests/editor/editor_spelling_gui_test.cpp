// Spell checking in the editor with a spelling service that rejects listed
// words: which words are flagged, the walk to the next misspelt word (also
// by Alt+F7), and the spelling toolbar with its suggestion and add entries.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include "controls/toolbars/edit_context.h"
#include "controls/windows/float_window.h"
#include "core/base/str_utils.h"
#include "editor/items/edit_items.h"
#include "editor/items/edit_items_spell.h"
#include "editor_fixture.h"
#include "spell_test_util.h"

namespace httest {
namespace {

using namespace ht;

// Gives each test an editor with spell checking on and a fake service that rejects "wrod". The
// tests steer the service through Speller and read back from it what it was asked, what it
// suggested for and what was added.
struct SpellingFixture : EditorFixture {
  std::shared_ptr<TFakeSpeller> Speller = std::make_shared<TFakeSpeller>();
  std::unique_ptr<TSpellerSlot> Slot;
  void SetUp() override {
    EditorFixture::SetUp();
    // The service is put in place before spell checking is switched on below.
    Slot = std::make_unique<TSpellerSlot>(Speller);
    Speller->Wrong = {u"wrod"};
    Ed->SetSpellChecking(true);
  }
  void TearDown() override {
    // Released before the base fixture takes down the editor, the reverse of the order in SetUp.
    Slot.reset();
    EditorFixture::TearDown();
  }
  // Checks the whole document first and then collects the flagged words. Loading alone flags
  // nothing, so tests also call this just for the check, before they ask for suggestions at the
  // caret.
  std::vector<std::string> Flagged() {
    CheckAllSpelling(Doc());
    return FlaggedWords(Doc());
  }
  std::string SelectedText() { return StringToUtf8(Doc().Selection.Text()); }
  // The element of the spelling toolbar's document whose id is Id.
  TElement* ToolbarElement(StringView Id) {
    // The toolbar doesn't exist until it is first needed, so a lookup before that gives null and
    // not a crash.
    if (!Ed->SpellToolbar || !Ed->SpellToolbar->Document()) return nullptr;
    // Walks the toolbar's document from its root and returns the first match. Ids are compared in
    // their decoded form, so a caller passes the plain word, quotes and ampersands included.
    for (TElement* e = Ed->SpellToolbar->Document(); e; e = e->NextElement())
      if (e->GetAttribute(u"id") == Id) return e;
    return nullptr;
  }
  void ClickToolbar(TElement* E) {
    // A failed assertion returns from this helper only; the calling test goes on with its next
    // line.
    ASSERT_NE(E, nullptr);
    // Calls the toolbar's click handler directly, so neither the mouse position nor the window
    // matters.
    Ed->SpellToolbar->OnElementClick(E, THtMouseButton::mbLeft, 0);
  }
};

TEST_F(SpellingFixture, WhichWordsAreFlagged) {
  // SpellChecking, Service and Event switch the three parts that decide whether a word is flagged.
  // ServiceAsked tells whether the service may be consulted at all, which the flagged words alone
  // wouldn't show.
  struct Case {
    const char* Name;
    const char* Html;
    std::set<String> Wrong;
    bool SpellChecking, Service, Event;
    std::vector<std::string> Want;
    bool ServiceAsked;
  };
  const Case cases[] = {
      {"a rejected word", "<p>This wrod is here</p>", {u"wrod"}, true, true, false, {"wrod"}, true},
      {"one-letter words and words starting with a digit never",
       "<p>x wrod 2nd y</p>",
       {u"x", u"y", u"2nd", u"wrod"},
       true,
       true,
       false,
       {"wrod"},
       true},
      {"a word split by markup is one word",
       "<p>w<b>ro</b>d ok</p>",
       {u"wrod"},
       true,
       true,
       false,
       {"wrod"},
       true},
      {"spell checking on without event or service",
       "<p>This wrod</p>",
       {u"wrod"},
       true,
       false,
       false,
       {},
       false},
      {"spell checking off", "<p>This wrod</p>", {u"wrod"}, false, true, false, {}, false},
      {"the event answers before the service",
       "<p>This wrod</p>",
       {u"wrod", u"This"},
       true,
       true,
       true,
       {"This"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Speller->Wrong = c.Wrong;
    // All cases share one Speller, so its counter starts again from zero here.
    Speller->Asked = 0;
    SpellCheckerService = c.Service ? std::shared_ptr<IHtSpellChecker>(Speller) : nullptr;
    // The editor is shared by the cases too; a handler from an earlier case would answer in place
    // of the service.
    Ed->OnSpellCheck = nullptr;
    // True means the word is right. The event rejects "This" and accepts "wrod", while the service
    // rejects both, so a result of just "This" can come only from the event.
    if (c.Event) Ed->OnSpellCheck = [](TElement*, StringView W) { return W != u"This"; };
    Ed->SetSpellChecking(c.SpellChecking);
    Load(c.Html);
    EXPECT_EQ(Flagged(), c.Want);
    EXPECT_EQ(Speller->Asked > 0, c.ServiceAsked);
  }
}

TEST_F(SpellingFixture, PaintingChecksTheWordsInView) {
  Load("<p>This wrod is here</p>");
  // Reads the flags without running a check, unlike Flagged, to show that nothing is flagged until
  // the view is painted by the grab below.
  EXPECT_TRUE(FlaggedWords(Doc()).empty());
  (void)Ed->viewport()->grab();
  EXPECT_EQ(FlaggedWords(Doc()), (std::vector<std::string>{"wrod"}));
}

TEST_F(SpellingFixture, NextMisspelledWordIsSelectedInTurn) {
  Load("<p>|one wrod two</p><p>three <i>wrod</i> four</p>");
  Ed->ShowNextMisspelledWord();
  EXPECT_EQ(SelectedText(), "wrod");
  EXPECT_EQ(Ed->Current(), TextOf("one wrod two"));
  // Caret positions count from 1 within a text run: "one " takes 1 to 4, so "wrod" starts at 5. In
  // the second paragraph the word is a run of its own inside the italic element and starts at 1.
  EXPECT_EQ(Ed->Caret.CurrentChar, 5);
  ASSERT_TRUE(Ed->SpellToolbar);
  EXPECT_TRUE(Ed->SpellToolbar->Showing());

  Ed->ShowNextMisspelledWord();
  EXPECT_EQ(SelectedText(), "wrod");
  TElement* second = Ed->Current();
  EXPECT_EQ(second->Parent()->Tag(), u"i");
  EXPECT_EQ(Ed->Caret.CurrentChar, 1);

  // At the last one: the toolbars hide and the caret stays.
  Ed->ShowNextMisspelledWord();
  EXPECT_EQ(Ed->Current(), second);
  EXPECT_EQ(Ed->Caret.CurrentChar, 1);
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
}

TEST_F(SpellingFixture, AltF7SelectsTheNextMisspelledWord) {
  Load("<p>|one two wrod</p>");
  QKeyEvent e(QEvent::KeyPress, Qt::Key_F7, Qt::AltModifier);
  QApplication::sendEvent(Ed.get(), &e);
  EXPECT_EQ(SelectedText(), "wrod");
  // "one two " fills positions 1 to 8, so the word starts at 9.
  EXPECT_EQ(Ed->Caret.CurrentChar, 9);
}

TEST_F(SpellingFixture, SuggestionsNeedAServiceEvenWithRunsFlaggedByTheEvent) {
  // With no service, the event below is the only source of flags. It can say that a word is wrong
  // but has no suggestions to offer, so the toolbar isn't even created.
  SpellCheckerService.reset();
  Ed->OnSpellCheck = [](TElement*, StringView W) { return W != u"wrod"; };
  Load("<p>one |wrod</p>");
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"wrod"}));
  Ed->ShowSpellcheckerSuggestions();
  EXPECT_FALSE(Ed->SpellToolbar);
  // The walk still finds the word.
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  EXPECT_EQ(SelectedText(), "wrod");
  EXPECT_FALSE(Ed->SpellToolbar);
}

TEST_F(SpellingFixture, ToolbarHoldsSuggestionsLineBreaksAndTheAddEntry) {
  Speller->Suggestions = {u"word", u"ward", u"wood"};
  Load("<p>one |wrod two</p>");
  // Called for the check alone: the suggestions are shown for a flagged run at the caret, and
  // without this call no run would be flagged yet.
  Flagged();
  Ed->ShowSpellcheckerSuggestions();
  ASSERT_TRUE(Ed->SpellToolbar);
  THtEditContextPanel& tb = *Ed->SpellToolbar;
  // Three suggestions, each followed by a line break, make six items, and the add entry at index 6
  // is the seventh.
  ASSERT_EQ(tb.Count(), 7);
  // Steps over pairs: i = 0, 2, 4 are the suggestions with index i / 2 = 0, 1, 2, and i + 1 is the
  // line break after each.
  for (int32_t i = 0; i < 6; i += 2) {
    EXPECT_EQ(tb.GetItem(i)->ClassType(), THtEditContextSpellItem::Class());
    EXPECT_EQ(tb.GetItem(i + 1)->ClassType(), THtEditContextLineBreak::Class());
    EXPECT_EQ(tb.GetItem(i)->Id, Speller->Suggestions[size_t(i / 2)]);
  }
  EXPECT_EQ(tb.GetItem(6)->ClassType(), THtEditContextSpellAddItem::Class());
  EXPECT_EQ(tb.GetItem(6)->Id, u"wrod");
  EXPECT_EQ(Speller->SuggestedFor, (std::vector<String>{u"wrod"}));
  ASSERT_TRUE(tb.Window());
  EXPECT_EQ(tb.Window()->AlphaBlend(), 255);
  // The add entry's word is underlined with a green wavy line.
  const String add = tb.GetItem(6)->Render();
  EXPECT_NE(add.find(u"text-decoration-style: wavy"), String::npos) << StringToUtf8(add);
  EXPECT_NE(add.find(u"text-decoration-color: green"), String::npos);

  // What shows: four rows of dark text on the toolbar's light face.
  ASSERT_TRUE(tb.Window()->Panel());
  // Counts the pixel rows of the painted panel that hold at least one dark pixel. This catches a
  // toolbar whose items exist but whose text isn't drawn or can't be told from its background.
  const QImage shot = tb.Window()->Panel()->grab().toImage();
  int32_t darkRows = 0;
  for (int y = 0; y < shot.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < shot.width() && !dark; ++x) dark = qGray(shot.pixel(x, y)) < 100;
    darkRows += dark ? 1 : 0;
  }
  EXPECT_GT(darkRows, 8) << shot.width() << "x" << shot.height();

  // Without a flagged run at the caret the toolbar hides.
  Ed->CaretStart();
  // The caret is now in "one", which isn't flagged. The toolbar object stays and is just hidden,
  // so it can still be asked whether it shows.
  Ed->ShowSpellcheckerSuggestions();
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
}

TEST_F(SpellingFixture, ASuggestionIsEscapedInIdAndText) {
  Speller->Suggestions = {u"a\"b&c"};
  Load("<p>one |wrod</p>");
  Flagged();
  Ed->ShowSpellcheckerSuggestions();
  ASSERT_TRUE(Ed->SpellToolbar);
  const String html = Ed->SpellToolbar->GetItem(0)->Render();
  // In the attribute both the quote and the ampersand have to be escaped; in the text the quote
  // may stay as it is. The lookup below uses the raw word, because parsing the markup decodes the
  // id again.
  EXPECT_EQ(html,
            u"<div id=\"a&quot;b&amp;c\" class=\"ecbutton\" style=\"width: 150px; "
            u"text-align:left\">a\"b&amp;c</div>");
  TElement* e = ToolbarElement(u"a\"b&c");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Trim(e->GetInnerText()), u"a\"b&c");
}

TEST_F(SpellingFixture, ASuggestionClickReplacesTheWordAndMovesOn) {
  Speller->Suggestions = {u"word", u"ward"};
  Load("<p>one wrod two wrod</p>");
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  ASSERT_TRUE(Ed->SpellToolbar && Ed->SpellToolbar->Showing());
  // Taken after the walk, so the difference of 1 below belongs to the replacement alone.
  const int32_t undo = Ed->History->Count();
  ClickToolbar(ToolbarElement(u"ward"));
  EXPECT_EQ(BodyHtml(), "<p>one ward two wrod</p>");
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
  // The caret went on to the next word.
  EXPECT_EQ(Ed->Caret.CurrentChar, 10);
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>one wrod two wrod</p>");
}

// The walk treats "wr" and "od" as one word and selects it across the markup, but a click on a
// suggestion leaves the text alone when the word spans two runs. The toolbar still closes and the
// caret moves to the run after the word.
TEST_F(SpellingFixture, AWordAcrossTwoRunsStaysButTheCaretMoves) {
  Speller->Suggestions = {u"word"};
  Load("<p>one wr<b>od</b> two</p>");
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  ASSERT_TRUE(Ed->SpellToolbar && Ed->SpellToolbar->Showing());
  TElement* before = Ed->Current();
  const int32_t pos = Ed->Caret.CurrentChar;
  EXPECT_EQ(SelectedText(), "wrod");
  ClickToolbar(ToolbarElement(u"word"));
  EXPECT_EQ(BodyHtml(), "<p>one wr<b>od</b> two</p>");
  EXPECT_TRUE(Ed->Current() != before || Ed->Caret.CurrentChar != pos);
  EXPECT_EQ(Ed->Current(), TextOf(" two"));
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
}

TEST_F(SpellingFixture, TheAddEntryAddsTheWordOnce) {
  Load("<p>one wrod two</p>");
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  ASSERT_TRUE(Ed->SpellToolbar);
  // A click on the underlined word inside the entry counts as one on the entry.
  TElement* entry = ToolbarElement(u"wrod");
  ASSERT_NE(entry, nullptr);
  // The element after the entry in document order is the span inside it that holds the underlined
  // word.
  TElement* span = entry->NextElement();
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->Tag(), u"span");
  ClickToolbar(span);
  // Comparing the whole list also shows that the word was added just once.
  EXPECT_EQ(Speller->Added, (std::vector<String>{u"wrod"}));
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
  // Checked again, the word is no longer flagged.
  EXPECT_TRUE(Flagged().empty());
}

TEST_F(SpellingFixture, TheToolbarScrollsWithItsWordAndHidesAboveTheEditor) {
  std::string html;
  // Sixty lines above the word make the walk scroll down to it, and sixty below leave room to
  // scroll further.
  for (int i = 0; i < 60; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  html += "<p>one wrod two</p>";
  for (int i = 0; i < 60; ++i) html += "<p>more " + std::to_string(i) + "</p>";
  Load(html);
  Ed->show();
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  ASSERT_TRUE(Ed->SpellToolbar && Ed->SpellToolbar->Showing());
  EXPECT_GT(Ed->OffsetY, 0);
  QWidget* form = Ed->SpellToolbar->Window()->Form();
  ASSERT_NE(form, nullptr);
  // Below the word's run, in screen coordinates.
  const int32_t y0 = form->y();
  const QPoint top = Ed->mapToGlobal(QPoint(0, 0));
  // A range and not an exact value for the toolbar's place below the editor's top edge. The upper
  // bound of 400 matters for the last scroll of this test.
  EXPECT_GT(y0, top.y() + 250);
  EXPECT_LT(y0, top.y() + 400);
  Ed->Scroll(0, 40);
  // Scrolling down by 40 moves the text, and the toolbar with it, up by 40. Going back by 25 then
  // leaves it 15 above its first place.
  EXPECT_EQ(form->y(), y0 - 40);
  EXPECT_TRUE(Ed->SpellToolbar->Showing());
  Ed->Scroll(0, -25);
  EXPECT_EQ(form->y(), y0 - 15);
  // The toolbar would now be at y0 - 415. As y0 is less than 400 below the editor's top, that lies
  // above the editor, so it has to hide.
  Ed->Scroll(0, 400);
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
}

TEST_F(SpellingFixture, EscapeHidesTheSpellingToolbar) {
  Load("<p>one wrod two</p>");
  Ed->CaretStart();
  Ed->ShowNextMisspelledWord();
  ASSERT_TRUE(Ed->SpellToolbar && Ed->SpellToolbar->Showing());
  QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Ed.get(), &e);
  EXPECT_FALSE(Ed->SpellToolbar->Showing());
}

// The editor's reports are its document's: the table of contents and the
// search result for all the words; without a document both are empty.
TEST_F(EditorFixture, TableOfContentsAndSearchResultOfTheDocument) {
  // Asked before anything is loaded: both reports have to cope with having no document and return
  // an empty string.
  EXPECT_EQ(StringToUtf8(Ed->CreateTableofContents()), "");
  EXPECT_EQ(StringToUtf8(Ed->CreateSearchResult(u"two")), "");
  Load("<h1>One</h1><p>alpha two</p><h2>Two &amp; more</h2><p>beta two</p>");
  EXPECT_EQ(StringToUtf8(Ed->CreateTableofContents()), StringToUtf8(Doc().CreateTableofContents()));
  EXPECT_NE(StringToUtf8(Ed->CreateTableofContents()).find("<h2 content="), std::string::npos);
  // The editor's method takes just the words; the comparison passes true to the document's method
  // to ask for all of them.
  EXPECT_EQ(StringToUtf8(Ed->CreateSearchResult(u"beta two")),
            StringToUtf8(Doc().CreateSearchResult(u"beta two", true)));
  EXPECT_NE(StringToUtf8(Ed->CreateSearchResult(u"beta two")).find("<span>"), std::string::npos);
}

}  // namespace
}  // namespace httest
