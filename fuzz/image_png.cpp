// Decodes arbitrary bytes as PNG with the image converter's codec and encodes what
// decoded again as PNG and JPEG.
#include "image_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAndEncode(ht::DecodePNGBytes, data, size);
  return 0;
}
