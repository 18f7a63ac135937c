// The document's selection: a range of text (and inline objects) from a start
// element and position to an end element and position. Positions in a text
// element are 1-based character indexes of its text, from FirstChar to LastChar + 1;
// in any other element 0 stands before it and 1 after it. The end may come before
// the start (an inverted selection); the real start and end are the two ends in
// document order (element Index).
//
// A range of table cells (CellMode) needs the table model: until tables are laid
// out, writing an end never turns cell mode on.
#pragma once

#include <cstdint>

#include "core/base/geometry.h"

namespace ht {

class TElement;
class THtDocument;

// How the touch selection handles are drawn (shPlatform as shWindows).
enum class THtSelectHandleStyle : uint8_t { shPlatform, shiOS, shWindows };

class TDocSelection {
 public:
  explicit TDocSelection(THtDocument* ADocument) : Document(ADocument) {}

  TElement* StartElement() const noexcept { return FStartElement; }
  TElement* EndElement() const noexcept { return FEndElement; }
  void SetStartElement(TElement* Value);
  void SetEndElement(TElement* Value);

  // No start or no end, or both at the same place.
  bool Empty() const;
  // Both ends go; a selection that was not empty asks for a repaint.
  void Clear();
  // The end comes before the start.
  bool Inverted() const;
  // Exchanges the two ends.
  void Invert();
  TElement* RealStartElement() const;
  TElement* RealEndElement() const;
  int32_t RealStartPos() const;
  int32_t RealEndPos() const;
  // From the first visible element after the body to the body's last node.
  void SelectAll();

  // E lies within the selection (its Index between the real ends').
  bool InSelection(const TElement* E) const;
  // E lies within it, or holds one of its ends.
  bool PartiallyInSelection(const TElement* E) const;
  // E and its whole subtree lie within it.
  bool FullSelected(const TElement* E) const;

  THtDocument* const Document;
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  bool CellMode = false;
  bool SingleTable = false;
  // Where the touch handles of the start and the end were last drawn (for
  // dragging them).
  TPointF LeftPoint, RightPoint;

 private:
  void DeriveCellMode();
  TElement* FStartElement = nullptr;
  TElement* FEndElement = nullptr;
};

}  // namespace ht
