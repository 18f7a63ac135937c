// Any bytes as the WordDocument stream of a Word file (with a piece table in its
// 1Table stream made of the same bytes), and as a whole file: HTML or a clear error.
#include <cstdint>
#include <string>

#include "../tests/office/cdf_writer.h"
#include "office/binary/word_document.h"
#include "office_checks.h"

namespace {

const auto Load = htfuzz::LoadOfficeDocument<ht::TWordDocument>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(httest::WriteCdf({{u"WordDocument", 0, false, bytes},
                         {u"1Table", 0, false, bytes},
                         {u"0Table", 0, false, bytes}})
           .Bytes);
  Load(bytes);
  return 0;
}
