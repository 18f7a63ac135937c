/*
 * Checks which declaration wins for an element and which rules are considered at all. Most tests
 * go through one helper that parses markup and a sheet, settles the media conditions, styles the
 * tree and returns a single colour, so each expectation isolates one cascade rule. The remaining
 * tests question the sheet directly about media state, candidate selectors and pseudo-elements.
 */
#include "css/cascade.h"

#include <gtest/gtest.h>

using namespace ht;

namespace {

// The colour of the first element with the id after styling the document.
uint32_t ColorOf(StringView html, StringView css, StringView id, int32_t width = 800,
                 TCSSMedia media = TCSSMedia::cmScreen) {
  // Tree and sheet are built afresh for each call, so no expectation depends on an earlier one.
  TStyledHTMLNode root;
  root.Parse(String(html));
  TCSSStyleSheet sheet;
  sheet.Parse(css);
  // Media conditions must be settled before styling, which uses their outcome to decide whether
  // the rules inside an @media block apply.
  sheet.TestMediaSets(media, width, 0);
  CalcTreeStyles(&root, &sheet);
  for (THtNode* n = root.NextNode(); n; n = n->NextNode())
    if (n->GetAttribute(u"id") == id) return static_cast<TStyledHTMLNode*>(n)->BaseStyle()->Color();
  // A missing id gives 0, which equals none of the opaque colours below, so a mistyped id fails
  // the expectation.
  return 0;
}

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF008000, kBlack = 0xFF000000;

}  // namespace

TEST(Cascade, Precedence) {
  const StringView html = u"<body><p id=p class='a b'>x</p></body>";
  EXPECT_EQ(ColorOf(html, u"p{color:red} body p{color:blue}", u"p"), kBlue);
  EXPECT_EQ(ColorOf(html, u"p{color:red!important} body p{color:blue}", u"p"), kRed);
  // This pair has equal weight, so the later rule wins; swapping the rules in the next check swaps
  // the result, and the order of names in the class attribute plays no part.
  EXPECT_EQ(ColorOf(html, u".a{color:red} .b{color:blue}", u"p"), kBlue);
  EXPECT_EQ(ColorOf(html, u".b{color:blue} .a{color:red}", u"p"), kRed);
  // Three class conditions together still lose to a single id.
  EXPECT_EQ(ColorOf(html, u"#p{color:red} .a.b.a{color:blue}", u"p"), kRed);
  // Style attributes beat ordinary rules, not important ones.
  EXPECT_EQ(ColorOf(u"<p id=p style='color:green'>", u"#p{color:red}", u"p"), kGreen);
  EXPECT_EQ(ColorOf(u"<p id=p style='color:green'>", u"p{color:red!important}", u"p"), kRed);
  // An author "*" rule beats a built-in rule of the same key (weight 0): mark is black there.
  EXPECT_EQ(ColorOf(u"<mark id=m>", u"*{color:blue}", u"m"), kBlue);
  EXPECT_EQ(ColorOf(u"<mark id=m>", u"", u"m"), kBlack);
  // Inheritance.
  EXPECT_EQ(ColorOf(u"<div style='color:red'><span id=s>", u"", u"s"), kRed);
}

TEST(Cascade, PresentationalAttributesAreTheWeakestAuthorRules) {
  // A presentational attribute beats the built-in sheet, every author rule
  // beats it (a bare "*" too), and so does a style attribute.
  const StringView html = u"<font id=f color=red>x</font>";
  EXPECT_EQ(ColorOf(html, u"", u"f"), kRed);
  EXPECT_EQ(ColorOf(html, u"font{color:blue}", u"f"), kBlue);
  EXPECT_EQ(ColorOf(html, u"*{color:green}", u"f"), kGreen);
  EXPECT_EQ(ColorOf(u"<font id=f color=red style='color:green'>x</font>", u"", u"f"), kGreen);
  // The background attribute must not leak into the text colour, and the color attribute beats the
  // built-in black of mark.
  EXPECT_EQ(ColorOf(u"<mark id=m bgcolor=red color=blue>", u"", u"m"), kBlue);
}

TEST(Cascade, Media) {
  const StringView html = u"<p id=p>";
  EXPECT_EQ(ColorOf(html, u"@media print{p{color:red}}", u"p"), kBlack);
  EXPECT_EQ(ColorOf(html, u"@media print{p{color:red}}", u"p", 800, TCSSMedia::cmPrint), kRed);
  EXPECT_EQ(ColorOf(html, u"@media all{p{color:red}}", u"p", 800, TCSSMedia::cmPrint), kRed);
  EXPECT_EQ(ColorOf(html, u"@media screen{p{color:red}}", u"p"), kRed);
  // Both limits are inclusive: max-width:600px holds at 600 and fails at 601, min-width:600px
  // fails at 599 and holds at 600.
  EXPECT_EQ(ColorOf(html, u"@media (max-width:600px){p{color:red}}", u"p", 600), kRed);
  EXPECT_EQ(ColorOf(html, u"@media (max-width:600px){p{color:red}}", u"p", 601), kBlack);
  EXPECT_EQ(ColorOf(html, u"@media (min-width:600px){p{color:red}}", u"p", 599), kBlack);
  EXPECT_EQ(ColorOf(html, u"@media (min-width:600px){p{color:red}}", u"p", 600), kRed);
  TCSSMediaSet m;
  m.Types.include(TCSSMedia::cmAll);
  m.HasSize = true;
  m.MaxDeviceWidth = 500;
  EXPECT_TRUE(m.Matches(TCSSMedia::cmScreen, 500, 0));  // a device width of 0 is the width
  EXPECT_FALSE(m.Matches(TCSSMedia::cmScreen, 501, 0));
  TCSSStyleSheet s;
  s.Parse(u"@media (max-width:600px){p{color:red}}");
  // The result reports a change, not a match: 700 is over the limit both times, yet the first call
  // returns true and the identical second one false.
  EXPECT_TRUE(s.TestMediaSets(TCSSMedia::cmScreen, 700, 0));
  EXPECT_FALSE(s.TestMediaSets(TCSSMedia::cmScreen, 700, 0));
}

TEST(Cascade, ElementsWithoutClassesNeverTestClassSelectors) {
  TCSSStyleSheet s;
  s.Parse(u"p.a{color:red} p{color:blue} .b p{color:green}");
  TStyledHTMLNode root;
  root.Parse(u"<div><p>x</p></div>");
  TCSSWeightList wl;
  const auto* p = static_cast<TStyledHTMLNode*>(root.FindNode(u"p"));
  // No element has class b, yet ".b p" is counted: at this stage the ancestor part of a selector
  // has not been checked.
  EXPECT_EQ(s.GetElementSelectors(p, wl, s.Main, {}), 2);  // "p" and ".b p"; never "p.a"
}

TEST(Cascade, PseudoElementPresence) {
  TCSSStyleSheet s;
  s.Parse(u"p.x::before{content:'a'} li::marker{color:red}");
  TStyledHTMLNode root;
  root.Parse(u"<p class=x></p><p></p><li></li>");
  TCSSPseudo pseudo;
  s.GetElementPseudoClasses(static_cast<TStyledHTMLNode*>(root.GetNode(0)), pseudo);
  EXPECT_EQ(pseudo, TCSSPseudo{TCSSPseudoClass::pcBefore});
  // Emptied by hand so that the first paragraph's result cannot show up in the second. The second
  // leaves the set empty, so the third call needs no clearing.
  pseudo.clear();
  s.GetElementPseudoClasses(static_cast<TStyledHTMLNode*>(root.GetNode(1)), pseudo);
  EXPECT_TRUE(pseudo.empty());
  s.GetElementPseudoClasses(static_cast<TStyledHTMLNode*>(root.GetNode(2)), pseudo);
  EXPECT_EQ(pseudo, TCSSPseudo{TCSSPseudoClass::pcMarker});
}
