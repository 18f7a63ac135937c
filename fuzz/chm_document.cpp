// Opens arbitrary bytes as a CHM archive: the directory, the name list, the system,
// window and contents records, every member, and a page conversion.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/document_converter.h"
#include "office/archives/chm_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
    return true;
  }();
  (void)once;
  auto* in = new std::istringstream(std::string(reinterpret_cast<const char*>(data), size));
  try {
    ht::TCHMDocument chm(in, u"fuzz.chm", true);
    chm.LoadDirectory();
    size_t pages = 0;
    for (const ht::TCHMContentObject& e : chm.Entries()) {
      chm.ReadEntry(e);
      if (pages < 2 && e.Name.size() > 4 && e.Name.substr(e.Name.size() - 4) == u".htm") {
        ++pages;
        ht::ConvertCHMPage(chm, e.Name);
      }
    }
  } catch (const ht::Exception&) {
  }
  return 0;
}
