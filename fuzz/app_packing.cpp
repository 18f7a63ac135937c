// The packing records over any sizes and limits: a range from the origin, one or
// two box sizes (finite floats, any sign, zero included), a gap and limits up to
// 4096. Every fill ends, holds no more than its limits, and a split's two counts
// add up to what it placed; the JSON form has one object per placed box.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/packing/packing_records.h"
#include "core/base/string.h"

namespace {

void Check(bool Condition) {
  if (!Condition) std::abort();
}

struct TReader {
  const uint8_t* Data;
  size_t Size;
  // A size from two bytes: 0 to 25.5 in tenths, its sign from the top bit, or an
  // odd value (a float bit pattern) when the low bits say so.
  float Size2() {
    uint16_t v = 0;
    if (Size >= 2) {
      std::memcpy(&v, Data, 2);
      Data += 2;
      Size -= 2;
    }
    if ((v & 0x7f00) == 0x7f00 && Size >= 4) {
      float f;
      std::memcpy(&f, Data, 4);
      Data += 4;
      Size -= 4;
      if (std::isfinite(f) && std::fabs(f) < 1e4f) return f;
      return 0;
    }
    const float f = float(v & 0xff) / 10;
    return (v & 0x8000) ? -f : f;
  }
  int32_t Count() {
    uint16_t v = 0;
    if (Size >= 2) {
      std::memcpy(&v, Data, 2);
      Data += 2;
      Size -= 2;
    }
    return int32_t(v & 0x0fff);
  }
};

size_t Objects(const ht::String& J) {
  size_t n = 0;
  for (size_t p = 0; (p = J.find(u"\"type\": \"box\"", p)) != ht::String::npos; ++p) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2 || Size > 64) return 0;
  const bool split = Data[0] & 1;
  TReader r{Data + 1, Size - 1};
  const float rx = r.Size2(), ry = r.Size2(), rz = r.Size2();
  const float bx = r.Size2(), by = r.Size2(), bz = r.Size2();
  const float space = r.Size2();
  const int32_t max = r.Count();
  const app::TBox3d range = app::TBox3d::Create(0, 0, 0, rx, ry, rz);
  app::TBox3dContainer c;
  if (split) {
    const float bx2 = r.Size2(), by2 = r.Size2(), bz2 = r.Size2();
    const int32_t max2 = r.Count();
    int32_t left = -1, right = -1;
    c.BestFillSplit(range, bx, by, bz, bx2, by2, bz2, space, max, max2, left, right);
    Check(left >= 0 && left <= max && right >= 0 && right <= max2);
    Check(c.Count() == left + right);
  } else {
    c.BestFill(range, bx, by, bz, space, max);
    Check(c.Count() <= max);
  }
  Check(c.Space == space || (std::isnan(c.Space) && std::isnan(space)));
  Check(Objects(c.AsJSON()) == size_t(c.Count()));
  return 0;
}
