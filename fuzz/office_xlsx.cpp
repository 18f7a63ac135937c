// Any bytes as an Excel (Open XML) workbook: the package, the workbook, the shared
// strings and the sheets are read and written as HTML, and every sheet is read as
// an SQL table (with and without its header row); read as a page, the shapes of the
// sheet drawings are drawn into their cells. The only acceptable failure is the
// library's own clear error.
#include <cstdint>
#include <string>

#include "office/ooxml/excel_datasource.h"
#include "office/ooxml/xlsx_document.h"
#include "office_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto doc = std::make_shared<ht::TXLSXDocument>();
  doc->SetTextOnly(true);
  doc->MaxParts = 4;
  try {
    doc->LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    doc->AsHTML();
    for (int32_t i = 0; i < doc->PartCount(); ++i)
      for (bool header : {false, true}) {
        ht::TExcelSheetDatasource table(doc, doc->Sheet(i), header);
        for (int32_t f = 0; f < table.FieldCount() && f < 64; ++f)
          table.FindField(table.FieldName(f));
        ht::Variant v;
        for (table.First(); !table.Eof(); table.Next())
          for (int32_t f = 0; f < table.FieldCount() && f < 64; ++f) table.GetFieldValue(f, v);
      }
  } catch (const ht::Exception&) {
  }
  // As a page: the sheet drawings' shapes in their cells too.
  ht::TXLSXDocument page;
  page.MaxParts = 4;
  try {
    page.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    page.AsHTML();
  } catch (const ht::Exception&) {
  }
  return 0;
}
