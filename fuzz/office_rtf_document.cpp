// Any bytes as an RTF document: HTML with embedded and with linked pictures (through
// an image service that answers every metafile) and text-only output, none of them
// raising or leaving a picture link without its picture.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "office/office_converters.h"
#include "office/rtf/rtf_document.h"

namespace {

class TSvgConverter : public ht::IHtImageConverter {
 public:
  ht::String EMFtoSVG(void*, ht::TBytes& Data, int32_t Width, int32_t Height, ht::StringView,
                      bool) override {
    if (Width < -32767 || Width > 32767 || Height < -32767 || Height > 32767) std::abort();
    return u"<svg n=\"" + ht::IntToStr(int64_t(Data.size())) + u"\"/>";
  }
};

void Convert(const ht::TBytes& Bytes, int Mode) {
  ht::TRTFDocument doc;
  if (Mode == 2) doc.SetTextOnly(true);
  doc.EmbedImages = Mode == 0;
  doc.MaxItems = 100000;
  doc.LoadfromBytes(Bytes);
  const ht::String html = doc.FullHTML();
  if (Mode == 1)
    for (size_t i = 0; i < doc.Pictures().size(); ++i)
      if (doc.GetImageData(ht::IntToStr(int64_t(i))).size() != doc.Pictures()[i].size()) std::abort();
  if (Mode == 2 && doc.AsText({}) != doc.AsHTML()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    ht::InitOfficeConverters();
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<TSvgConverter>());
    return true;
  }();
  (void)ready;
  const ht::TBytes bytes(data, data + size);
  for (int mode = 0; mode < 3; ++mode) Convert(bytes, mode);
  return 0;
}
