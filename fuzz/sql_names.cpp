// Outside names through table aliasing, quoting and column letters: no crash, an
// alias is never empty for a non-empty name, quoted forms parse back as one name.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/row_source.h"

namespace {

using namespace ht;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const String s = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TDMSchema schema;
  // Each line one table; aliases as a load gives them.
  size_t start = 0;
  int tables = 0;
  while (start <= s.size() && tables < 64) {
    size_t end = s.find(u'\n', start);
    if (end == String::npos) end = s.size();
    const String name = s.substr(start, end - start);
    start = end + 1;
    if (name.empty() || schema.TableExists(name)) continue;
    TDMTable::Create(name, u"", &schema);
    ++tables;
  }
  schema.AssignAliases();
  for (TDMTable* t : schema.Tables().Items()) {
    if (t->Alias().empty()) std::abort();
    // A quoted form reads back as one name with the original text.
    const String q = TDMSchema::SafeFieldName(t->Name());
    TSQLTokenizer tk(schema.Quote(t->Name()), TSQLDialectAll::Class());
    try {
      if (tk.NextToken() && (tk.Token.Name != t->Name() || tk.NextToken())) std::abort();
    } catch (const ESQLException&) {
      // A name holding a zero character ends the text early: no other error.
      if (t->Name().find(u'\0') == String::npos) std::abort();
    }
    (void)q;
  }
  const int32_t letters = LettersToColumnIndex(s);
  if (letters >= 0 && ColumnIndexToLetters(letters) != s) std::abort();
  if (size >= 4) {
    int32_t v;
    std::memcpy(&v, data, 4);
    if (v >= 0 && LettersToColumnIndex(ColumnIndexToLetters(v)) != v) std::abort();
  }
  return 0;
}
