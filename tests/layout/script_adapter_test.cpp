// Element scripts through the script language: ExecuteScript, EvaluateScript,
// event code, checked element handles and the restricted profile of documents.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/script_adapter.h"
#include "layout/document/text_element.h"
#include "script/script_parser.h"
#include "script/script_values.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

// Drives element scripts from C++ by function name and by event code, then reads back what the
// script recorded. The fixture tests share this page: its functions leave what they saw in the
// program variables seen and kept, which outlive the call. The later tests build small pages of
// their own for limits, load order and broken scripts. The JavaScript block must be passed over,
// since a script that does not compile makes Parse throw and SetUp would then fail.
constexpr char kPage[] =
    "<script>\n"
    "var seen: string; kept: variant;\n"
    "function twice(e: variant; n: integer): integer; begin result := n * 2 end;\n"
    "function idof(e: variant): integer; begin seen := e.GetAttribute('id'); result := 5 end;\n"
    "function keep(e: variant): integer; begin kept := e; result := 1 end;\n"
    "function keptid: string; begin result := kept.GetAttribute('id') end;\n"
    "function text(e: variant; s: variant): string; begin result := 'x' + s end;\n"
    "function peek(e: variant): boolean; begin result := FileExists('/etc/hostname') end;\n"
    "</script>\n"
    "<script type=\"text/javascript\">var x = function() { return 1; };</script>\n"
    "<div id=d><p id=e onclick=\"seen := Sender.GetAttribute('id') + ' ' + EventName\">x</p></div>"
    "<p id=f onclick=\"Sender.SetAttr('style', 'border-left: 5px solid red')\">y</p>"
    "<p id=g onclick=\"Sender.SetAttr('style', 'text-transform: uppercase')\">Up</p>"
    "<style>.cap { text-transform: capitalize }</style>"
    "<p id=h onclick=\"Sender.SetAttr('class', 'cap')\">big \u0451\u043B\u043A\u0430</p>";

// Runs each test once per engine role. Doc holds pointers to Config and Adapter, so it is declared
// last and destroyed first.
struct ScriptAdapterTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  THtLanguageScriptAdapter Adapter;
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    // The adapter has to be in place before Parse, which already compiles the page's scripts.
    Doc->SetScriptAdapter(&Adapter);
    Doc->Parse(Utf8ToString(kPage));
  }
  // Walks the nodes in document order. A missing id records a failure and returns the document
  // instead of null, so calls chained on the result don't crash.
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
  std::string Seen() { return U8(Adapter.Program().GetVar(u"seen").AsString()); }
};
HT_ENGINE_ROLES(ScriptAdapterTest);

TEST_P(ScriptAdapterTest, EvaluateScriptPassesTheElementAndAValue) {
  TElement* e = ById("e");
  EXPECT_EQ(e->EvaluateScript(u"twice", Variant(21)), 42);
  // The return value 5 and the id left in seen are separate proofs: the function's result came
  // back, and its first argument was this element.
  EXPECT_EQ(e->EvaluateScript(u"idof", Variant()), 5);
  EXPECT_EQ(Seen(), "e");
  // A function the program does not have gives null: 0.
  EXPECT_EQ(e->EvaluateScript(u"nosuch", Variant(1)), 0);
  // A text result that is no number cannot become one.
  EXPECT_THROW(e->EvaluateScript(u"text", Variant(u"y")), Exception);
}

TEST_P(ScriptAdapterTest, ExecuteScriptCallsTheFunctionWithTheElement) {
  // ExecuteScript gives no result back, so the variable seen is the only trace of the call.
  ById("d")->ExecuteScript(u"idof");
  EXPECT_EQ(Seen(), "d");
  ById("d")->ExecuteScript(u"nosuch");  // nothing
}

TEST_P(ScriptAdapterTest, EventCodeSeesSenderAndEventName) {
  ById("e")->RunImmediateEvent(u"click");
  EXPECT_EQ(Seen(), "e click");
}

// An inline style a script sets takes effect at the next layout, as one set by the
// element itself does.
TEST_P(ScriptAdapterTest, AStyleSetByAScriptRestylesTheElement) {
  TElement* f = ById("f");
  // A first layout without the border gives the baseline 0, so the 5 found later can only come
  // from the script.
  Doc->CalcSize(400, 300);
  EXPECT_EQ(f->BaseStyle()->BorderLeftWidthPx(), 0);
  f->RunImmediateEvent(u"click");
  // The attribute is read before the next layout; the computed border is checked only after it.
  EXPECT_EQ(U8(f->GetAttribute(u"style")), "border-left: 5px solid red");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(f->BaseStyle()->BorderLeftWidthPx(), 5);
}

// A text-transform a script sets changes the laid-out text at the next layout; the
// content stays as written.
TEST_P(ScriptAdapterTest, ATextTransformSetByAScriptChangesTheLaidOutText) {
  TElement* g = ById("g");
  Doc->CalcSize(400, 300);
  // The same text node is read before and after the script runs, so the pointer relies on a second
  // layout keeping the node.
  auto* t = dynamic_cast<TTextElement*>(g->Element(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(U8(String(t->Text())), "Up");
  g->RunImmediateEvent(u"click");
  Doc->CalcSize(400, 300);
  EXPECT_EQ(U8(String(t->Text())), "UP");
  EXPECT_EQ(U8(t->Content().ToString()), "Up");
}

// So does a class a script gives, under which the words are capitalized.
TEST_P(ScriptAdapterTest, AClassSetByAScriptCapitalizesTheLaidOutText) {
  TElement* h = ById("h");
  Doc->CalcSize(400, 300);
  auto* t = dynamic_cast<TTextElement*>(h->Element(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(U8(String(t->Text())), "big \u0451\u043B\u043A\u0430");
  h->RunImmediateEvent(u"click");
  Doc->CalcSize(400, 300);
  // Only the first letter of each word changes, also outside ASCII: U+0451 becomes U+0401 and the
  // letters after it stay small.
  EXPECT_EQ(U8(String(t->Text())), "Big \u0401\u043B\u043A\u0430");
  EXPECT_EQ(U8(t->Content().ToString()), "big \u0451\u043B\u043A\u0430");
}

TEST_P(ScriptAdapterTest, AFreedElementIsNilToScripts) {
  TElement* e = ById("e");
  EXPECT_EQ(e->EvaluateScript(u"keep", Variant()), 1);
  EXPECT_EQ(U8(Adapter.Program().RunFunction(u"keptid", {}).AsString()), "e");
  // The handle is copied out while the element still exists. After DeleteChild the raw pointer e
  // must not be used; the handle can still be asked and answers nil.
  const Variant handle = Adapter.Program().GetVar(u"kept");
  ById("d")->DeleteChild(e);
  EXPECT_TRUE(VariantToObjectOrNil(handle).IsNil());
  EXPECT_THROW(Adapter.Program().RunFunction(u"keptid", {}), Exception);
}

TEST_P(ScriptAdapterTest, DocumentScriptsRunRestricted) {
  try {
    ById("e")->EvaluateScript(u"peek", Variant());
    // FAIL returns from the test rather than throwing, so the handler below sees only the script's
    // own error.
    FAIL() << "file access was allowed";
  } catch (const Exception& x) {
    EXPECT_NE(std::string(x.what()).find("FileExists is not available to documents"),
              std::string::npos)
        << x.what();
  }
}

// A page whose script loops ends with the budget error of its configuration.
struct LoopingPage {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  THtLanguageScriptAdapter Adapter;
  std::unique_ptr<THtDocument> Doc;
  // Limits holds the step count first and the milliseconds second; 0 leaves that limit off. So {0,
  // 100} stops by time alone and {5000, 0} by steps alone.
  explicit LoopingPage(const char* Page, THtScriptLimits Limits) {
    Config.Start();
    Config.ScriptLimits = Limits;
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->SetScriptAdapter(&Adapter);
    Doc->Parse(Utf8ToString(Page));
  }
  // The element with id "e".
  TElement* First() {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"e") return static_cast<TElement*>(n);
    return Doc.get();
  }
};

// Gives the message of the Exception that Fn throws, or an empty string if it returns normally, so
// comparing with "" checks that nothing was thrown.
std::string ErrorOf(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const Exception& e) {
    return e.what();
  }
  return {};
}

TEST(ScriptAdapterLimits, LoopingScriptsEndWithTheBudgetError) {
  using Clock = std::chrono::steady_clock;
  // The configuration's default limits are on.
  EXPECT_TRUE(THtEngineConfig(std::make_unique<THtHeadlessBinding>()).ScriptLimits.Limited());
  {
    // The main block.
    LoopingPage page("<script>while true do ;</script><p id=e onclick=\"x := 1\">x</p>", {0, 100});
    const auto start = Clock::now();
    // The page was built without an error although its main block never ends: the block first runs
    // when an event needs the program. The 42 characters compared end just after "ms ", leaving
    // the rest of the message open.
    EXPECT_EQ(ErrorOf([&] { page.First()->RunImmediateEvent(u"click"); }).substr(0, 42),
              "Script stopped: it ran longer than 100 ms ");
    // The bound is far above the 100 ms budget, to leave room for slow machines.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  }
  {
    // An event handler, under the limits the host set last.
    LoopingPage page("<script>n := 0;</script><p id=e onclick=\"while true do n := n + 1\">x</p>",
                     {0, 100});
    // Replaces the {0, 100} given at construction. The error then names steps, so a run goes by
    // the configuration's current limits.
    page.Config.ScriptLimits = {5000, 0};
    EXPECT_EQ(ErrorOf([&] { page.First()->RunImmediateEvent(u"click"); }).substr(0, 36),
              "Script stopped: more than 5000 steps");
    // Variables keep their values when a run is stopped, so n shows how far the first handler got.
    const int64_t stepped = page.Adapter.Program().GetVar(u"n").AsInteger();
    // The next event runs with a budget of its own: the time ends it, not the steps.
    page.Config.ScriptLimits = {0, 100};
    const auto start = Clock::now();
    EXPECT_EQ(ErrorOf([&] { page.First()->RunImmediateEvent(u"click"); }).substr(0, 42),
              "Script stopped: it ran longer than 100 ms ");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_GT(page.Adapter.Program().GetVar(u"n").AsInteger(), stepped);
  }
}

TEST(ScriptAdapterLoad, TheOnloadCodeRunsOnceAfterTheFirstLayout) {
  LoopingPage page(
      "<body id=b onload=\"loads := loads + 1; who := Sender.GetAttribute('id') + ' ' + "
      "EventName\"><script>loads := 10; who := '';</script><p>x</p></body>",
      THtScriptLimits::Document());
  page.Doc->CalcSize(300, 200);
  // The second layout has another width, so it has real work to do and would show a load event
  // fired twice.
  page.Doc->CalcSize(200, 200);
  // The main block ran before the handler, each once.
  EXPECT_EQ(page.Adapter.Program().GetVar(u"loads").AsInteger(), 11);
  // The main block sets loads to 10 and the handler adds 1, giving 11. A second load event would
  // give 12, and a main block running after the handler would leave 10 and an empty who.
  EXPECT_EQ(U8(page.Adapter.Program().GetVar(u"who").AsString()), "b load");
}

TEST(ScriptAdapterLoad, ABrokenScriptShowsWhenTheDocumentIsParsed) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  THtLanguageScriptAdapter adapter;
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.SetScriptAdapter(&adapter);
  // The assignment has no expression, so compiling fails inside Parse itself, without waiting for
  // an event.
  EXPECT_THROW(doc.Parse(u"<script>begin x := ; end.</script><p>x</p>"), Exception);
  EXPECT_NE(doc.Body(), nullptr);  // the tree is built
}

TEST(ScriptAdapterLimits, ALoopingOnloadHandlerEndsWithTheBudgetError) {
  using Clock = std::chrono::steady_clock;
  LoopingPage page("<body onload=\"while true do ;\"><p id=e onclick=\"x := 1\">x</p></body>",
                   {0, 100});
  const auto start = Clock::now();
  // The handler's error leaves through CalcSize, so a host calling it has to expect script
  // exceptions there.
  EXPECT_EQ(ErrorOf([&] { page.Doc->CalcSize(300, 200); }).substr(0, 42),
            "Script stopped: it ran longer than 100 ms ");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  // The layout was done, and the load is not announced again.
  EXPECT_GT(page.Doc->DocumentHeight, 0);
  // A load event fired again would loop until the budget ran out and return that message instead
  // of an empty one.
  EXPECT_EQ(ErrorOf([&] { page.Doc->CalcSize(300, 200); }), "");
}

TEST(ScriptAdapterNone, WithoutAnAdapterNothingRuns) {
  THtEngineConfig config{std::make_unique<THtHeadlessBinding>()};
  config.Start();
  // Cleared before the document is created, and SetScriptAdapter is not called on it either.
  config.Global().SetScriptAdapterClass(nullptr);
  THtDocument doc(&TestCanvasClass(), false, &config);
  doc.Parse(u"<p id=e>x</p>");
  TElement* p = static_cast<TElement*>(doc.Body()->GetNode(0));
  // Gives 0, the same answer as for a function the program does not have; the ExecuteScript call
  // after it passes by not throwing.
  EXPECT_EQ(p->EvaluateScript(u"twice", Variant(21)), 0);
  p->ExecuteScript(u"twice");
}

}  // namespace
}  // namespace ht
