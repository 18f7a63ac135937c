// The direct reader of Type 1 font programs (see type1_reader.h).
#include "fonts/type1_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "fonts/otf_stream.h"    // EHtFontException
#include "fonts/ps_tokenizer.h"  // IsPSDelimiter

namespace ht {

namespace {

// Reads a Type 1 program without executing it, by recognising the forms such programs commonly
// take. ReadType1Parts scans the clear text up to eexec, decrypts the rest into P.Storage and
// scans that for subroutines and glyph programs, which it first notes as spans and decrypts in
// place at the end; the results point into P.Storage. The helpers share a TScanner and put its Pos
// back when a token is not theirs. A false result means a form this reader does not handle and may
// leave P partly filled; data that ends early or holds impossible numbers throws EHtFontException.
constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharStringKey = 4330;
constexpr int32_t kMaxLenIV = 64;

[[noreturn]] void CutShort() {
  throw EHtFontException(u"Type 1 font program is cut short");
}

// IsPSDelimiter as a table: the scanner asks it of every byte of the clear text.
const std::array<bool, 256> kDelimiters = [] {
  std::array<bool, 256> t{};
  for (size_t c = 0; c < t.size(); ++c) t[c] = IsPSDelimiter(uint8_t(c));
  return t;
}();

bool IsDelimiter(uint8_t C) {
  return kDelimiters[C];
}

// Zero counts as white space here, but code about to read binary data excludes it, since it may be
// the first data byte.
bool IsSpace(uint8_t C) {
  return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == 0;
}

int HexValue(uint8_t C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

String Latin1Text(std::string_view Text) {
  return String(Text.begin(), Text.end());
}

enum class TKind : uint8_t { End, Name, Word, Number, String, Open, Close, Other };

// Text is a view of the scanned bytes, not a copy, so it lives no longer than they do. Integer
// stays false for a real even when its value is whole, as in 5.0.
struct TToken {
  TKind Kind = TKind::End;
  std::string_view Text;  // a name without its slash, a string without its parentheses
  double Number = 0;
  bool Integer = false;
};

// The tokens of a program: words, literal names, numbers, strings, brackets. A hex
// string and anything that starts no token come out as Other; it never raises.
class TScanner {
 public:
  TScanner(const uint8_t* AData, size_t ASize) : D(AData), N(ASize) {}

  TToken Next() {
    TToken t;
    SkipSpace();
    if (Pos >= N) return t;
    const uint8_t c = D[Pos];
    if (c == '/') {
      const size_t from = ++Pos;
      if (Pos < N && D[Pos] == '/') ++Pos;  // an immediately evaluated name: a word
      const size_t start = Pos;
      while (Pos < N && !IsDelimiter(D[Pos])) ++Pos;
      t.Kind = start == from ? TKind::Name : TKind::Word;
      t.Text = View(start, Pos);
    } else if (c == '(') {
      t.Kind = TKind::String;
      const size_t start = ++Pos;
      int depth = 1;
      while (Pos < N) {
        const uint8_t b = D[Pos];
        if (b == '\\') {
          // The escaped byte is jumped over so that \( and \) leave depth alone: (a\)b(c)) ends at
          // its last parenthesis. A backslash as the last byte moves Pos past N, which the min
          // below undoes.
          Pos += 2;
          continue;
        }
        if (b == '(') ++depth;
        if (b == ')' && --depth == 0) break;
        ++Pos;
      }
      Pos = std::min(Pos, N);
      t.Text = View(start, Pos);
      if (Pos < N) ++Pos;
    } else if (c == '<' && Pos + 1 < N && D[Pos + 1] == '<') {
      t.Kind = TKind::Open;
      t.Text = View(Pos, Pos + 2);
      Pos += 2;
    } else if (c == '>' && Pos + 1 < N && D[Pos + 1] == '>') {
      t.Kind = TKind::Close;
      t.Text = View(Pos, Pos + 2);
      Pos += 2;
    } else if (c == '<') {
      t.Kind = TKind::Other;
      while (Pos < N && D[Pos] != '>') ++Pos;
      if (Pos < N) ++Pos;
    } else if (c == '[' || c == '{') {
      t.Kind = TKind::Open;
      t.Text = View(Pos, Pos + 1);
      ++Pos;
    } else if (c == ']' || c == '}') {
      t.Kind = TKind::Close;
      t.Text = View(Pos, Pos + 1);
      ++Pos;
    } else if (IsDelimiter(c)) {
      t.Kind = TKind::Other;
      // Stepping over a lone ) or > keeps Next from returning the same byte for ever.
      ++Pos;
    } else {
      const size_t start = Pos;
      while (Pos < N && !IsDelimiter(D[Pos])) ++Pos;
      t.Text = View(start, Pos);
      t.Kind = ToNumber(t) ? TKind::Number : TKind::Word;
    }
    return t;
  }

  // The bytes of a binary string whose length and reading word were just read: after
  // one space, Length bytes.
  std::span<uint8_t> Binary(double Length, uint8_t* Writable) {
    if (Pos < N && IsSpace(D[Pos]) && D[Pos] != 0) ++Pos;
    // The test is made on the double, before the conversion, so a negative or huge length throws
    // instead of becoming a wrong size_t. Asking for 50 bytes with 40 left throws as well.
    if (!(Length >= 0) || Length > double(N - Pos)) CutShort();
    const size_t n = size_t(Length);
    // Writable must be the start of the very bytes this scanner reads, as Pos indexes both.
    std::span<uint8_t> r(Writable + Pos, n);
    Pos += n;
    return r;
  }

  size_t Pos = 0;

 private:
  std::string_view View(size_t From, size_t To) const {
    return std::string_view(reinterpret_cast<const char*>(D) + From, To - From);
  }

  void SkipSpace() {
    while (Pos < N) {
      const uint8_t c = D[Pos];
      if (IsSpace(c)) {
        ++Pos;
      } else if (c == '%') {
        while (Pos < N && D[Pos] != '\n' && D[Pos] != '\r') ++Pos;
      } else {
        break;
      }
    }
  }

  // Integers, reals and radix numbers (16#FF).
  static bool ToNumber(TToken& T) {
    const char* b = T.Text.data();
    const char* e = b + T.Text.size();
    const char* s = b + (b < e && (*b == '+' || *b == '-'));
    // A number starts with a digit or a point (after its sign): the words of a program
    // (RD, def, put) and words a C library reads as numbers (inf, nan) are no numbers.
    if (s == e || !((*s >= '0' && *s <= '9') || *s == '.')) return false;
    // Gathering stops once v reaches 2^40, so v * 10 + 9 fits in 64 bits; a longer number falls
    // through to from_chars and comes out as a real.
    int64_t v = 0;
    const char* p = s;
    while (p < e && *p >= '0' && *p <= '9' && v < (int64_t(1) << 40)) v = v * 10 + (*p++ - '0');
    if (p == e) {
      T.Number = double(*b == '-' ? -v : v);
      T.Integer = true;
      return true;
    }
    // For 16#FF v is 16 and r becomes 15, then 15 * 16 + 15 = 255. With a sign, a base outside 2
    // to 36 or a digit too large for the base, as in 8#9, the token stays a word.
    if (p > s && *p == '#' && *b != '-' && *b != '+' && v >= 2 && v <= 36) {
      int64_t r = 0;
      const char* q = p + 1;
      if (q == e) return false;
      for (; q < e; ++q) {
        const int d = *q >= '0' && *q <= '9'   ? *q - '0'
                      : *q >= 'a' && *q <= 'z' ? *q - 'a' + 10
                      : *q >= 'A' && *q <= 'Z' ? *q - 'A' + 10
                                               : 99;
        if (d >= v || r > (int64_t(1) << 40)) return false;
        r = r * v + d;
      }
      T.Number = double(r);
      T.Integer = true;
      return true;
    }
    double d = 0;
    // from_chars accepts a minus sign but no plus, and the check of end makes 1.2.3 a word.
    const char* from = *b == '+' ? b + 1 : b;
    const auto [end, ec] = std::from_chars(from, e, d);
    if (ec != std::errc() || end != e) return false;
    T.Number = d;
    return true;
  }

  const uint8_t* D;
  size_t N;
};

// The characters of a string's text with its escapes undone (a character per byte).
String DecodeString(std::string_view Raw) {
  String out;
  out.reserve(Raw.size());
  for (size_t i = 0; i < Raw.size(); ++i) {
    uint8_t c = uint8_t(Raw[i]);
    if (c == '\\' && i + 1 < Raw.size()) {
      c = uint8_t(Raw[++i]);
      switch (c) {
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case '\r':
          if (i + 1 < Raw.size() && Raw[i + 1] == '\n') ++i;
          continue;
        case '\n':
          continue;
        default:
          // Takes up to three octal digits: \101 goes 1, 8, 65 and gives 'A'; a value above 255
          // keeps its low eight bits. Another escaped character, such as a parenthesis, stands for
          // itself.
          if (c >= '0' && c <= '7') {
            uint32_t v = c - '0';
            for (int k = 0; k < 2 && i + 1 < Raw.size() && Raw[i + 1] >= '0' && Raw[i + 1] <= '7';
                 ++k)
              v = v * 8 + uint32_t(Raw[++i] - '0');
            c = uint8_t(v);
          }
      }
    }
    out.push_back(char16_t(c));
  }
  return out;
}

bool IsWord(const TToken& T, std::string_view W) {
  return T.Kind == TKind::Word && T.Text == W;
}

// Up to Count numbers between brackets (or braces).
std::vector<float> ReadNumbers(TScanner& S) {
  std::vector<float> r;
  if (S.Next().Kind != TKind::Open) return r;
  for (TToken t = S.Next(); t.Kind == TKind::Number && r.size() < 16; t = S.Next())
    r.push_back(float(t.Number));
  return r;
}

// FontInfo's entries up to its `end`; false at eexec or the end of the data.
bool ReadInfo(TScanner& S, TType1Info& Info) {
  for (TToken t = S.Next();; t = S.Next()) {
    if (t.Kind == TKind::End || IsWord(t, "eexec")) return false;
    if (IsWord(t, "end")) return true;
    if (t.Kind != TKind::Name) continue;
    const std::string_view key = t.Text;
    // Going back after an unknown key lets the second name in /Foo /Weight (Bold) still be seen as
    // a key.
    const size_t at = S.Pos;
    const TToken v = S.Next();
    String* text = key == "FamilyName"  ? &Info.FamilyName
                   : key == "FullName"  ? &Info.FullName
                   : key == "Notice"    ? &Info.Notice
                   : key == "Weight"    ? &Info.Weight
                   : key == "version"   ? &Info.version
                   : key == "Copyright" ? &Info.Copyright
                                        : nullptr;
    double* number = key == "ItalicAngle"          ? &Info.ItalicAngle
                     : key == "UnderlinePosition"  ? &Info.UnderlinePosition
                     : key == "UnderlineThickness" ? &Info.UnderlineThickness
                                                   : nullptr;
    if (text && v.Kind == TKind::String)
      *text = DecodeString(v.Text);
    else if (text && v.Kind == TKind::Name)
      *text = Latin1Text(v.Text);
    else if (number && v.Kind == TKind::Number)
      *number = v.Number;
    else
      S.Pos = at;  // the value may be the next key
  }
}

// /Encoding's value up to its `def`; false for a form this reader does not know.
bool ReadEncoding(TScanner& S, TType1Parts& P) {
  TToken t = S.Next();
  if (IsWord(t, "StandardEncoding")) {
    // As the interpreter names it: the PDF name of the text encoding.
    P.EncodingName = u"WinAnsiEncoding";
    return true;
  }
  // The size is limited before the vector is made, so a damaged number cannot ask for a huge one.
  if (t.Kind != TKind::Number || !t.Integer || t.Number < 0 || t.Number > 65536 ||
      !IsWord(S.Next(), "array"))
    return false;
  std::vector<String>& codes = P.Encoding.emplace(size_t(t.Number));
  const size_t size = codes.size();
  for (t = S.Next();; t = S.Next()) {
    if (IsWord(t, "dup")) {
      // "dup 65 /A put" stores A at 65. The declarators are evaluated left to right, so this
      // statement reads the code first and then the name.
      const TToken code = S.Next(), name = S.Next();
      if (code.Kind != TKind::Number || !code.Integer || code.Number < 0 ||
          code.Number >= double(size) || name.Kind != TKind::Name || !IsWord(S.Next(), "put"))
        return false;
      codes[size_t(code.Number)] = Latin1Text(name.Text);
    } else if (t.Kind == TKind::Number) {
      // first step last {1 index exch /.notdef put} for
      const TToken step = S.Next(), last = S.Next();
      // A step below 1 is refused, since the filling loop below might then not end.
      if (!t.Integer || step.Kind != TKind::Number || !step.Integer || step.Number < 1 ||
          last.Kind != TKind::Number || S.Next().Kind != TKind::Open)
        return false;
      bool notdef = false;
      for (TToken p = S.Next(); p.Kind != TKind::Close; p = S.Next()) {
        if (p.Kind == TKind::End || p.Kind == TKind::Open) return false;
        if (p.Kind == TKind::Name) notdef = p.Text == ".notdef";
      }
      if (!notdef || !IsWord(S.Next(), "for")) return false;
      // "0 1 255" fills entries 0 to 255 of a 256-entry array; a last index beyond the array stops
      // at its end.
      for (double c = std::max(t.Number, 0.0); c <= last.Number && c < double(size);
           c += step.Number)
        codes[size_t(c)] = u".notdef";
    } else if (IsWord(t, "readonly") || IsWord(t, "noaccess")) {
      continue;
    } else {
      return IsWord(t, "def");
    }
  }
}

// The clear text up to eexec; false when it has no eexec or a part of unknown form.
bool ReadClearText(TScanner& S, TType1Parts& P) {
  for (TToken t = S.Next();; t = S.Next()) {
    if (t.Kind == TKind::End) return false;
    if (IsWord(t, "eexec")) return true;
    if (t.Kind != TKind::Name) continue;
    if (t.Text == "FontName") {
      const size_t at = S.Pos;
      const TToken v = S.Next();
      if (v.Kind == TKind::Name)
        P.FontName = Latin1Text(v.Text);
      else
        S.Pos = at;
    } else if (t.Text == "FontInfo") {
      if (!ReadInfo(S, P.Info.emplace())) return false;
    } else if (t.Text == "Encoding") {
      if (!ReadEncoding(S, P)) return false;
    } else if (t.Text == "FontMatrix") {
      std::vector<float> m = ReadNumbers(S);
      // A wrong count does not fail the reading; the matrix just stays unset.
      if (m.size() == 6) P.FontMatrix = std::move(m);
    } else if (t.Text == "FontBBox") {
      std::vector<float> b = ReadNumbers(S);
      if (b.size() == 4) P.FontBBox = std::move(b);
    }
  }
}

// The eexec portion decrypted, its four leading bytes dropped: binary, or hex when its
// first four bytes are hex digits.
TBytes DecryptEexec(const uint8_t* D, size_t N) {
  size_t p = 0;
  while (p < N && IsSpace(D[p]) && D[p] != 0) ++p;
  TBytes cipher;
  const uint8_t* c = D + p;
  size_t n = N - p;
  if (n >= 4 && HexValue(c[0]) >= 0 && HexValue(c[1]) >= 0 && HexValue(c[2]) >= 0 &&
      HexValue(c[3]) >= 0) {
    cipher.reserve(n / 2);
    // hi holds the first digit of a pair, or -1. White space may split a pair, so 4, a line end
    // and A still give 0x4A; a last digit without a partner is dropped.
    int hi = -1;
    for (size_t i = 0; i < n; ++i) {
      const int v = HexValue(c[i]);
      if (v < 0) {
        if (IsSpace(c[i])) continue;
        break;
      }
      if (hi < 0) {
        hi = v;
      } else {
        cipher.push_back(uint8_t(hi << 4 | v));
        hi = -1;
      }
    }
    c = cipher.data();
    n = cipher.size();
  }
  TBytes out(n > 4 ? n - 4 : 0);
  uint16_t r = kEexecKey;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = c[i];
    // The first four bytes give no output but still advance r, on which the later bytes depend. A
    // trailer is decrypted along with the rest and turns to noise, but it lies behind closefile,
    // where the scan stops at the latest.
    if (i >= 4) out[i - 4] = uint8_t(b ^ (r >> 8));
    r = uint16_t((b + r) * 52845u + 22719u);
  }
  return out;
}

// Works in place, so a second run over the same bytes would garble them. A negative LenIV means
// the bytes are not encrypted and are passed on as they are. With LenIV 4, ten bytes give a view
// of the last six; a span shorter than LenIV gives an empty one.
void DecryptCharstring(std::span<uint8_t> Bytes, int32_t LenIV, TType1Program& Out) {
  if (LenIV < 0) {
    Out = Bytes;
    return;
  }
  uint16_t r = kCharStringKey;
  for (uint8_t& b : Bytes) {
    const uint8_t c = b;
    b = uint8_t(c ^ (r >> 8));
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  Out = Bytes.subspan(std::min(Bytes.size(), size_t(LenIV)));
}

// After a binary string: its closing words (NP, |, noaccess put, ND, |-, def).
void SkipClosingWords(TScanner& S) {
  for (;;) {
    // Pos goes back to before the first token that is no closing word: dup opens the next
    // subroutine, end closes the glyph dictionary, and a name is the next glyph. The end of the
    // data is no word either, so the loop ends there too.
    const size_t at = S.Pos;
    const TToken t = S.Next();
    if (t.Kind != TKind::Word || t.Text == "dup" || t.Text == "end") {
      S.Pos = at;
      return;
    }
  }
}

}  // namespace

// Bytes that do not begin with 0x80 are returned as they came. Otherwise the contents of segments
// of type 1 and 2 are joined until another type, an incomplete header or the end.
TBytes StripPfbSegments(const TBytes& B) {
  if (B.size() < 2 || B[0] != 0x80) return B;
  TBytes out;
  size_t p = 0;
  while (p + 2 <= B.size() && B[p] == 0x80 && (B[p + 1] == 1 || B[p + 1] == 2)) {
    if (p + 6 > B.size()) break;
    // The length is stored low byte first: 10 02 00 00 in hex is 528. The casts matter because a
    // byte shifted left by 24 as an int could overflow.
    const size_t n =
        size_t(B[p + 2]) | size_t(B[p + 3]) << 8 | size_t(B[p + 4]) << 16 | size_t(B[p + 5]) << 24;
    p += 6;
    const size_t m = std::min(n, B.size() - p);
    out.insert(out.end(), B.begin() + ptrdiff_t(p), B.begin() + ptrdiff_t(p + m));
    p += m;
  }
  return out;
}

bool ReadType1Parts(const TBytes& Bytes, TType1Parts& P) {
  P = TType1Parts();
  TScanner clear(Bytes.data(), Bytes.size());
  if (!ReadClearText(clear, P)) return false;
  P.Storage = DecryptEexec(Bytes.data() + clear.Pos, Bytes.size() - clear.Pos);
  // The spans noted below point into this buffer, so P.Storage must not be resized from here on.
  uint8_t* d = P.Storage.data();
  TScanner S(d, P.Storage.size());
  // Applied after the scan, so lenIV may come before or after Subrs; 4 holds if the program sets
  // none.
  int32_t lenIV = 4;
  std::vector<std::span<uint8_t>> subrs, charStrings;
  std::vector<String> names;
  // The flags also make the first Subrs and the first CharStrings count; later ones are not read.
  bool haveSubrs = false, haveCharStrings = false, closed = false;
  int depth = 0;  // procedures and arrays open
  for (TToken t = S.Next(); t.Kind != TKind::End; t = S.Next()) {
    if (t.Kind == TKind::Open) ++depth;
    if (t.Kind == TKind::Close) depth = std::max(depth - 1, 0);
    if (IsWord(t, "closefile")) {
      closed = true;
      break;
    }
    if (t.Kind != TKind::Name || depth > 0) continue;
    if (t.Text == "lenIV") {
      const TToken v = S.Next();
      if (v.Kind != TKind::Number) return false;
      if (!(v.Number >= -1 && v.Number <= kMaxLenIV) || !v.Integer)
        throw EHtFontException(u"Incorrect Type 1 lenIV");
      lenIV = int32_t(v.Number);
    } else if (t.Text == "OtherSubrs") {
      // An array of procedures: its elements counted, none run.
      if (S.Next().Kind != TKind::Open) return false;
      int level = 1;
      while (level > 0) {
        const TToken e = S.Next();
        if (e.Kind == TKind::End) CutShort();
        // A closing bracket lowers level before the count and an opening one raises it after, so
        // [{a {b}} {c}] counts two: the inner brace is met at level 2. Counted elements get empty
        // programs.
        if (e.Kind == TKind::Close) --level;
        if (level == 1 && e.Kind != TKind::Close) P.OtherSubrs.emplace_back();
        if (e.Kind == TKind::Open) ++level;
      }
    } else if (t.Text == "Subrs" && !haveSubrs) {
      const TToken count = S.Next(), array = S.Next();
      if (S.Pos >= P.Storage.size()) CutShort();
      if (count.Kind != TKind::Number || !count.Integer || count.Number < 0 ||
          !IsWord(array, "array"))
        return false;
      if (count.Number > double(P.Storage.size())) CutShort();
      // Numbers that no dup entry sets stay empty programs.
      subrs.assign(size_t(count.Number), {});
      haveSubrs = true;
      for (;;) {
        const size_t at = S.Pos;
        if (!IsWord(S.Next(), "dup")) {
          S.Pos = at;
          break;
        }
        const TToken index = S.Next(), length = S.Next(), reader = S.Next();
        if (index.Kind == TKind::End || length.Kind == TKind::End || reader.Kind == TKind::End)
          CutShort();
        if (length.Kind != TKind::Number || reader.Kind != TKind::Word) return false;
        if (index.Kind != TKind::Number || !index.Integer || index.Number < 0 ||
            index.Number >= double(subrs.size()))
          throw EHtFontException(u"Incorrect Type 1 subroutine number");
        // After "dup 5 23 RD" the scanner stands right behind RD, and the 23 bytes after one space
        // are subroutine 5. The reading word is not compared with a name, since fonts define their
        // own (RD or -|). A repeated number replaces the earlier span.
        subrs[size_t(index.Number)] = S.Binary(length.Number, d);
        SkipClosingWords(S);
      }
    } else if (t.Text == "CharStrings" && !haveCharStrings) {
      const TToken count = S.Next(), dict = S.Next();
      if (S.Pos >= P.Storage.size()) CutShort();
      if (count.Kind != TKind::Number || !IsWord(dict, "dict")) return false;
      haveCharStrings = true;
      for (TToken e = S.Next(); !IsWord(e, "end"); e = S.Next()) {
        if (e.Kind == TKind::End) CutShort();
        if (e.Kind != TKind::Name) continue;
        const TToken length = S.Next(), reader = S.Next();
        if (length.Kind == TKind::End || reader.Kind == TKind::End) CutShort();
        if (length.Kind != TKind::Number || reader.Kind != TKind::Word) return false;
        names.push_back(Latin1Text(e.Text));
        charStrings.push_back(S.Binary(length.Number, d));
        SkipClosingWords(S);
      }
      // Without Subrs the scan goes on, as they may follow the glyph programs.
      if (haveSubrs) break;
    }
  }
  if (!haveCharStrings) {
    // Subroutines and then the end of the data: the glyph programs were cut off.
    if (haveSubrs && !closed) CutShort();
    return false;
  }
  P.Subrs.resize(subrs.size());
  // Binary moves Pos past the bytes it returns, so no two spans overlap and nothing is decrypted
  // twice.
  for (size_t i = 0; i < subrs.size(); ++i) DecryptCharstring(subrs[i], lenIV, P.Subrs[i]);
  P.CharStrings.resize(charStrings.size());
  for (size_t i = 0; i < charStrings.size(); ++i) {
    P.CharStrings[i].first = std::move(names[i]);
    DecryptCharstring(charStrings[i], lenIV, P.CharStrings[i].second);
  }
  return true;
}

}  // namespace ht
