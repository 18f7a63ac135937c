#include "css/css_tokenizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/base/math.h"
#include "core/html/html_colors.h"

namespace ht {

namespace {

inline bool IsLetter(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool IsDigit(Char c) {
  return c >= u'0' && c <= u'9';
}
inline bool IsIdentChar(Char c) {
  return IsLetter(c) || IsDigit(c) || c == u'-' || c == u'_' || c == u'\\' || c >= 256;
}
inline Char Lower(Char c) {
  return AsciiLowerChar(c);
}

// The unit a dimension's letters name; muNone when none. `p` is at the first
// letter, `end` one past the text.
TMeasureUnit UnitOf(const Char* p, const Char* end) {
  const Char a = Lower(p[0]);
  const Char b = p + 1 < end ? Lower(p[1]) : 0;
  const Char c = p + 2 < end ? Lower(p[2]) : 0;
  const bool cEnds = !(IsLetter(c) || IsDigit(c));
  switch (a) {
    case u'c':
      if (b == u'm' && cEnds) return TMeasureUnit::muCM;
      if (b == u'h' && cEnds) return TMeasureUnit::muCH;
      break;
    case u'd':
      if (b == u'e' && c == u'g') return TMeasureUnit::muDeg;
      break;
    case u'e':
      if (b == u'm' && cEnds) return TMeasureUnit::muEM;
      if (b == u'x') return TMeasureUnit::muEX;
      break;
    case u'i':
      if (b == u'n' && cEnds) return TMeasureUnit::muIN;
      break;
    case u'm':
      if (b == u'm') return TMeasureUnit::muMM;
      if (b == u's') return TMeasureUnit::muMS;
      break;
    case u'p':
      if (b == u'c') return TMeasureUnit::muPC;
      if (b == u't') return TMeasureUnit::muPt;
      if (b == u'x') return TMeasureUnit::muPX;
      break;
    case u'r':
      if (b == u'e' && c == u'm') return TMeasureUnit::muREM;
      break;
    case u's':
      return TMeasureUnit::muS;
    case u'v':
      return b == u'w' ? TMeasureUnit::muVW : TMeasureUnit::muVH;
    default:
      break;
  }
  return TMeasureUnit::muNone;
}

// Degrees in one of the angle unit whose letters are at `p` ("turn", "rad",
// "grad"); 0 for any other unit. Angles in these units are read as degrees.
double DegreesPerUnit(const Char* p, const Char* end) {
  const Char* q = p;
  while (q < end && IsLetter(*q)) ++q;
  const auto is = [&](StringView Word) {
    if (size_t(q - p) != Word.size()) return false;
    for (size_t i = 0; i < Word.size(); ++i)
      if (Lower(p[i]) != Word[i]) return false;
    return true;
  };
  if (is(u"turn")) return 360;
  if (is(u"rad")) return 180 / 3.14159265358979323846;
  if (is(u"grad")) return 0.9;
  return 0;
}

double Clamp32(double x) {
  if (std::isnan(x)) return 0;
  return std::clamp(x, double(INT32_MIN), double(INT32_MAX));
}

}  // namespace

int32_t RoundHalfAwayInt32(double x) {
  return int32_t(RoundHalfAway(Clamp32(x)));
}
int32_t RoundHalfEvenInt32(double x) {
  return int32_t(RoundHalfEven(Clamp32(x)));
}

// ---------------------------------------------------------------------------
// Token sequence

size_t CSSGroupEnd(const TCSSTokens& T, size_t Open) noexcept {
  int32_t depth = 0;
  for (size_t i = Open + 1; i < T.size(); ++i) {
    if (T[i].CType == TCSSTokenType::ctString) continue;
    if (T[i].Name == u"(") ++depth;
    if (T[i].Name == u")" && --depth <= 0) return i;
  }
  return T.empty() ? 0 : T.size() - 1;
}

void TCSSTokenSequence::Init(TCSSTokens* PTokens) {
  FPTokens = PTokens;
  Index = 0;
  Count = PTokens ? int32_t(PTokens->size()) : 0;
  Eof = Count == 0;
  T = Eof ? nullptr : &(*PTokens)[0];
}

void TCSSTokenSequence::InitStore(std::shared_ptr<TCSSTokens> ATokens) {
  FOwnTokens = std::move(ATokens);
  Init(FOwnTokens.get());
}

bool TCSSTokenSequence::Next(int32_t Steps) {
  Index += Steps;
  if (Index >= 0 && Index < Count) {
    T = &(*FPTokens)[size_t(Index)];
    Eof = false;
    return true;
  }
  T = nullptr;
  Eof = true;
  return false;
}

bool TCSSTokenSequence::ReadColor(uint32_t& Color) {
  if (!T) return false;
  switch (T->CType) {
    case TCSSTokenType::ctIdent: {
      if (T->Color == 0 || T->Flags == 1) {
        if (T->Color == 0 && T->Name == u"inherit") return false;
        bool isSystem = false;
        const uint32_t c = HTMLColorToAlphaColorEx(T->Name, isSystem);
        T->Flags = isSystem ? 1 : 0;
        T->Color = c;
      }
      if (T->Color != 1) Color = T->Color;
      return true;
    }
    case TCSSTokenType::ctHash:
      if (T->Color == 0) return false;
      Color = T->Color;
      return true;
    case TCSSTokenType::ctNumber: {
      const uint32_t c = HTMLColorToAlphaColor(u"#" + T->Name);
      if (c != 1) Color = c;
      return false;
    }
    case TCSSTokenType::ctFunction: {
      if (T->Name.starts_with(u"var")) return true;
      if (!T->Name.starts_with(u"rgb")) return false;
      if (Count == 1) {
        Color = T->Color;
        return true;
      }
      uint32_t c = 0;
      int components = 0;
      bool explicitColor = false, alpha = false;
      while (Next() && T->CType != TCSSTokenType::ctClosePar) {
        switch (T->CType) {
          case TCSSTokenType::ctIdent:
          case TCSSTokenType::ctHash:
            c = T->Color;
            explicitColor = true;
            break;
          case TCSSTokenType::ctNumber: {
            const double v = T->AsFloat();
            if (components >= 3 || explicitColor) {
              c |= uint32_t(RoundHalfEvenInt32(v * 255)) << 24;
              alpha = true;
            } else {
              c = (c << 8) + (uint32_t(RoundHalfEvenInt32(v)) & 0xFF);
              ++components;
            }
            break;
          }
          case TCSSTokenType::ctPercentage: {
            const uint32_t v = uint32_t(RoundHalfEvenInt32(double(T->AsFloat()) * 255 / 100));
            if (components >= 3) {
              c |= v << 24;
              alpha = true;
            } else {
              c = (c << 8) + (v & 0xFF);
              ++components;
            }
            break;
          }
          default:
            break;
        }
      }
      if (components == 3 && !alpha) c |= 0xFF000000u;
      Color = c;
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Tokenizer

TCSSTokenizer::TCSSTokenizer(StringView Text, bool AParseNumbers)
    : ParseNumbers(AParseNumbers), Sc(Text) {
  while (Sc.p < Sc.pend && *Sc.p < 33) ++Sc.p;
}

// An escape after "\" (Sc.p on the character after the backslash). False when
// the text ends (the identifier or string ends there).
bool TCSSTokenizer::ReadEscape(String& out) {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  if (p >= end) return false;
  const Char c = *p;
  if (c == u' ' || c == u'"' || c == u'\\') {
    out += c;
    ++p;
    return true;
  }
  if (c == u'\r') {
    ++p;
    if (p < end && *p == u'\n') ++p;
    return true;
  }
  uint32_t cp = 0;
  int n = 0;
  while (n < 6 && p < end && HexDigitValue(*p) >= 0) {
    cp = cp * 16 + uint32_t(HexDigitValue(*p));
    ++p;
    ++n;
  }
  if (n == 0) {
    out += c;
    ++p;
    return true;
  }
  if (p < end && *p == u' ') ++p;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    out += Char(cp & 0xFFFF);
  else
    AppendCodePoint(out, cp);
  return true;
}

void TCSSTokenizer::ReadIdent(String& out) {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  while (p < end) {
    const Char* run = p;
    while (p < end && IsIdentChar(*p) && *p != u'\\') ++p;
    out.append(run, size_t(p - run));
    if (p < end && *p == u'\\') {
      ++p;
      if (!ReadEscape(out)) break;
      continue;
    }
    break;
  }
}

void TCSSTokenizer::ReadString(Char quote) {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  ++p;  // the opening quote
  Token.CType = TCSSTokenType::ctString;
  String& out = Token.Name;
  while (p < end) {
    const Char* run = p;
    while (p < end && *p != quote && *p != u'\r' && *p != u'\\') ++p;
    out.append(run, size_t(p - run));
    if (p >= end) break;
    if (*p == u'\\') {
      ++p;
      if (!ReadEscape(out)) break;
      continue;
    }
    ++p;  // the closing quote or the CR
    break;
  }
}

void TCSSTokenizer::ReadNumber() {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  const Char* start = p;
  Token.CType = TCSSTokenType::ctNumber;
  Token.MUnit = TMeasureUnit::muNone;
  if (ParseNumbers) {
    const double v = Sc.ReadNumEx();
    Token.SetAsFloat(std::fabs(v) < 1e38 ? float(v) : 0.0f);
  } else {
    while (p < end && (IsDigit(*p) || *p == u'+' || *p == u'-' || *p == u'.')) ++p;
  }
  if (p < end && *p == u'%') {
    Token.CType = TCSSTokenType::ctPercentage;
    Token.MUnit = TMeasureUnit::muPercent;
    ++p;
  } else if (p + 1 < end && p[1] == u'%') {
    Token.CType = TCSSTokenType::ctPercentage;
    Token.MUnit = TMeasureUnit::muPercent;
    p += 2;
  } else if (p < end && IsLetter(*p)) {
    const double degrees = DegreesPerUnit(p, end);
    const TMeasureUnit u = degrees > 0 ? TMeasureUnit::muDeg : UnitOf(p, end);
    if (degrees > 0 && ParseNumbers) Token.SetAsFloat(float(double(Token.AsFloat()) * degrees));
    if (u != TMeasureUnit::muNone) {
      Token.CType = TCSSTokenType::ctDimension;
      Token.MUnit = u;
      while (p < end && IsLetter(*p)) ++p;
    } else {
      Token.CType = TCSSTokenType::ctIdent;
      Token.Color = 0;
      while (p < end && HexDigitValue(*p) >= 0) ++p;
    }
  }
  Token.Name.assign(start, size_t(p - start));
}

void TCSSTokenizer::ReadComment() {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  p += 2;
  const Char* start = p;
  while (p < end && !(*p == u'*' && p + 1 < end && p[1] == u'/')) ++p;
  Token.CType = TCSSTokenType::ctComment;
  Token.Name.assign(start, size_t(p - start));
  if (p < end) p += 2;
}

// After "url" with Sc.p on the "(".
void TCSSTokenizer::ReadUrl() {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  ++p;
  while (p < end && *p < 33) ++p;
  Token.CType = TCSSTokenType::ctURI;
  Token.Color = 0;
  if (p < end && (*p == u'"' || *p == u'\'')) {
    const Char q = *p++;
    const Char* start = p;
    while (p < end && *p != q) ++p;
    Token.Name.assign(start, size_t(p - start));
    while (p < end && *p != u')') ++p;
    if (p < end) ++p;
  } else {
    const Char* start = p;
    while (p < end && *p != u')') ++p;
    Token.Name.assign(start, size_t(p - start));
    if (p < end) ++p;
  }
}

bool TCSSTokenizer::Next() {
  const Char*& p = Sc.p;
  const Char* end = Sc.pend;
  if (p >= end) {
    Eof = true;
    return false;
  }
  const Char* start = p;
  Token.StartPos = PosOf(p);
  Token.Name.clear();
  Token.Flags = 0;
  Token.MUnit = TMeasureUnit::muNone;
  bool result = true;
  const Char c = *p;
  auto single = [&](TCSSTokenType t) {
    Token.CType = t;
    Token.Name.assign(1, c);
    ++p;
  };
  switch (c) {
    case u'"':
    case u'\'':
      ReadString(c);
      break;
    case u'#':
      ++p;
      ReadIdent(Token.Name);
      Token.CType = Token.Name.empty() ? TCSSTokenType::ctSpace : TCSSTokenType::ctHash;
      Token.Color = 0;
      break;
    case u'(':
      single(TCSSTokenType::ctOpenPar);
      break;
    case u')':
      single(TCSSTokenType::ctClosePar);
      break;
    case u',':
      single(TCSSTokenType::ctComma);
      break;
    case u':':
      single(TCSSTokenType::ctColon);
      break;
    case u';':
      single(TCSSTokenType::ctSemicolon);
      break;
    case u'[':
      single(TCSSTokenType::ctOpenBr);
      break;
    case u']':
      single(TCSSTokenType::ctCloseBr);
      break;
    case u'{':
      single(TCSSTokenType::ctBlockStart);
      break;
    case u'}':
      single(TCSSTokenType::ctBlockEnd);
      break;
    case u'/':
      if (p + 1 < end && p[1] == u'*')
        ReadComment();
      else
        single(TCSSTokenType::ctSlash);
      break;
    case u'@':
      ++p;
      ReadIdent(Token.Name);
      if (Token.Name.empty()) {
        Token.CType = TCSSTokenType::ctSpace;
      } else {
        Token.CType = TCSSTokenType::ctAtKeyword;
        Token.Name.insert(Token.Name.begin(), u'@');
      }
      Token.Color = 0;
      break;
    default:
      if (c < 33) {
        while (p < end && *p < 33) ++p;
        Token.CType = TCSSTokenType::ctSpace;
        Token.Name.assign(start, size_t(p - start));
        result = p < end;
      } else if (IsDigit(c) || (c == u'.' && p + 1 < end && IsDigit(p[1])) ||
                 (c == u'-' && p + 1 < end && (IsDigit(p[1]) || p[1] == u'.'))) {
        ReadNumber();
      } else if (IsIdentChar(c)) {
        ReadIdent(Token.Name);
        Token.Color = 0;
        if (Token.Name.empty()) {
          Token.CType = TCSSTokenType::ctSpace;
        } else if (p < end && *p == u'(') {
          if (Token.Name.size() == 3 && SameTextAscii(Token.Name, u"url")) {
            ReadUrl();
          } else {
            Token.CType = TCSSTokenType::ctFunction;
            for (Char& ch : Token.Name) ch = Lower(ch);
          }
        } else {
          Token.CType = TCSSTokenType::ctIdent;
        }
      } else {
        single(TCSSTokenType::ctDelimiter);
      }
      break;
  }
  Token.EndPos = PosOf(p) - 1;
  if (p == start) {  // never stand still
    ++p;
    Token.EndPos = Token.StartPos;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Token text

namespace {

void AppendEscape(String& out, Char c) {
  out += u'\\';
  if (c == u' ' || c == u'"' || c == u'\\') {
    out += c;
    return;
  }
  // A hexadecimal escape ends with a space, so that a hexadecimal digit after it
  // cannot continue it.
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  if (c >= 16) out += kHex[(c >> 4) & 15];
  out += kHex[c & 15];
  out += u' ';
}

// Name with the characters escaped that end an identifier; with AtStart, also a
// first character that would begin a number instead.
String EscapeIdent(StringView Name, bool AtStart) {
  String out;
  out.reserve(Name.size());
  for (size_t i = 0; i < Name.size(); ++i) {
    const Char c = Name[i];
    bool raw = IsIdentChar(c) && c != u'\\';
    if (AtStart && i == 0)
      raw = raw && !IsDigit(c) && !(c == u'-' && Name.size() > 1 && IsDigit(Name[1]));
    if (raw)
      out += c;
    else
      AppendEscape(out, c);
  }
  return out;
}

// True when Text reads as exactly one token of type Type named Name.
bool ReadsAs(StringView Text, TCSSTokenType Type, StringView Name) {
  TCSSTokenizer t(Text, true);
  t.Next();
  if (t.Token.CType != Type || t.Token.Name != Name || t.Token.StartPos != 1) return false;
  t.Next();
  return t.Eof;
}

}  // namespace

String CSSIdentText(StringView Name) {
  if (!Name.empty() && ReadsAs(Name, TCSSTokenType::ctIdent, Name)) return String(Name);
  return EscapeIdent(Name, true);
}

String CSSClassText(StringView Name) {
  if (!Name.empty() && IsDigit(Name[0])) return EscapeIdent(Name, true);
  return CSSIdentText(Name);
}

String CSSTokenText(TCSSTokenType Type, StringView Name) {
  using TT = TCSSTokenType;
  const String n(Name);
  switch (Type) {
    case TT::ctIdent:
    case TT::ctFunction:
      return CSSIdentText(n);
    case TT::ctHash:
      return u"#" + EscapeIdent(n, false);
    case TT::ctAtKeyword:
      return n.starts_with(u'@') ? u"@" + EscapeIdent(StringView(n).substr(1), false) : n;
    case TT::ctString: {
      const Char q = n.find(u'\'') != String::npos && n.find(u'"') == String::npos ? u'"' : u'\'';
      String out(1, q);
      for (const Char c : n) {
        if (c == q || c == u'\\') out += u'\\';  // an escaped quote or backslash stands for itself
        if (c == u'\r')
          AppendEscape(out, c);  // a carriage return would end the string
        else
          out += c;
      }
      out += q;
      return out;
    }
    case TT::ctURI:
      // Quoted addresses take no escapes; an address holding both quotes is written
      // without quotes, which it can be unless it holds ")" or begins blank.
      if (n.find(u'\'') == String::npos) return u"url('" + n + u"')";
      if (n.find(u'"') == String::npos) return u"url(\"" + n + u"\")";
      if (n.find(u')') == String::npos && n[0] > u' ') return u"url(" + n + u")";
      return u"url('" + n + u"')";
    case TT::ctComment:
      return u"/*" + n + u"*/";
    case TT::ctSpace:
      for (const Char c : n)
        if (c >= 33) return u" ";
      return n.empty() ? String(u" ") : n;
    default:
      return n;
  }
}

String CSSTokensText(const TCSSTokens& Tokens) {
  using TT = TCSSTokenType;
  size_t a = 0, b = Tokens.size();
  while (a < b && Tokens[a].CType == TT::ctSpace) ++a;
  while (b > a && Tokens[b - 1].CType == TT::ctSpace) --b;
  String out;
  for (size_t i = a; i < b; ++i) {
    const TCSSToken& t = Tokens[i];
    String text = CSSTokenText(t);
    if (i > a) {
      // An escaped identifier could run on into what follows, and an identifier
      // directly followed by "(" reads as a function.
      const TCSSToken& prev = Tokens[i - 1];
      const bool word =
          prev.CType == TT::ctIdent || (prev.CType == TT::ctFunction && t.CType != TT::ctOpenPar);
      if (word && !text.empty() && (IsIdentChar(text[0]) || text[0] == u'(')) out += u' ';
    }
    out += text;
  }
  return out;
}

}  // namespace ht
