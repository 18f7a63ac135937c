// Lists arbitrary bytes as a ZIP archive and as a RAR archive (the first byte
// chooses), through the listing documents; their errors are the expected failures.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "office/archives/rar_archive.h"
#include "office/archives/zip_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  try {
    if (data[0] & 1) {
      ht::THtRarDocument doc;
      doc.LoadfromStream(in);
    } else {
      ht::THtZipDocument doc;
      doc.LoadfromStream(in);
    }
  } catch (const ht::Exception&) {
  }
  return 0;
}
