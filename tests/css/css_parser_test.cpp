/*
 * Feeds short style sheets to TCSSParser and compares the rules, at-rule data and declaration text
 * that come out. Most tests go through Parse, which drains a parser into a TParsed that outlives
 * it, and Decls then turns a section's values back into text for comparison. The last two tests
 * drive a parser directly. Parsers are local to the call or test that makes them, so no parser
 * state passes between tests.
 */
#include "css/css_parser.h"

#include <gtest/gtest.h>

#include "css/css_enums.h"

using namespace ht;
using enum TCSSTokenType;

namespace {

// Holds sections by unique_ptr, so it can be moved but not copied. Assigning a new result to it
// frees the old rules, and references into them die with it.
struct TParsed {
  std::vector<std::unique_ptr<TCSSSection>> Rules;
  // Runs parallel to Rules: entry i belongs to rule i, and is empty for a rule outside keyframes.
  std::vector<String> KeyFrames;  // the keyframes name each rule was read under
  TCSSImports Imports;
  String Charset;
  std::vector<std::shared_ptr<TCSSMediaSet>> MediaSets;
};

TParsed Parse(StringView text) {
  TParsed r;
  TCSSParser p(text, true);
  while (p.ParseRule()) {
    // Copied on each pass because the parser's name changes as blocks open and close.
    r.KeyFrames.push_back(p.KeyFramesName);
    // Takes the section away from the parser before the next ParseRule call fills another.
    r.Rules.push_back(std::move(p.Section));
  }
  // Read only after the loop, when the whole text has been gone through and later at-rules are in
  // as well.
  r.Imports = p.Imports;
  r.Charset = p.Charset;
  r.MediaSets = p.MediaSets;
  return r;
}

// One string per kept declaration, in section order and with its closing semicolon, such as
// "color:blue;".
std::vector<String> Decls(const TCSSSection& s) {
  std::vector<String> r;
  for (const TCSSValue& v : s.Values) r.push_back(v.AsString());
  return r;
}

}  // namespace

TEST(CSSParser, EmptyTextGivesNoRule) {
  EXPECT_TRUE(Parse(u"").Rules.empty());
  EXPECT_TRUE(Parse(u"  \n\t ").Rules.empty());
}

TEST(CSSParser, LaterDeclarationWins) {
  TParsed p = Parse(u"p{color:red;color:blue}");
  ASSERT_EQ(p.Rules.size(), 1u);
  // Comparing the whole list shows that the earlier declaration is gone from the section, not
  // merely outranked.
  EXPECT_EQ(Decls(*p.Rules[0]), (std::vector<String>{u"color:blue;"}));
  // Even over an important one; different spellings are both kept.
  p = Parse(u"p{color:red!important;color:blue;COLOR:green}");
  EXPECT_EQ(Decls(*p.Rules[0]), (std::vector<String>{u"color:blue;", u"COLOR:green;"}));
}

TEST(CSSParser, MediaBlocks) {
  TParsed p = Parse(u"@media print{p{color:red}} div{color:blue}");
  ASSERT_EQ(p.Rules.size(), 2u);
  ASSERT_EQ(p.MediaSets.size(), 1u);
  // Compares pointers: the rule shares the very set listed in MediaSets.
  EXPECT_EQ(p.Rules[0]->MediaSet, p.MediaSets[0]);
  EXPECT_EQ(p.MediaSets[0]->Types, TCSSMediaTypes{TCSSMedia::cmPrint});
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"p");
  // Once the block has closed, rules fall back to the default set, which is not listed in
  // MediaSets (its size is 1 here).
  EXPECT_EQ(p.Rules[1]->MediaSet, DefaultMediaSet());
  // Features, "not"/"only", width-only sets.
  p = Parse(
      u"@media only screen and (max-width: 600px){a{color:red}}"
      u"@media not print{b{color:red}}@media (min-width:30em){c{color:red}}@media foo{d{x:y}}");
  ASSERT_EQ(p.MediaSets.size(), 4u);
  EXPECT_EQ(p.MediaSets[0]->Types, TCSSMediaTypes{TCSSMedia::cmScreen});
  EXPECT_EQ(p.MediaSets[0]->MaxWidth, 600);
  // Types names the medium as written; the "not" before it does not alter this field.
  EXPECT_EQ(p.MediaSets[1]->Types, TCSSMediaTypes{TCSSMedia::cmPrint});
  // A prelude with only a feature names no medium and counts as all media.
  EXPECT_EQ(p.MediaSets[2]->Types, TCSSMediaTypes{TCSSMedia::cmAll});
  // The bare number is kept: 30em gives 30 and 600px gives 600, with no conversion between units.
  EXPECT_EQ(p.MediaSets[2]->MinWidth, 30);
  EXPECT_EQ(p.MediaSets[3]->Types, TCSSMediaTypes{TCSSMedia::cmUnknown});
  // The prelude written back from its tokens, without the white space around it.
  EXPECT_EQ(p.MediaSets[0]->AsString(), u"@media only screen and (max-width: 600px)");
}

TEST(CSSParser, ImportsCharsetKeyframes) {
  TParsed p = Parse(u"@charset \"utf-8\";@import url(x.css) screen;@import 'y.css';p{color:red}");
  ASSERT_EQ(p.Imports.size(), 2u);
  EXPECT_EQ(p.Imports[0].Token.CType, ctURI);
  EXPECT_EQ(p.Imports[0].Token.Name, u"x.css");
  ASSERT_EQ(p.Imports[0].Media.size(), 1u);
  EXPECT_EQ(p.Imports[0].Media[0].Name, u"screen");
  EXPECT_EQ(p.Imports[1].Token.Name, u"y.css");
  EXPECT_EQ(p.Charset, u"utf-8");
  ASSERT_EQ(p.Rules.size(), 1u);
  p = Parse(u"@keyframes k{from{top:0}to{top:10px}} p{top:1px}");
  ASSERT_EQ(p.Rules.size(), 3u);
  // The empty third name shows that the keyframes name is cleared when its block ends, so the p
  // rule does not inherit "k".
  EXPECT_EQ(p.KeyFrames, (std::vector<String>{u"k", u"k", u""}));
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"from");
  EXPECT_EQ(p.Rules[1]->Selectors[0]->Tag, u"to");
  p = Parse(u"@keyframes k{50%{top:0}}");
  // Keyframe steps are stored as type selectors, percentages included.
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"50%");
  p = Parse(u"@font-face{font-family:x;src:url(a.ttf)} @page :first{margin:1in}");
  ASSERT_EQ(p.Rules.size(), 2u);
  EXPECT_TRUE(p.Rules[0]->FontFace);
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"@font-face");
  EXPECT_FALSE(p.Rules[1]->FontFace);
  // ":first" is no pseudo-class of the table; it reads as an unknown one.
  EXPECT_EQ(p.Rules[1]->Selectors[0]->AsString(), u"@page :Unknown");
}

TEST(CSSParser, ValuePreparation) {
  TParsed p = Parse(
      u"p{display:bogus;color:inherit;foo:1px;-webkit-x:y;display:inline-block;"
      u"font-weight:750;float:nowhere;color:123}");
  const TCSSSection& s = *p.Rules[0];
  // Eight declarations go in and five stay. display:bogus, float:nowhere and color:123 are dropped
  // for their values, and the dropped color:123 does not displace the earlier color:inherit.
  ASSERT_EQ(s.Values.size(), 5u);
  EXPECT_EQ(s.Values[0].Name, u"color");
  EXPECT_TRUE(s.Values[0].Inherit);
  EXPECT_EQ(s.Values[0].Tokens[0].Color, kCSSInheritMarker);
  EXPECT_EQ(s.Values[1].Prop(), TCSSProperty::cspUnknown);
  EXPECT_TRUE(s.Values[2].Vendor);
  // For a keyword property the token's Color field carries the enumeration ordinal instead of a
  // colour.
  EXPECT_EQ(s.Values[3].Tokens[0].Color, uint32_t(TDisplayStyle::dsInlineBlock));
  EXPECT_EQ(s.Values[3].Handler, TCSSValueHandler::vhDisplay);
  EXPECT_EQ(s.Values[4].Tokens[0].Color,
            kCSSBadKeywordMarker);  // font-weight keeps unknown weights
  // Colours: hashes resolved, names cached, line-height multipliers, font-size medium.
  p = Parse(
      u"p{color:#f00;background-color:rgba(0,0,255,0.5);line-height:1.5;font-size:medium;"
      u"border-color:red;text-decoration:underline}");
  // A fresh reference is needed, since the assignment to p freed the section that s refers to.
  const TCSSSection& c = *p.Rules[0];
  EXPECT_EQ(c.Values[0].Tokens[0].Color, 0xFFFF0000u);
  // Alpha sits in the top byte: 0.5 of 255 is 127.5, rounded up to 128, which is 0x80, followed by
  // 00 00 FF for blue.
  EXPECT_EQ(c.Values[1].Tokens[0].Color, 0x800000FFu);
  // No unit marks the number as a multiplier, not a length.
  EXPECT_EQ(c.Values[2].Measure.FMUnit, TMeasureUnit::muNone);
  EXPECT_EQ(c.Values[2].Measure.FValue, 1.5f);
  EXPECT_EQ(c.Values[3].Measure.FValue, 18);
  EXPECT_EQ(c.Values[5].Tokens[0].Color, 4u);
}

TEST(CSSParser, DeclarationText) {
  TParsed p = Parse(
      u"p{margin: 0 auto !important; Font-Family: \"Arial Black\", serif;"
      u"background: url( 'a.png' ) #fff; x: a !b; y: a ! b}");
  // Strings come back in single quotes whatever quotes they had, space inside url() goes, and
  // names keep their case. A "!" directly before a word other than important is lost while the
  // word stays; one standing apart is kept as a token.
  EXPECT_EQ(Decls(*p.Rules[0]),
            (std::vector<String>{u"margin:0 auto!important;", u"Font-Family:'Arial Black', serif;",
                                 u"background:url('a.png') #fff;", u"x:a b;", u"y:a ! b;"}));
  EXPECT_EQ(p.Rules[0]->Values[0].Name, u"margin");
}

TEST(CSSParser, Recovery) {
  // A declaration without ":" is dropped and the block goes on; one with a brace
  // inside is dropped up to the next "}", which then ends the block.
  TParsed p = Parse(u"p{color red;top:1px;left:{x};width:2px}");
  // The brace after x closes the rule, so width:2px is left outside it.
  EXPECT_EQ(Decls(*p.Rules[0]), (std::vector<String>{u"top:1px;"}));
  // An unknown at-rule is skipped up to the next "}".
  p = Parse(u"@supports (display:grid){a{color:red}} b{color:blue}");
  // The skip stops at the brace closing the inner a block. The second brace is left over, and the
  // count of 1 shows that it neither makes a rule nor spoils b.
  ASSERT_EQ(p.Rules.size(), 1u);
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"b");
  // A selector hit by ";" is abandoned with the block after it.
  p = Parse(u"a; b{color:red} c{color:blue}");
  ASSERT_EQ(p.Rules.size(), 1u);
  EXPECT_EQ(p.Rules[0]->Selectors[0]->Tag, u"c");
  // Unterminated input ends cleanly.
  p = Parse(u"p{color:red");
  ASSERT_EQ(p.Rules.size(), 1u);
  // The end of the text closes both the open declaration and the block.
  EXPECT_EQ(Decls(*p.Rules[0]), (std::vector<String>{u"color:red;"}));
  p = Parse(u"p{x:'open");
  ASSERT_EQ(p.Rules.size(), 1u);
  EXPECT_EQ(p.Rules[0]->Values[0].Tokens[0].Name, u"open");
}

TEST(CSSParser, ReadTokensKeepsEverything) {
  TCSSParser p(u"a /*c*/ b ", true);
  TCSSTokens toks;
  p.ReadTokens(toks);
  ASSERT_EQ(toks.size(), 5u);
  // Index 2 follows from white space being a token too: "a" and the space after it come first.
  EXPECT_EQ(toks[2].CType, ctComment);
}

TEST(CSSParser, UnknownTokenTypeFromElsewhere) {
  TCSSParser p(u"", true);
  EXPECT_FALSE(p.ParseRule());
}
