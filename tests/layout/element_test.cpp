/*
 * Checks element behaviour through whole documents: a test parses a small fragment, then looks at
 * the elements it produced. For scripting, a recording adapter is set on the document, so
 * attribute code, listeners and script elements show up as strings in call order. Further tests
 * cover link colours, attribute parsing, pseudo-elements, sibling and parent walks, and a width
 * transition stepped by hand. The role that comes in as the test parameter is bound into the
 * config, which must be started before the document is built on it.
 */
#include <gtest/gtest.h>

#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "css/measure.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

// Doc is built with Config's address. Members are destroyed in reverse order, so Config has to
// stay declared first to outlive the document.
struct ElementTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;
  void SetUp() override {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
  // Walks the nodes after the document itself and takes the first match. A missing id records a
  // failure and yields the document, so callers can go on without a null check.
  TElement* ById(const char* Id) {
    for (THtNode* n = Doc->NextNode(); n; n = n->NextNode())
      if (U8(n->GetAttribute(u"id")) == Id) return static_cast<TElement*>(n);
    ADD_FAILURE() << "no element " << Id;
    return Doc.get();
  }
};
HT_ENGINE_ROLES(ElementTest);

// Records what the element layer asks of scripting.
struct RecordingAdapter : THtScriptAdapter {
  std::vector<std::string> Calls;
  void Run(TElement* E, StringView Event, StringView Code) override {
    Calls.push_back("run " + U8(E->GetAttribute(u"id")) + " " + U8(Event) + " " + U8(Code));
  }
  void RunFunction(TElement* E, THtScriptObject Handler) override {
    // The handler is read back as a C string, so tests using this adapter must register character
    // arrays as listeners.
    Calls.push_back("call " + U8(E->GetAttribute(u"id")) + " " +
                    std::string(static_cast<const char*>(Handler)));
  }
  void AddScript(StringView Script, StringView Type) override {
    Calls.push_back("script " + U8(Script) + " " + U8(Type));
  }
};

TEST_P(ElementTest, AttributeCodeRunsBeforeTheListener) {
  RecordingAdapter adapter;
  Doc->SetScriptAdapter(&adapter);
  Doc->Parse(u"<p id=e onclick=\"go()\">x</p>");
  TElement* e = ById("e");
  static const char kFirst[] = "first", kSecond[] = "second", kOther[] = "other";
  e->AddEventListener(u"mouseover", kOther);
  e->AddEventListener(u"click", kFirst);
  e->AddEventListener(u"click", kSecond);
  e->RunImmediateEvent(u"click");
  // Two click listeners are registered, yet one call is expected: the earlier one. The mouseover
  // listener stays out as well.
  EXPECT_EQ(adapter.Calls, (std::vector<std::string>{"run e click go()", "call e first"}));
  adapter.Calls.clear();
  // The stop is set on the document's event, and the next run then reaches neither the attribute
  // code nor the listener.
  Doc->Event.StopPropagation();
  e->RunImmediateEvent(u"click");
  EXPECT_TRUE(adapter.Calls.empty());
}

TEST_P(ElementTest, EventsNeedAScriptAdapter) {
  Doc->Parse(u"<p id=e onclick=\"go()\">x</p>");
  ById("e")->RunImmediateEvent(u"click");  // nothing to run it: no effect
  ById("e")->RunEvent(u"click", 1);
  // A size of 1 also shows that RunImmediateEvent queued nothing; the one entry comes from
  // RunEvent, which queues even without an adapter.
  ASSERT_EQ(Doc->ElementEvents.size(), 1u);
  EXPECT_EQ(Doc->ElementEvents[0].Event, u"click");
  // A freed element leaves the queue.
  ById("e")->Parent()->DeleteChild(ById("e"));
  EXPECT_TRUE(Doc->ElementEvents.empty());
}

TEST_P(ElementTest, ScriptElementsGoToTheAdapter) {
  RecordingAdapter adapter;
  Doc->SetScriptAdapter(&adapter);
  // Must be set before Parse, since scripts are handed over while parsing. Three script elements
  // give two calls: the address that resolves to an empty string is dropped.
  Doc->OnGetUrl = [](THtDocument*, StringView Url, TElement*) {
    return Url == u"a.js" ? String(u"https://x/a.js") : String();
  };
  Doc->Parse(
      u"<script type=\"text/x\">var a;</script><script src=\"a.js\"></script>"
      u"<script src=\"none.js\"></script><p>x</p>");
  // An inline script passes its text and type. One with src passes the resolved address and no
  // type, hence the trailing space.
  EXPECT_EQ(adapter.Calls,
            (std::vector<std::string>{"script var a; text/x", "script https://x/a.js "}));
}

TEST_P(ElementTest, BodyLinkColoursLinks) {
  Doc->Parse(u"<html><body link=\"red\"><a id=a href=\"#\">l</a><span id=s>s</span></body></html>");
  uint32_t c = 0;
  EXPECT_TRUE(ById("a")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
  EXPECT_EQ(c, 0xFFFF0000u);
  // Here c still holds red from the link, so the return value is what tells that the span has no
  // colour.
  EXPECT_FALSE(ById("s")->BaseStyle()->GetColorProp(TCSSProperty::cspColor, c, false, false));
}

TEST_P(ElementTest, ParseAttributesString) {
  Doc->Parse(u"<p id=e>x</p>");
  TElement* e = ById("e");
  // The id changes from e to b, so the pointer is used from here on instead of a new lookup.
  e->ParseAttributesString(u"class=\"a\" id=\"b\"");
  EXPECT_EQ(e->GetAttribute(u"class"), u"a");
  EXPECT_EQ(e->GetAttribute(u"id"), u"b");
  EXPECT_TRUE(e->HasClass(u"a"));
  // An unquoted last value keeps its last character.
  e->ParseAttributesString(u"title=x width=10");
  EXPECT_EQ(e->GetAttribute(u"title"), u"x");
  EXPECT_EQ(e->GetAttribute(u"width"), u"10");
}

TEST_P(ElementTest, PseudoElementsAreOwnedOutsideTheChildList) {
  Doc->Parse(u"<style>p::before { content: \"x\" }</style><p id=e>y</p>");
  TElement* e = ById("e");
  ASSERT_NE(e->BeforeElement(), nullptr);
  // The one child is the text y. The pseudo-element names e as its parent without being counted,
  // and it shares e's key.
  EXPECT_EQ(e->Count(), 1);
  EXPECT_EQ(e->BeforeElement()->Parent(), e);
  EXPECT_EQ(e->BeforeElement()->Document(), Doc.get());
  EXPECT_EQ(e->BeforeElement()->Index, e->Index);
  // Freeing the element frees its pseudo-elements (checked by the sanitizer runs).
  e->Parent()->DeleteChild(e);
}

TEST_P(ElementTest, TreeWalks) {
  Doc->Parse(u"<div id=d><p id=a>x</p>  <br> text <b id=b>y<i id=i>z</i></b>\n</div><p id=o>w</p>");
  TElement* a = ById("a");
  // Steps over the blank text and the br to reach the text node. After b there is just a newline,
  // so the walk from there ends in null.
  TElement* text = a->NextNonEmptySibling();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsText());
  EXPECT_EQ(Trim(text->Content()), u"text");
  EXPECT_EQ(text->NextNonEmptySibling(), ById("b"));
  EXPECT_EQ(ById("b")->NextNonEmptySibling(), nullptr);
  EXPECT_EQ(ById("b")->PreviousNonEmptySibling(), text);
  EXPECT_EQ(a->PreviousNonEmptySibling(), nullptr);
  // The common parent of an element and its descendant is the element's parent.
  EXPECT_EQ(ById("b")->CommonParentWith(ById("i")), ById("d"));
  EXPECT_EQ(ById("i")->CommonParentWith(ById("a")), ById("d"));
  // The fragment's top-level elements hang directly on the document, which is therefore the
  // nearest parent of o and i.
  EXPECT_EQ(ById("o")->CommonParentWith(ById("i")), Doc.get());
  // AppendChild appends.
  EXPECT_EQ(ById("d")->AppendChild(ById("o")), ById("o"));
  EXPECT_EQ(ById("d")->Element(ById("d")->Count() - 1), ById("o"));
}

TEST_P(ElementTest, AnimationStepsRunUnderTheLayoutLock) {
  Doc->Parse(u"<p id=e style=\"width: 10px; transition: width 100ms linear\">x</p>");
  TElement* e = ById("e");
  e->SetAttribute(u"style", u"width: 30px; transition: width 100ms linear");
  e->StyleChanged(false);
  Doc->CalcStyle();
  ASSERT_EQ(Doc->Animations().Count(), 1u);
  // Both flags are cleared so that the checks below see what the step itself sets.
  Doc->NeedRecalc = Doc->NeedRepaint = false;
  EXPECT_TRUE(Doc->StepAnimations(50));
  EXPECT_TRUE(Doc->NeedRecalc);
  EXPECT_TRUE(Doc->NeedRepaint);
  TMeasure w = e->BaseStyle()->Width();
  // Halfway through a linear 100 ms: 10 + (30 - 10) * 50 / 100 = 20.
  EXPECT_FLOAT_EQ(w.ToPixels(), 20.0f);
  Doc->StepAnimations(100);
  EXPECT_EQ(Doc->Animations().Count(), 0u);
  e->DeleteAllAnimations();
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_P(ElementTest, DocumentsOwnPseudoElementsAreFreedSafely) {
  // A fragment makes the document its body: it gets the ::after itself.
  Doc->Parse(u"<style>*::after { content: \"x\" }</style>text");
  // Asserted first, because without this pseudo-element the reset below would exercise nothing.
  ASSERT_NE(Doc->AfterElement(), nullptr);
  Doc.reset();  // checked by the sanitizer runs
}

}  // namespace
}  // namespace ht
