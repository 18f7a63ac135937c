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
  d->OnGetUrl = [&](THtDocument*, StringView Url, TElement*) -> String {
    asked.push_back(U8(Url));
    if (Url == u"a.css") return u"@import 'b.css'; @import 'a.css'; p { color: red }";
    if (Url == u"b.css") return u"@import 'a.css'; div { color: blue }";
    return {};
  };
  d->Parse(u"<style>@import 'a.css'; @import 'missing.css';</style><p>x</p>");
  EXPECT_EQ(asked, (std::vector<std::string>{"a.css", "missing.css", "b.css"}));
  const String css = d->Styles().AsString();
  EXPECT_NE(css.find(u"color:red"), String::npos) << U8(css);
  EXPECT_NE(css.find(u"color:blue"), String::npos) << U8(css);
}

TEST_P(DocumentParseTest, ImportsThroughTheConfigurationHandler) {
  auto d = NewDoc();
  int asked = 0;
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
  THtCanvas::RegisterFontService(nullptr);
  ASSERT_EQ(name.size(), 21u) << name;
  EXPECT_EQ(name[0], 'F');
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 1), std::string::npos) << name;
}

}  // namespace
}  // namespace ht
