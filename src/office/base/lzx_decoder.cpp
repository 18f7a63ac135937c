/*
 * Turns LZX-compressed frames back into bytes through a sliding window that carries history from
 * one Decompress call to the next. Decompress reads the block headers, has the code lengths loaded
 * and turned into Huffman tables, and hands runs to DecodeRun, which writes literals and matches
 * into the window; the finished frame is copied out from there. Frames must therefore come in
 * order, with Reset where the compressed data starts afresh. TBadData from the helpers ends as
 * return value 2, while ELZXException from MakeDecodeTable reaches the caller; neither rolls the
 * state back.
 */
#include "office/base/lzx_decoder.h"

#include <algorithm>
#include <new>

namespace ht {

namespace {

constexpr int32_t kMinMatch = 2;
constexpr int32_t kNumChars = 256;
constexpr int32_t kPreTreeSymbols = 20;
constexpr int32_t kLengthSymbols = 249;
constexpr int32_t kMaxCodeBits = 16;

// For each position slot, the first value it covers and how many extra bits follow. Each Base is
// the one before plus the span of the slot before: slots 4, 5 and 6 have 1, 1 and 2 extra bits and
// start at 4, 6 and 8. DecodeRun subtracts 2 from Base to get the match offset.
struct TPositionTables {
  std::array<uint32_t, 51> Base{};
  std::array<uint8_t, 51> Extra{};
  TPositionTables() {
    for (int32_t i = 0; i < 51; ++i)
      Extra[size_t(i)] = uint8_t(i < 4 ? 0 : i < 38 ? i / 2 - 1 : 17);
    for (int32_t i = 1; i < 51; ++i)
      Base[size_t(i)] = Base[size_t(i - 1)] + (uint32_t(1) << Extra[size_t(i - 1)]);
  }
};
const TPositionTables kPos;

}  // namespace

TLZXDecoder::TLZXDecoder(int32_t WindowBits) {
  if (WindowBits < 15 || WindowBits > 21) throw EOutOfMemory(u"Cannot initialize LZX");
  FWindowSize = uint32_t(1) << WindowBits;
  try {
    FWindow.assign(FWindowSize, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(u"Cannot initialize LZX");
  }
  // The two largest windows break the rule of two slots per bit. Each slot has 8 main symbols, one
  // per length header, so 16 bits give 256 + 32 * 8 = 512 symbols and 21 bits give 656, the size
  // of FMainLen.
  const int32_t slots = WindowBits == 20 ? 42 : WindowBits == 21 ? 50 : WindowBits * 2;
  FMainElements = kNumChars + slots * 8;
  FPreTree.Symbols = kPreTreeSymbols;
  FPreTree.TableBits = 6;
  FMainTree.Symbols = FMainElements;
  FMainTree.TableBits = 12;
  FLengthTree.Symbols = kLengthSymbols;
  FLengthTree.TableBits = 12;
  FAlignedTree.Symbols = 8;
  FAlignedTree.TableBits = 7;
  Reset();
}

// FIntelFileSize needs no reset, because clearing FHeaderRead makes the next Decompress set it
// again. Zeroing the code lengths matters: ReadLengths decodes new lengths as differences from the
// old ones.
void TLZXDecoder::Reset() {
  R0 = R1 = R2 = 1;
  FHeaderRead = false;
  FFramesRead = 0;
  FBlockType = 0;
  FBlockRemaining = 0;
  FBlockLength = 0;
  FIntelCurPos = 0;
  FIntelStarted = false;
  FWindowPos = 0;
  FCarry = 0;
  FMainLen.fill(0);
  FLengthLen.fill(0);
}

void TLZXDecoder::InitBits(int64_t Pos) {
  FInPos = Pos;
  FBitBuf = 0;
  FBitsLeft = 0;
}

void TLZXDecoder::EnsureBits(int32_t N) {
  while (FBitsLeft < N) {
    // Past the end the input reads as zeros; the callers check how far it ran.
    uint32_t w = 0;
    if (FInPos + 1 < FInLen)
      w = uint32_t(FIn[FInPos]) | (uint32_t(FIn[FInPos + 1]) << 8);
    else if (FInPos < FInLen)
      w = FIn[FInPos];
    FInPos += 2;
    // The new word goes right below the bits still held: with 5 bits left it is shifted by 11.
    // Requests stay at 17 bits or fewer, so a word is added with at most 16 bits held and the
    // 32-bit buffer suffices.
    FBitBuf |= w << (16 - FBitsLeft);
    FBitsLeft += 16;
  }
}

uint32_t TLZXDecoder::ReadBits(int32_t N) {
  // Besides saving work, this keeps PeekBits from shifting a 32-bit value by 32, which is
  // undefined.
  if (N == 0) return 0;
  EnsureBits(N);
  const uint32_t v = PeekBits(N);
  RemoveBits(N);
  return v;
}

// Builds canonical codes from the lengths: shorter codes first, and symbol order within a length.
// Lengths 1, 2, 2 give the codes 0, 10 and 11. The same pass fills the direct table for short
// codes and Sorted for the longer ones.
void TLZXDecoder::MakeDecodeTable(THuffman& H, const uint8_t* Lengths) {
  H.Count.fill(0);
  for (int32_t s = 0; s < H.Symbols; ++s) {
    if (Lengths[s] > kMaxCodeBits) throw ELZXException(u"Invalid LZX Data");
    ++H.Count[Lengths[s]];
  }
  H.Count[0] = 0;
  // Kraft sum in units of 2^-16: more than 1 overflows, less is incomplete.
  uint64_t kraft = 0;
  bool any = false;
  for (int32_t l = 1; l <= kMaxCodeBits; ++l) {
    kraft += uint64_t(H.Count[size_t(l)]) << (kMaxCodeBits - l);
    any = any || H.Count[size_t(l)] != 0;
  }
  H.Table.assign(size_t(1) << H.TableBits, 0);
  H.Sorted.clear();
  H.Empty = !any;
  // A set without codes is accepted here, since a block may never use that tree; DecodeSymbol
  // raises the error if it does.
  if (!any) return;
  // The lengths must fill the code space exactly: 1, 2, 2 sum to 32768 + 16384 + 16384 = 65536.
  if (kraft != (uint64_t(1) << kMaxCodeBits)) throw ELZXException(u"Invalid LZX Data");
  std::array<uint32_t, kMaxCodeBits + 2> next{};
  std::array<uint32_t, kMaxCodeBits + 2> offs{};
  uint32_t code = 0;
  for (int32_t l = 1; l <= kMaxCodeBits; ++l) {
    next[size_t(l)] = code;
    code = (code + H.Count[size_t(l)]) << 1;
    offs[size_t(l) + 1] = offs[size_t(l)] + H.Count[size_t(l)];
  }
  H.Sorted.assign(offs[kMaxCodeBits + 1], 0);
  for (int32_t s = 0; s < H.Symbols; ++s) {
    const int32_t l = Lengths[s];
    if (l == 0) continue;
    H.Sorted[offs[size_t(l)]++] = uint16_t(s);
    const uint32_t c = next[size_t(l)]++;
    if (l <= H.TableBits) {
      const int32_t fill = H.TableBits - l;
      const uint32_t start = c << fill;
      // A short code owns each table index that begins with it: with 12 table bits, a 3-bit code
      // fills 512 entries. The length is at least 1, so even the entry of symbol 0 is not 0, the
      // mark of a longer code.
      for (uint32_t k = 0; k < (uint32_t(1) << fill); ++k)
        H.Table[start + k] = uint32_t(s) | (uint32_t(l) << 12);
    }
  }
}

uint32_t TLZXDecoder::DecodeSymbol(const THuffman& H) {
  if (H.Empty) throw TBadData();
  // Peeks at 16 bits whatever the code's real length, so the input position may run a word past
  // the end although no bit of that word is used. The overrun checks in Decompress allow for this.
  EnsureBits(kMaxCodeBits);
  const uint32_t e = H.Table[PeekBits(H.TableBits)];
  if (e != 0) {
    RemoveBits(int32_t(e >> 12));
    return e & 0xFFF;
  }
  // A longer code: canonical decoding over the counts.
  const uint32_t bits = PeekBits(kMaxCodeBits);
  uint32_t first = 0, index = 0;
  for (int32_t l = 1; l <= kMaxCodeBits; ++l) {
    const uint32_t count = H.Count[size_t(l)];
    const uint32_t c = bits >> (kMaxCodeBits - l);
    if (c - first < count) {
      RemoveBits(l);
      return H.Sorted[index + (c - first)];
    }
    // Moves to the first code of the next length, while index skips the symbols of the length just
    // tried in Sorted.
    first = (first + count) << 1;
    index += count;
  }
  throw TBadData();
}

// Updates the lengths in [First, Last) in place. Each call reads its own pre-tree, and a run that
// would pass Last is an error, so the two parts of the main tree cannot spill into each other.
void TLZXDecoder::ReadLengths(uint8_t* Lengths, int32_t First, int32_t Last) {
  for (int32_t i = 0; i < kPreTreeSymbols; ++i) FPreLen[size_t(i)] = uint8_t(ReadBits(4));
  MakeDecodeTable(FPreTree, FPreLen.data());
  for (int32_t x = First; x < Last;) {
    const uint32_t c = DecodeSymbol(FPreTree);
    if (c == 17) {
      const int32_t n = 4 + int32_t(ReadBits(4));
      if (x + n > Last) throw TBadData();
      std::fill(Lengths + x, Lengths + x + n, uint8_t(0));
      x += n;
    } else if (c == 18) {
      const int32_t n = 20 + int32_t(ReadBits(5));
      if (x + n > Last) throw TBadData();
      std::fill(Lengths + x, Lengths + x + n, uint8_t(0));
      x += n;
    } else if (c == 19) {
      const int32_t n = 4 + int32_t(ReadBits(1));
      if (x + n > Last) throw TBadData();
      const uint32_t c2 = DecodeSymbol(FPreTree);
      if (c2 > 16) throw TBadData();
      // The new length is the old one minus the code, modulo 17: old 5 with code 3 gives 2, old 2
      // with code 5 gives 14. Here the old length at x alone sets the value for the whole run.
      const uint8_t v = uint8_t((Lengths[x] + 17 - c2) % 17);
      std::fill(Lengths + x, Lengths + x + n, v);
      x += n;
    } else {
      Lengths[x] = uint8_t((Lengths[x] + 17 - c) % 17);
      ++x;
    }
  }
}

void TLZXDecoder::ReadMainAndLengthTrees() {
  ReadLengths(FMainLen.data(), 0, kNumChars);
  ReadLengths(FMainLen.data(), kNumChars, FMainElements);
  MakeDecodeTable(FMainTree, FMainLen.data());
  // E8 translation starts once the byte E8 can occur as a literal, and stays on until Reset.
  if (FMainLen[0xE8] != 0) FIntelStarted = true;
  ReadLengths(FLengthLen.data(), 0, kLengthSymbols);
  MakeDecodeTable(FLengthTree, FLengthLen.data());
}

void TLZXDecoder::CopyMatch(uint32_t Offset, int32_t Length) {
  if (Offset == 0 || Offset > FWindowSize) throw TBadData();
  // The source may wrap round the window's end, the destination may not.
  if (FWindowPos + uint32_t(Length) > FWindowSize) throw TBadData();
  uint8_t* w = FWindow.data();
  // In a window of 32768 bytes at position 10, offset 3 copies from 7 and offset 20 from 32758.
  uint32_t src = FWindowPos >= Offset ? FWindowPos - Offset : FWindowPos + FWindowSize - Offset;
  uint32_t dst = FWindowPos;
  if (src + uint32_t(Length) <= FWindowSize) {
    // Byte by byte: the source may overlap what is being written.
    for (int32_t i = 0; i < Length; ++i) w[dst++] = w[src++];
  } else {
    for (int32_t i = 0; i < Length; ++i) {
      w[dst++] = w[src++];
      if (src == FWindowSize) src = 0;
    }
  }
  FWindowPos = dst;
}

// Decodes Run bytes into the window. Symbols below 256 are literals; the others pack a length
// header and a position slot. Symbol 301 gives m = 45: length 5 + 2 = 7 and slot 5, so the offset
// is 4 plus one extra bit.
void TLZXDecoder::DecodeRun(int32_t Run) {
  uint8_t* w = FWindow.data();
  while (Run > 0) {
    const uint32_t sym = DecodeSymbol(FMainTree);
    if (sym < uint32_t(kNumChars)) {
      w[FWindowPos++] = uint8_t(sym);
      --Run;
      continue;
    }
    const uint32_t m = sym - kNumChars;
    int32_t length = int32_t(m & 7);
    if (length == 7) length += int32_t(DecodeSymbol(FLengthTree));
    length += kMinMatch;
    const uint32_t slot = m >> 3;
    uint32_t offset;
    if (slot == 0) {
      offset = R0;
    } else if (slot == 1) {
      offset = R1;
      R1 = R0;
      R0 = offset;
    } else if (slot == 2) {
      // The oldest offset trades places with R0; R1 stays where it is.
      offset = R2;
      R2 = R0;
      R0 = offset;
    } else {
      int32_t extra = kPos.Extra[slot];
      offset = kPos.Base[slot] - 2;
      // In block type 2 the low three bits of the offset come from the aligned tree and the bits
      // above them are read plainly.
      if (FBlockType == 2 && extra >= 3) {
        if (extra > 3) offset += ReadBits(extra - 3) << 3;
        offset += DecodeSymbol(FAlignedTree);
      } else {
        offset += ReadBits(extra);
      }
      R2 = R1;
      R1 = R0;
      R0 = offset;
    }
    CopyMatch(offset, length);
    Run -= length;
  }
  // A match may end past the run: it takes its bytes from what follows.
  if (Run < 0) {
    // With 3 bytes left to decode, a match of 10 leaves Run at -7: the block gives up 7 more bytes
    // and the next frame finds them ready. A match may thus cross the frame's end but not the
    // block's.
    if (-Run > FBlockRemaining) throw TBadData();
    FBlockRemaining += Run;
    FCarry = -Run;
  }
}

int32_t TLZXDecoder::Decompress(const uint8_t* Input, uint8_t* Output, int32_t InLen,
                                int32_t OutLen) {
  if (InLen < 0 || OutLen < 0 || uint32_t(OutLen) > FWindowSize) return 2;
  FIn = Input;
  FInLen = InLen;
  InitBits(0);
  try {
    if (!FHeaderRead) {
      FIntelFileSize = 0;
      if (ReadBits(1)) {
        const uint32_t hi = ReadBits(16);
        FIntelFileSize = int32_t((hi << 16) | ReadBits(16));
      }
      FHeaderRead = true;
    }
    // Bytes of this frame that an earlier match has produced already.
    const int32_t carried = std::min(FCarry, OutLen);
    const uint32_t frameStart = (FWindowPos + FWindowSize - uint32_t(carried)) % FWindowSize;
    int32_t remaining = OutLen - carried;
    FCarry -= carried;
    while (remaining > 0) {
      if (FBlockRemaining == 0) {
        if (FBlockType == 3) {
          if (FBlockLength & 1) ++FInPos;
          // Block type 3 is read by byte position, so the bits still buffered from before it are
          // stale and must go.
          InitBits(FInPos);
        }
        FBlockType = int32_t(ReadBits(3));
        const uint32_t hi = ReadBits(16);
        FBlockLength = int32_t((hi << 8) | ReadBits(8));
        FBlockRemaining = FBlockLength;
        switch (FBlockType) {
          case 2:
            for (int32_t i = 0; i < 8; ++i) FAlignedLen[size_t(i)] = uint8_t(ReadBits(3));
            MakeDecodeTable(FAlignedTree, FAlignedLen.data());
            ReadMainAndLengthTrees();
            break;
          case 1:
            ReadMainAndLengthTrees();
            break;
          case 3: {
            FIntelStarted = true;
            EnsureBits(16);
            // The raw block starts at the next word boundary. If 5 bits were left, EnsureBits has
            // loaded a further word (21 bits), which is given back; if none were left, the word
            // just loaded is padding and stays consumed.
            if (FBitsLeft > 16) FInPos -= 2;
            if (FInPos + 12 > FInLen) return 2;
            uint32_t r[3];
            for (uint32_t& v : r) {
              v = uint32_t(FIn[FInPos]) | (uint32_t(FIn[FInPos + 1]) << 8) |
                  (uint32_t(FIn[FInPos + 2]) << 16) | (uint32_t(FIn[FInPos + 3]) << 24);
              FInPos += 4;
            }
            R0 = r[0];
            R1 = r[1];
            R2 = r[2];
            break;
          }
          default:
            return 2;
        }
      }
      if (FBlockType == 3) {
        if (FInPos > FInLen) return 2;
      } else if (FInPos > FInLen + 2 || (FInPos > FInLen && FBitsLeft < 16)) {
        return 2;
      }
      const int32_t run = std::min(FBlockRemaining, remaining);
      if (FWindowPos == FWindowSize) FWindowPos = 0;
      if (FWindowPos + uint32_t(run) > FWindowSize) return 2;
      if (FBlockType == 3) {
        if (FInPos + run > FInLen) return 2;
        std::copy(FIn + FInPos, FIn + FInPos + run, FWindow.begin() + FWindowPos);
        FInPos += run;
        FWindowPos += uint32_t(run);
        FBlockRemaining -= run;
        remaining -= run;
      } else {
        // Must come before DecodeRun, which compares a match's overhang with what the block has
        // left after this run.
        FBlockRemaining -= run;
        DecodeRun(run);
        remaining -= run;
      }
    }
    if (FInPos > FInLen + 2 || (FBlockType != 3 && FInPos > FInLen && FBitsLeft < 16)) return 2;
    // The frame's bytes, which may cross the window's end.
    const uint32_t head = std::min<uint32_t>(uint32_t(OutLen), FWindowSize - frameStart);
    std::copy_n(FWindow.begin() + frameStart, head, Output);
    std::copy_n(FWindow.begin(), uint32_t(OutLen) - head, Output + head);
  } catch (const TBadData&) {
    return 2;
  }
  // The translation works on Output and not on the window, because later matches refer to the
  // untranslated bytes.
  if (FFramesRead < 32768 && FIntelFileSize != 0) {
    if (OutLen <= 6 || !FIntelStarted)
      FIntelCurPos += OutLen;
    else
      IntelE8(Output, OutLen);
  }
  ++FFramesRead;
  return 0;
}

// Turns the absolute targets after E8 bytes back into relative ones. With cur = 100 and size =
// 1000, a stored 150 becomes 50 and a stored -30 becomes 970; values outside [-cur, size) stay.
void TLZXDecoder::IntelE8(uint8_t* Output, int32_t OutLen) {
  int32_t cur = FIntelCurPos;
  // Advanced by the whole frame at once, since the loop stops 10 bytes short of the end; that
  // margin also keeps the four operand bytes inside the buffer.
  FIntelCurPos += OutLen;
  const int32_t size = FIntelFileSize;
  for (int32_t i = 0; i < OutLen - 10;) {
    if (Output[i] != 0xE8) {
      ++i;
      ++cur;
      continue;
    }
    uint8_t* p = Output + i + 1;
    const int32_t a = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                              (uint32_t(p[3]) << 24));
    if (a >= -cur && a < size) {
      const int32_t r = a >= 0 ? a - cur : a + size;
      p[0] = uint8_t(r);
      p[1] = uint8_t(uint32_t(r) >> 8);
      p[2] = uint8_t(uint32_t(r) >> 16);
      p[3] = uint8_t(uint32_t(r) >> 24);
    }
    // Skips the operand too, so an E8 inside it is not taken for another call.
    i += 5;
    cur += 5;
  }
}

}  // namespace ht
