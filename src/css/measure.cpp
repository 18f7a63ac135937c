/*
 * Reads CSS lengths into a number, a unit and flags, and works out pixels from them on demand.
 * Parse takes plain text; Decode takes tokens and, for a math function, only points Calc at the
 * token array. ToPixels and ToPixelsRounded first evaluate Calc when it is set and treat the
 * result as px, then switch on the unit, with Style supplying font sizes and viewport and Parent
 * the base of percentages. The evaluator builds measures of its own for operands, so decoding,
 * converting and evaluating can call one another recursively.
 */
#include "css/measure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "css/css_tokenizer.h"
#include "css/element_style.h"
#include "css/styled_node.h"

namespace ht {

namespace {

bool IsMathName(StringView Name) {
  return SameTextAscii(Name, u"calc") || SameTextAscii(Name, u"min") ||
         SameTextAscii(Name, u"max") || SameTextAscii(Name, u"clamp");
}


using enum TMeasureUnit;
using enum TMeasureFlag;

// Pixels per unit for the absolute units and ex; 0 for the others.
double UnitFactor(TMeasureUnit u) {
  switch (u) {
    case muPX:
      return 1;
    case muIN:
      return 96;
    case muMM:
      return 96 / 25.4;
    case muPt:
      return 96.0 / 72;
    case muCM:
      return 96 / 2.54;
    case muPC:
      return 96.0 / 6;
    case muEX:
      return 11;
    default:
      return 0;
  }
}

// The absolute units as the conversion computes them: the multiplication in
// single precision, the division by 25.4 and 2.54 in double precision.
float AbsolutePixels(TMeasureUnit u, float v) {
  switch (u) {
    case muPX:
      return v;
    case muIN:
      return v * 96;
    case muMM:
      return float(double(v * 96.0f) / 25.4);
    case muPt:
      return v * 96 / 72;
    case muCM:
      return float(double(v * 96.0f) / 2.54);
    case muPC:
      return v * 96 / 6;
    case muEX:
      return v * 11;
    default:
      return v;
  }
}

// ToPixels asks for the exact size and ToPixelsRounded for the rounded one, so the two can differ
// by more than the final rounding: with a root of 12.5 px, 2rem is 25 in the first and 26 in the
// second.
float RootFontSizePx(const TBaseElementStyle* style, bool rounded) {
  const TStyledHTMLNode* e = style ? style->Element : nullptr;
  if (!e) return 13;
  // On the root itself (as for the root's own font size, or a child's counted
  // from the root's style) a rem is the root's em base once the style pass
  // has set it; an element standing alone has 13 px.
  const TStyledHTMLNode* root = e->Parent() ? e->HtmlRoot() : e;
  const TBaseElementStyle* rs = root ? root->BaseStyle() : nullptr;
  if (!rs) return 13;
  if (!e->Parent() && !(rs->IntFontSize > 0)) return 13;
  // The root's computed font size once its style is worked out: its declared
  // size as a measure would count a percentage or em of the root against the
  // root's own result (62.5% of 10 px) rather than the document's default.
  const float px = rs->IntFontSize > 0 ? rs->IntFontSize : rs->FontSize().ToPixels();
  return rounded ? float(RoundHalfAwayInt32(px)) : px;
}

// The advance of "0" per em of the element's font (half an em when no font can
// be measured).
float ZeroAdvancePerEm(const TBaseElementStyle* style) {
  const TStyledHTMLNode* e = style ? style->Element : nullptr;
  return e ? e->ZeroAdvancePerEm() : 0.5f;
}

// Viewport width or height in CSS pixels.
float ViewportSize(const TBaseElementStyle* style, bool width) {
  const TStyledHTMLNode* e = style ? style->Element : nullptr;
  if (!e) return 0;
  const TRectF* r = e->ViewportRect();
  if (!r) return 0;
  // The rectangle is divided by the pixel scale to get CSS pixels: 1600 wide at scale 2 counts as
  // 800, so 50vw is 400. A scale of 0 is taken as 1 to avoid dividing by zero.
  float scale = e->PixelScale();
  if (scale == 0) scale = 1;
  return (width ? r->Right - r->Left : r->Bottom - r->Top) / scale;
}

// A number in the lenient form "-", ".", digits: at least one digit, at most one
// point.
bool ValidNumber(StringView s) {
  // Accepts "-.5" and "5."; refuses "-", "1-2" and "1.2.3". Parse collects any run of these
  // characters, so this is where malformed numbers are stopped.
  int digits = 0, points = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c >= u'0' && c <= u'9')
      ++digits;
    else if (c == u'.')
      ++points;
    else if (c != u'-' || i != 0)
      return false;
  }
  return digits > 0 && points <= 1;
}

}  // namespace

void TMeasure::Init(TBaseElementStyle* AStyle) {
  FValue = 0;
  FMUnit = muNone;
  Flags.clear();
  Style = AStyle;
  Parent = nullptr;
  Calc = nullptr;
}

// Calc and Parent are copied as pointers, so both measures then look at the same tokens and base.
// As the style stays, a copied 2em is counted in the target's font size.
void TMeasure::Assign(const TMeasure& Source) {
  FValue = Source.FValue;
  FMUnit = Source.FMUnit;
  Flags = Source.Flags;
  Calc = Source.Calc;
  Parent = Source.Parent;
}

void TMeasure::SetAuto(bool Value) {
  // Auto is simply the absence of mfNotAuto. FValue is left alone, so switching auto off again
  // brings the old number back, whereas a calc() is lost.
  if (Value) {
    Flags.exclude(mfNotAuto);
    Calc = nullptr;
  } else {
    Flags.include(mfNotAuto);
  }
}

float TMeasure::SetValue(float Value) {
  if (Value != FValue || std::isnan(Value) || std::isnan(FValue)) {
    Flags.include(mfNotAuto);
    FValue = Value;
    if (Value == 0)
      Flags.include(mfZero);
    else
      Flags.exclude(mfZero);
    Flags.exclude(mfInitial);
    Calc = nullptr;
  }
  return FValue;
}

void TMeasure::SetPx(float Value) {
  SetValue(Value);
  // SetValue returns early when the number is unchanged. Without this line SetPx(0) on a fresh
  // measure, which already holds 0, would leave it auto.
  Flags.include(mfNotAuto);
  FMUnit = muPX;
}

void TMeasure::SetPx(int32_t Value) {
  SetPx(float(Value));
}

bool TMeasure::Relative() const {
  if (FMUnit == muPercent || GetAuto()) return true;
  if (!Calc) return false;
  // A math function depends on its container only through a percentage in it
  // (or a variable, which may hold one): calc(1.4em * 2) is as fixed as 39.2px.
  for (const TCSSToken& t : *Calc)
    if (t.CType == TCSSTokenType::ctPercentage ||
        (t.CType == TCSSTokenType::ctFunction && SameTextAscii(t.Name, u"var")))
      return true;
  return false;
}

void TMeasure::Parse(StringView S) {
  if (S.empty()) return;
  const bool wasAuto = GetAuto();
  const float oldValue = FValue;
  auto restore = [&] {
    SetAuto(wasAuto);
    if (!wasAuto) FValue = oldValue;
  };
  if (S == u"auto") {
    FValue = 0;
    SetAuto(true);
    return;
  }
  Flags.include(mfNotAuto);
  // Only the flag is recorded here; the number and unit held so far stay in place.
  if (S == u"inherit") {
    Flags.include(mfInherit);
    return;
  }
  Flags.exclude(mfInherit);
  size_t n = 0;
  while (n < S.size() && (S[n] == u'-' || S[n] == u'.' || (S[n] >= u'0' && S[n] <= u'9'))) ++n;
  if (n == 0) {
    restore();
    return;
  }
  // Text without a unit, such as "12", stays at unit none, which ToPixels multiplies by Parent
  // when there is one. Decode differs: it takes a bare number as px.
  FMUnit = muNone;
  const StringView num = S.substr(0, n);
  if (!ValidNumber(num)) {
    restore();
    return;
  }
  SetValue(float(iStrToFloat(num)));
  const StringView rest = S.substr(n);
  if (rest.empty()) return;
  const Char a = rest[0];
  const Char b = rest.size() > 1 ? rest[1] : 0;
  auto is = [&](Char x, Char y) { return a == x && b == y; };
  if (a == u'%')
    FMUnit = muPercent;
  else if (is(u'c', u'm'))
    FMUnit = muCM;
  else if (is(u'c', u'h'))
    FMUnit = muCH;
  else if (is(u'e', u'm'))
    FMUnit = muEM;
  else if (is(u'e', u'x'))
    FMUnit = muEX;
  else if (is(u'i', u'n'))
    FMUnit = muIN;
  else if (is(u'm', u'm'))
    FMUnit = muMM;
  else if (is(u'p', u'x'))
    FMUnit = muPX;
  else if (is(u'p', u't'))
    FMUnit = muPt;
  else if (is(u'p', u'c'))
    FMUnit = muPC;
  else if (a == u'r')
    FMUnit = muREM;
  else if (a == u's')
    FMUnit = muS;
  else if (is(u'v', u'w'))
    FMUnit = muVW;
  else if (is(u'v', u'h'))
    FMUnit = muVH;
  else if (a == u'e' && (b == u'-' || (b >= u'0' && b <= u'9'))) {
    // An exponent, reached only after "em" and "ex" have been ruled out: "2e3" has stored 2 so far
    // and becomes 2000. The exponent is held to -45 to 38, about the decimal range of a float, and
    // one that does not read as an integer counts as 0. Whatever follows it is not read as a unit.
    size_t m = 1;
    while (m < rest.size() && (rest[m] == u'-' || (rest[m] >= u'0' && rest[m] <= u'9'))) ++m;
    int32_t e = 0;
    if (!TryStrToInt(rest.substr(1, m - 1), e)) e = 0;
    if (e > 38) e = 38;
    if (e < -45) e = -45;
    SetValue(float(double(FValue) * std::pow(10.0, e)));
  }
}

void TMeasure::Decode(const TCSSTokenSequence& Seq) {
  // Only the flags and Calc are reset. An identifier not listed below leaves the number and unit
  // as they were, so a caller reusing a measure must clear those itself, as the evaluator does for
  // its operands.
  Flags = TMeasureFlags{mfNotAuto};
  Calc = nullptr;
  const TCSSToken* t = Seq.T;
  if (!t) return;
  auto percent = [&](float v, TMeasureFlag f) {
    FMUnit = muPercent;
    SetValue(v);
    Flags.include(f);
  };
  auto pixels = [&](float v) {
    FMUnit = muPX;
    SetValue(v);
  };
  switch (t->CType) {
    case TCSSTokenType::ctIdent: {
      const String& n = t->Name;
      auto is = [&](StringView k) { return SameTextAscii(n, k); };
      if (is(u"auto")) {
        FValue = 0;
        SetAuto(true);
      } else if (is(u"inherit")) {
        Flags.include(mfInherit);
      } else if (is(u"initial")) {
        Flags.include(mfInitial);
        Flags.exclude(mfNotAuto);
      } else if (is(u"normal")) {
        // Three similar keywords end in different states: "normal" is not auto but marked initial,
        // with value 0 and no unit; "initial" is marked initial and auto; "none" clears all flags,
        // which also makes it auto.
        Flags = TMeasureFlags{mfNotAuto, mfInitial};
        FMUnit = muNone;
        FValue = 0;
      } else if (n == u"none") {
        Flags.clear();
      } else if (is(u"left")) {
        percent(0, mfLeft);
      } else if (is(u"center")) {
        percent(50, mfCenter);
      } else if (is(u"right")) {
        percent(100, mfRight);
      } else if (is(u"top")) {
        percent(0, mfTop);
      } else if (is(u"bottom")) {
        percent(100, mfBottom);
      } else if (is(u"larger")) {
        // Relative to Parent: with a parent size of 10, "larger" converts to 12 and "smaller" to
        // 8. Without a parent both convert to 0.
        FMUnit = muPercent;
        SetValue(120);
      } else if (is(u"smaller")) {
        FMUnit = muPercent;
        SetValue(80);
      } else if (is(u"xx-small")) {
        pixels(9);
      } else if (is(u"x-small")) {
        pixels(10);
      } else if (is(u"small")) {
        pixels(14);
      } else if (is(u"large")) {
        pixels(22);
      } else if (is(u"x-large")) {
        pixels(24);
      } else if (is(u"xx-large")) {
        pixels(26);
      } else if (is(u"medium")) {
        pixels(2);
      } else if (is(u"thin")) {
        pixels(1);
      } else if (is(u"thick")) {
        pixels(3);
      }
      break;
    }
    case TCSSTokenType::ctNumber:
      SetValue(t->AsFloat());
      FMUnit = muPX;
      break;
    case TCSSTokenType::ctPercentage:
      SetValue(t->AsFloat());
      FMUnit = muPercent;
      break;
    case TCSSTokenType::ctDimension:
      SetValue(t->AsFloat());
      FMUnit = t->MUnit;
      break;
    case TCSSTokenType::ctFunction:
      Flags.clear();
      if (IsMathName(t->Name)) {
        // The whole token array is referenced, not copied, so it must outlive the conversions of
        // this measure. Any other function leaves the flags empty, and the measure is auto.
        Calc = Seq.FPTokens;
        Flags.include(mfNotAuto);
      }
      break;
    default:
      break;
  }
}

namespace {

// Evaluates calc(), min(), max() and clamp() over a token array: operands are
// converted against the measure's style and parent, var() references through
// the style.
class TMathEvaluator {
 public:
  TMathEvaluator(const TCSSTokens& ATokens, TBaseElementStyle* AStyle, const float* AParent)
      : T(ATokens), Style(AStyle), Parent(AParent) {}

  // The function at At (its "(" follows); End receives the index of its ")".
  float Function(size_t At, size_t& End) const {
    // Splits the arguments at commas outside nested brackets and evaluates each one on its own.
    // With a parent of 400, clamp(10px, 50%, 300px) yields 10, 200 and 300, and max(10, min(200,
    // 300)) gives 200. When the lower bound exceeds the upper one, the lower wins. A clamp() with
    // fewer than three arguments gives its first, and no arguments at all give 0.
    End = CSSGroupEnd(T, At);
    std::vector<float> args;
    size_t from = At + 2;
    int32_t depth = 0;
    for (size_t i = At + 2; i <= End && i < T.size(); ++i) {
      const String& n = T[i].Name;
      // A quoted "(" or ")" is text and must not change the nesting depth.
      const bool str = T[i].CType == TCSSTokenType::ctString;
      if (!str && n == u"(") ++depth;
      if (!str && n == u")") {
        if (depth == 0) {
          args.push_back(Expression(from, i));
          break;
        }
        --depth;
      }
      if (depth == 0 && T[i].CType == TCSSTokenType::ctComma) {
        args.push_back(Expression(from, i));
        from = i + 1;
      }
    }
    // An array that ends before the ")" (an unclosed group) still counts its last argument.
    if (End + 1 >= T.size() && (End >= T.size() || T[End].Name != u")") && from < T.size())
      args.push_back(Expression(from, T.size()));
    if (args.empty()) return 0;
    const String& name = T[At].Name;
    if (SameTextAscii(name, u"min")) return *std::min_element(args.begin(), args.end());
    if (SameTextAscii(name, u"max")) return *std::max_element(args.begin(), args.end());
    if (SameTextAscii(name, u"clamp") && args.size() >= 3)
      return std::max(args[0], std::min(args[1], args[2]));
    return args[0];
  }

 private:
  const TCSSTokens& T;
  TBaseElementStyle* Style;
  const float* Parent;

  // The shunting-yard machine over [From, To).
  float Expression(size_t From, size_t To) const {
    // Stands for a minus found where an operand is expected, so that it can share the operator
    // stack with the binary minus and still be told apart.
    constexpr Char kUnaryMinus = u'~';
    // A smaller number binds tighter. The closing bracket ranks last so that it makes every
    // operator back to its opening bracket run.
    auto prec = [](Char c) {
      switch (c) {
        case u'(':
          return -1;
        case kUnaryMinus:
          return 0;
        case u'*':
        case u'/':
          return 1;
        case u')':
          return 3;
        default:
          return 2;
      }
    };
    std::vector<Char> ops;
    std::vector<float> vals;
    auto apply = [&](Char op) {
      switch (op) {
        case u'+':
        case u'-':
        case u'*':
        case u'/': {
          // An operator short of operands is skipped, so a malformed expression still yields a
          // number.
          if (vals.size() < 2) return;
          const float b = vals.back();
          // Division by zero drops the divisor and keeps the dividend: 6px / 0 gives 6.
          if (op == u'/' && b == 0) {
            vals.pop_back();
            return;
          }
          vals.pop_back();
          float& a = vals.back();
          a = op == u'+' ? a + b : op == u'-' ? a - b : op == u'*' ? a * b : a / b;
          return;
        }
        case kUnaryMinus:
          if (!vals.empty()) vals.back() = -vals.back();
          return;
        default:
          return;
      }
    };
    TMeasure operand;
    operand.Style = Style;
    operand.Parent = Parent;
    bool expectOperand = true;
    for (size_t i = From; i < To && i < T.size(); ++i) {
      const TCSSToken& t = T[i];
      if (t.CType == TCSSTokenType::ctSpace) continue;
      Char c = 0;
      if (t.Name.size() == 1 &&
          (t.Name[0] == u'+' || t.Name[0] == u'-' || t.Name[0] == u'*' || t.Name[0] == u'/' ||
           t.Name[0] == u'(' || t.Name[0] == u')') &&
          t.CType != TCSSTokenType::ctString)
        c = t.Name[0];
      if (c) {
        // Runs the waiting operators that bind at least as tightly as the new one. In 10px + 2 *
        // 3px the "+" waits while "*" is pushed, giving 6 and then 16. In 10px - 4px - 3px the
        // equal rank runs the first minus at once, giving 3 and not 9. An opening bracket stops
        // the loop for everything except its closing one, which removes it.
        while (!ops.empty() && prec(ops.back()) <= prec(c) && !(c != u')' && ops.back() == u'(')) {
          const Char top = ops.back();
          ops.pop_back();
          if (top == u'(') break;
          apply(top);
        }
        if (c == u')') {
          expectOperand = false;
        } else {
          ops.push_back(c == u'-' && expectOperand ? kUnaryMinus : c);
          expectOperand = true;
        }
        continue;
      }
      expectOperand = false;
      if (t.CType == TCSSTokenType::ctFunction && IsMathName(t.Name)) {
        size_t end = i;
        vals.push_back(Function(i, end));
        // Continues after the function's closing bracket, whose tokens the nested call has already
        // consumed.
        i = end;
        continue;
      }
      // A var() reference, to its matching ")", is one operand: the length the
      // variable (or the fallback) holds.
      if (t.CType == TCSSTokenType::ctFunction && SameTextAscii(t.Name, u"var")) {
        const size_t end = CSSGroupEnd(T, i);
        TCSSTokens reference(T.begin() + std::ptrdiff_t(i),
                             T.begin() + std::ptrdiff_t(std::min(end + 1, T.size())));
        TCSSTokenSequence seq(&reference);
        if (Style) Style->ResolveVariable(seq);
        float v = 0;
        // The sequence starts on the local copy of the reference. If it still points there,
        // nothing was resolved and the operand counts as 0. Otherwise the tokens found are decoded
        // like any value, so a variable that itself holds a calc() is worked out too.
        if (seq.T && seq.FPTokens != &reference) {
          TMeasure m;
          m.Style = Style;
          m.Parent = Parent;
          m.Decode(seq);
          v = m.ToPixels();
        }
        vals.push_back(v);
        i = end;
        continue;
      }
      TCSSTokens one{t};
      TCSSTokenSequence seq(&one);
      // The operand is shared by all passes, and Decode keeps the old number for an unknown
      // identifier. Clearing it makes such a name count as 0 instead of repeating the operand
      // before it. Bare numbers decode as px and so pass through unchanged as factors.
      operand.FValue = 0;
      operand.FMUnit = muPX;
      operand.Decode(seq);
      operand.Calc = nullptr;
      vals.push_back(operand.ToPixels());
    }
    while (!ops.empty()) {
      if (ops.back() != u'(') apply(ops.back());
      ops.pop_back();
    }
    return vals.empty() ? 0 : vals.back();
  }
};

}  // namespace

bool TMeasure::IsMathFunction(StringView Name) {
  return IsMathName(Name);
}

float TMeasure::DecodeCalc() const {
  if (!Calc || Calc->empty()) return 0;
  const TCSSTokens& tokens = *Calc;
  size_t end = 0;
  TMathEvaluator math(tokens, Style, Parent);
  // Only a leading math function is evaluated; tokens after its closing bracket have no effect.
  if (tokens[0].CType == TCSSTokenType::ctFunction && IsMathName(tokens[0].Name))
    return math.Function(0, end);
  return 0;
}

float TMeasure::ToPixels() const {
  if (GetAuto()) return 0;
  // The zero flag describes FValue, which says nothing about the result when a calc() is set.
  if (Flags.contains(mfZero) && !Calc) return 0;
  float v = FValue;
  TMeasureUnit u = FMUnit;
  if (Calc) {
    v = DecodeCalc();
    u = muPX;
  }
  switch (u) {
    case muPX:
    case muIN:
    case muMM:
    case muPt:
    case muCM:
    case muPC:
    case muEX:
      return AbsolutePixels(u, v);
    case muPercent:
      // 25% of a parent length of 400 is 100; with no parent a percentage is 0.
      return Parent ? *Parent * v / 100 : 0;
    case muEM:
      return Style ? v * Style->IntFontSize : 0;
    case muREM:
      return v * RootFontSizePx(Style, false);
    case muCH:
      return Style ? v * ZeroAdvancePerEm(Style) * Style->IntFontSize : 0;
    case muVW:
      return v * ViewportSize(Style, true) / 100;
    case muVH:
      return v * ViewportSize(Style, false) / 100;
    default:
      // A bare number is a factor of the parent length, 1.5 of 20 being 30, and stands for itself
      // when there is no parent. Times and angles take this path as well.
      return Parent ? *Parent * v : v;
  }
}

int32_t TMeasure::ToPixelsRounded() const {
  if (GetAuto()) return 0;
  if (Flags.contains(mfZero) && !Calc) return 0;
  float v = FValue;
  TMeasureUnit u = FMUnit;
  if (Calc) {
    v = DecodeCalc();
    u = muPX;
  }
  const float zoom = Style ? Style->Zoom : 1;
  // Zoom enters before the rounding, so 1.3px at zoom 2 gives 3, where rounding first would give
  // 2. Percentages, times, angles and bare numbers are not scaled. The default case is left with
  // the absolute units and ex, for which UnitFactor has a nonzero factor.
  if (zoom != 1) {
    switch (u) {
      case muPercent:
        return RoundHalfAwayInt32((Parent ? *Parent * v / 100 : 0));
      case muMS:
      case muS:
      case muDeg:
      case muNone:
        return RoundHalfAwayInt32((v));
      case muEM:
        return RoundHalfAwayInt32((zoom * v * (Style ? Style->IntFontSize : 0)));
      case muREM:
        return RoundHalfAwayInt32((zoom * v * RootFontSizePx(Style, true)));
      case muCH:
        return RoundHalfAwayInt32(
            (zoom * v * (Style ? ZeroAdvancePerEm(Style) * Style->IntFontSize : 0)));
      case muVW:
        return RoundHalfAwayInt32((zoom * v * ViewportSize(Style, true) / 100));
      case muVH:
        return RoundHalfAwayInt32((zoom * v * ViewportSize(Style, false) / 100));
      default:
        return RoundHalfAwayInt32((double(zoom) * v * UnitFactor(u)));
    }
  }
  switch (u) {
    case muEM:
      return RoundHalfEvenInt32((Style ? v * Style->IntFontSize : 0));
    case muREM:
      return RoundHalfAwayInt32((v * RootFontSizePx(Style, true)));
    default: {
      // Converts through a copy, since the measure itself must stay unchanged. The copy holds the
      // evaluated number and unit with Calc removed, so an expression is not evaluated a second
      // time, and without mfZero, which would cut ToPixels short.
      TMeasure m = *this;
      m.FValue = v;
      m.FMUnit = u;
      m.Calc = nullptr;
      m.Flags.exclude(mfZero);
      return RoundHalfAwayInt32((m.ToPixels()));
    }
  }
}

String TMeasure::AsString() const {
  if (GetAuto()) return u"auto";
  if (Flags.contains(mfZero)) return u"0";
  char buf[64];
  // Even the largest float, with 39 digits before the point, fits the buffer with its sign and
  // three decimals.
  std::snprintf(buf, sizeof buf, "%.3f", double(FValue));
  std::string s = buf;
  // Trims 1.500 to "1.5" and 2.000 to "2". Infinity and NaN print without a point and are left
  // whole.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // Small negatives round to "-0.000" and are trimmed to "-0", which is written as plain "0".
  if (s == "-0") s = "0";
  static constexpr const char* kSuffix[] = {"px", "%", "in",  "mm", "pt", "cm",  "em", "ex", "pc",
                                            "ms", "s", "rem", "vw", "vh", "deg", "ch", ""};
  // The table is indexed by the unit's enum value, so its order must follow TMeasureUnit; a new
  // unit needs its suffix at the same place.
  s += kSuffix[size_t(FMUnit)];
  return AsciiToString(s);
}

}  // namespace ht
