// Hover tracking: :hover on the target chain, the document's enter and exit
// notifications, link events, queued element events and the restyle of what
// :hover rules reach.
#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

struct HoverTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  std::vector<std::string> Log;
  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(
        "<style>p:hover { color: red } a:hover + b { position: absolute }</style>"
        "<div id=d><p id=p>x <a id=a href=\"u\">l</a><b id=b>y</b><i id=i>z</i></p></div>"));
    const auto log = [this](const char* What) {
      return [this, What](TElement* E) { Log.push_back(What + Name(E)); };
    };
    Doc->OnElementEnter = log("enter ");
    Doc->OnElementExit = log("exit ");
    Doc->OnURLEnter = log("url-enter ");
    Doc->OnURLExit = log("url-exit ");
  }
  static std::string Name(const TElement* E) {
    const String id = E->GetAttribute(u"id");
    return U8(id.empty() ? (E->Tag().empty() ? String(u"#doc") : E->Tag()) : id);
  }
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
  bool Hovered(const char* Id) { return ById(Id)->CurrentPC().contains(TCSSPseudoClass::pcHover); }
  // The queued element events as "name event", emptied.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> r;
    for (const THtElementEvent& e : Doc->ElementEvents)
      r.push_back(Name(e.Element) + " " + U8(e.Event));
    Doc->ElementEvents.clear();
    return r;
  }
  // The names from the element up to the document.
  std::vector<std::string> Chain(const char* Id) {
    std::vector<std::string> r;
    for (TElement* e = ById(Id); e; e = e->Parent()) r.push_back(Name(e));
    return r;
  }
};
HT_ENGINE_ROLES(HoverTest);

using Strings = std::vector<std::string>;

TEST_P(HoverTest, EnteringALinkHoversItsChainAndRestylesItsSibling) {
  EXPECT_EQ(ById("b")->BaseStyle()->Position(), TElementPosition::epStatic);
  Doc->UpdateHover(ById("a"), 4);
  Strings want, events;
  for (const std::string& n : Chain("a")) {
    want.push_back("enter " + n);
    if (n == "a") want.push_back("url-enter a");
    events.push_back(n + " mousemove");
    events.push_back(n + " mouseover");
  }
  EXPECT_EQ(Log, want);
  EXPECT_EQ(TakeEvents(), events);
  EXPECT_EQ(Doc->ElementEvents.size(), 0u);
  for (const char* id : {"a", "p", "d"}) EXPECT_TRUE(Hovered(id)) << id;
  EXPECT_FALSE(Hovered("b"));
  EXPECT_EQ(Doc->HoverElement, ById("a"));
  // The next sibling of the restyled chain followed the a:hover + b rule.
  EXPECT_EQ(ById("b")->BaseStyle()->Position(), TElementPosition::epAbsolute);
  EXPECT_FALSE(Doc->Changed);
}

TEST_P(HoverTest, MovingToASiblingLeavesOnlyWhatItDoesNotShare) {
  Doc->UpdateHover(ById("a"));
  Log.clear();
  TakeEvents();
  Doc->UpdateHover(ById("b"), 0);
  // The link is left first, then b is entered; p and above stay hovered.
  EXPECT_EQ(Log, (Strings{"exit a", "url-exit a", "enter b"}));
  Strings events{"a mouseout", "b mousemove", "b mouseover"};
  for (const std::string& n : Chain("p")) events.push_back(n + " mousemove");
  EXPECT_EQ(TakeEvents(), events);
  EXPECT_FALSE(Hovered("a"));
  EXPECT_TRUE(Hovered("b"));
  EXPECT_TRUE(Hovered("p"));
  EXPECT_EQ(ById("b")->BaseStyle()->Position(), TElementPosition::epStatic);
  // The same target again: only moves.
  Log.clear();
  Doc->UpdateHover(ById("b"));
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(TakeEvents().size(), Chain("b").size());
}

TEST_P(HoverTest, MovingOutLeavesTheWholeChainInnermostFirst) {
  Doc->UpdateHover(ById("a"));
  Log.clear();
  TakeEvents();
  Doc->UpdateHover(nullptr);
  Strings want;
  for (const std::string& n : Chain("a")) {
    want.push_back("exit " + n);
    if (n == "a") want.push_back("url-exit a");
  }
  EXPECT_EQ(Log, want);
  EXPECT_EQ(Doc->HoverElement, nullptr);
  for (THtNode* n = Doc.get(); n; n = n->NextNode())
    EXPECT_FALSE(static_cast<TElement*>(n)->CurrentPC().contains(TCSSPseudoClass::pcHover));
}

TEST_P(HoverTest, EnterAndLeaveNotifyOnlyOnAChange) {
  TElement* i = ById("i");
  i->MouseEnter();
  i->MouseEnter();
  i->MouseLeave();
  i->MouseLeave();
  EXPECT_EQ(Log, (Strings{"enter i", "exit i"}));
  EXPECT_EQ(TakeEvents(), (Strings{"i mouseover", "i mouseout"}));
  EXPECT_TRUE(Doc->Changed);
}

TEST_P(HoverTest, AFreedHoverElementHandsOverToItsParent) {
  Doc->UpdateHover(ById("a"));
  Doc->MouseDownElement = ById("a");
  TElement* p = ById("p");
  p->DeleteChild(ById("a"));
  EXPECT_EQ(Doc->HoverElement, p);
  EXPECT_EQ(Doc->MouseDownElement, p);
  // A freed subtree hands over to the first ancestor that stays.
  TElement* d = ById("d");
  d->DeleteChild(p);
  EXPECT_EQ(Doc->HoverElement, d);
  // Moving on from there works as usual.
  Log.clear();
  Doc->UpdateHover(nullptr);
  EXPECT_EQ(Log.front(), "exit d");
}

// Restyling a hovered element inside a counter's scope restyles the scope, so
// the counters count once (they were stepped again on every hover change).
TEST_P(HoverTest, HoverInsideCounterScopesKeepsTheNumbers) {
  for (const char* page :
       {"<style>ol { counter-reset: n } li { counter-increment: n }"
        " li::before { content: counter(n) } span:hover { color: red }</style>"
        "<ol><li id=x><span id=s1>x</span></li><li id=y><span id=s2>y</span></li>"
        "<li id=z>z</li></ol>",
        // The counter reset on an earlier sibling.
        "<style>h1 { counter-reset: n } li { counter-increment: n }"
        " li::before { content: counter(n) } span:hover { color: red }</style>"
        "<h1>t</h1><li id=x><span id=s1>x</span></li><li id=y><span id=s2>y</span></li>"
        "<li id=z>z</li>"}) {
    SCOPED_TRACE(page);
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(page));
    const auto numbers = [this] {
      std::string r;
      for (const char* id : {"x", "y", "z"})
        r += U8(ById(id)->BeforeElement()->Element(0)->Content());
      return r;
    };
    EXPECT_EQ(numbers(), "123");
    for (const char* id : {"s1", "s2", "s1", "z"}) {
      Doc->UpdateHover(ById(id));
      EXPECT_EQ(numbers(), "123") << id;
    }
    Doc->CalcStyle();
    EXPECT_EQ(numbers(), "123");
    // A restyle asked of one item alone counts from the reset too, and so does
    // the document's pass over one changed item.
    ById("y")->StyleChanged(true);
    ById("y")->RecalcStyle();
    EXPECT_EQ(numbers(), "123");
    ById("y")->StyleChanged(true);
    Doc->CalcStyle();
    EXPECT_EQ(numbers(), "123");
  }
}

}  // namespace
}  // namespace ht
