// Data adapters of the report engine and the data packet they deliver.
//
// A data packet is the XML exchange form of tabular data:
//   <DATAPACKET><METADATA><FIELDS><FIELD name caption type/>...</FIELDS></METADATA>
//   <ROWDATA><R ROW="0" NAME="value" .../>...</ROWDATA></DATAPACKET>
// Field names are upper-cased, rows count from 0, an empty value leaves its
// attribute out (unless AddEmptyValues), at most 256 fields.
//
// THtSQLAdapter is the base of every adapter: a subclass either opens data sets
// (CreateDataset / DestroyDataset; the base writes them as packets) or builds its
// packet itself (GetXML). Adapter classes register by lower-case type name; the
// report engine registers "xml" and "json" (THtXMLAdapter) and "directory"
// (THtDirectoryAdapter); the SQL adapters register theirs at start-up.
//
// Background loads (GetXMLAsync) run GetXML on a thread of their own; progress and
// the ready call reach the main thread through MainThread::Post. Freeing an adapter
// waits for its load; a ready call still queued for a freed adapter is dropped
// (its packet freed).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/variant.h"
#include "core/xml_json/xml_node.h"
#include "sql/language/field_type.h"

namespace ht {

HT_DECLARE_EXCEPTION(EHtReportException, Exception);
HT_DECLARE_EXCEPTION(ETooManyFields, Exception);

// Packets written from a data set carry at most this many fields.
inline constexpr int32_t kMaxDatapacketFields = 256;

class THtSQLAdapter;
class THtReportDocument;
// The SQL library's cursor (sql/schema/dm_provider.h), declared ahead so that this
// header does not pull the SQL headers into every report unit.
class DataSet;

using TBlobEncodeFunction = std::function<String(const DataSet& D, int32_t Field)>;
using THtAdapterProgressEvent = std::function<void(
    THtSQLAdapter* Sender, THtXMLNode* XML, int32_t StartRow, int32_t EndRow, void* UserData)>;
// The receiver owns XML (nullptr when the load failed: LoadError says why).
using THtAdapterReadyEvent =
    std::function<void(THtSQLAdapter* Sender, std::unique_ptr<THtXMLNode> XML, void* UserData,
                       const String& LoadError)>;

class THtSQLAdapter {
 public:
  // The base keeps nothing of AParams; subclasses do (a folder, a module name).
  explicit THtSQLAdapter(const String& AParams = {});
  // Stops a background load (StopLoad). A subclass whose load runs its own code
  // (GetXML, CreateDataset) calls StopLoad in its own destructor first, and releases the
  // data set it made (fDataset) there: the base can no longer reach its overrides.
  virtual ~THtSQLAdapter();
  THtSQLAdapter(const THtSQLAdapter&) = delete;
  THtSQLAdapter& operator=(const THtSQLAdapter&) = delete;

  // Base64 of a blob field's bytes, CR LF after every 76 characters.
  virtual String DefaultBlobEncoder(const DataSet& D, int32_t Field);
  // Opens a data set for SQL with positional parameter values; ADataset is the
  // previous one, which may be reused. The base opens none.
  virtual DataSet* CreateDataset(const String& SQL, std::span<const Variant> Params,
                                 DataSet* ADataset);
  virtual void DestroyDataset(DataSet* ADataset);
  // The packet, or nullptr when the data set does not open; the caller owns it.
  virtual std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params);
  // The first field of the first record as text; empty when there is none.
  virtual String Select(const String& SQL, std::span<const Variant> Params);
  virtual void Commit() {}

  // Starts a background load and returns at once; one load at a time
  // ("Adapter is loading" while one runs).
  void GetXMLAsync(const String& SQL, std::span<const Variant> Params,
                   THtAdapterReadyEvent ReadyEvent, THtAdapterProgressEvent ProgressEvent,
                   void* UserData);
  // Ends a background load and waits for its thread: a progress wait ends, the load
  // stops at its next row and its ready and progress calls are dropped. Freeing an
  // adapter does this.
  void StopLoad();

  // Writes the data set from its first record as a packet, at most MaxRows rows
  // (0 or less: all). "Too many fields in dataset" past 256 fields.
  std::unique_ptr<THtXMLNode> DataSetToDatapacket(DataSet& D, int32_t MaxRows);

  TBlobEncodeFunction BlobEncoder;
  THtAdapterProgressEvent OnProgress;
  // Called on the thread that writes the packet, with the ROWDATA node.
  std::function<void(THtXMLNode* Rows)> fInternalOnProgress;
  bool Loading() const { return fLoading.load(); }
  bool AddEmptyValues = false;
  bool PreserveAttributeCase = false;
  int32_t LastStartRow = 0;
  int32_t ProgressDelta = 0;
  int32_t RowLimit = 0;
  // The report document using the adapter (not owned).
  THtReportDocument* Report = nullptr;

 protected:
  DataSet* fDataset = nullptr;

 private:
  struct LoadState;
  void NotifyProgress(THtXMLNode* Rows);

  std::atomic<bool> fLoading{false};
  std::thread fThread;
  std::shared_ptr<LoadState> fState;
};

// Creates adapters of one class from the parameter text of the type.
using THtSQLAdapterClass = std::function<std::unique_ptr<THtSQLAdapter>(const String& AParams)>;

// Registers (or replaces) the class of the lower-cased type Name. Thread-safe.
void RegisterSQLAdapterClass(StringView Name, THtSQLAdapterClass AdapterClass);
// The class of the lower-cased Name; an empty function when none.
THtSQLAdapterClass FindSQLAdapterClass(StringView Name);

// The process-wide default adapter (used when a report names no type and has no
// adapter of its own); nullptr unless a host sets one. Set it at start-up.
THtSQLAdapter* DefaultSQLAdapter();
void SetDefaultSQLAdapter(std::unique_ptr<THtSQLAdapter> Adapter);

// "directory": lists a folder. The SQL text is a file mask relative to the base
// folder; absolute masks and ".." are refused, and so is a mask whose folder
// resolves (through links) outside the base.
class THtDirectoryAdapter : public THtSQLAdapter {
 public:
  explicit THtDirectoryAdapter(const String& AParams = {});
  ~THtDirectoryAdapter() override { StopLoad(); }
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
  // The folder the masks are read beneath: set by the host (the data folder);
  // until then the running program's folder.
  static void SetBaseFolder(const String& AFolder);
  static String BaseFolder();
};

// "xml" and "json": rows copied from the report's variables or context. The SQL
// text is NAME[/XPATH]; the first parameter, when given, is the current node as an
// object value (a checked handle).
class THtXMLAdapter : public THtSQLAdapter {
 public:
  explicit THtXMLAdapter(const String& AParams = {});
  ~THtXMLAdapter() override { StopLoad(); }
  std::unique_ptr<THtXMLNode> GetXML(const String& SQL, std::span<const Variant> Params) override;
};

// Registers "directory" (once; any thread; done by the first lookup too).
void RegisterDirectoryAdapter();
// Registers "xml", "json" (the report engine's, report_document.cpp),
// "directory" and the SQL adapters (report_sql_adapters.h) (once; any thread).
void RegisterReportAdapters();

}  // namespace ht
