#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "office/pst_fixtures.h"
#include "office/mail/pst_sql_source.h"
#include "sql/sources/sql_facade.h"
#include "test_util.h"

namespace {

using namespace ht;
using namespace pstfix;

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return StringToUtf8(e.Message());
  }
  return "no error";
}

Folder SqlTree() {
  Folder top = SmallTree();
  top.Children[0].Messages[2].Recipients.clear();
  return top;
}

std::unique_ptr<TDMVirtualSchemaOutlook> OpenSchema(const Bytes& b) {
  auto stream = std::make_shared<std::istringstream>(AsString(b));
  return std::make_unique<TDMVirtualSchemaOutlook>(stream, u"mail.pst", u"");
}

TEST(PSTSql, EveryFolderBelowTheIPMSubtreeIsATable) {
  auto file = OpenSchema(Build(SqlTree()));
  TDMVirtualSchema schema;
  file->RegisterDatasources(schema);
  EXPECT_TRUE(schema.FindTable(u"mail.Inbox"));
  EXPECT_TRUE(schema.FindTable(u"mail.Inbox.Archive"));
  EXPECT_TRUE(schema.FindTable(u"mail.Sent"));
  EXPECT_EQ(schema.Tables().Count(), 3);
  IHtSQLResult r = THtSQL::FromSchema(
      schema, u"select Subject, FromName, Recipients, HasAttachments from \"mail.Inbox\"");
  std::vector<std::vector<String>> rows;
  r->ForEach([&](std::span<const Variant> row) {
    std::vector<String> v;
    for (const Variant& x : row) v.push_back(x.AsString());
    rows.push_back(v);
    return true;
  });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], u"Hello 0");
  EXPECT_EQ(rows[0][1], u"Alice");
  EXPECT_EQ(rows[0][2], u"Bob <bob@y.org>,Carol <carol@z.org>");
  EXPECT_EQ(rows[2][2], u"");
  EXPECT_EQ(rows[1][3], Variant(true).AsString());
}

TEST(PSTSql, RowsFieldsAndClones) {
  auto file = OpenSchema(Build(SqlTree()));
  TPSTFolder* inbox = nullptr;
  TPSTFolder* archive = nullptr;
  for (auto& f : file->FPSTFile->IPMRootFolder->SubFolders)
    if (f->Name == u"Inbox") inbox = f.get();
  ASSERT_TRUE(inbox);
  archive = inbox->SubFolders[0].get();

  TOutlookFolderDatasource empty(archive, false);
  Variant v;
  EXPECT_EQ(ErrorOf([&] { empty.GetFieldValue(3, v); }), "No outlook message found");
  empty.First();
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(ErrorOf([&] { empty.GetFieldValue(3, v); }), "No outlook message found");
  EXPECT_FALSE(empty.Next());

  TOutlookFolderDatasource src(inbox, false);
  EXPECT_EQ(src.FindField(u"subject"), 3);
  EXPECT_EQ(src.FindField(u"HTMLBODY"), 10);
  EXPECT_EQ(src.FindField(u"nope"), -1);
  EXPECT_EQ(src.FieldCount(), 11);
  EXPECT_EQ(src.FieldName(5), u"Received");
  EXPECT_EQ(src.FieldName(11), u"");
  EXPECT_EQ(src.FieldType(4), ftDateTime);
  EXPECT_EQ(src.FieldType(7), ftBoolean);
  EXPECT_EQ(src.FieldType(8), ftInteger);
  EXPECT_EQ(src.FieldType(99), ftString);
  src.First();
  ASSERT_FALSE(src.Eof());
  src.GetFieldValue(2, v);
  EXPECT_EQ(v.AsString(), u"Bob <bob@y.org>,Carol <carol@z.org>");
  src.GetFieldValue(8, v);
  EXPECT_EQ(v.AsInteger(), 1000);
  Variant keep(u"unchanged");
  src.GetFieldValue(11, keep);
  EXPECT_EQ(keep.AsString(), u"unchanged");

  IDMDatasourcePtr c1 = src.Clone({}, false), c2 = src.Clone({}, false);
  c1->First();
  c2->First();
  EXPECT_TRUE(c1->Next());
  EXPECT_TRUE(c1->Next());
  c1->GetFieldValue(3, v);
  EXPECT_EQ(v.AsString(), u"Hello 2");
  c2->GetFieldValue(3, v);
  EXPECT_EQ(v.AsString(), u"Hello 0");
  EXPECT_EQ(c1->Row(), 2);
  EXPECT_FALSE(c1->Next());
  EXPECT_TRUE(c1->Eof());
  EXPECT_EQ(ErrorOf([&] { c1->GetFieldValue(3, v); }), "No outlook message found");
  src.GetFieldValue(3, v);
  EXPECT_EQ(v.AsString(), u"Hello 0");
}

TEST(PSTSql, FolderSchemasOpenStoresAndPassTheirErrorsOn) {
  RegisterOutlookSchemaFile();
  const std::string dir = httest::TempDir() + "pst_sql/";
  std::filesystem::create_directories(dir);
  const Bytes b = Build(SqlTree());
  std::ofstream(dir + "box.pst", std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  IHtSQLResult r = THtSQL::FromFolder(
      Utf8ToString(dir), u"select count(*) from \"box.Inbox\" where Subject like 'Hello%'");
  std::vector<String> got;
  r->ForEach([&](std::span<const Variant> row) {
    got.push_back(row[0].AsString());
    return true;
  });
  EXPECT_EQ(got, std::vector<String>{u"3"});
  Bytes old = b;
  old[10] = 14;
  std::ofstream(dir + "old.pst", std::ios::binary)
      .write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
  EXPECT_EQ(
      ErrorOf([&] { THtSQL::FromFolder(Utf8ToString(dir), u"select Subject from \"old.Inbox\""); }),
      "Unsupported 32 bit PST");
}

}  // namespace
