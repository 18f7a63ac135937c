// Table commands: the grid, column widths and cell boxes of laid-out tables,
// and editing operations applied to a table (HTML or tab-separated text after).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/tables/table_element.h"
#include "layout_documents.h"

namespace {

using namespace ht;
using htcli::Px;

// The document of FILE (test canvas) laid out in a view Width pixels wide.
std::unique_ptr<THtDocument> TableDocument(const std::string& Path, THtEngineConfig& Config,
                                           int32_t Width) {
  const std::string bytes = htcli::ReadFileBytes(Path);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  String text = DecodeHtmlBytes(bytes, encoding, codepage);
  htcli::StartEngine(Config);
  auto doc = std::make_unique<THtDocument>(&TestCanvasClass(), false, &Config);
  doc->Parse(std::move(text), encoding, codepage);
  doc->CalcSize(Width, 600);
  return doc;
}

bool ParseWidth(const std::string& S, int32_t& W) {
  char* end = nullptr;
  const double v = std::strtod(S.c_str(), &end);
  if (!end || *end || !(v >= 1) || v > 1e6) return false;
  W = int32_t(v);
  return true;
}

TTableElement* FirstTable(THtDocument& Doc) {
  for (THtNode* n = &Doc; n; n = n->NextNode())
    if (auto* t = dynamic_cast<TTableElement*>(n)) return t;
  return nullptr;
}

// "a:b:c" as whole numbers; false when a part is not one.
bool Numbers(const std::string& S, std::vector<int32_t>& Out) {
  Out.clear();
  size_t i = 0;
  while (i <= S.size()) {
    const size_t j = std::min(S.find(':', i), S.size());
    const std::string part = S.substr(i, j - i);
    char* end = nullptr;
    const long v = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || !end || *end || v < -1000000 || v > 1000000) return false;
    Out.push_back(int32_t(v));
    i = j + 1;
  }
  return true;
}

}  // namespace

HTCLI_NAMED_COMMAND(
    table_layout, "table-layout", "FILE [WIDTH]",
    "lay out FILE (test canvas) in a view WIDTH pixels wide (default 800); per table in "
    "document order: \"table N cols C rows R\", its border box (\"box left top width height\"), "
    "its columns (\"col I left width\", left in the table's content box), then per cell "
    "\"cell ROW COL COLSPAN ROWSPAN left top width height\" (border boxes in page pixels)") {
  if (args.empty() || args.size() > 2) return 2;
  int32_t width = 800;
  if (args.size() == 2 && !ParseWidth(args[1], width)) {
    std::cerr << "table-layout: WIDTH must be a positive number of pixels\n";
    return 2;
  }
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    const std::unique_ptr<THtDocument> doc = TableDocument(args[0], config, width);
    std::string out;
    int32_t n = 0;
    for (THtNode* node = doc.get(); node; node = node->NextNode()) {
      auto* t = dynamic_cast<TTableElement*>(node);
      if (!t) continue;
      out += "table " + std::to_string(n++) + " cols " + std::to_string(t->ColCount()) +
             " rows " + std::to_string(t->RowCount()) + "\n";
      const TRectF b = DocumentBorderBox(t);
      out += "box " + Px(b.Left) + " " + Px(b.Top) + " " + Px(b.Right - b.Left) + " " +
             Px(b.Bottom - b.Top) + "\n";
      if (t->Columns)
        for (int32_t i = 0; i < t->Columns->Count(); ++i)
          out += "col " + std::to_string(i) + " " + Px(t->Columns->ColumnLeft(i, 1)) + " " +
                 Px(t->Columns->Pixels(i)) + "\n";
      for (int32_t r = 0; r < t->RowCount(); ++r) {
        TTableRow* row = t->Row(r);
        for (int32_t k = 0; k < row->Count(); ++k) {
          auto* c = dynamic_cast<TTableCell*>(row->Element(k));
          if (!c) continue;
          const TRectF cb = DocumentBorderBox(c);
          out += "cell " + std::to_string(r) + " " + std::to_string(c->Col) + " " +
                 std::to_string(c->ColSpan) + " " + std::to_string(c->RowSpan()) + " " +
                 Px(cb.Left) + " " + Px(cb.Top) + " " + Px(cb.Right - cb.Left) + " " +
                 Px(cb.Bottom - cb.Top) + "\n";
        }
      }
    }
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    std::cerr << "table-layout: " << StringToUtf8(e.Message()) << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(
    table_edit, "table-edit", "FILE OP...",
    "apply OPs in order to the first table of FILE (laid out 800 pixels wide before each), then "
    "print its HTML, or its tab-separated text when the last OP is csv. OPs: insert-row:I, "
    "insert-col:I, delete-row:I, delete-col:I, move-col:FROM:TO, sort:COL, group:COL, "
    "colspan:ROW:COL:N, rowspan:ROW:COL:N, col-width:ROW:COL:PX, remove-colspans, csv") {
  if (args.size() < 2) return 2;
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    const std::unique_ptr<THtDocument> doc = TableDocument(args[0], config, 800);
    bool csv = false;
    std::vector<int32_t> v;
    for (size_t i = 1; i < args.size(); ++i) {
      const std::string& op = args[i];
      const std::string name = op.substr(0, op.find(':'));
      const std::string rest = op.find(':') == std::string::npos ? "" : op.substr(op.find(':') + 1);
      TTableElement* t = FirstTable(*doc);
      if (!t) {
        std::cerr << "table-edit: the document has no table\n";
        return 1;
      }
      csv = false;
      auto need = [&](size_t Count) {
        if (!Numbers(rest, v) || v.size() != Count) {
          std::cerr << "table-edit: bad operation " << op << "\n";
          return false;
        }
        return true;
      };
      auto cell = [&]() -> TTableCell* {
        TTableCell* c = t->GetCells(v[1], v[0]);
        if (!c) std::cerr << "table-edit: no cell at " << v[0] << ":" << v[1] << "\n";
        return c;
      };
      if (name == "insert-row" && need(1)) {
        t->InsertRow(v[0], u"\u00A0");
      } else if (name == "insert-col" && need(1)) {
        t->InsertCol(v[0], u"\u00A0", u"");
      } else if (name == "delete-row" && need(1)) {
        t->DeleteRow(v[0]);
      } else if (name == "delete-col" && need(1)) {
        t->DeleteCol(v[0]);
      } else if (name == "move-col" && need(2)) {
        t->MoveColumn(v[0], v[1]);
      } else if (name == "sort" && need(1)) {
        t->Sort(v[0]);
      } else if (name == "group" && need(1)) {
        t->Group(v[0]);
      } else if (name == "colspan" && need(3)) {
        TTableCell* c = cell();
        if (!c) return 1;
        c->SetColSpan(v[2]);
      } else if (name == "rowspan" && need(3)) {
        TTableCell* c = cell();
        if (!c) return 1;
        c->SetRowSpan(v[2]);
      } else if (name == "col-width" && need(3)) {
        TTableCell* c = cell();
        if (!c) return 1;
        c->SetUserWidth(v[2]);
      } else if (name == "remove-colspans" && rest.empty()) {
        t->RemoveUnecessaryColspans();
      } else if (name == "csv" && rest.empty()) {
        csv = true;
      } else {
        if (name != "insert-row" && name != "insert-col" && name != "delete-row" &&
            name != "delete-col" && name != "move-col" && name != "sort" && name != "group" &&
            name != "colspan" && name != "rowspan" && name != "col-width")
          std::cerr << "table-edit: unknown operation " << op << "\n";
        return 2;
      }
      doc->CalcSize(800, 600);
    }
    TTableElement* t = FirstTable(*doc);
    if (!t) {
      htcli::WriteStdout("");
      return 0;
    }
    htcli::WriteStdout(StringToUtf8(csv ? t->AsCSV() : t->OuterHTML()) + (csv ? "" : "\n"));
  } catch (const Exception& e) {
    std::cerr << "table-edit: " << StringToUtf8(e.Message()) << "\n";
    return 1;
  }
  return 0;
}
