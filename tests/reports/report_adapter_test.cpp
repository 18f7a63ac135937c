// Data adapters: the registry, the data packet writer over a data set, background
// loads, the directory and XML adapters.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/base/datetime.h"
#include "core/values/format_settings.h"
#include "report_fake_dataset.h"
#include "reports/document/report_adapter.h"
#include "reports/document/report_document.h"
#include "test_util.h"

using namespace ht;
using httest::FakeDataSet;
using httest::U8;

namespace {

// Zero rows means no limit. The packet belongs to the returned pointer, which lives until its text
// has been copied out.
std::string Packet(THtSQLAdapter& A, FakeDataSet& D, int32_t rows = 0) {
  return U8(A.DataSetToDatapacket(D, rows)->Code());
}

// An adapter writing one fake data set.
class TFakeAdapter : public THtSQLAdapter {
 public:
  FakeDataSet Data;
  std::atomic<bool> Fail{false};
  // StopLoad is called here and not left to the base class: by the time a base destructor runs,
  // Data and Fail are destroyed and CreateDataset no longer resolves to this override, so a load
  // still going would use dead members.
  ~TFakeAdapter() override { StopLoad(); }
  DataSet* CreateDataset(const String&, std::span<const Variant>, DataSet*) override {
    if (Fail) throw EHtReportException(u"No connection");
    // Points at a member, so the caller must not delete it and the adapter has to outlive its use.
    return &Data;
  }
};

}  // namespace

// Field names come out in upper case, a caption appears where one was given, and each row gets its
// index as ROW. A null and an empty string both leave the attribute out, so record 8 keeps ID and
// ROW alone.
TEST(DataPacketWriter, Shape) {
  THtSQLAdapter a;
  FakeDataSet d;
  d.AddField(u"id", ftInteger, u"Номер");
  d.AddField(u"Name", ftWideString);
  d.AddField(u"price", ftFloat, u"Цена");
  d.Rows = {{Variant(int32_t(7)), Variant(u"Шапка"), Variant(1.5)},
            {Variant(int32_t(8)), Variant(u""), Variant::Null()}};
  // (The node layer keeps attributes sorted by name.)
  EXPECT_EQ(Packet(a, d),
            "<DATAPACKET><METADATA><FIELDS><FIELD caption=\"Номер\" name=\"ID\" "
            "type=\"integer\"/><FIELD name=\"NAME\" type=\"string\"/><FIELD caption=\"Цена\" "
            "name=\"PRICE\" type=\"float\"/></FIELDS></METADATA><ROWDATA><R ID=\"7\" "
            "NAME=\"Шапка\" PRICE=\"1.5\" ROW=\"0\"/><R ID=\"8\" ROW=\"1\"/></ROWDATA>"
            "</DATAPACKET>");
  // Empty values are written when asked for.
  a.AddEmptyValues = true;
  EXPECT_NE(Packet(a, d).find("<R ID=\"8\" NAME=\"\" PRICE=\"\" ROW=\"1\"/>"), std::string::npos);
}

TEST(DataPacketWriter, FieldLimit) {
  // 256 fields is the last count accepted; 257 must throw, not write a shortened packet.
  for (int n : {256, 257}) {
    THtSQLAdapter a;
    FakeDataSet d;
    for (int i = 0; i < n; ++i) d.AddField(u"f" + IntToStr(i), ftInteger);
    d.Rows = {{Variant(int32_t(1))}};
    if (n == 256) {
      auto p = a.DataSetToDatapacket(d, 0);
      EXPECT_EQ(p->NodebyName(u"METADATA/FIELDS")->Count(), 256);
    } else {
      try {
        a.DataSetToDatapacket(d, 0);
        FAIL() << "257 fields written";
      } catch (const ETooManyFields& e) {
        EXPECT_STREQ(e.what(), "Too many fields in dataset");
      }
    }
  }
}

TEST(DataPacketWriter, RowLimitAndNumbering) {
  THtSQLAdapter a;
  FakeDataSet d;
  d.AddField(u"n", ftInteger);
  for (int i = 0; i < 10; ++i) d.Rows.push_back({Variant(int32_t(i * 10))});
  d.Next();
  d.Next();  // the writer starts from the first record wherever the cursor is
  auto p = a.DataSetToDatapacket(d, 5);
  THtXMLNode* rows = p->NodebyName(u"ROWDATA");
  ASSERT_EQ(rows->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(U8(rows->GetNode(i)->GetAttribute(u"ROW")), std::to_string(i));
    EXPECT_EQ(U8(rows->GetNode(i)->GetAttribute(u"N")), std::to_string(i * 10));
  }
  // Through GetXML with the adapter's RowLimit.
  TFakeAdapter f;
  f.Data = d;
  f.RowLimit = 3;
  EXPECT_EQ(f.GetXML(u"", {})->NodebyName(u"ROWDATA")->Count(), 3);
  // A data set that is not active gives no packet.
  f.Data.IsActive = false;
  EXPECT_EQ(f.GetXML(u"", {}), nullptr);
}

TEST(DataPacketWriter, ValueTexts) {
  const FormatSettings saved = DefaultFormatSettings();
  // A decimal comma is made the process-wide default to prove that packet texts ignore it: 3.5
  // must stay 3.5 and not turn into 3,5.
  FormatSettings comma = saved;
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u' ';
  comma.TimeSeparator = u':';
  comma.LongTimeFormat = u"hh:nn:ss";
  SetDefaultFormatSettings(comma);
  // A date value of 0 counts as no date and is left out. 0.5 is half a day without a date, so just
  // 12:00:00 is written, while midnight on a real day keeps its 00:00:00. Blobs are written as
  // base64, abc as YWJj, and 1 << 40 checks that large integers aren't cut to 32 bits.
  struct Case {
    TFieldType kind;
    Variant value;
    const char* text;  // "" leaves the attribute out
    const char* type;
  } cases[] = {
      {ftFloat, Variant(3.5), "3.5", "float"},
      {ftCurrency, Variant(-0.25), "-0.25", "float"},
      {ftDateTime, Variant::FromDate(0.5), "12:00:00", "datetime"},
      {ftDateTime, Variant::FromDate(EncodeDateTime(2024, 3, 1, 12, 30, 5, 0)),
       "2024-03-01 12:30:05", "datetime"},
      {ftTimeStamp, Variant::FromDate(EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)),
       "2024-03-01 00:00:00", "datetime"},
      {ftDateTime, Variant::FromDate(0), "", "datetime"},
      {ftDate, Variant::FromDate(EncodeDate(2023, 12, 31)), "2023-12-31", "date"},
      {ftDate, Variant::FromDate(0), "", "date"},
      {ftInteger, Variant(int32_t(-42)), "-42", "integer"},
      {ftLargeint, Variant(int64_t(1) << 40), "1099511627776", "integer"},
      {ftBoolean, Variant(true), "True", "boolean"},
      {ftWideString, Variant::Null(), "", "string"},
      {ftMemo, Variant(u"много"), "много", "string"},
      {ftBlob, Variant(u"abc"), "YWJj", "blob"},
      {ftGuid, Variant(u"{1}"), "{1}", "string"},
  };
  // The loop uses EXPECT, not ASSERT: an ASSERT would return before the saved settings are put
  // back, and later tests would run with the comma format.
  for (const Case& c : cases) {
    THtSQLAdapter a;
    FakeDataSet d;
    d.AddField(u"v", c.kind);
    d.Rows = {{c.value}};
    auto p = a.DataSetToDatapacket(d, 0);
    EXPECT_EQ(U8(p->NodebyName(u"METADATA/FIELDS")->GetNode(0)->GetAttribute(u"type")), c.type);
    THtXMLNode* r = p->NodebyName(u"ROWDATA")->GetNode(0);
    EXPECT_EQ(U8(r->GetAttribute(u"V")), c.text) << c.type << " " << U8(c.value.AsString());
    // A missing attribute and an empty one both read as empty text, so presence is checked
    // separately.
    EXPECT_EQ(r->HasAttribute(u"V"), *c.text != 0);
  }
  SetDefaultFormatSettings(saved);
}

TEST(DataPacketWriter, StringPoolSharesTexts) {
  THtSQLAdapter a;
  FakeDataSet d;
  d.AddField(u"s", ftString);
  // Three texts repeat over 2000 rows; 1999 % 3 is 1, so the last row must read v1.
  for (int i = 0; i < 2000; ++i) d.Rows.push_back({Variant(u"v" + IntToStr(i % 3))});
  auto p = a.DataSetToDatapacket(d, 0);
  THtXMLNode* rows = p->NodebyName(u"ROWDATA");
  ASSERT_EQ(rows->Count(), 2000);
  EXPECT_EQ(U8(rows->GetNode(1999)->GetAttribute(u"S")), "v1");
}

TEST(DataPacketWriter, InternalProgress) {
  THtSQLAdapter a;
  a.ProgressDelta = 4;
  FakeDataSet d;
  d.AddField(u"n", ftInteger);
  for (int i = 0; i < 10; ++i) d.Rows.push_back({Variant(int32_t(i))});
  std::vector<int> seen;
  // Called while rows are being added, with the ROWDATA node so far. Ten rows at a delta of 4 give
  // calls at 4 and 8; the last two rows cause none.
  a.fInternalOnProgress = [&](THtXMLNode* rows) { seen.push_back(rows->Count()); };
  a.DataSetToDatapacket(d, 0);
  EXPECT_EQ(seen, (std::vector<int>{4, 8}));
}

TEST(AdapterRegistry, TypesAndParameters) {
  String made;
  // The real "object" adapter comes back at the end: the stand-in refers to this test's locals.
  InitReportEngine();
  THtSQLAdapterClass real = FindSQLAdapterClass(u"object");
  // A destructor does the restoring so that it also happens when ASSERT_NE returns early. Declared
  // after made and real, it runs before either is destroyed.
  struct Restore {
    THtSQLAdapterClass& Real;
    ~Restore() { RegisterSQLAdapterClass(u"object", Real); }
  } restore{real};
  // Replaces the built-in entry: names ignore case, so Object and object are the same key. The
  // factory receives the text between the parentheses, x for object(x), or an empty string when
  // there are none.
  RegisterSQLAdapterClass(u"Object", [&made](const String& p) {
    made = p;
    return std::make_unique<THtSQLAdapter>(p);
  });
  THtReportDocument doc;
  THtSQLAdapter* a = doc.GetAdapter(u"object(x)");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(U8(made), "x");
  EXPECT_EQ(a->Report, &doc);
  EXPECT_NE(doc.GetAdapter(u"Object"), a);  // every call makes a new one
  EXPECT_EQ(U8(made), "");
  EXPECT_EQ(doc.GetAdapter(u"nosuch"), nullptr);
  EXPECT_EQ(doc.GetAdapter(u""), nullptr);
  // An empty name means the document's default adapter: null in the check above, own from here on.
  THtSQLAdapter own;
  doc.SQLAdapter = &own;
  EXPECT_EQ(doc.GetAdapter(u""), &own);
  EXPECT_TRUE(FindSQLAdapterClass(u"XML"));
  EXPECT_TRUE(FindSQLAdapterClass(u"json"));
  EXPECT_TRUE(FindSQLAdapterClass(u"Directory"));
}

namespace {

// Keeps packet order, so comparing two lists checks the sorting as well as the content.
std::vector<std::string> Names(THtXMLNode* packet) {
  std::vector<std::string> names;
  THtXMLNode* rows = packet->NodebyName(u"ROWDATA");
  for (int32_t i = 0; i < rows->Count(); ++i)
    names.push_back(U8(rows->GetNode(i)->GetAttribute(u"NAME")));
  return names;
}

}  // namespace

TEST(DirectoryAdapter, ListsBeneathTheBase) {
  namespace fs = std::filesystem;
  const std::string base = httest::TempDir() + "dirbase/";
  fs::create_directories(base + "tpl/sub1");
  fs::create_directories(base + "tpl/Sub2");
  httest::TempFile("dirbase/tpl/a.xml", "12345");
  httest::TempFile("dirbase/tpl/B.xml", "1");
  httest::TempFile("dirbase/tpl/c.txt", "1");
  httest::TempFile("dirbase/outside.xml", "1");
  // A relative link target is resolved from the folder holding the link: from tpl, two steps up
  // lead to the parent of dirbase.
  fs::create_directory_symlink("../..", base + "tpl/up");  // out of the base
  // The base folder is static and shared between adapters, so the test clears it again at the end.
  THtDirectoryAdapter::SetBaseFolder(Utf8ToString(base));
  THtDirectoryAdapter a;
  auto p = a.GetXML(u"tpl\\\\*.*", {});
  // Files first, then folders, names descending without regard to case.
  EXPECT_EQ(Names(p.get()),
            (std::vector<std::string>{"c.txt", "B.xml", "a.xml", "up", "Sub2", "sub1"}));
  THtXMLNode* first = p->NodebyName(u"ROWDATA")->GetNode(2);
  EXPECT_EQ(U8(first->GetAttribute(u"SIZE")), "5");
  EXPECT_EQ(U8(first->GetAttribute(u"EXT")), ".xml");
  EXPECT_EQ(U8(first->GetAttribute(u"CHILDCOUNT")), "0");
  EXPECT_FALSE(first->GetAttribute(u"TIME").empty());
  THtXMLNode* folder = p->NodebyName(u"ROWDATA")->GetNode(5);
  EXPECT_EQ(U8(folder->GetAttribute(u"FILETYPE")), "DIRECTORY");
  // sub1 was created empty and still reports 1, so this value isn't a count of its entries.
  EXPECT_EQ(U8(folder->GetAttribute(u"CHILDCOUNT")), "1");
  // Single backslashes, forward slashes and doubled ones read the same.
  EXPECT_EQ(Names(a.GetXML(u"tpl\\*.*", {}).get()), Names(p.get()));
  EXPECT_EQ(Names(a.GetXML(u" tpl/*.xml ", {}).get()),
            (std::vector<std::string>{"B.xml", "a.xml"}));
  // Equal positions mean that NAME, SIZE and TIME are the first three fields, in this order.
  EXPECT_EQ(U8(p->Code()).find("<FIELD name=\"NAME\" type=\"string\"/><FIELD name=\"SIZE\" "
                               "type=\"float\"/><FIELD name=\"TIME\" type=\"datetime\"/>"),
            U8(p->Code()).find("<FIELD "));
  // Nothing outside the base.
  for (const char16_t* mask : {u"../x", u"tpl/../../*", u"/etc/*", u"\\\\etc\\\\*", u"C:\\*",
                               u"tpl/up/*", u"tpl\\..\\*"}) {
    EXPECT_THROW(a.GetXML(mask, {}), EHtReportException) << U8(mask);
  }
  THtDirectoryAdapter::SetBaseFolder(u"");
}

TEST(XMLAdapter, CurrentContextAndVariables) {
  THtReportDocument doc;
  doc.ReportContext->SetAttr(u"k", u"v");
  doc.ReportContext->Add(u"label")->SetAttr(u"n", u"1");
  doc.ReportContext->Add(u"label")->SetAttr(u"n", u"2");
  doc.ReportContext->Add(u"other");
  // Registered as Goods and read below as goods: variable names ignore case. The first part of a
  // path picks the source, the rest selects child nodes.
  doc.RegisterVariable(u"Goods", THtXMLNode::Create(u"<goods><g Id=\"a\"/><g Id=\"b\"/></goods>"));
  THtSQLAdapter* a = doc.GetAdapter(u"xml");
  ASSERT_NE(a, nullptr);
  // Keeps Id as written, where the data set packets above turn names into upper case.
  EXPECT_TRUE(a->PreserveAttributeCase);
  auto row = THtXMLNode::Create(u"<row Id=\"7\"/>");
  // The variant is a handle and doesn't own the node, so row has to stay alive while current is
  // used.
  const Variant current = ObjecttoVariant(row.get());
  EXPECT_EQ(U8(a->GetXML(u"current", std::vector<Variant>{current})->Code()),
            "<DATAPACKET><METADATA/><ROWDATA><row Id=\"7\"/></ROWDATA></DATAPACKET>");
  EXPECT_EQ(U8(a->GetXML(u"context/label", std::vector<Variant>{current})->Code()),
            "<DATAPACKET><METADATA/><ROWDATA><label n=\"1\"/><label n=\"2\"/></ROWDATA>"
            "</DATAPACKET>");
  EXPECT_EQ(U8(a->GetXML(u"goods/g", {})->Code()),
            "<DATAPACKET><METADATA/><ROWDATA><g Id=\"a\"/><g Id=\"b\"/></ROWDATA></DATAPACKET>");
  EXPECT_EQ(a->GetXML(u"nothing", {}), nullptr);
  EXPECT_EQ(a->GetXML(u"current", {}), nullptr);  // no parameter: a variable "current"
  // A handle whose node is gone reads as no node.
  Variant stale;
  {
    auto gone = THtXMLNode::Create(u"<gone/>");
    stale = ObjecttoVariant(gone.get());
    // Ends the handle while the node still exists. stale then outlives both, and the lookup below
    // must yield null instead of following a dead pointer.
    ScriptObjects::Forget(gone.get());
  }
  EXPECT_EQ(a->GetXML(u"current", std::vector<Variant>{stale}), nullptr);
  // A report object over the context's labels.
  auto d = THtReportDocument::CreatefromString(
      u"<report-objects><object name=\"l\" type=\"xml\" sql=\"context/label\"/></report-objects>"
      u"{{#l}}<i>{{n}}</i>{{/l}}");
  // Added after the document is created but before Render, which is when the object reads its
  // path; the section then repeats for each label in order.
  d->ReportContext->Add(u"label")->SetAttr(u"n", u"x");
  d->ReportContext->Add(u"label")->SetAttr(u"n", u"y");
  EXPECT_EQ(U8(d->Render()), "<i>x</i><i>y</i>");
}
