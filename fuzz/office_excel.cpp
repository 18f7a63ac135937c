// Any bytes as the workbook stream of an Excel file (wrapped in a compound file), and
// any bytes as a whole file: the reader gives its HTML or a clear error.
#include <cstdint>
#include <string>

#include "../tests/office/cdf_writer.h"
#include "office/binary/excel_document.h"
#include "office_checks.h"

namespace {

const auto Load = htfuzz::LoadOfficeDocument<ht::TExcelDocument>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(httest::WriteCdf({{u"Workbook", 0, false, bytes}}).Bytes);
  Load(bytes);
  return 0;
}
