// Walking the element tree: previous elements, the walks over line content,
// and the document-wide tag and text positions.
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

struct ElementNavigationTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override { Config.Start(); }
  // A laid-out document.
  void Load(const char* Html) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(Html));
    Doc->CalcSize(800, 600);
  }
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
  // A text element as its content, another element as its id.
  static std::string Name(const TElement* E) {
    if (!E) return "-";
    return E->IsText() ? "'" + U8(E->Content()) + "'" : U8(E->GetAttribute(u"id"));
  }
};
HT_ENGINE_ROLES(ElementNavigationTest);

TEST_P(ElementNavigationTest, PreviousElement) {
  Load("<div id=a><p id=b>x<i id=c>y</i></p><p id=d>z</p></div>");
  EXPECT_EQ(ById("b")->PreviousElement(), ById("a"));
  EXPECT_EQ(Name(ById("d")->PreviousElement()), "'y'");
  EXPECT_EQ(Doc->PreviousElement(), nullptr);
  EXPECT_EQ(ById("b")->NextVisibleElement(), ById("b")->Element(0));
}

TEST_P(ElementNavigationTest, LineWalks) {
  Load(
      "<p id=p>one</p><div id=d><div id=e></div><p>two</p></div>"
      "<p>a<span id=ib style=\"display: inline-block\"></span>b"
      "<span id=it style=\"display: inline-table\"></span>c"
      "<span id=abs style=\"position: absolute; display: inline-block\"></span>"
      "<span id=fl style=\"float: left; display: inline-block\"></span>"
      "<span id=dy style=\"display: inline-block\"></span>d</p>");
  ById("dy")->Flags.include(TElementFlag::efDestroying);
  struct Case {
    const char* from;  // id, or id.N for a child
    const char* next;
    const char* previous;
  };
  const Case cases[] = {
      // From a paragraph's last text over a div into its first text.
      {"p.0", "'two'", "-"},
      {"d", "'two'", "'one'"},
      // An empty inline-block stops both walks, an empty inline table only the forward one.
      {"ib", "'b'", "'a'"},
      {"it", "'c'", "'b'"},
      // Absolute, floated and dying elements never come back.
      {"abs", "'d'", "'c'"},
      {"fl", "'d'", "'c'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::string from = c.from;
    const size_t dot = from.find('.');
    TElement* e = dot == std::string::npos
                      ? ById(from.c_str())
                      : ById(from.substr(0, dot).c_str())->Element(std::stoi(from.substr(dot + 1)));
    EXPECT_EQ(Name(e->NextLineElement()), c.next);
    EXPECT_EQ(Name(e->PreviousLineElement()), c.previous);
  }
  // The stops themselves, walking from the texts around them.
  TElement* a = ById("ib")->Parent()->Element(0);
  EXPECT_EQ(a->NextLineElement(), ById("ib"));
  EXPECT_EQ(Name(ById("it")->NextLineElement()->NextLineElement()), "'d'");
  EXPECT_EQ(ById("it")->Parent()->Element(2)->NextLineElement(), ById("it"));
  EXPECT_EQ(ById("it")->Parent()->Element(4)->PreviousLineElement()->PreviousLineElement(),
            ById("ib"));
  ById("dy")->Flags.exclude(TElementFlag::efDestroying);
}

TEST_P(ElementNavigationTest, PositionsInTheDocument) {
  Load("<p id=p>ab<br>c</p><div id=d></div>");
  EXPECT_EQ(Doc->AbsoluteLinePosition(), 0);
  EXPECT_EQ(Doc->AbsoluteTagIndex(), 0);
  TElement* p = ById("p");
  EXPECT_EQ(p->Element(0)->AbsoluteLinePosition(), 0);
  EXPECT_EQ(p->Element(1)->AbsoluteLinePosition(), 2);
  EXPECT_EQ(p->Element(2)->AbsoluteLinePosition(), 4);
  EXPECT_EQ(ById("d")->AbsoluteLinePosition(), 5);
  // The document is the body here; p, br, div count, text does not.
  EXPECT_EQ(p->AbsoluteTagIndex(), 1);
  EXPECT_EQ(ById("d")->AbsoluteTagIndex(), 3);
}

TEST_P(ElementNavigationTest, HtcliWalksAndEdits) {
  const std::string page =
      httest::TempFile("doc_walk_page.html", "<p id=p>ab<br>c</p><div id=d></div>");
  int status = 0;
  std::string out = httest::RunCommand(httest::Htcli("doc-walk '" + page + "'"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("0 0.0000 0 #document next=\"ab\" prev=-\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 4 \"c\" next=- prev=br\n"), std::string::npos) << out;
  out = httest::RunCommand(
      httest::Htcli("tree-edit '" + page + "' 'insert:d:<i id=i>x</i>' 'before:zz:p'"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("body: <p id=\"p\">ab<br/>c</p><div id=\"d\"><i id=\"i\">x</i></div>\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("error: no element \"zz\"\n"), std::string::npos) << out;
  httest::RunCommand(httest::Htcli("tree-edit '" + page + "' 'nonsense'") + " 2>/dev/null",
                     &status);
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace ht
