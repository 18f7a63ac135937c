// StarOffice and OpenDocument spreadsheets (.sxc, and the .ods files of the same
// content.xml form): the displayed text of every cell, one TExcelSheet part and one
// table (a div of the classes "part sheet") per table of content.xml. Repeated rows
// and columns are laid out as often as they repeat when they hold text; empty ones
// only move on. Text only.
//
// Outside data: the parts go through the package's ZIP reader and its limits; cells
// beyond 1,048,576 rows or 16,384 columns are left out, and a workbook whose sheets
// would hold more than TOOWorkbookDocument::MaxCellSlots cells raises EHtOfficeException
// "Workbook too large".
#pragma once

#include <memory>
#include <vector>

#include "office/ooxml/xlsx_document.h"

namespace ht {

class TSXCConverter : public TOOWorkbookDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }

  void Parse() override;
};

}  // namespace ht
