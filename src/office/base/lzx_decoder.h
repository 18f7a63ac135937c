// LZX decompression (the LZ77-plus-Huffman format of cabinet and compiled-help
// files), frame by frame: the CHM reader feeds one compressed block at a time and
// asks for one block of output, resetting the decoder at each reset interval.
//
// Outside data: a corrupt code-length set raises ELZXException "Invalid LZX Data";
// a bad block type, overrun input, a match or run past the window's end or an
// output shortfall make Decompress return 2. Every table, run and match is checked
// against its buffer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/exception.h"

namespace ht {

HT_DECLARE_EXCEPTION(ELZXException, Exception);
// Raised by the constructor for window bits outside 15..21 or a failed allocation.
HT_DECLARE_EXCEPTION(EOutOfMemory, Exception);

class TLZXDecoder {
 public:
  // A window of 2^WindowBits bytes (15 to 21), zero-filled; "Cannot initialize LZX"
  // otherwise.
  explicit TLZXDecoder(int32_t WindowBits);

  // Repeated offsets 1, no header, no block, E8 translation off, window position 0,
  // main and length code lengths 0; the window's bytes stay.
  void Reset();
  // Decodes exactly OutLen bytes from the InLen bytes of Input: 0 on success, 2 on
  // bad or insufficient data.
  int32_t Decompress(const uint8_t* Input, uint8_t* Output, int32_t InLen, int32_t OutLen);

  int32_t WindowSize() const { return int32_t(FWindowSize); }

 private:
  struct THuffman {
    int32_t Symbols = 0;
    int32_t TableBits = 0;
    // Direct entries: symbol in the low 12 bits, code length above; 0 = a longer code.
    std::vector<uint32_t> Table;
    std::array<uint16_t, 17> Count{};
    std::vector<uint16_t> Sorted;
    bool Empty = true;
  };
  struct TBadData {};

  // Bits, most significant first, from little-endian 16-bit words.
  void InitBits(int64_t Pos);
  void EnsureBits(int32_t N);
  uint32_t PeekBits(int32_t N) const { return FBitBuf >> (32 - N); }
  void RemoveBits(int32_t N) {
    FBitBuf <<= N;
    FBitsLeft -= N;
  }
  uint32_t ReadBits(int32_t N);

  void MakeDecodeTable(THuffman& H, const uint8_t* Lengths);
  uint32_t DecodeSymbol(const THuffman& H);
  void ReadLengths(uint8_t* Lengths, int32_t First, int32_t Last);
  void ReadMainAndLengthTrees();
  void DecodeRun(int32_t Run);
  void CopyMatch(uint32_t Offset, int32_t Length);
  void IntelE8(uint8_t* Output, int32_t OutLen);

  std::vector<uint8_t> FWindow;
  uint32_t FWindowSize = 0;
  uint32_t R0 = 1, R1 = 1, R2 = 1;
  int32_t FMainElements = 0;
  bool FHeaderRead = false;
  int32_t FBlockType = 0;
  int32_t FBlockRemaining = 0;
  int32_t FBlockLength = 0;
  int32_t FIntelFileSize = 0;
  int32_t FIntelCurPos = 0;
  bool FIntelStarted = false;
  uint32_t FWindowPos = 0;
  int32_t FFramesRead = 0;
  // Bytes a match produced past the end of the previous frame.
  int32_t FCarry = 0;

  std::array<uint8_t, 20> FPreLen{};
  std::array<uint8_t, 656> FMainLen{};
  std::array<uint8_t, 250> FLengthLen{};
  std::array<uint8_t, 8> FAlignedLen{};
  THuffman FPreTree, FMainTree, FLengthTree, FAlignedTree;

  const uint8_t* FIn = nullptr;
  int64_t FInLen = 0;
  int64_t FInPos = 0;
  uint32_t FBitBuf = 0;
  int32_t FBitsLeft = 0;
};

}  // namespace ht
