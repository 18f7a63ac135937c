/*
 * Cuts RTF bytes into tokens, one for each NextToken call that returns true: ReadToken looks at
 * the byte at Position and either handles it directly or hands over to ReadControl or ReadTextRun.
 * A text run is collected as raw segments between escapes, and AppendPlain and ReadHexRun pass the
 * bytes on for decoding by the decoder of the code page in force. CodePage and Font are consulted
 * at that moment, so a caller has to update them between tokens, before the text they govern is
 * read. Kind, Text and Param hold one token only and are overwritten by the next call.
 */
#include "office/rtf/rtf_tokenizer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include "core/base/exception.h"
#include "core/encoding/codepage.h"
#include "office/base/office_routines.h"

namespace ht {

namespace {

struct TCodePair {
  int32_t Key;
  int32_t CodePage;
};

// Sorted by charset, searched by bisection.
constexpr TCodePair kCharsets[] = {
    {0, 1252},   {1, 0},      {2, 2},      {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008},
    {81, 10002}, {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029},
    {89, 10007}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253},
    {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},
    {238, 1250}, {254, 437},  {255, 850},
};

// Searched from the first pair to the last; the first match wins.
constexpr TCodePair kLanguages[] = {
    {1078, 1252},  {1052, 1250},  {5121, 1256},  {15361, 1256}, {3073, 1256},  {2049, 1256},
    {11265, 1256}, {13313, 1256}, {12289, 1256}, {4097, 1256},  {6145, 1256},  {8193, 1256},
    {16385, 1256}, {1025, 1256},  {10241, 1256}, {7169, 1256},  {14337, 1256}, {9217, 1256},
    {2092, 1251},  {1068, 1254},  {1069, 1252},  {1059, 1251},  {2117, 845},   {1093, 445},
    {1026, 1251},  {1109, 455},   {1027, 1252},  {2052, 20936}, {5124, 1404},  {4100, 1004},
    {1028, 950},   {1050, 1250},  {1029, 1250},  {1030, 1252},  {1125, 465},   {2067, 1252},
    {1043, 1252},  {1126, 466},   {3081, 1252},  {10249, 1252}, {4105, 1252},  {9225, 1252},
    {2057, 1252},  {16393, 1252}, {6153, 1252},  {8201, 1252},  {5129, 1252},  {13321, 1252},
    {7177, 1252},  {11273, 1252}, {1033, 1252},  {12297, 1252}, {1061, 1257},  {1080, 1252},
    {1065, 1256},  {1124, 464},   {1035, 1252},  {2060, 1252},  {3084, 1252},  {1036, 1252},
    {5132, 1252},  {6156, 1252},  {4108, 1252},  {1122, 462},   {1071, 1251},  {1110, 1252},
    {1079, 437},   {3079, 1252},  {1031, 1252},  {5127, 1252},  {4103, 1252},  {2055, 1252},
    {1032, 1253},  {1140, 474},   {1095, 447},   {1037, 1255},  {1081, 439},   {1038, 1250},
    {1039, 1252},  {1136, 470},   {1057, 1252},  {1040, 1252},  {2064, 1252},  {1041, 932},
    {1120, 460},   {1087, 1251},  {1107, 453},   {1111, 457},   {1042, 949},   {1088, 1251},
    {1108, 454},   {1142, 476},   {1062, 1257},  {1063, 1257},  {2110, 1252},  {1086, 1252},
    {1112, 458},   {1153, 481},   {2128, 850},   {1104, 1251},  {1121, 461},   {1044, 1252},
    {2068, 1252},  {1096, 448},   {1045, 1250},  {1046, 1252},  {2070, 1252},  {1094, 446},
    {1047, 417},   {2072, 818},   {1048, 1250},  {1049, 1251},  {2073, 819},   {3098, 1251},
    {2074, 1250},  {1072, 430},   {1074, 432},   {1113, 459},   {1051, 1250},  {1060, 1250},
    {1143, 477},   {11274, 1252}, {16394, 1252}, {13322, 1252}, {9226, 1252},  {5130, 1252},
    {7178, 1252},  {12298, 1252}, {17418, 1252}, {4106, 1252},  {18442, 1252}, {2058, 1252},
    {19466, 1252}, {6154, 1252},  {15370, 1252}, {10250, 1252}, {20490, 1252}, {1034, 1252},
    {14346, 1252}, {8202, 1252},  {1089, 1252},  {2077, 1252},  {1053, 1252},  {1064, 428},
    {1097, 449},   {1092, 1251},  {1105, 451},   {1073, 431},   {1055, 1254},  {1090, 442},
    {1058, 1251},  {1056, 1256},  {2115, 1251},  {1091, 1254},  {1075, 433},   {1066, 1258},
    {1106, 452},   {1076, 434},   {1077, 435},
};

bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// The escapes that stand for characters inside a text run.
bool IsTextEscape(uint8_t c) {
  switch (c) {
    case '\'':
    case '*':
    case '-':
    case ':':
    case '\\':
    case '_':
    case '{':
    case '|':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

// Values above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction, giving
// 0xD83D and 0xDE00.
void AppendCodePoint(String& S, uint32_t C) {
  if (C > 0xFFFF) {
    C -= 0x10000;
    S.push_back(Char(0xD800 + (C >> 10)));
    S.push_back(Char(0xDC00 + (C & 0x3FF)));
  } else {
    S.push_back(Char(C));
  }
}

}  // namespace

// The unsearched part is the half-open range from lo to hi, so a new pair has to be inserted in
// key order or the bisection misses it. Charset 128 is met on the first probe, index 15 of 31, and
// gives 932. Charset 1 has a row of its own with page 0, which callers cannot tell from an unknown
// charset.
int32_t CharsetToCodePage(int64_t Charset) {
  size_t lo = 0, hi = std::size(kCharsets);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (kCharsets[mid].Key == Charset) return kCharsets[mid].CodePage;
    if (kCharsets[mid].Key < Charset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

int32_t LanguageToCodePage(int64_t Language) {
  for (const TCodePair& p : kLanguages)
    if (p.Key == Language) return p.CodePage;
  return 0;
}

// How the bytes of one code page become characters.
struct TRTFTokenizer::TDecoder {
  enum TMode : uint8_t { Widen, Table, Symbol, Converter };
  int32_t CodePage = 0;
  TMode Mode = Widen;
  // Read in Table mode only. When the probe in MakeDecoder gives up midway, the entries before the
  // failing byte stay filled and are ignored.
  std::array<Char, 256> Map{};
};

TRTFTokenizer::TRTFTokenizer(TBytes AData, TRTFTokenRules ARules)
    : FData(std::move(AData)), FRules(ARules) {
  End = FData.size();
}

void TRTFTokenizer::SkipUnicodeFallback() {
  const uint8_t* d = FData.data();
  for (int32_t i = 0; i < UnicodeSymbolTail && Position < End; ++i) {
    // An escape takes four bytes, backslash, quote and two digits. The std::min stops at End when
    // the data breaks off inside one; a Position beyond End would make the unsigned End - Position
    // in ReadHexRun wrap round.
    if (d[Position] == '\\' && Position + 1 < End && d[Position + 1] == '\'')
      Position = std::min(End, Position + 4);
    else
      ++Position;
  }
}

TRTFTokenizer::~TRTFTokenizer() = default;

namespace {

// The decoders of the code pages met so far, shared by all tokenizers: a page is
// examined once per process.
std::mutex gDecoderLock;
std::map<int32_t, std::unique_ptr<TRTFTokenizer::TDecoder>>& Decoders() {
  // Allocated once and not deleted, so the raw pointers that tokenizers keep in FDecoders stay
  // valid even while static objects are being destroyed.
  static auto* decoders = new std::map<int32_t, std::unique_ptr<TRTFTokenizer::TDecoder>>();
  return *decoders;
}

}  // namespace

// The tokenizer's own short list is searched first, without the lock; the lock is taken only for a
// page new to this tokenizer. The returned reference outlives the lock because each decoder sits
// behind a unique_ptr, whose target does not move when the map grows, and is not changed after
// MakeDecoder has filled it.
const TRTFTokenizer::TDecoder& TRTFTokenizer::DecoderFor(int32_t CP) {
  for (const TDecoder* d : FDecoders)
    if (d->CodePage == CP) return *d;
  std::lock_guard lock(gDecoderLock);
  std::unique_ptr<TDecoder>& slot = Decoders()[CP];
  if (!slot) slot = MakeDecoder(CP);
  FDecoders.push_back(slot.get());
  return *slot;
}

std::unique_ptr<TRTFTokenizer::TDecoder> TRTFTokenizer::MakeDecoder(int32_t CP) {
  auto d = std::make_unique<TDecoder>();
  d->CodePage = CP;
  // Page 2 is tested before IsCodePageSupported because it is decoded by the symbol table, not by
  // the converter. Page 0 and unsupported pages fall through with the default Widen mode.
  if (CP == 2) {
    d->Mode = TDecoder::Symbol;
  } else if (CP != 0 && IsCodePageSupported(CP)) {
    // A page whose 256 bytes decode one character each, alone and together, is
    // read through a table; any other goes through the converter a segment at a time.
    d->Mode = TDecoder::Converter;
    try {
      // All 256 byte values are decoded in one string and then one by one. In a double-byte page
      // such as 932 a lead byte takes the following byte with it, so the results do not line up
      // and the page stays in Converter mode. A byte that gives U+FFFD also rules the table out.
      std::string all(256, '\0');
      for (int b = 0; b < 256; ++b) all[size_t(b)] = char(b);
      const String whole = DecodeCodePage(all, CP);
      bool single = whole.size() == 256;
      for (int b = 0; single && b < 256; ++b) {
        const String one = DecodeCodePage(std::string_view(&all[size_t(b)], 1), CP);
        single = one.size() == 1 && one[0] == whole[size_t(b)] && one[0] != 0xFFFD;
        if (single) d->Map[size_t(b)] = one[0];
      }
      if (single) d->Mode = TDecoder::Table;
    } catch (const Exception&) {
      d->Mode = TDecoder::Widen;
    }
  }
  return d;
}

void TRTFTokenizer::AppendBytes(const char* P, size_t N, int32_t CP) {
  if (N == 0) return;
  const TDecoder& d = DecoderFor(CP);
  // The bytes are widened through unsigned pointers: where char is signed, 0xE9 would otherwise
  // turn into 0xFFE9 instead of U+00E9.
  const auto* u = reinterpret_cast<const uint8_t*>(P);
  switch (d.Mode) {
    case TDecoder::Widen:
      Text.append(u, u + N);
      return;
    case TDecoder::Table: {
      const size_t at = Text.size();
      Text.resize(at + N);
      for (size_t i = 0; i < N; ++i) Text[at + i] = d.Map[u[i]];
      return;
    }
    case TDecoder::Symbol:
      for (size_t i = 0; i < N; ++i)
        AppendCodePoint(Text, FRules == TRTFTokenRules::Editor ? editrtf::SymbolToUnicode(u[i])
                                                               : SymbolToUnicode(u[i]));
      return;
    case TDecoder::Converter:
      try {
        // A failed conversion throws before anything is added to Text, so the handler can append
        // the same bytes widened without doubling them.
        Text += DecodeCodePage(std::string_view(P, N), CP);
      } catch (const Exception&) {
        Text.append(u, u + N);
      }
      return;
  }
}

void TRTFTokenizer::AppendPlain(size_t From, size_t To) {
  // Empty segments are normal: a run that begins with an escape flushes from its start to the same
  // position.
  if (To <= From) return;
  const auto* p = reinterpret_cast<const char*>(FData.data()) + From;
  if (FRules == TRTFTokenRules::Editor) {
    if (CodePage == 0)
      Text.append(reinterpret_cast<const uint8_t*>(p),
                  reinterpret_cast<const uint8_t*>(p) + (To - From));
    else
      AppendBytes(p, To - From, CodePage);
  } else if (NoCodePage())
    Text.append(reinterpret_cast<const uint8_t*>(p),
                reinterpret_cast<const uint8_t*>(p) + (To - From));
  else
    AppendBytes(p, To - From, CurrentCodePage());
}

bool TRTFTokenizer::NextToken() {
  // Lives for one call only, so a whole suppressed stretch is swallowed within a single NextToken.
  // If it is never ended, the call runs to the end of the data and returns false.
  bool suppressed = false;
  const uint8_t* d = FData.data();
  while (Position < End) {
    // The editor's import passes over the line ends a writer puts anywhere between
    // tokens; the converter passes over those after "{" only.
    if (FRules == TRTFTokenRules::Editor) {
      while (Position < End && (d[Position] == 13 || d[Position] == 10)) ++Position;
      // Line ends at the very end of the data lead to the end state rather than to one more empty
      // text token.
      if (Position == End) break;
    }
    ReadToken();
    // Material between \htmlrtf and \htmlrtf0 belongs to the HTML form only.
    if (Kind == TRTFTokenKind::Word && Text == u"htmlrtf") suppressed = Param != 0;
    if (!suppressed) return true;
  }
  Empty = true;
  Kind = TRTFTokenKind::Text;
  Text.clear();
  Param = -1;
  return false;
}

void TRTFTokenizer::ReadToken() {
  const uint8_t* d = FData.data();
  Param = -1;
  switch (d[Position]) {
    case ';':
      // This applies only where a token starts. In "Arial;" the semicolon belongs to the text run,
      // whereas the one after \blue0 comes back as a token of its own.
      Kind = TRTFTokenKind::Semicolon;
      Text.assign(1, u';');
      ++Position;
      return;
    case '\\':
      if (Position + 1 < End) {
        const uint8_t c = d[Position + 1];
        // Only these four open a text run. The other text escapes, such as \~ or \-, come back as
        // a Symbol when they stand at the start of a token, and become characters only when
        // ReadTextRun meets them in the middle of a run.
        if (c == '\'' || c == '\\' || c == '{' || c == '}') {
          ReadTextRun();
          return;
        }
      }
      ReadControl();
      return;
    case '{':
      Kind = TRTFTokenKind::GroupStart;
      Text.assign(1, u'{');
      ++Position;
      while (Position < End && (d[Position] == 13 || d[Position] == 10)) ++Position;
      return;
    case '}':
      Kind = TRTFTokenKind::GroupEnd;
      Text.assign(1, u'}');
      ++Position;
      return;
    default:
      ReadTextRun();
  }
}

void TRTFTokenizer::ReadControl() {
  const uint8_t* d = FData.data();
  ++Position;  // the backslash
  const size_t start = Position;
  while (Position < End && IsLetter(d[Position])) ++Position;
  // No letter followed, so this is a control symbol. Text stays empty when the backslash is the
  // last byte of the data.
  if (Position == start) {
    Kind = TRTFTokenKind::Symbol;
    Text.clear();
    if (Position < End) {
      Text.push_back(Char(d[Position]));
      ++Position;
      if (Position < End && d[Position] == ' ') ++Position;
    }
    return;
  }
  Kind = TRTFTokenKind::Word;
  Text.assign(d + start, d + Position);
  if (Position < End) {
    const uint8_t b = d[Position];
    // One space ends the word and is swallowed; a second one is already text. Any other delimiter
    // is left for the next token.
    if (b == ' ') {
      ++Position;
    } else if (b == '-' || IsDigit(b)) {
      const bool negative = b == '-';
      if (negative) ++Position;
      constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
      const bool editor = FRules == TRTFTokenRules::Editor;
      int64_t v = 0;
      // Under editor rules "2147483647" stops after nine digits with 214748364, and the "7" starts
      // the next token. The largest value that can be reached is 2147483639.
      while (Position < End && IsDigit(d[Position]) && !(editor && v >= 214748364)) {
        const int digit = d[Position] - '0';
        // The comparison comes before the multiplication because signed overflow is undefined.
        // Once v is kMax it stays there while the remaining digits are consumed, and its negation
        // still fits.
        v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
        ++Position;
      }
      // A written parameter of -1 looks the same as no parameter at all.
      Param = negative ? -v : v;
      if (Position < End && d[Position] == ' ') ++Position;
    }
  }
  if (Text.size() == 1 && Text[0] == u'u' && Position < End &&
      FRules == TRTFTokenRules::Converter) {
    Kind = TRTFTokenKind::CharText;
    uint32_t unit = uint32_t(((Param % 65536) + 65536) % 65536);
    if (unit >= 0xF000 && unit <= 0xF0FF && !NoCodePage() && CurrentCodePage() == 2)
      unit = SymbolToUnicode(unit);
    Text.clear();
    AppendCodePoint(Text, unit);
    // The fallback of readers without Unicode.
    for (int32_t i = 0; i < UnicodeSymbolTail && Position < End; ++i) {
      if (d[Position] == '\\' && Position + 1 < End && d[Position + 1] == '\'')
        Position = std::min(End, Position + 4);
      else
        ++Position;
    }
  }
}

void TRTFTokenizer::ReadTextRun() {
  const uint8_t* d = FData.data();
  Kind = TRTFTokenKind::Text;
  Text.clear();
  // Start of the plain bytes not yet decoded. Each branch that interrupts the run flushes from
  // here to Position first, so characters keep their order, and then moves the mark past what it
  // consumed.
  size_t segment = Position;
  while (Position < End) {
    const uint8_t b = d[Position];
    if (b == 0 || b == '{' || b == '}') break;
    // Line ends in RTF source are not text, so "ab", CR, LF, "cd" reads as "abcd". The segment is
    // decoded up to the break, and the line feed of a CR LF pair goes with it.
    if (b == 13 || b == 10) {
      AppendPlain(segment, Position);
      ++Position;
      if (Position < End && d[Position] == 10) ++Position;
      segment = Position;
      continue;
    }
    if (b == '\\') {
      if (Position + 1 >= End) break;
      const uint8_t c = d[Position + 1];
      // A control word or another symbol ends the run with Position still on its backslash, ready
      // for ReadControl in the next call.
      if (!IsTextEscape(c)) break;
      AppendPlain(segment, Position);
      Position += 2;
      if (c == '\'') {
        ReadHexRun();
        // Set once and kept, so the entire run counts as CharText even if plain bytes follow the
        // escape.
        Kind = TRTFTokenKind::CharText;
      } else if (c == '-' || (c == '_' && FRules == TRTFTokenRules::Converter)) {
        Text.push_back(u'-');
      } else if (c == '~') {
        Text.push_back(u'\u00A0');
      } else {
        Text.push_back(Char(c));
      }
      segment = Position;
      continue;
    }
    ++Position;
  }
  AppendPlain(segment, Position);
  // The zero byte that ended the run has to be consumed here; a run starting on it would otherwise
  // take no bytes, and NextToken would return empty texts forever.
  if (Position < End && d[Position] == 0) ++Position;
}

// Expects Position just after the backslash and quote. Adjacent escapes are gathered before
// decoding: in page 932, \'82\'a0 gives the bytes 82 A0 and one character, U+3042.
void TRTFTokenizer::ReadHexRun() {
  const uint8_t* d = FData.data();
  FHex.clear();
  while (End - Position >= 2) {
    const int high = HexValue(d[Position]), low = HexValue(d[Position + 1]);
    // Position stays on the offending characters, so ReadTextRun goes on to read them as plain
    // text.
    if (high < 0 || low < 0) break;
    FHex.push_back(char(high * 16 + low));
    Position += 2;
    // A space after the pair is kept as a character, not treated as a delimiter, and does not
    // break the chain: escapes on both sides of it are decoded together.
    if (Position < End && d[Position] == ' ') {
      FHex.push_back(' ');
      ++Position;
    }
    if (End - Position >= 3 && d[Position] == '\\' && d[Position + 1] == '\'') {
      Position += 2;
      continue;
    }
    break;
  }
  AppendBytes(FHex.data(), FHex.size(), NoCodePage() ? AnsiCodePage() : CurrentCodePage());
}

namespace editrtf {

uint32_t SymbolToUnicode(uint32_t Code) {
  // The euro stands at 0xF0 of the 8-bit half too (the shared table has it at 0xA0).
  if (Code == 0xF0) return 0x20AC;
  // The ht:: prefix is essential, since the bare name would find this function and recurse. 0xF0
  // lies inside this range, which is why the euro is tested earlier.
  if (Code >= 0x20 && Code <= 0xFE) return ht::SymbolToUnicode(Code);
  if (Code < 0xF020 || Code > 0xF0FE) return Code;
  // The private-use half as Windows gives it to the Symbol font: the ASCII rows are
  // ASCII, the two phi forms trade places, the tilde stays a tilde and the euro
  // stands at U+F0A0.
  switch (Code) {
    case 0xF066:
      return 0x03D5;
    case 0xF06A:
      return 0x03C6;
    case 0xF07E:
      return u'~';
    case 0xF0A0:
      return 0x20AC;
    default:
      break;
  }
  // Plain subtraction for the digits and punctuation: 0xF031 gives 0x31, "1". From 0xF040 on the
  // shared table decides.
  if (Code < 0xF040) return Code - 0xF000;
  return ht::SymbolToUnicode(Code);
}

}  // namespace editrtf

}  // namespace ht
