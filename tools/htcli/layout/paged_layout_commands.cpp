// Paged layout commands: the boxes of each page a document is laid out in.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout_documents.h"

namespace {

using namespace ht;
using htcli::Px;

}  // namespace

HTCLI_NAMED_COMMAND(doc_page_boxes, "doc-page-boxes", "FILE WIDTH HEIGHT",
                    "lay FILE out (test canvas) in pages WIDTH x HEIGHT pixels without page "
                    "margins; per page a line \"page N\" (from 1), then the border box on that "
                    "page of every element with an id that the page shows a part of, in document "
                    "order (\"id left top width height\"), the part the page holds: cut at the "
                    "page's top and bottom; boxes of no height on a page are left out") {
  if (args.size() != 3) return 2;
  // size[0] is the page width and size[1] the height, both in pixels. The height is used again
  // below to cut the boxes.
  double size[2];
  if (!htcli::ParsePageSize(args, "doc-page-boxes", size)) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
  // Per page, the box of each element met on it, taken while its layout is in place.
  std::vector<std::map<const TElement*, TRectF>> pages;
  // Boxes are collected by the two callbacks during the layout and printed only after it. The run
  // callback indexes pages without growing it, so it relies on the page callback having made that
  // page's entry.
  LayoutPages(*doc, int32_t(size[0]), int32_t(size[1]), 10000,
              [&](int32_t Page, THtLineBlock* Run) {
                auto& boxes = pages[size_t(Page)];
                // Climbs from the run's element to the root, so ancestors without a run of their
                // own get a box too. A box already stored is kept: the second run of a paragraph
                // adds nothing for the paragraph. A null run adds nothing at all.
                for (const TElement* e = Run ? Run->E : nullptr; e; e = e->Parent())
                  if (!e->IsText() && !boxes.count(e)) boxes[e] = DocumentBorderBox(e);
              },
              [&](int32_t Page) {
                // Page counts from 0, so page 2 needs three entries. The vector only ever grows.
                if (size_t(Page) >= pages.size()) pages.resize(size_t(Page) + 1);
                // The root's box is stored even for a page without runs.
                pages[size_t(Page)][doc.get()] = DocumentBorderBox(doc.get());
              });
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    out += "page " + std::to_string(i + 1) + "\n";
    // The map is sorted by pointer, so the tree is walked again for each page to print in document
    // order.
    for (THtNode* n = doc.get(); n; n = n->NextNode()) {
      auto* e = dynamic_cast<TElement*>(n);
      if (!e || e->IsText()) continue;
      const auto it = pages[i].find(e);
      const String id = e->GetAttribute(u"id");
      if (it == pages[i].end() || id.empty()) continue;
      // The part of the box the page holds.
      TRectF r = it->second;
      // Tops are measured from the page's top. With a page 100 high, a box from -20 to 130 becomes
      // 0 to 100.
      r.Top = std::max(r.Top, 0.0f);
      r.Bottom = std::min(r.Bottom, float(size[1]));
      // The cut turns a box that lies wholly off the page inside out: one from 120 to 150 on a
      // page 100 high ends with top 120 and bottom 100, and is dropped here. Boxes without width
      // go too.
      if (!(r.Bottom > r.Top) || !(r.Right > r.Left)) continue;
      out += StringToUtf8(id) + " " + Px(r.Left) + " " + Px(r.Top) + " " + Px(r.Right - r.Left) +
             " " + Px(r.Bottom - r.Top) + "\n";
    }
  }
  htcli::WriteStdout(out);
  return 0;
}
