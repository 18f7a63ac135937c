// Any bytes as a PowerPoint (Open XML) presentation and as a StarOffice or
// OpenDocument spreadsheet: the slides' text and the sheets' cells are read and
// written as HTML; the only acceptable failure is the library's own clear error.
#include <cstdint>
#include <string>

#include "office/ooxml/pptx_document.h"
#include "office/ooxml/sxc_document.h"
#include "office_checks.h"

namespace {

template <class TDocument>
void Load(const std::string& Bytes) {
  TDocument doc;
  doc.SetTextOnly(true);
  doc.MaxParts = 8;
  try {
    doc.LoadfromBytes(ht::TBytes(Bytes.begin(), Bytes.end()));
    doc.AsHTML();
  } catch (const ht::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load<ht::TPPTXDocument>(bytes);
  Load<ht::TSXCConverter>(bytes);
  return 0;
}
