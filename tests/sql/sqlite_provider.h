// A provider over an SQLite database (libsqlite3) for tests: statements run with
// positional parameters (the n-th value binds the n-th marker), results are read
// whole into an in-memory data set.
#pragma once

#include <sqlite3.h>

#include <memory>

#include "core/encoding/text_bytes.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/dm_server_adapters.h"
#include "sql/sources/mem_dataset.h"

namespace httest {

// Runs each statement to its end inside the call, so no SQLite statement stays open between calls.
// FDB belongs to the provider and is only borrowed here.
class TSQLiteQuery : public ht::TDMQuery {
 public:
  TSQLiteQuery(ht::TDMProvider* p, sqlite3* db) : TDMQuery(p), FDB(db) {}
  // Null until a SelectWP has succeeded.
  ht::DataSet* Dataset() override { return FData.get(); }
  ht::String SQL() const override { return FSQL; }
  void SetSQL(const ht::String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    // Any rows are read and dropped, and the data set of an earlier SelectWP stays in place.
    Run(P, ASQL, false);
    return *this;
  }
  TDMQuery& SelectWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    Run(P, ASQL, true);
    return *this;
  }

 private:
  void Fail(sqlite3_stmt* st) {
    // The message is copied before the statement is finalized, because later SQLite calls may
    // overwrite it. After a failed prepare st is null, which sqlite3_finalize accepts.
    const ht::String m = ht::Utf8ToString(sqlite3_errmsg(FDB));
    sqlite3_finalize(st);
    throw ht::EDMException(m);
  }
  void Run(std::span<const ht::Variant> P, const ht::String& ASQL, bool select) {
    // An empty ASQL runs the text kept from SetSQL or from the previous call.
    if (!ASQL.empty()) FSQL = ASQL;
    sqlite3_stmt* st = nullptr;
    const std::string sql = ht::StringToUtf8(FSQL);
    if (sqlite3_prepare_v2(FDB, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) Fail(st);
    // Surplus values are ignored, and markers without a value stay NULL, as SQLite has it. Markers
    // count from 1, hence n = i + 1.
    for (size_t i = 0; i < P.size() && int(i) < sqlite3_bind_parameter_count(st); ++i) {
      const ht::Variant& v = P[i];
      const int n = int(i) + 1;
      if (v.IsEmptyOrNull())
        sqlite3_bind_null(st, n);
      else if (v.IsOrdinal())
        sqlite3_bind_int64(st, n, v.AsInt64());
      else if (v.IsFloat())
        sqlite3_bind_double(st, n, v.AsDouble());
      else {
        const std::string t = ht::StringToUtf8(v.AsString());
        // SQLITE_TRANSIENT makes SQLite take its own copy; t is gone by the time the statement is
        // stepped.
        sqlite3_bind_text(st, n, t.data(), int(t.size()), SQLITE_TRANSIENT);
      }
    }
    auto data = std::make_unique<ht::THtVirtualMemDataset>();
    const int cols = sqlite3_column_count(st);
    for (int c = 0; c < cols; ++c) {
      // SQLite gives no declared type for an expression such as count(*), so such a column becomes
      // ftString.
      const char* decl = sqlite3_column_decltype(st, c);
      data->AddField(ht::Utf8ToString(sqlite3_column_name(st, c)),
                     decl ? ht::TDMSQLiteAdapter::SQLiteTypeToFieldType(ht::Utf8ToString(decl))
                          : ht::ftString);
    }
    data->Open();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<ht::Variant> row;
      // SQLite stores a type with each value, so it is asked for per cell and may differ from the
      // declared type of the column.
      for (int c = 0; c < cols; ++c) switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER:
            row.emplace_back(int64_t(sqlite3_column_int64(st, c)));
            break;
          case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(st, c));
            break;
          case SQLITE_NULL:
            row.push_back(ht::Variant::Null());
            break;
          case SQLITE_BLOB: {
            // Bytes travel as text of one character per byte.
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
            row.emplace_back(ht::RawBytesToStr(
                ht::TBytes(p, p + sqlite3_column_bytes(st, c))));
            break;
          }
          default:
            row.emplace_back(ht::Utf8ToString(
                std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 size_t(sqlite3_column_bytes(st, c)))));
        }
      data->AppendRecord(std::move(row));
    }
    // The loop also ends on an error; only SQLITE_DONE means that all rows were read.
    if (rc != SQLITE_DONE) Fail(st);
    sqlite3_finalize(st);
    data->First();
    // FData is replaced only after complete success, so a failing select leaves the earlier data
    // set as it was.
    if (select) FData = std::move(data);
  }

  sqlite3* FDB;
  ht::String FSQL;
  std::unique_ptr<ht::THtVirtualMemDataset> FData;
};

class TSQLiteProvider : public ht::TDMProvider {
 public:
  // The default path gives each provider a private database in memory that disappears when the
  // connection closes.
  explicit TSQLiteProvider(const std::string& path = ":memory:")
      : TDMProvider(u"", ht::TDMProviderType::SQLite) {
    sqlite3_open(path.c_str(), &FDB);
  }
  ~TSQLiteProvider() override {
    // The queries use FDB, so they are released before the connection is closed.
    FreeQueries();
    sqlite3_close(FDB);
  }
  void Connect() override {
    if (!FDB) throw ht::EDMException(u"cannot open");
  }
  std::unique_ptr<ht::TDMQuery> CreateQuery(bool, bool) override {
    return std::make_unique<TSQLiteQuery>(this, FDB);
  }
  void ExecuteScript(const ht::String& s) override {
    char* err = nullptr;
    // sqlite3_exec runs all statements of the text in turn and stops at the first error; those
    // before it keep their effect unless a transaction is open.
    if (sqlite3_exec(FDB, ht::StringToUtf8(s).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const ht::String m = ht::Utf8ToString(err ? err : "error");
      // The text in err was allocated by SQLite and must go back through sqlite3_free, after it
      // has been copied into m.
      sqlite3_free(err);
      throw ht::EDMException(m);
    }
  }
  void CreateDatabase(const ht::String&) override {}
  sqlite3* DB() const { return FDB; }

 private:
  sqlite3* FDB = nullptr;
};

}  // namespace httest
