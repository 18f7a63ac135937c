// Any bytes as an EPUB book: the container, the package document, style sheets with
// their fonts, the chapters with their pictures (embedded and linked), and the text
// mode; the only acceptable failure is the library's own clear error.
#include <cstdint>
#include <string>

#include "core/io/zip.h"
#include "css/css_engine.h"
#include "office/ooxml/epub_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::InitCssEngine();
    ht::THtZIP::SetMaxDecompressedSize(int64_t(8) << 20);
    return true;
  }();
  (void)once;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const ht::TBytes b(bytes.begin(), bytes.end());
  for (int mode = 0; mode < 3; ++mode) {
    ht::TEPUBDocument doc;
    doc.MaxParts = 8;
    doc.SetTextOnly(mode == 2);
    doc.EmbedImages = mode == 0;
    doc.ImagePrefix = u"img?";
    try {
      doc.LoadfromBytes(b);
      doc.AsText([](void*, ht::StringView) { return true; });
      doc.GetImageData(u"Images/p.png");
      doc.GetImageData(u"/../x");
    } catch (const ht::Exception&) {
    }
  }
  return 0;
}
