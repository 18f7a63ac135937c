// CCITT fax decoding of arbitrary data; the first five bytes choose the
// parameters (K, flags, Columns, Rows). Decoding either gives whole rows within
// the expected size or raises the decoder's one error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "pdf/syntax/pdf_ccitt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A smaller cap than the library's keeps each run short; the check is the same.
  ht::THtBitmapData::MaxPixels = 1 << 20;
  if (size < 5) return 0;
  const int k = int(int8_t(data[0])) % 4;  // -3..3
  const bool blackIs1 = data[1] & 1, align = data[1] & 2;
  const int columns = int(data[2] << 8 | data[3]) - 16;  // a few invalid ones too
  const int rows = data[4];
  std::string bytes(reinterpret_cast<const char*>(data + 5), size - 5);
  ht::TPDFCCITTFaxDecoder d(k, columns, rows, blackIs1, align);
  try {
    d.Decode(bytes);
  } catch (const ht::EHtOfficeException&) {
    return 0;
  }
  const size_t rowBytes = (size_t(columns) + 7) / 8;
  if (bytes.size() % rowBytes != 0) std::abort();
  if (rows > 0 && bytes.size() > rowBytes * size_t(rows)) std::abort();
  return 0;
}
