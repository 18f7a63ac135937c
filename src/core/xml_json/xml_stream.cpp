#include "core/xml_json/xml_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"
#include "core/html/entities.h"
#include "core/io/files.h"

namespace ht {

namespace {

// Bytes that end a run, one table per kind of run.
struct TStopSet {
  bool Stop[256] = {};
};

constexpr TStopSet MakeStops(bool BlanksStop, const char* Extra, int LowFrom = 0) {
  TStopSet s;
  if (BlanksStop)
    for (int b = LowFrom; b <= 32; ++b) s.Stop[b] = true;
  for (const char* p = Extra; *p; ++p) s.Stop[uint8_t(*p)] = true;
  return s;
}

// A tag name ends at a blank, a double quote, "/" or ">".
constexpr TStopSet kNameStops = MakeStops(true, "\"/>");
// An attribute name also ends at "=".
// The target of a processing instruction also ends at "?".
constexpr TStopSet kPINameStops = MakeStops(true, "\"/>?");
constexpr TStopSet kAttrNameStops = MakeStops(true, "\"/=>");
// In a processing instruction "?" ends names and unquoted values too.
constexpr TStopSet kPIAttrNameStops = MakeStops(true, "\"/=>?");
constexpr TStopSet kPIUnquotedStops = MakeStops(true, "\">&?", 8);
constexpr TStopSet kDQuotedStops = MakeStops(false, "\"&");
constexpr TStopSet kSQuotedStops = MakeStops(false, "'&");
// An unquoted value ends at a double quote, ">" or a byte from 8 to 32.
constexpr TStopSet kUnquotedStops = MakeStops(true, "\">&", 8);
constexpr TStopSet kTextStops = MakeStops(false, "<&");
constexpr TStopSet kCDataStops = MakeStops(false, "]");

inline bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}
inline int HexValue(uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}
inline bool IsAlnum(uint8_t b) {
  return IsDigit(b) || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// A code point from a numeric reference as UTF-16: NUL and values beyond Unicode
// become U+FFFD; a surrogate code is kept as its code unit.
void AppendReference(String& Out, uint32_t Code) {
  if (Code == 0 || Code > 0x10FFFF) {
    Out.push_back(u'\uFFFD');
  } else if (Code > 0xFFFF) {
    Out.push_back(Char(((Code - 0x10000) >> 10) + 0xD800));
    Out.push_back(Char((Code & 0x3FF) + 0xDC00));
  } else {
    Out.push_back(Char(Code));
  }
}

inline bool IsCont(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Appends UTF-8 bytes as UTF-16; ill-formed sequences become U+FFFD (by Utf8ToString,
// which never gives more code units than bytes).
void AppendUtf8Run(String& Out, const uint8_t* p, size_t n) {
  const size_t old = Out.size();
  Out.resize(old + n);
  Char* d = Out.data() + old;
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      *d++ = c;
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsCont(p[i + 1])) {
      *d++ = Char(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF && i + 2 < n) {
      const uint8_t c1 = p[i + 1];
      const bool ok1 = c == 0xE0   ? (c1 >= 0xA0 && c1 <= 0xBF)
                       : c == 0xED ? (c1 >= 0x80 && c1 <= 0x9F)
                                   : IsCont(c1);
      if (ok1 && IsCont(p[i + 2])) {
        *d++ = Char(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (p[i + 2] & 0x3F));
        i += 3;
        continue;
      }
    }
    if (c >= 0xF0 && c <= 0xF4 && i + 3 < n) {
      const uint8_t c1 = p[i + 1];
      const bool ok1 = c == 0xF0   ? (c1 >= 0x90 && c1 <= 0xBF)
                       : c == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F)
                                   : IsCont(c1);
      if (ok1 && IsCont(p[i + 2]) && IsCont(p[i + 3])) {
        const uint32_t cp = (uint32_t(c & 0x07) << 18) | (uint32_t(c1 & 0x3F) << 12) |
                            (uint32_t(p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
        *d++ = Char(((cp - 0x10000) >> 10) + 0xD800);
        *d++ = Char((cp & 0x3FF) + 0xDC00);
        i += 4;
        continue;
      }
    }
    // Something ill-formed: the rest of the run goes the standard way.
    const String rest = Utf8ToString(std::string_view(reinterpret_cast<const char*>(p + i), n - i));
    std::memcpy(d, rest.data(), rest.size() * sizeof(Char));
    d += rest.size();
    break;
  }
  Out.resize(size_t(d - Out.data()));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Creation

THtSAXXMLParser::THtSAXXMLParser(THtmlEncoding AEncoding, int32_t ABufferSize)
    : FStream(nullptr),
      FEncoding(AEncoding),
      FAttributes(std::make_unique<THtAttributes>()),
      FBuf(size_t(ABufferSize < kMinBufferSize ? kMinBufferSize : ABufferSize)) {}

THtSAXXMLParser::THtSAXXMLParser(std::istream& ASourceStream, THtmlEncoding AEncoding,
                                 int32_t ABufferSize)
    : THtSAXXMLParser(AEncoding, ABufferSize) {
  Init(ASourceStream);
}

std::unique_ptr<THtSAXXMLParser> THtSAXXMLParser::CreateFromFile(StringView AFileName,
                                                                 THtmlEncoding AEncoding,
                                                                 int32_t ABufferSize) {
  errno = 0;
  auto file = std::make_unique<std::ifstream>(FileNameToPath(AFileName), std::ios::binary);
  if (!file->is_open()) {
    const int err = errno ? errno : ENOENT;
    throw EFOpenError(u"Cannot open file \"" + String(AFileName) + u"\". " +
                      Utf8ToString(std::strerror(err)));
  }
  std::unique_ptr<THtSAXXMLParser> p(new THtSAXXMLParser(AEncoding, ABufferSize));
  p->FOwnStream = std::move(file);
  p->Init(*p->FOwnStream);
  return p;
}

THtSAXXMLParser::~THtSAXXMLParser() = default;

void THtSAXXMLParser::Init(std::istream& ASourceStream) {
  FStream = &ASourceStream;
  FillBuffer();
  const uint8_t* b = FBuf.data();
  size_t bom = 0;
  const TBomKind kind =
      FBufEnd > 5 ? DetectBom(std::string_view(reinterpret_cast<const char*>(b), 3), bom)
                  : TBomKind::bomNone;
  if (kind != TBomKind::bomNone) {
    if (kind == TBomKind::bomUtf8) {
      FEncoding = THtmlEncoding::heUTF8;
      FBufStart = 3;
    } else {
      // From here on the source is read through the UTF-16 to UTF-8 conversion; the
      // rest of this first block is converted first.
      FEncoding = THtmlEncoding::heUTF16;
      FUtf16 = true;
      FUtf16BigEndian = kind == TBomKind::bomUtf16BE;
      FRawInit.assign(reinterpret_cast<const char*>(b) + 2, size_t(FBufEnd - 2));
      FRaw.resize(FBuf.size() / 3 * 2 + 4);
      FBufPosition = 2;
      FBufStart = FBufEnd = 0;
      FillBuffer();
    }
  }
  SetupDecoding();
}

// ---------------------------------------------------------------------------------
// Buffer

int32_t THtSAXXMLParser::ReadSource(uint8_t* Dst, int32_t Count) {
  int32_t got = 0;
  if (FRawInitPos < FRawInit.size()) {
    const size_t n = std::min(size_t(Count), FRawInit.size() - FRawInitPos);
    std::memcpy(Dst, FRawInit.data() + FRawInitPos, n);
    FRawInitPos += n;
    got = int32_t(n);
    if (FRawInitPos == FRawInit.size()) std::string().swap(FRawInit), FRawInitPos = 0;
    if (got == Count) return got;
  }
  if (FEof) return got;
  FStream->read(reinterpret_cast<char*>(Dst + got), Count - got);
  const std::streamsize n = FStream->gcount();
  if (FStream->bad()) throw EReadError(u"Stream read error");
  if (n < Count - got) FEof = true;
  return got + int32_t(n);
}

int32_t THtSAXXMLParser::ReadUtf16(uint8_t* Dst, int32_t Room) {
  int32_t out = 0;
  while (out == 0) {
    // Two bytes of UTF-16 become at most three of UTF-8, four become four.
    const int32_t want = Room / 3 * 2;
    if (want <= FRawLen) return 0;
    const int32_t got = ReadSource(FRaw.data() + FRawLen, want - FRawLen);
    const bool eof = got < want - FRawLen;
    const int32_t total = FRawLen + got;
    int32_t used = 0;
    out = Utf16ToUtf8(FRaw.data(), total, FUtf16BigEndian, eof, Dst, used);
    FRawLen = total - used;  // an odd last byte at the end is dropped
    if (FRawLen > 0) std::memmove(FRaw.data(), FRaw.data() + used, size_t(FRawLen));
    if (eof) break;
  }
  return out;
}

int32_t THtSAXXMLParser::FillBuffer() {
  if (Position() - FTokenStart > MaxTokenSize)
    RaiseAtPosition(u"XML token longer than " + IntToStr(MaxTokenSize) + u" bytes");
  const int32_t unread = FBufEnd - FBufStart;
  if (FBufStart > 0) {
    if (unread > 0) std::memmove(FBuf.data(), FBuf.data() + FBufStart, size_t(unread));
    FBufPosition += FBufStart;
    FBufStart = 0;
    FBufEnd = unread;
  }
  const int32_t room = int32_t(FBuf.size()) - FBufEnd;
  if (room <= 0) return 0;
  const int32_t got =
      FUtf16 ? ReadUtf16(FBuf.data() + FBufEnd, room) : ReadSource(FBuf.data() + FBufEnd, room);
  FBufEnd += got;
  return got;
}

bool THtSAXXMLParser::Ensure(int32_t Count) {
  while (FBufEnd - FBufStart < Count)
    if (FillBuffer() == 0) return false;
  return true;
}

bool THtSAXXMLParser::Matches(const char* Literal, int32_t Len) {
  if (!Ensure(Len)) return false;
  return std::memcmp(FBuf.data() + FBufStart, Literal, size_t(Len)) == 0;
}

void THtSAXXMLParser::SkipBlanks() {
  for (;;) {
    while (FBufStart < FBufEnd && FBuf[size_t(FBufStart)] < 33) ++FBufStart;
    if (FBufStart < FBufEnd || FillBuffer() == 0) return;
  }
}

// ---------------------------------------------------------------------------------
// Decoding

void THtSAXXMLParser::SetupDecoding() {
  if (FEncoding == THtmlEncoding::heUTF8 || FEncoding == THtmlEncoding::heUTF16) {
    FMode = TDecodeMode::dmUtf8;
    return;
  }
  const int32_t cp = FEncoding == THtmlEncoding::heANSI ? FCodePage : AnsiCodePage();
  if (cp == CP_UTF8) {
    FMode = TDecodeMode::dmUtf8;
    return;
  }
  if (cp == FDecodeCodePage && FMode != TDecodeMode::dmUtf8) return;
  FDecodeCodePage = cp;
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[size_t(b)] = char(b);
  const String chars = DecodeCodePage(all, cp);
  if (chars.size() == 256) {
    FMode = TDecodeMode::dmSingleByte;
    std::copy(chars.begin(), chars.end(), FByteTable.begin());
    return;
  }
  // A double-byte page: a lead byte and the byte after it form one character.
  FMode = TDecodeMode::dmMultiByte;
  for (int b = 0; b < 256; ++b)
    FLeadByte[size_t(b)] =
        cp == 932 ? (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) : b >= 0x81 && b <= 0xFE;
}

void THtSAXXMLParser::AppendDecoded(String& Out, int32_t From, int32_t To) {
  if (To <= From) return;
  const uint8_t* p = FBuf.data() + From;
  const size_t n = size_t(To - From);
  switch (FMode) {
    case TDecodeMode::dmUtf8:
      AppendUtf8Run(Out, p, n);
      break;
    case TDecodeMode::dmSingleByte: {
      const size_t old = Out.size();
      Out.resize(old + n);
      Char* d = Out.data() + old;
      for (size_t i = 0; i < n; ++i) d[i] = FByteTable[p[i]];
      break;
    }
    case TDecodeMode::dmMultiByte:
      Out += DecodeCodePage(std::string_view(reinterpret_cast<const char*>(p), n), FDecodeCodePage);
      break;
  }
}

// The end of the last whole character in [From, To): a multi-byte character cut by
// the end of the buffered bytes is left for the next block.
int32_t THtSAXXMLParser::CompleteCharEnd(int32_t From, int32_t To) const {
  const uint8_t* b = FBuf.data();
  if (FMode == TDecodeMode::dmUtf8) {
    for (int32_t i = To - 1, k = 0; i >= From && k < 4; --i, ++k) {
      const uint8_t c = b[i];
      if (IsCont(c)) continue;
      if (c < 0xC0) return To;
      const int32_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      return To - i < need ? i : To;
    }
    return To;
  }
  if (FMode == TDecodeMode::dmMultiByte) {
    // Runs begin on a character boundary; walk from there.
    int32_t i = From;
    while (i < To) {
      if (!FLeadByte[b[i]]) {
        ++i;
        continue;
      }
      int32_t len = 2;
      if (FDecodeCodePage == 54936 && i + 1 < To && IsDigit(b[i + 1])) len = 4;
      if (To - i < len) return i;
      i += len;
    }
    return To;
  }
  return To;
}

// Appends the decoded bytes up to the first stop byte (left unread) or the end of the
// data; with Entities, each "&" is replaced by the reference it starts.
void THtSAXXMLParser::ReadRun(String& Out, const bool* Stop, bool Entities) {
  for (;;) {
    const uint8_t* b = FBuf.data();
    int32_t p = FBufStart;
    const int32_t e = FBufEnd;
    while (p < e && !Stop[b[p]]) ++p;
    if (p < e) {
      AppendDecoded(Out, FBufStart, p);
      FBufStart = p;
      if (Entities && b[p] == '&') {
        ++FBufStart;
        ReadEntity(Out);
        continue;
      }
      return;
    }
    const int32_t cut = CompleteCharEnd(FBufStart, e);
    AppendDecoded(Out, FBufStart, cut);
    FBufStart = cut;
    if (FillBuffer() == 0) {
      // The data ends inside a character: what is left is decoded as it is.
      AppendDecoded(Out, FBufStart, FBufEnd);
      FBufStart = FBufEnd;
      return;
    }
  }
}

// Positioned after "&": appends the character the reference stands for, or "&" alone
// (and consumes nothing more) when the bytes are not a complete reference.
void THtSAXXMLParser::ReadEntity(String& Out) {
  Ensure(32);
  const uint8_t* b = FBuf.data() + FBufStart;
  const int32_t avail = FBufEnd - FBufStart;
  auto at = [&](int32_t i) -> int { return i < avail ? b[i] : -1; };

  if (at(0) == '#') {
    const bool hex = at(1) == 'x' || at(1) == 'X';
    const int32_t first = hex ? 2 : 1;
    if (hex ? (at(first) < 0 || HexValue(uint8_t(at(first))) < 0)
            : (at(first) < 0 || !IsDigit(uint8_t(at(first))))) {
      Out.push_back(u'&');
      return;
    }
    FBufStart += first;
    // Digits past the limit are read but no longer added.
    const uint32_t limit = hex ? 0x0FFFFFFFu : 429496729u;
    uint32_t code = 0;
    for (;;) {
      if (FBufStart >= FBufEnd && FillBuffer() == 0) break;
      const uint8_t c = FBuf[size_t(FBufStart)];
      const int v = hex ? HexValue(c) : (IsDigit(c) ? c - '0' : -1);
      if (v < 0) break;
      if (code <= limit) code = hex ? code * 16 + uint32_t(v) : code * 10 + uint32_t(v);
      ++FBufStart;
    }
    if ((FBufStart < FBufEnd || FillBuffer() > 0) && FBuf[size_t(FBufStart)] == ';') ++FBufStart;
    AppendReference(Out, code);
    return;
  }

  // Frequent names first.
  if (at(0) == 'l' && at(1) == 't' && at(2) == ';') {
    FBufStart += 3;
    Out.push_back(u'<');
    return;
  }
  if (at(0) == 'g' && at(1) == 't' && at(2) == ';') {
    FBufStart += 3;
    Out.push_back(u'>');
    return;
  }
  if (at(0) == 'a' && at(1) == 'm' && at(2) == 'p' && at(3) == ';') {
    FBufStart += 4;
    Out.push_back(u'&');
    return;
  }
  if (at(0) == 'q' && at(1) == 'u' && at(2) == 'o' && at(3) == 't' && at(4) == ';') {
    FBufStart += 5;
    Out.push_back(u'"');
    return;
  }
  if (at(0) == 'n' && at(1) == 'b' && at(2) == 's' && at(3) == 'p') {
    FBufStart += at(4) == ';' ? 5 : 4;
    Out.push_back(u'\u00A0');
    return;
  }
  // A name of letters and digits closed by ";" within 25 bytes.
  int32_t n = 0;
  while (n < 25 && at(n) >= 0 && IsAlnum(uint8_t(at(n)))) ++n;
  if (n == 0 || at(n) != ';') {
    Out.push_back(u'&');
    return;
  }
  Char name[25];
  for (int32_t i = 0; i < n; ++i) name[i] = b[i];
  const char32_t code = EntityDictionary().FindEntity(name, n);
  if (code == 0) {
    Out.push_back(u'&');
    return;
  }
  FBufStart += n + 1;
  AppendCodePoint(Out, code);
}

// Text up to the next "<" that starts a tag, or the end of the data: comments and
// declarations are skipped, CDATA text is taken as it is written.
void THtSAXXMLParser::ReadText(String& Out) {
  for (;;) {
    ReadRun(Out, kTextStops.Stop, true);
    if (FBufStart >= FBufEnd) return;
    if (Matches("<!--", 4)) {
      SkipComment();
    } else if (Matches("<![CDATA[", 9)) {
      FBufStart += 9;
      ReadCData(Out);
    } else if (Matches("<!", 2)) {
      SkipDeclaration();
    } else {
      return;
    }
  }
}

// After "<![CDATA[": the text up to "]]>" (consumed) or the end of the data.
void THtSAXXMLParser::ReadCData(String& Out) {
  for (;;) {
    ReadRun(Out, kCDataStops.Stop, false);
    if (FBufStart >= FBufEnd) return;
    if (Matches("]]>", 3)) {
      FBufStart += 3;
      return;
    }
    Out.push_back(u']');
    ++FBufStart;
  }
}

// At "<!--": skips the comment with its "-->" (to the end of the data when it has
// none).
void THtSAXXMLParser::SkipComment() {
  FBufStart += 4;
  int dashes = 0;
  for (;;) {
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return;
    const uint8_t c = FBuf[size_t(FBufStart++)];
    if (c == '>' && dashes >= 2) return;
    dashes = c == '-' ? dashes + 1 : 0;
  }
}

// At "<!" of a document type or other declaration: skips it up to its ">", passing
// over quoted strings, an internal subset in brackets and comments in it.
void THtSAXXMLParser::SkipDeclaration() {
  FBufStart += 2;
  int32_t depth = 0;
  uint8_t quote = 0;
  for (;;) {
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return;
    const uint8_t c = FBuf[size_t(FBufStart)];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '<' && Matches("<!--", 4)) {
      SkipComment();
      continue;
    } else if (c == '>' && depth == 0) {
      ++FBufStart;
      return;
    }
    ++FBufStart;
  }
}

// Inside a processing instruction: moves to its "?>" (left unread), or to the end of
// the data.
void THtSAXXMLParser::SkipToPIEnd() {
  for (;;) {
    if (!Ensure(2)) {
      FBufStart = FBufEnd;
      return;
    }
    if (FBuf[size_t(FBufStart)] == '?' && FBuf[size_t(FBufStart) + 1] == '>') return;
    ++FBufStart;
  }
}

void THtSAXXMLParser::SkipName() {
  for (;;) {
    while (FBufStart < FBufEnd && !kNameStops.Stop[FBuf[size_t(FBufStart)]]) ++FBufStart;
    if (FBufStart < FBufEnd || FillBuffer() == 0) return;
  }
}

// Passes over the attributes of a start tag up to "/", ">" or "?" outside a quoted
// value (left unread).
void THtSAXXMLParser::SkipAttributes() {
  for (;;) {
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return;
    const uint8_t c = FBuf[size_t(FBufStart)];
    if (c == '/' || c == '>' || c == '?') return;
    ++FBufStart;
    if (c != '=') continue;
    SkipBlanks();
    if (FBufStart >= FBufEnd) return;
    const uint8_t q = FBuf[size_t(FBufStart)];
    if (q != '"' && q != '\'') continue;
    ++FBufStart;
    for (;;) {
      if (FBufStart >= FBufEnd && FillBuffer() == 0) return;
      if (FBuf[size_t(FBufStart++)] == q) break;
    }
  }
}

// ---------------------------------------------------------------------------------
// Events

void THtSAXXMLParser::RaiseAtPosition(StringView Message) const {
  throw EHtXML(String(Message) + u" at position " + IntToStr(Position()));
}

void THtSAXXMLParser::IncLevel() {
  if (Level == INT32_MAX) RaiseAtPosition(u"XML nesting too deep");
  ++Level;
}

void THtSAXXMLParser::DecLevel() {
  if (Level == INT32_MIN) RaiseAtPosition(u"XML nesting too deep");
  --Level;
}

void THtSAXXMLParser::CheckTextAfterText() {
  if (FLastEvent == THtSAXEventType::seText) RaiseAtPosition(u"Incorrect XML");
}

void THtSAXXMLParser::ReadName() {
  FTag.clear();
  if (FBufStart < FBufEnd && FBuf[size_t(FBufStart)] == '?') {
    ++FBufStart;
    FTag.push_back(u'?');
    ReadRun(FTag, kPINameStops.Stop, false);
  } else {
    ReadRun(FTag, kNameStops.Stop, false);
  }
  const size_t colon = FTag.find(u':');
  if (colon == String::npos)
    FTagNS = FTag;
  else
    FTagNS.assign(FTag, colon + 1);
}

// At "<" of a start tag.
void THtSAXXMLParser::ReadStartTag() {
  ++FBufStart;
  ReadName();
  FLastEvent = THtSAXEventType::seTagStart;
  IncLevel();
  FAttributes->Clear();
  const bool pi = !FTag.empty() && FTag[0] == u'?';
  for (;;) {
    SkipBlanks();
    if (FBufStart >= FBufEnd) break;
    const uint8_t c = FBuf[size_t(FBufStart)];
    if (c == '/' || c == '>' || c == '?') break;
    ReadAttribute(pi);
  }
  if (pi) SkipToPIEnd();
  FinishStartTag();
  if (!FEncodingProcessed && FTag == u"?xml") ProcessXMLDeclaration();
}

// At the byte that stopped a start tag: a ">" is stepped over; at "/" or "?" a "/>" or
// "?>" may follow, which the next call reads as the element's end.
void THtSAXXMLParser::FinishStartTag() {
  FPendingClose = false;
  if (FBufStart >= FBufEnd) return;
  const uint8_t c = FBuf[size_t(FBufStart)];
  if (c == '>')
    ++FBufStart;
  else
    FPendingClose = c == '/' || c == '?';
}

// After the blanks before an attribute.
void THtSAXXMLParser::ReadAttribute(bool InPI) {
  FAttrName.clear();
  ReadRun(FAttrName, InPI ? kPIAttrNameStops.Stop : kAttrNameStops.Stop, false);
  SkipBlanks();
  if (FBufStart >= FBufEnd) return;
  if (FBuf[size_t(FBufStart)] != '=' && !FAttrName.empty()) return;  // no value: dropped
  ++FBufStart;                                                       // the "=" (or a stray byte)
  SkipBlanks();
  FAttrValue.clear();
  if (FBufStart < FBufEnd) {
    const uint8_t q = FBuf[size_t(FBufStart)];
    if (q == '"' || q == '\'') {
      ++FBufStart;
      ReadRun(FAttrValue, q == '"' ? kDQuotedStops.Stop : kSQuotedStops.Stop, true);
      if (FBufStart < FBufEnd) ++FBufStart;  // the closing quote
    } else {
      ReadRun(FAttrValue, InPI ? kPIUnquotedStops.Stop : kUnquotedStops.Stop, true);
    }
  }
  if (FAttrName.empty()) return;
  if (FAttributes->Count() >= kMaxAttributes)
    RaiseAtPosition(u"More than " + IntToStr(kMaxAttributes) + u" attributes in one XML tag");
  FAttributes->Add(FAttrName, FAttrValue);
}

// At "</".
void THtSAXXMLParser::ReadEndTag() {
  FBufStart += 2;
  ReadName();
  FLastEvent = THtSAXEventType::seTagEnd;
  SkipBlanks();
  if (FBufStart < FBufEnd) ++FBufStart;  // normally the ">"
  DecLevel();
}

void THtSAXXMLParser::ProcessXMLDeclaration() {
  FEncodingProcessed = true;
  // UTF-16 input reaches the scanner as UTF-8 whatever the declaration says.
  if (FUtf16) return;
  const String charset = AsciiLower(FAttributes->GetAttribute(u"encoding"));
  const uint32_t cp = THtmlParser::CharsettoCodepage(charset);
  if (cp == uint32_t(CP_UTF8)) {
    FEncoding = THtmlEncoding::heUTF8;
  } else if (cp != 0 && cp != uint32_t(CP_UTF16LE) && cp != uint32_t(CP_UTF16BE) &&
             IsCodePageSupported(int32_t(cp))) {
    FEncoding = THtmlEncoding::heANSI;
    FCodePage = int32_t(cp);
  } else {
    return;
  }
  SetupDecoding();
}

bool THtSAXXMLParser::Next() {
  FTokenStart = Position();
  for (;;) {
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return false;
    const uint8_t b = FBuf[size_t(FBufStart)];
    const bool pending = FPendingClose && FLastEvent == THtSAXEventType::seTagStart;
    FPendingClose = false;
    if (b == '/' || b == '?') {
      if (pending && Ensure(2) && FBuf[size_t(FBufStart) + 1] == '>') {
        FBufStart += 2;
        FLastEvent = THtSAXEventType::seTagEnd;
        DecLevel();
        return true;
      }
      if (!pending) CheckTextAfterText();
      FText.clear();
      ReadText(FText);
      FLastEvent = THtSAXEventType::seText;
      return true;
    }
    if (b == '<') {
      // A "<" that ends the data starts nothing.
      if (!Ensure(2)) {
        FBufStart = FBufEnd;
        return false;
      }
      const uint8_t c = FBuf[size_t(FBufStart) + 1];
      if (c == '/') {
        ReadEndTag();
        return true;
      }
      if (c == '!') {
        if (Matches("<!--", 4)) {
          SkipComment();
          continue;
        }
        if (!Matches("<![CDATA[", 9)) {
          SkipDeclaration();
          continue;
        }
        // A CDATA section starts a text; an empty one (with nothing after it up to
        // the next tag) is no event.
        CheckTextAfterText();
        FText.clear();
        ReadText(FText);
        if (FText.empty()) continue;
        FLastEvent = THtSAXEventType::seText;
        return true;
      }
      ReadStartTag();
      return true;
    }
    CheckTextAfterText();
    FText.clear();
    ReadText(FText);
    FLastEvent = THtSAXEventType::seText;
    return true;
  }
}

String THtSAXXMLParser::GetAttr(StringView AttrName) const {
  return FAttributes->GetAttribute(AttrName);
}

void THtSAXXMLParser::SkipLevel() {
  const int32_t level = Level;
  while (Level >= level && Next()) {
  }
}

// ---------------------------------------------------------------------------------
// Plain text

// One text event of ExtractText (at its first byte): a leading run of blanks counts
// as its last character, and only where the collected text does not already end
// with a blank; a text of blanks alone adds one space.
void THtSAXXMLParser::ExtractTextEvent(TFastString& FS, bool InHead) {
  FLastEvent = THtSAXEventType::seText;
  FText.clear();
  ReadText(FText);
  if (InHead) return;
  size_t lead = 0;
  while (lead < FText.size() && FText[lead] <= 32) ++lead;
  const Char last = FS.LastChar();
  const bool dropBlank = FS.TotalLength() == 0 || last <= 32;
  if (lead == FText.size()) {
    if (lead > 0 && !dropBlank) FS.AddChar(u' ');
    return;
  }
  if (lead > 0 && !dropBlank) FS.AddChar(FText[lead - 1]);
  FS.Add(StringView(FText).substr(lead));
}

void THtSAXXMLParser::ExtractText(TFastString& FS, const THtTextCallback& AOnText) {
  bool inHead = false;
  // The raw name at the cursor begins with Prefix.
  auto nameStarts = [&](const char* Prefix, int32_t Len) { return Matches(Prefix, Len); };
  auto breakBefore = [&]() {
    if (FS.LastChar() == u'\r') return;
    if (nameStarts("p", 1) || nameStarts("td", 2) || nameStarts("div", 3) || nameStarts("li", 2))
      FS.AddChar(u'\r');
  };
  for (;;) {
    FTokenStart = Position();
    if (FBufStart >= FBufEnd && FillBuffer() == 0) return;
    const uint8_t b = FBuf[size_t(FBufStart)];
    const bool pending = FPendingClose && FLastEvent == THtSAXEventType::seTagStart;
    FPendingClose = false;
    if (b == '/' || b == '?') {
      if (pending && Ensure(2) && FBuf[size_t(FBufStart) + 1] == '>') {
        FBufStart += 2;
        FLastEvent = THtSAXEventType::seTagEnd;
        DecLevel();
        continue;
      }
      if (!pending) {
        CheckTextAfterText();
        ExtractTextEvent(FS, inHead);
        if (AOnText && !AOnText(this, FS)) return;
      } else {
        ExtractTextEvent(FS, inHead);
      }
      continue;
    }
    if (b == '<') {
      if (!Ensure(2)) return;
      const uint8_t c = FBuf[size_t(FBufStart) + 1];
      if (c == '/') {
        FBufStart += 2;
        breakBefore();
        if (nameStarts("head", 4)) inHead = false;
        SkipName();
        SkipBlanks();
        if (FBufStart < FBufEnd) ++FBufStart;
        FLastEvent = THtSAXEventType::seTagEnd;
        DecLevel();
        continue;
      }
      if (c == '!') {
        if (Matches("<!--", 4)) {
          SkipComment();
          continue;
        }
        if (!Matches("<![CDATA[", 9)) {
          SkipDeclaration();
          continue;
        }
        CheckTextAfterText();
        ExtractTextEvent(FS, inHead);
        if (AOnText && !AOnText(this, FS)) return;
        continue;
      }
      if (!FEncodingProcessed && Matches("<?xml", 5) && Ensure(6) &&
          kNameStops.Stop[FBuf[size_t(FBufStart) + 5]]) {
        // The declaration is read in full so that its encoding applies.
        ReadStartTag();
        continue;
      }
      ++FBufStart;
      breakBefore();
      if (nameStarts("head", 4)) inHead = true;
      FLastEvent = THtSAXEventType::seTagStart;
      IncLevel();
      if (c == '?') {
        SkipToPIEnd();
      } else {
        SkipName();
        SkipAttributes();
      }
      FinishStartTag();
      continue;
    }
    CheckTextAfterText();
    ExtractTextEvent(FS, inHead);
    if (AOnText && !AOnText(this, FS)) return;
  }
}

}  // namespace ht
