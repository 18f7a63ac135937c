/*
 * Reads content.xml in a single pass and fills one sheet for each top-level table, up to MaxParts.
 * A cell's text builds up between its start and end tags, the filled cells of a row wait in a
 * list, and the end of the row writes them to the sheet as often as the row repeats. Cells and
 * rows without text only move the current position.
 */
#include "office/sxc_document.h"

#include "office/oo_xml_reader.h"
#include "office/xlsx_document.h"

namespace ht {

namespace {

constexpr int32_t kMaxRows = 1048576, kMaxColumns = 16384;

// A repeat count as written, at least 1 and at most Limit.
int32_t Repeat(const String& S, int32_t Limit) {
  if (S.empty()) return 1;
  int64_t v = 0;
  for (Char c : S) {
    if (c < u'0' || c > u'9') return 1;
    // Clamping after each digit keeps the product small however long the number is: "2000000" with
    // a limit of 1048576 ends as 1048576.
    v = std::min<int64_t>(v * 10 + (c - u'0'), Limit);
  }
  return v < 1 ? 1 : int32_t(v);
}

}  // namespace

const TOfficeDocumentClass& TSXCConverter::Class() {
  static const TOfficeDocumentClass c{"TSXCConverter",
                                      [] { return std::make_unique<TSXCConverter>(); }, true};
  return c;
}

void TSXCConverter::Parse() {
  OpenPackage();
  TOOXMLReader p(PartBytes(u"content.xml"));
  TExcelSheet* sheet = nullptr;
  int32_t tables = 0;  // depth of tables: tables inside cells are left out
  int32_t row = 0, col = 0, rowRepeat = 1, colRepeat = 1, paragraphs = 0;
  bool inCell = false, inPara = false, skipping = false;
  String text;
  std::vector<std::pair<int32_t, String>> cells;  // the current row's cells with text
  while (p.Next()) {
    const String& tag = p.Tag();
    switch (p.Event()) {
      case TOOXMLReader::evStart:
        if (tag == u"table") {
          // The depth is raised even for tables that are left out, so that their end tags bring it
          // back to the right level.
          if (tables++ > 0 || skipping) break;
          if (int32_t(sheets_.size()) >= MaxParts) {
            skipping = true;
            break;
          }
          sheet = &AddSheet(p.AttrLocal(u"name"));
          row = 0;
        } else if (tables != 1 || skipping) {
          break;
        } else if (tag == u"table-row") {
          rowRepeat = Repeat(p.AttrLocal(u"number-rows-repeated"), kMaxRows);
          col = 0;
          cells.clear();
        } else if (tag == u"table-cell" || tag == u"covered-table-cell") {
          colRepeat = Repeat(p.AttrLocal(u"number-columns-repeated"), kMaxColumns);
          text.clear();
          paragraphs = 0;
          inCell = true;
        } else if (tag == u"p" && inCell) {
          // The line break goes before the second and later paragraphs, so the text does not end
          // with one.
          if (paragraphs++ > 0) text += u'\n';
          inPara = true;
        } else if (inPara && tag == u"s") {
          text.append(size_t(Repeat(p.AttrLocal(u"c"), 1024)), u' ');
        } else if (inPara && tag == u"tab") {
          text += u'\t';
        } else if (inPara && tag == u"line-break") {
          text += u'\n';
        }
        break;
      case TOOXMLReader::evText:
        if (inPara) text += p.Text();
        break;
      case TOOXMLReader::evEnd:
        if (tag == u"table") {
          if (tables > 0) --tables;
          break;
        }
        if (tables != 1 || skipping || !sheet) break;
        if (tag == u"p") {
          inPara = false;
        } else if ((tag == u"table-cell" || tag == u"covered-table-cell") && inCell) {
          inCell = false;
          // An empty cell repeated across the sheet adds nothing here and only advances col below.
          // Entries go in by rising column, which the row end relies on.
          if (!text.empty())
            for (int32_t k = 0; k < colRepeat && col + k < kMaxColumns; ++k)
              cells.emplace_back(col + k, text);
          col = int32_t(std::min<int64_t>(int64_t(col) + colRepeat, kMaxColumns));
        } else if (tag == u"table-row") {
          // A text-free row repeated a million times therefore costs nothing.
          if (!cells.empty() && row < MaxItems) {
            for (int32_t r = 0; r < rowRepeat && row + r < kMaxRows; ++r) {
              const int32_t at = row + r;
              // The rows about to be added are counted before Cell is called: with 3 rows present
              // and at 9, that is 7.
              if (size_t(at) >= sheet->Rows.size())
                CountSlots(at + 1 - int64_t(sheet->Rows.size()));
              // The last entry has the highest column, so cells in columns 0 and 5 count as 6
              // slots, gaps included.
              CountSlots(cells.back().first + 1);
              for (auto& [c, t] : cells) {
                TExcelCell& cell = sheet->Cell(at, c);
                cell.Text = t;
                cell.Used = true;
              }
            }
          }
          row = int32_t(std::min<int64_t>(int64_t(row) + rowRepeat, kMaxRows));
        }
        break;
    }
  }
}

}  // namespace ht
