/*
 * Reads CMap programs into map records and decodes shown strings through such a map. A parser
 * object walks the token stream once: its main loop waits for a section keyword, hands the section
 * to the method for its kind, and that method consumes tokens and adds records to the map. Sorting
 * comes last, after the final section, so records may be added in file order. Decoding is separate
 * from parsing: it cuts a string into one- or two-byte codes, looks up each one and appends codes
 * and characters to a run that the caller keeps and clears.
 */
#include "pdf/content/pdf_cmap.h"

#include <algorithm>

#include "pdf/syntax/pdf_tokenizer.h"

namespace ht {

namespace {

// Most UTF-16 units a destination keeps.
constexpr size_t kMaxUnits = 16;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A hexadecimal string written without blanks or other characters between its digits
// (a literal string counts as clean); From..To holds the token's raw bytes.
bool CleanHex(const TPDFTokenizer& T, const TPDFToken& Token, size_t From, size_t To) {
  // The digits are looked at in the raw source, since the decoded bytes no longer show what stood
  // between them. <00410042> is clean, <0041 0042> is not.
  if (Token.Kind != tkHexString) return true;
  const std::string& d = T.Data();
  size_t i = d.find('<', From);
  if (i == std::string::npos || i >= To) return true;
  for (++i; i < To && i < d.size() && d[i] != '>'; ++i)
    if (!IsHexDigit(d[i])) return false;
  return true;
}

// A low surrogate: only these complete a pair (a high surrogate before anything
// else stands alone).
bool IsLow(uint16_t U) {
  return U >= 0xDC00 && U <= 0xDFFF;
}

bool IsStringToken(const TPDFToken& T) {
  return T.Kind == tkString || T.Kind == tkHexString;
}

std::vector<uint16_t> Units(const std::string& B) {
  std::vector<uint16_t> u;
  // Units are big-endian, and an odd byte at the end is dropped: 00 41 00 gives the single unit
  // 0x0041.
  for (size_t i = 0; i + 1 < B.size(); i += 2)
    u.push_back(uint16_t(uint8_t(B[i]) << 8 | uint8_t(B[i + 1])));
  return u;
}

// The value of a source code, range bound or range destination.
uint32_t CodeValue(const TPDFToken& T) {
  // A token that is not a string counts as 0, so a malformed bound does not stop the section.
  if (!IsStringToken(T)) return 0;
  const std::string& b = T.Bytes;
  if (b.empty()) return 0;
  // Up to three bytes are one big-endian number, so 01 F6 00 is 0x01F600 and not a UTF-16 unit
  // plus a rest.
  if (b.size() <= 3) {
    uint32_t v = 0;
    for (char c : b) v = v << 8 | uint8_t(c);
    return v;
  }
  const std::vector<uint16_t> u = Units(b);
  uint32_t v = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    // Each character replaces the one before, so the last one is the result. D8 3D DE 00 is one
    // pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    v = u[i];
    if (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size() && IsLow(u[i + 1])) {
      v = 0x10000 + ((uint32_t(u[i]) - 0xD800) << 10) + (uint32_t(u[i + 1]) & 0x3FF);
      ++i;
    }
  }
  return v;
}

class TCMapParser {
 public:
  TCMapParser(std::string Data, TPDFCMap& Map) : T(std::move(Data)), M(Map) {}

  void Run() {
    while (Next()) {
      const std::string w = Text();
      if (w == "begincodespacerange") {
        CodeSpace();
      } else if (w == "beginbfchar") {
        BfChar();
      } else if (w == "beginbfrange") {
        Range("endbfrange", false);
      } else if (w == "begincidrange") {
        Range("endcidrange", true);
      }
    }
    M.Sort();
  }

 private:
  bool Next() {
    T.TokenCount = 0;
    // from_ and to_ enclose the token just read, with blanks before it included. Clean depends on
    // them, so it has to be asked about a token before the following Next().
    from_ = T.Position;
    const bool ok = T.Next();
    to_ = T.Position;
    return ok;
  }
  bool Clean(const TPDFToken& Token) const { return CleanHex(T, Token, from_, to_); }
  // The characters of a bare word, the text of a name, else empty.
  std::string Text() {
    const TPDFToken& t = T.Current();
    if (t.Kind == tkWord) return std::string(T.RawText(t));
    if (t.Kind == tkName) return t.Text;
    return {};
  }
  bool IsWord(const char* W) { return T.Current().Kind == tkWord && Text() == W; }

  void CodeSpace() {
    // The first code space section decides the code length. This call reads its low bound; later
    // sections lose one token here and change nothing.
    if (!Next() || codeSpaceSeen_) return;
    codeSpaceSeen_ = true;
    const std::string& d = T.Data();
    // The high bound is measured in the raw data without moving the tokenizer. From '<' to '>' is
    // 3 for <FF>, giving one byte, and 5 for <FFFF>, giving two.
    const size_t lt = d.find('<', T.Position);
    if (lt == std::string::npos) return;
    const size_t gt = d.find('>', lt);
    if (gt == std::string::npos) return;
    M.CodeSpaceBytes = gt - lt <= 3 ? 1 : 2;
  }

  void BfChar() {
    while (Next() && !IsWord("endbfchar")) {
      const uint32_t src = CodeValue(T.Current()) & 0xFFFF;
      // An end keyword in the place of a destination closes the section, and the code without a
      // partner is dropped.
      if (!Next() || IsWord("endbfchar")) return;
      const TPDFToken& dst = T.Current();
      if (!IsStringToken(dst) || dst.Bytes.empty()) continue;
      const std::string& b = dst.Bytes;
      uint32_t value = 0;
      String text;
      if (b.size() == 1) {
        value = uint8_t(b[0]);
      } else if (b.size() == 2) {
        value = uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]);
      } else {
        // A string that is not clean adds no ordinary characters to the text, so its last
        // character becomes the value instead.
        const bool clean = Clean(dst);
        const std::vector<uint16_t> u = Units(b);
        for (size_t i = 0; i < u.size(); ++i) {
          const uint16_t c = u[i];
          // Value follows the last character while text collects them together: 0066 0066 0069
          // ends with value 0x69 and text "ffi", and the text is what is kept.
          value = c;
          if (c >= 0xD800 && c <= 0xDBFF) {
            if (text.size() < kMaxUnits) text += Char(c);
            if (i + 1 < u.size() && IsLow(u[i + 1])) {
              ++i;
              if (text.size() < kMaxUnits) text += Char(u[i]);
              value = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(u[i]) & 0x3FF);
            }
          } else if ((c < 0xD800 || c > 0xDFFF) && clean && text.size() < kMaxUnits) {
            text += Char(c);
          }
        }
        // Two units or more are a text unless they are one surrogate pair (U+FFFF as the
        // last unit too: a bfrange array keeps such a text, and a written map reads back).
        if (!((value <= 0xFFFF && text.size() > 1) || text.size() > 2)) text.clear();
        // A text of one character (a surrogate pair) is that character.
        if (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 &&
            text[1] <= 0xDFFF) {
          // Reached when something the text does not hold followed the pair, such as a lone low
          // surrogate; value then has to be computed again from the pair.
          value = 0x10000 + ((uint32_t(text[0]) - 0xD800) << 10) + (uint32_t(text[1]) & 0x3FF);
          text.clear();
        }
      }
      if (value == 0xFFFD && text.empty()) continue;
      M.AddRec(src, src, int32_t(value), text, {});
    }
  }

  void Range(const char* End, bool Cid) {
    while (Next() && !IsWord(End)) {
      const uint32_t low = CodeValue(T.Current()) & 0xFFFF;
      if (!Next() || IsWord(End)) return;
      const uint32_t high = CodeValue(T.Current()) & 0xFFFF;
      if (!Next() || IsWord(End)) return;
      const TPDFToken& dst = T.Current();
      if (dst.Kind == tkArrayOpen) {
        // Codes count up from low, and the array's own length decides how many are assigned; high
        // is not consulted.
        uint32_t code = low;
        while (Next() && T.Current().Kind != tkArrayClose) {
          // The end keyword inside an array that was not closed ends the whole section.
          if (IsWord(End)) return;
          uint32_t value = 0;
          String text;
          Element(T.Current(), value, text);
          // U+FFFD alone maps nothing, as in bfchar.
          if (code <= 0xFFFF && !(value == 0xFFFD && text.empty()) && value <= 0x10FFFF)
            M.AddRec(code, code, int32_t(value), text, {});
          // The code advances past skipped elements too, so later ones keep their places: with low
          // 5, <0041> <FFFD> <0043> maps 5 and 7.
          ++code;
        }
        continue;
      }
      uint32_t value;
      if (Cid && dst.Kind == tkNumber)
        value = uint32_t(std::clamp<int64_t>(dst.Int, 0, 0x10FFFF));
      else
        value = CodeValue(dst);
      // Values past Unicode (three-byte destinations) map nothing.
      if (high < low || (high == low && value == 0xFFFD) || value > 0x10FFFF) continue;
      // One record covers the whole range; DecodeToLine adds the distance from its start to its
      // base.
      M.AddRec(low, high, int32_t(value), {}, {});
    }
  }

  // One destination of a bfrange array.
  void Element(const TPDFToken& Dst, uint32_t& Value, String& Text) {
    // Value and Text have to arrive as 0 and empty, because an element that is not a string leaves
    // them untouched.
    if (!IsStringToken(Dst)) return;
    const std::string& b = Dst.Bytes;
    if (b.size() <= 3) {
      Value = CodeValue(Dst);
      return;
    }
    const bool clean = Clean(Dst);
    const std::vector<uint16_t> u = Units(b);
    for (size_t i = 0; i < u.size(); ++i) {
      const uint16_t c = u[i];
      if (c == 0xFFFD) continue;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && IsLow(u[i + 1])) {
        Value = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(u[i + 1]) & 0x3FF);
        ++i;
      } else if (c < 0xD800 || c > 0xDFFF) {
        if (clean) {
          if (Text.size() < kMaxUnits) Text += Char(c);
        } else {
          Value = c;
        }
      }
    }
    // A text of one unit is that character (so it reads back the same when written).
    if (Text.size() == 1) {
      Value = Text[0];
      Text.clear();
    }
  }

  TPDFTokenizer T;
  TPDFCMap& M;
  bool codeSpaceSeen_ = false;
  size_t from_ = 0;  // the raw bytes of the current token
  size_t to_ = 0;
};

}  // namespace

void TPDFLine::Reserve(int32_t N) {
  // Sizes of the buffers are room, while CharCount and CodeCount say how much is in use. Buffers
  // grow but do not shrink, and Ints needs one entry more than the characters for the adjustment
  // before the first.
  const size_t chars = size_t(CharCount) + size_t(std::max(N, 0));
  if (Text.size() < chars) Text.resize(chars);
  const size_t codes = size_t(CodeCount) + size_t(std::max(N, 0));
  if (Codes.size() < codes) Codes.resize(codes);
  if (Ints.size() < chars + 1) Ints.resize(chars + 1);
}

std::unique_ptr<TPDFCMap> TPDFCMap::Parse(std::string Data) {
  auto map = std::make_unique<TPDFCMap>();
  map->ParseInto(std::move(Data));
  return map;
}

void TPDFCMap::ParseInto(std::string Data) {
  TCMapParser(std::move(Data), *this).Run();
}

void TPDFCMap::DecodeToLine(const THtCMap& Map, std::string_view Bytes, TPDFLine& Line,
                            int32_t CodeBytes, bool UseLigatures) {
  const int32_t step = CodeBytes == 2 ? 2 : 1;
  // A code may become a surrogate pair, hence two characters of room for each; longer ligatures
  // reserve their own.
  Line.Reserve(int32_t(Bytes.size() / size_t(step)) * 2 + 2);
  auto put = [&Line](Char C) {
    if (size_t(Line.CharCount) + 1 >= Line.Text.size()) Line.Reserve(8);
    Line.Text[size_t(Line.CharCount)] = C;
    // Entry k + 1 is the adjustment after the k-th character (entry 0 before the first).
    Line.Ints[size_t(Line.CharCount) + 1] = 0;
    ++Line.CharCount;
  };
  for (size_t i = 0; i < Bytes.size();) {
    uint32_t code = uint8_t(Bytes[i]);
    // An odd byte at the end of a two-byte string is a code by itself: 00 41 42 gives 0x0041 and
    // 0x42.
    if (step == 2 && i + 1 < Bytes.size()) {
      code = code << 8 | uint8_t(Bytes[i + 1]);
      i += 2;
    } else {
      ++i;
    }
    if (size_t(Line.CodeCount) >= Line.Codes.size()) Line.Codes.resize(size_t(Line.CodeCount) + 16);
    Line.Codes[size_t(Line.CodeCount++)] = uint16_t(code);
    const THtCMapRec* r = Map.Find(code);
    if (r == nullptr) {
      put(Char(uint16_t(code + uint32_t(Map.CIDShift))));
    } else if (UseLigatures && !r->Ligature.empty()) {
      Line.Reserve(int32_t(r->Ligature.size()) + 1);
      // Noted before the characters are put, while CharCount is still the index of the first one.
      // Codes grows by one entry here but Text by several.
      if (r->Ligature.size() > 1) Line.Ligatures.emplace_back(Line.CharCount, int32_t(r->Ligature.size()));
      for (Char c : r->Ligature) put(c);
    } else {
      // With CStart 0x20 and CBase 0x41, code 0x22 gives 0x43.
      const uint32_t v = code + r->CBase - r->CStart;
      if (v > 0xFFFF && v <= 0x10FFFF) {
        // Values above 0xFFFF need two units: 0x1F600 becomes D83D DE00.
        put(Char(0xD800 + ((v - 0x10000) >> 10)));
        put(Char(0xDC00 + ((v - 0x10000) & 0x3FF)));
      } else {
        put(Char(uint16_t(v)));
      }
    }
  }
}

}  // namespace ht
