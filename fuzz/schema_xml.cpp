// Schema documents read back into a schema: SetAsXML either builds tables, keys,
// indexes and sequences or raises one of the library's exceptions, never a crash;
// what it built is written again and read back, which must give the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "sql/schema/dm_schema.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TDMSchema s;
  try {
    s.SetAsXML(Utf8ToString(text));
  } catch (const Exception&) {
    return 0;
  }
  const String once = s.AsXML();
  TDMSchema again;
  again.SetAsXML(once);
  if (again.AsXML() != once) std::abort();
  return 0;
}
