// THTMLTokenizer: HTML/XML text to tokens.
#include <algorithm>
#include <array>

#include "core/html/entities.h"
#include "core/html/html_parser.h"
#include "core/html/html_tags.h"

namespace ht {

namespace {

using TT = THTMLTokenType;

// Limits of the expansion of a document's own entities: references nested this
// deep, and characters produced by all expansions of one document together (this
// base and so many per character of the document).
constexpr int32_t kMaxEntityDepth = 32;
constexpr int64_t kMaxExpandedBase = int64_t(1) << 20;
constexpr int64_t kMaxExpandedPerChar = 8;
// Characters of a reference's name looked up among the declared entities.
constexpr int32_t kMaxEntityName = 256;

// The ";" that ends the reference whose "&" is at Amp, looked for among the next
// kMaxEntityName characters only (so that a text of many "&" is read in one pass);
// npos when there is none.
size_t ReferenceEnd(StringView Text, size_t Amp) {
  const size_t stop = std::min(Text.size(), Amp + 1 + size_t(kMaxEntityName));
  for (size_t i = Amp + 1; i < stop; ++i)
    if (Text[i] == u';') return i;
  return StringView::npos;
}

// The five entities of XML itself keep their meaning: a document may declare them
// only as themselves, and the writers escape with them.
bool IsPredefinedEntity(StringView Name) {
  return Name == u"lt" || Name == u"gt" || Name == u"amp" || Name == u"quot" || Name == u"apos";
}

inline int DecimalDigit(Char c) {
  return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// Classes of characters below 256 inside a tag.
enum : uint8_t { ccOther, ccIdent, ccSpace, ccQuote, ccLess, ccGreater, ccSlash, ccEq };

constexpr std::array<uint8_t, 256> MakeInTagClasses() {
  std::array<uint8_t, 256> t{};
  for (char16_t c : u"#%-.:@_") t[c] = ccIdent;
  for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = ccIdent;
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = ccIdent;
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = ccIdent;
  t[0] = ccOther;  // the terminator of the literal above
  t['\t'] = t['\n'] = t['\r'] = t[' '] = ccSpace;
  t['"'] = t['\''] = ccQuote;
  t['<'] = ccLess;
  t['>'] = ccGreater;
  t['/'] = ccSlash;
  t['='] = ccEq;
  return t;
}
constexpr std::array<uint8_t, 256> kInTag = MakeInTagClasses();

// A character after "<" that begins a tag.
inline bool BeginsTag(Char c) {
  return c >= 128 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
         c == u'.' || c == u'/' || c == u':' || c == u'_';
}

// True when the text at q begins with the ASCII literal Lit. The text ends with a
// NUL character, which matches no character of a literal, so the comparison never
// reads past the end.
inline bool MatchAt(const Char* q, const char* Lit) {
  for (; *Lit; ++Lit, ++q)
    if (*q != Char(uint8_t(*Lit))) return false;
  return true;
}

// As MatchAt with A-Z of the text folded to lower case; Lit is lower case.
inline bool MatchAtNoCase(const Char* q, const char* Lit) {
  for (; *Lit; ++Lit, ++q)
    if (AsciiLowerChar(*q) != Char(uint8_t(*Lit))) return false;
  return true;
}

// The first "<" or "&" in [q, end), or end.
inline const Char* ScanText(const Char* q, const Char* end) {
  while (q < end) {
    const Char c = *q;
    if (c == u'<' || c == u'&') break;
    ++q;
  }
  return q;
}

// The first c or "&" in [q, end), or end.
inline const Char* ScanString(const Char* q, const Char* end, Char quote) {
  while (q < end && *q != quote && *q != u'&') ++q;
  return q;
}

// Start of the first "</Name>" (Name lower case, text compared ignoring case) in
// [q, end), or end.
const Char* FindRawEnd(const Char* q, const Char* end, const char* Name, size_t Len) {
  for (; q < end; ++q)
    if (*q == u'<' && q[1] == u'/' && MatchAtNoCase(q + 2, Name) && q[2 + Len] == u'>') return q;
  return end;
}

void AppendCode(String& Out, uint32_t Code) {
  if (Code > 0x10FFFF) {
    Out.append(2, u' ');
  } else if (Code >= 0xD800 && Code <= 0xDFFF) {
    // A reference to half a surrogate pair is no character (as in HTML readers).
    Out.push_back(u'\uFFFD');
  } else if (Code > 0xFFFF) {
    Out.push_back(Char(((Code - 0x10000) >> 10) + 0xD800));
    Out.push_back(Char((Code & 0x3FF) + 0xDC00));
  } else {
    Out.push_back(Char(Code));
  }
}

// Style bodies lose the comment markers that hid them from old browsers: each
// "<!--" is removed together with the first "-->" after it.
String StripStyleComments(const Char* q, const Char* end) {
  String out;
  out.reserve(size_t(end - q));
  int64_t open = 0;  // removed "<!--" still waiting for their "-->"
  while (q < end) {
    out.push_back(*q++);
    const size_t n = out.size();
    if (n >= 4 && out[n - 4] == u'<' && out[n - 3] == u'!' && out[n - 2] == u'-' &&
        out[n - 1] == u'-') {
      out.erase(n - 4);
      ++open;
    } else if (open > 0 && n >= 3 && out[n - 3] == u'-' && out[n - 2] == u'-' &&
               out[n - 1] == u'>') {
      out.erase(n - 3);
      --open;
    }
  }
  return out;
}

}  // namespace

// =================================================================================
// Tag dictionary

const THtName& THtTagDictionary::Intern(const Char* P, int32_t Len) {
  const StringView key(P, size_t(Len));
  const uint32_t hash = CalcStrHash(key);
  int32_t slot = dict_.FindSlot(hash, key);
  if (slot >= 0) return dict_.Slots().Items()[slot].Value->Name;
  auto rec = std::make_unique<THtTagRec>();
  if (const THtName* known = htmltags::KnownName(P, Len))
    rec->Name = *known;
  else
    rec->Name = THtName(key);
  THtTagRec* raw = rec.get();
  dict_.AddHashed(hash, raw->Name.Text(), std::move(rec));
  return raw->Name;
}

const THtName& THtTagDictionary::InternLower(const Char* P, int32_t Len) {
  Char buf[64];
  if (Len <= int32_t(std::size(buf))) {
    for (int32_t i = 0; i < Len; ++i) buf[i] = AsciiLowerChar(P[i]);
    return Intern(buf, Len);
  }
  const String lower = AsciiLower(StringView(P, size_t(Len)));
  return Intern(lower.data(), int32_t(lower.size()));
}

// =================================================================================
// Tokenizer

THTMLTokenizer::THTMLTokenizer(String Text, bool AXMLMode)
    : Parser(std::move(Text)), CaseSensitive(AXMLMode), XMLMode(AXMLMode) {
  while (Parser.p < Parser.pend && *Parser.p <= 32) ++Parser.p;
}

bool THTMLTokenizer::NextToken(bool AllowString) {
  TStringParser& P = Parser;
  if (P.p >= P.pend) {
    Eof = true;
    return false;
  }
  StartPos = int32_t(P.p - P.s.data());
  const TT prev = TokenType;
  TokenName = nullptr;

  if (prev == TT::htTagEnd && *P.p != u'<') {
    ReadText();
  } else {
    if (InTag && !AllowString) {
      while (P.p < P.pend && (*P.p == u'"' || *P.p == u'\'')) ++P.p;
      if (P.p >= P.pend) {
        Eof = true;
        return false;
      }
    }
    const Char c = *P.p;
    const uint8_t cls =
        InTag ? (c < 256 ? kInTag[c] : uint8_t(ccOther)) : uint8_t(c == u'<' ? ccLess : ccOther);
    switch (cls) {
      case ccOther:
        // A control character (other than the blanks) cannot begin a name in XML,
        // and no writer could write such a name back.
        if (InTag && XMLMode && c < 32)
          throw EHtmlParserException(u"Invalid character #" + IntToStr(int32_t(c)) +
                                     u" in tag. Line " + IntToStr(P.Line()) + u" position " +
                                     IntToStr(P.Pos()));
        if (InTag)
          ReadIdent();
        else
          ReadText();
        break;
      case ccIdent:
        if (prev == TT::htTagStart)
          ReadTagName();
        else
          ReadIdent();
        break;
      case ccSpace: {
        TokenType = TT::htSpace;
        const Char* s = P.p++;
        while (P.p < P.pend && *P.p <= 32) ++P.p;
        // Only the XML mode's error message reads the text of a blank run.
        if (XMLMode && P.p - s > 1) Token.assign(s, P.p);
        EndPos = int32_t(P.p - P.s.data());
        return P.p < P.pend;
      }
      case ccQuote:
        ReadString();
        break;
      case ccLess: {
        const Char n = P.p[1];  // the terminating NUL at the end
        if (n == u'!') {
          // "<!-x" is no comment but a declaration, as in HTML readers.
          if (P.p[2] == u'-' && P.p[3] == u'-')
            ReadComment();
          else if (MatchAt(P.p + 2, "[CDATA"))
            ReadCData();
          else
            ReadDeclaration();
        } else if (n == u'?') {
          ReadDirective();
        } else if (!BeginsTag(n)) {
          if (XMLMode)
            throw EHtmlParserException(u"Invalid tag name " + String(1, n) + u". Line " +
                                       IntToStr(P.Line()) + u" position " + IntToStr(P.Pos()));
          ++P.p;
          ReadText();
          Token.insert(Token.begin(), u'<');
        } else {
          TokenType = TT::htTagStart;
          ++P.p;
          InTag = true;
          FTagSeen = true;
        }
        break;
      }
      case ccGreater:
        TokenType = TT::htTagEnd;
        ++P.p;
        InTag = false;
        if (!XMLMode && LastTag) {
          if (SameTextAscii(LastTag->Text(), u"script"))
            ReadScript();
          else if (SameTextAscii(LastTag->Text(), u"style"))
            ReadStyle();
        }
        break;
      case ccSlash:
        TokenType = TT::htTagClose;
        ++P.p;
        LastTag = nullptr;
        break;
      case ccEq:
        TokenType = TT::htEq;
        ++P.p;
        break;
    }
  }
  EndPos = int32_t(P.p - P.s.data());
  return true;
}

void THTMLTokenizer::ReadTagName() {
  TStringParser& P = Parser;
  const Char* s = P.p++;
  bool capitals = *s >= u'A' && *s <= u'Z';
  while (P.p < P.pend) {
    const Char c = *P.p;
    if (c >= u'A') {
      capitals = capitals || c <= u'Z';
    } else if (!(kInTag[c] == ccIdent || (c == u'/' && P.p[1] != u'>'))) {
      break;
    }
    ++P.p;
  }
  const int32_t len = int32_t(P.p - s);
  const THtName& name = (CaseSensitive || !capitals) ? TagDictionary->Intern(s, len)
                                                     : TagDictionary->InternLower(s, len);
  TokenName = &name;
  LastTag = &name;
  Token = name.Text();
  TokenType = TT::htIdent;
}

void THTMLTokenizer::ReadIdent() {
  TStringParser& P = Parser;
  const Char* s = P.p++;
  while (P.p < P.pend) {
    const Char c = *P.p;
    if (c >= 256 || (c != 0 && kInTag[c] <= ccIdent) || (c == u'/' && P.p[1] != u'>'))
      ++P.p;
    else
      break;
  }
  Token.assign(s, P.p);
  TokenType = TT::htIdent;
}

Char* NormaliseXMLBlanks(Char* From, Char* To, bool Attribute) noexcept {
  Char* d = From;
  for (Char* s = From; s < To; ++s) {
    Char c = *s;
    if (c == u'\r') {
      if (s + 1 < To && s[1] == u'\n') ++s;
      c = Attribute ? u' ' : u'\n';
    } else if (Attribute && (c == u'\n' || c == u'\t')) {
      c = u' ';
    }
    *d++ = c;
  }
  return d;
}

// Appends [From, To) to Out, in XML mode as XML 1.0 reads raw characters.
void THTMLTokenizer::AppendRaw(String& Out, const Char* From, const Char* To, bool Attribute) {
  const size_t at = Out.size();
  Out.append(From, To);
  if (!XMLMode) return;
  Char* const b = Out.data() + at;
  Char* const e = Out.data() + Out.size();
  // Most runs hold nothing to change.
  if (std::find_if(b, e, [Attribute](Char c) {
        return c == u'\r' || (Attribute && (c == u'\n' || c == u'\t'));
      }) == e)
    return;
  Out.resize(size_t(NormaliseXMLBlanks(b, e, Attribute) - Out.data()));
}

void THTMLTokenizer::ReadText() {
  TStringParser& P = Parser;
  Token.clear();
  const Char* q = P.p;
  for (;;) {
    const Char* r = ScanText(q, P.pend);
    AppendRaw(Token, q, r, false);
    P.p = r;
    if (r >= P.pend || *r == u'<') break;
    ++P.p;  // the "&"
    ReadEntity(Token);
    q = P.p;
  }
  TokenType = TT::htString;
}

void THTMLTokenizer::ReadString() {
  TStringParser& P = Parser;
  const Char quote = *P.p++;
  Token.clear();
  const Char* q = P.p;
  for (;;) {
    const Char* r = ScanString(q, P.pend, quote);
    AppendRaw(Token, q, r, true);
    P.p = r;
    if (r >= P.pend) break;
    ++P.p;
    if (*r == quote) break;
    ReadEntity(Token);
    q = P.p;
  }
  TokenType = TT::htString;
}

void THTMLTokenizer::ReadEntity(String& Out) {
  TStringParser& P = Parser;
  const Char* q = P.p;  // after the "&"
  // Entities the document declares come first (they may take the name of an HTML
  // one).
  if (!FEntities.empty()) {
    int32_t n = 0;
    while (n < kMaxEntityName && q + n < P.pend && q[n] > u' ' && q[n] != u';' && q[n] != u'&' &&
           q[n] != u'<')
      ++n;
    if (n > 0 && q + n < P.pend && q[n] == u';') {
      const auto it = FEntities.find(String(q, size_t(n)));
      if (it != FEntities.end()) {
        P.p = q + n + 1;
        const size_t before = Out.size();
        const int64_t limit = kMaxExpandedBase + kMaxExpandedPerChar * int64_t(P.s.size());
        FExpandStop = before + size_t(std::max<int64_t>(0, limit - FExpanded));
        ExpandEntity(it->first, Out, 1);
        FExpanded += int64_t(Out.size() - before);
        return;
      }
    }
  }
  // Fast forms. The text ends with a NUL, so looking at the next characters one
  // after another stops at the end.
  if (q[0] == u'l' && q[1] == u't' && q[2] == u';') {
    P.p += 3;
    Out.push_back(u'<');
    return;
  }
  if (q[0] == u'g' && q[1] == u't' && q[2] == u';') {
    P.p += 3;
    Out.push_back(u'>');
    return;
  }
  // These three are also read without their ";", as HTML's legacy forms: the name
  // alone is taken then, and what follows it stays text.
  if (q[0] == u'q' && q[1] == u'u' && q[2] == u'o' && q[3] == u't') {
    P.Skip(q[4] == u';' ? 5 : 4);
    Out.push_back(u'"');
    return;
  }
  if (q[0] == u'a' && q[1] == u'm' && q[2] == u'p') {
    P.Skip(q[3] == u';' ? 4 : 3);
    Out.push_back(u'&');
    return;
  }
  if (q[0] == u'n' && q[1] == u'b' && q[2] == u's' && q[3] == u'p') {
    P.Skip(q[4] == u';' ? 5 : 4);
    Out.push_back(u'\u00A0');
    return;
  }
  // The reference runs to the first NUL, ";" or space, at most 25 characters with
  // its ";".
  int32_t n = 0;
  while (n < 25 && q + n < P.pend && q[n] != 0 && q[n] != u';' && q[n] != u' ') ++n;
  const bool semicolon = n < 25 && q + n < P.pend && q[n] == u';';
  if (!semicolon && q[0] != u'#') {
    Out.push_back(u'&');
    return;
  }
  if (q[0] == u'#') {
    ++P.p;
    int64_t code;
    if (*P.p == u'x' || *P.p == u'X') {
      ++P.p;
      code = P.ReadHex();
    } else {
      code = P.ReadInt();
    }
    if (semicolon) P.p = q + n + 1;
    AppendCode(Out, uint32_t(code));
    return;
  }
  const char32_t code = EntityDictionary().FindEntity(q, n);
  if (code == 0) {
    Out.push_back(u'&');
    return;
  }
  P.p = q + n + 1;
  AppendCode(Out, uint32_t(code));
}

void THTMLTokenizer::ReadComment() {
  TStringParser& P = Parser;
  P.Skip(4);
  const Char* start = P.p;
  const Char* begin = P.s.data();
  const Char* q = start;
  // The closing "--" may overlap the opening "<!--", as in "<!-->".
  while (q < P.pend && !(*q == u'>' && q - begin >= 2 && q[-1] == u'-' && q[-2] == u'-')) ++q;
  ptrdiff_t len = q - start;
  if (q < P.pend) {
    len -= 2;  // the "--" of "-->"
  } else {
    // A comment the data ends inside keeps all it holds but a started "--".
    for (int i = 0; i < 2 && len > 0 && start[len - 1] == u'-'; ++i) --len;
  }
  Token.assign(start, len > 0 ? size_t(len) : 0);
  P.p = q < P.pend ? q + 1 : q;
  TokenType = TT::htComment;
}

void THTMLTokenizer::ReadCData() {
  TStringParser& P = Parser;
  P.Skip(9);
  const Char* start = P.p;
  const Char* q = start;
  while (q < P.pend && !(q[0] == u']' && q[1] == u']' && q[2] == u'>')) ++q;
  Token.clear();
  AppendRaw(Token, start, q, false);
  P.p = q < P.pend ? q + 3 : q;
  TokenType = TT::htCData;
}

void THTMLTokenizer::ReadDeclaration() {
  TStringParser& P = Parser;
  P.Skip(2);
  const Char* start = P.p;
  // A document type declaration counts before the first tag only; later it is an
  // ordinary declaration, read to the first ">".
  const Char* q = XMLMode && !FTagSeen && MatchAt(start, "DOCTYPE") ? ReadDoctype(start) : start;
  while (q < P.pend && *q != u'>') ++q;
  if (q > start) {
    Token.assign(start, q);
    TokenType = TT::htCustom;
  } else {
    // An empty declaration ("<!>") is no item; it must not make the parser see the
    // previous token again.
    TokenType = TT::htUnknown;
  }
  P.p = q < P.pend ? q + 1 : q;
}

const Char* THTMLTokenizer::ReadDoctype(const Char* Start) {
  const Char* end = Parser.pend;
  const Char* q = Start;
  const auto blank = [&] {
    while (q < end && *q <= u' ') ++q;
  };
  // Past a quoted literal at q; returns its text.
  const auto literal = [&] {
    const Char quote = *q++;
    const Char* s = q;
    while (q < end && *q != quote) ++q;
    const StringView text(s, size_t(q - s));
    if (q < end) ++q;
    return text;
  };
  // Past the ">" that ends a markup declaration, quoted literals passed whole.
  const auto skipDecl = [&] {
    while (q < end && *q != u'>') {
      if (*q == u'"' || *q == u'\'')
        literal();
      else
        ++q;
    }
    if (q < end) ++q;
  };
  while (q < end && *q != u'>') {
    if (*q == u'"' || *q == u'\'') {
      literal();
      continue;
    }
    if (*q != u'[') {
      ++q;
      continue;
    }
    // The internal subset.
    ++q;
    while (q < end && *q != u']') {
      if (MatchAt(q, "<!--")) {
        q += 4;
        while (q < end && !MatchAt(q, "-->")) ++q;
        q = q < end ? q + 3 : q;
      } else if (MatchAt(q, "<?")) {
        while (q < end && !MatchAt(q, "?>")) ++q;
        q = q < end ? q + 2 : q;
      } else if (MatchAt(q, "<!ENTITY") && q[8] <= u' ' && q + 8 < end) {
        q += 8;
        blank();
        const bool parameter = q < end && *q == u'%';
        if (parameter) {
          ++q;
          blank();
        }
        const Char* n = q;
        while (q<end&& * q> u' ' && *q != u'"' && *q != u'\'' && *q != u'>') ++q;
        const String name(n, size_t(q - n));
        blank();
        if (q < end && (*q == u'"' || *q == u'\'')) {
          const StringView value = literal();
          // The first declaration of a name binds it; a literal's character
          // references are replaced when it is declared, entity references when it
          // is used.
          if (!parameter && !name.empty() && !IsPredefinedEntity(name) &&
              !FEntities.contains(name)) {
            String text;
            text.reserve(value.size());
            for (size_t i = 0; i < value.size(); ++i) {
              const size_t semi = value[i] == u'&' ? ReferenceEnd(value, i) : StringView::npos;
              if (semi != StringView::npos && i + 2 < value.size() && value[i + 1] == u'#') {
                const bool hex = value[i + 2] == u'x';
                uint32_t code = 0;
                bool ok = semi > i + (hex ? 3 : 2);
                for (size_t k = i + (hex ? 3 : 2); ok && k < semi; ++k) {
                  const int d = hex ? HexDigitValue(value[k]) : DecimalDigit(value[k]);
                  ok = d >= 0;
                  code = std::min<uint32_t>(code * (hex ? 16 : 10) + uint32_t(std::max(d, 0)),
                                            0x110000);
                }
                if (ok) {
                  AppendCode(text, code);
                  i = semi;
                  continue;
                }
              }
              text += value[i];
            }
            FEntities.emplace(name, std::move(text));
          }
        }
        // External entities (SYSTEM, PUBLIC) are not read.
        skipDecl();
      } else if (MatchAt(q, "<!")) {
        skipDecl();
      } else if (*q == u'"' || *q == u'\'') {
        literal();
      } else {
        ++q;
      }
    }
    if (q < end) ++q;  // the "]"
  }
  return q;
}

void THTMLTokenizer::ExpandEntity(const String& Name, String& Out, int32_t Depth) {
  if (Depth > kMaxEntityDepth) EntityError(Name, "nests entities too deeply");
  for (const String* n : FExpanding)
    if (*n == Name) EntityError(Name, "refers to itself");
  FExpanding.push_back(&Name);
  const String& v = FEntities.find(Name)->second;
  size_t i = 0;
  while (i < v.size()) {
    const size_t amp = v.find(u'&', i);
    const size_t stop = amp == String::npos ? v.size() : amp;
    Out.append(v, i, stop - i);
    if (Out.size() > FExpandStop) EntityError(Name, "expands to too much text");
    if (amp == String::npos) break;
    const size_t semi = ReferenceEnd(v, amp);
    const StringView ref =
        semi == String::npos ? StringView() : StringView(v).substr(amp + 1, semi - amp - 1);
    i = amp + 1;
    if (ref.empty()) {
      Out += u'&';
      continue;
    }
    i = semi + 1;
    if (ref[0] == u'#') {
      const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
      uint32_t code = 0;
      for (size_t k = hex ? 2 : 1; k < ref.size(); ++k) {
        const int d = hex ? HexDigitValue(ref[k]) : DecimalDigit(ref[k]);
        if (d < 0) break;
        code = std::min<uint32_t>(code * (hex ? 16 : 10) + uint32_t(d), 0x110000);
      }
      AppendCode(Out, code);
    } else if (ref == u"lt") {
      Out += u'<';
    } else if (ref == u"gt") {
      Out += u'>';
    } else if (ref == u"amp") {
      Out += u'&';
    } else if (ref == u"quot") {
      Out += u'"';
    } else if (ref == u"apos") {
      Out += u'\'';
    } else if (const auto it = FEntities.find(String(ref)); it != FEntities.end()) {
      ExpandEntity(it->first, Out, Depth + 1);
    } else if (const char32_t code = EntityDictionary().FindEntity(ref)) {
      AppendCode(Out, uint32_t(code));
    } else {
      // An external or undeclared entity: its reference stays as written.
      Out += u'&';
      Out += ref;
      Out += u';';
    }
  }
  if (Out.size() > FExpandStop) EntityError(Name, "expands to too much text");
  FExpanding.pop_back();
}

void THTMLTokenizer::EntityError(const String& Name, const char* What) {
  // The reference in the document is named, not the one deep inside it.
  const String& name = FExpanding.empty() ? Name : *FExpanding.front();
  throw EHtmlParserException(u"Entity &" + name + u"; " + Utf8ToString(What) + u". Line " +
                             IntToStr(Parser.Line()) + u" position " + IntToStr(Parser.Pos()));
}

void THTMLTokenizer::ReadDirective() {
  TStringParser& P = Parser;
  P.Skip(2);
  const Char* start = P.p;
  const Char* q = start;
  while (q < P.pend && *q != 0 && *q != u'>' && !(q[0] == u'?' && q[1] == u'>')) ++q;
  Token.assign(start, q);
  if (q < P.pend && *q == u'?')
    P.p = q + 2;
  else if (q < P.pend && *q == u'>')
    P.p = q + 1;
  else
    P.p = q;
  TokenType = TT::htDirective;
}

void THTMLTokenizer::ReadScript() {
  TStringParser& P = Parser;
  const Char* start = P.p;
  const Char* end = FindRawEnd(start, P.pend, "script", 6);
  P.p = end;
  const Char* a = start;
  const Char* b = end;
  while (a < b && *a <= 32) ++a;
  while (b > a && b[-1] <= 32) --b;
  if (b - a >= 4 && MatchAt(a, "<!--")) {
    a += 4;
    b -= 3;
    if (b < a) b = a;
  }
  Token.assign(a, b);
  TokenType = TT::htScript;
}

void THTMLTokenizer::ReadStyle() {
  TStringParser& P = Parser;
  const Char* start = P.p;
  const Char* end = FindRawEnd(start, P.pend, "style", 5);
  P.p = end;
  Token = StripStyleComments(start, end);
  TokenType = TT::htStyle;
}

}  // namespace ht
