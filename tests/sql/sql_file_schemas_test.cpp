/*
 * Queries files and whole folders through THtSQL::FromFile and THtSQL::FromFolder and compares the
 * rows, or the error text, with what is expected. The extension picks a file class, which
 * registers the tables that the query can name. The tests write their input first, into folders
 * with names of their own, so one test does not see another's files. The registry of file classes
 * is static and shared, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "file_sources_util.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/sources/sql_csv_source.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/sql_file_schemas.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace httest;

// A folder of its own under the test's temporary folder.
std::string Folder(const std::string& name) {
  // Callers append file names directly, so the trailing slash has to stay.
  const std::string dir = TempDir() + name + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

void Write(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a query opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A ZIP archive of (name, bytes) pairs, written by Python's zipfile.
void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  // The path lands inside a single-quoted Python literal, so it must not contain a quote or a
  // backslash.
  std::string script =
      "import zipfile\nz = zipfile.ZipFile('" + path + "', 'w', zipfile.ZIP_DEFLATED)\n";
  for (const auto& [name, bytes] : entries) {
    std::string hex;
    // With a signed char, bytes from 0x80 up could turn negative and index before the start of d.
    // 'P' is 0x50 and gives "50".
    for (unsigned char c : bytes) {
      static const char* d = "0123456789abcdef";
      hex += d[c >> 4];
      hex += d[c & 15];
    }
    script += "z.writestr('" + name + "', bytes.fromhex('" + hex + "'))\n";
  }
  script += "z.close()\n";
  const std::string py = TempFile("make_zip.py", script);
  int status = 0;
  RunCommand(std::string(Python()) + " '" + py + "'", &status);
  // A failed ASSERT_EQ returns from this helper only; the calling test goes on.
  ASSERT_EQ(status, 0);
}

Rows FileRows(const std::string& file, const char16_t* sql) {
  return ResultRows(THtSQL::FromFile(Utf8ToString(file), sql));
}

Rows FolderRows(const std::string& folder, const char16_t* sql) {
  return ResultRows(THtSQL::FromFolder(Utf8ToString(folder), sql));
}

TEST(FileSchema, EachKindOfFileIsTheTableData) {
  const std::string dir = Folder("kinds");
  Write(dir + "x.csv", "1,a\n2,b\n");
  EXPECT_EQ(FileRows(dir + "x.csv", u"select A, B from data"), (Rows{{"1", "a"}, {"2", "b"}}));
  // With True the first line is taken as a heading and leaves the rows, yet the columns keep the
  // names A and B.
  EXPECT_EQ(FileRows(dir + "x.csv", u"select d.B from data(True) d"), (Rows{{"b"}}));
  Write(dir + "x.txt", "first line\nsecond\n");
  // _row counts from 0, so 1 is the second line.
  EXPECT_EQ(FileRows(dir + "x.txt", u"select A from data where _row = 1"), (Rows{{"second"}}));
  // The 4 splits a line around its fourth character, which goes to neither column: "first line"
  // gives "fir" and "t line" without the "s".
  EXPECT_EQ(FileRows(dir + "x.txt", u"select A, B from data(4)"),
            (Rows{{"fir", "t line"}, {"sec", "nd"}}));
  Write(dir + "x.json", "[{\"n\":1,\"s\":\"p\"},{\"n\":2,\"s\":\"q\"}]");
  EXPECT_EQ(FileRows(dir + "x.json", u"select s from data where n = '2'"), (Rows{{"q"}}));
  // Here data selects the elements of that name, so the row with v='9' is left out.
  Write(dir + "x.xml", "<root><data v='1'/><other v='9'/><data v='2'/></root>");
  EXPECT_EQ(FileRows(dir + "x.xml", u"select v from data"), (Rows{{"1"}, {"2"}}));
  // The upper-case extension must find the same class as .html. Without an index, data is the
  // first table; data(1) is the second.
  Write(dir + "x.HTML",
        "<table><tr><td>c1</td><td>c2</td></tr></table><table><tr><td>t2</td></tr></table>");
  EXPECT_EQ(FileRows(dir + "x.HTML", u"select B from data"), (Rows{{"c2"}}));
  EXPECT_EQ(FileRows(dir + "x.HTML", u"select A from data(1)"), (Rows{{"t2"}}));
  // An SQL script names its tables by its insert statements, so the query asks for orders and not
  // for data.
  Write(dir + "x.sql", "insert into orders (id) values (7);\ninsert into items (q) values (3);\n");
  EXPECT_EQ(FileRows(dir + "x.sql", u"select id from orders"), (Rows{{"7"}}));
}

TEST(FileSchema, Errors) {
  const std::string dir = Folder("errors");
  Write(dir + "a.doc", "x");
  EXPECT_EQ(ErrorOf<ESQLException>([&] { FileRows(dir + "a.doc", u"select A from data"); }),
            "No class registered for file extension .doc");
  // noext is never written. The error is still about the extension, so the class is looked up
  // before a missing file matters.
  EXPECT_EQ(ErrorOf<ESQLException>([&] { FileRows(dir + "noext", u"select A from data"); }),
            "No class registered for file extension ");
  // Only the fact that something is thrown is checked here, not the wording.
  EXPECT_NE(ErrorOf([&] { FileRows(dir + "missing.csv", u"select A from data"); }), "no error");
  Write(dir + "bad.json", "{\"a\":");
  EXPECT_NE(ErrorOf([&] { FileRows(dir + "bad.json", u"select a from data"); }), "no error");
  // The bytes begin like a ZIP local file header, but no archive follows.
  Write(dir + "bad.zip", "PK\x03\x04 not really");
  EXPECT_NE(ErrorOf([&] { FileRows(dir + "bad.zip", u"select a from data"); }), "no error");
  // With no file class at all.
  const auto saved = TDMVirtualFolderSchema::FileClasses();
  // The loop walks the copy in saved, because unregistering changes the registry itself. The check
  // below is an EXPECT, so the classes are registered again even when it fails.
  for (const auto& [ext, cls] : saved) TDMVirtualFolderSchema::UnregisterFileClass(ext);
  EXPECT_EQ(ErrorOf<ESQLException>([&] { FileRows(dir + "x.csv", u"select A from data"); }),
            "No file classes registered");
  for (const auto& [ext, cls] : saved) TDMVirtualFolderSchema::RegisterFileClass(ext, cls);
  EXPECT_EQ(TDMVirtualFolderSchema::FileClasses().size(), saved.size());
}

// A file class that reads every file as one row "mine".
class TMineFile : public TDMVirtualSchemaFile {
 public:
  using TDMVirtualSchemaFile::TDMVirtualSchemaFile;
  // Ignores the file on disk and registers a fixed CSV under FTableName, the name by which the
  // query finds it. A result of "mine" therefore proves that this class was used.
  void RegisterDatasources(TDMVirtualSchema& ASchema) override {
    auto csv = std::make_shared<THtCSVFile>();
    csv->LoadFromStream(BytesStream("mine\n"));
    ASchema.RegisterDatasource(FTableName, std::make_shared<THtCSVDatasource>(csv, false));
  }
};

TEST(FileSchema, ALaterClassWins) {
  const std::string dir = Folder("later");
  Write(dir + "x.csv", "theirs\n");
  CDMVirtualSchemaFile old;
  // An ASSERT, so that an empty old is never registered below. The spellings .CSV, .Csv and .csv
  // all mean one entry.
  ASSERT_TRUE(TDMVirtualFolderSchema::FindFileClass(u".CSV", old));
  TDMVirtualFolderSchema::RegisterFileClass(u".Csv", FileClassOf<TMineFile>(u"TMineFile"));
  EXPECT_EQ(FileRows(dir + "x.csv", u"select A from data"), (Rows{{"mine"}}));
  TDMVirtualFolderSchema::RegisterFileClass(u".csv", old);
  EXPECT_EQ(FileRows(dir + "x.csv", u"select A from data"), (Rows{{"theirs"}}));
}

TEST(FolderSchema, TablesByFileName) {
  const std::string dir = Folder("tables");
  Write(dir + "Orders.csv", "1,apple\n2,pear\n");
  // One script gives two tables. The one named like the file answers to plain shop as well as
  // "shop.shop"; staff is asked for as "shop.staff".
  Write(dir + "shop.sql",
        "insert into shop (id, name) values (1, 'main');\n"
        "insert into staff (id) values (5);\n");
  // No class takes .bin, so notes is no table, just like a name without a file.
  Write(dir + "notes.bin", "x");
  EXPECT_EQ(FolderRows(dir, u"select B from ORDERS where A = '2'"), (Rows{{"pear"}}));
  EXPECT_EQ(FolderRows(dir, u"select o.B, s.name from orders o, shop s where o.A = s.id"),
            (Rows{{"apple", "main"}}));
  EXPECT_EQ(FolderRows(dir, u"select id from \"shop.staff\""), (Rows{{"5"}}));
  EXPECT_EQ(FolderRows(dir, u"select name from \"shop.shop\""), (Rows{{"main"}}));
  EXPECT_NE(ErrorOf([&] { FolderRows(dir, u"select A from notes"); }), "no error");
  EXPECT_NE(ErrorOf([&] { FolderRows(dir, u"select A from nothing"); }), "no error");
}

TEST(FolderSchema, ZipEntries) {
  const std::string dir = Folder("zips");
  // The .doc entry has no class and inner.zip is no real archive; neither may keep the other
  // entries from being read.
  WriteZip(dir + "pack.zip", {{"orders.csv", "10,x\n20,y\n"},
                              {"readme.doc", "skipped"},
                              {"inner.zip", "PK"},
                              {"list.json", "[{\"k\":\"v\"}]"}});
  // An entry's table is the archive name, a dot and the entry name without its extension. The sum
  // is 10 + 20.
  EXPECT_EQ(FolderRows(dir, u"select sum(A) from pack.orders"), (Rows{{"30"}}));
  EXPECT_EQ(FolderRows(dir, u"select k from \"pack.list\""), (Rows{{"v"}}));
  EXPECT_NE(ErrorOf([&] { FolderRows(dir, u"select A from pack.readme"); }), "no error");
  // One archive as a file: its entries by their own names.
  EXPECT_EQ(FileRows(dir + "pack.zip", u"select B from orders where A = '20'"), (Rows{{"y"}}));
}

TEST(FolderSchema, ZipEntryOverTheRatioLimitIsRefused) {
  const std::string dir = Folder("zip_ratio");
  // 8 MB of one line again and again deflate more than 100 to 1; the same count
  // of numbered lines far less.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1] + 'bomb.zip', 'w', zipfile.ZIP_DEFLATED)\n"
      "z.writestr('orders.csv', b'1,x\\n' * (2 << 20))\n"
      "z.close()\n"
      "z = zipfile.ZipFile(sys.argv[1] + 'fine.zip', 'w', zipfile.ZIP_DEFLATED)\n"
      "z.writestr('orders.csv', ''.join('%d,x\\n' % i for i in range(1 << 20)).encode())\n"
      "z.close()\n";
  int status = 0;
  // The script joins sys.argv[1] and the file name directly, relying on the slash at the end of
  // dir.
  RunCommand(std::string(Python()) + " '" + TempFile("ratio_zip.py", script) + "' '" + dir + "'",
             &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ErrorOf([&] { FileRows(dir + "bomb.zip", u"select count(*) from orders"); }),
            "Zip member compression ratio too high");
  // The script wrote 1 << 20 = 1048576 lines, so this count shows that the whole entry was read.
  EXPECT_EQ(FileRows(dir + "fine.zip", u"select count(*) from orders"), (Rows{{"1048576"}}));
}

TEST(FolderSchema, AmbiguousNames) {
  const std::string dir = Folder("ambiguous");
  Write(dir + "data.csv", "1\n");
  // Needs a file system that tells case apart; otherwise this would overwrite data.csv and nothing
  // would be ambiguous.
  Write(dir + "DATA.csv", "2\n");
  Write(dir + "other.csv", "3\n");
  // The message must name both candidates. Other tables in the folder stay usable, as the last
  // check shows.
  const std::string e = ErrorOf<ESQLException>([&] { FolderRows(dir, u"select A from data"); });
  EXPECT_NE(e.find("data.csv"), std::string::npos) << e;
  EXPECT_NE(e.find("DATA.csv"), std::string::npos) << e;
  EXPECT_EQ(FolderRows(dir, u"select A from other"), (Rows{{"3"}}));
}

TEST(FolderSchema, Directory) {
  const std::string dir = Folder("dirlist");
  Write(dir + "a.csv", "1\n");
  Write(dir + "b.txt", "22\n");
  const std::string outside = Folder("dirlist_outside");
  Write(outside + "secret.csv", "secret\n");
  ASSERT_EQ(::symlink((outside + "secret.csv").c_str(), (dir + "link.csv").c_str()), 0);
  IHtSQLResult r = THtSQL::FromFolder(Utf8ToString(dir), u"select * from directory");
  EXPECT_EQ(r->FieldCount(), 8);
  // The size of a link is the length of its target path, here outside plus the 10 characters of
  // "secret.csv", not the 7 bytes of the file it points to.
  EXPECT_EQ(
      ResultRows(THtSQL::FromFolder(Utf8ToString(dir), u"select Name, Size from directory")),
      (Rows{{"a.csv", "2"}, {"b.txt", "3"}, {"link.csv", std::to_string(outside.size() + 10)}}));
  EXPECT_EQ(FolderRows(dir, u"select Name from directory('*.txt')"), (Rows{{"b.txt"}}));
  // The folder outside is a sibling of dir, so the last mask would list secret.csv if masks could
  // climb out. The answer is no rows, not an error.
  for (const char16_t* mask :
       {u"select Name from directory('../*')", u"select Name from directory('/etc/*')",
        u"select Name from directory('../dirlist_outside/*.csv')"})
    EXPECT_EQ(FolderRows(dir, mask), Rows{}) << U8(mask);
  // A link out of the folder opens nothing.
  EXPECT_NE(ErrorOf([&] { FolderRows(dir, u"select A from link"); }), "no error");
  const std::string empty = Folder("dirlist_empty");
  EXPECT_EQ(FolderRows(empty, u"select Name from directory"), Rows{});
}

}  // namespace
