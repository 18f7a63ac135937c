// THtmlParser: tokens to items, and the encoding rules of HTML documents.
#include "core/html/html_parser.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/html/html_tags.h"
#include "core/html/parser_unit.h"
#include "core/io/files.h"

namespace ht {

namespace {

using TT = THTMLTokenType;

inline bool IsBlankItem(TT t) {
  return t == TT::htSpace || t == TT::htComment || t == TT::htDirective;
}

// The SVG attribute names with capitals, by the lower-case form a case-folding
// reader gives them (the HTML standard's adjustment of SVG attributes).
const std::unordered_map<StringView, StringView>& SvgAttributeNames() {
  static const std::unordered_map<StringView, StringView> m = [] {
    static constexpr StringView kNames[] = {
        u"attributeName",     u"attributeType",       u"baseFrequency",     u"baseProfile",
        u"calcMode",          u"clipPathUnits",       u"diffuseConstant",   u"edgeMode",
        u"filterUnits",       u"glyphRef",            u"gradientTransform", u"gradientUnits",
        u"kernelMatrix",      u"kernelUnitLength",    u"keyPoints",         u"keySplines",
        u"keyTimes",          u"lengthAdjust",        u"limitingConeAngle", u"markerHeight",
        u"markerUnits",       u"markerWidth",         u"maskContentUnits",  u"maskUnits",
        u"numOctaves",        u"pathLength",          u"patternContentUnits", u"patternTransform",
        u"patternUnits",      u"pointsAtX",           u"pointsAtY",         u"pointsAtZ",
        u"preserveAlpha",     u"preserveAspectRatio", u"primitiveUnits",    u"refX",
        u"refY",              u"repeatCount",         u"repeatDur",         u"requiredExtensions",
        u"requiredFeatures",  u"specularConstant",    u"specularExponent",  u"spreadMethod",
        u"startOffset",       u"stdDeviation",        u"stitchTiles",       u"surfaceScale",
        u"systemLanguage",    u"tableValues",         u"targetX",           u"targetY",
        u"textLength",        u"viewBox",             u"viewTarget",        u"xChannelSelector",
        u"yChannelSelector",  u"zoomAndPan"};
    static String lower[std::size(kNames)];
    std::unordered_map<StringView, StringView> r;
    for (size_t i = 0; i < std::size(kNames); ++i) {
      lower[i] = AsciiLower(kNames[i]);
      r.emplace(lower[i], kNames[i]);
    }
    return r;
  }();
  return m;
}

// Content and attribute values of Node's subtree: back to bytes through the ANSI
// code page, then decoded with Cp (CP_UTF8 for UTF-8). Names stay as they are.
void RedecodeSubtree(THtNode* Node, int32_t Cp) {
  auto redecode = [Cp](StringView s) -> String {
    if (s.empty()) return String();
    const std::string bytes = EncodeCodePage(s, 0);
    return Cp == CP_UTF8 ? Utf8ToString(bytes) : DecodeCodePage(bytes, Cp);
  };
  // Pre-order walk of the subtree without recursion.
  THtNode* n = Node;
  while (n) {
    if (!n->Content().empty()) n->SetContent(redecode(n->Content()));
    if (THtAttributes* a = n->Attributes())
      for (int32_t i = 0; i < a->Count(); ++i) a->SetValue(i, redecode(a->GetValue(i)));
    if (n->Count() > 0) {
      n = n->GetNode(0);
      continue;
    }
    while (n && n != Node && !n->NextSibling()) n = n->Parent();
    if (!n || n == Node) break;
    n = n->NextSibling();
  }
}

// The system ANSI code page as a character -> byte table, for single-byte pages:
// lets the UTF-8 sniff look at text "as ANSI bytes" without converting it.
class TAnsiBytes {
 public:
  explicit TAnsiBytes(int32_t Cp) : cp_(Cp), bytes_(65536, uint8_t('?')) {
    for (int b = 255; b >= 0; --b) {
      const String c = DecodeCodePage(std::string(1, char(b)), Cp);
      if (c.size() != 1) throw EEncodingError(u"not a single-byte code page");
      bytes_[c[0]] = uint8_t(b);
    }
  }
  int32_t CodePage() const noexcept { return cp_; }
  uint8_t Byte(Char c) const noexcept { return bytes_[c]; }

 private:
  int32_t cp_;
  std::vector<uint8_t> bytes_;
};

// The table of the current ANSI code page; nullptr for a multi-byte page.
std::shared_ptr<const TAnsiBytes> AnsiBytes() {
  static std::mutex lock;
  static std::shared_ptr<const TAnsiBytes> table;
  static int32_t failedCp = 0;
  const int32_t cp = AnsiCodePage();
  std::lock_guard guard(lock);
  if (table && table->CodePage() == cp) return table;
  if (failedCp == cp) return nullptr;
  try {
    table = std::make_shared<const TAnsiBytes>(cp);
  } catch (const Exception&) {
    failedCp = cp;
    table.reset();
  }
  return table;
}

}  // namespace

// =================================================================================
// Construction

THtmlParser::THtmlParser(String Text, bool AXMLMode) : FXMLMode(AXMLMode) {
  InitParserUnit();
  const bool utf8Mark =
      Text.size() > 3 && Text[0] == u'\u043F' && Text[1] == u'\u00BB' && Text[2] == u'\u0457';
  const bool utf16Mark = Text.size() > 1 && Text[0] == u'\uFEFF';
  Tokenizer = std::make_unique<THTMLTokenizer>(std::move(Text), AXMLMode);
  Tokenizer->TagDictionary = &TagList;
  if (utf8Mark) {
    // The UTF-8 byte-order mark read through code page 1251.
    Tokenizer->Parser.Skip(3);
    ChangeEncoding(THtmlEncoding::heUTF8, 0);
  }
  if (utf16Mark) Tokenizer->Parser.Skip(1);
  Tokenizer->XMLMode = AXMLMode;
}

THtmlParser::~THtmlParser() = default;

void THtmlParser::SetCaseSensitive(bool Value) noexcept {
  FCaseSensitive = Value;
  Tokenizer->CaseSensitive = Value;
}

THtAttributes& THtmlParser::EnsureAttributes() {
  if (!Attributes) Attributes = std::make_unique<THtAttributes>(FCaseSensitive);
  return *Attributes;
}

// =================================================================================
// Items

bool THtmlParser::NextItem() {
  THTMLTokenizer& T = *Tokenizer;
  if (RepeatCurrent) {
    RepeatCurrent = false;
    return !T.Eof;
  }
  if (!T.NextToken(true)) return false;
  if (Attributes) Attributes->Clear();
  Tag = THtName();
  TagClosed = false;
  IsCloseTag = false;

  for (;;) {
    switch (T.TokenType) {
      case TT::htString:
      case TT::htScript:
      case TT::htStyle:
      case TT::htComment:
      case TT::htDirective:
      case TT::htCData:
      case TT::htCustom:
        TagType = T.TokenType;
        if (TagType == TT::htScript || TagType == TT::htStyle)
          Value = T.Token;
        else
          Value = std::move(T.Token);
        TagClosed = true;
        StartPos = T.StartPos;
        return !T.Eof;
      case TT::htTagStart:
        IsCloseTag = false;
        if (!T.NextToken(false)) return false;
        if (T.TokenType == TT::htTagClose) {
          IsCloseTag = true;
          if (!T.NextToken(false)) return false;
        }
        if (T.TokenType != TT::htIdent) continue;  // no name: look at this token again
        if (T.TokenName && T.CaseSensitive == FCaseSensitive)
          Tag = *T.TokenName;
        else if (FCaseSensitive)
          Tag = TagList.Intern(T.Token.data(), int32_t(T.Token.size()));
        else
          Tag = TagList.InternLower(T.Token.data(), int32_t(T.Token.size()));
        TagType = TT::htIdent;
        goto tag;
      default:
        if (!T.NextToken(true)) return false;
        continue;
    }
  }

tag:
  Value.clear();  // a raw body (script, style) is read into it, nothing else
  if (FSvgDepth < 0) {
    FSvgDepth = 0;
    for (const THtNode* n = Root; n; n = n->Parent()) {
      if (SameTextAscii(n->Tag(), u"svg")) ++FSvgDepth;
      if (SameTextAscii(n->Tag(), u"math")) ++FMathDepth;
    }
  }
  if (!ReadTagAttributes()) return false;
  CountForeignTag();
  if (!FXMLMode && !IsCloseTag && !TagClosed &&
      (SameTextAscii(Tag.Text(), u"script") || SameTextAscii(Tag.Text(), u"style"))) {
    TagClosed = true;
    if (!SkipRawEndTag()) return false;
  }
  if (!FXMLMode && !IsCloseTag && !IgnoreMetaEncoding && !FEncodingProcessed &&
      htmltags::Id(Tag) == htmltags::TTagId::Meta && Attributes && Attributes->Count() > 0)
    ApplyMetaCharset();
  StartPos = T.StartPos;
  return !T.Eof;
}

bool THtmlParser::SkipRawEndTag() {
  THTMLTokenizer& T = *Tokenizer;
  for (;;) {
    if (!T.NextToken(true)) return false;
    if (SameTextAscii(T.Token, Tag.Text())) break;
    if (T.TokenType == TT::htString || T.TokenType == TT::htStyle || T.TokenType == TT::htCData)
      Value += T.Token;
  }
  do {
    if (!T.NextToken(true)) return false;
  } while (T.TokenType != TT::htTagEnd);
  return true;
}

void THtmlParser::AdjustForeignName() {
  if (FXMLMode) return;
  if (FSvgDepth > 0 || SameTextAscii(Tag.Text(), u"svg")) {
    const auto& names = SvgAttributeNames();
    if (const auto it = names.find(StringView(FAttrname)); it != names.end())
      FAttrname = String(it->second);
  } else if ((FMathDepth > 0 || SameTextAscii(Tag.Text(), u"math")) &&
             FAttrname == u"definitionurl") {
    FAttrname = u"definitionURL";
  }
}

void THtmlParser::CountForeignTag() {
  if (FXMLMode) return;
  int32_t* depth = SameTextAscii(Tag.Text(), u"svg")    ? &FSvgDepth
                   : SameTextAscii(Tag.Text(), u"math") ? &FMathDepth
                                                        : nullptr;
  if (!depth) return;
  if (IsCloseTag) {
    if (*depth > 0) --*depth;
  } else if (!TagClosed) {
    ++*depth;
  }
}

bool THtmlParser::ReadTagAttributes() {
  FPending.clear();
  FPendingOrder.clear();
  const bool more = ScanTagAttributes();
  if (!FPending.empty()) EnsureAttributes().TakeSorted(FPending, FPendingOrder);
  return more;
}

bool THtmlParser::FindPending(StringView Name, bool ACaseSensitive, size_t& Index) const noexcept {
  Index = 0;
  if (Name.empty() || FPendingOrder.empty()) return false;
  size_t lo = 0, hi = FPendingOrder.size();
  bool found = false;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = THtAttributes::CompareNames(FPending[size_t(FPendingOrder[mid])].Name.Text(),
                                              Name, ACaseSensitive);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

void THtmlParser::StorePending(StringView Name, StringView Value, bool AddIfAbsent) {
  // The name is stored as given: it is folded already unless its case is kept.
  size_t i;
  if (FindPending(Name, EnsureAttributes().CaseSensitive, i)) {
    if (AddIfAbsent) return;
    THtAttribute& a = FPending[size_t(FPendingOrder[i])];
    if (a.Value != Value) a.Value.Assign(Value, THtNodeArena::Current());
    return;
  }
  FPendingOrder.insert(FPendingOrder.begin() + ptrdiff_t(i), int32_t(FPending.size()));
  FPending.push_back(THtAttribute{TagList.Intern(Name.data(), int32_t(Name.size())),
                                  THtText(Value, THtNodeArena::Current())});
}

bool THtmlParser::ScanTagAttributes() {
  THTMLTokenizer& T = *Tokenizer;
  if (!T.NextToken(false)) return false;
  for (;;) {
    switch (T.TokenType) {
      case TT::htIdent: {
        if (IsCloseTag) break;  // attributes of end tags are ignored
        FAttrname = T.Token;
        const bool keepCase = FCaseSensitive || FAttrname.find(u'{') != String::npos;
        if (!keepCase) {
          for (Char& c : FAttrname) c = AsciiLowerChar(c);
          AdjustForeignName();
        }
        do {
          if (!T.NextToken(false)) return false;
        } while (IsBlankItem(T.TokenType));
        if (T.TokenType != TT::htEq) {
          // No value: the name is its own value; a later repetition replaces it.
          StorePending(FAttrname, FAttrname, false);
          continue;
        }
        do {
          if (!T.NextToken(true)) return false;
        } while (T.TokenType == TT::htSpace || T.TokenType == TT::htComment);
        if (FXMLMode && T.TokenType != TT::htString) RaiseAttributeError();
        FAttrvalue.clear();
        if (T.TokenType == TT::htTagClose) {
          FAttrvalue = u"/";
          if (!T.NextToken(true)) return false;
        } else {
          while (IsBlankItem(T.TokenType))
            if (!T.NextToken(true)) return false;
        }
        if (T.TokenType != TT::htIdent && T.TokenType != TT::htString) continue;  // dropped
        const bool unquoted = T.TokenType == TT::htIdent;
        // A quoted value is the string token itself, stored from there directly.
        const bool whole = !unquoted && FAttrvalue.empty();
        if (!whole) FAttrvalue += T.Token;
        if (unquoted) {
          // An unquoted value runs to a blank, ">" or a raw body.
          for (;;) {
            if (!T.NextToken(false)) return false;
            const TT t = T.TokenType;
            if (t == TT::htSpace || t == TT::htTagEnd || t == TT::htScript || t == TT::htStyle)
              break;
            if (t == TT::htTagClose)
              FAttrvalue += u'/';
            else if (t == TT::htEq)
              FAttrvalue += u'=';
            else if (t == TT::htTagStart)
              FAttrvalue += u'<';
            else
              FAttrvalue += T.Token;
          }
        }
        // The first of several valued repetitions wins.
        StorePending(FAttrname, whole ? StringView(T.Token) : StringView(FAttrvalue), true);
        if (unquoted) continue;  // look at the token that ended the value
        break;
      }
      case TT::htTagClose:
        TagClosed = true;
        break;
      case TT::htTagStart:
        // The tag ends here; the "<" begins the next item.
        T.Parser.p = T.Parser.s.data() + T.StartPos;
        return true;
      case TT::htTagEnd:
        return true;
      case TT::htScript:
      case TT::htStyle:
        if (TagClosed) break;
        Value = T.Token;
        TagType = T.TokenType;
        return true;
      default:
        break;
    }
    if (!T.NextToken(false)) return false;
  }
}

void THtmlParser::RaiseAttributeError() {
  const TStringParser& P = Tokenizer->Parser;
  throw EHtmlParserException(u"Attribute " + FAttrname + u" value expected but " +
                             Tokenizer->Token + u" found. Line " + IntToStr(P.Line()) +
                             u" position " + IntToStr(P.Pos()));
}

// =================================================================================
// Encodings

void THtmlParser::RedecodeRest(std::string_view RestBytes, int32_t Cp) {
  String text = Cp == CP_UTF8 ? Utf8ToString(RestBytes) : DecodeCodePage(RestBytes, Cp);
  if (!text.empty()) Tokenizer->Parser.Init(std::move(text));
  if (Root) RedecodeSubtree(Root, Cp);
}

void THtmlParser::ApplyMetaCharset() {
  String decl;
  if (SameTextAscii(Attributes->GetAttribute(u"http-equiv"), u"content-type"))
    decl = AsciiLower(Attributes->GetAttribute(u"content"));
  if (decl.empty()) decl = AsciiLower(Attributes->GetAttribute(u"charset"));
  if (decl.empty()) return;
  FEncodingProcessed = true;
  if (decl.find(u"utf-8") != String::npos) {
    ChangeEncoding(THtmlEncoding::heUTF8, 0);
    return;
  }
  const uint32_t cp = CharsettoCodepage(decl);
  // A code page the system cannot decode is an unknown charset: HTML never fails.
  if (cp == 0 || Encoding != THtmlEncoding::heDefault || !IsCodePageSupported(int32_t(cp))) return;
  const TStringParser& P = Tokenizer->Parser;
  const std::string rest = EncodeCodePage(StringView(P.p, size_t(P.pend - P.p)), 0);
  RedecodeRest(rest, int32_t(cp));
  Encoding = THtmlEncoding::heANSI;
  Codepage = cp;
}

void THtmlParser::ChangeEncoding(THtmlEncoding NewEncoding, uint32_t) {
  // Text decoded from UTF-16 is Unicode already: a UTF-8 declaration in it (a page
  // saved in UTF-16 keeps the meta element it was read with) decodes nothing again.
  if (NewEncoding != THtmlEncoding::heUTF8 || Encoding == NewEncoding ||
      Encoding == THtmlEncoding::heUTF16)
    return;
  const TStringParser& P = Tokenizer->Parser;
  const StringView restText(P.p, size_t(P.pend - P.p));
  bool utf8;
  if (std::shared_ptr<const TAnsiBytes> table = AnsiBytes()) {
    // The sniff decides at the first multi-byte sequences; the rest need not be
    // converted for it.
    size_t n = 0;
    while (n < restText.size() && restText[n] != 0) ++n;
    utf8 = SniffUtf8([&](size_t i) { return table->Byte(restText[i]); }, n);
  } else {
    const std::string rest = EncodeCodePage(restText, 0);
    const size_t zero = rest.find('\0');
    const size_t n = zero == std::string::npos ? rest.size() : zero;
    utf8 = SniffUtf8([&](size_t i) { return uint8_t(rest[i]); }, n);
  }
  if (utf8) RedecodeRest(EncodeCodePage(restText, 0), CP_UTF8);
  Encoding = THtmlEncoding::heUTF8;
}

THtmlEncoding THtmlParser::GetFileEncoding(StringView AFileName, uint32_t& ACodePage) {
  return GetBytesEncoding(LoadFileToRaw(AFileName, 4096), ACodePage);
}

namespace {

// The text-input rules of an HTML document: a byte-order mark, UTF-16 by a zero
// byte before a "<", UTF-8 by the sniff of the first 4,096 bytes, a "charset"
// declared there, else the ANSI code page.
TTextDecodeRules HtmlTextRules() {
  TTextDecodeRules rules;
  rules.Utf16LEWhenZeroBeforeLt = true;
  rules.Utf8SniffLength = 4096;
  rules.FindDeclaredCharset = &HtmlDeclaredCharset;
  return rules;
}

}  // namespace

THtmlEncoding THtmlParser::GetBytesEncoding(std::string_view Bytes, uint32_t& ACodePage) {
  ACodePage = 0;
  const std::string_view bytes = Bytes.substr(0, 4096);
  // A file's encoding knows no big-endian mark, and names any declared code page,
  // decodable or not.
  TTextDecodeRules rules = HtmlTextRules();
  rules.Utf16BEMark = false;
  rules.FindDeclaredCharset = nullptr;
  switch (DetectTextEncoding(bytes, rules).Kind) {
    case TTextEncoding::tkUtf8:
      return THtmlEncoding::heUTF8;
    case TTextEncoding::tkUtf16LE:
    case TTextEncoding::tkUtf16BE:
      return THtmlEncoding::heUTF16;
    case TTextEncoding::tkCodePage:
      break;
  }
  ACodePage = uint32_t(HtmlDeclaredCharset(bytes));
  return THtmlEncoding::heDefault;
}

String DecodeHtmlBytes(std::string_view Bytes, THtmlEncoding& Encoding, uint32_t& Codepage) {
  const TTextEncoding e = DetectTextEncoding(Bytes, HtmlTextRules());
  Codepage = 0;
  switch (e.Kind) {
    case TTextEncoding::tkUtf8:
      Encoding = THtmlEncoding::heUTF8;
      break;
    case TTextEncoding::tkUtf16LE:
    case TTextEncoding::tkUtf16BE:
      Encoding = THtmlEncoding::heUTF16;
      break;
    case TTextEncoding::tkCodePage:
      Encoding = e.Declared ? THtmlEncoding::heANSI : THtmlEncoding::heDefault;
      if (e.Declared) Codepage = uint32_t(e.CodePage);
      break;
  }
  return DecodeTextAs(Bytes, e);
}

uint32_t THtmlParser::CharsettoCodepage(StringView Charset) {
  return uint32_t(CodePageOfCharset(Charset, HtmlCharsetNames()));
}

}  // namespace ht
