// Decodes arbitrary bytes as JPEG with the image converter's codec and encodes what
// decoded again as PNG and JPEG.
#include "image_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DecodeAndEncode(ht::DecodeJPEGBytes, data, size);
  return 0;
}
