/*
 * Turns file content into tables: a registry maps an extension to a file class, which gets a
 * stream and registers row sources under names built from the file's name. A single-file schema
 * does this in its constructor. A folder schema first indexes its entries by lower-cased base name
 * and opens a file when a table lookup misses, then repeats the lookup. Registering can itself
 * call the lookup, so a flag holds back the opening step meanwhile. The path helpers check a
 * relative path as text first, then open it from a base descriptor with links refused.
 */
#include "sql/sources/sql_file_schemas.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <streambuf>

#include "core/io/files.h"
#include "core/io/zip.h"
#include "core/io/zip_reader.h"
#include "core/values/format.h"
#include "core/xml_json/xml_node.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/sql_csv_source.h"
#include "sql/sources/sql_file_list_source.h"
#include "sql/sources/sql_html_table_source.h"
#include "sql/sources/sql_script_source.h"
#include "sql/sources/xml_datasource.h"

namespace ht {

namespace {

// A buffered, seekable read stream over a file descriptor it owns.
class TFdStreamBuf : public std::streambuf {
 public:
  // The get area starts out empty, so the first read goes to underflow. The descriptor belongs to
  // this object from here on and is closed with it.
  explicit TFdStreamBuf(int Fd) : fd_(Fd), buf_(32768) {}
  ~TFdStreamBuf() override { ::close(fd_); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n;
    // A read interrupted by a signal is repeated. End of file and other errors both come back as
    // eof.
    do n = ::read(fd_, buf_.data(), buf_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(buf_.data(), buf_.data(), buf_.data() + n);
    return traits_type::to_int_type(*gptr());
  }
  // The descriptor stands at the end of the buffered bytes, ahead of the reader, so a move from
  // the current position takes off what is still unread. After a read of 32768 bytes of which 100
  // are consumed, lseek gives 32768, 32668 are unread, and the position is 100. tellg comes
  // through here as well, with an offset of 0.
  pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode) override {
    off_t to;
    if (Dir == std::ios_base::cur) {
      const off_t here = ::lseek(fd_, 0, SEEK_CUR);
      if (here < 0) return pos_type(off_type(-1));
      to = here - off_t(egptr() - gptr()) + off_t(Off);
      to = ::lseek(fd_, to, SEEK_SET);
    } else {
      to = ::lseek(fd_, off_t(Off), Dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
    }
    // Emptying the get area makes the next read fetch from the new offset; otherwise the old
    // buffered bytes would still be served.
    setg(buf_.data(), buf_.data(), buf_.data());
    return pos_type(off_type(to));
  }
  pos_type seekpos(pos_type Pos, std::ios_base::openmode Which) override {
    return seekoff(off_type(Pos), std::ios_base::beg, Which);
  }

 private:
  int fd_;
  std::vector<char> buf_;
};

class TFdStream : public std::istream {
 public:
  // The base is constructed before buf_, so it starts with no buffer, which sets badbit. rdbuf
  // then attaches the finished buffer and clears that state.
  explicit TFdStream(int Fd) : std::istream(nullptr), buf_(Fd) { rdbuf(&buf_); }

 private:
  TFdStreamBuf buf_;
};

// An earlier reader may have left the stream at its end with failbit set, and seekg does nothing
// then, so the state is cleared first. An empty stream gives an empty string.
std::string ReadAll(std::istream& S) {
  S.clear();
  S.seekg(0);
  std::ostringstream o;
  o << S.rdbuf();
  return std::move(o).str();
}

// A point counts only in the last path component: "a.b/c" stays whole, "x.tar.gz" becomes "x.tar",
// and ".profile" becomes empty.
String WithoutExtension(const String& Name) {
  const size_t slash = Name.rfind(u'/');
  const size_t dot = Name.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return Name;
  return Name.substr(0, dot);
}

// Keeps the letter case for error messages; registry lookups lower it. "Report.CSV" gives ".CSV".
String ExtensionAsWritten(StringView Name) {
  const size_t slash = Name.rfind(u'/');
  const size_t dot = Name.rfind(u'.');
  if (dot == StringView::npos || (slash != StringView::npos && dot < slash)) return {};
  return String(Name.substr(dot));
}

// --- the built-in file classes

class TDMVirtualSchemaJSON : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    std::shared_ptr<THtXMLNode> tree =
        THtXMLNode::CreateFromStream(*FStream, THtmlEncoding::heDefault, true);
    ASchema.RegisterDatasource(FTableName, std::make_shared<THtJSONDatasource>(tree));
  }
};

class TDMVirtualSchemaXML : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  // The table name also goes to the row source, where it selects the rows. A folder lookup of
  // "orders.item" that falls back to orders.xml passes "item" here, and a single-file schema
  // passes "data".
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    std::shared_ptr<THtXMLNode> tree =
        THtXMLNode::CreateFromStream(*FStream, THtmlEncoding::heDefault, false);
    ASchema.RegisterDatasource(FTableName, std::make_shared<THtXMLDatasource>(tree, FTableName));
  }
};

class TDMVirtualSchemaCSV : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    auto csv = std::make_shared<THtCSVFile>();
    csv->LoadFromStream(FStream, 0);
    ASchema.RegisterDatasource(FTableName, std::make_shared<THtCSVDatasource>(csv, false));
  }
};

class TDMVirtualSchemaTXT : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    auto txt = std::make_shared<THtFixedTextFile>();
    txt->LoadFromStream(FStream, 0);
    ASchema.RegisterDatasource(FTableName, std::make_shared<THtTextDatasource>(txt, false));
  }
};

class TDMVirtualSchemaHTML : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    ASchema.RegisterDatasource(FTableName, THtmlDatasource::CreateFromBytes(ReadAll(*FStream)));
  }
};

class TDMVirtualSchemaSQL : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  // FTableName plays no part here: the INSERT targets name the tables. In a folder, shop.sql with
  // the targets orders and shop registers "shop.orders", "shop.shop" and "shop". A single-file
  // schema passes an empty file name, so its tables keep their bare names.
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    THtSQLFile scan;
    scan.LoadFromStream(FStream, 0);
    scan.ScanTables();
    for (const String& table : scan.Tables) {
      auto src = std::make_shared<THtSQLFileDatasource>(OpenSQLFileTable(FStream, 0, table, false));
      if (FFileName.empty()) {
        ASchema.RegisterDatasource(table, src);
        continue;
      }
      ASchema.RegisterDatasource(FFileName + u"." + table, src);
      if (SameSQLName(FFileName, table)) ASchema.RegisterDatasource(table, src);
    }
  }
};

class TDMVirtualSchemaZIP : public TDMVirtualSchemaFile {
 public:
  TDMVirtualSchemaZIP(std::shared_ptr<std::istream> AStream, const String& AFileName,
                      const String& ATableName)
      : TDMVirtualSchemaFile(std::move(AStream), AFileName, ATableName) {
    FStream->clear();
    FStream->seekg(0);
    // The reader is built on the stream held by the base class. Base members are destroyed after
    // FZip, so the stream outlives the reader.
    FZip = std::make_unique<THtZipReader>(*FStream);
  }
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    const String prefix = FFileName.empty() ? String() : FFileName + u".";
    // One budget serves the whole archive: with a limit of 100, an entry that inflates to 60
    // leaves 40 for those after it. What is taken off is the number of bytes really produced.
    // Skipped entries are not inflated and cost nothing.
    int64_t budget = THtZIP::MaxDecompressedSize();
    for (int32_t i = 0; i < FZip->Count(); ++i) {
      const String& name = FZip->Name(i);
      // A name ending in "/" is a folder entry and has no content.
      if (name.empty() || name.back() == u'/') continue;
      const String ext = AsciiLower(ExtensionAsWritten(name));
      CDMVirtualSchemaFile cls;
      // Archives inside the archive are not opened (no nesting without end).
      if (ext == u".zip" || !TDMVirtualFolderSchema::FindFileClass(ext, cls)) continue;
      std::string bytes = FZip->Read(i, budget);
      budget -= int64_t(bytes.size());
      auto entry = std::make_shared<std::istringstream>(std::move(bytes));
      // The constructor cuts the entry's extension and, as the table name is empty, uses the rest
      // for it: "pack." and "sub/orders.csv" give "pack.sub/orders". FFiles keeps the entry's
      // object for as long as the archive's.
      FFiles.push_back(cls.Create(std::move(entry), prefix + name, {}));
      FFiles.back()->RegisterDatasources(ASchema);
    }
  }

 private:
  std::unique_ptr<THtZipReader> FZip;
  std::vector<std::unique_ptr<TDMVirtualSchemaFile>> FFiles;
};

// --- the registry

struct TFileClassRegistry {
  std::mutex Lock;
  std::map<String, CDMVirtualSchemaFile> Classes;
};

// Built on first use, so a registration made during another file's static initialisation finds the
// built-in classes already there and can replace them. It is never freed, so it stays usable while
// other statics are destroyed at exit.
TFileClassRegistry& Registry() {
  static TFileClassRegistry* r = [] {
    auto* reg = new TFileClassRegistry();
    reg->Classes[u".json"] = FileClassOf<TDMVirtualSchemaJSON>(u"TDMVirtualSchemaJSON");
    reg->Classes[u".xml"] = FileClassOf<TDMVirtualSchemaXML>(u"TDMVirtualSchemaXML");
    reg->Classes[u".csv"] = FileClassOf<TDMVirtualSchemaCSV>(u"TDMVirtualSchemaCSV");
    reg->Classes[u".txt"] = FileClassOf<TDMVirtualSchemaTXT>(u"TDMVirtualSchemaTXT");
    reg->Classes[u".html"] = FileClassOf<TDMVirtualSchemaHTML>(u"TDMVirtualSchemaHTML");
    reg->Classes[u".htm"] = FileClassOf<TDMVirtualSchemaHTML>(u"TDMVirtualSchemaHTML");
    reg->Classes[u".sql"] = FileClassOf<TDMVirtualSchemaSQL>(u"TDMVirtualSchemaSQL");
    reg->Classes[u".zip"] = FileClassOf<TDMVirtualSchemaZIP>(u"TDMVirtualSchemaZIP");
    return reg;
  }();
  return *r;
}

// Opens by plain path, so links are followed here, unlike in OpenFileBeneath.
std::shared_ptr<std::istream> OpenFileStream(const String& AFile) {
  auto s = std::make_shared<std::ifstream>(FileNameToPath(AFile), std::ios::binary);
  if (!s->is_open())
    throw EFOpenError(
        Format(u"Cannot open file \"%s\". %s", {AFile, Utf8ToString(strerror(errno))}));
  return s;
}

}  // namespace

String FileExtension(StringView AFileName) {
  return AsciiLower(ExtensionAsWritten(AFileName));
}

// --- TDMVirtualSchemaFile --------------------------------------------------------------------

TDMVirtualSchemaFile::TDMVirtualSchemaFile(std::shared_ptr<std::istream> AStream,
                                           const String& AFileName, const String& ATableName)
    : FStream(std::move(AStream)),
      FFileName(WithoutExtension(AFileName)),
      FTableName(ATableName.empty() ? FFileName : ATableName) {}

// --- the registry ----------------------------------------------------------------------------

void TDMVirtualFolderSchema::RegisterFileClass(const String& AExt,
                                               CDMVirtualSchemaFile AFileClass) {
  TFileClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  // The extension must carry its point, since lookups use the result of FileExtension: "csv" would
  // not be found for a .csv file, while ".CSV" would.
  r.Classes[AsciiLower(AExt)] = AFileClass;
}

void TDMVirtualFolderSchema::UnregisterFileClass(const String& AExt) {
  TFileClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Classes.erase(AsciiLower(AExt));
}

// The class is copied out under the lock, so the caller can go on using it when the extension is
// unregistered meanwhile. AFileClass is left untouched when there is none.
bool TDMVirtualFolderSchema::FindFileClass(const String& AExt, CDMVirtualSchemaFile& AFileClass) {
  TFileClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = r.Classes.find(AsciiLower(AExt));
  if (it == r.Classes.end()) return false;
  AFileClass = it->second;
  return true;
}

bool TDMVirtualFolderSchema::HasFileClasses() {
  TFileClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  return !r.Classes.empty();
}

// A copy taken under the lock, in order of extension; later registrations do not show in it.
std::vector<std::pair<String, CDMVirtualSchemaFile>> TDMVirtualFolderSchema::FileClasses() {
  TFileClassRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  return {r.Classes.begin(), r.Classes.end()};
}

// --- TDMVirtualFileSchema --------------------------------------------------------------------

TDMVirtualFileSchema::TDMVirtualFileSchema(const String& AFile)
    : TDMVirtualFileSchema(nullptr, AFile) {}

// A null stream means that AFile is opened by its path. The class is looked up first, so an
// unregistered extension raises before the file is touched.
TDMVirtualFileSchema::TDMVirtualFileSchema(std::shared_ptr<std::istream> AStream,
                                           const String& AFile) {
  CDMVirtualSchemaFile cls;
  if (!TDMVirtualFolderSchema::FindFileClass(FileExtension(AFile), cls))
    throw ESQLException(
        Format(u"No class registered for file extension %s", {ExtensionAsWritten(AFile)}));
  // The empty file name makes archives and SQL scripts register their tables without a prefix;
  // "data" is the table name for the classes that use one.
  SchemaFile = cls.Create(AStream ? std::move(AStream) : OpenFileStream(AFile), u"", u"data");
  SchemaFile->RegisterDatasources(*this);
}

TDMVirtualFileSchema::~TDMVirtualFileSchema() = default;

// --- TDMVirtualFolderSchema ------------------------------------------------------------------

TDMVirtualFolderSchema::TDMVirtualFolderSchema(const String& AFolder)
    : FFolder(AFolder.empty() || AFolder.back() == u'/' ? AFolder : AFolder + u"/") {
  // An empty folder name stands for the current folder; FFolder itself stays empty. O_DIRECTORY
  // makes the open fail on anything that is not a folder.
  const std::string path = StringToUtf8(FFolder.empty() ? String(u"./") : FFolder);
  FDirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FDirFd < 0)
    throw EFOpenError(
        Format(u"Cannot open folder \"%s\". %s", {AFolder, Utf8ToString(strerror(errno))}));
  ListFiles();
}

TDMVirtualFolderSchema::TDMVirtualFolderSchema(int ADirFd, const String& AFolder)
    : FFolder(AFolder.empty() || AFolder.back() == u'/' ? AFolder : AFolder + u"/"),
      FDirFd(ADirFd) {
  ListFiles();
}

void TDMVirtualFolderSchema::ListFiles() {
  // closedir closes the descriptor it reads from, so the listing works on a duplicate and FDirFd
  // stays open for fstatat and later opens. Both share one read position: a second listing would
  // have to rewind first.
  const int listFd = ::dup(FDirFd);
  DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!d) {
    if (listFd >= 0) ::close(listFd);
  } else {
    while (struct dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      // Links are judged as links, so one that points to a folder is still indexed; FindTable
      // refuses to open it later.
      struct stat st {};
      if (::fstatat(FDirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
        continue;
      const String full = Utf8ToString(n);
      // "Orders.csv" and "orders.bak" share the key "orders": the first one read becomes FullName,
      // the next goes to Others. Whether an extension has a class is not asked here, so both count
      // towards ambiguity.
      const String key = UnicodeLower(WithoutExtension(full));
      auto [it, added] = FFiles.try_emplace(key);
      if (added) {
        it->second.FullName = full;
        it->second.NameLower = key;
      } else {
        it->second.Others.push_back(full);
      }
    }
    ::closedir(d);
  }
  Reload();
}

// --- paths beneath a base folder ------------------------------------------------------------

namespace {

[[noreturn]] void Outside(const String& ARelative) {
  throw ESQLException(Format(u"Path outside the base folder: %s", {ARelative}));
}

// ARelative with "/" separators, checked to stay beneath its base.
String CheckedRelative(const String& ARelative) {
  // Backslashes are turned first, so that "..\x" is caught by the component check below.
  String rel = ARelative;
  std::replace(rel.begin(), rel.end(), u'\\', u'/');
  // A NUL would cut the path short once it is passed on as a C string. The colon test refuses
  // drive letters and with them any name whose second character is a colon, such as "a:b".
  if (rel.find(u'\0') != String::npos || (!rel.empty() && rel[0] == u'/') ||
      (rel.size() > 1 && rel[1] == u':'))
    Outside(ARelative);
  // Whole components are compared: "a/../b" is refused although it would end up inside the base,
  // while "a..b" passes. The loop also runs for start equal to the size, where a trailing "/"
  // leaves an empty component.
  for (size_t start = 0; start <= rel.size();) {
    size_t end = rel.find(u'/', start);
    if (end == String::npos) end = rel.size();
    if (rel.compare(start, end - start, u"..") == 0) Outside(ARelative);
    start = end + 1;
  }
  return rel;
}

// The base is named by the host, so links in it are followed. The caller closes the descriptor.
int OpenBase(const String& ABase) {
  const std::string path = StringToUtf8(ABase.empty() ? String(u".") : ABase);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw EFOpenError(
        Format(u"Cannot open folder \"%s\". %s", {ABase, Utf8ToString(strerror(errno))}));
  return fd;
}

// Opens rel beneath the base; raises for links, escapes and other failures.
int OpenChecked(const String& ABase, const String& ARelative, const String& rel, int Flags,
                const char16_t* What) {
  const int base = OpenBase(ABase);
  // A failure comes back as a negative errno value in fd, which is why the code below tests -fd
  // and not errno.
  const int fd = OpenBeneath(base, FileNameToPath(rel), Flags | O_NOFOLLOW);
  // A folder asked for at a link says "not a folder": tell it as the link it is.
  struct stat st {};
  // This looks the name up from base, so it has to run before base is closed.
  const bool isLink = fd == -ENOTDIR &&
                      ::fstatat(base, StringToUtf8(rel).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(st.st_mode);
  ::close(base);
  if (fd >= 0) return fd;
  if (-fd == ELOOP || isLink)
    throw ESQLException(Format(u"Path leads through a link: %s", {ARelative}));
  if (-fd == EXDEV) Outside(ARelative);
  throw EFOpenError(
      Format(u"Cannot open %s \"%s\". %s", {String(What), ARelative, Utf8ToString(strerror(-fd))}));
}

// Joins with exactly one "/" added where needed: "data" and "data/" with "x" both give "data/x".
String Joined(const String& ABase, const String& rel) {
  if (ABase.empty()) return rel;
  return ABase.back() == u'/' ? ABase + rel : ABase + u"/" + rel;
}

}  // namespace

std::shared_ptr<std::istream> OpenFileBeneath(const String& ABase, const String& ARelative) {
  const String rel = CheckedRelative(ARelative);
  // An empty path or one with a trailing "/" cannot name a file and is refused before anything is
  // opened.
  if (rel.empty() || rel.back() == u'/') Outside(ARelative);
  const int fd = OpenChecked(ABase, ARelative, rel, O_RDONLY, u"file");
  struct stat st {};
  // The check is made on the open descriptor, so it holds for the very file that will be read. A
  // folder can be opened with O_RDONLY too and is turned away here, as are devices.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ESQLException(Format(u"Not a regular file: %s", {ARelative}));
  }
  return std::make_shared<TFdStream>(fd);
}

int OpenFolderBeneath(const String& ABase, const String& ARelative, String& APath) {
  const String rel = CheckedRelative(ARelative);
  if (rel.empty() || rel == u"." || rel == u"./") {
    APath = ABase;
    return OpenBase(ABase);
  }
  const int fd = OpenChecked(ABase, ARelative, rel, O_RDONLY | O_DIRECTORY, u"folder");
  APath = Joined(ABase, rel);
  return fd;
}

TDMVirtualFolderSchema::~TDMVirtualFolderSchema() {
  // The sources registered from the files go before the files.
  if (FDirFd >= 0) ::close(FDirFd);
}

// Tables already registered come first, then "directory", then the indexed files. A name without a
// file, a file without a class and a file that cannot be opened all give null; an ambiguous name
// raises, and so may the file's own content.
TDMTable* TDMVirtualFolderSchema::FindTable(StringView TableName, StringView SchemaName) {
  if (TDMTable* t = TDMVirtualSchema::FindTable(TableName, SchemaName)) return t;
  // Registering a table asks whether it exists: only what is registered counts then.
  if (FRegistering) return nullptr;
  // The destructor resets the flag on exceptions too. If it stayed set after a file failed to
  // load, later lookups would find only what is already registered.
  struct Guard {
    bool& Flag;
    explicit Guard(bool& F) : Flag(F) { Flag = true; }
    ~Guard() { Flag = false; }
  } guard(FRegistering);
  // This comes before the file index, so a file directory.csv does not take the name over.
  if (SameTextAscii(TableName, u"directory") && SchemaName.empty()) {
    RegisterDatasource(u"directory", THtSQLFileListDatasource::Confined(FFolder, u""));
    return TDMVirtualSchema::FindTable(TableName, SchemaName);
  }
  // A schema name, when given, names the file. Otherwise the whole table name is tried as a file
  // first, so "pack.orders" finds pack.orders.csv before it is split.
  String name(SchemaName.empty() ? TableName : SchemaName);
  String looked = name;
  auto it = FFiles.find(UnicodeLower(name));
  if (it == FFiles.end()) {
    const size_t dot = name.find(u'.');
    if (dot == String::npos) return nullptr;
    // Split at the first point: "pack.orders" gives the file "pack" and the table "orders". looked
    // has to be taken before name is overwritten.
    looked = name.substr(0, dot);
    name = name.substr(dot + 1);
    it = FFiles.find(UnicodeLower(looked));
    if (it == FFiles.end()) return nullptr;
  }
  TDataFile& f = it->second;
  if (!f.Others.empty()) {
    String all = f.FullName;
    for (const String& o : f.Others) all += u", " + o;
    throw ESQLException(Format(u"Table name %s is ambiguous: %s", {looked, all}));
  }
  if (f.SchemaFile) return nullptr;  // opened before: its tables were asked for above
  CDMVirtualSchemaFile cls;
  if (!FindFileClass(FileExtension(f.FullName), cls)) return nullptr;
  // Only a regular file directly in the folder, never through a link.
  const int fd = OpenBeneath(FDirFd, FileNameToPath(f.FullName), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TDMVirtualSchemaFile> file =
      cls.Create(std::make_shared<TFdStream>(fd), looked, name);
  file->RegisterDatasources(*this);
  // Stored only after registration has succeeded, so a file that raised is tried again by the next
  // query.
  f.SchemaFile = std::move(file);
  // The registered names decide: a file that loads but has no such table still gives null.
  return TDMVirtualSchema::FindTable(TableName, SchemaName);
}

}  // namespace ht
