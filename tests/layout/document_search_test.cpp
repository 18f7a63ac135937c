// Finding text, the search result and contents pages, the word walk, word and
// paragraph selection, and the search highlight.
#include <gtest/gtest.h>

#include <sstream>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "core/html/html_encode.h"
#include "core/xml_json/xml_node.h"
#include "css/css_properties.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/document/text_words.h"
#include "layout/engine_roles.h"
#include "layout/flow/flow.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

struct SearchTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void Load(const std::string& Html, const THtCanvasClass* Canvas = &TestCanvasClass()) {
    Config.Start();
    Doc = std::make_unique<THtDocument>(Canvas, false, &Config);
    Doc->Parse(Utf8ToString(Html));
    Doc->CalcSize(800, 600);
  }
  TTextElement* TextOf(const char* Id, int32_t Child = 0) {
    return static_cast<TTextElement*>(Doc->GetElementbyId(Utf8ToString(Id))->Element(Child));
  }
  std::vector<std::string> Words(bool LettersOnly) {
    std::vector<std::string> out;
    THtWord w;
    if (!Doc->GetFirstWord(w)) return out;
    if (!LettersOnly || w.StartBlock->IsLetters()) out.push_back(U8(w.Text()));
    while (Doc->GetNextWord(w, LettersOnly)) out.push_back(U8(w.Text()));
    return out;
  }
};
HT_ENGINE_ROLES(SearchTest);

TEST_P(SearchTest, FindText) {
  Load("<p id=a>abxycdxy</p><p id=b>ABC товары abc</p>");
  TTextElement* a = TextOf("a");
  TTextElement* b = TextOf("b");
  struct Case {
    const char* text;
    int32_t from;
    TElement* start;
    bool down, cased;
    TElement* found;
    int32_t pos;
  } cases[] = {
      {"xy", 4, a, true, false, a, 7},
      {"xy", 1, a, true, false, a, 3},
      {"xy", 8, a, true, false, nullptr, 0},
      // Backward from the length + 1: the last occurrence.
      {"xy", 9, a, false, false, a, 7},
      {"xy", 7, a, false, false, a, 3},
      {"abc", 1, a, true, false, b, 1},
      {"abc", 2, b, true, false, b, 12},
      {"abc", 1, a, true, true, b, 12},
      {"ТОВАР", 1, a, true, false, b, 5},
      {"ТОВАР", 1, a, true, true, nullptr, 0},
      {"abx", 14, b, false, false, a, 1},
  };
  for (const Case& c : cases) {
    int32_t pos = c.from;
    TElement* e = Doc->FindText(Utf8ToString(c.text), pos, c.start, c.down, c.cased);
    EXPECT_EQ(e, c.found) << c.text << " from " << c.from;
    EXPECT_EQ(pos, c.pos) << c.text << " from " << c.from;
  }
  int32_t pos = 1;
  EXPECT_EQ(Doc->FindText(u"a", pos, nullptr, true, false), nullptr);
}

TEST_P(SearchTest, SearchResult) {
  Load("<h2>A</h2><p>nothing</p><h2>Head &amp; more</h2><p>cat Cat cat</p>");
  // "A" (1) + "nothing" (7) + "Head & more" (11) before the text.
  EXPECT_EQ(U8(Doc->CreateSearchResult(u"  cat ", true)),
            "<h2>Head &amp; more</h2>"
            "<p>1. <a href=\"0\" pos=\"19\" charpos=\"1\"><span>cat</span> Cat cat</a></p>"
            "<p>2. <a href=\"1\" pos=\"19\" charpos=\"5\">cat <span>Cat</span> cat</a></p>"
            "<p>3. <a href=\"2\" pos=\"19\" charpos=\"9\">cat Cat <span>cat</span></a></p>");
  EXPECT_EQ(U8(Doc->CreateSearchResult(u"dog", false)), "<h3>-</h3>");
  EXPECT_EQ(U8(Doc->CreateSearchResult(u"", false)), "<h3>-</h3>");
}

// The property table: one row per property of the CSS engine, sorted by name,
// each with its type, inheritance and keywords; the same text in both roles.
TEST_P(SearchTest, SupportedCSSPropertiesListsThePropertyTableSortedByName) {
  Config.Start();
  const String text = THtDocument::SupportedCSSProperties();
  const std::unique_ptr<THtXMLNode> table = THtXMLNode::Create(text);
  THtNode* body = table->FindNode(u"tbody");
  ASSERT_NE(body, nullptr) << U8(text);
  ASSERT_NE(CSSProps(), nullptr);
  EXPECT_EQ(body->Count(), CSSProps()->Count());
  std::vector<std::string> names;
  for (int32_t i = 0; i < body->Count(); ++i)
    names.push_back(U8(body->GetNode(i)->GetAttribute(u"name")));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  const struct {
    const char16_t* Name;
    const char* Type;
    const char* Inherited;
    const char* Values;  // a keyword the last cell lists (nullptr: it is empty)
  } rows[] = {{u"color", "color", "yes", nullptr},
              {u"width", "length", "no", nullptr},
              {u"display", "enum", "no", "None "},
              {u"text-align", "enum", "yes", nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(U8(r.Name));
    THtNode* row = body->NodebyAttr(u"name", r.Name);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Count(), 4);
    EXPECT_EQ(U8(row->GetNode(0)->GetNode(0)->TextContent()), U8(r.Name));
    EXPECT_TRUE(U8(row->GetNode(0)->GetNode(0)->GetAttribute(u"href")).ends_with(U8(r.Name)));
    EXPECT_EQ(U8(row->GetNode(1)->TextContent()), r.Type);
    EXPECT_EQ(U8(row->GetNode(2)->TextContent()), r.Inherited);
    const std::string values = U8(row->GetNode(3)->TextContent());
    if (r.Values) {
      EXPECT_NE(values.find(r.Values), std::string::npos) << values;
    } else if (std::string(r.Type) != "enum") {
      EXPECT_EQ(values, "");
    }
  }
  // The class answers the same whichever configuration runs.
  RoleConfig(TEngineRole::Wx);
  EXPECT_EQ(THtDocument::SupportedCSSProperties(), text);
}

TEST_P(SearchTest, ExcerptStartsAtAWordBoundary) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "abcde ";  // 48 characters
  text += "xyzzy";
  Load("<p>" + text + "</p>");
  const std::string r = U8(Doc->CreateSearchResult(u"xyzzy", false));
  // max(49 - 30, 1) = 19 is inside a word: moved left to the space before it.
  EXPECT_NE(r.find("charpos=\"49\"> abcde abcde abcde abcde abcde <span>xyzzy</span>"),
            std::string::npos)
      << r;
}

TEST_P(SearchTest, TableOfContents) {
  Load("<h1>T</h1><p>x</p><h2>X</h2><h6>no</h6><h5>a&lt;b</h5>");
  EXPECT_EQ(U8(Doc->CreateTableofContents()),
            "<h1 content=\"T\">T</h1><h2 content=\"X\">X</h2>"
            "<h5 content=\"a&lt;b\">a&lt;b</h5>");
  Load("<p>none</p>");
  EXPECT_EQ(U8(Doc->CreateTableofContents()), "");
}

TEST_P(SearchTest, WordWalk) {
  Load("<p>one 22 wo<b>rd</b> x1</p><div>two</div>");
  EXPECT_EQ(Words(false), (std::vector<std::string>{"one", "22", "word", "x1", "two"}));
  EXPECT_EQ(Words(true), (std::vector<std::string>{"one", "word", "x1", "two"}));
}

// Words, a case-sensitive find, a selected word and the copied text all read the
// letters as text-transform lays them out.
TEST_P(SearchTest, TransformedTextIsFoundAndCopiedAsShown) {
  Load(
      "<p id=p style='text-transform:uppercase'>one wo<b>rd</b></p>"
      "<p id=q style='text-transform:capitalize'>big deal</p>");
  EXPECT_EQ(Words(false), (std::vector<std::string>{"ONE", "WORD", "Big", "Deal"}));
  int32_t pos = 1;
  EXPECT_EQ(Doc->FindText(u"WO", pos, TextOf("p"), true, true), TextOf("p"));
  EXPECT_EQ(pos, 5);
  pos = 1;
  EXPECT_EQ(Doc->FindText(u"Deal", pos, TextOf("p"), true, true), TextOf("q"));
  SelectWordAt(*TextOf("p"), 2);
  EXPECT_EQ(U8(Doc->GetSelectedText()), "ONE");
  Doc->Selection.SelectAll();
  EXPECT_EQ(U8(Doc->GetSelectedText()), "ONE WORD\r\nBig Deal");
  // The content keeps the letters as written.
  EXPECT_EQ(U8(TextOf("p")->Content().ToString()), "one wo");
  EXPECT_EQ(U8(TextOf("p")->VisibleText()), "one wo");
}

// Where text-transform lays one letter out as several ("ß" upper-cased is
// "SS", "ﬁ" is "FI"), positions map between the laid-out text the caret, the
// selection and find count in and the content: a caret inside what one letter
// became stands after it; copied HTML holds the content's letters, copied text
// the laid-out ones; replacing a selection replaces whole letters.
TEST_P(SearchTest, LengthChangingTransformMapsPositionsToTheContent) {
  struct Case {
    const char* Content;
    const char* Laid;
    std::vector<int32_t> ContentPos;  // of the text positions 1 .. laid length + 1
    std::vector<int32_t> TextPos;     // of the content positions 1 .. length + 1
  } cases[] = {
      {"stra\xC3\x9F"
       "e",
       "STRASSE",
       {1, 2, 3, 4, 5, 6, 6, 7},
       {1, 2, 3, 4, 5, 7, 8}},
      {"\xEF\xAC\x81x", "FIX", {1, 2, 2, 3}, {1, 3, 4}},
      {"a\xC3\x9F"
       "b",
       "ASSB",
       {1, 2, 3, 3, 4},
       {1, 2, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    Load(std::string("<p id=p style='text-transform:uppercase'>") + c.Content + "</p>");
    TTextElement* t = TextOf("p");
    const String content = Utf8ToString(c.Content), laid = Utf8ToString(c.Laid);
    ASSERT_EQ(t->Text(), laid);
    EXPECT_EQ(t->VisibleText(), content);
    EXPECT_EQ(t->LastChar(), int32_t(laid.size()));
    EXPECT_EQ(t->ShownLength(), int32_t(laid.size()));
    for (int32_t p = 1; p <= int32_t(laid.size()) + 1; ++p) {
      EXPECT_EQ(t->ContentPos(p), c.ContentPos[size_t(p - 1)]) << p;
      // The caret stops only where a letter's laid-out text starts.
      EXPECT_EQ(t->IsCaretStop(p), t->TextPos(t->ContentPos(p)) == p) << p;
      EXPECT_EQ(t->VisibleContentIndex(p), c.ContentPos[size_t(p - 1)]) << p;
    }
    for (int32_t p = 1; p <= int32_t(content.size()) + 1; ++p)
      EXPECT_EQ(t->TextPos(p), c.TextPos[size_t(p - 1)]) << p;
    // Every selection between two caret stops.
    for (int32_t a = 1; a <= int32_t(content.size()); ++a)
      for (int32_t b = a + 1; b <= int32_t(content.size()) + 1; ++b) {
        const int32_t from = t->TextPos(a), to = t->TextPos(b);
        Doc->Selection.SetStartElement(t);
        Doc->Selection.StartPos = from;
        Doc->Selection.SetEndElement(t);
        Doc->Selection.EndPos = to;
        const String letters = content.substr(size_t(a - 1), size_t(b - a));
        EXPECT_EQ(Doc->GetSelectedText(), laid.substr(size_t(from - 1), size_t(to - from)))
            << a << " " << b;
        // All of it is the paragraph.
        const String whole = letters.size() == content.size()
                                 ? u"<p id=\"p\" style=\"text-transform:uppercase\">"
                                 : u"";
        EXPECT_EQ(Doc->GetSelectedHTML(),
                  whole + HTMLEncode(letters) + (whole.empty() ? u"" : u"</p>"))
            << a << " " << b;
      }
    // A selection that ends inside what a letter became takes the letter whole.
    int32_t inside = 2;
    while (t->IsCaretStop(inside)) ++inside;
    Doc->Selection.SetStartElement(t);
    Doc->Selection.StartPos = 1;
    Doc->Selection.SetEndElement(t);
    Doc->Selection.EndPos = inside;
    EXPECT_EQ(Doc->GetSelectedHTML(),
              HTMLEncode(content.substr(0, size_t(c.ContentPos[size_t(inside - 1)] - 1))));
    Doc->Selection.Clear();
  }
  // Find counts in the laid-out text; the found letters copy as the content's.
  Load(
      "<p id=p style='text-transform:uppercase'>die stra\xC3\x9F"
      "e</p>");
  TTextElement* t = TextOf("p");
  int32_t pos = 1;
  EXPECT_EQ(Doc->FindText(u"STRASSE", pos, t, true, true), t);
  EXPECT_EQ(pos, 5);
  pos = 1;
  EXPECT_EQ(Doc->FindText(u"strasse", pos, t, true, false), t);
  EXPECT_EQ(pos, 5);
  Doc->Selection.SetStartElement(t);
  Doc->Selection.StartPos = pos;
  Doc->Selection.SetEndElement(t);
  Doc->Selection.EndPos = pos + 7;
  EXPECT_EQ(U8(Doc->GetSelectedText()), "STRASSE");
  EXPECT_EQ(U8(Doc->GetSelectedHTML()),
            "stra\xC3\x9F"
            "e");
  // Replacing the selected "SS" replaces the "ß".
  Doc->Selection.StartPos = 9;
  Doc->Selection.EndPos = 11;
  Doc->Selection.SetText(u"x");
  EXPECT_EQ(U8(t->Content().ToString()), "die straxe");
}

TEST_P(SearchTest, ReplaceWord) {
  Load("<p id=p>one two three</p>");
  THtWord w;
  ASSERT_TRUE(Doc->GetFirstWord(w));
  ASSERT_TRUE(Doc->GetNextWord(w, false));
  ASSERT_EQ(U8(w.Text()), "two");
  EXPECT_TRUE(Doc->ReplaceWord(w, u"2"));
  EXPECT_EQ(U8(TextOf("p")->Text()), "one 2 three");
  // W stands on the word now at that place; the walk goes on from there.
  EXPECT_EQ(U8(w.Text()), "2");
  ASSERT_TRUE(Doc->GetNextWord(w, false));
  EXPECT_EQ(U8(w.Text()), "three");
  EXPECT_EQ(w.AbsoluteStart(), 7);
  EXPECT_EQ(w.AbsoluteEnd(), 11);
}

TEST_P(SearchTest, SelectWordAndParagraph) {
  Load("<p id=p>ab cd.ef</p><div id=d>bare text</div><p id=q>x <b>yy</b></p>");
  TTextElement* t = TextOf("p");
  struct Case {
    int32_t at;
    const char* text;
  } cases[] = {{1, "ab"}, {2, "ab"}, {3, ""}, {4, "cd"}, {5, "cd"}, {7, "ef"}, {99, "ef"}};
  for (const Case& c : cases) {
    Doc->Selection.Clear();
    SelectWordAt(*t, c.at);
    EXPECT_EQ(U8(Doc->GetSelectedText()), c.text) << c.at;
  }
  Doc->Selection.Clear();
  SelectWordAt(*t, 3);
  EXPECT_TRUE(Doc->Selection.Empty());
  EXPECT_EQ(U8(GetWordAt(*t, 4)), "cd");

  // A word split by inline markup is selected whole, from either side.
  Load("<p id=w>x wr<b id=b>od</b> y</p>");
  for (const auto& [id, at] : {std::pair{"w", 3}, std::pair{"w", 4}, std::pair{"b", 1}}) {
    Doc->Selection.Clear();
    SelectWordAt(*TextOf(id), at);
    EXPECT_EQ(U8(Doc->GetSelectedText()), "wrod") << id << at;
  }
  Load("<p id=p>ab cd.ef</p><div id=d>bare text</div><p id=q>x <b>yy</b></p>");
  t = TextOf("p");  // the page was parsed anew

  Doc->Selection.Clear();
  SelectPara(*TextOf("d"));
  EXPECT_TRUE(Doc->Selection.Empty());
  SelectPara(*TextOf("q"));
  EXPECT_EQ(U8(Doc->GetSelectedText()), "x yy");

  // A word of the selection knows it.
  THtWord w;
  ASSERT_TRUE(Doc->GetFirstWord(w));
  EXPECT_FALSE(w.InSelection());
  w.Select();
  EXPECT_TRUE(w.InSelection());
  EXPECT_EQ(U8(Doc->GetSelectedText()), "ab");

  ReplaceWordAt(*t, 4, u"ZZZ");
  EXPECT_EQ(U8(TextOf("p")->Text()), "ab ZZZ.ef");
  EXPECT_TRUE(Doc->Selection.Empty());
}

TEST_P(SearchTest, LowerUnitsKeepsPositions) {
  EXPECT_EQ(LowerUnits(u"ТОВАР Abc"), u"товар abc");
  // İ lower-cases to two characters in full mapping; alone it stays one unit.
  EXPECT_EQ(LowerUnits(u"İx").size(), 2u);
  EXPECT_EQ(LowerUnits(u"\xD83D\xDE00").size(), 2u);
}

std::vector<std::string> HighlightFills(THtDocument& Doc) {
  Doc.Surface().SetClipRect(TRect{0, 0, 2000, 2000});
  TElement* body = Doc.Body();
  TFlow* f = body->SelfFlow.get();
  if (!f) return {};
  f->PenX = body->OuterRect.Left + body->LeftDelta();
  f->PenY = body->OuterRect.Top + body->TopDelta();
  THtTextRunFlags mask;
  mask.include(THtTextRunFlag::trfText);
  for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock())
    if (b->IsText() && !b->IsHidden()) b = body->DrawTextRun(b, THtDrawInfo{}, mask);
  std::istringstream in(static_cast<THtMetaCanvas&>(Doc.Surface()).Meta()->Dump());
  std::vector<std::string> fills;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Rect", 0) == 0) fills.push_back(line);
  return fills;
}

TEST_P(SearchTest, HighlightFillsEveryMatch) {
  UseTestCanvasClass();
  Load("<body style=\"margin:0;font:20px Arial\">ТОВАР товары</body>", &MetaCanvasClass());
  Doc->SetHighlightText(u"ТОВ");
  EXPECT_EQ(U8(Doc->HighlightText), "тов");
  // 10-px letters: "ТОВ" at 0 and at 55 ("ТОВАР " is 55 px), one pixel wider.
  EXPECT_EQ(HighlightFills(*Doc), (std::vector<std::string>{"Rect 0,0 31x20 fill #ffffef80",
                                                            "Rect 55,0 31x20 fill #ffffef80"}));
  // A letter whose lower case is longer does not move the matches after it.
  Load("<body style=\"margin:0;font:20px Arial\">İİ abc</body>", &MetaCanvasClass());
  Doc->SetHighlightText(u"abc");
  EXPECT_EQ(HighlightFills(*Doc), (std::vector<std::string>{"Rect 25,0 31x20 fill #ffffef80"}));
}

}  // namespace
}  // namespace ht
