// Any bytes as a compound file: either the one clear error or a tree whose every
// stream reads (or fails with that error).
#include <cstdint>
#include <sstream>
#include <string>

#include "office/base/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    ht::TCDFContainer cdf(in);
    for (size_t i = 0; i < cdf.Entries().size(); ++i) {
      if (cdf.Entries()[i].Type != 2) continue;
      try {
        cdf.ReadStream(int32_t(i));
      } catch (const ht::EHtOfficeException&) {
      }
    }
    cdf.IndexOfPath(u"a/b");
  } catch (const ht::EHtOfficeException&) {
  }
  return 0;
}
