// Renders arbitrary bytes as the mail page of an .eml message, with pictures linked
// and embedded, and asks for every picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "core/base/exception.h"
#include "office/mail/mail_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
    return true;
  }();
  (void)once;
  const ht::TBytes bytes(data, data + size);
  for (bool embed : {false, true}) {
    try {
      ht::THtOfficeMailMessage doc;
      doc.EmbedImages = embed;
      doc.ImagePrefix = u"img:";
      doc.LoadfromBytes(bytes);
      doc.FileName = u"/fuzz/m.eml";
      doc.FullHTML();
      for (size_t i = 0; i < doc.Attachments.size() && i < 16; ++i)
        doc.GetImageData(ht::IntToStr(int64_t(i)));
      doc.GetImageData(u"-1");
    } catch (const ht::Exception&) {
    }
  }
  return 0;
}
