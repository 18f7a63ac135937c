// Runs one glyph program with subroutines in Type 2 and in Type 1 mode and turns each
// path into a TrueType glyph. The input is the program, then the subroutines, each
// piece ended by the four bytes "SUBR"; the subroutines serve as local and global ones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "canvas/path.h"
#include "fonts/cff_convert.h"
#include "fonts/cff_font.h"
#include "fonts/otf_glyf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ht::TBytes> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (i + 4 <= size && std::memcmp(data + i, "SUBR", 4) == 0) {
      pieces.emplace_back();
      i += 3;
      continue;
    }
    pieces.back().push_back(data[i]);
  }
  const ht::TPSSubroutines subrs(pieces.begin() + 1, pieces.end());
  size_t points = 0;
  for (bool type2 : {true, false}) {
    try {
      ht::TOTFGlyph glyph;
      ht::THtCustomPath path;
      ht::InterpretCharstring(glyph, pieces[0], subrs, subrs, type2, path);
      if (!path.Empty()) ht::PathToGlyph(glyph, path);
      points += glyph.data.size();
    } catch (const ht::Exception&) {
    }
  }
  return points == size_t(-1);
}
