// The document's selection of text and its HTML: which elements lie in it, which
// are wholly selected, and what GetSelectedHTML writes for it.
#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

constexpr char kPage[] =
    "<p id=a>Hello <b id=b>bold</b> world</p><p id=c>Second <a id=l href=\"u\">link</a> para</p>"
    "<div id=d><span id=s>in span</span></div><p id=e>1 &lt; 2 &amp; 3</p><p id=f>a<br>b</p>"
    "<div id=g><p id=h>one</p><p id=k>two</p></div>";

struct SelectionTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(kPage));
  }
  TElement* ById(const std::string& Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
  // "id" is the element, "id.N" its N-th child.
  TElement* At(const std::string& Path) {
    const size_t dot = Path.find('.');
    if (dot == std::string::npos) return ById(Path);
    return ById(Path.substr(0, dot))->Element(std::stoi(Path.substr(dot + 1)));
  }
  void Select(const std::string& Start, int32_t StartPos, const std::string& End, int32_t EndPos) {
    Doc->Selection.SetStartElement(At(Start));
    Doc->Selection.StartPos = StartPos;
    Doc->Selection.SetEndElement(At(End));
    Doc->Selection.EndPos = EndPos;
  }
};
HT_ENGINE_ROLES(SelectionTest);

struct HtmlCase {
  const char* start;
  int32_t startPos;
  const char* end;
  int32_t endPos;
  const char* html;
};

TEST_P(SelectionTest, SelectedHtml) {
  // Laid out: the writer walks the line content, which only laid-out elements have.
  Doc->CalcSize(800, 600);
  const HtmlCase cases[] = {
      // Inside one text: its characters only.
      {"a.0", 2, "a.0", 5, "ell"},
      // The same, inverted.
      {"a.0", 5, "a.0", 2, "ell"},
      // Across paragraphs: both keep their tags; inline markup wholly inside keeps its.
      {"a.0", 1, "c.0", 4, "<p id=\"a\">Hello <b id=\"b\">bold</b> world</p><p id=\"c\">Sec</p>"},
      // Inside a link: the link holding the start keeps its tags.
      {"l.0", 2, "l.0", 4, "<a href=\"u\" id=\"l\">in</a>"},
      // A div wholly selected through its only span.
      {"s.0", 1, "s.0", 8, "<div id=\"d\"><span id=\"s\">in span</span></div>"},
      // Text is escaped.
      {"e.0", 1, "e.0", 10, "<p id=\"e\">1 &lt; 2 &amp; 3</p>"},
      // A line break.
      {"f.0", 1, "f.2", 2, "<p id=\"f\">a<br/>b</p>"},
      // A paragraph reached only at its start writes nothing (no empty paragraph).
      {"h.0", 1, "k.0", 1, "<p id=\"h\">one</p>"},
      // An empty selection writes nothing.
      {"a.0", 3, "a.0", 3, ""},
  };
  for (const HtmlCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.startPos) + " " + c.end + " " +
                 std::to_string(c.endPos));
    Select(c.start, c.startPos, c.end, c.endPos);
    EXPECT_EQ(U8(Doc->GetSelectedHTML()), c.html);
    EXPECT_FALSE(Doc->SelectedHTMLOnly);
  }
  // Outside selection mode the writers write everything.
  EXPECT_EQ(U8(ById("b")->GetOuterHTML()), "<b id=\"b\">bold</b>");
}

TEST_P(SelectionTest, EndsOrderAndMembership) {
  TDocSelection& sel = Doc->Selection;
  EXPECT_TRUE(sel.Empty());
  Select("c.0", 3, "a.0", 2);
  EXPECT_TRUE(sel.Inverted());
  EXPECT_EQ(sel.RealStartElement(), At("a.0"));
  EXPECT_EQ(sel.RealStartPos(), 2);
  EXPECT_EQ(sel.RealEndElement(), At("c.0"));
  sel.Invert();
  EXPECT_FALSE(sel.Inverted());
  EXPECT_EQ(sel.RealStartElement(), At("a.0"));
  EXPECT_TRUE(sel.InSelection(ById("b")));
  EXPECT_TRUE(sel.FullSelected(ById("b")));
  EXPECT_FALSE(sel.FullSelected(ById("a")));
  EXPECT_TRUE(sel.PartiallyInSelection(ById("a")));
  EXPECT_TRUE(sel.PartiallyInSelection(ById("c")));
  EXPECT_FALSE(sel.InSelection(ById("l")));
  EXPECT_FALSE(sel.PartiallyInSelection(ById("d")));
  // A text end before the first character leaves that text out.
  Select("a.0", 1, "c.0", 0);
  EXPECT_FALSE(sel.InSelection(At("c.0")));
  // Freeing an end clears the selection.
  Select("a.0", 1, "b.0", 3);
  ById("a")->DeleteChild(ById("b"));
  EXPECT_TRUE(sel.Empty());
  EXPECT_EQ(sel.StartElement(), nullptr);
}

TEST_P(SelectionTest, SelectAllTakesTheWholeBody) {
  Doc->Selection.SelectAll();
  const String html = Doc->GetSelectedHTML();
  // Everything but the body itself.
  EXPECT_EQ(html, Doc->Body()->GetInnerHTML());
  Doc->NeedRepaint = false;
  Doc->Selection.Clear();
  EXPECT_TRUE(Doc->NeedRepaint);
  EXPECT_EQ(Doc->GetSelectedHTML(), u"");
}

}  // namespace
}  // namespace ht
