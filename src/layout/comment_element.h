// A comment of the document (and the declarations and processing instructions
// the parser keeps). It is kept for writing the document back and is never
// displayed: it takes no space and draws nothing. A character data section,
// which the parser makes of the same class, is handled as any element.
#pragma once

#include "layout/document/element.h"

namespace ht {

class THtCommentElement : public TElement {
  HT_NODE_CLASS(THtCommentElement);

 public:
  // A new style object has no display.
  void CreateStyle() override;
  // No display, not visible; the cascade is not run.
  bool CalcStyle(TCSSStyleSheet& Styles) override;
  // No runs.
  void CalcBoxes(TFlow* Flow) override;
  // Nothing to draw.
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override;

 private:
  bool IsCharacterData() const noexcept { return TagType == THTMLTokenType::htCData; }
};

}  // namespace ht
