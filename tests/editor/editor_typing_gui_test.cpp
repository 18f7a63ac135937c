// Typing and autocorrect: typed keys go into the live tree at the caret.
#include "core/base/datetime.h"
#include "core/values/date_format.h"
#include "editor_fixture.h"
#include "layout/document/layout_util.h"

namespace httest {
namespace {

using namespace ht;

void Type(THtmlEditor& Ed, const std::u16string& Keys) {
  for (char16_t k : Keys) Ed.AddChar(k);
}

struct TypingCase {
  const char* Name;
  const char* Html;
  std::u16string Keys;
  const char* Expected;
  std::function<void(THtmlEditor&)> Setup = nullptr;
};

TEST_F(EditorFixture, TypingTable) {
  const auto urls = [](THtmlEditor& e) {
    e.SetOptions(e.Options() + THtEditorOption::eoUrlDetection);
  };
  const auto correction = [](THtmlEditor& e) { e.WordCorrection = true; };
  const std::vector<TypingCase> cases = {
      {"plain text replaces the placeholder", "<p>|&nbsp;</p>", u"ab", "<p>ab|</p>"},
      {"(c) becomes the copyright sign", "<p>|&nbsp;</p>", u"x(c)", "<p>x\xC2\xA9|</p>"},
      {"(C) too", "<p>|&nbsp;</p>", u"(C)", "<p>\xC2\xA9|</p>"},
      {"three full stops and a space", "<p>|&nbsp;</p>", u"a... ", "<p>a\xE2\x80\xA6|</p>"},
      {"html and a space", "<p>|&nbsp;</p>", u"an html ", "<p>an HTML&nbsp;|</p>"},
      {"a full stop after a space replaces it", "<p>ab|</p>", u" .", "<p>ab.|</p>"},
      {"a space into the placeholder keeps it", "<p>|&nbsp;</p>", u" ", "<p>&nbsp;|&nbsp;</p>"},
      {"a link is detected", "<p>|&nbsp;</p>", u"http://a.b ",
       "<p><a href=\"http://a.b\">http://a.b</a>&nbsp;|</p>", urls},
      {"capitals are no link", "<p>|&nbsp;</p>", u"HTTP://A.B ", "<p>HTTP://A.B&nbsp;|</p>", urls},
      {"a capital at the line start", "<p>|&nbsp;</p>", u"abc ", "<p>Abc&nbsp;|</p>", correction},
      {"an accented first letter stays", "<p>|&nbsp;</p>", u"\u00E9a ",
       "<p>\xC3\xA9"
       "a&nbsp;|</p>",
       correction},
      {"no capital without word correction", "<p>|&nbsp;</p>", u"abc ", "<p>abc&nbsp;|</p>"},
      {"typing after a link goes outside it", "<p><a href=\"x\">ab|</a></p>", u"c",
       "<p><a href=\"x\">ab</a>c|</p>"},
      {"typing after a link joins the text after it", "<p><a href=\"x\">ab|</a> de</p>", u"c",
       "<p><a href=\"x\">ab</a>c| de</p>"},
      {"a pending italic", "<p>ab|</p>", u"x", "<p>ab<i>x|</i></p>",
       [](THtmlEditor& e) { e.TextStyle.fItalic = true; }},
      {"a surrogate pair typed as two keys", "<p>a|</p>", u"\U0001F600", "<p>a&#x01F600;|</p>"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeEditor(true);
    if (c.Setup) c.Setup(*Ed);
    Load(c.Html);
    if (c.Setup) c.Setup(*Ed);
    Type(*Ed, c.Keys);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

// The text laid out for a typed element is its new content after text-transform,
// also where a detected link split it.
TEST_F(EditorFixture, TypedTextIsLaidOutTransformed) {
  struct Case {
    const char* Html;
    std::u16string Keys;
    const char* Content;
    const char16_t* Text;
  } cases[] = {
      {"<p style=\"text-transform:uppercase\">ab|</p>", u"cd", "abcd", u"ABCD"},
      {"<p>ab|</p>", u"cd", "abcd", u"abcd"},
      {"<p style=\"text-transform:lowercase\">|&nbsp;</p>", u"http://A.b ", "http://A.b",
       u"http://a.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    MakeEditor(true);
    Ed->SetOptions(Ed->Options() + THtEditorOption::eoUrlDetection);
    Load(c.Html);
    Ed->SetOptions(Ed->Options() + THtEditorOption::eoUrlDetection);
    Type(*Ed, c.Keys);
    Doc().CalcSize(600, 400);
    TTextElement* t = TextOf(c.Content);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), StringView(c.Text));
  }
}

TEST_F(EditorFixture, SurrogatePairHandlerTakesThePair) {
  Load("<p>a|</p>");
  int calls = 0;
  Ed->OnSurrogatePair = [&](THtmlEditor*, Char hi, Char lo) {
    ++calls;
    EXPECT_EQ(hi, 0xD83D);
    EXPECT_EQ(lo, 0xDE00);
    return true;
  };
  Type(*Ed, u"\U0001F600");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Marked(), "<p>a|</p>");
  // The pending surrogate went with the pair.
  Type(*Ed, u"b");
  EXPECT_EQ(Marked(), "<p>ab|</p>");
}

TEST_F(EditorFixture, TypingIsOneUndoStep) {
  Load("<p id=p>ab|</p>");
  Type(*Ed, u"cde");
  EXPECT_EQ(Ed->History->Count(), 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p id=\"p\">ab</p>");
  // Autocorrect is a step of its own: undo brings back the typed template.
  Load("<p>|&nbsp;</p>");
  Ed->History->Clear();
  Type(*Ed, u"(c)");
  EXPECT_EQ(Marked(), "<p>\xC2\xA9|</p>");
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), "<p>(c</p>");
}

TEST_F(EditorFixture, WordCorrectionHook) {
  Ed->WordCorrection = true;
  Load("<p>x|</p>");
  Ed->OnWordCorrection = [](TElement*, StringView w, String& nw) {
    if (w != u"teh") return false;
    nw = u"the";
    return true;
  };
  Type(*Ed, u" teh ");
  // "x" ended the line's first word: it got its capital too.
  EXPECT_EQ(Marked(), "<p>X the&nbsp;|</p>");
}

TEST_F(EditorFixture, TemplateFieldsKeepTheirText) {
  Ed->OnGetParam = [](TElement*, StringView) { return String(u"NAME"); };
  Load("<p>a<xtemplate>name</xtemplate>b</p>");
  TElement* field = nullptr;
  for (TElement* e = Doc().NextElement(); e; e = e->NextElement())
    if (e->Tag() == u"xtemplate") field = e->Element(0);
  ASSERT_NE(field, nullptr);
  ASSERT_GT(field->LineBlocks.Count(), 0);
  // Before the field: the key goes to the run before it.
  Ed->CarettoElement(field, 1, true, false);
  Type(*Ed, u"x");
  EXPECT_EQ(BodyHtml(), "<p>ax<xtemplate>name</xtemplate>b</p>");
  // In its middle: dropped.
  Ed->CarettoElement(field, 3, true, false);
  Type(*Ed, u"y");
  EXPECT_EQ(BodyHtml(), "<p>ax<xtemplate>name</xtemplate>b</p>");
  // After its end: the run after it.
  Ed->CarettoElement(field, field->LastChar() + 1, true, false);
  Type(*Ed, u"z");
  EXPECT_EQ(BodyHtml(), "<p>ax<xtemplate>name</xtemplate>zb</p>");
}

TEST_F(EditorFixture, TypingOverASelection) {
  Load("<p>a[bc|]d</p>");
  Type(*Ed, u"x");
  EXPECT_EQ(Marked(), "<p>ax|d</p>");
}

TEST_F(EditorFixture, CellSelectionCopiesTheTypedElement) {
  Load("<table><tr><td id=a>|&nbsp;</td><td id=b>&nbsp;</td><td id=c>&nbsp;</td></tr></table>");
  Doc().Selection.SetStartElement(ById("a"));
  Doc().Selection.StartPos = 0;
  Doc().Selection.SetEndElement(ById("c"));
  Doc().Selection.EndPos = 1;
  ASSERT_TRUE(Doc().Selection.CellMode);
  Type(*Ed, u"q");
  EXPECT_EQ(BodyHtml(),
            "<table><tbody><tr><td id=\"a\">q</td><td id=\"b\">q</td><td id=\"c\">q</td></tr>"
            "</tbody></table>");
}

TEST_F(EditorFixture, TrackedTypingIsMarked) {
  Ed->TrackChanges = true;
  Ed->Author = u"A<b>&";
  Load("<p>ab|</p>");
  Type(*Ed, u"c");
  const std::string html = BodyHtml();
  // The title is markup with the author encoded.
  EXPECT_NE(
      html.find("<span class=\"_added\" title=\"&lt;b&gt;A&amp;lt;b&amp;gt;&amp;amp;&lt;/b&gt; "),
      std::string::npos)
      << html;
  EXPECT_NE(html.find(">c</span>"), std::string::npos) << html;
}

TEST_F(EditorFixture, AutoreplaceEntries) {
  // The same template registered again replaces its entry.
  const size_t n = Ed->AutoreplaceList.size();
  Ed->RegisterAutoreplace(u"(c)", u"C!");
  EXPECT_EQ(Ed->AutoreplaceList.size(), n);
  Ed->RegisterAutoreplace(u"", u"x");
  EXPECT_EQ(Ed->AutoreplaceList.size(), n);
  Ed->RegisterAutoreplace(u"teh", u"the");
  EXPECT_EQ(Ed->AutoreplaceList.back().Key, u'h');
  Load("<p>|&nbsp;</p>");
  Type(*Ed, u"(c) teh");
  EXPECT_EQ(Marked(), "<p>C! the|</p>");
}

TEST_F(EditorFixture, AutoreplaceBlockEntries) {
  struct Case {
    const char* Html;
    const char16_t* Typed;
    const char* Expected;
  } cases[] = {
      {"<p>|&nbsp;</p>", u"* a", "<ul><li>a|</li></ul>"},
      {"<p>|&nbsp;</p>", u"1. a", "<ol><li>a|</li></ol>"},
      {"<p>|&nbsp;</p>", u"> a",
       "<blockquote style=\"margin-right:0px\"><p type=\"cite\">&nbsp;&nbsp;a|</p></blockquote>"},
      // Only at the start of a line.
      {"<p>x|</p>", u" * a", "<p>x * a|</p>"},
      // An item is indented first, then its list retyped.
      {"<ul><li>a</li><li>|&nbsp;</li></ul>", u"1. b",
       "<ul><li>a<ol><li>b|</li></ol></li></ul>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Html);
    Load(c.Html);
    Type(*Ed, c.Typed);
    EXPECT_EQ(Marked(), c.Expected);
  }
}

TEST_F(EditorFixture, AddString) {
  Load("<p>a|b</p>");
  Ed->AddString(u"  ");
  EXPECT_EQ(Marked(), "<p>a&nbsp; |b</p>");
  EXPECT_TRUE(Ed->Modified());
}

// A string goes in where the caret stands when text-transform lays a letter
// out as several ("ß" upper-cased is "SS", "ﬁ" is "FI"), changes tracked or
// not; the caret goes after it.
TEST_F(EditorFixture, AddStringUnderLengthChangingTransform) {
  const std::string open = "<p style=\"text-transform: uppercase\">";
  const auto html = WithLigatureEntity;
  for (const std::string& word : LengthChangingWords()) {
    const String w = Utf8ToString(word);
    // From after the first letter: at the run's start the string takes a run
    // of its own.
    for (size_t k = 1; k <= w.size(); ++k) {
      const std::string head = StringToUtf8(w.substr(0, k)), tail = StringToUtf8(w.substr(k));
      SCOPED_TRACE(head + "|" + tail);
      MakeEditor(true);
      Load(open + head + "|" + tail + "</p>");
      Ed->AddString(u"xy");
      EXPECT_EQ(Marked(), html(open + head + "xy|" + tail + "</p>"));
      MakeEditor(true);
      Ed->TrackChanges = true;
      Load(open + head + "|" + tail + "</p>");
      Ed->AddString(u"xy");
      const std::string marked = Marked();
      const size_t mark = marked.find("<span class=\"_added\"");
      ASSERT_NE(mark, std::string::npos) << marked;
      EXPECT_EQ(marked.substr(0, mark), html(open + head));
      EXPECT_NE(marked.find(">xy|</span>" + html(tail) + "</p>"), std::string::npos) << marked;
    }
  }
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

TEST_F(EditorFixture, TypingLaysOutTheBoxAround) {
  Load("<p id=a>x|</p><p id=b>y</p>");
  const float x0 = Ed->Caret.X;
  const float bTop = ht::DocumentBorderBox(ById("b")).Top;
  Type(*Ed, u"ab");
  // Within the line: the caret moves on by two characters, the next paragraph stays.
  EXPECT_EQ(Ed->Caret.X, x0 + 16);
  EXPECT_EQ(ht::DocumentBorderBox(ById("b")).Top, bTop);
  // A line more: the paragraph after it moves down and the caret is on the new line.
  const float y0 = Ed->Caret.Y;
  std::u16string words;
  for (int i = 0; i < 40; ++i) words += u"abc ";
  Type(*Ed, words);
  EXPECT_GT(ht::DocumentBorderBox(ById("b")).Top, bTop);
  EXPECT_GT(Ed->Caret.Y, y0);
  const ht::TPointF p = Ed->Current()->CharPoint(Ed->Caret.CurrentChar, true);
  EXPECT_EQ(Ed->Caret.Y, p.Y);
}

}  // namespace
}  // namespace httest

namespace httest {
namespace {

TEST_F(EditorFixture, LoneSurrogateHalvesAreDropped) {
  Load("<p>a|</p>");
  Type(*Ed, u"\xD83D" u"b");
  Type(*Ed, u"\xDE00" u"c");
  EXPECT_EQ(Marked(), "<p>abc|</p>");
}

}  // namespace
}  // namespace httest
