/*
 * Parses short documents from strings on the test canvas, once per engine role, and checks what
 * the parse leaves behind: the text of the style sheets, the custom font table and the elements'
 * attributes. Each test makes its own document, which keeps a pointer to the fixture's
 * configuration, so that configuration has to be started first and has to outlive the document.
 * Style sheets named by an import come from handlers inside the tests, so nothing is fetched from
 * outside.
 */
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/test_canvas.h"
#include "css/style_sheet.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

struct DocumentParseTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  void SetUp() override { Config.Start(); }
  std::unique_ptr<THtDocument> NewDoc() {
    return std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  }
};
HT_ENGINE_ROLES(DocumentParseTest);

TEST_P(DocumentParseTest, ImportsAreFetchedInOrderOnceEach) {
  auto d = NewDoc();
  std::vector<std::string> asked;
  // The two sheets import each other and a.css also imports itself, so a fetch that did not
  // remember its URLs would never end. Any other name gets an empty sheet.
  d->OnGetUrl = [&](THtDocument*, StringView Url, TElement*) -> String {
    asked.push_back(U8(Url));
    if (Url == u"a.css") return u"@import 'b.css'; @import 'a.css'; p { color: red }";
    if (Url == u"b.css") return u"@import 'a.css'; div { color: blue }";
    return {};
  };
  d->Parse(u"<style>@import 'a.css'; @import 'missing.css';</style><p>x</p>");
  // The imports of the page's own style element are both asked for before b.css, which becomes
  // known only from the text of a.css. The empty answer for missing.css does not stop the rest.
  EXPECT_EQ(asked, (std::vector<std::string>{"a.css", "missing.css", "b.css"}));
  const String css = d->Styles().AsString();
  EXPECT_NE(css.find(u"color:red"), String::npos) << U8(css);
  EXPECT_NE(css.find(u"color:blue"), String::npos) << U8(css);
}

TEST_P(DocumentParseTest, ImportsThroughTheConfigurationHandler) {
  auto d = NewDoc();
  int asked = 0;
  // The document has no handler of its own here, so the request reaches the configuration's, with
  // the document as sender.
  Config.Global().SetOnGetUrl([&](THtDocument* Sender, StringView, TElement*) -> String {
    EXPECT_EQ(Sender, d.get());
    ++asked;
    return u"p { color: green }";
  });
  d->Parse(u"<style>@import url(x.css);</style><p>x</p>");
  EXPECT_EQ(asked, 1);
}

TEST_P(DocumentParseTest, FontFilesAreNamedAfterTheirFamily) {
  auto d = NewDoc();
  d->Parse(
      u"<style>@font-face { font-family: Brand; src: url(fonts/brand.ttf) format(\"truetype\") "
      u"}</style><p style='font-family: Brand'>x</p>");
  // The table's key is the family in lower case, so BRAND finds it too; a family without a font
  // file comes back unchanged.
  ASSERT_EQ(d->Styles().CustomFonts.count(u"brand"), 1u);
  EXPECT_EQ(U8(d->CustomFontName(u"BRAND")), "brand");
  EXPECT_EQ(U8(d->CustomFontName(u"Other")), "Other");
}

TEST_P(DocumentParseTest, FontsFromDataGetAPrivateNameWithAFontService) {
  THtCanvas::RegisterFontService(std::make_shared<IHtFontService>());
  auto d = NewDoc();
  d->Parse(
      u"<style>@font-face { font-family: Brand; src: url(data:font/ttf;base64,AAEAAA==) "
      u"format(\"truetype\") }"
      u"</style><p>x</p>");
  const std::string name = U8(d->CustomFontName(u"brand"));
  // Unregistered before the first assertion, because a failing ASSERT leaves the test at once and
  // the service would stay for later tests.
  THtCanvas::RegisterFontService(nullptr);
  // An F and 20 upper-case hexadecimal digits.
  ASSERT_EQ(name.size(), 21u) << name;
  EXPECT_EQ(name[0], 'F');
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << name;
}

// The presentational attributes' CSS goes into the style attribute (after what
// it held, and ";"), the attributes go, and the element looks as before. An
// element without them keeps its attributes; those the engine itself reads
// where they give no CSS (a table's align, a list box's size) stay.
TEST_P(DocumentParseTest, AttributesToStyle) {
  auto d = NewDoc();
  d->Parse(
      u"<table id=t align=center width=300><tr><td id=c bgcolor=\"#ff0000\" "
      u"style=\"color: blue\" valign=top>x</td></tr></table>"
      u"<p id=p title=t lang=ru>y</p><font id=f size=5 face=Arial color=green>z</font>"
      u"<select id=s size=3 width=80><option>o</select>");
  d->CalcSize(800, 600);
  TElement* cell = d->GetElementbyId(u"c");
  ASSERT_NE(cell, nullptr);
  const uint32_t before = cell->BaseStyle()->BackgroundColor();
  d->ConvertAttributesToStyle();
  // The old declaration had no closing semicolon, so one is put between it and the first new one.
  EXPECT_EQ(U8(cell->GetAttribute(u"style")),
            "color: blue;background-color:#ff0000;vertical-align:top;");
  EXPECT_FALSE(cell->HasAttribute(u"bgcolor"));
  EXPECT_FALSE(cell->HasAttribute(u"valign"));
  TElement* p = d->GetElementbyId(u"p");
  // Nothing is converted here, yet the order changes: lang is written before title although the
  // source has them the other way round.
  EXPECT_EQ(U8(p->GetOuterHTML()), "<p id=\"p\" lang=\"ru\" title=\"t\">y</p>");
  TElement* f = d->GetElementbyId(u"f");
  EXPECT_FALSE(f->HasAttribute(u"size") || f->HasAttribute(u"face") || f->HasAttribute(u"color"));
  EXPECT_NE(U8(f->GetAttribute(u"style")).find("font-size:24px;"), std::string::npos)
      << U8(f->GetAttribute(u"style"));
  TElement* t = d->GetElementbyId(u"t");
  EXPECT_EQ(U8(t->GetAttribute(u"style")), "width:300;");
  EXPECT_EQ(U8(t->GetAttribute(u"align")), "center");
  EXPECT_FALSE(t->HasAttribute(u"width"));
  TElement* s = d->GetElementbyId(u"s");
  EXPECT_EQ(U8(s->GetAttribute(u"size")), "3");
  EXPECT_FALSE(s->HasAttribute(u"width"));
  // Styled again from the attributes that are left: the same look.
  d->RecalcStyles();
  d->CalcSize(800, 600);
  EXPECT_EQ(cell->BaseStyle()->BackgroundColor(), before);
  // Opaque red from bgcolor, which by now can come only from the style attribute.
  EXPECT_EQ(cell->BaseStyle()->BackgroundColor(), 0xFFFF0000u);
}

}  // namespace
}  // namespace ht
