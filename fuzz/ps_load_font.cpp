// Loads arbitrary bytes as a Type 1 font program and walks what it collected.
#include <cstddef>
#include <cstdint>

#include "fonts/ps_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::TPSProcessor p(ht::TBytes(data, data + size));
  try {
    p.LoadFont();
  } catch (const ht::Exception&) {
    // A load that raised ends here, so the walk below sees only what a completed LoadFont left.
    return 0;
  }
  size_t bytes = 0;
  if (p.CharStrings)
    for (ht::TPSDictionaryItem* e : p.CharStrings->Entries())
      if (auto* s = dynamic_cast<ht::TPSString*>(e->Value.Object)) bytes += s->Data.size();
  // Each of the three may be null, hence the check before its elements are read.
  for (ht::TPSArray* a : {p.Encoding, p.Subrs, p.OtherSubrs})
    if (a)
      for (const ht::TPSStackItem& v : a->Elements) bytes += v.AsString().size();
  if (p.FontInfo) bytes += size_t(p.FontInfo->Count());
  if (p.Private) bytes += size_t(p.Private->GetNumber(u"lenIV", 4));
  // Returning a result that depends on the sum keeps the reads above from being discarded as
  // unused.
  return bytes == size_t(-1);
}
