// Any bytes as a TIFF file's page list: pages come from the image converter's
// decoder, and every listed page is served back as its PNG.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "office/images/tiff_document.h"

namespace {

class TTiffConverter : public ht::IHtImageConverter {
 public:
  bool DecodeTiff(std::string_view Data, ht::TBytesArray& Res,
                  ht::String* Error = nullptr) override {
    return ht::DecodeTiffBytes(Data, Res, Error);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtBitmapData::MaxPixels = int64_t(1) << 20;  // short runs
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TTiffConverter>());
    return true;
  }();
  (void)once;
  ht::THtTiffImage doc;
  doc.EmbedImages = false;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    doc.LoadfromStream(in);
  } catch (const ht::Exception&) {
    return 0;
  }
  const size_t pages = doc.Pages().size();
  if (pages > ht::THtTiffImage::kMaxPages) std::abort();
  for (size_t i = 0; i < pages; ++i)
    if (doc.GetImageData(ht::Utf8ToString(std::to_string(i))).empty()) std::abort();
  if (!doc.GetImageData(ht::Utf8ToString(std::to_string(pages))).empty()) std::abort();
  return 0;
}
