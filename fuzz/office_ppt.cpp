// Any bytes as the PowerPoint Document stream of a presentation,
// and as a whole file: HTML or a clear error.
#include <cstdint>
#include <string>

#include "../tests/office/cdf_writer.h"
#include "office/binary/powerpoint_document.h"
#include "office_checks.h"

namespace {

const auto Load = htfuzz::LoadOfficeDocument<ht::TPowerPointDocument>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(httest::WriteCdf({{u"PowerPoint Document", 0, false, bytes}}).Bytes);
  Load(bytes);
  return 0;
}
