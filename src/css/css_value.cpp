#include "css/css_value.h"

#include "core/base/str_utils.h"
#include "core/html/html_colors.h"

namespace ht {

namespace {

using enum TCSSTokenType;

}  // namespace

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

uint32_t DecorationBits(StringView s) {
  if (s == u"underline") return 4;
  if (s == u"line-through") return 8;
  if (s == u"underline line-through" || s == u"line-through underline ") return 12;
  return 0;
}

}  // namespace

bool TCSSValue::Prepare() {
  Name = NameToken.Name;
  for (Char& c : Name) c = AsciiLowerChar(c);
  Handler = TCSSValueHandler::vhNone;
  if (Name.empty() || Tokens.empty()) return true;
  for (TCSSToken& t : Tokens) {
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
  Handler = PropRec->Prop == TCSSProperty::cspUnknown ? CSSValueHandlerOf(Name) : PropRec->Handler;
  if (Inherit) {
    Tokens[0].Color = kCSSInheritMarker;
    return true;
  }
  switch (PropRec->PropType) {
    case TCSSPropertyType::cptColor: {
      TCSSTokenSequence seq(&Tokens);
      return seq.ReadColor(Tokens[0].Color);
    }
    case TCSSPropertyType::cptEnum: {
      if (PropRec->EnumType.empty()) {
        Tokens[0].Color = 0;
        return true;
      }
      const int32_t v = PropRec->EnumValue(Tokens[0].Name);
      if (v < 0) {
        Tokens[0].Color = kCSSBadKeywordMarker;
        return PropRec->Prop == TCSSProperty::cspFontWeight;
      }
      Tokens[0].Color = uint32_t(v);
      return true;
    }
    case TCSSPropertyType::cptLength: {
      TCSSTokenSequence seq;
      if (Tokens[0].CType == ctFunction && SameTextAscii(Tokens[0].Name, u"calc")) {
        CalcTokens = std::make_shared<TCSSTokens>(Tokens);
        seq.Init(CalcTokens.get());
      } else {
        CalcTokens.reset();
        seq.Init(&Tokens);
      }
      Measure.Decode(seq);
      if (seq.Next() && seq.T->Name != u"/")
        Measure2.Decode(seq);
      else
        Measure2.Flags = TMeasureFlags{TMeasureFlag::mfInitial};
      if (PropRec->Prop == TCSSProperty::cspLineHeight && Tokens[0].CType != ctPercentage &&
          Tokens[0].CType != ctDimension)
        Measure.FMUnit = TMeasureUnit::muNone;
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

String TCSSValue::AsString() const {
  String s = NameToken.Name;
  s += u':';
  bool quote = false;
  if (!Tokens.empty() && Tokens[0].CType != ctURI)
    for (const TCSSToken& t : Tokens)
      if (t.CType == ctSpace || t.Name.find(u' ') != String::npos) {
        quote = true;
        break;
      }
  if (quote) s += u'\'';
  for (size_t i = 0; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    switch (t.CType) {
      case ctBlockStart:
      case ctBlockEnd:
      case ctColon:
      case ctSemicolon:
      case ctComma:
      case ctOpenPar:
      case ctClosePar:
      case ctOpenBr:
      case ctCloseBr:
        s += t.Name;
        break;
      case ctHash:
        s += u" #";
        s += t.Name;
        break;
      case ctURI:
        s += u"url('";
        s += t.Name;
        s += u"')";
        break;
      case ctSpace:
        s += u' ';
        break;
      default:
        if (i > 0) s += u' ';
        s += t.Name;
        break;
    }
  }
  if (quote) s += u'\'';
  if (Important) {
    s += u"!important;";
  } else {
    while (!s.empty() && s.back() == u' ') s.pop_back();
    s += u';';
  }
  return s;
}

int32_t TCSSValue::ValueHash() const {
  uint32_t h = 0;
  for (const TCSSToken& t : Tokens) h ^= CalcStrCrc32(t.Name);
  return int32_t(h);
}

}  // namespace ht
