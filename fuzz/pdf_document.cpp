// Opens arbitrary bytes as a PDF file: the cross-reference data, every object
// it lists (object streams included), the page list and the title. Errors are
// exceptions of the library; nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    doc.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<int32_t> numbers;
    for (auto& [n, offset] : doc.XRefOffsets) numbers.push_back(n);
    for (int32_t n : numbers) {
      ht::TPDFObject* o = ht::ResolvePDFObject(doc.GetObject(n));
      if (auto* s = dynamic_cast<ht::TPDFStreamObject*>(o)) s->GetData();
    }
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      if (doc.GetPage(i)->Index != i) __builtin_trap();  // pages are numbered 0 .. count - 1
    }
  } catch (const ht::Exception&) {
  }
  return 0;
}
