// The border button and its border editor: the CSS written for a border
// state, the clicks on presets, side toggles, samples, steps and the palette,
// the target each caret and selection give, and the state read back from it.
#include "css/element_style.h"
#include "editor/items/edit_items_borders.h"
#include "layout/tables/table_element.h"
#include "panel_items_fixture.h"

namespace httest {
namespace {

using namespace ht;

// Every helper here works through Button, which stays null until Open has run, so a test loads its
// document and calls Open before it uses Pick or CheckedInPage. Tests that need no submenu show
// the button themselves and use their own reference.
struct Borders : PanelItems {
  THtEditContextBorder* Button = nullptr;

  // The toolbar with the border button, its editor open.
  THtEditContextBorderPanel& Open() {
    Button = &Shown<THtEditContextBorder>();
    Click(*Button);
    EXPECT_TRUE(Button->SubmenuShown());
    // The editor page is the first item of the submenu's own panel. The dynamic_cast gives null if
    // another class sits there, and the check after it reports that.
    auto* p = dynamic_cast<THtEditContextBorderPanel*>(Button->Submenu()->GetItem(0));
    EXPECT_NE(p, nullptr);
    return *p;
  }
  void Pick(StringView Id) { ClickIn(*Button, Id); }
  // The submenu's document is asked for at each call, so the mark is read from the page as it
  // stands after the last click and not from an element kept from before.
  bool CheckedInPage(StringView Id) { return IsChecked(InDoc(Button->Submenu()->Document(), Id)); }
};

TEST_F(Borders, CssOfABorderState) {
  Load(
      "<p id=p>he|llo</p><ul id=u><li>a</li></ul><ol id=o><li>b</li></ol><dl><dd "
      "id=d>c</dd></dl>");
  THtEditContextBorderPanel& page = Open();
  // Sides is a bit mask: 1 top, 2 right, 4 bottom, 8 left. So 15 is a full frame and 10, being 2 +
  // 8, draws right and left. Target is the id of the element the CSS is meant for; its tag decides
  // how the padding is written.
  struct Case {
    uint8_t Sides, Style;
    int32_t Width, Padding, Radius;
    // The alpha is in the top byte, while the CSS puts it last: 0x800000FF becomes #0000ff80. An
    // opaque colour such as 0xFFFF0000 is written without alpha, as #ff0000.
    uint32_t Color;
    const char* Target;
    const char* Css;
  };
  // A padding or radius of -1 leaves its declaration out, while a padding of 0 is still written.
  // Radius 3 gives 3px, but 9 and 12 give 50%. Styles 2, 3 and 4 come out as solid, dotted and
  // dashed, and 7 as dashed too. For the list and dd targets the left padding is left out.
  const Case cases[] = {
      {15, 2, 2, -1, 9, 0xFFFF0000u, "p",
       "border-top:  solid #ff0000 2px;border-right:  solid #ff0000 2px;border-bottom:  solid "
       "#ff0000 2px;border-left:  solid #ff0000 2px;border-radius: 50%;"},
      {1, 3, 1, 5, 3, 0xFF000000u, "p",
       "border-top:  dotted #000000 1px;border-right: none;border-bottom: none;border-left: "
       "none;padding: 5px 5px;border-radius: 3px;"},
      {10, 7, 4, -1, -1, 0x800000FFu, "p",
       "border-top: none;border-right:  dashed #0000ff80 4px;border-bottom: none;border-left:  "
       "dashed #0000ff80 4px;"},
      {0, 2, 1, 0, 12, 0xFF000000u, "p",
       "border-top: none;border-right: none;border-bottom: none;border-left: none;padding: 0px "
       "0px;border-radius: 50%;"},
      {4, 4, 1, 8, -1, 0xFF00FF00u, "u",
       "border-top: none;border-right: none;border-bottom:  dashed #00ff00 1px;border-left: "
       "none;padding-top:8px;padding-right:8px;padding-bottom:8px;"},
      {0, 2, 1, 2, -1, 0xFF000000u, "o",
       "border-top: none;border-right: none;border-bottom: none;border-left: "
       "none;padding-top:2px;padding-right:2px;padding-bottom:2px;"},
      {0, 2, 1, 12, -1, 0xFF000000u, "d",
       "border-top: none;border-right: none;border-bottom: none;border-left: "
       "none;padding-top:12px;padding-right:12px;padding-bottom:12px;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Css);
    // The state is set on the button and not through clicks, yet the page's CSS follows it, so one
    // page reference serves all the cases.
    Button->CurrentBorder = c.Sides;
    Button->CurrentLinerStyle = c.Style;
    Button->CurrentLineWidth = c.Width;
    Button->CurrentPadding = c.Padding;
    Button->CurrentRadius = c.Radius;
    Button->CurrentColor = c.Color;
    Button->EditorElement = ById(c.Target);
    // The text must match to the blank: a drawn side has two spaces after its colon, a side set to
    // none has one.
    EXPECT_EQ(StringToUtf8(page.BorderPanelCSS()), c.Css);
  }
  // The preview square draws only the chosen sides.
  Button->CurrentBorder = 5;
  Button->CurrentLinerStyle = 2;
  Button->CurrentLineWidth = 1;
  Button->CurrentColor = 0xFF000000u;
  EXPECT_EQ(StringToUtf8(Button->BorderBoxCSS()),
            "border-top:  solid #000000 1px;border-bottom:  solid #000000 1px;");
}

TEST_F(Borders, ButtonMarkupShowsTheBorderToCome) {
  Load("<p>he|llo</p><p id=b style=\"border: solid 1px black\">bor|dered</p>");
  // Both paragraphs carry a caret mark, so the caret is placed explicitly; the first render needs
  // a target without a border.
  Ed->CarettoElement(TextOf("hello"), 2, true, false);
  THtEditContextBorder& b = Shown<THtEditContextBorder>();
  EXPECT_EQ(b.Id, u"border");
  const std::string html = StringToUtf8(b.Render());
  // With no border to show, the box gets a dotted silver outline in its place.
  EXPECT_NE(html.find("position: absolute;top:5px;border:dotted silver 1px;}</style>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<div id=\"border\" class=\"ecbutton fade down\" "
                      "style=\"padding-right:14px; \" title=\"Border style\"><div "
                      "class=\"box\"></div>&nbsp;</div>"),
            std::string::npos)
      << html;
  // A bordered target keeps the sides chosen.
  Ed->CarettoElement(TextOf("bordered"), 2, true, false);
  // The target's own border is solid, black and 1px wide, and mask 15 asks for four sides. The
  // left side comes last in the CSS, which is why the text looked for ends with the closing brace.
  b.CurrentBorder = 15;
  const std::string drawn = StringToUtf8(b.Render());
  EXPECT_EQ(drawn.find("dotted silver"), std::string::npos);
  EXPECT_NE(drawn.find("border-left:  solid #000000 1px;}"), std::string::npos) << drawn;
}

TEST_F(Borders, PageHasEveryControlWithAnId) {
  Load("<p>he|llo</p>");
  Open();
  THtDocument* d = Button->Submenu()->Document();
  for (const char16_t* id :
       {u"all", u"none", u"left", u"top", u"right", u"bottom", u"mp", u"rp", u"auto", u"other"})
    EXPECT_NE(InDoc(d, id), nullptr) << StringToUtf8(String(id));
  // The counts are exact, so adding or dropping a sample on the page means changing these numbers
  // as well.
  EXPECT_EQ(All(d, [](TElement* e) { return e->HasAttribute(u"w"); }).size(), 7u);
  EXPECT_EQ(All(d, [](TElement* e) { return e->HasAttribute(u"p"); }).size(), 5u);
  EXPECT_EQ(All(d, [](TElement* e) { return e->HasAttribute(u"r"); }).size(), 5u);
  // Every control of the page itself carries an id.
  TElement* body = d->Body();
  // The walk covers the direct children of the body. Texts, tags other than div and divs without a
  // class are passed over, since they are not controls.
  for (int32_t i = 0; i < body->Count(); ++i) {
    TElement* e = body->Element(i);
    if (e->IsText() || e->Tag() != u"div" || e->GetAttribute(u"class").empty()) continue;
    EXPECT_FALSE(e->GetAttribute(u"id").empty()) << StringToUtf8(e->GetOuterHTML());
  }
  // Placed where they belong.
  TElement* all = InDoc(d, u"all");
  // The rectangles come from layout, so one pixel of rounding is allowed.
  EXPECT_NEAR(all->OuterRect.Left, 20, 1);
  EXPECT_NEAR(all->OuterRect.Top, 5, 1);
}

TEST_F(Borders, PresetsAndSidesApplyAtOnceOneUndoStepEach) {
  Load("<p id=p>he|llo</p>");
  const std::string before = BodyHtml();
  Open();
  // The count is taken with the editor already open, so the differences below come from the clicks
  // alone.
  const int32_t undo = Ed->History->Count();
  Pick(u"all");
  // 15 is 1 + 2 + 4 + 8. The marks follow from the mask: with it full, the single sides show as
  // checked along with the preset.
  EXPECT_EQ(Button->CurrentBorder, 15);
  EXPECT_TRUE(CheckedInPage(u"all"));
  EXPECT_TRUE(CheckedInPage(u"top"));
  EXPECT_FALSE(CheckedInPage(u"none"));
  std::string style = StyleOf("p");
  for (const char* side : {"border-top", "border-right", "border-bottom", "border-left"})
    EXPECT_NE(style.find(side), std::string::npos) << style;
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  // Side index 0 is the top and 3 the left, the order in which the sides are written in the CSS.
  TBaseElementStyle* s = ById("p")->BaseStyle();
  EXPECT_EQ(s->BorderSideStyle(0), TLineStyle::lsSolid);
  EXPECT_FLOAT_EQ(s->BorderWidthPx(3), 1.0f);

  // A checked preset does nothing.
  const std::string html = BodyHtml();
  Pick(u"all");
  EXPECT_EQ(BodyHtml(), html);
  EXPECT_EQ(Ed->History->Count(), undo + 1);

  // A checked side goes.
  Pick(u"top");
  // Taking the top away leaves 15 - 1 = 14. The mask is no longer full, so the mark on the preset
  // goes as well, while the right side stays solid.
  EXPECT_EQ(Button->CurrentBorder, 14);
  EXPECT_FALSE(CheckedInPage(u"top"));
  EXPECT_FALSE(CheckedInPage(u"all"));
  EXPECT_EQ(ById("p")->BaseStyle()->BorderSideStyle(0), TLineStyle::lsNone);
  EXPECT_EQ(ById("p")->BaseStyle()->BorderSideStyle(1), TLineStyle::lsSolid);
  // An unchecked side comes back.
  Pick(u"top");
  EXPECT_EQ(Button->CurrentBorder, 15);
  Pick(u"none");
  EXPECT_EQ(Button->CurrentBorder, 0);
  EXPECT_TRUE(CheckedInPage(u"none"));
  const std::string none = BodyHtml();
  Pick(u"none");
  EXPECT_EQ(BodyHtml(), none);
  // Every step undoes back to the start.
  while (Ed->History->Count() > undo) Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Borders, SamplesStepsAndCheckedMarks) {
  Load("<p id=p>he|llo</p>");
  Open();
  Pick(u"all");
  // A line sample sets width and style together: 3 and solid here. The dashed sample further down
  // brings the width back from 3 to 1, so the two can't be combined by clicking one after the
  // other.
  Pick(u"line3");
  EXPECT_EQ(Button->CurrentLineWidth, 3);
  EXPECT_EQ(Button->CurrentLinerStyle, 2);
  EXPECT_TRUE(CheckedInPage(u"line3"));
  EXPECT_FALSE(CheckedInPage(u"line1"));
  EXPECT_FALSE(CheckedInPage(u"dotted"));
  EXPECT_FLOAT_EQ(ById("p")->BaseStyle()->BorderWidthPx(0), 3.0f);
  Pick(u"dashed");
  EXPECT_EQ(Button->CurrentLineWidth, 1);
  EXPECT_EQ(Button->CurrentLinerStyle, 4);
  EXPECT_TRUE(CheckedInPage(u"dashed"));
  EXPECT_FALSE(CheckedInPage(u"line3"));
  EXPECT_EQ(ById("p")->BaseStyle()->BorderSideStyle(2), TLineStyle::lsDashed);
  Pick(u"pad8");
  EXPECT_EQ(Button->CurrentPadding, 8);
  EXPECT_TRUE(CheckedInPage(u"pad8"));
  EXPECT_FLOAT_EQ(ById("p")->BaseStyle()->PaddingLeftPx(), 8.0f);
  // A step is not always one: from 8 the padding goes to 10. No sample stands for the value
  // reached here, so the mark on 8 must go.
  Pick(u"mp");
  EXPECT_EQ(Button->CurrentPadding, 10);
  EXPECT_FALSE(CheckedInPage(u"pad8"));
  Pick(u"rad7");
  EXPECT_EQ(Button->CurrentRadius, 7);
  EXPECT_NE(StyleOf("p").find("border-radius"), std::string::npos) << StyleOf("p");
  // From 7 the radius steps to 9, a value that is written as 50% and not as 9px.
  Pick(u"rp");
  EXPECT_EQ(Button->CurrentRadius, 9);
  EXPECT_NE(BodyHtml().find("50%"), std::string::npos) << BodyHtml();
}

TEST_F(Borders, PaddingIsWrittenOnlyOnceItIsUniformOrChosen) {
  Load("<p id=p style=\"padding: 1px 2px 3px 4px\">he|llo</p>");
  Open();
  // Four different paddings have no common value, which the button keeps as -1. While it is -1 the
  // CSS has no padding declaration, so setting the border leaves 1, 2, 3 and 4 px in place.
  EXPECT_EQ(Button->CurrentPadding, -1);
  Pick(u"all");
  TBaseElementStyle* s = ById("p")->BaseStyle();
  EXPECT_FLOAT_EQ(s->PaddingTopPx(), 1.0f);
  EXPECT_FLOAT_EQ(s->PaddingLeftPx(), 4.0f);
  // "+" from the unwritten state gives 1.
  Pick(u"mp");
  EXPECT_EQ(Button->CurrentPadding, 1);
  s = ById("p")->BaseStyle();
  // Each side is read by itself because each had its own value before; a step that reached only
  // some of them would leave the old numbers behind.
  for (int side = 0; side < 4; ++side)
    EXPECT_FLOAT_EQ(s->GetBoxPropPx(side == 0   ? TCSSProperty::cspPaddingTop
                                    : side == 1 ? TCSSProperty::cspPaddingRight
                                    : side == 2 ? TCSSProperty::cspPaddingBottom
                                                : TCSSProperty::cspPaddingLeft),
                    1.0f);
}

TEST_F(Borders, ListsKeepTheirLeftPadding) {
  Load("<ul id=u><li>[a</li><li>b]|</li></ul>");
  Open();
  // A selection that runs from one item to the next gives the list as target, not an item. The
  // rest of the test has no meaning with another target, hence the assert.
  ASSERT_EQ(Button->EditorElement, ById("u"));
  // This is the list's default indent, which its style attribute doesn't mention, so it is
  // measured before the change.
  const float left = ById("u")->BaseStyle()->PaddingLeftPx();
  Pick(u"pad5");
  // The sides are written one by one here. The padding shorthand would set the left side as well
  // and move the markers.
  EXPECT_EQ(StyleOf("u").find("padding-left"), std::string::npos) << StyleOf("u");
  EXPECT_FLOAT_EQ(ById("u")->BaseStyle()->PaddingLeftPx(), left);
  EXPECT_FLOAT_EQ(ById("u")->BaseStyle()->PaddingTopPx(), 5.0f);
}

TEST_F(Borders, TargetsOfCaretAndSelection) {
  Load(
      "<div id=d>x<span id=s>y|z</span></div><table><tr><td id=c><p id=cp>q</p>w<img id=m "
      "width=10 height=10></td></tr></table><p id=last>t</p>");
  THtEditContextBorder& b = Shown<THtEditContextBorder>();
  struct Case {
    const char* Current;
    const char* Target;
  };
  // A text and an inline element give their block; a cell's content gives the
  // cell; an image in a cell gives the image.
  for (const Case& c :
       {Case{"s", "d"}, Case{"d", "d"}, Case{"cp", "c"}, Case{"m", "m"}, Case{"last", "last"}}) {
    SCOPED_TRACE(c.Current);
    // With the selection cleared, the target can come only from the current element set on the
    // next line.
    Doc().Selection.Clear();
    Ed->SetCurrent(ById(c.Current));
    b.UpdateState();
    EXPECT_EQ(b.EditorElement, ById(c.Target));
  }
  // Text directly in the body: no target, and a click changes nothing.
  Load("plain|text");
  THtEditContextBorder& b2 = Shown<THtEditContextBorder>();
  b2.UpdateState();
  EXPECT_EQ(b2.EditorElement, nullptr);
  Click(b2);
  // Taken with the editor open, so that the comparison covers just the click on the preset.
  const std::string before = BodyHtml();
  ClickIn(b2, u"all");
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Borders, ACellBlockSelectionStylesEveryCell) {
  Load(
      "<table id=t><tr><td id=a>|x</td><td id=b>y</td></tr><tr><td id=c>z</td><td "
      "id=d>w</td></tr></table><p>after</p>");
  auto* T = static_cast<TTableElement*>(ById("t"));
  // Two whole cells as the ends, row 0 column 0 and row 1 column 1, put the selection in cell mode
  // and span the block of four.
  Doc().Selection.SetStartElement(T->GetCells(0, 0));
  Doc().Selection.SetEndElement(T->GetCells(1, 1));
  ASSERT_TRUE(Doc().Selection.CellMode);
  const std::string before = BodyHtml();
  Open();
  const int32_t undo = Ed->History->Count();
  Pick(u"all");
  for (const char* id : {"a", "b", "c", "d"})
    EXPECT_NE(StyleOf(id).find("border-top"), std::string::npos) << id << " " << StyleOf(id);
  // The border belongs to the cells. The table must stay without one, and the four changes must
  // form a single step, so that one undo brings the whole block back.
  EXPECT_EQ(StyleOf("t").find("border-top"), std::string::npos);
  EXPECT_EQ(Ed->History->Count(), undo + 1);
  Ed->Undo();
  EXPECT_EQ(BodyHtml(), before);
}

TEST_F(Borders, StateIsReadFromTheTarget) {
  Load(
      "<p id=p style=\"border: dashed 3px #00ff00; padding: 4px; border-radius: 5px\">he|llo</p>"
      "<p id=q>pl|ain</p>");
  THtEditContextBorder& b = Shown<THtEditContextBorder>();
  // 6 is 2 + 4, right and bottom, and differs from the target's full frame on purpose: if the
  // sides were read from the target, this would turn into 15.
  b.CurrentBorder = 6;
  Ed->SetCurrent(ById("p"));
  b.UpdateState();
  EXPECT_EQ(b.CurrentLineWidth, 3);
  EXPECT_EQ(b.CurrentLinerStyle, uint8_t(TLineStyle::lsDashed));
  EXPECT_EQ(b.CurrentColor, 0xFF00FF00u);
  EXPECT_EQ(b.CurrentPadding, 4);
  EXPECT_EQ(b.CurrentRadius, 5);
  // The sides are the user's; a target without border clears them.
  EXPECT_EQ(b.CurrentBorder, 6);
  Ed->SetCurrent(ById("q"));
  b.UpdateState();
  EXPECT_EQ(b.CurrentBorder, 0);
  // Without a border the width goes to 1, not 0, so the next side chosen has a visible line.
  // Padding and radius do become 0.
  EXPECT_EQ(b.CurrentLineWidth, 1);
  EXPECT_EQ(b.CurrentPadding, 0);
  EXPECT_EQ(b.CurrentRadius, 0);
}

TEST_F(Borders, PaletteColours) {
  Load("<p id=p>he|llo</p>");
  Open();
  Pick(u"all");
  THtDocument* sub = Button->Submenu()->Document();
  // The swatches share one id, so a lookup by id would find just the first. They are collected in
  // document order and picked by index; number 61 is pure red.
  std::vector<TElement*> swatches =
      All(sub, [](TElement* e) { return e->GetAttribute(u"id") == u"c"; });
  ASSERT_EQ(swatches.size(), 70u);
  Button->Submenu()->OnElementClick(swatches[61], THtMouseButton::mbLeft, 0);
  EXPECT_EQ(Button->CurrentColor, 0xFFFF0000u);
  EXPECT_NE(StyleOf("p").find("#ff0000"), std::string::npos) << StyleOf("p");
  // A cancelled dialog changes nothing.
  const std::string html = BodyHtml();
  const int32_t undo = Ed->History->Count();
  Pick(u"other");
  // The count shows that the dialog was asked and refused, and not that the click missed its
  // entry.
  EXPECT_EQ(Dialogs->Asked, 1);
  EXPECT_EQ(BodyHtml(), html);
  EXPECT_EQ(Ed->History->Count(), undo);
  Dialogs->Colors.push_back(0xFF123456u);
  Pick(u"other");
  EXPECT_EQ(Button->CurrentColor, 0xFF123456u);
  EXPECT_EQ(ById("p")->BaseStyle()->BorderSideColor(2), 0xFF123456u);
  Pick(u"auto");
  EXPECT_EQ(Button->CurrentColor, 0xFF000000u);
}

TEST_F(Borders, TheEditorPageNeedsTheBorderButtonAsParent) {
  Load("<p>he|llo</p>");
  auto& other = Shown<THtEditContexBold>();
  THtEditContextPanel sub(QtEditorRef(Ed.get()), &other, Config.get());
  sub.Add(THtEditContextBorderPanel::Class());
  // Adding the page to a foreign parent is accepted; the cast of the parent fails when the page is
  // rendered, so the throw is expected there.
  EXPECT_THROW(sub.Render(u""), EInvalidCast);
}

}  // namespace
}  // namespace httest
