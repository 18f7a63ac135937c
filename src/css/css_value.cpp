/*
 * Turns a parsed declaration into a form that later code can use without reading its text again,
 * and writes it back as text. Prepare has to run before the handler, the property record or the
 * measures are used. It folds the name, finds the record and then stores its result by property
 * type, either in the 32-bit slot of the first token or in the two measures. AsString and
 * ValueHash use only the token types and names, so what preparation puts in the slots does not
 * affect them.
 */
#include "css/css_value.h"

#include "core/base/str_utils.h"
#include "core/html/html_colors.h"

namespace ht {

namespace {

using enum TCSSTokenType;

}  // namespace

// Picks the handler by exact, case-sensitive comparison, so the name must already be lower case.
// Prepare asks this only for names whose property record is cspUnknown; a known property brings
// the handler in its record.
TCSSValueHandler CSSValueHandlerOf(StringView name) {
  if (name == u"background") return TCSSValueHandler::vhBackground;
  if (name == u"display") return TCSSValueHandler::vhDisplay;
  if (name == u"font-weight") return TCSSValueHandler::vhFontWeight;
  if (name == u"white-space") return TCSSValueHandler::vhWhiteSpace;
  static constexpr StringView kGeneric[] = {u"position",
                                            u"transition",
                                            u"text-decoration-line",
                                            u"text-decoration",
                                            u"font-style",
                                            u"background-color",
                                            u"background-image",
                                            u"background-position-x",
                                            u"background-position-y",
                                            u"background-position",
                                            u"background-attachment",
                                            u"background-size",
                                            u"visibility",
                                            u"z-index",
                                            u"direction",
                                            u"word-wrap",
                                            u"word-break",
                                            u"clip-path",
                                            u"dominant-baseline",
                                            u"fill",
                                            u"fill-rule",
                                            u"stroke",
                                            u"stroke-width",
                                            u"stop-color",
                                            u"stop-opacity",
                                            u"stroke-dasharray",
                                            u"stroke-dashoffset",
                                            u"stroke-linejoin",
                                            u"stroke-linecap",
                                            u"shape-rendering",
                                            u"text-anchor",
                                            u"zoom",
                                            u"hyphens",
                                            u"animation",
                                            u"animation-name",
                                            u"animation-duration",
                                            u"animation-timing-function",
                                            u"clear",
                                            u"counter-reset",
                                            u"counter-increment",
                                            u"transition-duration"};
  for (StringView g : kGeneric)
    if (g == name) return TCSSValueHandler::vhGeneric;
  return TCSSValueHandler::vhNone;
}

namespace {

// The lines are separate bits, 4 and 8, so both together give 12. Other text, "none" included,
// gives 0.
uint32_t DecorationBits(StringView s) {
  if (s == u"underline") return 4;
  if (s == u"line-through") return 8;
  if (s == u"underline line-through" || s == u"line-through underline ") return 12;
  return 0;
}

}  // namespace

bool TCSSValue::Prepare() {
  // Only this copy is folded to lower case; NameToken keeps the spelling that AsString writes.
  Name = NameToken.Name;
  for (Char& c : Name) c = AsciiLowerChar(c);
  Handler = TCSSValueHandler::vhNone;
  // A declaration without a name or value counts as prepared, with no handler. The return also
  // guards the later uses of Name[0] and Tokens[0].
  if (Name.empty() || Tokens.empty()) return true;
  for (TCSSToken& t : Tokens) {
    // Only an empty slot is filled, so preparing a value again keeps colours already found. The
    // tokenizer drops the "#", hence it is put back for the lookup; a result of 1 is not stored
    // and the slot stays 0.
    if (t.CType == ctHash && t.Color == 0) {
      const uint32_t c = HTMLColorToAlphaColor(u"#" + t.Name);
      if (c != 1) t.Color = c;
    }
  }
  if (Name == u"text-decoration" || Name == u"text-decoration-line")
    Tokens[0].Color = DecorationBits(Tokens[0].Name);
  Vendor = Name[0] == u'-';
  Inherit = Tokens[0].Name == u"inherit";
  PropRec = CSSPropOrUnknown(Name);
  if (!PropRec) return false;  // the engine is not started
  // An unknown property still has a record, but its handler has to be found by name.
  Handler = PropRec->Prop == TCSSProperty::cspUnknown ? CSSValueHandlerOf(Name) : PropRec->Handler;
  // This comes before the switch because "inherit" is accepted for every property type and must
  // not be read as a colour, keyword or length. The marker replaces anything stored in the slot
  // earlier, such as decoration bits.
  if (Inherit) {
    Tokens[0].Color = kCSSInheritMarker;
    return true;
  }
  switch (PropRec->PropType) {
    case TCSSPropertyType::cptColor: {
      // The colour lands in the slot of the first token even when it spans several: for rgb(1, 2,
      // 3) that is the function token. An unreadable colour makes the whole declaration fail.
      TCSSTokenSequence seq(&Tokens);
      return seq.ReadColor(Tokens[0].Color);
    }
    case TCSSPropertyType::cptEnum: {
      if (PropRec->EnumType.empty()) {
        Tokens[0].Color = 0;
        return true;
      }
      const int32_t v = PropRec->EnumValue(Tokens[0].Name);
      // An unknown keyword fails the declaration, except for font-weight, which is kept with the
      // marker in its slot. If that token was a number, the marker overwrites it and only the text
      // in Name still holds it.
      if (v < 0) {
        Tokens[0].Color = kCSSBadKeywordMarker;
        return PropRec->Prop == TCSSProperty::cspFontWeight;
      }
      Tokens[0].Color = uint32_t(v);
      return true;
    }
    case TCSSPropertyType::cptLength: {
      TCSSTokenSequence seq;
      // The measure of a math function keeps pointing into the tokens it was decoded from. It
      // therefore reads a shared copy, which stays in place when the declaration and its own
      // Tokens are copied or moved.
      if (Tokens[0].CType == ctFunction && TMeasure::IsMathFunction(Tokens[0].Name)) {
        CalcTokens = std::make_shared<TCSSTokens>(Tokens);
        seq.Init(CalcTokens.get());
      } else {
        CalcTokens.reset();
        seq.Init(&Tokens);
      }
      Measure.Decode(seq);
      // "10px 20px" fills both measures. With one length, or a "/" after the first, Measure2 is
      // only flagged mfInitial, which tells later code that no second length was given.
      if (seq.Next() && seq.T->Name != u"/")
        Measure2.Decode(seq);
      else
        Measure2.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
      // A line height such as 1.5 is a bare factor and not a length, so whatever unit decoding
      // gave it is taken away.
      if (PropRec->Prop == TCSSProperty::cspLineHeight && Tokens[0].CType != ctPercentage &&
          Tokens[0].CType != ctDimension)
        Measure.FMUnit = TMeasureUnit::muNone;
      // The keyword "medium" has a fixed size here, 18 pixels.
      if (PropRec->Prop == TCSSProperty::cspFontSize && Tokens[0].Name == u"medium") {
        Measure.FMUnit = TMeasureUnit::muPX;
        Measure.SetValue(18);
      }
      return true;
    }
    default:
      return true;
  }
}

// The first token follows the colon directly and later ones get a space, so margin with 1px and
// 2px gives "margin:1px 2px;".
String TCSSValue::AsString() const {
  // The declaration text reads back as the same declaration: each token is written
  // as CSS text that reads as that token (strings keep their quotes), and tokens
  // that cannot stand in a value by themselves (";", braces, white space, "!") are
  // written after a "!", the one place where the parser keeps any token.
  String s = CSSIdentText(NameToken.Name);
  s += u':';
  const TCSSToken* prev = nullptr;
  for (size_t i = 0; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    // Tokens are set apart by one space; a white-space token is that space.
    const bool apart = i > 0 && prev->CType != ctSpace;
    switch (t.CType) {
      case ctOpenPar:
        // After an identifier, "(" would make it a function.
        if (prev && prev->CType == ctIdent) s += u' ';
        s += t.Name;
        break;
      // These need no space before them, though a token of the default group after them still gets
      // one: rgb(1,2) is written as "rgb( 1, 2)".
      case ctColon:
      case ctComma:
      case ctClosePar:
      case ctOpenBr:
      case ctCloseBr:
        s += t.Name;
        break;
      case ctBlockStart:
      case ctBlockEnd:
      case ctSemicolon:
      case ctSpace:
      case ctComment:
      case ctAtKeyword:
      case ctCDO:
      case ctCDC:
      case ctUnknown:
        // Each such token gets its own "!". A white-space token is written as one space whatever
        // its Name holds, and the next token then adds none: a, space, b gives "a ! b".
        if (apart) s += u' ';
        s += u'!';
        s += t.CType == ctSpace ? String(u" ") : CSSTokenText(t);
        break;
      case ctHash:
        // A hash is set apart from the colon too, as in "color: #fff;".
        if (i == 0 || apart) s += u' ';
        s += CSSTokenText(t);
        break;
      default:
        if (apart) s += u' ';
        if (t.CType == ctDelimiter && t.Name == u"!") {
          // The first "!" is the mark described above, the second the token itself.
          s += u"!!";
          break;
        }
        // A "%" one character after a number would make it a percentage.
        if (t.CType == ctDelimiter && t.Name == u"%" && prev && prev->CType == ctNumber) s += u' ';
        s += CSSTokenText(t);
        break;
    }
    prev = &t;
  }
  // No space is trimmed before the end: tokens leave none of their own, and the
  // space that ends an escape ("a\ ", "\9 ") belongs to it.
  s += Important ? u"!important;" : u";";
  return s;
}

// The result does not depend on token order, and equal names cancel out: "1px 1px" gives 0, the
// same as no tokens. Token types are left out as well, so equal hashes do not prove equal values.
int32_t TCSSValue::ValueHash() const {
  uint32_t h = 0;
  for (const TCSSToken& t : Tokens) h ^= CalcStrCrc32(t.Name);
  return int32_t(h);
}

}  // namespace ht
