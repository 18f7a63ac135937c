// The form control elements: inputs drawn by the canvas and answering the
// mouse, selects and text areas, and the hosted widgets behind them (through a
// recording fake binding), on screen and printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "css/element_style.h"
#include "fake_controls.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/script_adapter.h"
#include "layout/document/style_objects.h"
#include "layout/engine_roles.h"
#include "layout/forms/form_elements.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;
using PC = TCSSPseudoClass;

struct FormTest : TRoleTest, THtScriptAdapter {
  THtEngineConfig Config{std::make_unique<TFakeBinding>(RoleTraits(GetParam()))};
  std::unique_ptr<THtDocument> Doc;
  int HostWindow = 0;  // any address: the fake binding only records it
  std::vector<std::string> Log;
  FormatSettings Saved;

  void SetUp() override {
    UseTestCanvasClass();
    Saved = DefaultFormatSettings();
    FormatSettings fs = FormatSettings::Invariant();
    fs.ShortDateFormat = u"dd.mm.yyyy";
    fs.DateSeparator = u'.';
    fs.LongTimeFormat = u"hh:nn:ss";
    SetDefaultFormatSettings(fs);
    Config.Start();
  }
  void TearDown() override {
    Doc.reset();
    SetDefaultFormatSettings(Saved);
  }

  // Script events as the document runs them.
  void Run(TElement* E, StringView Event, StringView) override {
    Log.push_back(U8(E->GetAttribute(u"id")) + " " + U8(Event));
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}

  TFakeBinding& Binding() { return static_cast<TFakeBinding&>(Config.Binding()); }

  // A document on the recording canvas, shown in a host window when Hosted.
  void Load(StringView Html, bool Hosted = false) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    if (Hosted) Doc->Control = &HostWindow;
    Doc->Parse(LayoutTestPage(Html));
    Doc->SetScriptAdapter(this);
    Doc->CalcSize(600, 400);
  }
  // A printed document (A4, default margins).
  void Print(StringView Html, bool Hosted = false) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    if (Hosted) Doc->Control = &HostWindow;
    Doc->Parse(LayoutTestPage(Html));
    Doc->GeneratePagesForPrint(0, 0, false, 0);
  }
  // What a paint does first: styles, then the layout; then the paint.
  void Paint() {
    if (Doc->Changed) Doc->CalcStyle();
    if (Doc->NeedRecalc) Doc->CalcSize(600, 400);
    Doc->Draw(&HostWindow, TRect{0, 0, 600, 400});
  }
  std::string Records() { return static_cast<THtMetaCanvas&>(Doc->Surface()).Meta()->Dump(); }
  // The records of the last paint only (each starts by filling the view).
  std::string LastPaint() {
    const std::string all = Records();
    const size_t at = all.rfind("Rect 0,0 600x400 fill");
    return at == std::string::npos ? all : all.substr(at);
  }
  std::string PageRecords(int32_t Page = 0) {
    auto& m = static_cast<THtMetaCanvas&>(Doc->Surface());
    return m.PageMeta(Page)->Meta->Dump();
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  TInputElement* Input(StringView Id) { return dynamic_cast<TInputElement*>(ById(Id)); }
  TSelectElement* Select(StringView Id) { return dynamic_cast<TSelectElement*>(ById(Id)); }
  TTextAreaElement* TextArea(StringView Id) { return dynamic_cast<TTextAreaElement*>(ById(Id)); }
  static TFakeControl* Fake(IHtHostedControl* C) { return static_cast<TFakeControl*>(C); }
  // A press and release in place, delivered to the element and its ancestors.
  void Click(TElement* E) {
    for (bool down : {true, false}) {
      bool ignore = false;
      Doc->Event.Target = E;
      for (TElement* e = E; e && e != Doc.get(); e = e->Parent())
        e->DoMouseDown(1, 1, down, ignore, 0);
    }
    Doc->Event.Target = nullptr;
  }
  // The content box in device pixels of the host (scale 1, no scroll).
  TRectF ContentBox(TElement* E) {
    const TRectF r = E->InnerRect();
    return TRectF{r.Left + E->GetRealLeft(), r.Top + E->GetRealTop(), r.Right + E->GetRealLeft(),
                  r.Bottom + E->GetRealTop()};
  }
};
HT_ENGINE_ROLES(FormTest);

// ---------------------------------------------------------------------------------
// Inputs without widgets

struct InputCase {
  const char* Name;
  const char16_t* Html;
  std::function<void(FormTest&)> Check;
};

TEST_P(FormTest, Inputs) {
  const InputCase cases[] = {
      {"checked check box, a release unchecks", u"<input id=i type=checkbox checked>",
       [](FormTest& t) {
         TInputElement* i = t.Input(u"i");
         ASSERT_NE(i, nullptr);
         EXPECT_EQ(i->InputType, TInputType::itCheck);
         EXPECT_TRUE(i->Checked());
         EXPECT_TRUE(i->CurrentPC().contains(PC::pcChecked));
         EXPECT_EQ(U8(i->Value()), "true");
         t.Doc->Changed = false;
         t.Click(i);
         EXPECT_FALSE(i->Checked());
         EXPECT_FALSE(i->CurrentPC().contains(PC::pcChecked));
         EXPECT_FALSE(i->HasAttribute(u"checked"));
         EXPECT_EQ(U8(i->Value()), "false");
         EXPECT_TRUE(t.Doc->Changed);
         EXPECT_TRUE(t.Doc->NeedRepaint);
         t.Click(i);
         EXPECT_TRUE(i->Checked());
         EXPECT_EQ(U8(i->GetAttribute(u"checked")), "true");
       }},
      {"readonly check box does not toggle", u"<input id=i type=checkbox checked readonly>",
       [](FormTest& t) {
         t.Click(t.Input(u"i"));
         EXPECT_TRUE(t.Input(u"i")->Checked());
       }},
      {"disabled check box does not toggle", u"<input id=i type=checkbox disabled>",
       [](FormTest& t) {
         t.Click(t.Input(u"i"));
         EXPECT_FALSE(t.Input(u"i")->Checked());
         EXPECT_TRUE(t.Input(u"i")->Disabled());
       }},
      {"one radio of a name unchecks the others",
       u"<input id=a type=radio name=\"g'1\"><input id=b type=radio name=\"g'1\" checked>"
       u"<input id=c type=radio name=\"g'1\"><input id=d type=radio name=other checked>",
       [](FormTest& t) {
         EXPECT_TRUE(t.Input(u"b")->Checked());
         t.Click(t.Input(u"c"));
         EXPECT_FALSE(t.Input(u"a")->Checked());
         EXPECT_FALSE(t.Input(u"b")->Checked());
         EXPECT_FALSE(t.Input(u"b")->HasAttribute(u"checked"));
         EXPECT_TRUE(t.Input(u"c")->Checked());
         EXPECT_TRUE(t.Input(u"d")->Checked());
         t.Click(t.Input(u"c"));  // a checked radio stays checked
         EXPECT_TRUE(t.Input(u"c")->Checked());
       }},
      {"captions",
       u"<input id=s type=submit><input id=r type=reset value=X><input id=c type=color>",
       [](FormTest& t) {
         EXPECT_EQ(t.Input(u"s")->InputType, TInputType::itButton);
         EXPECT_EQ(U8(t.Input(u"s")->Caption()), "Submit");
         EXPECT_EQ(U8(t.Input(u"r")->Caption()), "X");
         EXPECT_EQ(t.Input(u"c")->InputType, TInputType::itButton);
         EXPECT_EQ(U8(t.Input(u"c")->Caption()), "");
       }},
      {"size is a width in em", u"<input id=i size=\"10\">",
       [](FormTest& t) {
         // The content box; the default frame (paddings of 2 and borders of 2
         // on either side) comes round it.
         EXPECT_FLOAT_EQ(t.ById(u"i")->InnerWidth, 200);
         EXPECT_FLOAT_EQ(t.ById(u"i")->BorderRect().Width(), 208);
       }},
      {"check box 14 x 14", u"<input id=i type=checkbox>",
       [](FormTest& t) {
         EXPECT_FLOAT_EQ(t.ById(u"i")->InnerWidth, 14);
         EXPECT_FLOAT_EQ(t.ById(u"i")->InnerHeight, 14);
       }},
      // The attributes are read in their sorted order, each read taking the type
      // again: "checked" makes a check box only when no attribute follows it
      // ("id" and "type" sort after it).
      {"checked makes a check box only as the last attribute",
       u"<input checked><input id=b checked><input type=text checked>",
       [](FormTest& t) {
         std::vector<TInputElement*> in;
         for (TElement* e = t.Doc.get(); e; e = e->NextElement())
           if (auto* i = dynamic_cast<TInputElement*>(e)) in.push_back(i);
         ASSERT_EQ(in.size(), 3u);
         EXPECT_EQ(in[0]->InputType, TInputType::itCheck);
         EXPECT_TRUE(in[0]->Checked());
         EXPECT_EQ(in[1]->InputType, TInputType::itText);
         EXPECT_EQ(in[2]->InputType, TInputType::itText);
       }},
      {"text input without widget", u"<input id=i>",
       [](FormTest& t) {
         EXPECT_EQ(t.Input(u"i")->InputType, TInputType::itText);
         EXPECT_EQ(t.Input(u"i")->Control(), nullptr);
         EXPECT_FLOAT_EQ(t.ById(u"i")->InnerWidth, 150);
         // One line of its font (20 px) high.
         EXPECT_FLOAT_EQ(t.ById(u"i")->InnerHeight, 20);
       }},
      {"required: empty invalid, filled valid", u"<input id=i required><input id=j>",
       [](FormTest& t) {
         EXPECT_TRUE(t.Input(u"i")->CurrentPC().contains(PC::pcInvalid));
         EXPECT_FALSE(t.Input(u"i")->CurrentPC().contains(PC::pcValid));
         EXPECT_TRUE(t.Input(u"j")->CurrentPC().contains(PC::pcValid));
         EXPECT_FALSE(t.Doc->FormValid());
         t.Input(u"i")->SetAttribute(u"value", u"typed");
         t.Doc->CalcStyle();
         EXPECT_TRUE(t.Input(u"i")->CurrentPC().contains(PC::pcValid));
         EXPECT_FALSE(t.Input(u"i")->CurrentPC().contains(PC::pcInvalid));
         EXPECT_TRUE(t.Doc->FormValid());
       }},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    c.Check(*this);
  }
}

TEST_P(FormTest, BorderBoxSizeHoldsPaddingsAndBorders) {
  Load(
      u"<input id=a style='width:130px;height:34px;border:3px solid;padding:2px 6px;"
      u"box-sizing:border-box'>"
      u"<select id=s style='width:120px;height:32px;border:2px solid;padding:2px 4px'>"
      u"<option>x</select><input id=c type=button style='display:inline-block;width:60px;"
      u"height:28px;border:4px solid;padding:1px'>");
  for (const char16_t* id : {u"a", u"s", u"c"}) {
    SCOPED_TRACE(U8(id));
    TElement* e = ById(id);
    const TRectF b = e->BorderRect();
    const TBaseElementStyle* st = e->BaseStyle();
    EXPECT_FLOAT_EQ(b.Width(), st->Width().ToPixels());
    EXPECT_FLOAT_EQ(b.Height(), st->Height().ToPixels());
    EXPECT_FLOAT_EQ(e->InnerWidth, b.Width() - e->BorderLeft - e->BorderRight - e->PaddingLeft() -
                                       e->PaddingRight());
  }
}

// As in a browser: a text input and a text area are sized by their content
// box, a select and the buttons by their border box (a width alone or with a
// height).
TEST_P(FormTest, DefaultBoxSizingIsTheBrowsersPerControl) {
  Load(
      u"<style>input,select,textarea{border:2px solid;padding:3px 5px}</style>"
      u"<input id=a style='width:100px'><input id=b style='width:100px;height:30px'>"
      u"<textarea id=c style='width:100px'></textarea>"
      u"<textarea id=d style='width:100px;height:30px'></textarea>"
      u"<select id=e style='width:100px'><option>x</select>"
      u"<select id=f style='width:100px;height:30px'><option>x</select>"
      u"<input id=g type=submit style='width:100px'><input id=h type=checkbox "
      u"style='width:20px;height:20px'>");
  for (const auto& [id, border] : std::vector<std::pair<const char16_t*, float>>{{u"a", 114},
                                                                                 {u"b", 114},
                                                                                 {u"c", 114},
                                                                                 {u"d", 114},
                                                                                 {u"e", 100},
                                                                                 {u"f", 100},
                                                                                 {u"g", 100},
                                                                                 {u"h", 20}}) {
    SCOPED_TRACE(U8(id));
    EXPECT_FLOAT_EQ(ById(id)->BorderRect().Width(), border);
  }
  EXPECT_FLOAT_EQ(ById(u"b")->BorderRect().Height(), 40);
  EXPECT_FLOAT_EQ(ById(u"d")->BorderRect().Height(), 40);
  EXPECT_FLOAT_EQ(ById(u"f")->BorderRect().Height(), 30);
}

// A width in percent is of the container's width in the first layout already
// (it was of the width the container had before its layout: none at first),
// inline, floated and with a percentage min-width or max-width.
TEST_P(FormTest, PercentageWidthsAreOfTheContainersWidthInTheFirstLayout) {
  Load(
      u"<div><input id=a style='width:50%;padding:4px;border:1px solid'>"
      u"<select id=s style='width:25%'><option>x</select>"
      u"<textarea id=t style='width:60%'></textarea>"
      u"<input id=f style='float:left;width:10%;border:0;padding:0'>"
      u"<input id=m style='min-width:75%;border:0;padding:0'>"
      u"<input id=x style='max-width:20%;border:0;padding:0'></div>");
  for (const auto& [id, border] : std::vector<std::pair<const char16_t*, float>>{
           {u"a", 310}, {u"s", 150}, {u"f", 60}, {u"m", 450}, {u"x", 120}}) {
    SCOPED_TRACE(U8(id));
    EXPECT_FLOAT_EQ(ById(id)->BorderRect().Width(), border);
  }
  TElement* t = ById(u"t");
  EXPECT_FLOAT_EQ(t->InnerWidth, 360);
  // Laid out again, every box keeps its size.
  const float before = ById(u"a")->BorderRect().Width();
  Doc->NeedRecalc = true;
  Doc->CalcSize(600, 400);
  EXPECT_FLOAT_EQ(ById(u"a")->BorderRect().Width(), before);
}

// A document shown without widgets (no host: a picture of the page) paints the
// values where the widgets would show them: a text input's in its content
// box, the chosen option of a select, the text of a text area.
TEST_P(FormTest, WithoutWidgetsTheValuesArePainted) {
  const char16_t* page =
      u"<input id=i value=Ivan style='padding:4px 6px;border:1px solid'>"
      u"<select id=s><option>First<option selected>Chosen</select>"
      u"<textarea id=t>Line one\nLine two</textarea>";
  Load(page);
  Paint();
  const std::string rec = LastPaint();
  for (const char* want :
       {"Text \"Ivan\"", "Text \"Chosen\"", "Text \"Line one\"", "Text \"Line two\""})
    EXPECT_NE(rec.find(want), std::string::npos) << want << "\n" << rec;
  EXPECT_EQ(rec.find("Text \"First\""), std::string::npos) << rec;
  // The value starts at the content box's left, centred in its height.
  const TRectF inner = ContentBox(ById(u"i"));
  const size_t at = rec.find("Text \"Ivan\" (");
  ASSERT_NE(at, std::string::npos);
  float x = 0, y = 0;
  ASSERT_EQ(std::sscanf(rec.c_str() + at, "Text \"Ivan\" (%f,%f", &x, &y), 2) << rec;
  EXPECT_FLOAT_EQ(x, inner.Left);
  EXPECT_NEAR(y, inner.Top, 2);
  // With widgets the widgets show them: nothing is painted.
  Load(page, true);
  Paint();
  const std::string hosted = LastPaint();
  for (const char* gone : {"Text \"Ivan\"", "Text \"Chosen\"", "Text \"Line one\""})
    EXPECT_EQ(hosted.find(gone), std::string::npos) << gone << "\n" << hosted;
}

TEST_P(FormTest, ChecksAndRadiosAreDrawnByTheCanvas) {
  Load(
      u"<input id=c type=checkbox checked><input id=r type=radio checked>"
      u"<input id=e type=checkbox disabled>");
  Paint();
  // Drawn one pixel below the border box, inside the default margins (a check
  // box's 3 above, 4 left, 3 right; a radio's 3 above, 5 left, 3 right): the check
  // box's at (4, 4.4), the radio's at (26, 3), the disabled box's at (47, 4.4).
  const TRectF c = ById(u"c")->BorderRect(), r = ById(u"r")->BorderRect();
  EXPECT_FLOAT_EQ(c.Left, 4);
  EXPECT_NEAR(c.Top, 4.4f, 1e-4);
  EXPECT_FLOAT_EQ(r.Left, 26);
  EXPECT_FLOAT_EQ(r.Top, 3);
  const std::string rec = Records();
  for (const char* want :
       {"Rect 5,6.4 12x12 stroke #ff000000 1\nLine 8,11.4 10,14.4 pen #ff000000 2\n"
        "Line 10,14.4 15,8.4 pen #ff000000 2\n",
        "DrawEllipse 26,4 11x11 pen #ff000000 1\nFillEllipse 29,7 5x5 brush #ff000000\n",
        "Rect 48,6.4 12x12 stroke #ffaaaaaa 1\n"})
    EXPECT_NE(rec.find(want), std::string::npos) << want << "\n" << rec;
  // Unchecked: the frame only.
  EXPECT_EQ(rec.find("Line 51,"), std::string::npos) << rec;
}

TEST_P(FormTest, ButtonsDrawTheirFaceAndCentredCaption) {
  Load(u"<input id=b type=submit><input id=s type=button value=Go style=\"border:1px solid\">");
  Paint();
  const std::string rec = Records();
  const TRectF b = ById(u"b")->BorderRect();
  // The face fills the border box (one pixel down): a rounded gradient, then
  // its outline; a button with a border of its own draws no face.
  const size_t face = rec.find("RoundRect ");
  ASSERT_NE(face, std::string::npos) << rec;
  EXPECT_EQ(rec.find("RoundRect ", rec.find("RoundRect ", face + 1) + 1), std::string::npos) << rec;
  // The caption centred: as much room on its left as on its right.
  const size_t at = rec.find("Text \"Submit\" (");
  ASSERT_NE(at, std::string::npos) << rec;
  float l = 0, t = 0, r = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(rec.c_str() + at + 15, "%f,%f,%f,%f", &l, &t, &r, &bottom), 4);
  const float w = static_cast<float>(TestCanvasClass().MeasureString(
      u"Submit", dynamic_cast<TElementStyle*>(ById(u"b")->BaseStyle())->GetFont(), THtTextStyle{},
      1, 1, -1));
  EXPECT_NEAR(l - b.Left, b.Right - (l + w), 0.01) << rec;
  EXPECT_NE(rec.find("Text \"Go\""), std::string::npos) << rec;
}

TEST_P(FormTest, PrintedTextInput) {
  Print(u"<input id=a value=Val><input id=b border=0 value=Two>", true);
  EXPECT_EQ(Binding().Made, 0);
  EXPECT_TRUE(ById(u"a")->BaseStyle()->BorderPresent());
  EXPECT_FALSE(ById(u"b")->BaseStyle()->BorderPresent());
  const std::string rec = PageRecords();
  // The border box of a from y 0 (a line of 20 inside paddings of 1 and 2 and
  // the default inset borders of 2, which count as an inline-block's do), of b
  // (no border, the paddings kept) from y 2; each value 3/16 of the font size
  // (3.75) and one pixel below the top.
  for (const char* want : {"Anchor (0,0,158,26) \"a\"\nRect 0,0 158x26 fill #ffffffff\n"
                           "Rect 0,0 158x26 stroke #ff767676 2 inset\nText \"Val\" (0,4.75,",
                           "Anchor (158,2,312,24) \"b\"\nRect 158,2 154x22 fill #ffffffff\n"
                           "Text \"Two\" (158,6.75,"})
    EXPECT_NE(rec.find(want), std::string::npos) << want << "\n" << rec;
}

// ---------------------------------------------------------------------------------
// Labels with real check boxes, through the document's own mouse handling

// A point in the middle of the first line box of E's first child (the
// label's text), in document pixels (the view is not scrolled).
TPoint TextPoint(TElement* E) {
  auto* t = dynamic_cast<TElement*>(E->Element(0));
  EXPECT_NE(t, nullptr);
  if (!t) return {};
  const TRectF r = t->LineRect(0);
  return TPoint{int32_t(t->GetRealLeft() + (r.Left + r.Right) / 2),
                int32_t(t->GetRealTop() + (r.Top + r.Bottom) / 2)};
}

TEST_P(FormTest, ClickOnLabelTextTogglesItsCheckBox) {
  const struct {
    const char* Name;
    const char16_t* Html;
    bool ClickBox;    // the click lands on the check box itself, not on the text
    bool Checked[2];  // after the first and after the second click
  } cases[] = {
      {"check box inside",
       u"<label id=lb>Accept <input id=c type=checkbox></label>",
       false,
       {true, false}},
      {"for= names one elsewhere",
       u"<label id=lb for=c>Accept</label><p><input id=c type=checkbox checked></p>",
       false,
       {false, true}},
      {"for= wins over the one inside",
       u"<label id=lb for=c>Accept <input id=d type=checkbox></label><input id=c type=checkbox>",
       false,
       {true, false}},
      // A click on the box inside its label toggles it once, not twice.
      {"on the box itself",
       u"<label id=lb>Accept <input id=c type=checkbox></label>",
       true,
       {true, false}},
      {"radio inside",
       u"<label id=lb>One <input id=c type=radio name=g></label>",
       false,
       {true, true}},
      {"read-only box",
       u"<label id=lb>Accept <input id=c type=checkbox readonly></label>",
       false,
       {false, false}},
      {"for= names nothing",
       u"<label id=lb for=none>Accept</label><input id=c type=checkbox>",
       false,
       {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(c.Html);
    Paint();
    TInputElement* box = Input(u"c");
    ASSERT_NE(box, nullptr);
    TElement* label = ById(u"lb");
    const TRectF b = box->BorderRect();
    const TPoint at = c.ClickBox ? TPoint{int32_t(box->GetRealLeft() + (b.Left + b.Right) / 2),
                                          int32_t(box->GetRealTop() + (b.Top + b.Bottom) / 2)}
                                 : TextPoint(label);
    for (bool want : c.Checked) {
      Doc->OnMouseDown(at.X, at.Y, true, ssLeft);
      Doc->OnMouseDown(at.X, at.Y, false, ssLeft);
      EXPECT_EQ(box->Checked(), want);
      EXPECT_EQ(box->CurrentPC().contains(PC::pcChecked), want);
      EXPECT_EQ(box->HasAttribute(u"checked"), want);
      EXPECT_FALSE(box->CurrentPC().contains(PC::pcActive));
      EXPECT_FALSE(label->CurrentPC().contains(PC::pcActive));
    }
    // The box inside a label whose for= names another stays as it was.
    if (c.Html == cases[2].Html) {
      EXPECT_FALSE(Input(u"d")->Checked());
    }
  }
}

TEST_P(FormTest, HoverOnLabelTextHoversItsCheckBox) {
  for (const char16_t* html :
       {u"<label id=lb>Accept <input id=c type=checkbox></label><p id=p>away</p>",
        u"<label id=lb for=c>Accept</label><p id=p>away <input id=c type=checkbox></p>"}) {
    SCOPED_TRACE(U8(html));
    Load(html);
    Paint();
    TInputElement* box = Input(u"c");
    ASSERT_NE(box, nullptr);
    const TPoint on = TextPoint(ById(u"lb")), off = TextPoint(ById(u"p"));
    Doc->OnMouseMove(on.X, on.Y, 0);
    EXPECT_TRUE(box->CurrentPC().contains(PC::pcHover));
    // The box is drawn hovered: its frame in the hover colour.
    Paint();
    const std::string hovered = LastPaint();
    EXPECT_NE(hovered.find("12x12 stroke #ff000050 1"), std::string::npos) << hovered;
    Doc->OnMouseMove(off.X, off.Y, 0);
    EXPECT_FALSE(box->CurrentPC().contains(PC::pcHover));
    Paint();
    const std::string plain = LastPaint();
    EXPECT_EQ(plain.find("stroke #ff000050"), std::string::npos) << plain;
    EXPECT_NE(plain.find("12x12 stroke #ff000000 1"), std::string::npos) << plain;
  }
}

// ---------------------------------------------------------------------------------
// Hosted widgets

TEST_P(FormTest, HostedEditFollowsItsBox) {
  Load(u"<div id=d><input id=i value=start placeholder=P maxlength=\"1.5\"></div>", true);
  TInputElement* i = Input(u"i");
  ASSERT_NE(i->Control(), nullptr);
  TFakeControl* c = Fake(i->Control());
  EXPECT_EQ(U8(c->Kind), "edit");
  EXPECT_EQ(c->Host, &HostWindow);
  EXPECT_FALSE(c->Visible());
  EXPECT_EQ(U8(c->Text), "start");
  EXPECT_EQ(U8(c->Placeholder), "P");
  EXPECT_EQ(c->MaxLength, -1);  // not a whole number: no limit
  EXPECT_FLOAT_EQ(c->FontSize, 20);
  Paint();
  EXPECT_TRUE(c->Visible());
  const TRectF box = ContentBox(i);
  const TRectF b = c->Bounds();
  EXPECT_NEAR(b.Left, box.Left, 1);
  EXPECT_NEAR(b.Top, box.Top, 1);
  EXPECT_NEAR(b.Width(), box.Width(), 1);
  EXPECT_FLOAT_EQ(i->InnerHeight, 24);

  ById(u"d")->SetSelfStyle(u"display:none");
  Paint();
  EXPECT_FALSE(c->Visible());
  ById(u"d")->SetSelfStyle(u"");
  Paint();
  EXPECT_TRUE(c->Visible());
}

TEST_P(FormTest, AWidgetTakesTheCssHeightOfItsBox) {
  Load(
      u"<input id=i style=\"height:40px;padding:0;border:0\"><select id=s style=\"height:50px;"
      u"padding:0;border:2px solid\"><option>a</select><textarea id=t style=\"height:70px;"
      u"padding:0;border:0\">x</textarea><input id=n style=\"padding:0;border:0\"><select "
      u"id=m><option>b</select>",
      true);
  Paint();
  // A CSS height: the widget fills the content box.
  for (const char16_t* id : {u"i", u"s", u"t"}) {
    TElement* e = ById(id);
    auto* b = dynamic_cast<TBaseInputElement*>(e);
    ASSERT_NE(b, nullptr);
    IHtHostedControl* c = id == String(u"i")   ? Input(id)->Control()
                          : id == String(u"s") ? Select(id)->Control()
                                               : TextArea(id)->Control();
    ASSERT_NE(c, nullptr) << U8(id);
    EXPECT_NEAR(c->Bounds().Height(), ContentBox(e).Height(), 1) << U8(id);
    EXPECT_NEAR(c->Bounds().Top, ContentBox(e).Top, 1) << U8(id);
  }
  EXPECT_FLOAT_EQ(Input(u"i")->Control()->Bounds().Height(), 40);
  EXPECT_FLOAT_EQ(Select(u"s")->Control()->Bounds().Height(), 46);
  // Without one the box follows the widget: an edit the font size + 4, a select 2 more.
  EXPECT_FLOAT_EQ(Input(u"n")->Control()->Bounds().Height(), 24);
  EXPECT_FLOAT_EQ(Input(u"n")->InnerHeight, 24);
  EXPECT_FLOAT_EQ(Select(u"m")->InnerHeight, Select(u"m")->Control()->Bounds().Height() + 2);
  // The edit's text is centred in its height: the line's baseline follows it.
  Paint();
  const float ascent = Input(u"i")->FirstRun()->Ascent;
  EXPECT_NEAR(ascent - Input(u"n")->FirstRun()->Ascent, (40 - 24) / 2.0f, 0.01);
}

TEST_P(FormTest, WidgetsFollowTheBindingsPlacement) {
  const char16_t* page =
      u"<div style=\"height:300px\"></div><input id=i style=\"border:1px solid\">"
      u"<div style=\"height:600px\"></div>";
  // Placed in the host's content (Qt): scrolling leaves the widget where it is.
  Load(page, true);
  Paint();
  TFakeControl* c = Fake(Input(u"i")->Control());
  ASSERT_NE(c, nullptr);
  const float top = c->Bounds().Top;
  EXPECT_NEAR(top, ContentBox(ById(u"i")).Top, 1);
  EXPECT_TRUE(c->Transparent);  // its own border shows
  // Scrolling repaints; the role's own placement (known difference: widget space).
  Doc->SetScrollTop(100);
  if (RoleDiffers(GetParam(), TRoleDifference::rdWidgetSpace))
    EXPECT_NEAR(c->Bounds().Top, top - 100, 1);
  else
    EXPECT_FLOAT_EQ(c->Bounds().Top, top);
  // Placed in the view port (wxWidgets): the widget moves with the view.
  Doc.reset();
  Config.SetBinding(std::make_unique<TFakeBinding>(WxBindingTraits()));
  Load(page, true);
  Paint();
  c = Fake(Input(u"i")->Control());
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->Bounds().Top, top, 1);
  Doc->SetScrollTop(100);
  EXPECT_NEAR(c->Bounds().Top, top - 100, 1);
}

TEST_P(FormTest, HostedEditEvents) {
  Load(u"<form id=f><p id=p><input id=i required onchange=x onfocus=y onblur=z></p></form>", true);
  TInputElement* i = Input(u"i");
  TFakeControl* c = Fake(i->Control());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(i->CurrentPC().contains(PC::pcInvalid));
  c->Type(u"typed");
  EXPECT_EQ(Log, (std::vector<std::string>{"i change"}));
  EXPECT_EQ(U8(i->GetAttribute(u"value")), "typed");
  EXPECT_EQ(U8(i->Value()), "typed");
  Doc->CalcStyle();
  EXPECT_TRUE(i->CurrentPC().contains(PC::pcValid));
  Log.clear();
  c->Enter();
  EXPECT_TRUE(i->CurrentPC().contains(PC::pcFocus));
  EXPECT_TRUE(ById(u"p")->CurrentPC().contains(PC::pcFocusWithin));
  EXPECT_TRUE(ById(u"f")->CurrentPC().contains(PC::pcFocusWithin));
  ASSERT_FALSE(Log.empty());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "i focus"), Log.end());
  Log.clear();
  c->Exit();
  EXPECT_FALSE(i->CurrentPC().contains(PC::pcFocus));
  EXPECT_FALSE(ById(u"f")->CurrentPC().contains(PC::pcFocusWithin));
  EXPECT_EQ(Log, (std::vector<std::string>{"i blur"}));
  // Serialising writes what was typed.
  EXPECT_NE(U8(Doc->GetOuterHTML()).find("value=\"typed\""), std::string::npos);
}

TEST_P(FormTest, DateTimeAndNumberWidgets) {
  Load(
      u"<input id=d type=date value=\"05.03.2024\"><input id=t type=time value=\"13:45:10\">"
      u"<input id=n type=number valuetype=float decimaldigits=x maxvalue=50>"
      u"<input id=bad type=date value=\"nonsense\">",
      true);
  TFakeControl* d = Fake(Input(u"d")->Control());
  TFakeControl* t = Fake(Input(u"t")->Control());
  TFakeControl* n = Fake(Input(u"n")->Control());
  ASSERT_TRUE(d && t && n);
  EXPECT_EQ(U8(d->Kind), "date");
  EXPECT_EQ(U8(t->Kind), "time");
  EXPECT_EQ(U8(n->Kind), "number");
  EXPECT_DOUBLE_EQ(d->DateTime(), StrToDate(u"05.03.2024"));
  EXPECT_EQ(U8(Input(u"d")->Value()), "05.03.2024");
  EXPECT_EQ(U8(Input(u"t")->Value()), "13:45:10");
  EXPECT_EQ(n->Digits, 2);
  EXPECT_EQ(n->Max, 50);
  EXPECT_EQ(n->Min, 0);
  EXPECT_EQ(U8(Input(u"bad")->Value()), "");
  Input(u"d")->SetValue(u"07.08.2025");
  EXPECT_EQ(U8(Input(u"d")->Value()), "07.08.2025");
}

TEST_P(FormTest, AfterControlCreatedSeesEveryWidget) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->Control = &HostWindow;
  std::vector<std::string> seen;
  Doc->AfterControlCreated = [&](TElement* E, IHtHostedControl* C) {
    seen.push_back(U8(E->Tag()) + " " + U8(Fake(C)->Kind));
  };
  Doc->Parse(
      LayoutTestPage(u"<input><select><option>a</select><textarea>t</textarea>"
                     u"<input type=checkbox>"));
  Doc->CalcSize(600, 400);
  EXPECT_EQ(seen, (std::vector<std::string>{"input edit", "select combobox", "textarea memo"}));
  Doc->CalcSize(500, 400);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_P(FormTest, SelectWidgets) {
  Load(
      u"<select id=c onchange=x><option value=1>One</option><option value=2 selected>A &amp; "
      u"B</option>"
      u"</select><select id=l size=4><option>x</option><option>y</option></select>"
      u"<select id=m size=2 multiple><option value=a>A</option><option value=b>B</option>"
      u"<option value=c>C</option></select>",
      true);
  TSelectElement* c = Select(u"c");
  ASSERT_NE(c->Control(), nullptr);
  TFakeControl* cc = Fake(c->Control());
  EXPECT_TRUE(c->IsComboBox);
  EXPECT_EQ(U8(cc->Kind), "combobox");
  ASSERT_EQ(cc->Items.size(), 2u);
  EXPECT_EQ(U8(cc->Items[1]), "A & B");
  EXPECT_EQ(cc->ItemIndex(), 1);
  EXPECT_EQ(U8(c->Value()), "2");
  EXPECT_EQ(U8(c->DisplayValue()), "A & B");

  TSelectElement* l = Select(u"l");
  TFakeControl* lc = Fake(l->Control());
  EXPECT_FALSE(l->IsComboBox);
  EXPECT_EQ(U8(lc->Kind), "listbox");
  EXPECT_GE(lc->Bounds().Height(), 4 * 24);
  EXPECT_GE(l->InnerHeight, 4 * 24);
  EXPECT_EQ(U8(l->Value()), "");
  lc->Pick(1);
  EXPECT_EQ(U8(l->Value()), "y");

  TSelectElement* m = Select(u"m");
  TFakeControl* mc = Fake(m->Control());
  EXPECT_TRUE(mc->MultiSelect);
  mc->SetItemSelected(0, true);
  mc->SetItemSelected(2, true);
  EXPECT_EQ(U8(m->Value()), "a,c");

  // A change: "change" at once and the options carry the choice.
  Log.clear();
  cc->Pick(0);
  EXPECT_EQ(Log, (std::vector<std::string>{"c change"}));
  EXPECT_EQ(U8(c->Value()), "1");
  EXPECT_EQ(U8(c->DisplayValue()), "One");
  const std::string html = U8(Doc->GetOuterHTML());
  EXPECT_NE(html.find("<option selected=\"true\" value=\"1\">One</option>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("<option value=\"2\">A &amp; B</option>"), std::string::npos) << html;
  // Several selected: each selected option carries "selected".
  mc->SetItemSelected(0, true);
  mc->SetItemSelected(1, false);
  mc->Changed();
  EXPECT_EQ(U8(m->Value()), "a,c");
  const std::string multi = U8(m->OuterHTML());
  EXPECT_NE(multi.find("<option selected=\"true\" value=\"a\">A</option><option value=\"b\">B"
                       "</option><option selected=\"true\" value=\"c\">"),
            std::string::npos)
      << multi;

  // Set through the value.
  m->SetValue(u"a,b");
  EXPECT_TRUE(mc->ItemSelected(0));
  EXPECT_TRUE(mc->ItemSelected(1));
  EXPECT_FALSE(mc->ItemSelected(2));
  c->SetValue(u"2");
  EXPECT_EQ(cc->ItemIndex(), 1);
}

TEST_P(FormTest, PrintedSelectShowsItsText) {
  // Options left open nest in the tree: each is an option all the same.
  Print(
      u"<select id=s><option>First<option selected>Chosen<optgroup><option>Last</optgroup>"
      u"</select>",
      true);
  EXPECT_EQ(Select(u"s")->OptionTexts, (std::vector<String>{u"First", u"Chosen", u"Last"}));
  EXPECT_EQ(Binding().Made, 0);
  EXPECT_EQ(U8(Select(u"s")->DisplayValue()), "Chosen");
  EXPECT_EQ(U8(Select(u"s")->Value()), "");
  const std::string rec = PageRecords();
  EXPECT_NE(rec.find("Text \"Chosen\""), std::string::npos) << rec;
  EXPECT_EQ(rec.find("Text \"First\""), std::string::npos) << rec;
}

TEST_P(FormTest, TextAreaMemo) {
  Load(
      u"<textarea id=t cols=\"30\" rows=\"3\" onchange=x>Hello <b>no</b>there</textarea>"
      u"<textarea id=u cols=x></textarea>",
      true);
  TTextAreaElement* t = TextArea(u"t");
  TFakeControl* m = Fake(t->Control());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(U8(m->Kind), "memo");
  EXPECT_EQ(t->ColsAttr, 30);
  EXPECT_EQ(t->RowsAttr, 3);
  EXPECT_FLOAT_EQ(m->Bounds().Width(), 300);  // Round(20 x 30 x 0.5)
  EXPECT_FLOAT_EQ(m->Bounds().Height(), 60);  // 20 x 3
  EXPECT_TRUE(m->ScrollBars);
  EXPECT_EQ(U8(m->Text), "Hello there");
  EXPECT_EQ(TextArea(u"u")->ColsAttr, 0);
  Paint();
  EXPECT_TRUE(m->Visible());
  EXPECT_NEAR(m->Bounds().Left, ContentBox(t).Left, 1);
  EXPECT_NEAR(m->Bounds().Top, ContentBox(t).Top, 1);
  m->Type(u"New <text>");
  EXPECT_EQ(Log, (std::vector<std::string>{"t change"}));
  EXPECT_EQ(U8(t->Value()), "New <text>");
  const std::string html = U8(Doc->GetOuterHTML());
  EXPECT_NE(html.find(">New &lt;text&gt;</textarea>"), std::string::npos) << html;
}

TEST_P(FormTest, NoWidgetsWithoutHostOrInPages) {
  Load(u"<input id=i><select id=s><option>a</select><textarea id=t>x</textarea>");
  EXPECT_EQ(Binding().Made, 0);
  EXPECT_EQ(U8(TextArea(u"t")->Value()), "");
  Print(u"<input id=i><select id=s><option>a</select><textarea id=t>x</textarea>", true);
  EXPECT_EQ(Binding().Made, 0);
}

}  // namespace
}  // namespace ht
