// Decodes arbitrary bytes as a binary CMap, sorts it, looks codes up, merges it with a
// predefined CMap both ways and sorts again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/exception.h"
#include "fonts/font_encodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::THtCMap map;
  ht::String parent;
  try {
    ht::DecodeBinaryCMap(std::string_view(reinterpret_cast<const char*>(data), size), map, &parent);
  } catch (const ht::Exception&) {
    // Bad data: the map keeps what was read before the error.
  }
  map.Sort();
  for (uint32_t c : {0u, 0x20u, 0x41u, 0xFFu, 0x100u, 0x8140u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    map.Find(c);
    map.Decode(c);
  }
  if (const ht::THtCMap* p = ht::TPDFEncoding::GetCMap(u"90ms-RKSJ-H")) {
    ht::THtCMap merged;
    merged.Assign(map, -1);
    ht::MergeParentCMap(merged, *p);
    merged.Sort();
    ht::THtCMap other;
    other.Assign(*p, -1);
    ht::MergeParentCMap(other, map);
    other.Sort();
    other.Decode(0x8140);
  }
  return 0;
}
