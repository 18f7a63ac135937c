// sql/sources is the top layer of SQL (ht_sql_sources): the row sources over data
// sets and XML, the in-memory data sets, the exports, the virtual database and
// this facade. It uses the language, schema and execution layers; they cannot
// include it, and the schema reaches the virtual database only through the
// factories it installs at start-up (dm_adapter.h).
//
// THtSQL: runs one SELECT over data held in memory. Each class function wraps its
// data in a schema (a JSON text or an XML tree becomes the table "data" of an
// in-memory schema), parses the SQL against it, binds the positional parameters
// and executes the query into a result.
//
// Ownership: the result shares the parsed query and, for FromJSON and FromXML,
// the temporary schema, which holds the row source, which holds the tree built
// from the JSON text; releasing the last reference to the result (or to a clone
// of it) frees them all. A FromXML tree and a FromSchema schema stay the
// caller's and must outlive the result. A call that fails frees all it made.
//
// Calls share no mutable state: different data may be queried on several
// threads at once.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/execution/sql_result.h"
#include "sql/language/sql_dialect.h"
#include "sql/sources/sql_object_source.h"

namespace ht {

class THtXMLNode;
class TDMSchema;
class TSQLSelectQuery;
class DataSet;
class TScriptComponent;

class THtSQL {
 public:
  // Parses ASQL against ASchema (nullptr: none) in ADialect (nullptr:
  // TSQLDialectAll); parse errors raise ESQLException.
  THtSQL(const String& ASQL, TSQLDialectClass ADialect, TDMSchema* ASchema);
  ~THtSQL();
  THtSQL(const THtSQL&) = delete;
  THtSQL& operator=(const THtSQL&) = delete;

  // Gives the i-th parameter of the query (first appearance first) the i-th
  // value; "Parameter count mismatch" unless there are as many values as
  // parameters.
  void BindParams(std::span<const Variant> AParams);

  // The parsed query; shared with the result once it has run.
  std::shared_ptr<TSQLSelectQuery> Query;

  // A SELECT over JSON text: the tree read from it is the table "data", whose
  // rows are the nodes AXPath matches (the children of the tree's root when
  // AXPath is empty) and whose columns are attribute names and paths.
  static IHtSQLResult FromJSON(String AJSON, const String& ASQL,
                               std::span<const Variant> AParams = {}, const String& AXPath = {},
                               TSQLDialectClass ADialect = nullptr);
  // The same over JSON bytes, read as THtXMLNode::LoadFromJSONBytes reads them
  // (the encoding detected).
  static IHtSQLResult FromJSONBytes(std::string ABytes, const String& ASQL,
                                    std::span<const Variant> AParams = {},
                                    const String& AXPath = {},
                                    TSQLDialectClass ADialect = nullptr);
  // The same over the caller's tree, which the result reads but never changes.
  static IHtSQLResult FromXML(THtXMLNode& AXML, const String& ASQL,
                              std::span<const Variant> AParams = {}, const String& AXPath = {},
                              TSQLDialectClass ADialect = nullptr);
  // The same over a data set: its fields are the columns of "data". The result
  // shares the data set with the caller.
  static IHtSQLResult FromDataset(std::shared_ptr<DataSet> ADataset, const String& ASQL,
                                  std::span<const Variant> AParams = {},
                                  TSQLDialectClass ADialect = nullptr);
  // A SELECT over program objects (sql_object_source.h), the table "data": the
  // elements of an array of pointers to objects of one declared class, or of
  // declared records read by their fields. The caller keeps the elements alive
  // while the result lives.
  template <class T>
  static IHtSQLResult FromArray(std::span<T> ASource, const String& ASQL,
                                std::span<const Variant> AParams = {},
                                TSQLDialectClass ADialect = nullptr) {
    return FromObjectSource(THtRttiDatasource::CreateFromArray(ASource), true, ASQL, AParams,
                            ADialect);
  }
  template <class T>
  static IHtSQLResult FromArray(const std::vector<T>& ASource, const String& ASQL,
                                std::span<const Variant> AParams = {},
                                TSQLDialectClass ADialect = nullptr) {
    return FromArray(std::span<const T>(ASource), ASQL, AParams, ADialect);
  }
  // The items of an object whose class has a script-library enumerator (string
  // lists, lists, collections, node lists), or the objects of a vector. "Class %s
  // do not have enumerator" for an object that has none.
  static IHtSQLResult FromList(const ReflectObject& ASource, const String& ASQL,
                               std::span<const Variant> AParams = {},
                               TSQLDialectClass ADialect = nullptr);
  template <class T>
  static IHtSQLResult FromList(const std::vector<T*>& ASource, const String& ASQL,
                               std::span<const Variant> AParams = {},
                               TSQLDialectClass ADialect = nullptr) {
    return FromObjectSource(THtRttiDatasource::CreateFromList(ASource), false, ASQL, AParams,
                            ADialect);
  }
  // A SELECT over the data sets of a form or data module: a table is a named
  // component of ADatamodule that holds a data set (TDataSetComponent,
  // sql_datamodule_schema.h); other components are not tables. The module stays
  // the caller's and must outlive the result.
  static IHtSQLResult FromDatamodule(TScriptComponent* ADatamodule, const String& ASQL,
                                     std::span<const Variant> AParams = {},
                                     TSQLDialectClass ADialect = nullptr);
  // A SELECT over one file, the table "data" (sql_file_schemas.h): "No file classes
  // registered" when the registry is empty, "No class registered for file
  // extension %s" when no class reads the file.
  static IHtSQLResult FromFile(const String& AFile, const String& ASQL,
                               std::span<const Variant> AParams = {},
                               TSQLDialectClass ADialect = nullptr);
  // A SELECT over the files of a folder, each a table named after the file.
  static IHtSQLResult FromFolder(const String& AFolder, const String& ASQL,
                                 std::span<const Variant> AParams = {},
                                 TSQLDialectClass ADialect = nullptr);
  // A SELECT over the caller's schema, which stays the caller's.
  static IHtSQLResult FromSchema(TDMSchema& ASchema, const String& ASQL,
                                 std::span<const Variant> AParams = {},
                                 TSQLDialectClass ADialect = nullptr);

 private:
  // Binds AParams and runs the query into a new result that shares it and
  // keeps ASchema (null: none).
  IHtSQLResult Execute(std::span<const Variant> AParams, std::shared_ptr<TDMSchema> ASchema);
  static IHtSQLResult FromObjectSource(std::shared_ptr<THtRttiDatasource> ASource, bool AReload,
                                       const String& ASQL, std::span<const Variant> AParams,
                                       TSQLDialectClass ADialect);
  static IHtSQLResult Run(std::shared_ptr<TDMSchema> AOwned, TDMSchema& ASchema, const String& ASQL,
                          std::span<const Variant> AParams, TSQLDialectClass ADialect);
};

}  // namespace ht
