// The dispatch of queued element events: attribute code, listeners and OnClick in
// queue order, the end of a batch at a link's click or StopPropagation, disabled
// elements, events queued by handlers, and elements freed by handlers.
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

// The fixture is itself the script adapter, so dispatched code is written to Log instead of being
// executed, and each test compares the whole sequence.
struct EventsTest : TRoleTest, THtScriptAdapter {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  std::vector<std::string> Log;
  // Lets a test act in the middle of a dispatch, as a script would: stop it, queue more events or
  // delete elements.
  std::function<void(TElement*, StringView)> OnRun;

  // Button and target are read from Doc->Event during the call, so the entry shows what a script
  // would see, for example "p click p() button 1 target p".
  void Run(TElement* E, StringView Event, StringView Code) override {
    Log.push_back(Name(E) + " " + U8(Event) + " " + U8(Code) + " button " +
                  std::to_string(Doc->Event.Button) + " target " +
                  (Doc->Event.Target ? Name(Doc->Event.Target) : "-"));
    // Runs last, because the hook may free elements or change the event the entry is built from.
    if (OnRun) OnRun(E, Event);
  }
  // The handlers registered here are plain C strings, so the cast gives back their text.
  void RunFunction(TElement* E, THtScriptObject Handler) override {
    Log.push_back(Name(E) + " listener " + static_cast<const char*>(Handler));
  }
  void AddScript(StringView, StringView) override {}

  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(Utf8ToString(
        "<div id=d onclick=\"d()\" onmouseup=\"up()\"><p id=p onclick=\"p()\" ondblclick=\"pp()\">"
        "<a id=a href=\"u\" onclick=\"a()\">l</a></p>"
        "<button id=b disabled onclick=\"b()\">x</button>"
        "<button id=c disabled=\"FALSE\" onclick=\"c()\">y</button></div>"));
    // The document is a member and the adapter a base class, so the adapter outlives the document.
    Doc->SetScriptAdapter(this);
    Doc->OnClick = [this](TElement* E) { Log.push_back("OnClick " + Name(E)); };
  }
  static std::string Name(const TElement* E) { return U8(E->GetAttribute(u"id")); }
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    // A non-fatal failure; returning the document spares callers a null pointer.
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
};
HT_ENGINE_ROLES(EventsTest);

using Strings = std::vector<std::string>;

TEST_P(EventsTest, ClicksRunInQueueOrderWithButtonAndTarget) {
  // Static, so the pointer held as the handler stays valid until the dispatch.
  static const char kListener[] = "L";
  ById("p")->AddEventListener(u"dblclick", kListener);
  // The target is taken when an event is queued: it is cleared again before the dispatch, yet the
  // log still names p.
  Doc->Event.Target = ById("p");
  for (const char* id : {"p", "d"}) {
    // With ssDouble one call queues a click and then a dblclick, and OnClick runs for both. The
    // left button is logged as 1, the right as 3.
    Doc->DoOnClick(ById(id), ssLeft | ssDouble);
    // Nothing is logged for p, which has no mouseup code; OnClick does not follow a mouseup.
    ById(id)->RunEvent(u"mouseup", ssRight);
  }
  Doc->Event.Target = nullptr;
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"p click p() button 1 target p", "OnClick p",
                          "p dblclick pp() button 1 target p", "p listener L", "OnClick p",
                          "d click d() button 1 target p", "OnClick d",
                          // d has no dblclick code: OnClick alone
                          "OnClick d", "d mouseup up() button 3 target p"}));
  EXPECT_TRUE(Doc->ElementEvents.empty());
  EXPECT_FALSE(Doc->DispatchingEvents);
}

// The link's own code and OnClick both run before the batch ends; the clicks queued for p and d
// are dropped, not kept for later.
TEST_P(EventsTest, ALinksClickEndsTheBatch) {
  for (const char* id : {"a", "p", "d"}) Doc->DoOnClick(ById(id), ssLeft);
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"a click a() button 1 target -", "OnClick a"}));
  EXPECT_TRUE(Doc->ElementEvents.empty());
}

// The stop takes effect after the current event, so p still gets its OnClick while d gets nothing.
TEST_P(EventsTest, StopPropagationInAHandlerEndsTheBatch) {
  OnRun = [this](TElement*, StringView) { Doc->Event.StopPropagation(); };
  for (const char* id : {"p", "d"}) Doc->DoOnClick(ById(id), 0);
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"p click p() button 0 target -", "OnClick p"}));
}

// The attribute's value counts: b has a bare "disabled", but "FALSE" on c leaves it enabled.
TEST_P(EventsTest, DisabledElementsGetNoEvents) {
  for (const char* id : {"b", "c"}) Doc->DoOnClick(ById(id), 0);
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"c click c() button 0 target -", "OnClick c"}));
}

// The mouseup queued by p's handler is not part of the running batch. It stays in the queue and
// runs on the next ProcessElementEvents call.
TEST_P(EventsTest, HandlerEventsWaitAndReentryDoesNothing) {
  OnRun = [this](TElement* E, StringView Event) {
    if (Event == u"click" && Name(E) == "p") {
      ById("d")->RunEvent(u"mouseup");
      Doc->ProcessElementEvents();  // a dispatch runs: nothing
    }
  };
  Doc->DoOnClick(ById("p"), 0);
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"p click p() button 0 target -", "OnClick p"}));
  Log.clear();
  Doc->ProcessElementEvents();
  EXPECT_EQ(Log, (Strings{"d mouseup up() button 0 target -"}));
}

// The order p, c, d matters: p's handler deletes c while c's click and d's click, which has c as
// target, are still waiting.
TEST_P(EventsTest, AnElementFreedByAHandlerLeavesTheBatch) {
  OnRun = [this](TElement* E, StringView) {
    if (Name(E) == "p") ById("d")->DeleteChild(ById("c"));
  };
  Doc->Event.Target = ById("c");
  Doc->DoOnClick(ById("p"), 0);
  Doc->DoOnClick(ById("c"), 0);
  Doc->DoOnClick(ById("d"), 0);
  Doc->Event.Target = nullptr;
  Doc->ProcessElementEvents();
  // c's own events are gone; d's lost c as target.
  EXPECT_EQ(Log, (Strings{"p click p() button 0 target c", "OnClick p",
                          "d click d() button 0 target -", "OnClick d"}));
}

TEST_P(EventsTest, NothingWithoutAnAdapterAndTheQueueIsDropped) {
  // No adapter and no class to make one: nothing runs, not even OnClick, and the
  // events do not pile up from step to step.
  Config.Global().SetScriptAdapterClass(nullptr);
  Doc->SetScriptAdapter(nullptr);
  Doc->DoOnClick(ById("p"), 0);
  // The click is queued even without an adapter; it is the dispatch that discards it.
  EXPECT_EQ(Doc->ElementEvents.size(), 1u);
  Doc->ProcessElementEvents();
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(Doc->ElementEvents.empty());
  EXPECT_EQ(Doc->ScriptAdapter(), nullptr);
}

}  // namespace
}  // namespace ht
