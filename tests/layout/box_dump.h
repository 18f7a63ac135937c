// Every box of a laid-out document as text, to hold a layout that changed part
// of a document to the layout of the whole: per element in document order its
// margin box, sizes and flow (each line's place and height, the content's
// bottom and rectangle, the place and size of each shown run), and the
// document's extent. Equal dumps: equal layouts.
#pragma once

#include <cstdio>
#include <string>

#include "core/base/fast_string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/flow/flow.h"

namespace httest {

inline std::string BoxDump(ht::THtDocument& Doc) {
  std::string out;
  char buf[256];
  const auto rect = [&](const char* Name, const ht::TRectF& R) {
    std::snprintf(buf, sizeof buf, " %s(%g %g %g %g)", Name, R.Left, R.Top, R.Right, R.Bottom);
    out += buf;
  };
  std::snprintf(buf, sizeof buf, "document %d x %d\n", Doc.DocumentWidth, Doc.DocumentHeight);
  out += buf;
  int32_t index = 0;
  for (ht::THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* e = dynamic_cast<ht::TElement*>(n);
    if (!e) continue;
    std::snprintf(buf, sizeof buf, "%d <%s>", index++, ht::StringToUtf8(e->Tag()).c_str());
    out += buf;
    if (!e->IsText()) {
      rect("outer", e->OuterRect);
      std::snprintf(buf, sizeof buf, " inner(%g x %g) content(%g x %g)", e->InnerWidth,
                    e->InnerHeight, e->ContentWidth, e->ContentHeight);
      out += buf;
    }
    for (int32_t i = 0; i < e->LineBlocks.Count(); ++i) {
      const ht::THtLineBlock* b = e->LineBlocks.GetBlock(i);
      if (b->IsHidden()) continue;
      std::snprintf(buf, sizeof buf, " run(%g %g %g %g line %d)", b->Left, b->Top,
                    b->LogicalWidth, b->LogicalHeight, b->Line);
      out += buf;
    }
    out += "\n";
    if (const ht::TFlow* f = e->SelfFlow.get()) {
      std::snprintf(buf, sizeof buf, "  flow bottom %g width %d", f->ContentBottom,
                    f->ContentWidth);
      out += buf;
      rect("rect", f->ContentRect);
      out += "\n";
      for (const ht::THtLineInfo& l : f->Lines) {
        std::snprintf(buf, sizeof buf, "  line y %g h %g a %g m %g/%g w %d o %d/%d%s\n", l.Y,
                      l.Height, l.Ascent, l.TopMargin, l.BottomMargin, l.Width, l.LeftOffset,
                      l.RightOffset, l.IsBlock ? " block" : "");
        out += buf;
      }
    }
  }
  return out;
}

// The lines where two dumps differ (the first ten), for a failure's message.
inline std::string FirstDifference(const std::string& A, const std::string& B) {
  std::string out;
  size_t a = 0, b = 0;
  int32_t line = 0, shown = 0;
  while ((a < A.size() || b < B.size()) && shown < 10) {
    const size_t ea = std::min(A.find('\n', a), A.size());
    const size_t eb = std::min(B.find('\n', b), B.size());
    if (A.compare(a, ea - a, B, b, eb - b) != 0) {
      out += "line " + std::to_string(line) + ":\n  " + A.substr(a, ea - a) + "\nvs\n  " +
             B.substr(b, eb - b) + "\n";
      ++shown;
    }
    a = ea + 1;
    b = eb + 1;
    ++line;
  }
  return out.empty() ? "none" : out;
}

}  // namespace httest
