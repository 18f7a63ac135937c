// Report templates with report objects, parameters and context values: Render
// either gives HTML or raises one of the library's exceptions, never a crash.
// Input: the first line holds context values ("k=v" separated by "|"), the second
// line parameter lines for ApplyParameters (separated by "|"), the rest is the
// template. Scripts run restricted, with small limits.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "reports/document/report_document.h"

using namespace ht;

namespace {

std::string_view Line(std::string_view& rest) {
  const size_t nl = rest.find('\n');
  const std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

std::vector<String> Split(std::string_view s) {
  std::vector<String> parts;
  while (!s.empty()) {
    const size_t bar = s.find('|');
    parts.push_back(Utf8ToString(s.substr(0, bar)));
    s = bar == std::string_view::npos ? std::string_view() : s.substr(bar + 1);
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::vector<String> values = Split(Line(rest));
  const std::vector<String> params = Split(Line(rest));
  auto doc = THtReportDocument::CreatefromString(Utf8ToString(rest));
  doc->ScriptLimits = {20000, 200};
  for (const String& kv : values) {
    const size_t eq = kv.find(u'=');
    if (eq != String::npos && eq > 0)
      doc->ReportContext->SetAttr(kv.substr(0, eq), kv.substr(eq + 1));
  }
  try {
    doc->ApplyParameters(params);
    doc->Render();
    doc->Render();
  } catch (const Exception&) {
  }
  return 0;
}
