/*
 * Drives documents through creation, parsing, style loading and child list edits, then reads back
 * the resulting tree and settings. NewDoc builds a document on the fixture's configuration, which
 * SetUp has started, and most tests then parse a short string into it. A document takes one Parse,
 * so table-driven tests make a fresh document for each row. Documents of one test share that
 * configuration, so a registered element class or a cached style sheet made through one is seen by
 * the next. The role from GetParam picks the binding the configuration is built on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas/test_canvas.h"
#include "core/html/html_parser.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

// Adds nothing to TElement, so its class object alone shows whether the registry chose it.
class TBlinkElement : public TElement {
  HT_NODE_CLASS(TBlinkElement);
};
HT_NODE_CLASS_IMPL(TBlinkElement, TElement)

// A configuration of its own per test, on the test canvas.
struct DocumentTest : TRoleTest {
  // Documents receive this object's address. They are locals of the test body, so they are gone
  // before the fixture destroys it.
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override {
    Config.Start();
  }
  // The canvas class is passed outright because a document made with null on a freshly started
  // configuration throws, as NoCanvasClass checks.
  std::unique_ptr<THtDocument> NewDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
};
HT_ENGINE_ROLES(DocumentTest);

// These values hold before any Parse: the document is its own body and starts in quirks mode.
TEST_P(DocumentTest, FreshDocumentDefaults) {
  auto d = NewDoc();
  EXPECT_EQ(d->Body(), d.get());
  EXPECT_EQ(d->DefaultFontSize, 16.0f);
  EXPECT_EQ(U8(d->DefaultFontName), "Times New Roman");
  EXPECT_EQ(d->MaxNonBreakPart, 10);
  EXPECT_EQ(d->Media, TCSSMedia::cmScreen);
  EXPECT_EQ(d->Encoding, THtmlEncoding::heUTF16);
  EXPECT_EQ(d->DPI(), 96);
  EXPECT_EQ(d->PrintDPI, 96);
  EXPECT_TRUE(d->IsQuirksMode());
  EXPECT_TRUE(d->NeedRecalc);
  EXPECT_EQ(d->DefaultBackgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(d->CanvasClass(), &TestCanvasClass());
  EXPECT_EQ(d->Document(), d.get());
}

TEST_P(DocumentTest, ElementClassesFromTheConfiguration) {
  auto d = NewDoc();
  // The created element dies at the end of the statement, but the address compared belongs to its
  // static class object, which outlives it.
  EXPECT_EQ(&d->CreateElement(u"blink")->ClassType(), &TElement::StaticClass());
  EXPECT_EQ(&d->CreateElement(u"")->ClassType(), &TTextElement::StaticClass());
  EXPECT_EQ(&d->CreateElement(u"BR")->ClassType(), &TTextElement::StaticClass());
  // The star replaces the fallback for names with no class of their own, so the same "blink" now
  // gives a different class.
  Config.RegisterElementClass(u"*", &TBlinkElement::StaticClass());
  EXPECT_EQ(&d->CreateElement(u"blink")->ClassType(), &TBlinkElement::StaticClass());
  // A name registered for itself wins over the star, and the lookup ignores case: "MARQUEE"
  // answers for "Marquee".
  Config.RegisterElementClass(u"MARQUEE", &TTextElement::StaticClass());
  EXPECT_EQ(&d->CreateElement(u"Marquee")->ClassType(), &TTextElement::StaticClass());

  // Another configuration keeps its own registry.
  THtEngineConfig other{std::make_unique<THtHeadlessBinding>()};
  other.Start();
  THtDocument d2(&TestCanvasClass(), false, &other);
  EXPECT_EQ(&d2.CreateElement(u"blink")->ClassType(), &TElement::StaticClass());
}

TEST_P(DocumentTest, NoCanvasClass) {
  THtEngineConfig bare{RoleBinding(GetParam())};
  bare.Start();
  try {
    THtDocument d(nullptr, false, &bare);
    // Reached only if the constructor did not throw. The try block is used instead of EXPECT_THROW
    // so that the message can be read.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "No canvas class provided to HTML document");
  }
}

// This configuration refuses a default canvas class, so each document must be given one. The Wx
// traits are used here whatever role the test runs in.
TEST_P(DocumentTest, WxConfigurationHasNoDefaultCanvasClass) {
  THtEngineConfig wx{std::make_unique<THtHeadlessBinding>(WxBindingTraits())};
  wx.Start();
  EXPECT_THROW(wx.SetDefaultCanvasClass(&TestCanvasClass()), EInvalidOperation);
  EXPECT_THROW(THtDocument(nullptr, false, &wx), Exception);
  THtDocument d(&TestCanvasClass(), false, &wx);
  d.Parse(u"<p>x</p>");
  EXPECT_EQ(d.Body()->Count(), 1);
}

// Here tag is the document's own tag after parsing, and declarations is the expected size of
// ProcessingInstructins, where comments do not count.
struct ParseCase {
  const char* html;
  bool quirks;
  const char* tag;
  const char* title;
  const char* bodyTag;  // the body element's tag
  int declarations;
};

// The first two rows differ only in white space and must give the same result. A lone body tag is
// enough to make the document "html" with a separate body, while a fragment leaves it as "body".
TEST_P(DocumentTest, ParseNormalises) {
  const ParseCase cases[] = {
      {"<!-- c --><!DOCTYPE html><html lang=\"ru\"><head><title>T</title></head><body>", false,
       "html", "T", "body", 1},
      {"<!-- c -->\n<!DOCTYPE html>\n<html lang=\"ru\">\n  <head>\n    <title>T</title>\n  "
       "</head>\n  <body>\n  </body>\n</html>\n",
       false, "html", "T", "body", 1},
      // A fragment makes the document its own body.
      {"<p>one</p><p>two</p>", true, "body", "", "body", 0},
      {"just text", true, "body", "", "body", 0},
      {"<body><p>x</p></body>", true, "html", "", "body", 0},
      {"<html><p>x</p></html>", true, "html", "", "body", 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.html);
    auto d = NewDoc();
    d->Parse(Utf8ToString(c.html));
    EXPECT_EQ(d->IsQuirksMode(), c.quirks);
    EXPECT_EQ(U8(d->Tag()), c.tag);
    EXPECT_EQ(U8(d->Title), c.title);
    ASSERT_NE(d->Body(), nullptr);
    EXPECT_EQ(U8(d->Body()->Tag()), c.bodyTag);
    EXPECT_EQ(int(d->ProcessingInstructins().size()), c.declarations);
  }
}

// The html element does not become a child: its lang attribute and its two children land on the
// document itself, so Count is 2.
TEST_P(DocumentTest, HtmlRootGivesItsAttributesAndChildren) {
  auto d = NewDoc();
  d->Parse(
      u"<!DOCTYPE html><html lang=\"ru\"><head><title>T</title></head><body><p>a</p></body>"
      u"</html>");
  EXPECT_EQ(U8(d->GetAttribute(u"lang")), "ru");
  EXPECT_EQ(U8(d->ProcessingInstructins()[0]), "<!DOCTYPE html>");
  ASSERT_EQ(d->Count(), 2);
  EXPECT_EQ(U8(d->Element(0)->Tag()), "head");
  EXPECT_EQ(d->Element(1), d->Body());
  EXPECT_EQ(d->Head(), d->Element(0));
  EXPECT_EQ(d->Body()->Document(), d.get());
  EXPECT_EQ(d->Body()->Element(0)->Document(), d.get());
}

// With an html tag but no body tag, a body is made. The style stays a child of the document in
// front of it, and the paragraphs move inside.
TEST_P(DocumentTest, ContentMovesIntoANewBodyInOrder) {
  auto d = NewDoc();
  d->Parse(u"<html><style>p{}</style><p>one</p><p>two</p></html>");
  ASSERT_NE(d->Body(), d.get());
  ASSERT_EQ(d->Count(), 2);
  EXPECT_EQ(U8(d->Element(0)->Tag()), "style");
  EXPECT_EQ(d->Element(1), d->Body());
  ASSERT_EQ(d->Body()->Count(), 2);
  EXPECT_EQ(U8(d->Body()->Element(0)->TextContent()), "one");
  EXPECT_EQ(U8(d->Body()->Element(1)->TextContent()), "two");
  // Only the order of the indexes is checked, not their values.
  EXPECT_GT(d->Body()->Element(1)->Index, d->Body()->Element(0)->Index);
}

TEST_P(DocumentTest, XhtmlDoctypeMakesTagsCaseSensitive) {
  auto d = NewDoc();
  d->Parse(u"<!DOCTYPE xhtml><html><body><Foo>x</Foo></body></html>");
  EXPECT_FALSE(d->IsQuirksMode());
  ASSERT_NE(d->Body(), nullptr);
  EXPECT_EQ(U8(d->Body()->Element(0)->Tag()), "Foo");
}

// The refused second call must also leave the first content in place, hence the text check after
// the catch.
TEST_P(DocumentTest, ParseOnlyOnce) {
  auto d = NewDoc();
  d->Parse(u"<p>a</p>");
  try {
    d->Parse(u"<p>b</p>");
    FAIL();
  } catch (const EHtmlParserException& e) {
    EXPECT_EQ(U8(e.Message()), "THtDOcument.Parse should be called only once");
  }
  EXPECT_EQ(U8(d->Body()->TextContent()), "a");
}

TEST_P(DocumentTest, QuirksSelector) {
  auto d = NewDoc();
  // The selector is set before Parse. Under the default one the same kind of fragment ends in
  // quirks mode, as ParseNormalises shows.
  d->SetQuirksModeSelector(THtQuirksMode::qmDocType);
  d->Parse(u"<p>a</p>");
  EXPECT_FALSE(d->IsQuirksMode());
  auto q = NewDoc();
  q->SetQuirksModeSelector(THtQuirksMode::qmQuirks);
  q->Parse(u"<!DOCTYPE html><p>a</p>");
  EXPECT_FALSE(q->IsQuirksMode());  // a declaration decides whatever the selector says
}

// The cache is keyed by the sheet's text, so two documents parsing equal text leave one entry.
TEST_P(DocumentTest, SharedStylesParseOnce) {
  auto a = NewDoc();
  auto b = NewDoc();
  a->ParseStyles(u"p { color: red }");
  b->ParseStyles(u"p { color: red }");
  EXPECT_EQ(Config.StyleSheetTexts().Count(), 1);
  std::shared_ptr<TCSSStyleSheet> s;
  ASSERT_TRUE(Config.StyleSheetTexts().FindSS(u"p { color: red }", s));
  EXPECT_EQ(Config.SelfStyles().Count(), 0);  // style attributes have their own cache
  auto c = NewDoc();
  // Must come before ParseStyles: the new text then bypasses the cache and the count stays at 1.
  c->SharedStyles = false;
  c->ParseStyles(u"div { color: red }");
  EXPECT_EQ(Config.StyleSheetTexts().Count(), 1);
}

// Head makes the element on first use and puts it at index 0, before the paragraph; the second
// call returns the same one.
TEST_P(DocumentTest, HeadIsCreatedWhenMissing) {
  auto d = NewDoc();
  d->Parse(u"<p>x</p>");
  TElement* h = d->Head();
  EXPECT_EQ(U8(h->Tag()), "head");
  EXPECT_EQ(d->Element(0), h);
  EXPECT_EQ(d->Head(), h);
  TElement* s = d->AddStyleElement(u"p{}");
  EXPECT_EQ(s->Parent(), h);
}

// The children go from a, b to a, c, b, then to b, a, c, and end as b, a once c is extracted.
TEST_P(DocumentTest, InsertAndExtract) {
  auto d = NewDoc();
  d->Parse(u"<p>a</p><p>b</p>");
  TElement* body = d->Body();
  TElement* a = body->Element(0);
  TElement* b = body->Element(1);
  // The raw pointer passes to the body on insertion, and Extract later hands ownership back as a
  // unique_ptr.
  TElement* c = d->CreateElement(u"div").release();
  body->InsertBefore(b, c);
  EXPECT_EQ(body->Element(1), c);
  // A null reference means the front. Since b is already a child, it is moved and not duplicated.
  body->InsertAfter(nullptr, b);
  EXPECT_EQ(body->Element(0), b);
  EXPECT_EQ(body->Element(1), a);
  std::unique_ptr<TElement> x = body->Extract(c);
  EXPECT_EQ(x->Parent(), nullptr);
  EXPECT_EQ(x->Document(), nullptr);
  // The extracted element is no longer a child of body, so it cannot serve as the insertion point.
  EXPECT_THROW(body->InsertBefore(x.get(), a), EListError);
}

TEST_P(DocumentTest, HeadlessBindingQueuesPosts) {
  auto& b = static_cast<THtHeadlessBinding&>(Config.Binding());
  int ran = 0;
  b.PostToMainThread([&] {
    ++ran;
    b.PostToMainThread([&] { ++ran; });
  });
  EXPECT_EQ(b.Pending(), 1);
  // Pump also runs what a task posts while it runs: one task was pending, yet two are counted.
  EXPECT_EQ(b.Pump(), 2);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

struct StyleCase {
  const char* html;
  bool parsed;  // the rule "p { color: red }" reached the document's sheet
};

TEST_P(DocumentTest, StyleAndLinkElements) {
  // A link is accepted for rel "stylesheet" or for type "text/css" alone. A media list passes when
  // one entry matches the document's medium, here the default screen, in either case.
  const StyleCase cases[] = {
      {"<style>p { color: red }</style><p>x</p>", true},
      {"<style type=\"TEXT/CSS\">p { color: red }</style><p>x</p>", true},
      {"<style type=\"text/less\">p { color: red }</style><p>x</p>", false},
      {"<style>\n<!--\np { color: red }\n-->\n</style><p>x</p>", true},
      {"<style><![CDATA[p { color: red }]]></style><p>x</p>", true},
      {"<link rel=\"stylesheet\" href=\"a.css\"><p>x</p>", true},
      {"<link type=\"text/css\" href=\"a.css\"><p>x</p>", true},
      {"<link rel=\"alternate stylesheet\" href=\"a.css\"><p>x</p>", false},
      {"<link rel=\"icon\" href=\"a.css\"><p>x</p>", false},
      {"<link rel=\"stylesheet\" media=\"print\" href=\"a.css\"><p>x</p>", false},
      {"<link rel=\"stylesheet\" media=\"print, Screen\" href=\"a.css\"><p>x</p>", true},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.html);
    auto d = NewDoc();
    // The rows share one configuration, so its sheet cache is kept out of the outcome.
    d->SharedStyles = false;
    std::vector<std::string> fetched;
    // Set before Parse, which does the fetching. The answer is the same for any URL, so the result
    // depends only on whether the link was accepted.
    d->OnGetUrl = [&](THtDocument*, StringView Url, TElement*) {
      fetched.push_back(U8(Url));
      return String(u"p { color: red }");
    };
    d->Parse(Utf8ToString(c.html));
    EXPECT_EQ(U8(d->Styles().AsString()).find("red") != std::string::npos, c.parsed)
        << U8(d->Styles().AsString());
  }
}

TEST_P(DocumentTest, LinkOnlyForPrintWhenPrinting) {
  auto d = NewDoc();
  d->Media = TCSSMedia::cmPrint;
  // The base for relative links: the file name is dropped and "s/a.css" is appended to
  // "/data/pages/".
  d->CurrentFile = u"/data/pages/page.html";
  d->OnGetUrl = [](THtDocument*, StringView, TElement*) { return String(u"p { color: red }"); };
  d->Parse(u"<link rel=stylesheet media=print href=\"s/a.css\"><p>x</p>");
  EXPECT_NE(U8(d->Styles().AsString()).find("red"), std::string::npos);
  EXPECT_EQ(U8(d->Styles().URL), "/data/pages/s/a.css");
}

TEST_P(DocumentTest, ClassNamesAreCollected) {
  auto d = NewDoc();
  d->Parse(u"<div class=\"a b\"><br class=c><p class=a>x</p></div>");
  std::vector<std::string> got;
  for (const String& c : d->DocumentClasses()) got.push_back(U8(c));
  // Sorted so that the test does not depend on the collection's order. The class "a" occurs twice
  // in the markup but is expected once.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace ht
