// Inline tags: wrapping a range of a run, tagging and untagging the selection,
// and the cell forms.
#include "editor_fixture.h"

namespace httest {
namespace {

using namespace ht;

// WrapbyTag takes a 1-based range with both ends inclusive: in "Hello world" the w is 7 and the r
// is 9, so 7, 9 cuts out "wor". After a split it returns the run behind the wrapper, here "ld";
// when the whole run is wrapped it returns the run it was given.
TEST_F(EditorFixture, WrapbyTagSplitsTheRun) {
  Load("<p>|Hello world</p>");
  TTextElement* t = TextOf("Hello world");
  TTextElement* r = Ed->WrapbyTag(t, u"b", u"", u"", u"", 7, 9);
  EXPECT_EQ(BodyHtml(), "<p>Hello <b>wor</b>ld</p>");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Content(), u"ld");
  // Whole: the run moves into the wrapper, no split.
  Load("<p>|Hello</p>");
  // Looked up again because Load has put new content in the document; the earlier t belonged to
  // the old one.
  t = TextOf("Hello");
  EXPECT_EQ(Ed->WrapbyTag(t, u"i", u"", u"", u"", 1, 5), t);
  EXPECT_EQ(BodyHtml(), "<p><i>Hello</i></p>");
  // Already inside the same tag: unchanged.
  Load("<p><b>|Hello</b></p>");
  // 2 to 3 is only "el", yet nothing is split: the enclosing b already covers the range.
  Ed->WrapbyTag(TextOf("Hello"), u"b", u"", u"", u"", 2, 3);
  EXPECT_EQ(BodyHtml(), "<p><b>Hello</b></p>");
  // A span alone around the run whose style declares the property: changed in place.
  Load("<p><span style=\"color: red\">|Hello</span></p>");
  // The fourth and fifth arguments name the property and its value. They match the declaration
  // already on the span, so its colour is replaced and no second span is nested inside.
  Ed->WrapbyTag(TextOf("Hello"), u"span", u"style=\"color: blue\"", u"color", u"blue", 1, 5);
  EXPECT_EQ(BodyHtml(), "<p><span style=\"color:blue;\">Hello</span></p>");
}

// In the Html column the square brackets bound the selection and the bar is the caret; none of
// them reaches the document.
TEST_F(EditorFixture, TagSelectionTable) {
  struct Case {
    const char* Name;
    const char* Html;
    const char16_t* Tag;
    const char* Expected;
  };
  // In the second row the selection crosses a span's edges. The tag goes inside the span and never
  // around it, so three separate b elements result.
  const Case cases[] = {
      {"part of a run", "<p>Hello [wor|]ld</p>", u"b", "<p>Hello <b>wor</b>ld</p>"},
      {"runs in and out of a span", "<p>x[a<span>s</span>b|]</p>", u"b",
       "<p>x<b>a</b><span><b>s</b></span><b>b</b></p>"},
      {"already bold", "<p><b>[ab|]</b></p>", u"b", "<p><b>ab</b></p>"},
      {"strong counts as b for untagging only", "<p>[ab|]</p>", u"strong",
       "<p><strong>ab</strong></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    Ed->TagSelection(c.Tag, u"");
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

TEST_F(EditorFixture, TagSelectionJoinsAdjacentRuns) {
  Load("<p>|x</p>");
  // Two runs side by side in one paragraph, both selected whole, more after.
  TElement* p = Body()->Element(0);
  p->SetInnerHTML(u"one");
  TTextElement* a = TextOf("one");
  // The new run goes in behind the one passed second, which gives the order one, two, tail.
  TTextElement* b = Ed->AddTextElement(nullptr, a, u"two");
  Ed->AddTextElement(nullptr, b, u"tail");
  Ed->Refresh(false);
  Doc().Selection.SetStartElement(a);
  Doc().Selection.StartPos = 1;
  Doc().Selection.SetEndElement(TextOf("tail"));
  // A selection's EndPos is one past the last selected letter, unlike the inclusive end of
  // WrapbyTag: 2 takes only the "t" of "tail".
  Doc().Selection.EndPos = 2;
  Ed->TagSelection(u"b", u"");
  EXPECT_EQ(BodyHtml(), "<p><b>onetwo</b><b>t</b>ail</p>");
  // Without this check, two runs that had both lost their parent would compare equal below.
  ASSERT_NE(a->Parent(), nullptr);
  EXPECT_EQ(a->Parent(), b->Parent());
}

// The range 2 to 3 lies inside the field's text, but a field can't be cut: the wrapper goes around
// the xtemplate element, and the document keeps "name" although the handler supplies "NAME".
TEST_F(EditorFixture, TemplateFieldIsWrappedWhole) {
  Ed->OnGetParam = [](TElement*, StringView) { return String(u"NAME"); };
  Load("<p>a<xtemplate>name</xtemplate>b</p>");
  TElement* field = nullptr;
  for (TElement* e = Doc().NextElement(); e; e = e->NextElement())
    if (e->Tag() == u"xtemplate") field = e->Element(0);
  ASSERT_NE(field, nullptr);
  Ed->WrapbyTag(static_cast<TTextElement*>(field), u"b", u"", u"", u"", 2, 3);
  EXPECT_EQ(BodyHtml(), "<p>a<b><xtemplate>name</xtemplate></b>b</p>");
}

TEST_F(EditorFixture, UntagSelectionTable) {
  struct Case {
    const char* Name;
    const char* Html;
    const char16_t* Tag;
    const char* Expected;
  };
  // Where a tag makes the text bold, it is split or removed, and b and strong stand for each
  // other. Where the style sheet does, there is no tag to take away, so a nested span sets the
  // weight back to normal.
  const Case cases[] = {
      {"the middle of a bold run", "<p><b>Hello [wor|]ld</b></p>", u"b",
       "<p><b>Hello </b>wor<b>ld</b></p>"},
      {"strong removes b", "<p><b>[ab|]</b></p>", u"strong", "<p>ab</p>"},
      {"b removes strong", "<p><strong>[ab|]</strong></p>", u"b", "<p>ab</p>"},
      {"bold from the style sheet gets a cancelling span", "<p><span class=k>[ab|]</span></p>",
       u"b", "<p><span class=\"k\"><span style=\"font-weight:normal\">ab</span></span></p>"},
      {"the last character gets the tag back", "<p><b>[ab|]c</b></p>", u"b", "<p>ab<b>c</b></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    // The rule goes to the editor just made, so it is added anew for each case; only the row with
    // class k matches it.
    Ed->Styles().Add(u".k {font-weight: bold}");
    Load(c.Html);
    Ed->UntagSelection(c.Tag, u"");
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

// Under text-transform a letter may be laid out as several ("ß" upper-cased
// is "SS", "ﬁ" is "FI"): tagging and untagging part of a run cut it where the
// selection's letters end.
TEST_F(EditorFixture, TagsOverLengthChangingTransform) {
  // "straße" is laid out as "STRASSE": the ß is letter 5 of the content but letters 5 and 6 of the
  // layout, and the e moves from 6 to 7. Cutting the content at layout positions would put the e
  // inside the tag.
  const std::string up = "<p style=\"text-transform: uppercase\">";
  struct Case {
    // Non-ASCII letters are written as UTF-8 bytes. A literal is broken before a following "b"
    // because a hex escape swallows every hex digit after it.
    std::string Html;
    bool Untag;
    std::string Expected;
  } cases[] = {
      {up + "stra[\xC3\x9F]|e</p>", false, up + "stra<b>\xC3\x9F</b>e</p>"},
      {up + "[stra\xC3\x9F]|e</p>", false, up + "<b>stra\xC3\x9F</b>e</p>"},
      {up + "a[\xC3\x9F"
            "b]|</p>",
       false,
       up + "a<b>\xC3\x9F"
            "b</b></p>"},
      {up + "\xEF\xAC\x81[x]|</p>", false, up + "&filig;<b>x</b></p>"},
      {up + "[\xEF\xAC\x81]|x</p>", false, up + "<b>&filig;</b>x</p>"},
      {up + "<b>stra[\xC3\x9F]|e</b></p>", true, up + "<b>stra</b>\xC3\x9F<b>e</b></p>"},
      {up + "<b>\xC3\x9F[x]|\xC3\x9F</b></p>", true, up + "<b>\xC3\x9F</b>x<b>\xC3\x9F</b></p>"},
      {"<p>stra[\xC3\x9F]|e</p>", false, "<p>stra<b>\xC3\x9F</b>e</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Load(c.Html);
    if (c.Untag)
      Ed->UntagSelection(u"b", u"");
    else
      Ed->TagSelection(u"b", u"");
    // The ligature is serialised as the entity &filig;, so that is what the expected text holds.
    EXPECT_EQ(BodyHtml(), c.Expected);
  }
}

TEST_F(EditorFixture, CellModeTagsTheCells) {
  Load("<table><tr><td id=a>|x</td><td id=b>y</td></tr></table>");
  // The ends are set on the td elements themselves, not on their text runs, and the selection is
  // then in cell mode, as asserted below.
  Doc().Selection.SetStartElement(ById("a"));
  Doc().Selection.StartPos = 0;
  Doc().Selection.SetEndElement(ById("b"));
  Doc().Selection.EndPos = 1;
  ASSERT_TRUE(Doc().Selection.CellMode);
  Ed->TagSelection(u"b", u"");
  // The cells' own styles gain the declaration; the text is not touched.
  for (const char* id : {"a", "b"}) {
    const String style = ById(id)->GetAttribute(u"style");
    EXPECT_NE(style.find(u"font-weight:bold;"), String::npos) << StringToUtf8(style);
  }
  // The run is still a direct child of its cell, so no b element was put between them.
  EXPECT_EQ(TextOf("x")->Parent(), ById("a"));
  // The selection is set again so that untagging doesn't depend on what tagging left of it.
  Doc().Selection.SetStartElement(ById("a"));
  Doc().Selection.StartPos = 0;
  Doc().Selection.SetEndElement(ById("b"));
  Doc().Selection.EndPos = 1;
  Ed->UntagSelection(u"b", u"");
  for (const char* id : {"a", "b"})
    EXPECT_EQ(ById(id)->GetAttribute(u"style").find(u"font-weight"), String::npos);
}

TEST_F(EditorFixture, WrapBlockAsksTheSchema) {
  Load("<p id=p>a|b</p>");
  // The hook refuses only u. A refused WrapBlock returns null and leaves the document as it was.
  Ed->SchemaCanAddTag = [](THtNode*, StringView Tag) { return Tag != u"u"; };
  EXPECT_EQ(Ed->WrapBlock(TextOf("ab"), u"u", u""), nullptr);
  EXPECT_EQ(BodyHtml(), "<p id=\"p\">ab</p>");
  TElement* w = Ed->WrapBlock(TextOf("ab"), u"i", u"title=t");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(BodyHtml(), "<p id=\"p\"><i title=\"t\">ab</i></p>");
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

// Positions count UTF-16 units: a is 1, the emoji's two halves are 2 and 3, b is 4. The range 1 to
// 2 ends on the first half and is widened to 3.
TEST_F(EditorFixture, TaggingNeverPartsAPair) {
  // The range ends between the halves of the pair: the pair goes in whole.
  Load("<p>|a\xF0\x9F\x98\x80" "b c</p>");
  ht::TTextElement* t = static_cast<ht::TTextElement*>(Ed->Current());
  Ed->WrapbyTag(t, u"b", u"", u"", u"", 1, 2);
  EXPECT_EQ(BodyHtml(), "<p><b>a&#x01F600;</b>b c</p>");
  Load("<p>|a\xF0\x9F\x98\x80" "b c</p>");
  t = static_cast<ht::TTextElement*>(Ed->Current());
  // Here the range starts on the second half, so its start moves back to 2 and the wrapper holds
  // the emoji and the b.
  Ed->WrapbyTag(t, u"b", u"", u"", u"", 3, 4);
  EXPECT_EQ(BodyHtml(), "<p>a<b>&#x01F600;b</b> c</p>");
}

}  // namespace
}  // namespace httest
