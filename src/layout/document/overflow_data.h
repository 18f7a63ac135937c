// TOverflowData: the scroll state of a scroll box (an element whose overflow
// is scroll or auto), made by the layout when the document is shown in a host
// control. It keeps each bar's range, whether it is shown and where, and the
// scroll offsets. When the binding gives framework bars (children of the host
// window) they show that state; without them (headless hosts) the state is
// kept all the same, so layout and scrolling work alike.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/geometry.h"
#include "layout/document/binding.h"

namespace ht {

class TElement;

// One bar of a scroll box: its range (the part in view and the whole extent;
// the value runs from 0 to Max - ViewportSize), whether it is shown and its
// bounds in the host (device pixels), and the framework bar that shows it, when
// the binding made one. In the page-size model (THtScrollBarModel) ViewportSize
// is the page size and LargeChange the step of a page; the other model has no
// large change (0).
struct TOverflowBar {
  int32_t ViewportSize = 0;
  int32_t Max = 0;
  int32_t LargeChange = 0;
  // The large change the framework bar was given (-1: none yet).
  int32_t ShownLargeChange = -1;
  bool Visible = false;
  TRect Bounds{};
  std::unique_ptr<IHtScrollBar> Bar;
};

class TOverflowData {
 public:
  // With a host on its document, the binding's bars (hidden) are made for it.
  explicit TOverflowData(TElement* AElement);
  ~TOverflowData();
  TOverflowData(const TOverflowData&) = delete;
  TOverflowData& operator=(const TOverflowData&) = delete;

  TElement* Element() const noexcept { return FElement; }
  int32_t HOffset() const noexcept { return FHOffset; }
  int32_t VOffset() const noexcept { return FVOffset; }
  // Clamped to 0 .. the bar's Max - ViewportSize; the same offset changes
  // nothing; else the bar shows it (without calling back into Change), it is
  // stored and the document repaints.
  void SetHOffset(int32_t Value);
  void SetVOffset(int32_t Value);
  // A framework bar was moved by the user: the offsets follow the bars, the
  // document wants a repaint and the element runs "scroll" at once.
  void Change();
  // After the layout set the ranges: the framework bars get them and the
  // offsets are clamped to them again (without a repaint).
  void RangesChanged();
  // Before a paint: shows and places the bars over the element's box, or
  // hides them (element not visible, document paged).
  void Updatepos();
  // Hides both bars (the element is not shown).
  void Hide();
  // When the document's host (Control) is no longer the one the bars were made
  // in, the old bars go and the new host gets bars showing the same state (none
  // without a host). Placing and new ranges call it first.
  void FollowHost();

  TOverflowBar HBar, VBar;
  // The content overflows in that direction (or the overflow is scroll).
  bool HVisible = false, VVisible = false;
  // The thickness of either bar in pixels (the framework bar's when there is
  // one).
  float BarSize = 15;
  // The vertical bar's height when it was made.
  int32_t InitialVBarHeight = 0;

 private:
  void SetOffset(TOverflowBar& B, int32_t& Offset, int32_t Value);
  // Sets a framework bar's range and value without its change callback.
  void ShowValue(TOverflowBar& B, int32_t Value);
  void SetBarVisible(TOverflowBar& B, bool Value);
  void SetBarBounds(TOverflowBar& B, const TRect& R);
  void CreateBars();
  TElement* FElement;
  // The host the framework bars are children of.
  void* FHost = nullptr;
  int32_t FHOffset = 0, FVOffset = 0;
};

}  // namespace ht
