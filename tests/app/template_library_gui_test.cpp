// The tab "Шаблоны" against the fake library server: one fetch per run, local
// templates marked silver, the search field, the error dialogs, and samples that
// run no script and load nothing.
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>

#include "app/app_fixture.h"
#include "app/fake_marketplace.h"
#include "app/labels/template_library.h"
#include "controls/views/html_label.h"
#include "controls/views/list_view.h"
#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"
#include "layout/document/document.h"
#include "layout/document/element.h"

namespace {

using namespace httest;

// Escapes text for a double-quoted XML attribute in one pass, so the ampersands it writes are not
// escaped again: a<b becomes a&lt;b. Working byte by byte is fine for UTF-8, because the bytes of
// a Cyrillic letter never equal one of these four characters.
std::string Attr(const std::string& S) {
  std::string r;
  for (char c : S) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else if (c == '"')
      r += "&quot;";
    else
      r += c;
  }
  return r;
}

struct Entry {
  std::string Name, Sample;
};

// The order of the entries becomes the order of the items in the panel, which the tests address by
// index. Both fields must pass through Attr, since a sample is itself markup held in an attribute.
std::string Library(const std::vector<Entry>& Entries) {
  std::string s = "<templates>";
  for (const Entry& e : Entries)
    s += "<template name=\"" + Attr(e.Name) + "\" template=\"" + Attr(e.Sample) + "\"/>";
  return s + "</templates>";
}

// Body is plain text here: JStr quotes it for the JSON script of the fake server, so a caller
// escapes only for XML.
std::string XmlAnswer(const std::string& Body, int Status = 200) {
  return "{\"status\":" + std::to_string(Status) + ",\"body\":" + JStr(Body) +
         ",\"content_type\":\"application/xml; charset=utf-8\"}";
}

// The tests rely on this order and wording: item 0 is label58, which has no "p" in its name, and
// only item 1 has "Ценник" in its sample.
const std::vector<Entry> kTwo = {{"label58", "<div id=\"main\"><p>Этикетка 58</p></div>"},
                                 {"price40", "<div id=\"main\"><p>Ценник 40</p></div>"}};

struct Templates : AppWindow {
  // Null until Serve runs, so a test that calls Fetches must have called Serve first.
  std::unique_ptr<FakeMarketplace> Fake;

  // Call it before the first visit of the tab. The answers are used up in order, one per request.
  void Serve(const std::vector<std::string>& Answers) {
    Fake = std::make_unique<FakeMarketplace>(Scenario({Route("GET", "/templates", Answers)}));
    setenv(app::kTemplatesURLEnv, Fake->Url().c_str(), 1);
  }
  void TearDown() override {
    AppWindow::TearDown();
    // The variable belongs to the whole process, so without this a later test would inherit the
    // address of this test's server.
    unsetenv(app::kTemplatesURLEnv);
  }
  // A visit of the tab, waiting for its fetch.
  void Visit() {
    // Calls the slot directly, so it counts as a visit even when the tab is already the current
    // one.
    W->TabItem4Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !W->TemplatesFetching(); }, 20000));
    QApplication::processEvents();
  }
  size_t Fetches() const {
    size_t n = 0;
    // The path is compared whole, and each match adds 1 through the bool.
    for (const auto& r : Fake->Requests()) n += r.Path == "/templates";
    return n;
  }
  std::string ItemStyle(int32_t I) {
    return U8(W->TemplatesPanel->GetItem(I)->GetAttribute(u"style"));
  }
  bool Hidden(int32_t I) { return W->TemplatesPanel->GetItem(I)->HasClass(u"hide"); }
};

TEST_F(Templates, OneFetchPerRunAndLocalTemplatesTurnSilver) {
  Serve({XmlAnswer(Library(kTwo))});
  Open();
  // The first visit through the tab bar.
  QTabBar* bar = W->TabControl1->tabBar();
  const int index = W->TabControl1->indexOf(W->TabItem4);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  // "Not fetching" alone would also hold before the fetch has begun; LabelTemplates being set
  // shows that the library has arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !W->TemplatesFetching() && W->LabelTemplates; }, 20000));
  QApplication::processEvents();
  ASSERT_EQ(W->TemplatesPanel->Count(), 2);
  EXPECT_EQ(ItemStyle(0), "");
  EXPECT_FALSE(W->TemplatesIndicator->isVisible());
  EXPECT_TRUE(Dialogs->Errors.empty());

  Visit();
  EXPECT_EQ(W->TemplatesPanel->Count(), 2);
  EXPECT_EQ(Fetches(), 1u);

  // The file name without its extension equals the name of the first entry, which is what makes
  // that template a local one. The next visit must notice it without a new request.
  Write("templates/label58.xml", "<div id=\"main\">58</div>");
  Visit();
  EXPECT_EQ(Fetches(), 1u);
  ASSERT_EQ(W->TemplatesPanel->Count(), 2);
  EXPECT_EQ(ItemStyle(0), "background: silver");
  EXPECT_EQ(ItemStyle(1), "");
  // The mark is also written to the kept library tree, not only to the item on screen.
  EXPECT_EQ(U8(W->LabelTemplates->GetNode(0)->GetAttribute(u"style")), "background: silver");
}

TEST_F(Templates, TypingFiltersAtOnceIgnoringCase) {
  Serve({XmlAnswer(Library(kTwo))});
  Open();
  Visit();
  ASSERT_EQ(W->TemplatesPanel->Count(), 2);
  // Each key filters at once: "P" already hides the label without one.
  QTest::keyClick(W->Edit3, Qt::Key_P, Qt::ShiftModifier);
  EXPECT_TRUE(Hidden(0));
  EXPECT_FALSE(Hidden(1));
  // The field now holds "PRICE4", which matches price40 only when case is ignored.
  QTest::keyClicks(W->Edit3, QStringLiteral("RICE4"));
  EXPECT_TRUE(Hidden(0));
  EXPECT_FALSE(Hidden(1));
  // This word is in neither name, only in the second sample's text "Ценник 40". So the filter
  // searches the samples too, and ignores case for Cyrillic as well.
  W->Edit3->setText(QStringLiteral("ЦЕННИК"));
  EXPECT_TRUE(Hidden(0));
  EXPECT_FALSE(Hidden(1));
  // The spaces around the word must be trimmed, or label58 would not match.
  W->Edit3->setText(QStringLiteral("  LABEL58 "));
  EXPECT_FALSE(Hidden(0));
  EXPECT_TRUE(Hidden(1));
  W->Edit3->clear();
  EXPECT_FALSE(Hidden(0));
  EXPECT_FALSE(Hidden(1));
}

TEST_F(Templates, AnErrorStatusShowsTheHttpErrorAndTheNextVisitAsksAgain) {
  Serve({XmlAnswer("down", 500), XmlAnswer(Library(kTwo))});
  Open();
  Visit();
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{"500: down"});
  EXPECT_EQ(W->TemplatesPanel->Count(), 0);
  // A failed fetch leaves no library behind, and that lets the next visit ask again instead of
  // showing an empty list for the rest of the run.
  EXPECT_FALSE(W->LabelTemplates);
  Visit();
  EXPECT_EQ(Fetches(), 2u);
  EXPECT_EQ(W->TemplatesPanel->Count(), 2);
  EXPECT_EQ(Dialogs->Errors.size(), 1u);
}

TEST_F(Templates, EmptyAndMalformedAnswers) {
  const std::string bad = "<templates><template name=\"a\"></templates>";
  // The expected text is taken from the parser itself, so the test does not depend on its exact
  // wording.
  std::string parserError;
  try {
    ht::THtXMLNode::Create(ht::Utf8ToString(bad));
  } catch (const ht::Exception& e) {
    parserError = U8(e.Message());
  }
  // If the parser accepted the text, parserError would still be empty and the comparison below
  // would prove nothing.
  ASSERT_FALSE(parserError.empty());
  Serve({XmlAnswer(""), XmlAnswer(bad)});
  Open();
  Visit();
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{""});
  Visit();
  ASSERT_EQ(Dialogs->Errors.size(), 2u);
  EXPECT_EQ(Dialogs->Errors[1], parserError);
  EXPECT_FALSE(W->LabelTemplates);
  EXPECT_EQ(W->TemplatesPanel->Count(), 0);
}

TEST_F(Templates, SamplesRunNoScriptAndLoadNothing) {
  // The sample names addresses on a second server, which must see no request.
  FakeMarketplace outside("{}");
  const std::string at = outside.Url();
  // Two ways to run a script (the onclick attribute and the script element) and three ways to load
  // something (a picture, a style sheet and a CSS background).
  const std::string sample =
      "<div id=\"main\" onclick=\"form.Hit\"><script>form.Hit()</script>"
      "<img src=\"" +
      at +
      "/pixel.png\"/>"
      "<link rel=\"stylesheet\" href=\"" +
      at +
      "/style.css\"/>"
      "<p style=\"background:url(" +
      at + "/back.png)\">x</p></div>";
  Serve({XmlAnswer(Library({{"evil", sample}}))});
  Open();
  Visit();
  ASSERT_EQ(W->TemplatesPanel->Count(), 1);
  // Resizing and painting give a load that starts only on layout or drawing its chance, and the
  // wait leaves time for a request to reach the server.
  W->TemplatesPanel->resize(600, 300);
  W->TemplatesPanel->repaint();
  QTest::qWait(300);
  ht::THtDocument* doc = W->TemplatesPanel->Doc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->ScriptAdapter(), &app::NoScriptAdapter());
  bool hit = false;
  doc->HostHandlers = std::make_shared<ht::THtHostHandlers>();
  // Registered under the name the sample calls, so a script that did run would be seen through
  // hit.
  doc->HostHandlers->RegisterHandler(u"Hit", [&](ht::TElement*) { hit = true; });
  ht::TElement* main = nullptr;
  for (ht::TElement* e = doc; e; e = e->NextElement())
    if (e->GetAttribute(u"id") == u"main") main = e;
  ASSERT_NE(main, nullptr);
  // The click is fired in both ways and the queued events are then processed, so a delayed handler
  // would also have run before the check.
  main->RunImmediateEvent(u"click");
  main->RunEvent(u"click");
  doc->ProcessElementEvents();
  EXPECT_FALSE(hit);
  EXPECT_TRUE(outside.Requests().empty());
}

TEST_F(Templates, WithoutAnAddressNothingIsAsked) {
  // The variable may come from the environment the tests were started in.
  unsetenv(app::kTemplatesURLEnv);
  Open();
  W->TabItem4Click();
  EXPECT_FALSE(W->TemplatesFetching());
  EXPECT_EQ(W->TemplatesPanel->Count(), 0);
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// The support link at the top right shows whole: the row's layout gives it the
// width its text needs (it had a few pixels, one letter of the text).
TEST_F(Templates, TheSupportLinkShowsWhole) {
  Open();
  W->TabControl1->setCurrentWidget(W->TabItem4);
  QApplication::processEvents();
  ht::THtDocument* d = W->HtLabel5->Doc();
  ASSERT_NE(d, nullptr);
  // The 1 allows for rounding between the layout's measure and whole pixels.
  EXPECT_GE(W->HtLabel5->width() + 1, int(d->MaxContentWidth()));
  // A fixed lower bound, since the comparison above would also pass if the content were measured
  // as almost nothing.
  EXPECT_GT(W->HtLabel5->width(), 200);
  EXPECT_GE(W->HtLabel5->height() + 1, int(d->ContentHeight));
  const QRect r(W->HtLabel5->mapTo(W->TabItem4, QPoint(0, 0)), W->HtLabel5->size());
  EXPECT_TRUE(W->TabItem4->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x"
                                               << r.height();
}

TEST_F(Templates, PlainHttpOnlyToThisComputer) {
  // One address fails by its host, the other by its scheme, although it points to this computer.
  for (const char* url : {"http://templates.example", "ftp://127.0.0.1/x"}) {
    setenv(app::kTemplatesURLEnv, url, 1);
    Open();
    Visit();
    ASSERT_EQ(Dialogs->Errors.size(), 1u) << url;
    EXPECT_NE(Dialogs->Errors[0].find("Only https addresses"), std::string::npos);
    Dialogs->Errors.clear();
    // Each round needs a new window and an empty error list, or the count of 1 would fail for the
    // second address.
    W.reset();
  }
  EXPECT_NO_THROW(app::CheckTemplateLibraryURL(u"https://templates.example"));
  EXPECT_NO_THROW(app::CheckTemplateLibraryURL(u"http://localhost:8080"));
  EXPECT_NO_THROW(app::CheckTemplateLibraryURL(u"http://[::1]:8080"));
  // The host only begins like the loopback address, so the check must compare the whole host and
  // not a prefix.
  EXPECT_THROW(app::CheckTemplateLibraryURL(u"http://127.0.0.1.example"), ht::Exception);
}

TEST_F(Templates, ClosingTheWindowDuringAFetchDropsIt) {
  // The delay keeps the answer back, so the fetch is still running at the second click and at the
  // closing.
  Serve({"{\"delay\":1,\"status\":200,\"body\":" + JStr(Library(kTwo)) + "}"});
  Open();
  W->TabItem4Click();
  EXPECT_TRUE(W->TemplatesFetching());
  W->TabItem4Click();  // ignored while the fetch runs
  Close();
  // Runs the event loop for a moment, so that anything left over from the dropped fetch would show
  // up here.
  QTest::qWait(50);
  // At most the one request (closing may stop it before it is sent).
  EXPECT_LE(Fetches(), 1u);
  EXPECT_TRUE(Dialogs->Errors.empty());
}

}  // namespace
