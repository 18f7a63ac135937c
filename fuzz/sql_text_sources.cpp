// Outside CSV, text and SQL-script bytes through their readers: no crash, and the
// cells read with tiny blocks (every record crossing block edges) are those read
// with the normal block, whenever both decided the same encoding (and delimiter). The first byte
// picks the reader and the small block size.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/exception.h"
#include "sql/sources/sql_csv_source.h"
#include "sql/sources/sql_script_source.h"

using namespace ht;

namespace {

using Rows = std::vector<std::vector<String>>;

String Text(const Variant& v) {
  return v.IsNull() ? String(u"\x1<null>") : v.AsString();
}

Rows Walk(IDMDatasource& s) {
  Rows rows;
  for (s.First(); !s.Eof() && rows.size() < 100000; s.Next()) {
    std::vector<String> row;
    for (int32_t i = 0; i < s.FieldCount(); ++i) {
      Variant v;
      s.GetFieldValue(i, v);
      row.push_back(Text(v));
    }
    while (!row.empty() && row.back() == u"\x1<null>") row.pop_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

template <class Reader>
std::shared_ptr<Reader> Load(const std::string& bytes, int64_t block, bool once,
                             std::vector<int32_t> pos = {}) {
  auto r = std::make_shared<Reader>();
  r->BlockSize = block;
  if (block < THtTextFile::kBlockSize) r->RefillChars = size_t(block);
  r->Unidirect = once;
  if constexpr (std::is_same_v<Reader, THtFixedTextFile>) r->FieldPos = pos;
  r->LoadFromStream(std::make_shared<std::istringstream>(bytes));
  return r;
}

bool SameEncoding(const THtTextFile& a, const THtTextFile& b) {
  return a.Encoding().Kind == b.Encoding().Kind && a.Encoding().CodePage == b.Encoding().CodePage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const int64_t block = 4 + (mode >> 3);
  const bool once = (mode & 4) != 0;
  switch (mode & 3) {
    case 0:
    case 1: {  // CSV, without and with a header
      auto big = Load<THtCSVFile>(bytes, THtTextFile::kBlockSize, once);
      auto small = Load<THtCSVFile>(bytes, block, !once);
      THtCSVDatasource a(big, mode & 1), b(small, mode & 1);
      const Rows ra = Walk(a), rb = Walk(b);
      // The first block decides the delimiter: a tiny one may see another.
      if (SameEncoding(*big, *small) && big->Delimiter == small->Delimiter && ra != rb)
        std::abort();
      if (a.FieldCount() < 1) std::abort();
      break;
    }
    case 2: {  // fixed-width text
      const std::vector<int32_t> pos = {3, 3, 9};
      auto big = Load<THtFixedTextFile>(bytes, THtTextFile::kBlockSize, once, pos);
      auto small = Load<THtFixedTextFile>(bytes, block, !once, pos);
      THtTextDatasource a(big, false), b(small, false);
      const Rows ra = Walk(a), rb = Walk(b);
      if (SameEncoding(*big, *small) && ra != rb) std::abort();
      break;
    }
    case 3: {  // an SQL script: every table it inserts into
      try {
        THtSQLFile scan;
        scan.LoadFromStream(std::make_shared<std::istringstream>(bytes));
        scan.ScanTables();
        for (size_t t = 0; t < scan.Tables.size() && t < 8; ++t) {
          THtSQLFileDatasource s(OpenSQLFileTable(std::make_shared<std::istringstream>(bytes), 0,
                                                  scan.Tables[t], once));
          Walk(s);
        }
      } catch (const Exception&) {
        // Scripts that do not parse raise the tokenizer's errors.
      }
      break;
    }
  }
  return 0;
}
