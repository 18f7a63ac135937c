// GIF data sub-blocks and the LZW coding of frame pixels.
//
// A sub-block chain (length byte 1..255 and that many bytes, ended by a length byte
// 0) is read as one continuous byte stream by TGIFReader and written by TGIFWriter.
// The decoder never reads past the chain: a truncated or damaged code stream stops
// decoding, the undecoded pixels keep their fill value and the input stands behind
// the chain's terminator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/gif/gif_image.h"

namespace ht {

// Reads the payload of one sub-block chain, buffering whole sub-blocks.
class TGIFReader {
 public:
  TGIFReader(TGIFInput& AStream, int32_t ABufferSize);
  // Payload bytes delivered; fewer than Count only at the end of the chain.
  int32_t Read(uint8_t* Buffer, int32_t Count);
  // Discards the buffer and the rest of the chain.
  void SkipData();
  bool Eof() const { return FEOF && FBufferCount == 0; }

 private:
  void FillBuffer();

  TGIFInput& FStream;
  std::vector<uint8_t> FBuffer;
  int32_t FData = 0;  // next unread byte
  int32_t FBufferSize;
  int32_t FBufferCount = 0;
  bool FEOF = false;
};

// Writes a continuous stream as data sub-blocks of at most 255 bytes. The chain's
// terminator is written by the user.
class TGIFWriter {
 public:
  explicit TGIFWriter(std::string& AStream) : FStream(AStream) {}
  ~TGIFWriter() { FlushBlock(); }
  int32_t Write(const uint8_t* Buffer, int32_t Count);
  void WriteByte(uint8_t Value);
  void FlushBlock();

 private:
  std::string& FStream;
  uint8_t FBuffer[256] = {};
  int32_t FBufferCount = 1;
  bool FNeedsFlush = false;
};

// Reads LSB-first codes of 1 to 15 bits from a sub-block chain.
class TGIFBitReader {
 public:
  explicit TGIFBitReader(TGIFInput& AStream) : FStream(AStream, 4096) {}
  // The next code, or -1 at the end of the data.
  int32_t ReadBits(int32_t Bits);
  void SkipData() {
    FStream.SkipData();
    FEOF = true;
  }

 private:
  TGIFReader FStream;
  uint8_t FBuffer[260] = {};
  int32_t FStartBit = 16;
  int32_t FLastBit = 16;
  int32_t FLastByte = 2;
  bool FEOF = false;
};

// Writes one LZW image data block: the code size byte, the sub-block chain and its
// terminator.
class TLZWEncoder {
 public:
  // AData holds AWidth x AHeight pixel indices in the order they are coded.
  void Compress(std::string& AStream, int32_t ABitsPerPixel, int32_t AWidth, int32_t AHeight,
                const uint8_t* AData, int32_t AMaxColor);

 private:
  void EmitCode(int32_t Code);
  void ResetTable();
  void EncodePixels();
  // The hash table of (prefix x 256 + pixel) -> code, cleared by a generation count.
  int32_t Lookup(uint32_t Key) const;
  void Store(uint32_t Key, int32_t Code);

  int32_t MaxColor = 0;
  uint8_t BitsPerPixel = 0;
  int32_t Width = 0, Height = 0;
  const uint8_t* Data = nullptr;
  TGIFWriter* GIFStream = nullptr;
  uint32_t OutputBucket = 0;
  int32_t OutputBits = 0;
  bool ClearFlag = false;
  int32_t BitsPerCode = 0;
  int32_t InitialBitsPerCode = 0;
  int32_t MaxCode = 0;
  int32_t ClearCode = 0, EOFCode = 0, BaseCode = 0;
  int32_t FreeEntry = 0;
  static constexpr uint32_t kHashSize = 16384;  // power of two, twice the 8192 entries
  std::vector<uint32_t> FKeys;
  std::vector<uint16_t> FCodes;
  std::vector<uint32_t> FGeneration;
  uint32_t FCurrentGeneration = 0;
};

// The rows of an interlaced frame in the order they are stored: 0, 8, 16, ..., then
// 4, 12, ..., then 2, 6, ..., then 1, 3, 5, ...
std::vector<int32_t> InterlacedRowOrder(int32_t AHeight);

// The most pixels the LZW data at the stream's position (code size byte and sub-block
// chain) can decode to; the stream does not move.
int64_t LZWMaxPixels(TGIFInput Stream);
// Decodes the frame's pixels from the stream (code size byte and chain) into a new
// buffer filled first with the frame's fill index.
void DecodeData(THtGIFFrame& Frame, TGIFInput& Stream);
// Encodes the frame's pixels (in the four-pass row order when interlaced). A frame
// without a local table is coded at ImageBitsPerPixel, the image's BitsPerPixel
// (asked of the image when -1; a caller saving many frames passes it once).
void EncodeData(THtGIFFrame& Frame, std::string& Stream, int32_t ImageBitsPerPixel = -1);

}  // namespace ht
