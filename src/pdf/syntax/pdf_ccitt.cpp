#include "pdf/syntax/pdf_ccitt.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "pdf/syntax/pdf_objects.h"

namespace ht {

namespace {

[[noreturn]] void BadCCITT() {
  throw EHtOfficeException("Incorrect CCITT image in PDF");
}

struct TCCITTCode {
  const char* Code;
  int16_t Value;
};

// Run-length codes of T.4: terminating codes, make-up codes, the extended make-up
// codes shared by both colours and EOL.
constexpr TCCITTCode kWhiteCodes[] = {
    {"00110101", 0},      {"000111", 1},        {"0111", 2},          {"1000", 3},
    {"1011", 4},          {"1100", 5},          {"1110", 6},          {"1111", 7},
    {"10011", 8},         {"10100", 9},         {"00111", 10},        {"01000", 11},
    {"001000", 12},       {"000011", 13},       {"110100", 14},       {"110101", 15},
    {"101010", 16},       {"101011", 17},       {"0100111", 18},      {"0001100", 19},
    {"0001000", 20},      {"0010111", 21},      {"0000011", 22},      {"0000100", 23},
    {"0101000", 24},      {"0101011", 25},      {"0010011", 26},      {"0100100", 27},
    {"0011000", 28},      {"00000010", 29},     {"00000011", 30},     {"00011010", 31},
    {"00011011", 32},     {"00010010", 33},     {"00010011", 34},     {"00010100", 35},
    {"00010101", 36},     {"00010110", 37},     {"00010111", 38},     {"00101000", 39},
    {"00101001", 40},     {"00101010", 41},     {"00101011", 42},     {"00101100", 43},
    {"00101101", 44},     {"00000100", 45},     {"00000101", 46},     {"00001010", 47},
    {"00001011", 48},     {"01010010", 49},     {"01010011", 50},     {"01010100", 51},
    {"01010101", 52},     {"00100100", 53},     {"00100101", 54},     {"01011000", 55},
    {"01011001", 56},     {"01011010", 57},     {"01011011", 58},     {"01001010", 59},
    {"01001011", 60},     {"00110010", 61},     {"00110011", 62},     {"00110100", 63},
    {"11011", 64},        {"10010", 128},       {"010111", 192},      {"0110111", 256},
    {"00110110", 320},    {"00110111", 384},    {"01100100", 448},    {"01100101", 512},
    {"01101000", 576},    {"01100111", 640},    {"011001100", 704},   {"011001101", 768},
    {"011010010", 832},   {"011010011", 896},   {"011010100", 960},   {"011010101", 1024},
    {"011010110", 1088},  {"011010111", 1152},  {"011011000", 1216},  {"011011001", 1280},
    {"011011010", 1344},  {"011011011", 1408},  {"010011000", 1472},  {"010011001", 1536},
    {"010011010", 1600},  {"011000", 1664},     {"010011011", 1728},  {"00000001000", 1792},
    {"00000001100", 1856}, {"00000001101", 1920}, {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176},
    {"000000010110", 2240}, {"000000010111", 2304}, {"000000011100", 2368},
    {"000000011101", 2432}, {"000000011110", 2496}, {"000000011111", 2560},
    {"000000000001", -1},
};

constexpr TCCITTCode kBlackCodes[] = {
    {"0000110111", 0},      {"010", 1},             {"11", 2},              {"10", 3},
    {"011", 4},             {"0011", 5},            {"0010", 6},            {"00011", 7},
    {"000101", 8},          {"000100", 9},          {"0000100", 10},        {"0000101", 11},
    {"0000111", 12},        {"00000100", 13},       {"00000111", 14},       {"000011000", 15},
    {"0000010111", 16},     {"0000011000", 17},     {"0000001000", 18},     {"00001100111", 19},
    {"00001101000", 20},    {"00001101100", 21},    {"00000110111", 22},    {"00000101000", 23},
    {"00000010111", 24},    {"00000011000", 25},    {"000011001010", 26},   {"000011001011", 27},
    {"000011001100", 28},   {"000011001101", 29},   {"000001101000", 30},   {"000001101001", 31},
    {"000001101010", 32},   {"000001101011", 33},   {"000011010010", 34},   {"000011010011", 35},
    {"000011010100", 36},   {"000011010101", 37},   {"000011010110", 38},   {"000011010111", 39},
    {"000001101100", 40},   {"000001101101", 41},   {"000011011010", 42},   {"000011011011", 43},
    {"000001010100", 44},   {"000001010101", 45},   {"000001010110", 46},   {"000001010111", 47},
    {"000001100100", 48},   {"000001100101", 49},   {"000001010010", 50},   {"000001010011", 51},
    {"000000100100", 52},   {"000000110111", 53},   {"000000111000", 54},   {"000000100111", 55},
    {"000000101000", 56},   {"000001011000", 57},   {"000001011001", 58},   {"000000101011", 59},
    {"000000101100", 60},   {"000001011010", 61},   {"000001100110", 62},   {"000001100111", 63},
    {"0000001111", 64},     {"000011001000", 128},  {"000011001001", 192},  {"000001011011", 256},
    {"000000110011", 320},  {"000000110100", 384},  {"000000110101", 448},  {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216},
    {"0000001010010", 1280}, {"0000001010011", 1344}, {"0000001010100", 1408},
    {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600},
    {"0000001100100", 1664}, {"0000001100101", 1728}, {"00000001000", 1792},
    {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176},
    {"000000010110", 2240}, {"000000010111", 2304}, {"000000011100", 2368},
    {"000000011101", 2432}, {"000000011110", 2496}, {"000000011111", 2560},
    {"000000000001", -1},
};

static_assert(std::size(kWhiteCodes) == 105 && std::size(kBlackCodes) == 105);

constexpr int kFastBits = 9;

// A code tree in one array: node 0 is the root; a child is 0 (none), a branch
// index, or a leaf -(value + 2). A table of the next kFastBits bits answers the
// codes that short at once and says where longer ones continue.
class THuffmanTreeBranch {
 public:
  explicit THuffmanTreeBranch(const TCCITTCode* Table, size_t Count) {
    Nodes.push_back({0, 0});
    for (size_t i = 0; i < Count; ++i) AddCode(Table[i].Code, Table[i].Value);
    for (uint32_t p = 0; p < (1u << kFastBits); ++p) {
      int node = 0;
      int len = 0;
      uint32_t entry = kSlow;
      for (; len < kFastBits; ++len) {
        const int bit = (p >> (kFastBits - 1 - len)) & 1;
        const int c = Nodes[size_t(node)][size_t(bit)];
        if (c == 0) break;
        if (c < 0) {
          entry = kLeaf | (uint32_t(len + 1) << 16) | uint32_t(-c);
          break;
        }
        node = c;
      }
      if (len == kFastBits) entry = kBranch | uint32_t(node);
      Fast[p] = entry;
    }
  }

  void AddCode(const char* Code, int Value) {
    int node = 0;
    for (const char* c = Code; *c; ++c) {
      const size_t bit = *c == '1' ? 1 : 0;
      if (c[1] == 0) {
        Nodes[size_t(node)][bit] = int16_t(-(Value + 2));
        return;
      }
      int next = Nodes[size_t(node)][bit];
      if (next == 0) {
        next = int(Nodes.size());
        Nodes.push_back({0, 0});
        Nodes[size_t(node)][bit] = int16_t(next);
      }
      node = next;
    }
  }

  static constexpr uint32_t kSlow = 0, kLeaf = 1u << 30, kBranch = 1u << 31;
  std::vector<std::array<int16_t, 2>> Nodes;
  std::array<uint32_t, 1u << kFastBits> Fast{};
};

const THuffmanTreeBranch& WhiteTree() {
  static const THuffmanTreeBranch tree(kWhiteCodes, std::size(kWhiteCodes));
  return tree;
}

const THuffmanTreeBranch& BlackTree() {
  static const THuffmanTreeBranch tree(kBlackCodes, std::size(kBlackCodes));
  return tree;
}

// The two-dimensional modes by the next seven bits: vertical (with the offset of a1 from
// b1), horizontal, pass; none for the seven zeros of an EOL or an extension.
// Each entry is packed in one word (mode in bits 0-7, code length in 8-15, offset
// + 3 in 16-23), read with shifts rather than as a record.
enum TCCITTMode : uint32_t { cmNone, cmVertical, cmHorizontal, cmPass };

constexpr uint32_t ModeCode(TCCITTMode Mode, uint32_t Length, int Offset) {
  return uint32_t(Mode) | Length << 8 | uint32_t(Offset + 3) << 16;
}

constexpr std::array<uint32_t, 128> MakeModeCodes() {
  std::array<uint32_t, 128> t{};
  for (unsigned p = 0; p < 128; ++p) {
    uint32_t& c = t[p];
    if (p >> 6)
      c = ModeCode(cmVertical, 1, 0);
    else if (p >> 5)
      c = ModeCode(cmVertical, 3, (p >> 4) & 1 ? 1 : -1);
    else if (p >> 4)
      c = ModeCode(cmHorizontal, 3, 0);
    else if (p >> 3)
      c = ModeCode(cmPass, 4, 0);
    else if (p >> 2)
      c = ModeCode(cmVertical, 6, (p >> 1) & 1 ? 2 : -2);
    else if (p >> 1)
      c = ModeCode(cmVertical, 7, p & 1 ? 3 : -3);
    else
      c = ModeCode(cmNone, 0, 0);
  }
  return t;
}
constexpr std::array<uint32_t, 128> kModeCodes = MakeModeCodes();

TPDFDictionary* ParmsDictionary(TPDFObject* Parms) {
  Parms = ResolvePDFObject(Parms);
  if (auto* d = dynamic_cast<TPDFDictionary*>(Parms)) return d;
  if (auto* a = dynamic_cast<TPDFArray*>(Parms)) {
    for (int i = 0; i < a->Count(); ++i)
      if (auto* d = dynamic_cast<TPDFDictionary*>(a->Item(i))) return d;
  }
  return nullptr;
}

}  // namespace

TPDFCCITTFaxDecoder::TPDFCCITTFaxDecoder(TPDFObject* DecodeParms) {
  if (TPDFDictionary* d = ParmsDictionary(DecodeParms)) {
    K = d->GetInt("K", 0);
    EncodedByteAlign = d->GetBool("EncodedByteAlign", false);
    BlackIs1 = d->GetBool("BlackIs1", false);
    Columns = d->GetInt("Columns", 1728);
    Rows = d->GetInt("Rows", 0);
  }
}

namespace {

// The input bits. Bits past the end read as 0. The next bits are kept in a 64-bit
// window (from the byte holding Pos), loaded again when Pos moves 32 bits past its
// start. The 2D row loop runs on a local copy, which stays in registers.
struct TCCITTBits {
  const uint8_t* In;
  size_t InSize;
  uint64_t Total;  // bits of input
  uint64_t Pos = 0;
  uint64_t Win = 0, WinBit = 0;

  TCCITTBits(const uint8_t* AIn, size_t AInSize) : In(AIn), InSize(AInSize), Total(uint64_t(AInSize) * 8) {
    Load();
  }

  // The 64 bits from byte Byte on, the first in the top bit.
  static uint64_t Window(const uint8_t* In, size_t InSize, uint64_t Byte) {
    uint64_t v = 0;
    if (Byte + 8 <= InSize) {
      std::memcpy(&v, In + Byte, 8);
      return __builtin_bswap64(v);
    }
    for (uint64_t i = 0; i < 8; ++i) v = (v << 8) | (Byte + i < InSize ? In[Byte + i] : 0);
    return v;
  }

  void Load() {
    const uint64_t byte = Pos >> 3;
    Win = Window(In, InSize, byte);
    WinBit = byte * 8;
  }

  bool AtEnd() const { return Pos >= Total; }
  [[gnu::always_inline]] uint32_t Peek32() {
    uint64_t off = Pos - WinBit;
    if (off > 32) {
      Load();
      off = Pos & 7;
    }
    return uint32_t((Win << off) >> 32);
  }
  // Positions past the end stay as they are: they all read as 0 and count as the end.
  [[gnu::always_inline]] void Skip(uint32_t N) { Pos += N; }
  [[gnu::always_inline]] int ReadBit() {
    const int b = int(Peek32() >> 31);
    Skip(1);
    return b;
  }
  void AlignToByte() { Pos = std::min<uint64_t>((Pos + 7) & ~uint64_t(7), Total); }

  [[gnu::always_inline]] int ReadCode(const THuffmanTreeBranch& T) {
    const uint32_t e = T.Fast[Peek32() >> (32 - kFastBits)];
    int node = 0;
    if (e & THuffmanTreeBranch::kLeaf) {
      Skip((e >> 16) & 0xFF);
      return int(e & 0xFFFF) - 2;
    }
    if (e & THuffmanTreeBranch::kBranch) {
      Skip(kFastBits);
      node = int(e & 0xFFFF);
    }
    for (;;) {
      const int bit = ReadBit();
      const int c = T.Nodes[size_t(node)][size_t(bit)];
      if (c < 0) return -c - 2;
      if (c == 0) {
        if (bit == 0) {
          // Fill bits before an EOL.
          int zeros = 0;
          while (zeros < 10 && ReadBit() == 0) ++zeros;
          if (zeros == 10)
            while (!AtEnd() && ReadBit() == 0) {
            }
        }
        return -1;
      }
      node = c;
    }
  }

  // A run: a terminating code, or make-up codes and their terminating code; an EOL or
  // an invalid code gives -1.
  [[gnu::always_inline]] int ReadRun(const THuffmanTreeBranch& T, int64_t Columns) {
    int code = ReadCode(T);
    if (code < 64) return code;
    int64_t sum = code;
    while (code == 2560) {
      code = ReadCode(T);
      sum += code;
      if (sum > Columns) BadCCITT();
    }
    if (code >= 64) sum += ReadCode(T);
    if (sum > Columns) BadCCITT();
    return int(sum);
  }
};

}  // namespace

struct TPDFCCITTFaxDecoder::TState {
  const TPDFCCITTFaxDecoder& P;
  TCCITTBits Bits;
  // Positions are 64-bit, a type apart from the 32-bit entries of the rows, so that
  // storing a change leaves them in registers.
  int64_t Columns;
  size_t RowBytes;
  uint64_t Expected;
  uint8_t LastMask;  // the pixel bits of a row's last byte
  // The rows as their changing elements: the ascending positions where the colour changes,
  // starting from white, so that even entries turn black and odd ones white (the colour at
  // a0 is the parity of the changes so far). The reference row ends with three entries of
  // Columns, so that b1 and b2 are found without a bound check, and both rows have two
  // entries -1 before their first one, which no position equals and every a0 passes. A row
  // has fewer changes than pixels: each buffer holds Columns + 6 entries (four of Columns
  // after the reference row: the vertical loop reads two entries beyond b1).
  std::vector<int32_t> RowA, RowB;
  // The row being decoded as 64-bit words, pixel 0 in the top bit: each change (and each
  // change cancelled) flips its pixel's bit, so that the row's pixels are the parity of
  // the bits up to them.
  std::vector<uint64_t> Words;
  int32_t* Cur;
  int32_t* Ref;
  size_t CurCount = 0;
  // b1's entry in Ref: the first entry beyond a0 whose index has the parity of CurCount
  // (a change to the other colour than a0's); b2 is the entry after it.
  size_t RefIndex = 0;
  int64_t A0 = 0;
  bool White = true;  // the colour at A0 (one-dimensional rows)
  int64_t RowsDone = 0;
  std::string Out;
  const THuffmanTreeBranch& WTree = WhiteTree();
  const THuffmanTreeBranch& BTree = BlackTree();

  TState(const TPDFCCITTFaxDecoder& AP, const std::string& Data)
      : P(AP), Bits(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()), Columns(AP.Columns),
        RowBytes((size_t(AP.Columns) + 7) / 8), Expected(uint64_t(RowBytes) * uint64_t(AP.Rows)) {
    LastMask = uint8_t(0xFF << ((8 - Columns % 8) % 8));
    RowA.assign(size_t(Columns) + 6, int32_t(Columns));
    RowB.assign(size_t(Columns) + 6, int32_t(Columns));
    RowA[0] = RowA[1] = RowB[0] = RowB[1] = -1;
    Words.assign((size_t(Columns) + 63) / 64, 0);
    Cur = RowA.data() + 2;
    Ref = RowB.data() + 2;  // above the first row: white
    if (Expected > 0) Out.reserve(size_t(Expected));
  }

  bool AtEnd() const { return Bits.AtEnd(); }
  int ReadBit() { return Bits.ReadBit(); }
  int ReadRun(bool AWhite) { return Bits.ReadRun(AWhite ? WTree : BTree, Columns); }

  // The colour changes at X on the row being decoded; a change back at the same place
  // cancels the last one (a run of no pixels).
  [[gnu::always_inline]] void Change(int64_t X) {
    if (X >= Columns) return;
    Toggle(Words.data(), X);
    if (Cur[ptrdiff_t(CurCount) - 1] == X)  // Cur[-1] is -1
      --CurCount;
    else
      Cur[CurCount++] = int32_t(X);
  }

  // A run of the current colour from A0 to To: a run of no pixels only at the row's start.
  [[gnu::always_inline]] void CheckRun(int64_t To) const {
    if (A0 == 0 && To == 0) return;
    if (A0 >= To || To > Columns) BadCCITT();
  }

  bool Complete() const { return Expected > 0 ? Out.size() >= Expected : AtEnd(); }

  // More than 10 zero bits ahead: an EOL (or the end), whose reading takes the fill.
  bool EOLAhead() { return (Bits.Peek32() >> 21) == 0; }

  void EmitRow() {
    ++RowsDone;
    if (P.Rows == 0 && RowsDone * int64_t(Columns) > THtBitmapData::MaxPixels) BadCCITT();
    // Each bit made the parity of the bits up to it (a prefix XOR within the word and the
    // carry from the words before), so that 1 is black.
    uint64_t* const words = Words.data();
    const size_t wordCount = Words.size();
    // White is 1 unless BlackIs1.
    const uint64_t flip = P.BlackIs1 ? 0 : ~uint64_t(0);
    uint64_t carry = 0;
    for (size_t w = 0; w < wordCount; ++w) {
      uint64_t v = words[w];
      v ^= v >> 1;
      v ^= v >> 2;
      v ^= v >> 4;
      v ^= v >> 8;
      v ^= v >> 16;
      v ^= v >> 32;
      v ^= carry;
      carry = 0 - (v & 1);
      words[w] = __builtin_bswap64(v ^ flip);
    }
    const size_t at = Out.size();
    Out.resize(at + RowBytes);
    auto* row = reinterpret_cast<uint8_t*>(Out.data() + at);
    std::memcpy(row, words, RowBytes);
    row[RowBytes - 1] &= LastMask;
    if (P.EncodedByteAlign && (Bits.Pos & 7) != 0) {
      // With EOLs (K >= 0) the fill stands before the EOL, which ends on the byte
      // boundary; its reading swallows the fill.
      if (P.K >= 0 && EOLAhead()) return;
      Bits.AlignToByte();
    }
  }

  [[gnu::always_inline]] static void Toggle(uint64_t* Row, int64_t X) {
    Row[uint64_t(X) >> 6] ^= uint64_t(1) << (63 - (X & 63));
  }
  void ClearWords() { std::fill(Words.begin(), Words.end(), 0); }

  void StartRow() {
    std::swap(Cur, Ref);
    std::fill_n(Ref + CurCount, 4, int32_t(Columns));
    CurCount = 0;
    ClearWords();
    RefIndex = 0;  // a0 stands before the first pixel: b1 is the first change
    White = true;
    A0 = 0;
  }

  bool DecodeRow1D() {
    CurCount = 0;
    ClearWords();
    do {
      int run = ReadRun(White);
      if (run < 0) {
        run = ReadRun(White);
        if (run < 0) {
          // Return to control.
          for (int i = 0; i < 4; ++i)
            if (ReadRun(White) > 0) BadCCITT();
          return false;
        }
      }
      const int64_t a1 = A0 + run;
      CheckRun(a1);
      Change(a1);
      A0 = a1;
      White = !White;
    } while (A0 != Columns);
    EmitRow();
    A0 = 0;
    White = true;
    return !Complete();
  }

  // b1's entry after a0 moved on with the colour unchanged: the next entry of the same
  // parity beyond a0.
  void NextB1() {
    while (Ref[RefIndex] <= A0) RefIndex += 2;
  }

  // Vertical-mode codes (nine in ten of a page's codes) in a loop of their own, the row
  // state in registers and no call on the way: up to the first other code, left unread
  // (false), or the end of the row (true). The colour at a0 is the parity of the changes
  // so far and b1's entry has that parity: each code flips it, and the next b1 is the
  // entry before the last one or one of those after it, two at a time. The entries
  // beside b1 are kept at hand, so that choosing the next b1 waits for no load; the bits
  // are kept in a word whose top bit is the next one.
  [[gnu::noinline]] bool VerticalCodes() {
    const uint8_t* const in = Bits.In;
    const size_t inSize = Bits.InSize;
    uint64_t pos = Bits.Pos;
    uint64_t bits = TCCITTBits::Window(in, inSize, pos >> 3) << (pos & 7);
    uint64_t left = 64 - (pos & 7);  // bits of the word that are the input's
    const int64_t cols = Columns;
    int64_t a0 = A0;
    ptrdiff_t bi = ptrdiff_t(RefIndex);
    size_t n = CurCount;
    int32_t* const cur = Cur;
    const int32_t* const ref = Ref;
    uint64_t* const words = Words.data();
    int64_t b1 = ref[bi], before = ref[bi - 1], after = ref[bi + 1];
    bool rowEnd = false;
    for (;;) {
      if (left < 8) {
        bits = TCCITTBits::Window(in, inSize, pos >> 3) << (pos & 7);
        left = 64 - (pos & 7);
      }
      const uint32_t m = kModeCodes[bits >> 57];
      if ((m & 0xFF) != cmVertical) break;
      const uint32_t length = (m >> 8) & 0xFF;
      pos += length;
      left -= length;
      bits <<= length;
      const int64_t a1 = b1 + int64_t(m >> 16) - 3;
      // a1 lies beyond a0 (and so beyond the last change), or at the start of the row,
      // where a change back at 0 cancels the one before.
      if ((a1 <= a0 && (a0 | a1) != 0) || a1 > cols) BadCCITT();
      a0 = a1;
      if (a1 == cols) {
        rowEnd = true;
        break;
      }
      Toggle(words, a1);
      if (cur[ptrdiff_t(n) - 1] == a1)
        --n;
      else
        cur[n++] = int32_t(a1);
      const int64_t before2 = ref[bi - 2], after2 = ref[bi + 2];
      if (before > a1) {
        bi -= 1;
        after = b1;
        b1 = before;
        before = before2;
      } else {
        bi += 1;
        before = b1;
        b1 = after;
        after = after2;
      }
      while (b1 <= a1) {
        bi += 2;
        before = ref[bi - 1];
        b1 = ref[bi];
        after = ref[bi + 1];
      }
    }
    Bits.Pos = pos;
    A0 = a0;
    RefIndex = size_t(bi), CurCount = n;
    return rowEnd;
  }

  int64_t DecodeRows2D() {
    int64_t count = 0;
    for (;;) {
      if (!VerticalCodes()) {
        const uint32_t m = kModeCodes[Bits.Peek32() >> 25];
        const uint32_t mode = m & 0xFF;
        if (mode == cmNone) {
          // An EOL or an extension: the zeros up to the first one bit are read.
          while (!Bits.AtEnd() && Bits.ReadBit() == 0) {
          }
          break;
        }
        Bits.Skip((m >> 8) & 0xFF);
        if (mode == cmPass) {
          const int64_t b2 = Ref[RefIndex + 1];
          if (b2 <= A0 && (A0 | b2) != 0) BadCCITT();
          A0 = b2;
        } else {
          const bool white = (CurCount & 1) == 0;
          const int r1 = ReadRun(white);
          const int r2 = ReadRun(!white);
          if (r1 < 0 || r2 < 0) BadCCITT();
          const int64_t a1 = A0 + r1, a2 = a1 + r2;
          if (a2 > Columns) BadCCITT();
          // A run of no pixels cancels the change before it.
          Change(a1);
          Change(a2);
          A0 = a2;
        }
        if (A0 != Columns) {
          NextB1();
          continue;
        }
      }
      // a0 reached the end of the row.
      EmitRow();
      ++count;
      if (Complete()) return count;
      StartRow();
    }
    if (A0 != 0) BadCCITT();
    White = (CurCount & 1) == 0;  // a one-dimensional row after an abandoned one starts there
    return count;
  }

  // Bits up to the first 1 bit, at least 12 in all; false at the end of the input.
  bool ReadEOL() {
    int n = 0;
    for (;;) {
      if (AtEnd()) return false;
      ++n;
      if (ReadBit()) break;
    }
    if (n < 12) BadCCITT();
    StartRow();
    return true;
  }

  void DecodeMixed() {
    if (!ReadEOL()) return;
    if (ReadBit() != 1) BadCCITT();
    if (!DecodeRow1D()) return;
    if (!ReadEOL()) return;
    while (!Complete() && !AtEnd()) {
      if (ReadBit()) {
        if (EOLAhead()) break;  // the return to control: EOL + 1, six times
        if (!DecodeRow1D()) break;
        if (!ReadEOL()) break;
      } else {
        DecodeRows2D();
      }
    }
  }
};

void TPDFCCITTFaxDecoder::Decode(std::string& Data) {
  if (Columns < 1 || Rows < 0 || int64_t(Columns) > THtBitmapData::MaxPixels ||
      int64_t(Columns) * int64_t(Rows) > THtBitmapData::MaxPixels)
    BadCCITT();
  TState s(*this, Data);
  if (K < 0) {
    s.DecodeRows2D();
  } else if (K > 0) {
    s.DecodeMixed();
  } else {
    while (s.DecodeRow1D()) {
    }
  }
  if (s.Expected > 0 && s.Out.size() > s.Expected) s.Out.resize(size_t(s.Expected));
  Data = std::move(s.Out);
}

}  // namespace ht
