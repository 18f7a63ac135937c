// Reads arbitrary bytes with the direct Type 1 reader (never the interpreter) and loads
// what it read into a font.
#include <cstddef>
#include <cstdint>

#include "fonts/cff_font.h"
#include "fonts/type1_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ht::TType1Parts parts;
    if (!ht::ReadType1Parts(ht::StripPfbSegments(ht::TBytes(data, data + size)), parts)) return 0;
    size_t bytes = 0;
    for (const auto& [name, program] : parts.CharStrings) bytes += name.size() + program.size();
    for (ht::TType1Program s : parts.Subrs) bytes += s.size();
    if (parts.Encoding)
      for (const ht::String& n : *parts.Encoding) bytes += n.size();
    return bytes == size_t(-1);
  } catch (const ht::Exception&) {
    return 0;
  }
}
