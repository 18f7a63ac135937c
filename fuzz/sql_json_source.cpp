// JSON text and column paths from outside through the JSON row source: the first
// line is the row path, the second the column names separated by "|", the rest the
// JSON text. No crash, only the reader's own errors; every value is text or Null,
// and a clone over the same tree reads the same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/xml_json/json_tokenizer.h"
#include "sql/sources/xml_datasource.h"

using namespace ht;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t l1 = in.find('\n');
  if (l1 == std::string::npos) return 0;
  const size_t l2 = in.find('\n', l1 + 1);
  if (l2 == std::string::npos) return 0;
  const String rowPath = Utf8ToString(in.substr(0, l1));
  std::vector<String> names;
  const std::string cols = in.substr(l1 + 1, l2 - l1 - 1);
  for (size_t start = 0; start <= cols.size() && names.size() < 16;) {
    const size_t bar = cols.find('|', start);
    names.push_back(Utf8ToString(cols.substr(start, bar == std::string::npos ? bar : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::shared_ptr<THtJSONDatasource> src;
  try {
    src = THtJSONDatasource::CreatefromJSON(Utf8ToString(in.substr(l2 + 1)), rowPath);
  } catch (const EHtJSONParserException&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  std::vector<int32_t> idx;
  for (const String& n : names) {
    const int32_t i = src->FindField(n);
    Check(i < src->FieldCount());
    if (i >= 0) idx.push_back(i);
  }
  IDMDatasourcePtr clone = src->Clone({}, false);
  for (const String& n : names) clone->FindField(n);
  int32_t rows = 0;
  for (src->First(); !src->Eof() && rows < 200; src->Next(), clone->Next(), ++rows) {
    Check(!clone->Eof());
    for (int32_t i : idx) {
      Variant a, b;
      src->GetFieldValue(i, a);
      Check(a.IsNull() || a.IsString());
      const int32_t j = clone->FindField(src->FieldName(i));
      Check(j >= 0);
      clone->GetFieldValue(j, b);
      Check(a.IsNull() == b.IsNull() && (a.IsNull() || a.AsString() == b.AsString()));
    }
  }
  src->SetRow(-1);
  for (int32_t i : idx) {
    Variant v;
    src->GetFieldValue(i, v);
    Check(v.IsNull());
  }
  return 0;
}
