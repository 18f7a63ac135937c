// Outside SQL text through the tokenizer in every dialect, strict and tolerant, and
// through the data-type reader: no crash, only ESQLException, tokens move forward
// inside the text, and tolerant mode reads to the end.
#include <cstdint>
#include <cstdlib>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

void Tokens(const String& s, TSQLDialectClass d, bool tolerant) {
  TSQLTokenizer t(s, d);
  t.TolerantMode = tolerant;
  t.SetOnError([](TSQLTokenizer*, const String&, int32_t, int32_t) {});
  int32_t lastEnd = 0;
  try {
    while (t.NextToken()) {
      const TSQLToken& k = t.Token;
      if (k.StartPos <= lastEnd || k.EndPos < k.StartPos || k.EndPos > int32_t(s.size()))
        std::abort();
      lastEnd = k.EndPos;
    }
    if (!t.Empty) std::abort();
  } catch (const ESQLException&) {
    if (tolerant) std::abort();
  }
}

void DataTypes(const String& s, TSQLDialectClass d) {
  TSQLTokenizer t(s, d);
  try {
    while (t.NextNonSpace()) d->ParseDataType(t);
  } catch (const ESQLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  for (TSQLDialectClass d : SQLDialectClasses()) {
    Tokens(s, d, false);
    Tokens(s, d, true);
  }
  DataTypes(s, TSQLDialectAll::Class());
  DataTypes(s, TSQLDialectMSSQLServer::Class());
  return 0;
}
