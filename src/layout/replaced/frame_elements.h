// The frame and frameset elements.
//
// A frameset keeps the sizes its "rows" or "cols" attribute lists. Frames lay
// out as ordinary blocks: nothing derives pixel sizes from that list (Sizes
// stays empty unless a caller fills it), and a frame's "src" only becomes its
// text content; no frame document is loaded.
#pragma once

#include <vector>

#include "css/measure.h"
#include "layout/document/element.h"

namespace ht {

class TFrameElement : public TElement {
  HT_NODE_CLASS(TFrameElement);

 public:
  // "src" becomes the element's content; other attributes as any element.
  void ParseAttribute(StringView Param, StringView Value) override;
  // The hit search of any element; when it changed the user size the element
  // is being given and the parent is a frameset, the frameset is told
  // (UpdateSize).
  bool MouseMove(float X, float Y, uint32_t State, bool Outside, const THtDrawInfo& DI) override;
};

class TFrameSetElement : public TFrameElement {
  HT_NODE_CLASS(TFrameSetElement);

 public:
  // A new style object: the lengths of Rows read their em sizes from it.
  void CreateStyle() override;
  // "rows" and "cols" fill Rows (ParseFrameSizes); others as a frame.
  void ParseAttribute(StringView Param, StringView Value) override;
  // Rows from a comma-separated list: one length per non-empty item, its
  // percentages of the inner height (rows) or width (columns). A bare number
  // is pixels; an item that is no length ("*") stays an unset length of 0.
  void ParseFrameSizes(StringView Value, bool AIsRows);
  // The position of Frame among the children that are frames or framesets;
  // -1 when it is not one of them.
  int32_t FrameIndex(const TElement* Frame) const;
  // Sizes[FrameIndex(Frame)], 0 without an entry.
  int32_t FrameSize(const TElement* Frame) const;
  // The sum of the sizes before Frame (the entries present), 0 for no frame.
  int32_t FrameLeft(const TElement* Frame) const;
  // The frame at i gets the size S (H for rows, W for columns) and the one
  // after it absorbs the difference; nothing for S = 0, for a frame without
  // entry and for the last frame.
  void UpdateSize(const TElement* Frame, int32_t W, int32_t H);

  std::vector<TMeasure> Rows;
  std::vector<int32_t> Sizes;
  bool IsRows = false;
};

}  // namespace ht
