// The report adapters that run SQL through the facade (THtSQL): each returns the
// query's rows as a data packet (AsDatapacket), with the default dialect and the
// report's values as positional parameters.
//
//   "datamodule", "form"  THtSQLDatamoduleAdapter: the data sets of the form or data
//                         module of that name among HtApplication's components
//   "folder"              THtSQLFolderAdapter: every file of a folder, a table each
//   "file"                THtSQLFileAdapter: one file, the table "data"
//   "object"              THtSQLObjectAdapter: the report's variables (node trees)
//                         and script objects (node trees, HTML nodes, data sets,
//                         lists), each a table under its name
//
// Safety: folders and files come from templates, so they are read only beneath the
// base folder the host names (THtDirectoryAdapter::BaseFolder, the data folder):
// absolute paths and ".." are refused, and nothing is opened through a symbolic
// link (OpenFileBeneath, OpenFolderBeneath). Objects are read only through their
// declared members (methods only when they give a result; sql_object_source.h).
#pragma once

#include <atomic>
#include <memory>
#include <span>

#include "reports/document/report_adapter.h"

namespace ht {

class TScriptComponent;

// The application object (a component owning the program's forms and data
// modules); nil until the host sets it. The data-module adapter needs it.
inline std::atomic<TScriptComponent*> HtApplication{nullptr};

class THtSQLDatamoduleAdapter : public THtSQLAdapter {
 public:
  explicit THtSQLDatamoduleAdapter(const String& AParams = {})
      : THtSQLAdapter(AParams), FDataModule(AParams) {}
  ~THtSQLDatamoduleAdapter() override { StopLoad(); }
  // "Set HtApplication global variable to Application" without the application;
  // "Form or module %s not found" when it has no component of that name.
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
  String FDataModule;
};

class THtSQLFolderAdapter : public THtSQLAdapter {
 public:
  explicit THtSQLFolderAdapter(const String& AParams = {})
      : THtSQLAdapter(AParams), FFolder(AParams) {}
  ~THtSQLFolderAdapter() override { StopLoad(); }
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
  // Relative to the base folder; empty: the base folder itself.
  String FFolder;
};

class THtSQLFileAdapter : public THtSQLAdapter {
 public:
  explicit THtSQLFileAdapter(const String& AParams = {}) : THtSQLAdapter(AParams), FFile(AParams) {}
  ~THtSQLFileAdapter() override { StopLoad(); }
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
  // Relative to the base folder.
  String FFile;
};

class THtSQLObjectAdapter : public THtSQLAdapter {
 public:
  explicit THtSQLObjectAdapter(const String& AParams = {}) : THtSQLAdapter(AParams) {}
  ~THtSQLObjectAdapter() override { StopLoad(); }
  // EHtReportException "Report is not set for adapter" without a report.
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
};

// Start-up (once; any thread; the report engine's start-up calls it): makes the
// file classes of the file and folder schemas ready, then registers "datamodule",
// "form", "folder", "file" and "object".
void RegisterSQLAdapters();

}  // namespace ht
