// The byte streams of the GIF group (canvas/gif/): a read cursor and the string writing appends to.
// They are in the canvas core, whose pixel buffer reads bitmaps (DIBs) with the same cursor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ht {

// Reads bytes from a view; never reads past its end. The viewed bytes must outlive it.
class TGIFInput {
 public:
  explicit TGIFInput(std::string_view AData) : FData(AData) {}

  // Copies up to Count bytes; returns how many were delivered.
  size_t Read(void* Buffer, size_t Count) {
    const size_t n = std::min(Count, FData.size() - FPosition);
    if (n) std::memcpy(Buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
  }
  // The next byte, or -1 at the end of the data.
  int ReadByte() { return FPosition < FData.size() ? uint8_t(FData[FPosition++]) : -1; }
  // Skips up to Count bytes; returns how many were skipped.
  size_t Skip(size_t Count) {
    const size_t n = std::min(Count, FData.size() - FPosition);
    FPosition += n;
    return n;
  }
  size_t Position() const { return FPosition; }
  void Seek(size_t APosition) { FPosition = std::min(APosition, FData.size()); }
  size_t Size() const { return FData.size(); }
  size_t Remaining() const { return FData.size() - FPosition; }

 private:
  std::string_view FData;
  size_t FPosition = 0;
};

}  // namespace ht
