// Any bytes as an HTML page written as DOCX: the page is styled, its blocks, runs,
// lists, tables (spans of any size and shape) and pictures (data URLs) go through
// the node builders, and the package is written and read back by the DOCX reader;
// the only acceptable failure is the library's own clear error.
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "office/ooxml/docx_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    ht::TDOCXDocument doc;
    doc.BuildFromHTML(ht::Utf8ToString(bytes), u"");
    const std::string zip = doc.DOCXBytes();
    ht::TDOCXDocument back;
    back.MaxItems = 200;
    back.LoadfromBytes(ht::TBytes(zip.begin(), zip.end()));
    back.AsHTML();
  } catch (const ht::Exception&) {
  }
  return 0;
}
