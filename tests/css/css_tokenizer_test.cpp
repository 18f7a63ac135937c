/*
 * Feeds short CSS texts to the tokenizer and checks the type, text, unit and position of what
 * comes out, then reads colours from token runs. Tokens() collects a stream up to Eof and First()
 * takes one token; both start a new tokenizer, so no state passes between checks. Tok keeps type
 * and text alone, which lets a test compare a stream with one ==. The colour test goes through
 * TCSSParser instead, because ReadColor() works on a sequence of tokens that were read before.
 */
#include "css/css_tokenizer.h"

#include <gtest/gtest.h>

#include "core/html/html_colors.h"
#include "css/css_parser.h"

using namespace ht;
using enum TCSSTokenType;

namespace {

struct Tok {
  TCSSTokenType type;
  String name;
  bool operator==(const Tok&) const = default;
};

// Lets gtest print a mismatch as token types and text.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << StringToUtf8(EnumName(t.type)) << " \"" << StringToUtf8(t.name) << "\"";
}

std::vector<Tok> Tokens(StringView text) {
  std::vector<Tok> r;
  TCSSTokenizer t(text, true);
  for (;;) {
    t.Next();
    // Eof is tested rather than the result of Next(), which is also false for a trailing run of
    // spaces while that token still has to be collected.
    if (t.Eof) break;
    r.push_back({t.Token.CType, t.Token.Name});
  }
  return r;
}

TCSSToken First(StringView text) {
  TCSSTokenizer t(text, true);
  t.Next();
  return t.Token;
}

}  // namespace

TEST(CSSTokenizer, NumbersAndUnits) {
  TCSSToken t = First(u".67em");
  EXPECT_EQ(t.CType, ctDimension);
  EXPECT_EQ(t.MUnit, TMeasureUnit::muEM);
  EXPECT_EQ(t.Name, u".67em");
  EXPECT_FLOAT_EQ(t.AsFloat(), 0.67f);
  struct Row {
    const char16_t* text;
    TCSSTokenType type;
    TMeasureUnit unit;
  };
  using enum TMeasureUnit;
  // An unknown unit makes the whole word an identifier: "2ems" is not 2em with an "s" left over.
  // In "1e3" the "e" is an exponent, not the start of a unit, and "5 %" is one percentage in spite
  // of the space.
  for (Row r : {Row{u"10px", ctDimension, muPX}, Row{u"-1.5rem", ctDimension, muREM},
                Row{u"90deg", ctDimension, muDeg}, Row{u"300ms", ctDimension, muMS},
                Row{u"2s", ctDimension, muS}, Row{u"3vmin", ctDimension, muVH},
                Row{u"1e3", ctNumber, muNone}, Row{u"50%", ctPercentage, muPercent},
                Row{u"5 %", ctPercentage, muPercent}, Row{u"2fr", ctIdent, muNone},
                Row{u"2ems", ctIdent, muNone}}) {
    const TCSSToken k = First(r.text);
    EXPECT_EQ(k.CType, r.type) << StringToUtf8(r.text);
    EXPECT_EQ(k.MUnit, r.unit) << StringToUtf8(r.text);
  }
  EXPECT_EQ(First(u"5 %").Name, u"5 %");
  EXPECT_EQ(First(u"1e3").AsFloat(), 1000);
  EXPECT_EQ(First(u"100000000000000000000000000000000000000000").AsFloat(), 0);  // out of range
  // A bare hexadecimal colour is one identifier; 2n is two.
  EXPECT_EQ(Tokens(u"00ff00"), (std::vector<Tok>{{ctIdent, u"00ff00"}}));
  // The "+" is a token of its own here, while the "-" of "-1.5rem" above belongs to the number.
  EXPECT_EQ(
      Tokens(u"2n+1"),
      (std::vector<Tok>{{ctIdent, u"2"}, {ctIdent, u"n"}, {ctDelimiter, u"+"}, {ctNumber, u"1"}}));
}

TEST(CSSTokenizer, EscapesStringsUrlsComments) {
  // The space after a hexadecimal escape ends the escape and is dropped, so "x" goes on in the
  // same identifier.
  EXPECT_EQ(Tokens(u"\\41 x"), (std::vector<Tok>{{ctIdent, u"Ax"}}));
  EXPECT_EQ(Tokens(u"\\1F600"), (std::vector<Tok>{{ctIdent, u"\U0001F600"}}));
  EXPECT_EQ(Tokens(u"a\\:b"), (std::vector<Tok>{{ctIdent, u"a:b"}}));
  EXPECT_EQ(Tokens(u"url( 'a b' )"), (std::vector<Tok>{{ctURI, u"a b"}}));
  EXPECT_EQ(Tokens(u"url(a b )x"), (std::vector<Tok>{{ctURI, u"a b "}, {ctIdent, u"x"}}));
  EXPECT_EQ(Tokens(u"URL(x)"), (std::vector<Tok>{{ctURI, u"x"}}));
  EXPECT_EQ(Tokens(u"url(unclosed"), (std::vector<Tok>{{ctURI, u"unclosed"}}));
  EXPECT_EQ(Tokens(u"'a\nb'"), (std::vector<Tok>{{ctString, u"a\nb"}}));
  // A carriage return ends the string where a line feed does not. The "b" is then an identifier,
  // and the last quote opens a new string that the end of the text closes empty.
  EXPECT_EQ(Tokens(u"'a\rb'"),
            (std::vector<Tok>{{ctString, u"a"}, {ctIdent, u"b"}, {ctString, u""}}));
  EXPECT_EQ(Tokens(u"'it\\'s' \"x"),
            (std::vector<Tok>{{ctString, u"it's"}, {ctSpace, u" "}, {ctString, u"x"}}));
  EXPECT_EQ(Tokens(u"/* a */b/* open"),
            (std::vector<Tok>{{ctComment, u" a "}, {ctIdent, u"b"}, {ctComment, u" open"}}));
  EXPECT_EQ(Tokens(u"RGBA(1"),
            (std::vector<Tok>{{ctFunction, u"rgba"}, {ctOpenPar, u"("}, {ctNumber, u"1"}}));
  EXPECT_EQ(Tokens(u"#a1 @media a/b"), (std::vector<Tok>{{ctHash, u"a1"},
                                                         {ctSpace, u" "},
                                                         {ctAtKeyword, u"@media"},
                                                         {ctSpace, u" "},
                                                         {ctIdent, u"a"},
                                                         {ctSlash, u"/"},
                                                         {ctIdent, u"b"}}));
  // No CDO/CDC tokens; characters 128-255 are delimiters.
  EXPECT_EQ(Tokens(u"<!--"),
            (std::vector<Tok>{{ctDelimiter, u"<"}, {ctDelimiter, u"!"}, {ctIdent, u"--"}}));
  EXPECT_EQ(Tokens(u"caf\u00e9"), (std::vector<Tok>{{ctIdent, u"caf"}, {ctDelimiter, u"\u00e9"}}));
  EXPECT_EQ(Tokens(u"\u0436\u0436"), (std::vector<Tok>{{ctIdent, u"\u0436\u0436"}}));
}

TEST(CSSTokenizer, PositionsAndTrailingSpace) {
  TCSSTokenizer t(u"  ab  ", true);
  EXPECT_TRUE(t.Next());
  // Positions count from 1 and EndPos is inclusive: the two leading spaces are 1 and 2, so "ab"
  // covers 3 to 4.
  EXPECT_EQ(t.Token.StartPos, 3);
  EXPECT_EQ(t.Token.EndPos, 4);
  EXPECT_FALSE(t.Next());  // the trailing space run
  EXPECT_FALSE(t.Eof);
  EXPECT_EQ(t.Token.CType, ctSpace);
  EXPECT_FALSE(t.Next());
  EXPECT_TRUE(t.Eof);
  // Spaces alone reach Eof at the first call, without the space token that a trailing run gives.
  TCSSTokenizer e(u"   ", true);
  EXPECT_FALSE(e.Next());
  EXPECT_TRUE(e.Eof);
}

TEST(CSSTokenSequence, ReadColor) {
  auto color = [](StringView value, uint32_t& c) {
    TCSSTokens toks;
    TCSSParser p(value, true);
    p.ReadTokens(toks);
    std::erase_if(toks, [](const TCSSToken& t) { return t.CType == ctSpace; });
    TCSSTokenSequence seq(&toks);
    return seq.ReadColor(c);
  };
  uint32_t c = 0;
  EXPECT_TRUE(color(u"rgba(0,0,255,0.5)", c));
  // The alpha is the top byte and blue the lowest; 0.5 of 255 is 127.5, which becomes 0x80.
  EXPECT_EQ(c, 0x800000FFu);
  EXPECT_TRUE(color(u"rgb(255, 0, 0)", c));
  EXPECT_EQ(c, 0xFFFF0000u);
  EXPECT_TRUE(color(u"rgb(100%, 0%, 50%)", c));
  EXPECT_EQ(c, 0xFFFF0080u);
  EXPECT_TRUE(color(u"red", c));
  EXPECT_EQ(c, 0xFFFF0000u);
  c = 7;
  EXPECT_TRUE(color(u"notacolor", c));
  // True does not mean that a colour was stored: an unknown word leaves c as it was.
  EXPECT_EQ(c, 7u);
  EXPECT_FALSE(color(u"inherit", c));
  EXPECT_FALSE(color(u"123", c));  // taken, but not reported as a colour
  EXPECT_EQ(c, HTMLColorToAlphaColor(u"#123"));
  EXPECT_TRUE(color(u"var(--x)", c));
  EXPECT_FALSE(color(u"hsl(0,0%,0%)", c));
}
