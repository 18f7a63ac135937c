// Excel workbooks (Office Open XML, .xlsx): the text of every cell of every
// worksheet (shared and inline strings, numbers, Booleans, errors and the cached
// results of formulas), each worksheet a TExcelSheet part written as one table in a
// div of the classes "part sheet", with the shapes of the sheet's drawing (geometry,
// fill, outline and text, colours from the workbook's theme) in their anchor cells.
// No pictures, charts or cell styles, but a number in a date or time format reads as
// a date (TExcelCell::IsDate).
//
// An .xlsb workbook (its workbook part binary) raises EHtOfficeException "XLSB
// workbooks are not supported".
//
// Outside data: every part goes through the package's ZIP reader and its size
// limits; a cell outside Excel's grid (1,048,576 rows by 16,384 columns) is damage,
// and a workbook whose sheets would hold more than MaxCellSlots cells (the empty
// ones before a cell of its row included) raises EHtOfficeException "Workbook too
// large".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "office/ooxml/ooxml_package.h"
#include "office/binary/excel_document.h"

namespace ht {

// The base of the workbook readers over a package: the sheets are its parts, and
// the body (their tables) is written on first use: a workbook read as SQL tables
// never needs it.
class TOOWorkbookDocument : public TOODocument {
 public:
  // The most cells a workbook's sheets may hold (the empty ones before a cell of
  // its row, and its rows, counted).
  static constexpr int64_t MaxCellSlots = int64_t(1) << 23;

  String AsHTML() override;
  void SavetoStream(std::ostream& Stream) override;
  int32_t PartCount() override { return int32_t(sheets_.size()); }
  TOfficeObject* Parts(int32_t Index) override;
  TExcelSheet* Sheet(int32_t Index) { return sheets_.at(size_t(Index)).get(); }

 protected:
  // A new sheet of Excel's grid (1,048,576 rows by 16,384 columns) at the end.
  TExcelSheet& AddSheet(const String& Name);
  // Counts N more cell slots; past MaxCellSlots EHtOfficeException "Workbook too
  // large".
  void CountSlots(int64_t N);

  std::vector<std::unique_ptr<TExcelSheet>> sheets_;

 private:
  void BuildBody();
  bool bodyBuilt_ = false;
  int64_t slots_ = 0;
};

class TXLSXDocument : public TOOWorkbookDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;

 private:
  void ReadSharedStrings(std::string Bytes);
  // The date kind of every cell format (cellXfs) of the styles part.
  void ReadStyles(std::string Bytes);
  void ReadSheet(TExcelSheet& Sheet, std::string Bytes);
  // The shapes (xdr:sp, xdr:cxnSp, also inside groups) of the drawing part at Path,
  // each rendered through TXLSXShape into its anchor cell.
  void ReadDrawing(TExcelSheet& Sheet, StringView Path);

  std::vector<String> strings_;
  std::vector<TExcelDateKind> styleDates_;
  bool date1904_ = false;
};

// The package path a relationship target of the part at PartPath names: relative
// to the part's folder, or from the root when it starts with "/"; "." and ".."
// segments are resolved and never climb above the root.
String OOResolveTarget(StringView PartPath, StringView Target);
// The relationships of the part at PartPath as (id, package path, type) triples.
struct TOORelationTarget {
  String Id, Path, Type;
};
std::vector<TOORelationTarget> OOPartRelations(const TOODocument& Doc, StringView PartPath);
// The main part the package's relationships name (when the package holds it), else
// Fallback.
String OOMainPart(const TOODocument& Doc, StringView Fallback);

}  // namespace ht
