// The details element: closed it lays out only its summary; a click on the
// summary opens it, one in its content closes it again.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/test_canvas.h"
#include "css/element_style.h"
#include "layout/details_element.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

struct DetailsTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  std::unique_ptr<THtDocument> Doc;

  void SetUp() override { Config.Start(); }
  void Load(StringView Html) {
    String page = u"<html><body style=\"margin:0;font-size:20px\">";
    page += Html;
    page += u"</body></html>";
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    Doc->Parse(page);
    Doc->CalcSize(400, 300);
  }
  // What a paint does first: styles, then the layout.
  void Relayout() {
    if (Doc->Changed) Doc->CalcStyle();
    if (Doc->NeedRecalc) Doc->CalcSize(400, 300);
  }
  TElement* ById(StringView Id) {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TElement*>(n); e && e->GetAttribute(u"id") == Id) return e;
    ADD_FAILURE() << "no element " << U8(Id);
    return nullptr;
  }
  // A press and release in place, delivered as the document does: to the
  // element pressed and each of its ancestors.
  void Click(TElement* E) {
    for (bool down : {true, false}) {
      bool ignore = false;
      Doc->Event.Target = E;
      for (TElement* e = E; e && e != Doc.get(); e = e->Parent())
        e->DoMouseDown(1, 1, down, ignore, 0);
    }
    Doc->Event.Target = nullptr;
  }
  float Height(StringView Id) { return ById(Id)->BorderRect().Height(); }
};
HT_ENGINE_ROLES(DetailsTest);

TEST_P(DetailsTest, ClosedShowsOnlyItsSummary) {
  Load(u"<details id=d><summary id=s>Sum</summary><p id=p>Text</p>tail</details>");
  auto* d = dynamic_cast<TDetailsElement*>(ById(u"d"));
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Open());
  EXPECT_EQ(DisplayOf(ById(u"d")), TDisplayStyle::dsBlock);
  EXPECT_GT(Height(u"s"), 0);
  // The paragraph has no box and no display; the details is as high as its
  // summary.
  EXPECT_EQ(DisplayOf(ById(u"p")), TDisplayStyle::dsNone);
  EXPECT_EQ(Height(u"p"), 0);
  EXPECT_FLOAT_EQ(Height(u"d"), Height(u"s"));

  // A press and release on the summary opens it.
  const float closed = Height(u"d");
  Click(ById(u"s"));
  EXPECT_TRUE(d->Open());
  EXPECT_TRUE(d->CurrentPC().contains(TCSSPseudoClass::pcChecked));
  EXPECT_TRUE(Doc->NeedRecalc);
  EXPECT_TRUE(Doc->NeedRepaint);
  Relayout();
  EXPECT_EQ(DisplayOf(ById(u"p")), TDisplayStyle::dsBlock);
  EXPECT_GT(Height(u"p"), 0);
  EXPECT_GT(Height(u"d"), closed + Height(u"p"));

  // A click in the content closes it again.
  Click(ById(u"p"));
  EXPECT_FALSE(d->Open());
  Relayout();
  EXPECT_EQ(DisplayOf(ById(u"p")), TDisplayStyle::dsNone);
  EXPECT_FLOAT_EQ(Height(u"d"), closed);
}

TEST_P(DetailsTest, OnlyAClickToggles) {
  Load(
      u"<details id=d><summary id=s>Sum</summary><details id=i><summary id=is>In</summary>"
      u"<p>x</p></details></details>");
  auto* d = static_cast<TDetailsElement*>(ById(u"d"));
  auto* in = static_cast<TDetailsElement*>(ById(u"i"));
  // A release without a press on it does nothing.
  bool ignore = false;
  d->DoMouseDown(1, 1, false, ignore, 0);
  EXPECT_FALSE(d->Open());
  // An ignored release does nothing either.
  d->DoMouseDown(1, 1, true, ignore, 0);
  ignore = true;
  d->DoMouseDown(1, 1, false, ignore, 0);
  EXPECT_FALSE(d->Open());
  // A click on the summary of the inner one toggles only the inner one.
  Click(ById(u"s"));
  Relayout();
  ASSERT_TRUE(d->Open());
  Click(ById(u"is"));
  EXPECT_TRUE(in->Open());
  EXPECT_TRUE(d->Open());
}

TEST_P(DetailsTest, OpenAttributeStartsOpen) {
  Load(u"<details id=d open><summary>Sum</summary><p id=p>Text</p></details>");
  EXPECT_TRUE(static_cast<TDetailsElement*>(ById(u"d"))->Open());
  EXPECT_GT(Height(u"p"), 0);
  // A details element without summary shows nothing while closed.
  Load(u"<details id=d><p id=p>Text</p></details>");
  EXPECT_EQ(Height(u"d"), 0);
}

}  // namespace
}  // namespace ht
