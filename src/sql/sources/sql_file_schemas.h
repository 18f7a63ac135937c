// Files and folders as schemas: TDMVirtualFileSchema makes one file the table
// "data" (THtSQL::FromFile), TDMVirtualFolderSchema makes every file of a folder a
// table named after the file without its extension (THtSQL::FromFolder).
//
// A file becomes row sources through a file class chosen by its extension from a
// process-wide registry (any case). Built in: ".json", ".xml" (rows: the nodes the
// table name matches), ".csv", ".txt", ".html" and ".htm" (one table each), ".sql"
// (one table per INSERT target, "file.table", and "table" alone when the file has
// the table's name) and ".zip" (the tables of every entry with a registered
// extension, named after the archive, a point and the entry: pack.zip holding
// orders.csv gives "pack.orders"; entries of other extensions and archives inside
// the archive are skipped; all entries of one archive together inflate to at most
// THtZIP::MaxDecompressedSize()). Other libraries register further classes at
// their start-up (spreadsheets, mailboxes); a later registration of an extension
// replaces the earlier one.
//
// A folder schema opens a file only when a query names its table, and only a
// regular file directly in its folder, never through a symbolic link (OpenBeneath);
// two files whose names differ only in letter case (or only in extension) make
// that table name ambiguous (ESQLException naming both). Its table "directory"
// lists the folder (a mask argument stays inside it).
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <vector>

#include "sql/sources/dm_virtual.h"

namespace ht {

// The content of one file turned into row sources of a schema.
class TDMVirtualSchemaFile {
 public:
  // AFileName loses its extension; an empty ATableName is the file name.
  TDMVirtualSchemaFile(std::shared_ptr<std::istream> AStream, const String& AFileName,
                       const String& ATableName);
  virtual ~TDMVirtualSchemaFile() = default;
  TDMVirtualSchemaFile(const TDMVirtualSchemaFile&) = delete;
  TDMVirtualSchemaFile& operator=(const TDMVirtualSchemaFile&) = delete;

  virtual void RegisterDatasources(TDMVirtualSchema& ASchema) = 0;

  const String& FileName() const { return FFileName; }
  const String& TableName() const { return FTableName; }

 protected:
  std::shared_ptr<std::istream> FStream;
  String FFileName;
  String FTableName;
};

// A file class: its name and its constructor.
struct CDMVirtualSchemaFile {
  const char16_t* ClassName = nullptr;
  std::unique_ptr<TDMVirtualSchemaFile> (*Create)(std::shared_ptr<std::istream> AStream,
                                                  const String& AFileName,
                                                  const String& ATableName) = nullptr;
};

// The file class of T (constructed as TDMVirtualSchemaFile is).
template <class T>
CDMVirtualSchemaFile FileClassOf(const char16_t* AClassName) {
  return {AClassName,
          [](std::shared_ptr<std::istream> S, const String& F,
             const String& T2) -> std::unique_ptr<TDMVirtualSchemaFile> {
            return std::make_unique<T>(std::move(S), F, T2);
          }};
}

class TDMVirtualFileSchema : public TDMVirtualSchema {
 public:
  // "No class registered for file extension %s" (the extension as written) when
  // no class reads the file; the file's own errors pass on.
  explicit TDMVirtualFileSchema(const String& AFile);
  // The same over a file opened already (OpenFileBeneath); AFile names it and
  // chooses the class by its extension.
  TDMVirtualFileSchema(std::shared_ptr<std::istream> AStream, const String& AFile);
  ~TDMVirtualFileSchema() override;

  std::unique_ptr<TDMVirtualSchemaFile> SchemaFile;
};

class TDMVirtualFolderSchema : public TDMVirtualSchema {
 public:
  // Lists the folder; no file is opened yet. A folder that cannot be opened raises
  // EFOpenError.
  explicit TDMVirtualFolderSchema(const String& AFolder);
  // The same over a folder opened already (OpenFolderBeneath), which the schema
  // takes over; AFolder is its path (the "directory" table lists it).
  TDMVirtualFolderSchema(int ADirFd, const String& AFolder);
  ~TDMVirtualFolderSchema() override;

  TDMTable* FindTable(StringView TableName, StringView SchemaName = {}) override;

  // The registry of file classes (process-wide, guarded by a lock).
  static void RegisterFileClass(const String& AExt, CDMVirtualSchemaFile AFileClass);
  static void UnregisterFileClass(const String& AExt);
  // The class of an extension (with its point, any case); false when none.
  static bool FindFileClass(const String& AExt, CDMVirtualSchemaFile& AFileClass);
  static bool HasFileClasses();
  // The registered extensions (lower case) and classes.
  static std::vector<std::pair<String, CDMVirtualSchemaFile>> FileClasses();

 private:
  struct TDataFile {
    String FullName;
    String NameLower;
    std::vector<String> Others;  // names of the same key
    std::unique_ptr<TDMVirtualSchemaFile> SchemaFile;
  };
  void ListFiles();
  String FFolder;  // with its trailing "/"
  int FDirFd = -1;
  bool FRegistering = false;
  std::map<String, TDataFile> FFiles;
};

// The lower-cased extension of a file name, with its point ("" without one).
String FileExtension(StringView AFileName);

// Paths that come from outside (report templates) stay inside a base folder the
// host names. ARelative is relative to ABase ("\\" reads as "/"); absolute paths,
// drive letters, ".." components and NUL characters are refused ("Path outside the
// base folder: %s"), so is a path that passes a symbolic link, even inside the base
// ("Path leads through a link: %s"); nothing is opened then. A name that does not
// exist raises EFOpenError.
//
// A regular file beneath ABase, open for reading ("Not a regular file: %s").
std::shared_ptr<std::istream> OpenFileBeneath(const String& ABase, const String& ARelative);
// A folder beneath ABase (ABase itself for "" or "."), as an open descriptor the
// caller owns; APath receives its path.
int OpenFolderBeneath(const String& ABase, const String& ARelative, String& APath);

}  // namespace ht
