// Any bytes through the inflaters: no crash, no hang, errors only as
// EZDecompressionError, and our own compression always round-trips.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/io/zip.h"

namespace {

// Reads the stream to its end, then checks that position, seek and size agree with the bytes
// counted; a decompression error at any step just ends the attempt.
void TryStream(const std::string& bytes, int windowBits) {
  std::istringstream src(bytes);
  try {
    ht::TFixedZDecompressionStream z(src, windowBits);
    z.SetMaxSize(int64_t(4) << 20);
    uint8_t buf[4096];
    int64_t total = 0;
    for (int64_t n; (n = z.Read(buf, sizeof buf)) > 0;) total += n;
    if (total != z.Position()) std::abort();
    if (total > 0) {
      // A total of 5 goes back to 2, and the size must still be 5 from there.
      z.Seek(total / 2, ht::TSeekOrigin::soBeginning);
      if (z.Position() != total / 2) std::abort();
      if (z.Size() != total) std::abort();
    }
  } catch (const ht::EZDecompressionError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the limit is set before the first
  // decompression.
  static const bool init = [] {
    ht::THtZIP::SetMaxDecompressedSize(int64_t(4) << 20);
    return true;
  }();
  (void)init;
  const ht::TBytes src(data, data + size);

  ht::TBytes out;
  try {
    ht::THtZIP::ZDecompress(src, out);
  } catch (const ht::EZDecompressionError&) {
  }
  if (size >= 2) {
    // The first two bytes, high one first, size the output: 1 and 2 give 258, at most 65535.
    ht::TBytes exact(size_t(data[0]) << 8 | data[1]);
    try {
      ht::THtZIP::Decompress(ht::TBytes(src.begin() + 2, src.end()), exact);
    } catch (const ht::EZDecompressionError&) {
    }
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // In zlib's terms: zlib header, raw deflate, gzip, and either header detected.
  for (int bits : {15, -15, 31, 47}) TryStream(bytes, bits);

  ht::TBytes packed, back;
  ht::THtZIP::ZCompress(src, packed, size % 2 == 0);
  // Outside any try, so an exception here also fails the run.
  ht::THtZIP::ZDecompress(packed, back);
  if (back != src) std::abort();
  return 0;
}
