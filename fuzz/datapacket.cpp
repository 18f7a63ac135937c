// Datapacket markup with inline rows (fields, formats, totals, groups, cross-table
// transforms, details, templates) rendered as a report: Render either gives HTML or
// raises one of the library's exceptions, never a crash. The input is the markup
// itself; scripts and expressions run restricted, with small limits.
#include <cstdint>
#include <string_view>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "reports/document/report_document.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = THtReportDocument::CreatefromString(u"<div>" + Utf8ToString(text) + u"</div>");
  doc->ScriptLimits = {20000, 200};
  try {
    doc->Render();
  } catch (const Exception&) {
  }
  return 0;
}
