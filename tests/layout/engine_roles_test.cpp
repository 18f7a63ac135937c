// The two configurations of the engine: the main one and the wxWidgets role's,
// each with its own registry, shared object, caches, clock and loader; the same
// start-up in both; the role's own answers where it has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "core/encoding/base64.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/engine_roles.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;

// A configuration of the role per test; the test canvas passed explicitly.
struct EngineRoleTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override { Config.Start(); }
  std::unique_ptr<THtDocument> NewDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
};
HT_ENGINE_ROLES(EngineRoleTest);

TEST_P(EngineRoleTest, RegistryHoldsTheStandardTags) {
  struct Row {
    const char16_t* Tag;
    const char* Class;
  };
  const Row rows[] = {
      {u"", "TTextElement"},         {u"br", "TTextElement"},       {u"img", "TImageElement"},
      {u"iframe", "TIFrameElement"}, {u"doc-section", "TPageBreakElement"},
      {u"control", "TControlElement"}, {u"table", "TTableElement"}, {u"tr", "TTableRow"},
      {u"td", "TTableCell"},         {u"TD", "TTableCell"},         {u"th", "TTableCell"},
      {u"details", "TDetailsElement"}, {u"frameset", "TFrameSetElement"},
      {u"frame", "TFrameElement"},   {u"label", "THtLabelElement"}, {u"!", "THtCommentElement"},
      {u"fieldset", "TFieldSetElement"}, {u"input", "TInputElement"},
      {u"select", "TSelectElement"}, {u"textarea", "TTextAreaElement"},
      {u"blink", "TElement"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(U8(r.Tag));
    EXPECT_EQ(U8(Config.GetElementClass(r.Tag)->Name), r.Class);
  }
  // SVG is the main role's alone.
  EXPECT_EQ(U8(Config.GetElementClass(u"svg")->Name),
            RoleDiffers(GetParam(), TRoleDifference::rdSvgTags) ? "TElement" : "TSVGElement");
}

TEST_P(EngineRoleTest, TheWxRegistryHasExactlyTheStandardEntries) {
  if (GetParam() != TEngineRole::Wx) GTEST_SKIP() << "the main role adds the SVG tags";
  // The 19 entries and "*".
  EXPECT_EQ(Config.ElementClasses().Count(), 20);
  EXPECT_EQ(U8(Config.GetElementClass(u"math")->Name), "TElement");
}

TEST_P(EngineRoleTest, ASecondSharedObjectIsRefused) {
  try {
    THtGlobal second(Config);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Only single instance of THtGlobal is allowed");
  }
  // The first one is still the configuration's.
  EXPECT_TRUE(Config.Global().IsVirtualImage(u"_resource/x"));
}

TEST_P(EngineRoleTest, StartingTwiceChangesNothingAndShutdownFreesAll) {
  THtGlobal* global = &Config.Global();
  const int32_t entries = Config.ElementClasses().Count();
  Config.Start();
  EXPECT_EQ(&Config.Global(), global);
  EXPECT_EQ(Config.ElementClasses().Count(), entries);
  auto d = NewDoc();
  d->ParseStyles(u"p { color: red }");
  EXPECT_EQ(Config.StyleSheetTexts().Count(), 1);
  d.reset();
  Config.Shutdown();
  EXPECT_FALSE(Config.Started());
  EXPECT_EQ(Config.StyleSheetTexts().Count(), 0);
  // A new start makes a new shared object (the old one is gone: no "single
  // instance" failure).
  Config.Start();
  EXPECT_TRUE(Config.Started());
  EXPECT_EQ(Config.ElementClasses().Count(), entries);
}

TEST_P(EngineRoleTest, PdfWithoutACanvasClassNamesTheRolesCanvasUnit) {
  try {
    THtDocument::HTMLtoPDF(u"<p>x</p>", u"", nullptr, &Config);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()),
              RoleDiffers(GetParam(), TRoleDifference::rdDefaultCanvasClass)
                  ? "VCL default canvas class is null: add htcanvasgdip to uses list"
                  : "FMX default canvas class is null: add fmx.htcanvasfmx to uses list");
  }
  EXPECT_THROW(THtDocument::HTMLtoPDFFile(u"<p>x</p>", u"unused.pdf", nullptr, &Config),
               Exception);
}

TEST_P(EngineRoleTest, ResourcesAreReadByNameAndType) {
  auto* res = dynamic_cast<THtVirtualImageRes*>(Config.Global().VirtualImageSource(u"_resource"));
  ASSERT_NE(res, nullptr);
  res->AddResource(u"logo", u"10", TBytes{1, 2, 3});
  TBytes b;
  EXPECT_TRUE(Config.Global().GetImage(nullptr, u"_resource/logo:10", b));
  EXPECT_EQ(b, (TBytes{1, 2, 3}));
  // Without ":" the type is 2.
  EXPECT_FALSE(Config.Global().GetImage(nullptr, u"_resource/logo", b));
  res->AddResource(u"logo", u"2", TBytes{4});
  EXPECT_TRUE(Config.Global().GetImage(nullptr, u"_Resource/LOGO", b));
  EXPECT_EQ(b, (TBytes{4}));
  // A missing one: False, and a cached nil image.
  EXPECT_FALSE(Config.Global().GetImage(nullptr, u"_resource/missing:10", b));
  auto d = NewDoc();
  int asked = 0;
  d->OnGetUrl = [&](THtDocument*, StringView, TElement*) {
    ++asked;
    return String();
  };
  EXPECT_EQ(d->GetImage(u"_resource/missing:10"), nullptr);
  EXPECT_EQ(d->GetImage(u"_resource/missing:10"), nullptr);
  EXPECT_EQ(asked, 1);
}

TEST_P(EngineRoleTest, TheProgramsResourcesAreBuiltIn) {
  TBytes b;
  ASSERT_TRUE(Config.Global().GetImage(nullptr, u"_resource/no-image:10", b));
  std::ifstream f(std::filesystem::path(HT_SOURCE_DIR) / "assets" / "no-image.svg",
                  std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::string(b.begin(), b.end()), file);
  auto d = NewDoc();
  THtImage* im = d->GetImage(u"_resource/no-image:10");
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(d->GetImage(u"_resource/NO-IMAGE:10"), im);
}

int Rules(const TCSSStyleSheet& S) {
  return int(S.Sections().size());
}

TEST_P(EngineRoleTest, StyleLinesAddedLaterAreParsedOnce) {
  THtGlobal& g = Config.Global();
  g.SetStyles({u"p { color: red }"});
  EXPECT_EQ(Rules(g.StyleSheet()), 1);
  g.AddStyles({u"div { color: blue }", u"span { color: green }"});
  EXPECT_EQ(Rules(g.StyleSheet()), 3);
  EXPECT_EQ(Rules(g.StyleSheet()), 3);
  // Replacing the lines parses them anew.
  g.SetStyles({u"b { color: red }"});
  EXPECT_EQ(Rules(g.StyleSheet()), 1);
}

// The process's two configurations are apart from each other.
TEST(EngineConfigurations, MainAndWxShareNothing) {
  THtEngineConfig& main = RoleConfig(TEngineRole::Main);
  THtEngineConfig& wx = RoleConfig(TEngineRole::Wx);
  EXPECT_NE(&main, &wx);
  EXPECT_EQ(&WxEngineConfig(), &wx);
  EXPECT_NE(&main.ElementClasses(), &wx.ElementClasses());
  EXPECT_NE(&main.Global(), &wx.Global());
  EXPECT_NE(&main.SelfStyles(), &wx.SelfStyles());
  EXPECT_NE(&main.StyleSheetTexts(), &wx.StyleSheetTexts());
  EXPECT_NE(&main.AnimationThread(), &wx.AnimationThread());
  EXPECT_TRUE(wx.Binding().Traits().RequiresCanvasClass);
  EXPECT_FALSE(wx.Binding().Traits().HasSvgTags);
  EXPECT_EQ(wx.DefaultCanvasClass(), nullptr);
  EXPECT_THROW(wx.SetDefaultCanvasClass(&TestCanvasClass()), EInvalidOperation);
  // A document of each: the same tree.
  THtDocument a(&TestCanvasClass(), false, &main), b(&TestCanvasClass(), false, &wx);
  a.Parse(u"<p>x</p>");
  b.Parse(u"<p>x</p>");
  EXPECT_EQ(U8(a.OuterHTML()), U8(b.OuterHTML()));
  main.StopThreads();
  wx.StopThreads();
}

// The driver shows what each role holds after start-up and lays out in either.
TEST(EngineConfigurations, TheDriverNamesTheRolesContents) {
  int status = 0;
  const std::string wx = httest::RunCommand(httest::Htcli("engine-info --engine wx"), &status);
  ASSERT_EQ(status, 0) << wx;
  for (const char* line :
       {"engine wx\n", "trait WidgetSpace wsViewportDevice\n", "trait HasSvgTags false\n",
        "trait RequiresCanvasClass true\n", "default-canvas-class -\n", "registry 20\n",
        "tag \"\" TTextElement\n", "tag ! THtCommentElement\n", "tag textarea TTextAreaElement\n"})
    EXPECT_NE(wx.find(line), std::string::npos) << line << wx;
  EXPECT_EQ(wx.find("tag svg "), std::string::npos) << wx;
  const std::string main = httest::RunCommand(httest::Htcli("engine-info"), &status);
  ASSERT_EQ(status, 0) << main;
  EXPECT_NE(main.find("engine main\n"), std::string::npos) << main;
  EXPECT_NE(main.find("trait HasSvgTags true\n"), std::string::npos) << main;
  EXPECT_NE(main.find("tag svg TSVGElement\n"), std::string::npos) << main;
  EXPECT_EQ(main.find("default-canvas-class -\n"), std::string::npos) << main;
  // A role the driver does not know, and a command that lays out nothing.
  httest::RunCommand(httest::Htcli("engine-info --engine vcl 2>/dev/null"), &status);
  EXPECT_NE(status, 0);
  const std::string page = httest::TempFile("engine_info.html", "<p>x</p>");
  httest::RunCommand(httest::Htcli("html --engine wx '" + page + "' >/dev/null 2>&1"), &status);
  EXPECT_NE(status, 0);
}


// doc-images: each picture's state and size, and the repaints the loader posted
// to the host's thread, which only the wx role posts: one per picture delivered
// (a picture named twice is fetched once; a data URL is there at once; a missing
// file fails and posts nothing).
TEST(EngineConfigurations, TheDriverListsPicturesAndTheLoadersPosts) {
  const TBytes pixel = Base64DecodetoBytes(
      u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
  httest::TempFile("one.png", std::string(pixel.begin(), pixel.end()));
  httest::TempFile("two.png", std::string(pixel.begin(), pixel.end()));
  const std::string page = httest::TempFile(
      "pictures.html",
      "<html><body><img id=a src='one.png'><img id=b src='missing.png'>"
      "<img id=c src='one.png' style='width:8px'><img id=d src='two.png'>"
      "<img id=e src='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42"
      "mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=='></body></html>");
  const std::string pictures =
      "img#a state 2 1x1\nimg#b state 3 16x16\nimg#c state 2 8x8\nimg#d state 2 1x1\n"
      "img#e state 2 1x1\n";
  struct Case {
    const char* Options;
    const char* Posts;
  } cases[] = {
      {"", "posts 0\n"},
      {"--engine wx", "posts 2\n"},
      {"--canvas test --engine wx", "posts 2\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = httest::RunCommand(
        httest::Htcli("doc-images " + std::string(c.Options) + " '" + page + "'"), &status);
    EXPECT_EQ(status, 0) << c.Options;
    EXPECT_EQ(out, pictures + c.Posts) << c.Options;
  }
  int status = 0;
  httest::RunCommand(httest::Htcli("doc-images --canvas cairo '" + page + "' 2>/dev/null"),
                     &status);
  EXPECT_NE(status, 0);
  // The test canvas named or not: the same pages.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("paginate --canvas test '" + page + "'")),
            httest::RunCommand(httest::Htcli("paginate '" + page + "'")));
}

}  // namespace
}  // namespace ht
