/*
 * Runs a SELECT over one source by the same path each time: wrap the data in a schema, parse the
 * SQL against it, bind the parameters, execute. The From functions differ in the schema they
 * build; all of them end in Run, which makes a short-lived THtSQL and hands the schema's ownership
 * to the result. The shared pointer moves along that path, while a plain reference serves the
 * parse.
 */
#include "sql/sources/sql_facade.h"

#include "core/xml_json/xml_node.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/sql_datamodule_schema.h"
#include "sql/sources/sql_file_schemas.h"
#include "sql/sources/xml_datasource.h"

namespace ht {

THtSQL::THtSQL(const String& ASQL, TSQLDialectClass ADialect, TDMSchema* ASchema)
    : Query(std::make_shared<TSQLSelectQuery>(nullptr)) {
  // Set first, because ParseSQL reads the query against this schema.
  Query->SetDMSchema(ASchema);
  Query->ParseSQL(ASQL, ADialect ? ADialect : TSQLDialectAll::Class(), false);
}

THtSQL::~THtSQL() = default;

void THtSQL::BindParams(std::span<const Variant> AParams) {
  BindSQLParams(Query->Params(), AParams);
}

// Binding comes first, so a wrong parameter count raises before the query runs and no result is
// made.
IHtSQLResult THtSQL::Execute(std::span<const Variant> AParams, std::shared_ptr<TDMSchema> ASchema) {
  BindParams(AParams);
  return ExecuteSQLResult(Query, std::move(ASchema));
}

// The THtSQL is a temporary that ends with this statement; the parsed query survives because the
// result shares it. AOwned is null when the caller owns the schema.
IHtSQLResult THtSQL::Run(std::shared_ptr<TDMSchema> AOwned, TDMSchema& ASchema, const String& ASQL,
                         std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  return THtSQL(ASQL, ADialect, &ASchema).Execute(AParams, std::move(AOwned));
}

IHtSQLResult THtSQL::FromJSON(String AJSON, const String& ASQL, std::span<const Variant> AParams,
                              const String& AXPath, TSQLDialectClass ADialect) {
  std::shared_ptr<TDMVirtualSchema> s =
      SingleSourceSchema(THtJSONDatasource::CreatefromJSON(std::move(AJSON), AXPath), true);
  // Taken before s is moved: the order in which arguments are evaluated is not fixed, so *s
  // written in the call could read an emptied pointer.
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromJSONBytes(std::string ABytes, const String& ASQL,
                                   std::span<const Variant> AParams, const String& AXPath,
                                   TSQLDialectClass ADialect) {
  std::shared_ptr<TDMVirtualSchema> s = SingleSourceSchema(
      THtJSONDatasource::CreatefromJSONBytes(std::move(ABytes), AXPath), true);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromXML(THtXMLNode& AXML, const String& ASQL, std::span<const Variant> AParams,
                             const String& AXPath, TSQLDialectClass ADialect) {
  // UnownedTree wraps the caller's node without taking ownership, so the node is not freed with
  // the schema.
  std::shared_ptr<TDMVirtualSchema> s = SingleSourceSchema(
      std::make_shared<THtXMLDatasource>(THtXMLDatasource::UnownedTree(&AXML), AXPath), true);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromDataset(std::shared_ptr<DataSet> ADataset, const String& ASQL,
                                 std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  std::shared_ptr<TDMVirtualSchema> s =
      SingleSourceSchema(std::make_shared<TDMDatasetSource>(std::move(ADataset)), false);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

// The common end of the array and list functions: arrays pass AReload true, lists false, and the
// flag goes to the schema unchanged.
IHtSQLResult THtSQL::FromObjectSource(std::shared_ptr<THtRttiDatasource> ASource, bool AReload,
                                      const String& ASQL, std::span<const Variant> AParams,
                                      TSQLDialectClass ADialect) {
  std::shared_ptr<TDMVirtualSchema> s = SingleSourceSchema(std::move(ASource), AReload);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromList(const ReflectObject& ASource, const String& ASQL,
                              std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  return FromObjectSource(THtRttiDatasource::CreateFromList(ASource), false, ASQL, AParams,
                          ADialect);
}

IHtSQLResult THtSQL::FromDatamodule(TScriptComponent* ADatamodule, const String& ASQL,
                                    std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  // The schema keeps the module as a plain pointer, so holding the schema in the result does not
  // keep the module alive.
  auto s = std::make_shared<TDMVirtualDatamoduleSchema>(ADatamodule);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromFile(const String& AFile, const String& ASQL,
                              std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  // Checked before the schema is built, so an empty registry gives this error and not one about
  // the file's extension.
  if (!TDMVirtualFolderSchema::HasFileClasses()) throw ESQLException(u"No file classes registered");
  auto s = std::make_shared<TDMVirtualFileSchema>(AFile);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromFolder(const String& AFolder, const String& ASQL,
                                std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  auto s = std::make_shared<TDMVirtualFolderSchema>(AFolder);
  TDMSchema& use = *s;
  return Run(std::move(s), use, ASQL, AParams, ADialect);
}

IHtSQLResult THtSQL::FromSchema(TDMSchema& ASchema, const String& ASQL,
                                std::span<const Variant> AParams, TSQLDialectClass ADialect) {
  // A null owner means the result takes no hold on ASchema.
  return Run(nullptr, ASchema, ASQL, AParams, ADialect);
}

}  // namespace ht
