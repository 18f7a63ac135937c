// Table content profiling over real SQLite databases: the row count, distinct
// counts and longest texts against sqlite3's own answers, pick-list values and
// their share, HTML in long text columns, and blob content types against
// `file --mime-type` on the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/encoding/text_bytes.h"
#include "sql/schema/dm_schema.h"
#include "sqlite_provider.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::TSQLiteProvider;

struct Db {
  std::string path;
  explicit Db(const std::string& name, const std::string& script) {
    path = httest::TempDir() + name;
    std::remove(path.c_str());
    TSQLiteProvider p(path);
    p.ExecuteScript(Utf8ToString(script));
  }
  // sqlite3's own answer: the first line of its output.
  std::string Ask(const std::string& sql) const {
    std::string out = httest::RunCommand("sqlite3 " + path + " \"" + sql + "\" 2>&1");
    return out.substr(0, out.find('\n'));
  }
  std::unique_ptr<TDMSchema> Schema() const {
    return std::make_unique<TDMSchema>(u"", std::make_unique<TSQLiteProvider>(path), nullptr);
  }
};

// One INSERT per row, inside one transaction.
std::string Rows(const std::string& table, int n, std::string (*row)(int)) {
  std::string s = "BEGIN;";
  for (int i = 0; i < n; ++i) s += "INSERT INTO " + table + " VALUES (" + row(i) + ");";
  return s + "COMMIT;";
}

const char* const kStatus[] = {"new", "paid", "sent", "done"};

std::string ItemRow(int i) {
  return std::to_string(i) + ",'" + kStatus[i % 4] + "','code" + std::to_string(i * 7) + "'," +
         std::to_string(i % 5) + "," + std::to_string(i % 2) + ",'<div class=\"c\">" +
         std::to_string(i) + "</div>','<div class=\"c\">x</div>'," + std::to_string(i * 0.5) +
         "," + (i % 3 ? "'abc'" : "'ABC'");
}

TEST(DMProfilingOracle, PickListsLengthsAndCountsAgreeWithSqlite) {
  Db db("profile_items.db",
        "CREATE TABLE items (id INTEGER PRIMARY KEY, status varchar(20), code varchar(30), qty "
        "INTEGER, flag INTEGER, memo TEXT, short varchar(100), price FLOAT, kind varchar(10));" +
            Rows("items", 1000, ItemRow));
  std::unique_ptr<TDMSchema> s = db.Schema();
  TDMTable* t = s->TablebyName(u"items");
  t->FillContentType();
  EXPECT_EQ(IntToStr(t->RecordCount()), Utf8ToString(db.Ask("select count(*) from items")));

  const TDMField* status = t->FieldbyName(u"status");
  EXPECT_EQ(status->UniqueValuesCount(), 4);
  EXPECT_EQ(status->UniqueValues(), u"done,new,paid,sent");
  EXPECT_FLOAT_EQ(status->UniqueValuesPercent(), 0.4f);
  EXPECT_EQ(IntToStr(status->UniqueValuesCount()),
            Utf8ToString(db.Ask("select count(distinct status) from items")));

  // Every sampled row different: not counted; numbers with more than 3 values
  // neither; two are.
  EXPECT_EQ(t->FieldbyName(u"code")->UniqueValuesCount(), -1);
  EXPECT_FLOAT_EQ(t->FieldbyName(u"code")->UniqueValuesPercent(), -0.1f);
  EXPECT_EQ(t->FieldbyName(u"qty")->UniqueValuesCount(), -1);
  EXPECT_EQ(t->FieldbyName(u"flag")->UniqueValuesCount(), 2);
  EXPECT_EQ(t->FieldbyName(u"price")->UniqueValuesCount(), -1);
  EXPECT_EQ(t->FieldbyName(u"id")->UniqueValuesCount(), -1);  // the key

  // A memo holding a div is HTML; the same text in a short text column is not.
  EXPECT_EQ(t->FieldbyName(u"memo")->ContentType(), u"html");
  EXPECT_EQ(t->FieldbyName(u"short")->ContentType(), u"");

  // abc and ABC are one value to the pick list (the server counts two).
  EXPECT_EQ(t->FieldbyName(u"kind")->UniqueValues(), u"ABC");
  EXPECT_EQ(IntToStr(t->FieldbyName(u"kind")->UniqueValuesCount()),
            Utf8ToString(db.Ask("select count(distinct kind) from items")));

  // The longest texts are those of the 500 rows sampled (numbers are not measured).
  for (const char* col : {"status", "code", "memo", "short", "kind"})
    EXPECT_EQ(IntToStr(t->FieldbyName(Utf8ToString(col))->MaxDataLength()),
              Utf8ToString(db.Ask(std::string("select max(length(") + col +
                                  ")) from (select * from items order by id limit 500)")))
        << col;
  EXPECT_EQ(t->FieldbyName(u"qty")->MaxDataLength(), 0);

  // htcli gives the same profile to outside tools.
  int st = 0;
  const std::string cli = httest::RunCommand(httest::Htcli("sql-profile " + db.path + " items"), &st);
  EXPECT_EQ(st, 0) << cli;
  EXPECT_EQ(cli.rfind("{\"RecordCount\": 1000}\n", 0), 0u) << cli;
  EXPECT_NE(cli.find("{\"Name\": \"status\", \"ContentType\": \"\", \"MaxDataLength\": 4, "
                     "\"UniqueValuesCount\": 4, \"UniqueValuesPercent\": 0.4, \"UniqueValues\": "
                     "\"done,new,paid,sent\"}"),
            std::string::npos)
      << cli;

  // The XML form carries what profiling found.
  const String xml = t->AsXML();
  EXPECT_NE(xml.find(u"UNIQUEVALUES=\"done,new,paid,sent\" UNIQUEVALUESCOUNT=\"4\" "
                     u"UNIQUEVALUESPERCENT=\"0.4\""),
            String::npos);
}

std::string LateRow(int i) {
  // The fourth status first appears after the 500 rows sampled.
  return std::to_string(i) + ",'" + (i < 600 ? kStatus[i % 3] : kStatus[3]) + "'";
}

TEST(DMProfilingOracle, ValuesBeyondTheSampleAreFetched) {
  Db db("profile_late.db",
        "CREATE TABLE t (id INTEGER PRIMARY KEY, status varchar(20));" + Rows("t", 1000, LateRow));
  std::unique_ptr<TDMSchema> s = db.Schema();
  TDMTable* t = s->TablebyName(u"t");
  t->FillContentType();
  EXPECT_EQ(t->FieldbyName(u"status")->UniqueValuesCount(), 4);
  EXPECT_EQ(t->FieldbyName(u"status")->UniqueValues(), u"done,new,paid,sent");
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) s += {d[c >> 4], d[c & 15]};
  return s;
}

TEST(DMProfilingOracle, BlobTypesAgreeWithFile) {
  // Sample files of each kind, made by Python's own writers.
  const std::string dir = httest::TempDir() + "profile_blobs/";
  const std::string py = httest::TempFile("profile_blobs.py", R"(import zipfile, os, sys
from PIL import Image
d = sys.argv[1]
os.makedirs(d, exist_ok=True)
Image.new('RGB', (2, 2)).save(d + 'png', 'PNG')
with zipfile.ZipFile(d + 'zip', 'w') as z:
    z.writestr('x.txt', 'hello')
open(d + 'pdf', 'wb').write(b'%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n')
open(d + 'rtf', 'wb').write(b'{\\rtf1\\ansi hello world}')
open(d + 'xml', 'wb').write(b'\xef\xbb\xbf<?xml version="1.0"?><a>x</a>')
open(d + 'cdf', 'wb').write(bytes.fromhex('D0CF11E0A1B11AE1') + bytes(504))
open(d + 'tiny', 'wb').write(b'%PDF-1.4 short')
)");
  int st = 0;
  const std::string made =
      httest::RunCommand(std::string(httest::Python()) + " " + py + " " + dir + " 2>&1", &st);
  ASSERT_EQ(st, 0) << made;
  // file's media types in the names profiling gives.
  const auto ours = [](const std::string& mime) -> String {
    if (mime.rfind("image/", 0) == 0) return u"image";
    if (mime == "application/pdf") return u"pdf";
    if (mime == "application/zip") return u"zip";
    if (mime == "text/rtf") return u"rtf";
    if (mime == "text/xml" || mime == "application/xml") return u"xml";
    if (mime == "application/x-ole-storage" || mime == "application/CDFV2") return u"cdf";
    return u"?" + Utf8ToString(mime);
  };
  std::string script = "CREATE TABLE b (id INTEGER PRIMARY KEY, k TEXT, data BLOB);";
  const char* kinds[] = {"png", "zip", "pdf", "rtf", "xml", "cdf", "tiny"};
  for (const char* k : kinds) {
    std::ifstream in(dir + k, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty()) << k;
    // One table per kind: a column takes the type of the first blob it can name.
    script += std::string("CREATE TABLE b_") + k + " (id INTEGER PRIMARY KEY, data BLOB);" +
              "INSERT INTO b_" + k + " VALUES (1, X'" + Hex(bytes) + "');";
  }
  Db db("profile_blobs.db", script);
  std::unique_ptr<TDMSchema> s = db.Schema();
  for (const char* k : kinds) {
    TDMTable* t = s->TablebyName(Utf8ToString(std::string("b_") + k));
    t->FillContentType();
    const String got = t->FieldbyName(u"data")->ContentType();
    if (std::string(k) == "tiny") {
      EXPECT_EQ(got, u"") << "16 bytes or fewer stay untyped";
      continue;
    }
    std::string mime = httest::RunCommand("file --mime-type -b " + dir + k);
    mime = mime.substr(0, mime.find('\n'));
    EXPECT_EQ(StringToUtf8(got), StringToUtf8(ours(mime))) << k;
  }
}

TEST(DMProfilingOracle, NeedsAProvider) {
  TDMSchema s;
  s.Tables();
  TDMTable* t = TDMTable::Create(u"t", u"", &s);
  try {
    t->FillContentType();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"DB schema has no provider");
  }
}

}  // namespace
