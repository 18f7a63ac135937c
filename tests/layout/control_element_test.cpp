// The "control" element without a window framework: a recording hosted
// control stands in for the widget. The element asks the document's handler
// for one, sizes it from CSS, writes the attributes that name its properties,
// sets its font in points, places it over the content box before each paint,
// hides it when not displayed and serialises its current property values; on
// the headless binding, or in paged output, it is an empty box.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/forms/control_element.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace ht {
namespace {

using httest::U8;

// A widget of 75 x 21 pixels with the properties "Caption" (any text) and
// "Count" (whole numbers only).
struct FakeControl : IHtHostedControl {
  // The starting rectangle doubles as the widget's own size: a test that sets only a CSS width
  // still expects 21 for the height.
  TRectF R{0, 0, 75, 21};
  bool Shown = false;
  int32_t Points = 0;
  float ScaleSet = 0;
  // Counts calls to SetBounds, so a test can tell a paint that leaves the widget alone from one
  // that writes the same rectangle again.
  int BoundsWrites = 0;
  std::map<String, String> Props{{u"Caption", u""}, {u"Count", u"0"}};
  void SetBounds(const TRectF& V) override {
    R = V;
    ++BoundsWrites;
  }
  TRectF Bounds() const override { return R; }
  void SetScale(float V) override { ScaleSet = V; }
  void SetVisible(bool V) override { Shown = V; }
  bool Visible() const override { return Shown; }
  void SetEnabled(bool) override {}
  bool Enabled() const override { return true; }
  void SetReadOnly(bool) override {}
  void SetFocus() override {}
  bool Focused() const override { return false; }
  String Name() const override { return String(); }
  void SetFont(StringView, float, bool, bool) override {}
  int32_t FontPoints() const override { return Points; }
  void SetFontPoints(int32_t V) override { Points = V; }
  String GetValue() const override { return Props.at(u"Caption"); }
  void SetValue(StringView V) override { Props[u"Caption"] = String(V); }
  std::vector<String> PropertyNames() const override { return {u"Caption", u"Count"}; }
  // Returns false and stores nothing when Count is empty or holds a non-digit: for "7x" the search
  // stops at index 1, so Count keeps its "0". Other names are stored unchecked, even those
  // PropertyNames doesn't list.
  bool SetProperty(StringView Name, StringView Value) override {
    if (Name == u"Count" && (Value.empty() || Value.find_first_not_of(u"0123456789") != Value.npos))
      return false;
    Props[String(Name)] = String(Value);
    return true;
  }
  String Property(StringView Name) const override {
    auto it = Props.find(String(Name));
    return it == Props.end() ? String() : it->second;
  }
};

struct ControlElementTest : TRoleTest {
  THtEngineConfig Config{RoleBinding(GetParam())};
  // Declared after Config, so it is destroyed first; the document is built with a pointer to
  // Config.
  std::unique_ptr<THtDocument> Doc;
  // Not an owner: the handler gives the control away as a unique_ptr and keeps this pointer for
  // the test to look through.
  FakeControl* Made = nullptr;
  int Asked = 0;

  void SetUp() override { Config.Start(); }
  void Load(StringView Html, bool Supply = true, bool Paged = false) {
    Doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
    // Set before parsing and layout, because the tests expect the request to have been made by the
    // time Load returns. With Supply false the document has no handler.
    if (Supply)
      Doc->OnCreateControl = [this](THtDocument&, TElement&) {
        ++Asked;
        auto c = std::make_unique<FakeControl>();
        Made = c.get();
        return std::unique_ptr<IHtHostedControl>(std::move(c));
      };
    Doc->Paged = Paged;
    // The zero body margin lets the tests work out expected positions from 0.
    Doc->Parse(u"<html><body style=\"margin:0\">" + String(Html) + u"</body></html>");
    Doc->CalcSize(400, 300);
  }
  // Brings a CSS change through to the widget: styles are recomputed only if the document is
  // marked changed, then come layout and paint. The paint is needed because showing and placing
  // the widget happen there.
  void Repaint() {
    if (Doc->Changed) Doc->CalcStyle();
    Doc->CalcSize(400, 300);
    Doc->PaintScene();
  }
  // Returns the first control in document order; if there is none, it records a failure and
  // returns null.
  TControlElement* First() {
    for (THtNode* n = Doc.get(); n; n = n->NextNode())
      if (auto* e = dynamic_cast<TControlElement*>(n)) return e;
    ADD_FAILURE() << "no control element";
    return nullptr;
  }
};
HT_ENGINE_ROLES(ControlElementTest);

TEST_P(ControlElementTest, WithoutAControlItIsAnEmptyBoxThatKeepsItsContent) {
  Load(u"<control id=c type=\"TButton\" caption=\"OK\">object B: TButton end</control>", false);
  TControlElement* c = First();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->Control);
  EXPECT_EQ(c->InnerWidth, 0);
  EXPECT_EQ(c->InnerHeight, 0);
  EXPECT_EQ(DisplayOf(c), TDisplayStyle::dsInlineBlock);
  Doc->PaintScene();
  const std::string html = U8(Doc->GetOuterHTML());
  // The match needs type to be the last attribute written, although caption follows it in the
  // source.
  EXPECT_NE(html.find("type=\"TButton\">object B: TButton end</control>"), std::string::npos)
      << html;
}

TEST_P(ControlElementTest, PagedOutputAsksForNoControl) {
  // A handler is supplied here, so the count of zero comes from paged output alone.
  Load(u"<control caption=\"OK\"></control>", true, true);
  EXPECT_EQ(Asked, 0);
  EXPECT_FALSE(First()->Control);
}

TEST_P(ControlElementTest, TheHandlersControlIsSizedFedAndOwned) {
  Load(
      u"<control name=\"Btn\" style=\"width:120px;font-size:20px\" CAPTION=\"Go\" count=\"7x\">"
      u"</control>");
  TControlElement* c = First();
  ASSERT_TRUE(c && c->Control);
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(c->OwnsControl);
  EXPECT_EQ(c->Name, u"Btn");
  // The CSS width; the widget's own height.
  EXPECT_EQ(Made->R.Right - Made->R.Left, 120);
  EXPECT_EQ(c->InnerWidth, 120);
  EXPECT_EQ(c->InnerHeight, 21);
  // Attributes naming properties (ignoring case); a count that is no whole
  // number is skipped, the layout goes on.
  EXPECT_EQ(Made->Props[u"Caption"], u"Go");
  EXPECT_EQ(Made->Props[u"Count"], u"0");
  // 20px at 96 pixels and 72 points to the inch is 20 * 0.75 = 15 points.
  EXPECT_EQ(Made->Points, 15);
  EXPECT_EQ(Made->ScaleSet, 1);
  // Load lays out but doesn't paint, and the widget stays hidden until a paint.
  EXPECT_FALSE(Made->Shown);
}

TEST_P(ControlElementTest, TheFontSizeIsRoundedToWholePoints) {
  // Halves go to the even number: 14px is 10.5 points and gives 10, 18px is 13.5 and gives 14,
  // 30px is 22.5 and gives 22.
  const struct {
    const char16_t* Size;
    int32_t Points;
  } cases[] = {{u"12px", 9}, {u"14px", 10}, {u"18px", 14}, {u"20px", 15}, {u"30px", 22}};
  for (const auto& k : cases) {
    SCOPED_TRACE(U8(k.Size));
    Load(u"<control style=\"font-size:" + String(k.Size) + u"\"></control>");
    ASSERT_TRUE(Made);
    EXPECT_EQ(Made->Points, k.Points);
  }
}

TEST_P(ControlElementTest, APaintPlacesItOverTheContentBoxAndHidesItWithoutDisplay) {
  Load(
      u"<div style=\"height:30px\"></div><div style=\"padding-left:10px\"><control "
      u"style=\"width:80px;height:25px;border:2px solid;padding:4px\"></control></div>");
  TControlElement* c = First();
  ASSERT_TRUE(c && Made);
  Doc->PaintScene();
  EXPECT_TRUE(Made->Shown);
  // Left is 10 of the div's padding + 2 border + 4 padding = 16, and top is 30 + 2 + 4 = 36.
  // Adding the 80 x 25 content gives right 96 and bottom 61, so border and padding stay outside
  // the widget.
  EXPECT_EQ(Made->R.Left, 16);
  EXPECT_EQ(Made->R.Top, 36);
  EXPECT_EQ(Made->R.Right, 96);
  EXPECT_EQ(Made->R.Bottom, 61);
  // In place already: not moved again.
  const int writes = Made->BoundsWrites;
  Doc->PaintScene();
  EXPECT_EQ(Made->BoundsWrites, writes);
  c->CSS(u"display:none");
  Repaint();
  EXPECT_FALSE(Made->Shown);
  // The display value is given back in the same step, so that visibility alone accounts for the
  // widget being hidden.
  c->CSS(u"display:inline-block;visibility:hidden");
  Repaint();
  EXPECT_FALSE(Made->Shown);
  c->CSS(u"display:inline-block;visibility:visible");
  Repaint();
  EXPECT_TRUE(Made->Shown);
}

TEST_P(ControlElementTest, WidgetsInTheViewportsSpaceTakeTheScrollOffset) {
  for (const bool viewport : {false, true}) {
    SCOPED_TRACE(viewport ? "viewport" : "content");
    // Builds its own configuration in place of the fixture's, since the binding's traits decide
    // which coordinate space widgets are placed in.
    THtEngineConfig config{viewport ? std::make_unique<THtHeadlessBinding>(WxBindingTraits())
                                    : std::make_unique<THtHeadlessBinding>()};
    config.Start();
    THtDocument d(&TestCanvasClass(), false, &config);
    FakeControl* made = nullptr;
    d.OnCreateControl = [&made](THtDocument&, TElement&) {
      auto c = std::make_unique<FakeControl>();
      made = c.get();
      return std::unique_ptr<IHtHostedControl>(std::move(c));
    };
    d.Parse(
        u"<body style=\"margin:0\"><div style=\"height:50px\"></div><control></control></body>");
    d.CalcSize(400, 300);
    ASSERT_TRUE(made);
    // The control lies at 50 in the document, below the div. Scrolled by -20, it belongs at 50 -
    // 20 = 30 in the viewport's space, and still at 50 in the content's. The offset is set after
    // layout because the paint applies it.
    d.FDocOffsetY = -20;
    d.PaintScene();
    EXPECT_EQ(made->R.Top, viewport ? 30 : 50);
  }
}

TEST_P(ControlElementTest, SerialisingWritesTheCurrentPropertyValues) {
  Load(u"<control caption=\"old\" title=\"t\"></control>");
  ASSERT_TRUE(Made);
  // Changes the widget directly, leaving the element's attribute at "old", so the new text can
  // reach the output only by being read from the control. The quotes in it check the escaping.
  Made->Props[u"Caption"] = u"new \"one\"";
  const std::string html = U8(Doc->GetOuterHTML());
  EXPECT_NE(html.find("caption=\"new &quot;one&quot;\""), std::string::npos) << html;
  // No property of the widget is called title, so this attribute must come through as it was
  // written.
  EXPECT_NE(html.find("title=\"t\""), std::string::npos) << html;
}

}  // namespace
}  // namespace ht
