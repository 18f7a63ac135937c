// Builds a colour space from PDF text (the space, then indirect objects its
// references name) and converts colours through it. The first four bytes are
// the components; the rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "pdf/content/pdf_colorspace.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  try {
    auto object = doc.ReadText(std::string(reinterpret_cast<const char*>(data) + 4, size - 4));
    auto space = doc.CreateColorSpace(object.get(), data[0] % 5);
    const uint32_t packed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    space->ConvertColor(packed);
    space->ColorFromFloats({double(data[0]), double(data[1]), double(data[2]), double(data[3])});
    std::array<uint32_t, 8> out{};
    space->Convert8to32(data, out.data(), 4, 2, 2);
    space->AlternateSpace().ConvertColor(packed);
  } catch (const ht::Exception&) {
  }
  return 0;
}
