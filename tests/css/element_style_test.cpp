/*
 * Runs small documents through the cascade and checks the style each tested element ends up with:
 * the declarations it holds, the values they give and the changes a later pass reports. TDoc
 * parses and styles in its constructor, and tests then reach elements and styles by id; TOne is
 * the short form for a single style attribute. Restyle() repeats the cascade for one element after
 * a test has altered its declarations. Change detection compares the present declarations with a
 * snapshot, so SaveLastProps() has to run before they are altered. ForgetLastProps() or
 * Reset(true) drops that snapshot.
 */
#include "css/element_style.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/nodes/node_arena.h"
#include "css/cascade.h"
#include "css/css_value.h"
#include "css/css_values.h"
#include "css/keyframes.h"

using namespace ht;
using P = TCSSProperty;

namespace {

// A parsed document with its sheet, styled once.
struct TDoc {
  TStyledHTMLNode Root;
  // Kept beside the tree because Restyle() matches against it again after construction.
  TCSSStyleSheet Sheet;
  TDoc(StringView Html, StringView Css) {
    Root.Parse(String(Html));
    Sheet.Parse(Css);
    Sheet.TestMediaSets(TCSSMedia::cmScreen, 800, 0);
    CalcTreeStyles(&Root, &Sheet);
  }
  // Walks the tree in document order and returns the first element with the id, or null.
  TStyledHTMLNode* E(StringView Id) {
    for (THtNode* n = Root.NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == Id) return static_cast<TStyledHTMLNode*>(n);
    return nullptr;
  }
  // The id has to exist and its element has to have a style, as both pointers are followed
  // unchecked.
  TBaseElementStyle& S(StringView Id) { return *E(Id)->BaseStyle(); }
  // Restyles this element alone; its parent and children keep the styles they have. The weight
  // list is only working space for the call.
  TStyleChange Restyle(StringView Id) {
    TCSSWeightList wl;
    return CalcElementStyle(E(Id), &Sheet, wl);
  }
};

// The style of a span carrying Css in its style attribute.
struct TOne : TDoc {
  // Css goes between single quotes in the markup, so it must not contain one itself. The span has
  // a div as its parent, and the tags left open end with the text.
  explicit TOne(StringView Css)
      : TDoc(u"<div id=d><span id=s style='" + String(Css) + u"'>x", u"") {}
  TBaseElementStyle& S() { return TDoc::S(u"s"); }
};

// Counts entries in the held list itself, so it also sees duplicates and declarations that the
// lookup methods hide.
int CountOf(const TBaseElementStyle& S, P Prop) {
  int n = 0;
  for (const TCSSValue* v : S.FProps) n += v->Prop() == Prop;
  return n;
}

}  // namespace

TEST(ElementStyle, SetPropsKeepsOneWinnerButRunsEveryApplier) {
  TDoc d(u"<span id=s class=a>x", u"span{display:none} #s{display:block}");
  // Both rules match and set display, but just the winner stays in the list.
  EXPECT_EQ(CountOf(d.S(u"s"), P::cspDisplay), 1);
  EXPECT_EQ(d.S(u"s").OwnProp(P::cspDisplay)->Tokens[0].Name, u"block");
  EXPECT_EQ(d.S(u"s").Display(), TDisplayStyle::dsBlock);
  // The same two selectors with the stronger one written first: the id still wins, so weight goes
  // before the order in the text.
  TDoc d2(u"<span id=s class=a>x", u"#s{display:none} span{display:block}");
  EXPECT_EQ(d2.S(u"s").Display(), TDisplayStyle::dsNone);
}

TEST(ElementStyle, WinningAutoLengthIsNotDeclared) {
  TDoc d(u"<span id=s class=a>x",
         u".a{width:10px;margin-left:4px} #s{width:auto;margin-left:auto}");
  const TBaseElementStyle& s = d.S(u"s");
  // The auto from "#s" beats the 10px and is held, yet lookups treat width as not declared. Were
  // it dropped from the list instead, the weaker 10px could come back. An auto margin, checked
  // below, does count as declared.
  EXPECT_FALSE(s.Declares(P::cspWidth));
  EXPECT_NE(s.OwnProp(P::cspWidth), nullptr);  // still held, invisible
  EXPECT_EQ(s.FindProp(P::cspWidth, false), nullptr);
  EXPECT_TRUE(s.Declares(P::cspMarginLeft));
  TMeasure m;
  s.GetMeasureProp(P::cspWidth, m, nullptr, false, false);
  // The measure comes back as auto and without a Parent, so a caller must look at GetAuto() before
  // using it as a length.
  EXPECT_TRUE(m.GetAuto());
  EXPECT_EQ(m.Parent, nullptr);
  TDoc c(u"<span id=s>x", u"#s{width:auto} span{width:calc(1px + 2px)}");
  EXPECT_FALSE(c.S(u"s").Declares(P::cspWidth));  // the stronger auto wins over calc()
  TDoc e(u"<span id=s>x", u"span{width:auto} #s{width:calc(1px + 2px)}");
  EXPECT_TRUE(e.S(u"s").Declares(P::cspWidth));
}

TEST(ElementStyle, AppendPutsNewDeclarationsFirst) {
  TDoc d(u"<span id=s>x", u"#s{opacity:0.25}");
  TCSSStyleSheet frame;
  frame.Parse(u"*{opacity:0.75}");
  TCSSWeightList wl;
  frame.GetAllSelectors(wl);
  TBaseElementStyle& s = d.S(u"s");
  const size_t before = s.FProps.size();
  // With true the new declarations are added to the list instead of replacing it. They go to the
  // front, and since a lookup takes the first match, 0.75 now hides the 0.25 that is still held
  // behind it.
  s.SetProps(wl, true);
  EXPECT_EQ(s.FProps.size(), before + 1);
  EXPECT_EQ(s.FProps[0]->Prop(), P::cspOpacity);
  float v = 0;
  ASSERT_TRUE(s.GetNumberProp(P::cspOpacity, v, false, false));
  EXPECT_FLOAT_EQ(v, 0.75f);
  EXPECT_EQ(CountOf(s, P::cspOpacity), 2);
}

TEST(ElementStyle, Appliers) {
  struct Case {
    StringView Css;
    // Gets the finished style and tells whether the declaration had its effect.
    std::function<bool(TBaseElementStyle&)> Check;
  };
  const auto bold = [](TBaseElementStyle& s) {
    return s.CalculatedTextStyle.contains(THtFontStyle::hfsBold);
  };
  // Limits and conversions fixed by this table: weight 600 is not yet bold but 601 is; a z-index
  // of 2000000000 is cut to 100000000; 0.25s is stored as 250 milliseconds; a zoom of 150% becomes
  // 1.5. The position "sticky" leaves the element static. A border width without a style does not
  // mark the element as having a border, while a style or a radius alone does.
  const Case cases[] = {
      {u"font-weight:600", [&](auto& s) { return !bold(s); }},
      {u"font-weight:601", bold},
      {u"font-weight:700", bold},
      {u"font-weight:bold", bold},
      {u"font-weight:200",
       [](auto& s) { return s.CalculatedTextStyle.contains(THtFontStyle::hfsUltraLight); }},
      {u"font-weight:lighter",
       [&](auto& s) { return !bold(s) && s.CalculatedTextStyle.contains(THtFontStyle::hfsLight); }},
      {u"z-index:2000000000", [](auto& s) { return s.ZIndex == 100000000; }},
      {u"z-index:7", [](auto& s) { return s.ZIndex == 7; }},
      {u"position:sticky", [](auto& s) { return s.Position() == TElementPosition::epStatic; }},
      {u"position:absolute", [](auto& s) { return s.Position() == TElementPosition::epAbsolute; }},
      {u"white-space:pre", [](auto& s) { return s.WhiteSpace == TWhiteSpace::wsPre; }},
      {u"text-decoration:underline",
       [](auto& s) { return s.CalculatedTextStyle.contains(THtFontStyle::hfsUnderline); }},
      {u"font-style:italic",
       [](auto& s) { return s.CalculatedTextStyle.contains(THtFontStyle::hfsItalic); }},
      {u"clear:both", [](auto& s) { return s.Clear == 3; }},
      {u"zoom:150%", [](auto& s) { return s.Zoom == 1.5f; }},
      {u"direction:rtl", [](auto& s) { return s.CalculatedDirection == TCSSDirection::cdRTL; }},
      {u"visibility:hidden", [](auto& s) { return s.Visibility == TCSSVisibility::cvHidden; }},
      {u"transition-delay:0.25s", [](auto& s) { return s.TransitionDelay() == 250; }},
      {u"transition-delay:40ms", [](auto& s) { return s.TransitionDelay() == 40; }},
      {u"background-color:transparent",
       [](auto& s) { return !s.GeneralProps.contains(TCSSGeneralProperty::cgBackground); }},
      {u"background-color:red",
       [](auto& s) { return s.GeneralProps.contains(TCSSGeneralProperty::cgBackground); }},
      {u"border-top:2px solid red",
       [](auto& s) { return s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      // The shorthand's style longhands count, whatever the width.
      {u"border:0 solid red",
       [](auto& s) { return s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      {u"border:0 none red",
       [](auto& s) { return !s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      {u"border-width:2px",
       [](auto& s) { return !s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      {u"border-style:solid",
       [](auto& s) { return s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      {u"border-radius:4px",
       [](auto& s) { return s.GeneralProps.contains(TCSSGeneralProperty::cgBorder); }},
      {u"margin-left:10%",
       [](auto& s) {
         // A percentage sets two marks, one for having a margin and one for that margin being
         // relative.
         return s.GeneralProps.contains(TCSSGeneralProperty::cgMargin) &&
                s.RelativeProps.contains(TCSSGeneralProperty::cgMargin);
       }},
      {u"padding-left:0",
       [](auto& s) { return !s.GeneralProps.contains(TCSSGeneralProperty::cgPadding); }},
  };
  for (const Case& c : cases) {
    // A new document for each case, so that marks set by one declaration cannot show up in the
    // next.
    TOne one(c.Css);
    EXPECT_TRUE(c.Check(one.S())) << StringToUtf8(c.Css);
  }
}

TEST(ElementStyle, TransitionShorthand) {
  TOne a(u"transition: opacity 0.5s ease-in 100ms");
  ASSERT_TRUE(a.S().Transitions());
  ASSERT_EQ(a.S().Transitions()->size(), 1u);
  const TCSSTransition& t = *a.S().Transitions()->at(u"opacity");
  // The first time is the duration and the second the delay, even with the timing word between
  // them: 0.5s gives 500 and 100ms gives 100.
  EXPECT_EQ(t.Duration, 500);
  EXPECT_EQ(t.Timing, TCSSTiming::tmEaseIn);
  EXPECT_EQ(t.Delay, 100);
  ASSERT_NE(t.Prop, nullptr);
  EXPECT_EQ(t.Prop->Prop, P::cspOpacity);

  TOne all(u"transition: 2000s");
  // A time without a property name is filed under "all". 2000s would be 2000000 milliseconds and
  // is cut to 100000. Prop stays null, as no single property is meant, so code that follows Prop
  // has to test it first.
  EXPECT_EQ(all.S().Transitions()->at(u"all")->Duration, 100000);
  EXPECT_EQ(all.S().Transitions()->at(u"all")->Prop, nullptr);

  TOne bg(u"transition: background 1s");
  // The shorthand name is replaced by two entries, one for the colour and one for the image, each
  // with the full duration. The image entry has no Prop.
  EXPECT_EQ(bg.S().Transitions()->size(), 2u);
  EXPECT_EQ(bg.S().Transitions()->at(u"background-color")->Duration, 1000);
  EXPECT_EQ(bg.S().Transitions()->at(u"background-image")->Prop, nullptr);

  TOne two(u"transition: color 1s, width 2s linear");
  EXPECT_EQ(two.S().Transitions()->size(), 2u);
  EXPECT_EQ(two.S().Transitions()->at(u"width")->Timing, TCSSTiming::tmLinear);

  TOne dur(u"transition: opacity 1s; transition-duration: 2s");
  // The later longhand changes the entry the shorthand made, from 1000 to 2000, instead of adding
  // another.
  EXPECT_EQ(dur.S().Transitions()->at(u"opacity")->Duration, 2000);

  TOne none(u"transition: opacity ease");
  // Without a time no transition is made; a missing map and an empty one are both accepted.
  EXPECT_TRUE(!none.S().Transitions() || none.S().Transitions()->empty());
}

TEST(ElementStyle, AnimationShorthand) {
  TOne a(u"animation: pulse 2s linear infinite");
  ASSERT_TRUE(a.S().Animation());
  EXPECT_EQ(a.S().Animation()->Name, u"pulse");
  EXPECT_EQ(a.S().Animation()->Duration, 2000);
  EXPECT_EQ(a.S().Animation()->Timing, TCSSTiming::tmLinear);
  // -1 stands for infinite, so a count of rounds has to be tested for it before it is used as a
  // number.
  EXPECT_EQ(a.S().Animation()->Iterations, -1);
  EXPECT_TRUE(a.S().Animation()->InUse);
}

TEST(ElementStyle, Lookups) {
  TDoc d(
      u"<div id=d style='color:red'><p id=p style='background-color:inherit'><span id=s "
      u"style='color:inherit'>x</span><b id=b>y</b></p></div><i id=i>z</i>",
      u"");
  EXPECT_EQ(d.S(u"b").FindProp(P::cspColor, false), nullptr);
  ASSERT_NE(d.S(u"b").FindProp(P::cspColor, true), nullptr);
  // With true the search climbs: it passes the paragraph, which declares no colour, and returns
  // the very declaration the div holds, not a copy.
  EXPECT_EQ(d.S(u"b").FindProp(P::cspColor, true), d.S(u"d").OwnProp(P::cspColor));
  uint32_t c = 0;
  // The flag for climbing is false, but the span's own "inherit" still sends the search to the
  // div.
  EXPECT_TRUE(d.S(u"s").GetColorProp(P::cspColor, c, false, false));  // inherit reaches up
  EXPECT_EQ(c, 0xFFFF0000u);
  // Cleared so that the black expected next cannot be mistaken for the red of the last lookup.
  c = 0;
  EXPECT_TRUE(d.S(u"i").GetColorProp(P::cspColor, c, true, false));
  EXPECT_EQ(c, 0xFF000000u);  // the plain element's default
  // A background has no such default: even with inheritance allowed the call reports that nothing
  // was found.
  EXPECT_FALSE(d.S(u"i").GetColorProp(P::cspBackgroundColor, c, true, false));
  EXPECT_FALSE(d.S(u"b").GetColorProp(P::cspColor, c, false, false));
}

TEST(ElementStyle, PseudoClassNotifiesParentAndElement) {
  struct TCounting : TStyledHTMLNode {
    int Changes = 0;
    // Counts the notifications, which is all this test needs from the nodes.
    void StyleChanged(bool) override { ++Changes; }
  };
  TCounting parent;
  auto& child = *static_cast<TCounting*>(parent.AddNode(std::make_unique<TCounting>()));
  // These nodes never went through the cascade, so their styles have to be made by hand before
  // BaseStyle() can be used.
  parent.CreateStyle();
  child.CreateStyle();
  EXPECT_TRUE(child.BaseStyle()->ApplyPseudoClass(TCSSPseudoClass::pcHover, true));
  EXPECT_EQ(parent.Changes, 1);
  EXPECT_EQ(child.Changes, 1);
  // Setting a state that is already set returns false and notifies nobody, so the total stays at
  // 2.
  EXPECT_FALSE(child.BaseStyle()->ApplyPseudoClass(TCSSPseudoClass::pcHover, true));
  EXPECT_EQ(parent.Changes + child.Changes, 2);
}

TEST(ElementStyle, ResetAndInherit) {
  TDoc d(
      u"<div id=d style='white-space:pre;direction:rtl;font-weight:bold'><table id=t><tr><td "
      u"id=c>x</table><span id=s>y</span></div>",
      u"");
  EXPECT_EQ(d.S(u"s").WhiteSpace, TWhiteSpace::wsPre);
  EXPECT_TRUE(d.S(u"s").CalculatedTextStyle.contains(THtFontStyle::hfsBold));
  // A table in a document without doctype takes only the direction.
  EXPECT_EQ(d.S(u"t").CalculatedDirection, TCSSDirection::cdRTL);
  // The "pre" of the div does not reach the table, though the span beside it gets it.
  EXPECT_EQ(d.S(u"t").WhiteSpace, TWhiteSpace::wsNormal);
  TBaseElementStyle& s = d.S(u"s");
  // Put straight into the set, as a state for the resets below to keep: both forms of Reset()
  // leave the pseudo-classes alone.
  s.CurrentPC.include(TCSSPseudoClass::pcFocus);
  s.SaveLastProps();
  // False clears the declarations but spares the snapshot; true drops the snapshot as well.
  s.Reset(false);
  EXPECT_TRUE(s.FProps.empty());
  EXPECT_TRUE(s.CurrentPC.contains(TCSSPseudoClass::pcFocus));
  s.Reset(true);
  EXPECT_FALSE(s.HasLastProps());
  EXPECT_TRUE(s.CurrentPC.contains(TCSSPseudoClass::pcFocus));
  // The snapshot survives a reset that keeps it, and goes with one that does not.
  TBaseElementStyle& w = d.S(u"d");
  w.SaveLastProps();
  ASSERT_TRUE(w.HasLastProps());
  w.Reset(false);
  EXPECT_TRUE(w.HasLastProps());
  w.Reset(true);
  EXPECT_FALSE(w.HasLastProps());
}

TEST(ElementStyle, StylesLieInTheArenaTheirParentPlacesChildrenIn) {
  TDoc d(u"<div id=d><span id=s>x</span></div>", u"");
  THtNodeArena* arena = d.Root.FindArena();
  ASSERT_NE(arena, nullptr);
  for (StringView id : {u"d", u"s"}) {
    EXPECT_EQ(THtNodeArena::Owner(&d.S(id)), arena) << StringToUtf8(id);
    // The same arena, found from the parent: a style lies where its element's parent places its
    // children.
    EXPECT_EQ(THtNodeArena::Owner(&d.S(id)), d.E(id)->Parent()->FindArena()) << StringToUtf8(id);
  }
  // The root is not in its own arena: its style must not hold that arena.
  if (!d.Root.BaseStyle()) d.Root.CreateStyle();
  // The line above makes a style only if the cascade left the root without one.
  ASSERT_NE(d.Root.BaseStyle(), nullptr);
  EXPECT_NE(THtNodeArena::Owner(d.Root.BaseStyle()), arena);
  // A node outside any tree gets its style from the shared heap arena, and a
  // style made again after the first goes to the same place.
  TStyledHTMLNode lone;
  lone.CreateStyle();
  ASSERT_NE(lone.BaseStyle(), nullptr);
  EXPECT_EQ(THtNodeArena::Owner(lone.BaseStyle()), THtNodeArena::Owner(d.Root.BaseStyle()));
  d.E(u"s")->CreateStyle();
  EXPECT_EQ(THtNodeArena::Owner(&d.S(u"s")), arena);
}

TEST(ElementStyle, SnapshotGoesAfterThePassWhatWasDeclaredStays) {
  // What a style pass leaves behind is the same with or without a snapshot taken
  // and let go: the transitions, the animation and the background stay.
  struct Case {
    StringView Css;
    bool Transitions, Animation, Background;
  };
  const Case cases[] = {
      {u"color:red", false, false, false},
      {u"transition: opacity 1s", true, false, false},
      {u"animation: pulse 2s", false, true, false},
      {u"background: #f00", false, false, true},
      {u"transition: color 1s; animation: pulse 1s; background: #00f", true, true, true},
  };
  for (const Case& c : cases) {
    TOne one(c.Css);
    TBaseElementStyle& s = one.S();
    // The second round shows that a style whose snapshot was dropped can take a new one and still
    // loses nothing.
    for (int pass = 0; pass < 2; ++pass) {
      s.SaveLastProps();
      EXPECT_TRUE(s.HasLastProps()) << StringToUtf8(c.Css);
      // The snapshot holds as many declarations as the style does at that moment.
      EXPECT_EQ(s.LastProps().size(), s.FProps.size()) << StringToUtf8(c.Css);
      s.ForgetLastProps();
      EXPECT_FALSE(s.HasLastProps()) << StringToUtf8(c.Css);
      EXPECT_TRUE(s.LastProps().empty()) << StringToUtf8(c.Css);
      EXPECT_EQ(s.Transitions() != nullptr, c.Transitions) << StringToUtf8(c.Css);
      EXPECT_EQ(s.Animation() != nullptr, c.Animation) << StringToUtf8(c.Css);
      EXPECT_EQ(s.HasBackgroundObject(), c.Background) << StringToUtf8(c.Css);
    }
    s.ResetAnimation();
    // Only the animation goes; the transitions checked next are as before.
    EXPECT_EQ(s.Animation(), nullptr);
    EXPECT_EQ(s.Transitions() != nullptr, c.Transitions) << StringToUtf8(c.Css);
  }
}

TEST(ElementStyle, ChangeDetection) {
  struct Case {
    StringView Before, After;
    // Recalc means that the layout is affected too, not just the painting.
    bool Changed, Recalc;
  };
  // A colour asks for a repaint alone, while width and display also need layout. Lengths are
  // compared by value and not by text, so 10px and calc(5px + 5px) count as equal.
  const Case cases[] = {
      {u"color:red", u"color:blue", true, false},
      {u"color:red", u"color:red", false, false},
      {u"width:10px", u"width:20px", true, true},
      {u"width:10px", u"width:calc(5px + 5px)", false, false},
      {u"opacity:0.5", u"opacity:0.5", false, false},
      {u"display:block", u"display:inline", true, true},
  };
  for (const Case& c : cases) {
    TDoc d(u"<span id=s style='" + String(c.Before) + u"'>x", u"");
    // Adds the new declaration to the element after its first styling; nothing shows in the style
    // until Restyle() runs.
    d.E(u"s")->AddCSS(c.After, false, 0);
    const TStyleChange ch = d.Restyle(u"s");
    EXPECT_EQ(ch.Changed, c.Changed) << StringToUtf8(c.Before) << " -> " << StringToUtf8(c.After);
    EXPECT_EQ(ch.NeedRepaint, c.Changed) << StringToUtf8(c.After);
    EXPECT_EQ(ch.NeedRecalc, c.Recalc) << StringToUtf8(c.After);
    // The pass lets go of the snapshot it compared with, so none is left for the next one to meet.
    EXPECT_FALSE(d.S(u"s").HasLastProps());
  }
  // A declaration that disappeared counts as a change.
  TDoc gone(u"<span id=s style='color:red;width:5px'>x", u"");
  // Nothing takes the place of the width, so the change can be seen only by looking for old
  // declarations that are gone.
  gone.E(u"s")->ClearCSS(u"width", false);
  const TStyleChange ch = gone.Restyle(u"s");
  EXPECT_TRUE(ch.Changed);
  EXPECT_TRUE(ch.NeedRecalc);
  // No change at all on a second pass.
  EXPECT_FALSE(gone.Restyle(u"s").Changed);
}

TEST(ElementStyle, EmptyStyleAgainstSnapshot) {
  TDoc d(u"<span id=s style='color:red'>x", u"");
  TBaseElementStyle& s = d.S(u"s");
  s.SaveLastProps();
  s.ClearProps();
  bool recalc = false, repaint = false;
  // The result follows the need for layout here, not any change at all: losing a colour returns
  // false and still sets repaint. A caller has to read the flags too.
  EXPECT_FALSE(s.StyleChanged(recalc, repaint));
  EXPECT_TRUE(repaint);
  EXPECT_FALSE(recalc);
  TDoc w(u"<span id=s style='width:3px'>x", u"");
  w.S(u"s").SaveLastProps();
  w.S(u"s").ClearProps();
  // Still true from the first half, so it is cleared to make the next check mean something; recalc
  // was just shown to be false.
  repaint = false;
  EXPECT_TRUE(w.S(u"s").StyleChanged(recalc, repaint));
  EXPECT_TRUE(recalc && repaint);
}

TEST(ElementStyle, SnapshotLookups) {
  TDoc d(u"<div id=d style='color:blue'><span id=s style='opacity:0.5'>x", u"");
  // The div is blue, but without a snapshot the lookup does not fall back on present declarations;
  // it gives opaque black.
  EXPECT_EQ(d.S(u"s").GetLastColorProp(P::cspColor, true), 0xFF000000u);  // no snapshots
  d.S(u"d").SaveLastProps();
  d.S(u"s").SaveLastProps();
  // Now the search climbs through the snapshots and finds the blue of the div. Without climbing,
  // as below, the answer is 0 and not black.
  EXPECT_EQ(d.S(u"s").GetLastColorProp(P::cspColor, true), 0xFF0000FFu);
  EXPECT_EQ(d.S(u"s").GetLastColorProp(P::cspColor, false), 0u);
  float f = 0;
  EXPECT_TRUE(d.S(u"s").GetLastNumberProp(P::cspOpacity, f, false));
  EXPECT_FLOAT_EQ(f, 0.5f);
  // Overwrites the value in the snapshot, so later comparisons start from 0.25 and no longer from
  // the declared 0.5.
  d.S(u"s").SetLastPropValue(u"opacity", 0.25);
  EXPECT_TRUE(d.S(u"s").GetLastNumberProp(P::cspOpacity, f, false));
  EXPECT_FLOAT_EQ(f, 0.25f);
  // An unknown name is passed over without effect.
  d.S(u"s").SetLastPropValue(u"no-such-property", 1);
  // Colours travel as double here, which holds any 32-bit number exactly.
  d.S(u"s").SetLastPropValue(u"color", double(0xFF00FF00u));
  EXPECT_EQ(d.S(u"s").GetLastColorProp(P::cspColor, false), 0u);  // not declared here
  // The div does declare a colour, so this time the value is taken, and the span sees it by
  // climbing.
  d.S(u"d").SetLastPropValue(u"color", double(0xFF00FF00u));
  EXPECT_EQ(d.S(u"s").GetLastColorProp(P::cspColor, true), 0xFF00FF00u);
}

TEST(ElementStyle, RunningTransitions) {
  TOne o(u"opacity:0.5");
  TBaseElementStyle& s = o.S();
  // Makes the map if the style has none, so that the lambda below can follow Transitions() safely.
  s.EnsureTransitions().clear();
  // The key decides only the place in the map; the property is opacity for each entry, so two
  // entries can compete for it.
  auto add = [&](StringView key, bool running, float value) {
    auto t = std::make_unique<TCSSTransition>();
    t->Prop = FindCSSProp(u"opacity");
    t->Running = running;
    t->Value = value;
    (*s.Transitions())[String(key)] = std::move(t);
  };
  add(u"b", true, 0.9f);
  float f = 0;
  ASSERT_TRUE(s.GetTransitionFloat(P::cspOpacity, f));
  EXPECT_FLOAT_EQ(f, 0.9f);
  // The last argument lets a running transition stand in for the declaration: 0.9 with it, the
  // declared 0.5 without.
  ASSERT_TRUE(s.GetNumberProp(P::cspOpacity, f, false, true));
  EXPECT_FLOAT_EQ(f, 0.9f);
  ASSERT_TRUE(s.GetNumberProp(P::cspOpacity, f, false, false));
  EXPECT_FLOAT_EQ(f, 0.5f);
  add(u"a", false, 0.1f);  // sorts first and is not running: hides "b"
  EXPECT_FALSE(s.GetTransitionFloat(P::cspOpacity, f));
}

TEST(ElementStyle, Transform) {
  TOne plain(u"color:red");
  TTransform t;
  // Without a transform the list is empty, but the origin is still set to the centre and marked as
  // not auto, so it can be used as it is.
  plain.S().GetTransform(t, true);
  EXPECT_TRUE(t.Items.empty());
  EXPECT_TRUE(t.OriginX.Flags.contains(TMeasureFlag::mfCenter));
  EXPECT_TRUE(t.OriginY.Flags.contains(TMeasureFlag::mfNotAuto));
  EXPECT_FALSE(plain.S().HasTransform());

  TOne moved(u"transform:translateX(5px)");
  EXPECT_TRUE(moved.S().HasTransform());
  moved.S().EnsureTransitions().clear();
  auto tr = std::make_unique<TCSSTransition>();
  tr->Running = true;
  // Prop is left unset: this entry is found by its key "transform.x", and the value counts as
  // pixels.
  tr->Value = 12;
  (*moved.S().Transitions())[u"transform.x"] = std::move(tr);
  moved.S().GetTransform(t, true);
  ASSERT_NE(t.GetTranslateX(false), nullptr);
  // The running 12 replaces the declared 5. With false, below, the declared value comes back, so
  // each call fills t anew and keeps nothing from the one before.
  EXPECT_FLOAT_EQ(t.GetTranslateX(false)->ToPixels(), 12);
  moved.S().GetTransform(t, false);
  EXPECT_FLOAT_EQ(t.GetTranslateX(false)->ToPixels(), 5);
}

TEST(ElementStyle, DeleteProps) {
  TOne o(u"color:red;width:5px;opacity:1");
  TCSSproperties del;
  del.include(P::cspWidth);
  del.include(P::cspColor);
  // Takes out the declarations of all properties in the set in one call; opacity is not in it and
  // stays.
  o.S().DeleteProps(del);
  EXPECT_EQ(CountOf(o.S(), P::cspWidth) + CountOf(o.S(), P::cspColor), 0);
  EXPECT_FALSE(o.S().Declares(P::cspColor));
  EXPECT_TRUE(o.S().Declares(P::cspOpacity));
}

// Elements matching the same rules hold one list of declarations; taking
// declarations out of one style, or appending to it, leaves the others' lists.
TEST(ElementStyle, SharedDeclarationListsChangeOneStyleOnly) {
  TDoc d(u"<div><span id=a class=c>x</span><span id=b class=c>y</span><span id=o>z</span></div>",
         u".c{color:red;width:5px}");
  // Same matching rule, same list. The third span matches no rule and so does not share it.
  EXPECT_TRUE(d.S(u"a").FProps.SharesWith(d.S(u"b").FProps));
  EXPECT_FALSE(d.S(u"a").FProps.SharesWith(d.S(u"o").FProps));
  TCSSproperties del;
  del.include(P::cspWidth);
  d.S(u"a").DeleteProps(del);
  // Deleting gave the first span a list of its own; the second one still has both declarations.
  EXPECT_FALSE(d.S(u"a").FProps.SharesWith(d.S(u"b").FProps));
  EXPECT_EQ(CountOf(d.S(u"a"), P::cspWidth), 0);
  EXPECT_EQ(CountOf(d.S(u"b"), P::cspWidth), 1);
  EXPECT_EQ(CountOf(d.S(u"a"), P::cspColor), 1);

  TCSSStyleSheet frame;
  frame.Parse(u"*{opacity:0.5}");
  TCSSWeightList wl;
  frame.GetAllSelectors(wl);
  TDoc e(u"<div><span id=a class=c>x</span><span id=b class=c>y</span></div>", u".c{color:red}");
  // Appending has to part the lists in the same way, or the opacity would show up in the first
  // span too.
  e.S(u"b").SetProps(wl, true);
  EXPECT_EQ(CountOf(e.S(u"b"), P::cspOpacity), 1);
  EXPECT_EQ(CountOf(e.S(u"a"), P::cspOpacity), 0);
  EXPECT_EQ(e.S(u"a").FProps.size() + 1, e.S(u"b").FProps.size());

  // A copy of a list is the same list; the copy outlives the style it came from.
  TCSSDeclarationList kept;
  {
    TDoc f(u"<span id=a class=c>x</span>", u".c{color:red}");
    // Declared outside the block so that it outlives the document whose style it was copied from.
    kept = f.S(u"a").FProps;
    EXPECT_TRUE(kept.SharesWith(f.S(u"a").FProps));
  }
  // Only the size is read here, not the declarations that the entries point to.
  EXPECT_EQ(kept.size(), 1u);
}
