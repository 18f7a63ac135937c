/*
 * Runs a report's SQL over four kinds of source and hands the rows back as a data packet tree.
 * RegisterSQLAdapters enters a factory for each type name, and the factory passes the text of the
 * parameters to the adapter's constructor, which keeps it as a module, folder or file name where
 * one is needed. GetXML then builds or finds the source, runs the query through THtSQL and
 * converts the result with Packet. Schemas are local to one GetXML call, so nothing is kept
 * between queries, and a source must outlive the query that reads it.
 */
#include "reports/document/report_sql_adapters.h"

#include <unistd.h>

#include <mutex>

#include "core/values/format.h"
#include "reports/document/report_document.h"
#include "script/script_containers.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_datamodule_schema.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_file_schemas.h"
#include "sql/sources/sql_html_table_source.h"
#include "sql/sources/sql_object_source.h"
#include "sql/sources/xml_datasource.h"

namespace ht {

namespace {

std::unique_ptr<THtXMLNode> Packet(const IHtSQLResult& R) {
  return AsDatapacket(*R);
}

// A shared pointer that never frees the node (the report keeps it).
std::shared_ptr<THtNode> Unowned(THtNode* N) {
  return std::shared_ptr<THtNode>(N, [](THtNode*) {});
}

// The row source of a report object; nullptr for objects that are no table.
IDMDatasourcePtr SourceOf(const ReflectObject& O) {
  // The order of the tests decides the kind of table: node trees and data sets are recognised
  // first, and the list test is tried last. A data set component without a Dataset yields nullptr
  // at once and is not tried as a list.
  if (O.IsNil()) return nullptr;
  if (auto* x = O.As<THtXMLNode>())
    return std::make_shared<THtXMLDatasource>(THtXMLDatasource::UnownedTree(x));
  if (auto* h = O.As<THtmlNode>()) return std::make_shared<THtmlDatasource>(Unowned(h));
  if (auto* d = O.As<TDataSetComponent>())
    return d->Dataset ? std::make_shared<TDMDatasetSource>(d->Dataset) : nullptr;
  if (THtRttiDatasource::IsList(O)) return THtRttiDatasource::CreateFromList(O);
  return nullptr;
}

}  // namespace

std::unique_ptr<THtXMLNode> THtSQLDatamoduleAdapter::GetXML(const String& SQL,
                                                            std::span<const Variant> Params) {
  // The global is loaded once into a local, so the null check and the lookup use the same pointer
  // even if the host changes it meanwhile.
  TScriptComponent* app = HtApplication.load();
  if (!app) throw EHtReportException(u"Set HtApplication global variable to Application");
  TScriptComponent* module = app->FindComponent(FDataModule);
  if (!module) throw EHtReportException(Format(u"Form or module %s not found", {FDataModule}));
  return Packet(THtSQL::FromDatamodule(module, SQL, Params));
}

std::unique_ptr<THtXMLNode> THtSQLFolderAdapter::GetXML(const String& SQL,
                                                        std::span<const Variant> Params) {
  String path;
  const int fd = OpenFolderBeneath(THtDirectoryAdapter::BaseFolder(), FFolder, path);
  // Declared outside the try block so that the schema is still alive when the query runs below.
  std::unique_ptr<TDMVirtualFolderSchema> schema;
  try {
    schema = std::make_unique<TDMVirtualFolderSchema>(fd, path);
  } catch (...) {
    ::close(fd);
    // The descriptor is closed here only when the construction fails. Once the schema exists this
    // method no longer touches fd and leaves it to the schema.
    throw;
  }
  // The result goes before the schema it read.
  return Packet(THtSQL::FromSchema(*schema, SQL, Params));
}

std::unique_ptr<THtXMLNode> THtSQLFileAdapter::GetXML(const String& SQL,
                                                      std::span<const Variant> Params) {
  // Checked before the file is opened, so a program without file classes gets this message
  // whatever the file name is.
  if (!TDMVirtualFolderSchema::HasFileClasses()) throw ESQLException(u"No file classes registered");
  TDMVirtualFileSchema schema(OpenFileBeneath(THtDirectoryAdapter::BaseFolder(), FFile), FFile);
  return Packet(THtSQL::FromSchema(schema, SQL, Params));
}

std::unique_ptr<THtXMLNode> THtSQLObjectAdapter::GetXML(const String& SQL,
                                                        std::span<const Variant> Params) {
  if (!Report) throw EHtReportException(u"Report is not set for adapter");
  // The schema is rebuilt on each call, so variables and script objects registered since the last
  // query are seen. Null variables, and objects for which SourceOf finds no table form, are left
  // out without an error.
  TDMVirtualSchema schema;
  for (const auto& [name, node] : Report->Vars)
    if (node)
      schema.RegisterDatasource(
          name, std::make_shared<THtXMLDatasource>(THtXMLDatasource::UnownedTree(node)));
  for (const auto& [name, object] : Report->ReportScriptObjects)
    if (IDMDatasourcePtr s = SourceOf(object)) schema.RegisterDatasource(name, s);
  return Packet(THtSQL::FromSchema(schema, SQL, Params));
}

void RegisterSQLAdapters() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The file classes register themselves when the registry is first used.
    TDMVirtualFolderSchema::HasFileClasses();
    // Both names lead to the same class. The parameter text is the component name to look up, so
    // "form(Main)" and "datamodule(Main)" read the same data sets.
    for (const char16_t* name : {u"datamodule", u"form"})
      RegisterSQLAdapterClass(
          name, [](const String& p) { return std::make_unique<THtSQLDatamoduleAdapter>(p); });
    RegisterSQLAdapterClass(
        u"folder", [](const String& p) { return std::make_unique<THtSQLFolderAdapter>(p); });
    RegisterSQLAdapterClass(u"file",
                            [](const String& p) { return std::make_unique<THtSQLFileAdapter>(p); });
    RegisterSQLAdapterClass(
        u"object", [](const String& p) { return std::make_unique<THtSQLObjectAdapter>(p); });
  });
}

}  // namespace ht
