// Tables from fuzzed markup (the input as for the inline layout target: a
// body, optionally after a "style:" line), laid out on screen and in pages, then
// edited: a last line "edit:" followed by bytes picks operations on the first
// table (two bytes each: the operation and an index). No crash, no hang; the run
// chains stay sound and painting leaves the canvas state as it found it after
// every edit. A failure the operations report ("Too many table columns", an
// index out of range) is an answer, not a fault; a failed assertion is a fault.
// After every grid build each placed cell sits in a column of the grid, and no
// row span reaches past the last row (the grid build asserts that no column is
// still covered after it).
#include <cstdint>
#include <cstdlib>

#include "canvas/test_canvas.h"
#include "core/base/exception.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/tables/table_element.h"
#include "layout_checks.h"

using namespace ht;

namespace {

TTableElement* FirstTable(THtDocument& Doc) {
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* t = dynamic_cast<TTableElement*>(n)) return t;
  return nullptr;
}

void Edit(TTableElement& T, uint8_t Op, uint8_t Index) {
  const int32_t rows = T.RowCount(), cols = T.ColCount();
  switch (Op % 11) {
    case 0:
      T.InsertRow(Index % (rows + 1), u"x");
      break;
    case 1:
      T.InsertCol(Index % (cols + 1), u"y", Index & 1 ? u"40" : u"");
      break;
    case 2:
      if (rows > 0) T.DeleteRow(Index % rows);
      break;
    case 3:
      if (cols > 0) T.DeleteCol(Index % cols);
      break;
    case 4:
      if (cols > 0) T.MoveColumn(Index % cols, (Index / 7) % cols);
      break;
    case 5:
      if (cols > 0) T.Sort(Index % cols);
      break;
    case 6:
      if (cols > 0) T.Group(Index % cols);
      break;
    case 7:
    case 8:
      if (rows > 0 && cols > 0)
        if (TTableCell* c = T.GetCells(Index % cols, (Index / 3) % rows)) {
          if (Op % 11 == 7)
            c->SetColSpan(1 + Index % 4);
          else
            c->SetRowSpan(1 + Index % 4);
        }
      break;
    case 9:
      (void)T.AsCSV();
      break;
    default:
      T.RemoveUnecessaryColspans();
      break;
  }
}

// Every table's grid: each placed cell in a column of the grid, its row span
// within the rows.
void CheckGrids(THtDocument& Doc) {
  for (THtNode* n = &Doc; n; n = n->NextNode()) {
    auto* t = dynamic_cast<TTableElement*>(n);
    if (!t) continue;
    for (int32_t r = 0; r < t->RowCount(); ++r) {
      TTableRow* row = t->Row(r);
      for (int32_t i = 0; i < row->Count(); ++i) {
        auto* c = dynamic_cast<TTableCell*>(row->Element(i));
        if (!c || c->Col == 0xFFFF) continue;  // not in the grid
        if (c->Col >= t->ColCount()) std::abort();
        if (c->Row() + c->RowSpan() > t->RowCount()) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool wx = TakeFuzzRole(data, size);
  if (size > 4000) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view ops;
  if (const size_t at = in.rfind("\nedit:"); at != std::string_view::npos) {
    ops = in.substr(at + 6);
    in = in.substr(0, at);
  }
  THtEngineConfig* config = &FuzzConfig(wx);
  const String page = FuzzedPage(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  THtDocument doc(&TestCanvasClass(), false, config);
  try {
    doc.Parse(page);
    doc.CalcSize(300, 600);
  } catch (const EAssertionFailed&) {
    std::abort();
  } catch (const Exception&) {
    return 0;  // "Too many table columns" while styling
  }
  CheckGrids(doc);
  if (doc.Body()) CheckTree(doc.Body());
  CheckPaint(doc, 300);
  for (size_t i = 0; i + 1 < ops.size() && i < 40; i += 2) {
    TTableElement* t = FirstTable(doc);
    if (!t) break;
    try {
      Edit(*t, uint8_t(ops[i]), uint8_t(ops[i + 1]));
      doc.CalcSize(300, 600);
    } catch (const EAssertionFailed&) {
      std::abort();
    } catch (const Exception&) {
      // The operation refused; the document stays usable.
      try {
        doc.CalcSize(300, 600);
      } catch (const EAssertionFailed&) {
        std::abort();
      } catch (const Exception&) {
        return 0;
      }
    }
    CheckGrids(doc);
    if (doc.Body()) CheckTree(doc.Body());
    CheckPaint(doc, 300);
  }
  {
    THtDocument paged(&TestCanvasClass(), false, config);
    try {
      paged.Parse(page);
      paged.CalcSize(200, 600);
      const auto pages = LayoutPages(paged, 200, 150, 3000);
      if (pages.size() >= 3000) std::abort();
    } catch (const EAssertionFailed&) {
      std::abort();
    } catch (const Exception&) {
    }
    CheckGrids(paged);
    if (paged.Body()) CheckTree(paged.Body());
  }
  return 0;
}
