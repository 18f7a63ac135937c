// Byte streams of the font engine: a bounded big-endian reader over bytes held
// elsewhere and a growing big-endian writer, plus tags and table checksums.
//
// Fonts come from outside (PDFs, Office files, the web): the reader never reads past
// its window. Bytes past the end read as zero, which is how a truncated table loads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Failures of font files and tables, each with one fixed English message.
HT_DECLARE_EXCEPTION(EHtFontException, Exception);

// A tag from its four characters ("cmap" is 0x636D6170).
constexpr uint32_t OTFTag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}
// The four characters of a tag, most significant byte first, one character per byte.
String TagToString(uint32_t Tag);

// The sfnt checksum: the sum of the big-endian 32-bit words, the last one zero-padded.
uint32_t CalcTableChecksum(const uint8_t* Data, size_t Size);

class TOTFReader {
 public:
  TOTFReader() = default;
  TOTFReader(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  explicit TOTFReader(const TBytes& ABytes) : TOTFReader(ABytes.data(), ABytes.size()) {}

  size_t Position() const { return FPosition; }
  size_t Size() const { return FSize; }
  size_t Remaining() const { return FPosition < FSize ? FSize - FPosition : 0; }
  const uint8_t* Data() const { return FData; }
  // Any position may be set; reads beyond the end give zeros.
  void Seek(size_t APosition) { FPosition = APosition; }
  void Skip(size_t Count) { FPosition += Count; }

  uint8_t ReadUInt8() {
    const uint8_t b = FPosition < FSize ? FData[FPosition] : 0;
    ++FPosition;
    return b;
  }
  uint16_t ReadUInt16() {
    if (FPosition < FSize && FSize - FPosition >= 2) {
      const uint16_t v = uint16_t(FData[FPosition] << 8 | FData[FPosition + 1]);
      FPosition += 2;
      return v;
    }
    const uint16_t hi = ReadUInt8();
    return uint16_t(hi << 8 | ReadUInt8());
  }
  int16_t ReadInt16() { return int16_t(ReadUInt16()); }
  uint32_t ReadUInt24() {
    const uint32_t hi = ReadUInt16();
    return hi << 8 | ReadUInt8();
  }
  uint32_t ReadUInt32() {
    const uint32_t hi = ReadUInt16();
    return hi << 16 | ReadUInt16();
  }
  int32_t ReadInt32() { return int32_t(ReadUInt32()); }
  uint64_t ReadUInt64() {
    const uint64_t hi = ReadUInt32();
    return hi << 32 | ReadUInt32();
  }
  // Copies Count bytes; the part past the end is zero-filled.
  void Read(uint8_t* Buffer, size_t Count);
  // Count bytes (zero-filled past the end); callers bound Count first.
  TBytes ReadBytes(size_t Count);
  // The bytes from the position up to Count, only as many as the data holds.
  TBytes ReadAvailable(size_t Count);
  // A reader over Length bytes at Offset, cut to what this reader holds; position 0.
  TOTFReader Window(size_t Offset, size_t Length) const;

  // When Count > 0: the array gets Count values read from the stream; else unchanged.
  void ReadUInt16Array(std::vector<uint16_t>& A, int32_t Count);
  // A 16-bit count, then as ReadUInt16Array (a zero count leaves the array unchanged).
  void ReadCountedUInt16Array(std::vector<uint16_t>& A);
  // How many items of ItemSize bytes the data still holds from the position, at most Count.
  size_t Fit(size_t Count, size_t ItemSize) const {
    return std::min(Count, ItemSize ? Remaining() / ItemSize : Count);
  }

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPosition = 0;
};

class TOTFWriter {
 public:
  size_t Position() const { return FPosition; }
  size_t Size() const { return FBytes.size(); }
  void Seek(size_t APosition) { FPosition = APosition; }
  void SeekEnd() { FPosition = FBytes.size(); }
  const TBytes& Bytes() const { return FBytes; }
  void Reserve(size_t Count) { FBytes.reserve(Count); }
  TBytes& Bytes() { return FBytes; }

  void Write(const uint8_t* Buffer, size_t Count);
  void Write(const TBytes& B) { Write(B.data(), B.size()); }
  // Room for Count bytes at the position, which moves past them: the caller fills them
  // (the pointer holds until the next write).
  uint8_t* Append(size_t Count) {
    if (FPosition + Count > FBytes.size()) FBytes.resize(FPosition + Count);
    uint8_t* p = FBytes.data() + FPosition;
    FPosition += Count;
    return p;
  }
  // Writes at Position and returns to where the writer stood.
  void WriteAt(const uint8_t* Buffer, size_t Count, size_t APosition);
  void WriteUInt8(uint8_t V) { Write(&V, 1); }
  void WriteUInt16BE(uint16_t V) {
    const uint8_t b[2] = {uint8_t(V >> 8), uint8_t(V)};
    Write(b, 2);
  }
  void WriteInt16BE(int16_t V) { WriteUInt16BE(uint16_t(V)); }
  void WriteUInt24BE(uint32_t V) {
    const uint8_t b[3] = {uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)};
    Write(b, 3);
  }
  void WriteUInt32BE(uint32_t V) {
    const uint8_t b[4] = {uint8_t(V >> 24), uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)};
    Write(b, 4);
  }
  void WriteInt32BE(int32_t V) { WriteUInt32BE(uint32_t(V)); }
  void WriteUInt64BE(uint64_t V) {
    WriteUInt32BE(uint32_t(V >> 32));
    WriteUInt32BE(uint32_t(V));
  }
  void WriteZeros(size_t Count);
  // Zero bytes until (Position - Start) is a multiple of 4.
  void PadTo4(size_t Start) { WriteZeros((4 - (FPosition - Start) % 4) % 4); }
  void WriteUInt16Array(const std::vector<uint16_t>& A) {
    uint8_t* p = Append(2 * A.size());
    for (uint16_t v : A) {
      *p++ = uint8_t(v >> 8);
      *p++ = uint8_t(v);
    }
  }
  void WriteCountedUInt16Array(const std::vector<uint16_t>& A) {
    WriteUInt16BE(uint16_t(A.size()));
    WriteUInt16Array(A);
  }

 private:
  TBytes FBytes;
  size_t FPosition = 0;
};

}  // namespace ht
