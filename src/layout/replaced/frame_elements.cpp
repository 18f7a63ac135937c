// The frame and frameset elements.
#include "layout/replaced/frame_elements.h"

#include <algorithm>
#include <cstdint>

#include "core/base/string_parser.h"
#include "css/element_style.h"

namespace ht {

HT_NODE_CLASS_IMPL(TFrameElement, TElement)
HT_NODE_CLASS_IMPL(TFrameSetElement, TFrameElement)

namespace {

// Sums of sizes are taken in 64 bits and brought back here, so an extreme total stops at the
// nearest int32_t limit and does not wrap to the other sign.
int32_t ClampToInt32(int64_t V) {
  return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

}  // namespace

void TFrameElement::ParseAttribute(StringView Param, StringView Value) {
  if (SameTextAscii(Param, u"src")) {
    SetContent(Value);
    return;
  }
  TElement::ParseAttribute(Param, Value);
}

bool TFrameElement::MouseMove(float X, float Y, uint32_t State, bool Outside,
                              const THtDrawInfo& DI) {
  // The inherited call may change the user size as a side effect, so it is read before and after;
  // comparing the two is how a resize step is noticed.
  const int32_t w = GetUserWidth(), h = GetUserHeight();
  const bool result = TElement::MouseMove(X, Y, State, Outside, DI);
  const int32_t nw = GetUserWidth(), nh = GetUserHeight();
  if (nw != w || nh != h)
    if (auto* set = dynamic_cast<TFrameSetElement*>(Parent())) set->UpdateSize(this, nw, nh);
  return result;
}

void TFrameSetElement::CreateStyle() {
  TFrameElement::CreateStyle();
  // The lengths hold a pointer to the style object, so they are pointed at the new one after the
  // inherited call has made it.
  for (TMeasure& m : Rows) m.Style = BaseStyle();
}

void TFrameSetElement::ParseAttribute(StringView Param, StringView Value) {
  if (SameTextAscii(Param, u"rows")) {
    ParseFrameSizes(Value, true);
    return;
  }
  if (SameTextAscii(Param, u"cols")) {
    ParseFrameSizes(Value, false);
    return;
  }
  TFrameElement::ParseAttribute(Param, Value);
}

void TFrameSetElement::ParseFrameSizes(StringView Value, bool AIsRows) {
  // The attribute parsed last wins: it sets the direction and replaces the whole list, so lengths
  // of rows and of columns never stand in Rows together.
  IsRows = AIsRows;
  Rows.clear();
  TStringParser p(Value);
  String item;
  while (p.ReadParam(item)) {
    const String text = Trim(item);
    if (text.empty()) continue;
    TMeasure m;
    m.Init(BaseStyle());
    // A pointer to the member, not a copy of its present value.
    m.Parent = AIsRows ? &InnerHeight : &InnerWidth;
    m.Parse(text);
    // A number without unit is a size in pixels.
    if (!m.GetAuto() && m.MUnit() == TMeasureUnit::muNone) m.FMUnit = TMeasureUnit::muPX;
    Rows.push_back(m);
  }
}

int32_t TFrameSetElement::FrameIndex(const TElement* Frame) const {
  int32_t i = 0;
  if (const THtNodeList* l = ChildNodeList())
    for (const THtNode* n : *l) {
      // A frameset is a frame by inheritance, so this one cast admits both; other children, such
      // as text between the tags, take no index.
      if (!dynamic_cast<const TFrameElement*>(n)) continue;
      if (n == Frame) return i;
      ++i;
    }
  return -1;
}

int32_t TFrameSetElement::FrameSize(const TElement* Frame) const {
  const int32_t i = FrameIndex(Frame);
  return i >= 0 && size_t(i) < Sizes.size() ? Sizes[size_t(i)] : 0;
}

int32_t TFrameSetElement::FrameLeft(const TElement* Frame) const {
  const int32_t i = FrameIndex(Frame);
  int64_t sum = 0;
  for (int32_t k = 0; k < i && size_t(k) < Sizes.size(); ++k) sum += Sizes[size_t(k)];
  return ClampToInt32(sum);
}

void TFrameSetElement::UpdateSize(const TElement* Frame, int32_t W, int32_t H) {
  const int32_t i = FrameIndex(Frame);
  if (i < 0 || size_t(i) + 1 >= Sizes.size()) return;
  const int32_t s = IsRows ? H : W;
  if (s == 0) return;
  // Worked out before either entry is overwritten, which keeps the pair's total. With Sizes 100,
  // 200, 300, giving the first frame 150 makes the second 200 + 100 - 150 = 150 and leaves the
  // third at 300.
  const int64_t next = int64_t(Sizes[size_t(i) + 1]) + Sizes[size_t(i)] - s;
  Sizes[size_t(i) + 1] = ClampToInt32(next);
  Sizes[size_t(i)] = s;
}

}  // namespace ht
