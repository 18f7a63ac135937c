// Any bytes as a FictionBook book: the encoding rule, the tree, the body written as
// HTML with its pictures (embedded and linked), the stylesheets, and the streamed
// text mode; the only acceptable failure is the library's own clear error.
#include <cstdint>
#include <string>

#include "office/ooxml/fb2_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ht::TBytes b(bytes.begin(), bytes.end());
  for (int mode = 0; mode < 3; ++mode) {
    ht::TFB2Document doc;
    doc.SetTextOnly(mode == 2);
    doc.EmbedImages = mode == 0;
    doc.ImagePrefix = u"img?";
    try {
      doc.LoadfromBytes(b);
      doc.AsHTML();
      doc.CSS();
      doc.AsText(nullptr);
      doc.GetImageData(u"pic.png");
    } catch (const ht::Exception&) {
    }
  }
  return 0;
}
