// The default script adapter: "form." scripts call only the handlers the host
// registered by name (without case); the document's adapter property made from
// the configuration's ScriptAdapterClass, owned and freed with the document, and
// a written adapter that the document does not own.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/script_adapter.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;
using Strings = std::vector<std::string>;

// Counts its destructions (through Freed, which outlives it).
struct CountedAdapter : THtScriptAdapter {
  explicit CountedAdapter(int& AFreed) : Freed(AFreed) {}
  ~CountedAdapter() override { ++Freed; }
  int& Freed;
};

struct DefaultAdapterTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  std::shared_ptr<THtHostHandlers> Handlers = std::make_shared<THtHostHandlers>();
  int HostStandIn = 0;
  Strings Log;

  void SetUp() override {
    Config.Start();
    Doc = MakeDoc();
    Handlers->RegisterHandler(u"ButtonClick", [this](TElement* E) { Log.push_back(Name(E)); });
  }
  std::unique_ptr<THtDocument> MakeDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
  // A document shown by a host that offers its handlers.
  void Host() {
    Doc->Control = &HostStandIn;
    Doc->HostHandlers = Handlers;
  }
  static std::string Name(const TElement* E) { return E ? U8(E->GetAttribute(u"id")) : "-"; }
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
  // Clicks the element the way a release does: queued, then dispatched.
  void Click(const char* Id) {
    Doc->DoOnClick(ById(Id), ssLeft);
    Doc->ProcessElementEvents();
  }
};
HT_ENGINE_ROLES(DefaultAdapterTest);

TEST_P(DefaultAdapterTest, FormScriptsCallTheHandlerTheHostRegistered) {
  Host();
  Doc->Parse(
      u"<button id=b1 onclick=\"form.ButtonClick\">a</button>"
      "<button id=b2 onclick=\"FORM.ButtonClick\">b</button>"
      "<button id=b3 onclick=\"form.buttonclick\">c</button>"
      "<button id=b4 onclick=\"Form.BUTTONCLICK\">d</button>"
      // Names the host did not register, and scripts that are no "form." call.
      "<button id=u1 onclick=\"form.Close\">e</button>"
      "<button id=u2 onclick=\"form.\">f</button>"
      "<button id=u3 onclick=\"form.ButtonClick2\">g</button>"
      "<button id=u4 onclick=\"ButtonClick\">h</button>"
      "<button id=u5 onclick=\"self.ButtonClick\">i</button>"
      "<button id=u6 onclick=\"form\">j</button>");
  for (const char* id : {"b1", "u1", "b2", "u2", "b3", "u3", "b4", "u4", "u5", "u6"}) Click(id);
  EXPECT_EQ(Log, (Strings{"b1", "b2", "b3", "b4"}));
  EXPECT_TRUE(Doc->OwnsScriptAdapter());
  EXPECT_TRUE(Doc->ElementEvents.empty());
}

TEST_P(DefaultAdapterTest, OtherEventsAndImmediateEventsReachHandlersToo) {
  Host();
  Doc->Parse(u"<p id=p onmouseup=\"form.ButtonClick\" onscroll=\"form.ButtonClick\">x</p>");
  ById("p")->RunEvent(u"mouseup", ssLeft);
  Doc->ProcessElementEvents();
  ById("p")->RunImmediateEvent(u"scroll");
  EXPECT_EQ(Log, (Strings{"p", "p"}));
}

TEST_P(DefaultAdapterTest, WithoutHostOrHandlersNothingRuns) {
  Doc->Parse(u"<button id=b onclick=\"form.ButtonClick\">a</button>");
  // Handlers but no host.
  Doc->HostHandlers = Handlers;
  Click("b");
  // A host without handlers.
  Doc->HostHandlers = nullptr;
  Doc->Control = &HostStandIn;
  Click("b");
  EXPECT_TRUE(Log.empty());
  // Both: the call goes through; OnClick fired every time.
  int clicks = 0;
  Doc->OnClick = [&](TElement*) { ++clicks; };
  Doc->HostHandlers = Handlers;
  Click("b");
  EXPECT_EQ(Log, (Strings{"b"}));
  EXPECT_EQ(clicks, 1);
}

TEST_P(DefaultAdapterTest, HandlersAreReplacedAndRemovedByName) {
  Host();
  Doc->Parse(u"<button id=b onclick=\"form.buttonCLICK\">a</button>");
  Handlers->RegisterHandler(u"BUTTONCLICK", [this](TElement*) { Log.push_back("second"); });
  EXPECT_EQ(Handlers->Count(), 1u);
  Click("b");
  Handlers->RegisterHandler(u"buttonclick", nullptr);
  EXPECT_EQ(Handlers->FindHandler(u"ButtonClick"), nullptr);
  Click("b");
  EXPECT_EQ(Log, (Strings{"second"}));
}

TEST_P(DefaultAdapterTest, AHandlerMayFreeItsElementOrReplaceTheAdapter) {
  Host();
  Doc->Parse(
      u"<div id=d onclick=\"form.Swap\"><button id=b onclick=\"form.Free\">a</button></div>"
      "<p id=p onclick=\"form.ButtonClick\">x</p>");
  Handlers->RegisterHandler(u"Free", [this](TElement* E) {
    Log.push_back("free " + Name(E));
    E->Parent()->DeleteChild(E);
  });
  Handlers->RegisterHandler(u"Swap", [this](TElement* E) {
    Log.push_back("swap " + Name(E));
    Doc->SetScriptAdapter(nullptr);  // frees the adapter running this handler
  });
  Doc->DoOnClick(ById("b"), ssLeft);
  Doc->DoOnClick(ById("d"), ssLeft);
  Doc->DoOnClick(ById("p"), ssLeft);
  Doc->ProcessElementEvents();
  // The freed button gets nothing more; the next event makes a new adapter.
  EXPECT_EQ(Log, (Strings{"free b", "swap d", "p"}));
  EXPECT_TRUE(Doc->OwnsScriptAdapter());
}

// The default adapter's "form." calls, with listeners recorded.
struct ListeningAdapter : THtScriptAdapter {
  Strings* Log = nullptr;
  void RunFunction(TElement*, THtScriptObject Handler) override {
    Log->push_back(static_cast<const char*>(Handler));
  }
  using THtScriptAdapter::RunFunction;
};

TEST_P(DefaultAdapterTest, AnImmediateEventsHandlerMayFreeItsElement) {
  Host();
  ListeningAdapter adapter;
  adapter.Log = &Log;
  Doc->SetScriptAdapter(&adapter);
  Doc->Parse(u"<div id=d onresize=\"form.Free\"></div><p id=p onresize=\"form.ButtonClick\">x</p>");
  Handlers->RegisterHandler(u"Free", [this](TElement* E) {
    Log.push_back("free " + Name(E));
    E->Parent()->DeleteChild(E);
  });
  static const char kListener[] = "listener";
  for (const char* id : {"d", "p"}) ById(id)->AddEventListener(u"resize", kListener);
  ById("d")->RunImmediateEvent(u"resize");  // its listener does not run: it is gone
  ById("p")->RunImmediateEvent(u"resize");
  EXPECT_EQ(Log, (Strings{"free d", "p", "listener"}));
}

TEST_P(DefaultAdapterTest, ReadingMakesAnOwnedAdapterFreedWithTheDocument) {
  int freed = 0, made = 0;
  Config.Global().SetScriptAdapterClass([&] {
    ++made;
    return std::make_unique<CountedAdapter>(freed);
  });
  auto doc = MakeDoc();
  EXPECT_EQ(doc->ScriptAdapter(), nullptr);  // made on first read only
  THtScriptAdapter* a = doc->EnsureScriptAdapter();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(dynamic_cast<CountedAdapter*>(a), nullptr);
  EXPECT_TRUE(doc->OwnsScriptAdapter());
  EXPECT_EQ(doc->EnsureScriptAdapter(), a);
  EXPECT_EQ(doc->ScriptAdapter(), a);
  EXPECT_EQ(made, 1);
  // Writing the owned adapter back keeps it.
  doc->SetScriptAdapter(a);
  EXPECT_EQ(freed, 0);
  EXPECT_TRUE(doc->OwnsScriptAdapter());
  doc.reset();
  EXPECT_EQ(freed, 1);
}

TEST_P(DefaultAdapterTest, WritingFreesTheOwnedAndKeepsTheWrittenOne) {
  int freed = 0, freedWritten = 0;
  Config.Global().SetScriptAdapterClass([&] { return std::make_unique<CountedAdapter>(freed); });
  {
    CountedAdapter written(freedWritten);
    auto doc = MakeDoc();
    doc->EnsureScriptAdapter();
    doc->SetScriptAdapter(&written);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(doc->OwnsScriptAdapter());
    EXPECT_EQ(doc->ScriptAdapter(), &written);
    EXPECT_EQ(doc->EnsureScriptAdapter(), &written);
    doc.reset();
    EXPECT_EQ(freedWritten, 0);
  }
  EXPECT_EQ(freedWritten, 1);  // by its own scope
  EXPECT_EQ(freed, 1);
}

TEST_P(DefaultAdapterTest, TheDefaultClassMakesTheDefaultAdapterAndAnEmptyOneNone) {
  // The default class: the adapter of this file, not a script language.
  THtScriptAdapter* a = Doc->EnsureScriptAdapter();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(typeid(*a), typeid(THtScriptAdapter));
  EXPECT_TRUE(a->RunFunction(nullptr, u"f", {Variant(1)}).IsNull());
  // The class left empty: reading gives none; a document reading later makes none.
  Config.Global().SetScriptAdapterClass(nullptr);
  auto doc = MakeDoc();
  EXPECT_EQ(doc->EnsureScriptAdapter(), nullptr);
  EXPECT_FALSE(doc->OwnsScriptAdapter());
  // A class answering no adapter: none either.
  Config.Global().SetScriptAdapterClass([] { return std::unique_ptr<THtScriptAdapter>(); });
  EXPECT_EQ(doc->EnsureScriptAdapter(), nullptr);
  // A document that had one keeps it.
  EXPECT_EQ(Doc->EnsureScriptAdapter(), a);
}

TEST_P(DefaultAdapterTest, TheClassDecidesWhatScriptElementsReach) {
  // A script language installed as the class: the document's scripts reach it.
  Config.Global().SetScriptAdapterClass(
      [] { return std::make_unique<THtLanguageScriptAdapter>(); });
  auto doc = MakeDoc();
  doc->Parse(
      u"<script>function twice(e: variant; n: integer): integer; begin result := n * 2 end;"
      "</script><p id=p>x</p>");
  ASSERT_NE(dynamic_cast<THtLanguageScriptAdapter*>(doc->ScriptAdapter()), nullptr);
  TElement* p = nullptr;
  for (THtNode* n = doc->NextNode(); n; n = n->NextNode())
    if (n->GetAttribute(u"id") == u"p") p = static_cast<TElement*>(n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->EvaluateScript(u"twice", Variant(21)), 42);
}

TEST_P(DefaultAdapterTest, DocumentsWithoutHandlerCodeMakeNoAdapterForImmediateEvents) {
  Doc->Parse(u"<p id=p>x</p>");
  ById("p")->RunImmediateEvent(u"scroll");
  EXPECT_EQ(Doc->ScriptAdapter(), nullptr);
  // An event batch makes it (once for the document's life).
  Click("p");
  THtScriptAdapter* a = Doc->ScriptAdapter();
  EXPECT_NE(a, nullptr);
  Click("p");
  EXPECT_EQ(Doc->ScriptAdapter(), a);
}

// Records what the document asks of its adapter, in order.
struct LifeAdapter : THtScriptAdapter {
  Strings Calls;
  void AddScript(StringView Script, StringView) override { Calls.push_back("add " + U8(Script)); }
  void Compile() override { Calls.push_back("compile"); }
  void OnLoad(THtDocument* D) override {
    Calls.push_back(std::string("load ") + (D && D->Body() ? "laid out" : "?"));
  }
};

TEST_P(DefaultAdapterTest, TheDocumentCompilesAfterParsingAndLoadsOnceAfterTheFirstLayout) {
  LifeAdapter a;
  Doc->SetScriptAdapter(&a);
  Doc->Parse(u"<script>one</script><p id=p>x</p><script>two</script>");
  EXPECT_EQ(a.Calls, (Strings{"add one", "add two", "compile"}));
  Doc->CalcSize(300, 200);
  Doc->CalcSize(200, 200);
  Doc->Recalc();
  EXPECT_EQ(a.Calls, (Strings{"add one", "add two", "compile", "load laid out"}));
  // An unparsed document has nothing to announce.
  auto empty = MakeDoc();
  LifeAdapter b;
  empty->SetScriptAdapter(&b);
  empty->CalcSize(300, 200);
  EXPECT_TRUE(b.Calls.empty());
  Doc->SetScriptAdapter(nullptr);
}

}  // namespace
}  // namespace ht
