// The insert and text items: link, superscript and subscript, columns, letter
// case, emoji, footnote, and the style book's entries.
#include <QImage>
#include <QTest>
#include <cstdlib>

#include "controls/panel/panel.h"

#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "editor/items/edit_items_insert.h"
#include "editor/items/edit_items_para.h"
#include "editor/items/edit_items_text.h"
#include "insert_items_fixture.h"
#include "layout/document/doc_selection.h"

namespace httest {
namespace {

using namespace ht;

using TextItems = InsertItems;

// In the markup given to Load, | is the caret and [ ] a selection. Texts holds the dialog's
// answers in the order they are asked: address, title, target.
TEST_F(TextItems, LinkTurnsTheWordAtTheCaretIntoALinkAndLeavesNoSelection) {
  Load("<p>one wo|rd two</p>");
  THtEditContextLink& link = Shown<THtEditContextLink>();
  int32_t actions = 0;
  Ed->OnAfterAction = [&](THtmlEditor*, THtEditContextItem* A) { actions += A == &link; };
  Dialogs->Texts = {u"u", u"", u""};
  Click(link);
  EXPECT_EQ(BodyHtml(), "<p>one <a href=\"u\">word</a> two</p>");
  EXPECT_TRUE(Doc().Selection.Empty());
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(Dialogs->Captions.size(), 3u);
}

TEST_F(TextItems, LinkInAnEmptyParagraphShowsItsUrl) {
  Load("<p>a</p><p>|&nbsp;</p>");
  THtEditContextLink& link = Shown<THtEditContextLink>();
  // A paragraph holding just a non-breaking space counts as empty, so there is no text to wrap and
  // the address itself becomes the link's text. Its ampersand is escaped in both places, the
  // attribute and the text.
  Dialogs->Texts = {u"http://x.org/?a=1&b=2", u"T \"q\"", u""};
  Click(link);
  const std::string html = BodyHtml();
  EXPECT_NE(html.find("<a href=\"http://x.org/?a=1&amp;b=2\" title=\"T &quot;q&quot;\">"
                      "http://x.org/?a=1&amp;b=2</a>"),
            std::string::npos)
      << html;
}

// The dialog's values go into attributes encoded for attributes, however the
// link is made: a quotation mark stays inside its value.
TEST_F(TextItems, LinkValuesWithQuotationMarksStayInTheirAttributes) {
  const char* kUrl = "http://x.test/?q=\"a\"&b=1";
  const char* kTitle = "say \"hi\" <now>";
  // Four ways to a link: a selected word, a word under the caret, an empty paragraph and a
  // picture. The same three answers go through each.
  for (const char* html : {"<p>a [word]| b</p>", "<p>a wo|rd b</p>", "<p>a</p><p>|&nbsp;</p>",
                           "<p>a<img src=\"x.png\" width=\"5\" height=\"5\">b</p>"}) {
    SCOPED_TRACE(html);
    Load(html);
    // The picture has no id, so it is found by walking the elements from the body on, and is then
    // made current with the caret on it.
    if (std::string(html).find("img") != std::string::npos)
      for (TElement* e = Body(); e; e = e->NextElement())
        if (e->Tag() == u"img") {
          Ed->SetCurrent(e);
          Ed->Caret.CurrentChar = 1;
        }
    THtEditContextLink& link = Shown<THtEditContextLink>();
    Dialogs->Texts = {Utf8ToString(kUrl), Utf8ToString(kTitle), u"_top"};
    Click(link);
    TElement* a = nullptr;
    for (TElement* e = Body(); e; e = e->NextElement())
      if (e->Tag() == u"a") a = e;
    ASSERT_NE(a, nullptr) << BodyHtml();
    EXPECT_EQ(StringToUtf8(a->GetAttribute(u"href")), kUrl) << BodyHtml();
    EXPECT_EQ(StringToUtf8(a->GetAttribute(u"title")), kTitle) << BodyHtml();
    EXPECT_EQ(StringToUtf8(a->GetAttribute(u"target")), "_top") << BodyHtml();
    ASSERT_NE(a->Attributes(), nullptr);
    // A quotation mark that ended its value early would leave the rest to be read as further
    // attributes, so exactly 3 is expected.
    EXPECT_EQ(a->Attributes()->Count(), 3) << BodyHtml();
  }
  // A font name from the host the same way.
  Load("<p>[word]|</p>");
  Ed->TextStyle.SetFontName(u"My \"Font\"");
  TElement* span = nullptr;
  for (TElement* e = Body(); e; e = e->NextElement())
    if (e->Tag() == u"span") span = e;
  ASSERT_NE(span, nullptr) << BodyHtml();
  // The name contains double quotation marks, so the style puts it in single ones.
  EXPECT_EQ(StringToUtf8(span->GetAttribute(u"style")), "font-family: 'My \"Font\"'") << BodyHtml();
}

TEST_F(TextItems, LinkEditedWithEmptyFieldsKeepsThreeEmptyAttributes) {
  Load("<p><a href=\"x\" title=\"t\">li|nk</a></p>");
  THtEditContextLink& link = Shown<THtEditContextLink>();
  const int32_t before = Undos();
  Dialogs->Texts = {u"", u"", u""};
  Click(link);
  // Editing an existing link writes the three attributes even when they are empty, whereas a new
  // link leaves the empty ones out.
  EXPECT_EQ(BodyHtml(), "<p><a href=\"\" target=\"\" title=\"\">link</a></p>");
  EXPECT_EQ(Undos(), before + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p><a href=\"x\" title=\"t\">link</a></p>");
}

TEST_F(TextItems, LinkOnASelectionAndOnAPicture) {
  Load("<p>[some tex|t] after</p>");
  THtEditContextLink& link = Shown<THtEditContextLink>();
  Dialogs->Texts = {u"v", u"", u"_blank"};
  Click(link);
  EXPECT_EQ(BodyHtml(), "<p><a href=\"v\" target=\"_blank\">some text</a> after</p>");

  Load("<p>a<img id=\"m\" width=\"10\" height=\"10\">b</p>");
  Ed->SetCurrent(ById("m"));
  Ed->Caret.CurrentChar = 1;
  Dialogs->Texts = {u"w", u"", u""};
  Click(link);
  const std::string html = BodyHtml();
  // The body text lists attributes in its own order, height before id here, although the markup
  // was loaded the other way round.
  EXPECT_NE(html.find("<a href=\"w\"><img height=\"10\" id=\"m\""), std::string::npos) << html;
}

TEST_F(TextItems, LinkCancelledChangesNothing) {
  Load("<p>wo|rd</p>");
  THtEditContextLink& link = Shown<THtEditContextLink>();
  Click(link);
  EXPECT_EQ(BodyHtml(), "<p>word</p>");
  // With no answers queued the first question is cancelled, and the other two are then not asked.
  EXPECT_EQ(Dialogs->Asked, 1);
}

TEST_F(TextItems, LinkShowsForASelectionOrAPicture) {
  // Taken before Load and used across two loads, so the reference has to follow the editor and not
  // one document.
  const THtEditorRef ref = QtEditorRef(Ed.get());
  Load("<p>wo|rd<img id=\"m\" width=\"10\" height=\"10\"></p>");
  // A bare caret does not offer the item, even though a click on it there links the word, as the
  // first test shows.
  EXPECT_FALSE(THtEditContextLink::IsApplicable(ref, false));
  Ed->SetCurrent(ById("m"));
  EXPECT_TRUE(THtEditContextLink::IsApplicable(ref, false));
  Load("<p>[wo]rd</p>");
  EXPECT_TRUE(THtEditContextLink::IsApplicable(ref, false));
}

TEST_F(TextItems, SuperscriptAndSubscriptExcludeEachOther) {
  Load("<p>a|b</p>");
  THtEditContexSup& sup = Shown<THtEditContexSup>();
  Click(sup);
  EXPECT_TRUE(Ed->TextStyle.Superscript());
  THtEditContexSub& sub = Shown<THtEditContexSub>();
  Click(sub);
  EXPECT_TRUE(Ed->TextStyle.Subscript());
  EXPECT_FALSE(Ed->TextStyle.Superscript());
  // Fetched anew, since another item has been shown in between. This second round checks the
  // exclusion in the other direction.
  THtEditContexSup& sup2 = Shown<THtEditContexSup>();
  Click(sup2);
  EXPECT_TRUE(Ed->TextStyle.Superscript());
  EXPECT_FALSE(Ed->TextStyle.Subscript());
}

TEST_F(TextItems, AColumnChoiceClickedTwiceIsTwoUndoSteps) {
  Load("<p id=\"p\">some te|xt</p>");
  THtEditContextColumns& cols = Shown<THtEditContextColumns>();
  const int32_t before = Undos();
  Click(cols);
  ASSERT_TRUE(cols.SubmenuShown());
  // An entry's index is one less than its column count: choices[1] gives 2 columns and choices[3]
  // gives 4.
  auto choices = Entries(cols, u"columns");
  ASSERT_EQ(choices.size(), 4u);
  auto rules = Entries(cols, u"line");
  ASSERT_EQ(rules.size(), 4u);
  THtEditContextPanel& sub = *cols.Submenu();
  // A hover previews on the paragraph without an undo step.
  sub.OnElementEnter(choices[1]);
  EXPECT_NE(BodyHtml().find("column-count:2;"), std::string::npos) << BodyHtml();
  EXPECT_EQ(Undos(), before);
  sub.OnElementClick(choices[1], THtMouseButton::mbLeft, 0);
  // The click keeps what the hover previewed and adds one step. The submenu stays open, so the
  // rule can be chosen as a second step.
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_TRUE(cols.SubmenuShown());
  sub.OnElementEnter(rules[2]);
  sub.OnElementClick(rules[2], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Undos(), before + 2);
  const std::string done = BodyHtml();
  EXPECT_NE(done.find("column-rule:solid 2px gray;"), std::string::npos) << done;
  // The list shows the block's columns and rule.
  auto active = [&](TElement* E) { return E->HasClass(u"active"); };
  // The entries are read again, so that the active marks are those of the list after the two
  // clicks.
  choices = Entries(cols, u"columns");
  rules = Entries(cols, u"line");
  EXPECT_TRUE(active(choices[1]));
  EXPECT_FALSE(active(choices[0]));
  EXPECT_TRUE(active(rules[2]));
  // A new preview is dropped when the submenu closes; the clicks stay.
  sub.OnElementEnter(choices[3]);
  EXPECT_NE(BodyHtml().find("column-count:4;"), std::string::npos);
  // Drops the preview of 4 columns and goes back to the last clicked state, not to the state
  // before the submenu opened.
  cols.HideSubmenu();
  EXPECT_EQ(BodyHtml(), done);
  EXPECT_EQ(Undos(), before + 2);
  // Steps come off in reverse: first the rule, then the columns, after which the style attribute
  // is gone as well.
  Ed->Undo();
  EXPECT_EQ(BodyHtml().find("column-rule"), std::string::npos) << BodyHtml();
  EXPECT_NE(BodyHtml().find("column-count:2;"), std::string::npos) << BodyHtml();
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p id=\"p\">some text</p>");
}

TEST_F(TextItems, ColumnsHideForACellSelection) {
  const THtEditorRef ref = QtEditorRef(Ed.get());
  Load("<table><tr><td>a|b</td><td>c</td></tr></table>");
  EXPECT_TRUE(THtEditContextColumns::IsApplicable(ref, false));
  // Set by hand without selecting cells, so that nothing but the flag differs between the two
  // answers.
  Doc().Selection.CellMode = true;
  EXPECT_FALSE(THtEditContextColumns::IsApplicable(ref, false));
  EXPECT_FALSE(THtEditContextSmiles::IsApplicable(ref, false));
  Doc().Selection.CellMode = false;
}

TEST_F(TextItems, CaseEntriesCarryTheirCaseAndPreviewIt) {
  Load("<p>[hello big world]</p>");
  THtEditContextTextCase& tc = Shown<THtEditContextTextCase>();
  Click(tc);
  ASSERT_TRUE(tc.SubmenuShown());
  auto entries = Entries(tc, u"textcase");
  ASSERT_EQ(entries.size(), 4u);
  // In the order of the entries' textcase values 0 to 3: sentence case, lower case, upper case,
  // each word capitalised.
  const char16_t* samples[] = {u"Aaaa aa aaa.", u"aaaa aa aaa.", u"AAAA AA AAA.", u"Aaaa Aa Aaa."};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[size_t(i)]->GetAttribute(u"textcase"), IntToStr(i));
    EXPECT_EQ(entries[size_t(i)]->GetAttribute(u"id"), u"textcaseitem");
    EXPECT_EQ(Trim(entries[size_t(i)]->GetInnerText()), samples[i]);
  }
  THtEditContextPanel& sub = *tc.Submenu();
  const int32_t before = Undos();
  sub.OnElementEnter(entries[2]);
  EXPECT_EQ(BodyHtml(), "<p>HELLO BIG WORLD</p>");
  // Moving to another entry replaces the first preview, and neither hover may add an undo step.
  sub.OnElementEnter(entries[3]);
  EXPECT_EQ(BodyHtml(), "<p>Hello Big World</p>");
  EXPECT_EQ(Undos(), before);
  // Closing without a choice restores the text.
  tc.HideSubmenu();
  EXPECT_EQ(BodyHtml(), "<p>hello big world</p>");
  // A click commits one undo step.
  Load("<p>[hello big world]</p>");
  Click(tc);
  entries = Entries(tc, u"textcase");
  tc.Submenu()->OnElementEnter(entries[2]);
  tc.Submenu()->OnElementClick(entries[2], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(BodyHtml(), "<p>HELLO BIG WORLD</p>");
  EXPECT_FALSE(tc.SubmenuShown());
  // The count was taken before the second Load, which must therefore leave the same number of
  // steps.
  EXPECT_EQ(Undos(), before + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>hello big world</p>");
}

TEST_F(TextItems, EmojiHideWithASelectionAndEmbedTheChosenPicture) {
  const THtEditorRef ref = QtEditorRef(Ed.get());
  Load("<p>[ab]c</p>");
  EXPECT_FALSE(THtEditContextSmiles::IsApplicable(ref, false));
  Load("<p>a|bc<img id=\"m\" width=\"10\" height=\"10\"></p>");
  EXPECT_TRUE(THtEditContextSmiles::IsApplicable(ref, false));
  Ed->SetCurrent(ById("m"));
  EXPECT_FALSE(THtEditContextSmiles::IsApplicable(ref, false));

  Load("<p>a|bc</p>");
  THtEditContextSmiles& smiles = Shown<THtEditContextSmiles>();
  Click(smiles);
  ASSERT_TRUE(smiles.SubmenuShown());
  auto pictures = Entries(smiles, u"src");
  ASSERT_EQ(pictures.size(), 42u);
  EXPECT_EQ(pictures.front()->GetAttribute(u"src"), u"_resource/X62976:PNG");
  EXPECT_EQ(pictures.back()->GetAttribute(u"src"), u"_resource/X63017:PNG");
  // A click beside the pictures does nothing.
  smiles.Submenu()->OnElementClick(pictures[0]->Parent(), THtMouseButton::mbLeft, 0);
  EXPECT_EQ(BodyHtml(), "<p>abc</p>");
  smiles.Submenu()->OnElementClick(pictures[0], THtMouseButton::mbLeft, 0);
  const std::string html = BodyHtml();
  EXPECT_NE(html.find("width:1em;"), std::string::npos) << html;
  EXPECT_NE(html.find("resize:none;"), std::string::npos) << html;
  const size_t at = html.find("base64,");
  ASSERT_NE(at, std::string::npos) << html;
  // Skips the 7 characters of the marker and stops at the quotation mark that closes the
  // attribute, so the length is that mark's position minus at minus 7.
  std::string b64 = html.substr(at + 7, html.find('"', at) - at - 7);
  const TBytes bytes = Base64DecodetoBytes(Utf8ToString(b64));
  const TProgramResource& first = EditorResources().front();
  EXPECT_EQ(bytes, TBytes(first.Data.begin(), first.Data.end()));
}

// The emoji list as drawn: its pictures arrive from the resources (yellow
// faces), the picture goes to $HT_SCREENSHOT_DIR for a look when that is set.
TEST_F(TextItems, TheEmojiListShowsItsPictures) {
  Load("<p>a|bc</p>");
  THtEditContextSmiles& smiles = Shown<THtEditContextSmiles>();
  Click(smiles);
  ASSERT_TRUE(smiles.SubmenuShown());
  THtPanel* view = smiles.Submenu()->Panel();
  ASSERT_NE(view, nullptr);
  QImage shot;
  int yellow = 0;
  // Pictures arrive while events are handled, hence the wait inside the loop. It ends as soon as
  // 2000 yellow pixels are counted, or after 100 waits of 20 ms, about two seconds plus the time
  // for drawing.
  for (int attempt = 0; attempt < 100 && yellow < 2000; ++attempt) {
    QTest::qWait(20);
    shot = view->grab().toImage();
    // Starts over for each shot, or the counts of several shots would add up to the limit.
    yellow = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        yellow += c.red() > 200 && c.green() > 150 && c.blue() < 100;
      }
  }
  // Saved before the check, so a failing run leaves its picture too.
  if (const char* dir = std::getenv("HT_SCREENSHOT_DIR"))
    shot.save(QString::fromStdString(std::string(dir) + "/emoji_list.png"));
  EXPECT_GE(yellow, 2000);
}

TEST_F(TextItems, TheEmojiAreFortyTwoPngResources) {
  const auto table = EditorResources();
  ASSERT_EQ(table.size(), 42u);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].Name, u"X" + IntToStr(int32_t(62976 + i)));
    EXPECT_EQ(table[i].Type, u"PNG");
    // A PNG starts with an eight-byte signature whose second byte is the letter P. The size check
    // also keeps the index below in range.
    ASSERT_GT(table[i].Data.size(), 8u);
    EXPECT_EQ(table[i].Data[1], 'P');
  }
  // The second call must do no harm: the lookup after it still has to find the last picture.
  RegisterEditorResources(*Config);
  RegisterEditorResources(*Config);
  TBytes b;
  EXPECT_TRUE(Config->Global().GetImage(nullptr, u"_resource/X63017:PNG", b));
  EXPECT_EQ(b.size(), table.back().Data.size());
}

TEST_F(TextItems, FootnoteAsksForItsText) {
  Load("<p>ab|c</p>");
  THtEditContextFootnote& fn = Shown<THtEditContextFootnote>();
  Click(fn);
  EXPECT_EQ(BodyHtml(), "<p>abc</p>");
  Dialogs->Texts = {u"note <1>"};
  Click(fn);
  EXPECT_EQ(Dialogs->Captions.back(), u"Insert footnote");
  // The angle brackets come from the typed answer and must show up as text, not open an element.
  EXPECT_NE(BodyHtml().find("note &lt;1&gt;</span>"), std::string::npos) << BodyHtml();
}

TEST_F(TextItems, TheStyleBookKeepsCitationABlockAndMarkedTheOnlyInlineStyle) {
  // The entries a book starts with (the process-wide one also gets the styles
  // other tests create).
  THtStyleBook book;
  ASSERT_EQ(book.Count(), 10);
  int32_t inlineStyles = 0;
  for (int32_t i = 0; i < book.Count(); ++i) {
    const THtStyleBookItem& s = book.GetItem(i);
    if (s.Name == u"Citation") {
      EXPECT_TRUE(s.IsBlock);
      EXPECT_EQ(s.Tag, u"cite");
    }
    if (!s.IsBlock) {
      // The count is needed beside the name checks: without it a book with no inline style at all
      // would pass.
      ++inlineStyles;
      EXPECT_EQ(s.Name, u"Marked");
      EXPECT_EQ(s.Tag, u"mark");
    }
  }
  EXPECT_EQ(inlineStyles, 1);
}

}  // namespace
}  // namespace httest
