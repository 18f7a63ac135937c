// A database that records what the Wildberries synchronisation sends it and
// answers from a script: every statement with its parameters, the query it went
// to ("read" the provider's read query, "update" its update query, "work" a query
// the caller created for update, "schema" one created read-only, as a virtual
// schema's SQL tables are), and every commit and rollback that ends statements.
//
// A select is answered by the first scripted answer whose statement equals it
// byte for byte and whose parameters (when the answer names any) read the same
// as text, null matching only null; an answer may raise instead. A select with a
// "returning" clause that no answer takes gives one row with a new number
// (counting from NextID) under the returned column's name; any other select
// without an answer gives no row (its fields named after its select list).
// Statements without rows are only recorded, unless an answer raises for them.
//
// The htcli command wb-sync and the tests run the synchronisation against it;
// nothing in the program's own work uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/schema/dm_provider.h"

namespace app {

using ht::String;
using ht::StringView;

struct TSyncStatement {
  String Query;  // "read", "update", "work" or "schema"
  String Op;     // "select", "exec", "commit" or "rollback"
  String SQL;    // empty for commit and rollback
  std::vector<ht::Variant> Params;
};

struct TSyncAnswer {
  String SQL;
  bool AnyParams = true;  // false: Params must match
  std::vector<ht::Variant> Params;
  std::vector<String> Columns;
  std::vector<std::vector<ht::Variant>> Rows;
  String Raise;  // not empty: the statement raises this message
};

class TSyncRecorder {
 public:
  TSyncRecorder();
  ~TSyncRecorder();
  TSyncRecorder(const TSyncRecorder&) = delete;
  TSyncRecorder& operator=(const TSyncRecorder&) = delete;

  ht::TDMProviderPool& Pool() { return *FPool; }

  // The scripted answers (the first that fits answers).
  std::vector<TSyncAnswer> Answers;
  TSyncAnswer& Answer(StringView SQL, std::vector<String> Columns,
                      std::vector<std::vector<ht::Variant>> Rows);
  TSyncAnswer& Answer(StringView SQL, std::vector<ht::Variant> Params, std::vector<String> Columns,
                      std::vector<std::vector<ht::Variant>> Rows);
  // The statement raises Message (for the given parameters only, when given).
  TSyncAnswer& Fail(StringView SQL, std::vector<ht::Variant> Params, StringView Message);

  std::vector<TSyncStatement> Log;
  int32_t NextID = 101;
  // When set, every select and every statement without rows is put to Live
  // first (after it is recorded): true when it answered into Out (columns and
  // rows, or Raise); false leaves the statement to the script above. The
  // tests' database oracle runs each statement on a real database this way.
  std::function<bool(const TSyncStatement& S, TSyncAnswer& Out)> Live;

  // One JSON line per record: {"query":..,"op":..,"sql":..,"params":[..]}; numbers
  // as numbers, dates as "yyyy-mm-dd hh:nn:ss" text, null as null.
  static String JSONLine(const TSyncStatement& S);

  // Used by the recording queries.
  bool Silent = false;
  const TSyncAnswer* Find(const String& SQL, std::span<const ht::Variant> Params) const;

 private:
  std::unique_ptr<ht::TDMProviderPool> FPool;
};

// A parameter as the log shows it (null "null", dates "yyyy-mm-dd hh:nn:ss",
// numbers with a point).
String SyncParamText(const ht::Variant& V);

}  // namespace app
