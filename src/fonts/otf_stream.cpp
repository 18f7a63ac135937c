/*
 * Reads and writes font bytes through a cursor. Reads past the end give zeros or fewer bytes, and
 * windows are cut to the data. Writes append at the end, or overwrite earlier bytes when the
 * position lies before it.
 */
#include "fonts/otf_stream.h"

#include <bit>
#include <cstring>

namespace ht {

String TagToString(uint32_t Tag) {
  String s(4, u' ');
  for (int i = 0; i < 4; ++i) s[i] = char16_t(uint8_t(Tag >> (24 - 8 * i)));
  return s;
}

// Sums big-endian 32-bit words modulo 2^32. A short tail is padded with zeros on the right: bytes
// 00 00 00 01 80 give 1 + 0x80000000 = 0x80000001.
uint32_t CalcTableChecksum(const uint8_t* Data, size_t Size) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= Size; i += 4) {
    uint32_t w;
    std::memcpy(&w, Data + i, 4);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
    sum += w;
  }
  if (i < Size) {
    uint32_t last = 0;
    for (size_t k = 0; k < 4; ++k) last = last << 8 | (i + k < Size ? Data[i + k] : 0);
    sum += last;
  }
  return sum;
}

void TOTFReader::Read(uint8_t* Buffer, size_t Count) {
  const size_t n = std::min(Count, Remaining());
  if (n) std::memcpy(Buffer, FData + FPosition, n);
  if (n < Count) std::memset(Buffer + n, 0, Count - n);
  // Advances by the full Count even when zeros filled in, unlike ReadAvailable, which stops at the
  // end.
  FPosition += Count;
}

TBytes TOTFReader::ReadBytes(size_t Count) {
  TBytes b(Count);
  if (Count) Read(b.data(), Count);
  return b;
}

TBytes TOTFReader::ReadAvailable(size_t Count) {
  const size_t n = std::min(Count, Remaining());
  TBytes b(FData + (n ? FPosition : 0), FData + (n ? FPosition + n : 0));
  FPosition += n;
  return b;
}

TOTFReader TOTFReader::Window(size_t Offset, size_t Length) const {
  if (Offset >= FSize) return TOTFReader(FData + FSize, 0);
  return TOTFReader(FData + Offset, std::min(Length, FSize - Offset));
}

// A zero or negative Count leaves A as it was, not emptied.
void TOTFReader::ReadUInt16Array(std::vector<uint16_t>& A, int32_t Count) {
  if (Count <= 0) return;
  const size_t n = size_t(Count);
  A.assign(n, 0);
  for (size_t i = 0; i < n; ++i) A[i] = ReadUInt16();
}

void TOTFReader::ReadCountedUInt16Array(std::vector<uint16_t>& A) {
  const uint16_t n = ReadUInt16();
  if (n) ReadUInt16Array(A, n);
}

void TOTFWriter::Write(const uint8_t* Buffer, size_t Count) {
  if (!Count) return;
  if (FPosition == FBytes.size()) {
    // Appending, the usual case: no zero-filling of the new room.
    FBytes.insert(FBytes.end(), Buffer, Buffer + Count);
  } else {
    // A position beyond the end leaves a zero-filled gap before the new bytes.
    if (FPosition + Count > FBytes.size()) FBytes.resize(FPosition + Count);
    std::memcpy(FBytes.data() + FPosition, Buffer, Count);
  }
  FPosition += Count;
}

// Restores the position afterwards, so a header can be patched, as LoadWOFF does at offset 12, and
// appending then continues.
void TOTFWriter::WriteAt(const uint8_t* Buffer, size_t Count, size_t APosition) {
  const size_t saved = FPosition;
  FPosition = APosition;
  Write(Buffer, Count);
  FPosition = saved;
}

void TOTFWriter::WriteZeros(size_t Count) {
  static const uint8_t zeros[16] = {};
  while (Count) {
    const size_t n = std::min<size_t>(Count, sizeof zeros);
    Write(zeros, n);
    Count -= n;
  }
}

}  // namespace ht
