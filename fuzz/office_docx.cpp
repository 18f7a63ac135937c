// Any bytes as a DOCX package: the ZIP reader, the relationships, the style and
// numbering parts and the body are read and rendered, as HTML and as text; the only
// acceptable failure is the library's own clear error.
#include <cstdint>
#include <string>

#include "office/ooxml/docx_document.h"
#include "office_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  htfuzz::LoadOfficeDocument<ht::TDOCXDocument>(bytes);
  ht::TDOCXDocument doc;
  doc.MaxItems = 50;
  doc.MaxParts = 1;
  try {
    doc.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    doc.BodyText();
    doc.CSS();
  } catch (const ht::Exception&) {
  }
  return 0;
}
