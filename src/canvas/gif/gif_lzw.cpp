/*
 * Decodes and encodes GIF frame pixels as LZW codes packed into length-prefixed sub-blocks. On the
 * way in, DecodeData takes pixels one at a time from TLZWDecoder, which gets its codes from
 * TGIFBitReader, which draws bytes from TGIFReader. On the way out, EncodeData picks the code
 * width and row order, and TLZWEncoder packs codes into a TGIFWriter. Encoder and decoder must
 * widen their codes at the same moment, since nothing in the stream announces the change.
 */
#include "canvas/gif/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace ht {

// ---- sub-block reader ----

TGIFReader::TGIFReader(TGIFInput& AStream, int32_t ABufferSize)
    : FStream(AStream),
      FBuffer(size_t(std::max(ABufferSize, 256))),
      FBufferSize(int32_t(FBuffer.size())) {}

// The constructor gives the buffer at least 256 bytes, so a block of up to 255 fits whenever the
// buffer is empty; otherwise such a block would be put back for ever.
void TGIFReader::FillBuffer() {
  if (FData > 0 && FBufferCount > 0)
    std::memmove(FBuffer.data(), FBuffer.data() + FData, size_t(FBufferCount));
  FData = 0;
  while (!FEOF && FBufferCount < FBufferSize) {
    const int b = FStream.ReadByte();
    if (b <= 0) {
      FEOF = true;
      break;
    }
    const int32_t len = int32_t(std::min<size_t>(size_t(b), FStream.Remaining()));
    if (FBufferCount + len > FBufferSize) {
      // The block is read whole by a later refill.
      FStream.Seek(FStream.Position() - 1);
      break;
    }
    FBufferCount += int32_t(FStream.Read(FBuffer.data() + FBufferCount, size_t(len)));
  }
}

int32_t TGIFReader::Read(uint8_t* Buffer, int32_t Count) {
  int32_t done = 0;
  while (Count > 0) {
    if (FBufferCount == 0) {
      if (FEOF) break;
      FillBuffer();
      if (FBufferCount == 0) break;
    }
    const int32_t n = std::min(Count, FBufferCount);
    std::memcpy(Buffer + done, FBuffer.data() + FData, size_t(n));
    FData += n;
    FBufferCount -= n;
    done += n;
    Count -= n;
  }
  return done;
}

// FillBuffer leaves the stream in front of a length byte, so the walk can go on from there. Once
// FEOF is set the chain has ended, and reading on would eat bytes that follow it.
void TGIFReader::SkipData() {
  FBufferCount = 0;
  FData = 0;
  if (!FEOF) {
    for (;;) {
      const int b = FStream.ReadByte();
      if (b <= 0) break;
      FStream.Skip(size_t(b));
    }
  }
  FEOF = true;
}

// ---- sub-block writer ----

int32_t TGIFWriter::Write(const uint8_t* Buffer, int32_t Count) {
  FNeedsFlush = true;
  for (int32_t i = 0; i < Count;) {
    const int32_t n = std::min(Count - i, 256 - FBufferCount);
    std::memcpy(FBuffer + FBufferCount, Buffer + i, size_t(n));
    FBufferCount += n;
    i += n;
    if (FBufferCount == 256) FlushBlock();
  }
  return Count;
}

void TGIFWriter::WriteByte(uint8_t Value) {
  FNeedsFlush = true;
  FBuffer[FBufferCount++] = Value;
  if (FBufferCount == 256) FlushBlock();
}

void TGIFWriter::FlushBlock() {
  // Slot 0 is kept for the length, so 256 means 255 payload bytes. A count of 1 holds no payload,
  // and writing it would put out a length byte of 0, which ends the chain.
  if (FNeedsFlush && FBufferCount > 1) {
    FBuffer[0] = uint8_t(FBufferCount - 1);
    FStream.append(reinterpret_cast<const char*>(FBuffer), size_t(FBufferCount));
    FBufferCount = 1;
  }
}

// ---- bit reader ----

int32_t TGIFBitReader::ReadBits(int32_t Bits) {
  if (FLastBit - FStartBit <= Bits && !FEOF) {
    // The unread bits, at most 15, lie in the last two bytes, which move to the front before the
    // refill. With FStartBit 2035, FLastBit 2048 and Bits 13, the new FStartBit is 2035 - 2048 +
    // 16 = 3, so the leftover bits join the fresh bytes at index 2.
    FBuffer[0] = FBuffer[FLastByte - 2];
    FBuffer[1] = FBuffer[FLastByte - 1];
    const int32_t n = FStream.Read(FBuffer + 2, 254);
    FLastByte = 2 + n;
    FStartBit = FStartBit - FLastBit + 16;
    FLastBit = 8 * FLastByte;
    FEOF = FStream.Eof();
  }
  if (FLastBit - FStartBit < Bits) return -1;
  const int32_t i = FStartBit >> 3;
  const uint32_t v =
      uint32_t(FBuffer[i]) | uint32_t(FBuffer[i + 1]) << 8 | uint32_t(FBuffer[i + 2]) << 16;
  FStartBit += Bits;
  return int32_t((v >> ((FStartBit - Bits) & 7)) & ((1u << Bits) - 1));
}

// ---- decoder ----

std::vector<int32_t> InterlacedRowOrder(int32_t AHeight) {
  std::vector<int32_t> rows;
  rows.reserve(size_t(std::max(AHeight, 0)));
  static const int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = kStart[pass]; y < AHeight; y += kStep[pass]) rows.push_back(y);
  return rows;
}

namespace {

// The decoder's tables live in one block; nothing is allocated per code.
struct TLZWDecoder {
  static constexpr int32_t kStackSize = 8192;
  uint16_t Prefix[4096];
  uint16_t Suffix[4096];
  uint16_t Stack[kStackSize];
  int32_t SP = 0;
  int32_t Size = 0, CodeSize = 0, ClearCode = 0, EOICode = 0, Capacity = 0, NextCode = 0;
  int32_t OldCode = 0, FirstChar = 0;
  bool FirstFlag = true;
  TGIFBitReader* Bits = nullptr;

  void Push(int32_t Code) {
    if (SP >= kStackSize) GIFError("Invalid GIF data");
    Stack[SP++] = uint16_t(Code);
  }

  // The next pixel value, or -1 at the end of the data.
  int32_t Next() {
    if (SP > 0) return Stack[--SP];
    int32_t code;
    // The first call acts as if a clear code had been read, so a stream without a leading one
    // decodes too; a real one is absorbed by the loop that skips repeated clears.
    if (FirstFlag) {
      FirstFlag = false;
      code = ClearCode;
    } else {
      code = Bits->ReadBits(CodeSize);
    }
    if (code < 0) return -1;
    if (code == ClearCode) {
      if (ClearCode >= 4096) GIFError("LZW ClearCode too large");
      std::memset(Prefix, 0, sizeof Prefix);
      for (int32_t i = 0; i < ClearCode; ++i) Suffix[i] = uint16_t(i);
      CodeSize = Size + 1;
      Capacity = 2 * ClearCode;
      NextCode = ClearCode + 2;
      SP = 0;
      do code = Bits->ReadBits(CodeSize);
      while (code == ClearCode);
      if (code < 0) return -1;
      OldCode = code;
      FirstChar = code;
      return code;
    }
    if (code == EOICode) return -1;
    const int32_t inCode = code;
    // The code may name the entry that is only completed below. Its string is the previous string
    // plus that string's first character, which is pushed first so that it comes out last. With
    // Size 2, the codes 1, 6 after a clear give 1, then 1 1, and entry 6 becomes (1, 1).
    if (code >= NextCode) {
      Push(FirstChar);
      code = OldCode;
    }
    while (code >= ClearCode) {
      Push(Suffix[code]);
      // Damaged data can make an entry its own prefix: with Size 2, code 7 read while NextCode is
      // 6 becomes OldCode, and the next code stores it as the prefix of entry 7. Longer cycles end
      // at the stack limit in Push.
      if (Prefix[code] == code) GIFError("Circular decoder table entry");
      code = Prefix[code];
    }
    FirstChar = Suffix[code];
    Push(FirstChar);
    if (NextCode <= 4095) {
      Prefix[NextCode] = uint16_t(OldCode);
      Suffix[NextCode] = uint16_t(FirstChar);
      ++NextCode;
      // With Size 2 the capacity is 8, so codes become 4 bits wide when NextCode reaches 8.
      // Capacity stops at 4096, which holds the width at 12 until the next clear code.
      if (NextCode == Capacity && Capacity <= 4095) {
        Capacity *= 2;
        ++CodeSize;
      }
    }
    OldCode = inCode;
    return Stack[--SP];
  }
};

}  // namespace

// Ten payload bytes at size 8 give 80 / 9 = 8 codes, plus 1 for the rounding, times 8192: 73728
// pixels.
int64_t LZWMaxPixels(TGIFInput Stream) {
  const int size = Stream.ReadByte();
  if (size < 0 || size > 12) return 0;
  int64_t payload = 0;
  for (int n; (n = Stream.ReadByte()) > 0;) payload += int64_t(Stream.Skip(size_t(n)));
  // Every code is at least size + 1 bits wide and gives at most a full decoder stack
  // of pixels (a longer string raises "Invalid GIF data").
  return (payload * 8 / (size + 1) + 1) * TLZWDecoder::kStackSize;
}

void DecodeData(THtGIFFrame& Frame, TGIFInput& Stream) {
  const int size = Stream.ReadByte();
  if (size < 0 || size > 12) return;
  const int32_t w = Frame.Width(), h = Frame.Height();
  std::vector<uint8_t>& data = Frame.Data();
  data.assign(size_t(w) * size_t(h), Frame.FillIndex());

  auto dec = std::make_unique<TLZWDecoder>();
  TGIFBitReader bits(Stream);
  dec->Bits = &bits;
  dec->Size = size;
  dec->ClearCode = 1 << size;
  dec->EOICode = dec->ClearCode + 1;
  dec->CodeSize = size + 1;
  dec->Capacity = 2 * dec->ClearCode;
  dec->NextCode = dec->ClearCode + 2;

  if (!data.empty()) {
    if (!Frame.Interlaced()) {
      for (size_t i = 0, n = data.size(); i < n; ++i) {
        const int32_t v = dec->Next();
        if (v < 0) break;
        data[i] = uint8_t(v);
      }
    } else {
      bool ended = false;
      for (int32_t y : InterlacedRowOrder(h)) {
        uint8_t* row = data.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
          const int32_t v = dec->Next();
          if (v < 0) {
            ended = true;
            break;
          }
          row[x] = uint8_t(v);
        }
        if (ended) break;
      }
    }
  }
  // The bit reader buffers ahead and the pixel loops may stop early, so the rest of the chain is
  // skipped here, also for a frame without pixels.
  bits.SkipData();
}

// ---- encoder ----

int32_t TLZWEncoder::Lookup(uint32_t Key) const {
  // The shift keeps the top 14 bits of the product, which matches kHashSize = 16384; the two must
  // change together. Key 1 lands in slot 10125.
  uint32_t h = (Key * 2654435761u) >> 18;
  for (;;) {
    // A slot from an older generation counts as empty and ends the probe. One is always found,
    // since fewer than 4096 keys are stored per generation.
    if (FGeneration[h] != FCurrentGeneration) return -1;
    if (FKeys[h] == Key) return FCodes[h];
    h = (h + 1) & (kHashSize - 1);
  }
}

void TLZWEncoder::Store(uint32_t Key, int32_t Code) {
  uint32_t h = (Key * 2654435761u) >> 18;
  while (FGeneration[h] == FCurrentGeneration) h = (h + 1) & (kHashSize - 1);
  FGeneration[h] = FCurrentGeneration;
  FKeys[h] = Key;
  FCodes[h] = uint16_t(Code);
}

void TLZWEncoder::EmitCode(int32_t Code) {
  OutputBucket &= (1u << OutputBits) - 1;
  OutputBucket |= uint32_t(Code) << OutputBits;
  OutputBits += BitsPerCode;
  while (OutputBits >= 8) {
    GIFStream->WriteByte(uint8_t(OutputBucket));
    OutputBucket >>= 8;
    OutputBits -= 8;
  }
  if (Code == EOFCode && OutputBits > 0) {
    GIFStream->WriteByte(uint8_t(OutputBucket & ((1u << OutputBits) - 1)));
    OutputBucket = 0;
    OutputBits = 0;
  }
  // The clear code itself goes out at the old width, and only then does the width fall back.
  if (ClearFlag) {
    BitsPerCode = InitialBitsPerCode;
    MaxCode = (1 << BitsPerCode) - 1;
    ClearFlag = false;
  } else if (FreeEntry > MaxCode) {
    // With 2 bits per pixel, FreeEntry is 8 when the third code after a clear is emitted, so the
    // fourth has 4 bits; the decoder's NextCode reaches 8 at the same code. At 12 bits MaxCode is
    // 4096, which FreeEntry never exceeds.
    ++BitsPerCode;
    MaxCode = BitsPerCode == 12 ? 4096 : (1 << BitsPerCode) - 1;
  }
}

// ClearFlag must be set before EmitCode, which then resets the width instead of testing FreeEntry,
// still at its old value here.
void TLZWEncoder::ResetTable() {
  ClearFlag = true;
  EmitCode(ClearCode);
  ++FCurrentGeneration;
  FreeEntry = ClearCode + 2;
}

// prefix is the code of the longest string matched so far; on a miss it is emitted and the pixel
// that failed starts the next string. Pixels 1 1 1 1 at 2 bits per pixel give the codes 4 (clear),
// 1, 6, 1. Data must hold at least one pixel, which Compress checks.
void TLZWEncoder::EncodePixels() {
  // The tables are made once per encoder; every reset starts a new generation, so
  // frames coded one after another need not clear them (far from the count's end).
  if (FGeneration.size() != kHashSize || FCurrentGeneration > 0xF0000000u) {
    FKeys.assign(kHashSize, 0);
    FCodes.assign(kHashSize, 0);
    FGeneration.assign(kHashSize, 0);
    FCurrentGeneration = 0;
  }
  ResetTable();
  const size_t n = size_t(Width) * size_t(Height);
  int32_t prefix = Data[0];
  if (prefix >= MaxColor) GIFError("Color not in color table");
  for (size_t i = 1; i < n; ++i) {
    const int32_t c = Data[i];
    if (c >= MaxColor) GIFError("Color not in color table");
    const uint32_t key = uint32_t(prefix) << 8 | uint32_t(c);
    const int32_t code = Lookup(key);
    if (code >= 0) {
      prefix = code;
      continue;
    }
    EmitCode(prefix);
    prefix = c;
    if (FreeEntry >= 4095) {
      ResetTable();
    } else {
      Store(key, FreeEntry);
      ++FreeEntry;
    }
  }
  EmitCode(prefix);
}

void TLZWEncoder::Compress(std::string& AStream, int32_t ABitsPerPixel, int32_t AWidth,
                           int32_t AHeight, const uint8_t* AData, int32_t AMaxColor) {
  MaxColor = AMaxColor;
  BitsPerPixel = uint8_t(std::clamp(ABitsPerPixel, 2, 8));
  InitialBitsPerCode = BitsPerPixel + 1;
  AStream.push_back(char(BitsPerPixel));
  Width = AWidth;
  Height = AHeight;
  Data = AData;
  BitsPerCode = InitialBitsPerCode;
  MaxCode = (1 << BitsPerCode) - 1;
  ClearCode = 1 << BitsPerPixel;
  EOFCode = ClearCode + 1;
  BaseCode = ClearCode + 2;
  FreeEntry = BaseCode;
  OutputBucket = 0;
  OutputBits = 0;
  ClearFlag = false;
  {
    TGIFWriter writer(AStream);
    GIFStream = &writer;
    if (AData && AWidth > 0 && AHeight > 0) EncodePixels();
    // The end code also pushes out the last partial byte, so it must precede the flush, and the
    // flush must precede the terminator appended below.
    EmitCode(EOFCode);
    writer.FlushBlock();
    GIFStream = nullptr;
  }
  AStream.push_back(0);
}

void EncodeData(THtGIFFrame& Frame, std::string& Stream, int32_t ImageBitsPerPixel) {
  const TGIFLocalColorTable& table = Frame.ColorTable();
  int32_t bits, maxColor;
  if (table.Count() > 0) {
    maxColor = table.Count();
    bits = table.BitsPerPixel();
  } else {
    bits = ImageBitsPerPixel >= 0 ? ImageBitsPerPixel : Frame.Image()->BitsPerPixel();
    maxColor = 1 << bits;
  }
  const int32_t w = Frame.Width(), h = Frame.Height();
  const std::vector<uint8_t>& data = Frame.Data();
  // One encoder per thread keeps its tables from frame to frame: clearing them for
  // every frame of an animation of many small frames cost more than the coding.
  thread_local TLZWEncoder encoder;
  // The encoder reads pixels strictly in sequence, so interlaced rows are first copied into their
  // stored order.
  if (Frame.Interlaced() && !data.empty()) {
    std::vector<uint8_t> rows(data.size());
    size_t at = 0;
    for (int32_t y : InterlacedRowOrder(h)) {
      std::memcpy(rows.data() + at, data.data() + size_t(y) * size_t(w), size_t(w));
      at += size_t(w);
    }
    encoder.Compress(Stream, bits, w, h, rows.data(), maxColor);
  } else {
    encoder.Compress(Stream, bits, w, h, data.empty() ? nullptr : data.data(), maxColor);
  }
}

}  // namespace ht
