// TOverflowData: the scroll state of a scroll box (an element whose overflow
// is scroll or auto), made by the layout when the document is shown in a host
// control. It keeps each bar's range and whether it is shown, and the scroll
// offsets; the framework bars that show it are attached by the host.
#pragma once

#include <cstdint>

namespace ht {

class TElement;

// One bar's range in the Qt model: the part in view and the whole extent.
struct THtScrollBarRange {
  int32_t ViewportSize = 0;
  int32_t Max = 0;
};

class TOverflowData {
 public:
  explicit TOverflowData(TElement* AElement) noexcept : FElement(AElement) {}
  TOverflowData(const TOverflowData&) = delete;
  TOverflowData& operator=(const TOverflowData&) = delete;

  TElement* Element() const noexcept { return FElement; }
  int32_t HOffset() const noexcept { return FHOffset; }
  int32_t VOffset() const noexcept { return FVOffset; }
  // Clamped to 0 .. the bar's maximum - its view size; the document repaints.
  void SetHOffset(int32_t Value);
  void SetVOffset(int32_t Value);
  // Clamps the offsets again after the ranges changed.
  void Updatepos();

  THtScrollBarRange HBar, VBar;
  bool HVisible = false, VVisible = false;
  // The thickness of either bar in pixels.
  float BarSize = 15;

 private:
  TElement* FElement;
  int32_t FHOffset = 0, FVOffset = 0;
};

}  // namespace ht
