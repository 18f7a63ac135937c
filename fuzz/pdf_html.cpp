// Converts arbitrary bytes as a PDF file to styled HTML and reads its outline;
// every page's svg must be well-formed XML. Errors are exceptions of the
// library; nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TPDFDocument doc;
  doc.MaxDecodedSize = 1 << 20;
  doc.OnObjectError = [](ht::TPDFDocument*, const std::exception&) { return true; };
  try {
    doc.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    for (const ht::THtTOCRec& r : doc.TOC)
      if (r.Level < 1) __builtin_trap();  // the outline root gives no entry
    const ht::String html = doc.AsStyledHTML();
    pdffuzz::CheckSVGs(html);
  } catch (const ht::Exception&) {
  }
  return 0;
}
