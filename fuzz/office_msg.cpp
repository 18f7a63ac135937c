// Any bytes as an Outlook message, whole or as the property streams of a message
// made by the test writer: HTML or a clear error.
#include <cstdint>
#include <string>

#include "../tests/office/cdf_writer.h"
#include "office/binary/outlook_message.h"
#include "office_checks.h"

namespace {

const auto Load = htfuzz::LoadOfficeDocument<ht::TOutlookMessage>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(httest::WriteCdf({{u"__properties_version1.0", 0, false, bytes},
                         {u"__substg1.0_0037001E", 0, false, bytes},
                         {u"__substg1.0_10130102", 0, false, bytes},
                         {u"__attach_version1.0_#00000000", 0, true, {}},
                         {u"__substg1.0_37010102", 4, false, bytes}})
           .Bytes);
  Load(bytes);
  return 0;
}
