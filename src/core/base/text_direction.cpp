#include "core/base/text_direction.h"

namespace ht {

namespace {

struct TCharRange {
  uint32_t First, Last;
};

// Right-to-left blocks beyond Hebrew: Arabic, Arabic Supplement, Arabic Extended-A,
// Arabic Presentation Forms-A and -B, Rumi numerals. The last range lies above U+FFFF
// and so is never met by a single code unit; it stays in the table for callers that
// test code points.
constexpr TCharRange kRtlRanges[] = {
    {0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF},
    {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10E60, 0x10E7F},
};

}  // namespace

THtTextRunBidi GetCharBidi(Char C) noexcept {
  if (C < u'0') return THtTextRunBidi::bdNeutral;
  if (C <= u'9') return THtTextRunBidi::bdWeakLRT;
  if (C <= u'@') return THtTextRunBidi::bdNeutral;
  if (C <= u'Z') return THtTextRunBidi::bdLTR;
  if (C <= u'`') return THtTextRunBidi::bdNeutral;
  if (C <= u'z') return THtTextRunBidi::bdLTR;
  if (C <= u'~') return THtTextRunBidi::bdNeutral;
  if ((C >= 0x0590 && C <= 0x05FF) || (C >= 0xFB1D && C <= 0xFB4F)) return THtTextRunBidi::bdRTL;
  for (const TCharRange& r : kRtlRanges)
    if (C >= r.First && C <= r.Last) return THtTextRunBidi::bdRTL;
  if (C > 0x2000) return THtTextRunBidi::bdNeutral;
  return THtTextRunBidi::bdLTR;
}

}  // namespace ht
