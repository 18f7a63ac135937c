// Any bytes through the format qualifier: no crash, no error out of it, and the
// stream position kept.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "office/office_converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in("ab" + std::string(reinterpret_cast<const char*>(data), size));
  in.seekg(2);
  ht::THtFormatQualifier q;
  q.DetectFormat(in);
  if (in.tellg() != 2) std::abort();
  return 0;
}
