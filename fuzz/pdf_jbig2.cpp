// JBIG2 decoding of arbitrary data: the first byte splits the input into a
// globals stream and a page stream. A result holds whole page rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/document_converter.h"
#include "canvas/pixel_buffer.h"
#include "pdf/syntax/pdf_jbig2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A smaller cap than the library's keeps each run short; the check is the same.
  ht::THtBitmapData::MaxPixels = 1 << 18;
  if (size < 1) return 0;
  const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 4);
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const std::string out = ht::TJBIG2Image::Decode(all.substr(split), all.substr(0, split));
    if (out.size() % 4 != 0) std::abort();
  } catch (const ht::EHtOfficeException&) {
  }
  return 0;
}
