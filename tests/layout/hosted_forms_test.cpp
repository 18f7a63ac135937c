// Hosted controls of the form elements and the "control" element on the
// headless binding's recording controls, in both roles: what each element
// asks of its widget (kind, border, password character, hint, number and date
// settings, owner-drawn lists, memos), where it places it, how the widget's
// events reach the document, and lookup by name through the host's owner.
//
// Known differences from the VCL engine's behaviour (the engine here holds):
// - a multiple select marks each selected option "selected" after a change,
//   so the user's choice is not lost (the VCL engine looked for one option of
//   the joined value and unmarked all);
// - a single-selection list's Value is its item text when the option has no
//   value;
// - a "maxlength" that is not a whole number, or an attribute value that does
//   not convert to its property's kind, is skipped instead of raising out of
//   the box building;
// - "object ..." component text in a "control" element is not read, and
//   "control" makes only classes the host registered by name, with the
//   properties listed for them;
// - radio peers are found by comparing names (no XPath query);
// - a frameset's Sizes stay unfilled;
// - an owner-drawn list's option texts are HTML-encoded before they are laid
//   out ("&lt;b&gt;" shows "<b>"), while AddString texts go in as markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "core/values/format_settings.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/recording_control.h"
#include "layout/document/script_adapter.h"
#include "layout/engine_roles.h"
#include "layout/forms/control_element.h"
#include "layout/forms/form_elements.h"
#include "layout/paint/paint_recorder.h"
#include "layout/paint/paint_util.h"
#include "layout_test_page.h"
#include "test_util.h"

namespace ht {
namespace {

using httest::U8;
using K = THtControlPropertyKind;

struct HostedFormsTest : TRoleTest, THtScriptAdapter {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>(RoleTraits(GetParam()))};
  std::unique_ptr<THtDocument> Doc;
  int HostWindow = 0;
  FormatSettings Saved;

  void SetUp() override {
    UseTestCanvasClass();
    Saved = DefaultFormatSettings();
    FormatSettings fs = FormatSettings::Invariant();
    fs.ShortDateFormat = u"dd.mm.yyyy";
    fs.DateSeparator = u'.';
    fs.LongTimeFormat = u"hh:nn:ss";
    SetDefaultFormatSettings(fs);
    THtHeadlessBinding& b = Binding();
    b.RecordControls = true;
    b.Classes = {{u"TTest",
                  {{u"Align", K::pkEnumeration, {u"alNone", u"alTop", u"alClient"}},
                   {u"Width", K::pkInteger, {}},
                   {u"Ratio", K::pkFloat, {}},
                   {u"Count", K::pkInteger, {}}}}};
    Config.Start();
  }
  void TearDown() override {
    Doc.reset();
    SetDefaultFormatSettings(Saved);
  }
  // Script events as the document runs them.
  std::vector<std::string> Log;
  void Run(TElement* E, StringView Event, StringView) override {
    Log.push_back(U8(E->GetAttribute(u"id")) + " " + U8(Event));
  }
  void RunFunction(TElement*, THtScriptObject) override {}
  void AddScript(StringView, StringView) override {}

  THtHeadlessBinding& Binding() { return static_cast<THtHeadlessBinding&>(Config.Binding()); }

  void Load(StringView Html, bool Hosted = true) {
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    if (Hosted) Doc->Control = &HostWindow;
    Doc->Parse(LayoutTestPage(Html));
    Doc->SetScriptAdapter(this);
    Doc->CalcSize(600, 400);
  }
  void Paint() {
    if (Doc->Changed) Doc->CalcStyle();
    if (Doc->NeedRecalc) Doc->CalcSize(600, 400);
    Doc->Draw(&HostWindow, TRect{0, 0, 600, 400});
  }
  TElement* ById(StringView Id) { return ElementById(*Doc, Id); }
  template <class T>
  T* As(StringView Id) {
    return dynamic_cast<T*>(ById(Id));
  }
  static THtRecordingControl* Rec(IHtHostedControl* C) {
    return dynamic_cast<THtRecordingControl*>(C);
  }
  THtRecordingControl* InputControl(StringView Id) {
    auto* e = As<TInputElement>(Id);
    return e ? Rec(e->Control()) : nullptr;
  }
  THtRecordingControl* SelectControl(StringView Id) {
    auto* e = As<TSelectElement>(Id);
    return e ? Rec(e->Control()) : nullptr;
  }
};
HT_ENGINE_ROLES(HostedFormsTest);

// ---------------------------------------------------------------------------------
// The "control" element

TEST_P(HostedFormsTest, ControlFoundByNameInAPanelOfTheOwner) {
  THtHeadlessBinding& b = Binding();
  b.Owner = std::make_shared<THtRecordingControl>(u"form", u"Form1");
  std::shared_ptr<THtRecordingControl> panel = b.Owner->AddChild(u"panel", u"Panel1");
  THtRecordingControl* edit = panel->AddChild(u"edit", u"edit1").get();
  Load(u"<control id=c name=Edit1 style='width:80px;height:24px'></control>");
  auto* c = As<TControlElement>(u"c");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->Control, nullptr);
  EXPECT_FALSE(c->OwnsControl);
  // Re-parented into the host, still its owner's.
  EXPECT_EQ(edit->Parent, &HostWindow);
  EXPECT_EQ(edit->Owner, panel.get());
  EXPECT_EQ(b.Owner->FindByName(u"EDIT1").get(), edit);
  Paint();
  EXPECT_TRUE(edit->Visible());
  // The owner frees it: the element goes on without touching it.
  ASSERT_TRUE(panel->FreeChild(u"edit1"));
  auto* weak = dynamic_cast<THtWeakHostedControl*>(c->Control.get());
  ASSERT_NE(weak, nullptr);
  EXPECT_FALSE(weak->Alive());
  Doc->SetScrollTop(10);
  Paint();
  EXPECT_NE(Doc->GetOuterHTML().find(u"name=\"Edit1\""), String::npos);
  Doc.reset();
}

TEST_P(HostedFormsTest, LookupOrderThroughTheOwner) {
  // Depth first through the owner (wx) or level by level (main): a panel's
  // "dup" comes before a later top-level one only depth first.
  THtHeadlessBinding& b = Binding();
  b.Owner = std::make_shared<THtRecordingControl>(u"form", u"Form1");
  THtRecordingControl* deep =
      b.Owner->AddChild(u"panel", u"Panel1")->AddChild(u"memo", u"dup").get();
  THtRecordingControl* top = b.Owner->AddChild(u"edit", u"Dup").get();
  Load(u"<control id=c name=DUP></control>");
  auto* c = As<TControlElement>(u"c");
  ASSERT_NE(c->Control, nullptr);
  THtRecordingControl* found =
      RoleDiffers(GetParam(), TRoleDifference::rdFindControlsViaOwner) ? deep : top;
  EXPECT_EQ(found->Parent, &HostWindow);
  // Nothing of that name: nothing found, and no class of it made.
  Load(u"<control id=c name=none></control>");
  EXPECT_EQ(As<TControlElement>(u"c")->Control, nullptr);
}

TEST_P(HostedFormsTest, RegisteredClassTakesItsProperties) {
  Load(
      u"<control id=c type=TTest align='al-Client' ratio='1.5' count='x' "
      u"style='width:90px;height:30px'></control>");
  auto* c = As<TControlElement>(u"c");
  ASSERT_NE(c, nullptr);
  THtRecordingControl* r = Rec(c->Control.get());
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(c->OwnsControl);
  EXPECT_EQ(U8(r->Property(u"Align")), "alClient");
  EXPECT_EQ(U8(r->Property(u"Ratio")), "1.5");
  // A value that does not convert is skipped.
  EXPECT_EQ(U8(r->Property(u"Count")), "0");
  EXPECT_FLOAT_EQ(r->Bounds().Width(), 90);
  EXPECT_FLOAT_EQ(r->Bounds().Height(), 30);
  // A class the host did not register, or a form widget kind, is not made.
  Load(u"<control id=c type=TOther></control><control id=d type=edit></control>");
  EXPECT_EQ(As<TControlElement>(u"c")->Control, nullptr);
  EXPECT_EQ(As<TControlElement>(u"d")->Control, nullptr);
}

TEST_P(HostedFormsTest, SerialisingWritesTheLiveProperties) {
  Load(u"<control id=c type=TTest width='50' ratio='2,5' align=alTop></control>");
  auto* c = As<TControlElement>(u"c");
  THtRecordingControl* r = Rec(c->Control.get());
  ASSERT_NE(r, nullptr);
  // The user widens it.
  TRectF b = r->Bounds();
  b.Right = b.Left + 123;
  r->SetBounds(b);
  r->SetProperty(u"Ratio", u"0.25");
  const std::string html = U8(c->GetOuterHTML());
  EXPECT_NE(html.find("width=\"123\""), std::string::npos) << html;
  EXPECT_NE(html.find("ratio=\"0.25\""), std::string::npos) << html;
  EXPECT_NE(html.find("align=\"alTop\""), std::string::npos) << html;
}

TEST_P(HostedFormsTest, ControlMovesOnlyPastOnePixel) {
  Load(
      u"<div style='height:30px'></div><control id=c type=TTest style='width:60px;height:20px'>"
      u"</control>");
  Paint();
  THtRecordingControl* r = Rec(As<TControlElement>(u"c")->Control.get());
  ASSERT_NE(r, nullptr);
  const TRectF home = r->Bounds();
  EXPECT_NEAR(home.Top, 30, 1);
  EXPECT_FLOAT_EQ(home.Height(), 20);
  for (const float shift : {1.0f, 2.0f}) {
    SCOPED_TRACE(shift);
    r->SetBounds(OffsetRectF(home, shift, 0));
    Paint();
    if (shift <= 1)
      EXPECT_FLOAT_EQ(r->Bounds().Left, home.Left + shift);
    else
      EXPECT_FLOAT_EQ(r->Bounds().Left, home.Left);
  }
}

TEST_P(HostedFormsTest, PagedDocumentsCreateNoControls) {
  Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
  Doc->Control = &HostWindow;
  Doc->Parse(LayoutTestPage(
      u"<control type=TTest></control><input><select><option>a</select><textarea>t</textarea>"));
  Doc->GeneratePagesForPrint(0, 0, false, 0);
  EXPECT_TRUE(Binding().Made.empty());
  // Without a host, none either.
  Load(u"<control type=TTest></control><input><select><option>a</select>", false);
  EXPECT_TRUE(Binding().Made.empty());
}

// ---------------------------------------------------------------------------------
// Inputs

TEST_P(HostedFormsTest, InputWidgets) {
  const struct {
    const char16_t* Html;
    std::function<void(HostedFormsTest&)> Check;
  } cases[] = {
      {u"<input id=i type=CheckBox>",
       [](HostedFormsTest& T) {
         auto* e = T.As<TInputElement>(u"i");
         EXPECT_EQ(e->InputType, TInputType::itCheck);
         EXPECT_FLOAT_EQ(e->InnerWidth, 14);
         EXPECT_FLOAT_EQ(e->InnerHeight, 14);
         EXPECT_EQ(e->Control(), nullptr);
       }},
      {u"<input id=i type=search>",
       [](HostedFormsTest& T) { EXPECT_EQ(U8(T.InputControl(u"i")->Kind), "edit"); }},
      {u"<input id=i type=number maxvalue=x decimaldigits=x valuetype=float>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_EQ(U8(c->Kind), "number");
         EXPECT_EQ(c->Max, 1000);
         EXPECT_EQ(c->Min, 0);
         EXPECT_EQ(c->Decimals, 2);
         EXPECT_TRUE(c->FloatMode);
       }},
      {u"<input id=i type=number maxvalue=50 minvalue=-5 decimaldigits=3>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_EQ(c->Max, 50);
         EXPECT_EQ(c->Min, -5);
         EXPECT_EQ(c->Decimals, 3);
         EXPECT_FALSE(c->FloatMode);
       }},
      {u"<input id=i type=password placeholder='Your secret'>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_EQ(c->PasswordChar, u'*');
         EXPECT_EQ(U8(c->Hint), "Your secret");
       }},
      {u"<input id=i placeholder=Name maxlength=x style='text-align:right;color:#102030'>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_EQ(c->PasswordChar, 0);
         EXPECT_EQ(U8(c->Hint), "Name");
         // A length that is not a whole number is skipped.
         EXPECT_EQ(c->MaxLength, -1);
         EXPECT_EQ(c->Alignment, THtControlAlignment::caRight);
         EXPECT_EQ(c->FontColor, 0xFF102030u);
       }},
      {u"<input id=i maxlength=7 style='text-align:center;background:#abcdef'>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_EQ(c->MaxLength, 7);
         EXPECT_EQ(c->Alignment, THtControlAlignment::caCenter);
         EXPECT_EQ(c->Color(), 0xFFABCDEFu);
         // The default inset frame is the element's: the widget draws none.
         EXPECT_FALSE(c->Border());
       }},
      {u"<input id=i style='border:none'>",
       [](HostedFormsTest& T) {
         // Without a frame of the element's the widget keeps its own.
         EXPECT_TRUE(T.InputControl(u"i")->Border());
       }},
      {u"<input id=i style='border:2px solid red;font-size:16px'>",
       [](HostedFormsTest& T) {
         THtRecordingControl* c = T.InputControl(u"i");
         EXPECT_FALSE(c->Border());
         EXPECT_FLOAT_EQ(c->Bounds().Height(), 16 + 4);
       }},
      {u"<input id=i type=date value='31.02.2024'><input id=j type=date value='05.03.2024'>"
       u"<input id=k type=time value='12:30:00'>",
       [](HostedFormsTest& T) {
         // A value that does not convert is ignored.
         EXPECT_EQ(T.InputControl(u"i")->DateTime(), 0);
         EXPECT_EQ(T.InputControl(u"i")->DateKind, THtDateKind::dkDate);
         EXPECT_EQ(U8(T.As<TInputElement>(u"j")->Value()), "05.03.2024");
         EXPECT_EQ(T.InputControl(u"k")->DateKind, THtDateKind::dkTime);
         EXPECT_EQ(U8(T.As<TInputElement>(u"k")->Value()), "12:30:00");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Html));
    Load(c.Html);
    c.Check(*this);
  }
}

TEST_P(HostedFormsTest, BorderZeroHoldsUntilTheNextStylePass) {
  Load(u"<input id=i border=0>");
  THtRecordingControl* c = InputControl(u"i");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->Border());
  TInputElement* e = As<TInputElement>(u"i");
  e->StyleChanged(true);
  Doc->CalcStyle();
  EXPECT_TRUE(c->Border());
}

TEST_P(HostedFormsTest, KeysAndMouseMovesReachTheDocument) {
  Load(u"<div id=t style='height:40px'></div><input id=i>");
  Paint();
  TInputElement* e = As<TInputElement>(u"i");
  THtRecordingControl* c = InputControl(u"i");
  ASSERT_NE(c, nullptr);
  std::vector<uint16_t> keys;
  Doc->OnControlKeyDown = [&](IHtHostedControl* Sender, uint16_t& Key, uint32_t Shift) {
    EXPECT_EQ(Sender, e->Control());
    EXPECT_EQ(Shift, 4u);
    keys.push_back(Key);
  };
  c->KeyDown(13, 4);
  EXPECT_EQ(keys, std::vector<uint16_t>{13});
  // A move in the widget, 25 pixels above its top: over the div.
  std::vector<std::string> entered;
  Doc->OnElementEnter = [&](TElement* E) { entered.push_back(U8(E->GetAttribute(u"id"))); };
  c->MouseMove(3, -25);
  EXPECT_NE(std::find(entered.begin(), entered.end(), "t"), entered.end());
}

TEST_P(HostedFormsTest, CheckingARadioUnchecksItsPeer) {
  Load(
      u"<input id=a type=radio name=g checked onchange=x><input id=b type=radio name=g "
      u"onchange=x><input id=c type=radio name=g onchange=x>");
  TInputElement* a = As<TInputElement>(u"a");
  TInputElement* b = As<TInputElement>(u"b");
  TInputElement* c = As<TInputElement>(u"c");
  Log.clear();
  b->SetChecked(true);
  EXPECT_NE(std::find(Log.begin(), Log.end(), "a change"), Log.end());
  EXPECT_EQ(std::find(Log.begin(), Log.end(), "c change"), Log.end());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_FALSE(a->HasAttribute(u"checked"));
}

// ---------------------------------------------------------------------------------
// Selects

TEST_P(HostedFormsTest, SelectWidgets) {
  Load(
      u"<select id=s><option>a<option selected>b<option selected>c</select>"
      u"<select id=l size=4><option>x</select>");
  THtRecordingControl* combo = SelectControl(u"s");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(U8(combo->Kind), "combobox");
  EXPECT_FALSE(combo->OwnerDraw());
  // Two selected options: the last one.
  EXPECT_EQ(As<TSelectElement>(u"s")->SelectedIndex, 2);
  EXPECT_EQ(combo->ItemIndex(), 2);
  THtRecordingControl* list = SelectControl(u"l");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(U8(list->Kind), "listbox");
  EXPECT_TRUE(list->OwnerDraw());
}

// A list box scrolled to its bottom selects its last item; a combo box stays.
TEST_P(HostedFormsTest, ScrolltoBottomSelectsTheListsLastItem) {
  Load(
      u"<select id=l size=2><option>a<option selected>b<option>c</select>"
      u"<select id=s><option>x<option selected>y<option>z</select>");
  THtRecordingControl* list = SelectControl(u"l");
  THtRecordingControl* combo = SelectControl(u"s");
  ASSERT_TRUE(list && combo);
  EXPECT_EQ(list->ItemIndex(), 1);
  As<TSelectElement>(u"l")->ScrolltoBottom();
  EXPECT_EQ(list->ItemIndex(), 2);
  As<TSelectElement>(u"s")->ScrolltoBottom();
  EXPECT_EQ(combo->ItemIndex(), 1);
}

// An added option without a key: the list's value is its text, the option's
// value attribute the empty key (so none is written: an option without one
// stands for its text).
TEST_P(HostedFormsTest, AddStringWithoutAKey) {
  Load(u"<select id=s><option value=a>A</select>");
  TSelectElement* s = As<TSelectElement>(u"s");
  s->AddString(u"Text", u"");
  s->AddString(u"Other", u"k");
  ASSERT_EQ(s->OptionValues.size(), 3u);
  EXPECT_EQ(U8(s->OptionValues[1]), "Text");
  EXPECT_EQ(U8(s->OptionValues[2]), "k");
  EXPECT_EQ(U8(s->GetInnerHTML()),
            "<option value=\"a\">A</option><option>Text</option>"
            "<option value=\"k\">Other</option>");
  SelectControl(u"s")->Pick(1);
  EXPECT_EQ(U8(s->Value()), "Text");
}

TEST_P(HostedFormsTest, MultipleSelectionKeepsTheChoice) {
  Load(
      u"<select id=s size=3 multiple><option value=a selected>A<option value=b selected>B"
      u"<option value=c>C</select>");
  TSelectElement* s = As<TSelectElement>(u"s");
  THtRecordingControl* c = SelectControl(u"s");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(U8(s->Value()), "a,b");
  c->Toggle(2);
  EXPECT_EQ(U8(s->Value()), "a,b,c");
  c->Toggle(2);
  EXPECT_EQ(U8(s->Value()), "a,b");
  // Each selected option carries "selected" after a change: the choice is kept.
  const std::string html = U8(s->GetOuterHTML());
  EXPECT_NE(html.find("selected=\"true\" value=\"a\""), std::string::npos) << html;
  EXPECT_NE(html.find("selected=\"true\" value=\"b\""), std::string::npos) << html;
  EXPECT_NE(html.find("<option value=\"c\">"), std::string::npos) << html;
}

// The texts an owner-drawn list's items draw, one under the other: "TEXT"
// with " bold" for bold ones, then the dump of every record.
std::string DrawnItems(THtRecordingControl& C) {
  THtPaintRecorder rec;
  THtCanvasScene sc;
  sc.Init(TRect{0, 0, 300, 300}, nullptr);
  rec.BeginScene(sc);
  C.DrawItems(rec);
  rec.EndScene();
  // (A text record references its font, which went with the item's document:
  // text records are told by their text and style alone.)
  std::string r;
  const THtMetaList& m = *rec.Meta();
  for (int32_t i = 0; i < m.Count(); ++i)
    if (auto* t = dynamic_cast<const THtMetaTextRec*>(m.GetRec(i)))
      r += "\"" + U8(t->Text()) + "\"" +
           (t->FontStyle().contains(THtFontStyle::hfsBold) ? " bold" : "") + "\n";
    else
      r += m.GetRec(i)->Describe() + "\n";
  return r;
}

TEST_P(HostedFormsTest, OwnerDrawnListItems) {
  Load(
      u"<select id=s size=4 style='width:200px'><option>&lt;b&gt;y&lt;/b&gt;<option>"
      u"plain</select>");
  TSelectElement* s = As<TSelectElement>(u"s");
  THtRecordingControl* c = SelectControl(u"s");
  ASSERT_NE(c, nullptr);
  s->AddString(u"<b>x</b>", u"");
  ASSERT_EQ(c->Items.size(), 3u);
  EXPECT_EQ(U8(s->ItemHtml[0]), "&lt;b&gt;y&lt;/b&gt;");
  EXPECT_EQ(U8(s->ItemHtml[2]), "<b>x</b>");
  c->SetItemIndex(1);
  c->MeasureItems();
  // The item's laid-out HTML + Round(scale x 6).
  THtDocument one(&MetaCanvasClass(), false, &Config);
  one.DefaultFontName = u"Arial";
  one.DefaultFontSize = 20;
  one.Parse(u"plain");
  one.CalcSize(200 - 16, 1);
  EXPECT_EQ(c->ItemHeights[1], one.DocumentHeight + 6);
  EXPECT_EQ(c->ItemHeights[0], c->ItemHeights[1]);
  const std::string drawn = DrawnItems(*c);
  // The encoded option text shows its markup; the added one renders bold.
  EXPECT_NE(drawn.find("\"<b>y</b>\"\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\"plain\"\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\"x\" bold\n"), std::string::npos) << drawn;
  // The selected item in the binding's highlight colours.
  EXPECT_NE(drawn.find("ff3399ff"), std::string::npos) << drawn;
}

// ---------------------------------------------------------------------------------
// Text areas

TEST_P(HostedFormsTest, TextAreaMemos) {
  Load(
      u"<textarea id=a cols=40 style='font-size:16px'>Hi</textarea>"
      u"<textarea id=b rows=x style='font-size:16px;overflow-y:hidden'></textarea>"
      u"<textarea id=c style='opacity:0'></textarea>");
  Paint();
  auto memo = [&](StringView Id) { return Rec(As<TTextAreaElement>(Id)->Control()); };
  ASSERT_NE(memo(u"a"), nullptr);
  EXPECT_FLOAT_EQ(memo(u"a")->Bounds().Width(), 320);
  EXPECT_TRUE(memo(u"a")->ScrollBars);
  EXPECT_EQ(U8(As<TTextAreaElement>(u"a")->Value()), "Hi");
  EXPECT_EQ(As<TTextAreaElement>(u"b")->RowsAttr, 0);
  EXPECT_FLOAT_EQ(memo(u"b")->Bounds().Height(), 16 * 2);
  EXPECT_FALSE(memo(u"b")->ScrollBars);
  EXPECT_TRUE(memo(u"a")->Visible());
  EXPECT_FALSE(memo(u"c")->Visible());
}

// ---------------------------------------------------------------------------------
// Fonts in whole points, list item heights

TEST_P(HostedFormsTest, WidgetFontsTakeWholePointsAndListsTheirFontHeight) {
  // Round(Scale(px x 72 / 96)) points for a framework of device points (the
  // wx role); a list's unmeasured items are as high as the font of those
  // points. The main role sizes widget fonts in pixels and sets neither.
  const bool points = RoleDiffers(GetParam(), TRoleDifference::rdWidgetSpace);
  const struct {
    float Px, Scale;
    int32_t Points, ItemHeight;
  } cases[] = {
      {13, 1, 10, 13}, {16, 1, 12, 16},    {11, 1, 8, 11},
      {15, 1, 11, 15}, {16, 1.5f, 18, 24}, {13, 1.5f, 15, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Px) + " px at " + std::to_string(c.Scale));
    const std::string px = std::to_string(int(c.Px)) + "px";
    const String style = Utf8ToString("font-size:" + px);
    Doc = std::make_unique<THtDocument>(&MetaCanvasClass(), false, &Config);
    Doc->Control = &HostWindow;
    Doc->Surface().SetScaleFactor(c.Scale);
    Doc->Parse(LayoutTestPage(u"<textarea id=t style='" + style +
                              u"'>m</textarea>"
                              u"<select id=l size=3 style='" +
                              style +
                              u"'><option>a<option>b</select>"
                              u"<select id=c style='" +
                              style +
                              u"'><option>a</select>"
                              u"<input id=i style='" +
                              style + u"'>"));
    Doc->CalcSize(600, 400);
    Paint();
    THtRecordingControl* memo = Rec(As<TTextAreaElement>(u"t")->Control());
    THtRecordingControl* list = SelectControl(u"l");
    THtRecordingControl* combo = SelectControl(u"c");
    THtRecordingControl* edit = InputControl(u"i");
    ASSERT_TRUE(memo && list && combo && edit);
    for (THtRecordingControl* w : {memo, list, combo, edit})
      EXPECT_EQ(w->FontPoints(), points ? c.Points : 0) << U8(w->Kind);
    EXPECT_EQ(list->ItemHeight(), points ? c.ItemHeight : 0);
    EXPECT_EQ(combo->ItemHeight(), 0);
    // Every position update sets it again; the same height measures nothing anew.
    const int32_t changes = list->ItemHeightChanges;
    EXPECT_EQ(changes, points ? 1 : 0);
    list->MeasureItems();
    Doc->NeedRepaint = true;
    Paint();
    EXPECT_EQ(list->ItemHeightChanges, changes);
    EXPECT_EQ(list->ItemHeights.size(), 2u);
  }
}

TEST_P(HostedFormsTest, ANewFontGivesTheListNewPointsAndItemHeight) {
  Load(u"<select id=l size=3 style='font-size:16px'><option>a<option>b</select>");
  Paint();
  THtRecordingControl* list = SelectControl(u"l");
  ASSERT_NE(list, nullptr);
  const bool points = RoleDiffers(GetParam(), TRoleDifference::rdWidgetSpace);
  EXPECT_EQ(list->ItemHeight(), points ? 16 : 0);
  As<TSelectElement>(u"l")->SetAttribute(u"style", u"font-size:20px");
  Paint();
  EXPECT_EQ(list->FontPoints(), points ? 15 : 0);
  EXPECT_EQ(list->ItemHeight(), points ? 20 : 0);
  EXPECT_EQ(list->ItemHeightChanges, points ? 2 : 0);
  // An item the engine leaves unmeasured takes the list's item height.
  const auto measure = list->OnMeasureItem;
  list->OnMeasureItem = [measure](int32_t I) { return I == 1 ? 0 : measure(I); };
  list->MeasureItems();
  ASSERT_EQ(list->ItemHeights.size(), 2u);
  EXPECT_GT(list->ItemHeights[0], 0);
  EXPECT_EQ(list->ItemHeights[1], points ? 20 : 0);
}

// ---------------------------------------------------------------------------------
// Placement

TEST_P(HostedFormsTest, WidgetsSitOverTheirContentBoxes) {
  Load(
      u"<div style='height:50px'></div><input id=i style='border:3px solid;padding:2px'>"
      u"<select id=s><option>a</select><textarea id=t></textarea>");
  Paint();
  for (const char16_t* id : {u"i", u"s", u"t"}) {
    SCOPED_TRACE(U8(id));
    TElement* e = ById(id);
    const TRectF inner = e->InnerRect();
    IHtHostedControl* c = nullptr;
    if (auto* i = dynamic_cast<TInputElement*>(e)) c = i->Control();
    if (auto* s = dynamic_cast<TSelectElement*>(e)) c = s->Control();
    if (auto* t = dynamic_cast<TTextAreaElement*>(e)) c = t->Control();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->Bounds().Left, inner.Left + e->GetRealLeft(), 1);
    EXPECT_NEAR(c->Bounds().Top, inner.Top + e->GetRealTop(), 1);
    EXPECT_NEAR(c->Bounds().Width(), e->InnerWidth, 1);
  }
}

}  // namespace
}  // namespace ht
