// SVG path data from documents through the path parser and back through the SVG
// writer: no crash, no read past the text, and the written data parses again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas/path.h"
#include "core/base/string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const ht::String text =
      ht::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  ht::THtCustomPath path;
  try {
    path.Parse(text);
  } catch (const ht::EHtPathError&) {
  }
  const ht::String written = path.AsString();
  ht::THtCustomPath again;
  try {
    again.Parse(written);
  } catch (const ht::EHtPathError&) {
    std::abort();  // what the writer writes always parses
  }
  ht::TRectF r;
  path.GetBounds(r, nullptr);
  path.ContainsPoint(1, 1);
  ht::THtCustomPath flat;
  if (path.Count() < 256) path.Flatten(1, flat);
  return 0;
}
