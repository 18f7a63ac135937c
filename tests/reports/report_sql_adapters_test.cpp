// The SQL adapters of reports: "datamodule"/"form", "folder", "file" and "object",
// their registration, and the base folder that template paths cannot leave.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/html/html_node.h"
#include "reports/charts/chart_processor.h"
#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "reports/document/report_sql_adapters.h"
#include "script/script_classes.h"
#include "sql/sources/mem_dataset.h"
#include "sql/sources/sql_datamodule_schema.h"
#include "sql/sources/sql_file_schemas.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::U8;
namespace fs = std::filesystem;

// Checks how report queries reach their data: each adapter gets an SQL text, and the packet it
// returns is flattened to lines of text. Query turns a raised Exception into a line too, so
// answers and refusals are compared in the same way. Two pieces of state are global to the
// process, HtApplication and the base folder of THtDirectoryAdapter; the tests that set them also
// clear them, so that later tests do not inherit them.
template <class F>
std::string Message(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return U8(e.Message());
  }
  return "no error";
}

// The rows of a packet, each "v1|v2|..." in FIELD order (a missing value "~"),
// read by the fields' names as the report's readers read them (a field named
// "SUM(QTY)" stands under its XML name in the rows).
std::vector<std::string> PacketRows(const THtXMLNode& P) {
  // The field list fixes the column order, since the attributes of a row are looked up by name.
  std::vector<String> fields;
  if (const THtXMLNode* f = P.NodebyName(u"METADATA/FIELDS"))
    for (int32_t i = 0; i < f->Count(); ++i)
      fields.push_back(static_cast<const THtXMLNode*>(f->GetNode(i))->GetAttribute(u"name"));
  std::vector<std::string> out;
  const THtXMLNode* rows = P.NodebyName(u"ROWDATA");
  // A packet without ROWDATA gives no lines rather than a null access.
  for (int32_t i = 0; rows && i < rows->Count(); ++i) {
    const auto* r = static_cast<const THtXMLNode*>(rows->GetNode(i));
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k) line += "|";
      const std::string v = U8(DatapacketRowAttr(r, fields[k]));
      // An absent attribute and an empty one both come out as "~", so a row with only its first
      // value reads "a|~".
      line += v.empty() ? "~" : v;
    }
    out.push_back(line);
  }
  return out;
}

// Rows or the error of an adapter's query.
std::vector<std::string> Query(THtSQLAdapter& A, const String& SQL,
                               std::vector<Variant> Params = {}) {
  try {
    std::unique_ptr<THtXMLNode> p = A.GetXML(SQL, Params);
    // Keeps a null result apart from a packet without rows, which gives an empty list.
    if (!p) return {"nil"};
    return PacketRows(*p);
  } catch (const Exception& e) {
    // The prefix marks a failure, and the list then has this one line. Exceptions of other types
    // pass through and fail the test.
    return {"error: " + U8(e.Message())};
  }
}

using Rows = std::vector<std::string>;

TEST(ReportSQLAdapters, StartUpRegistersFileClassesAndAdapters) {
  // Must run before the two registries are read below.
  InitReportEngine();
  std::vector<String> exts;
  for (const auto& [ext, cls] : TDMVirtualFolderSchema::FileClasses()) exts.push_back(ext);
  for (const char16_t* ext :
       {u".json", u".xml", u".csv", u".txt", u".sql", u".zip", u".html", u".htm"})
    EXPECT_NE(std::find(exts.begin(), exts.end(), String(ext)), exts.end()) << U8(ext);
  // Each case pairs a type name with a check of the adapter's class. The names vary in case
  // because the lookup ignores it, and "datamodule" and "Form" lead to the same class.
  struct Case {
    const char16_t* Name;
    bool (*Is)(THtSQLAdapter*);
  } cases[] = {
      {u"datamodule",
       [](THtSQLAdapter* a) { return dynamic_cast<THtSQLDatamoduleAdapter*>(a) != nullptr; }},
      {u"Form",
       [](THtSQLAdapter* a) { return dynamic_cast<THtSQLDatamoduleAdapter*>(a) != nullptr; }},
      {u"folder",
       [](THtSQLAdapter* a) { return dynamic_cast<THtSQLFolderAdapter*>(a) != nullptr; }},
      {u"FILE", [](THtSQLAdapter* a) { return dynamic_cast<THtSQLFileAdapter*>(a) != nullptr; }},
      {u"object",
       [](THtSQLAdapter* a) { return dynamic_cast<THtSQLObjectAdapter*>(a) != nullptr; }},
  };
  for (const Case& c : cases) {
    THtSQLAdapterClass cls = FindSQLAdapterClass(c.Name);
    // The class is called on the next line, so a failed lookup has to stop the test here.
    ASSERT_TRUE(cls) << U8(c.Name);
    EXPECT_TRUE(c.Is(cls(u"x").get())) << U8(c.Name);
  }
  // The parameter text of a type reaches the adapter.
  THtReportDocument doc;
  // The text before the bracket picks the class and the text inside becomes its parameter:
  // "form(Main)" gives a data module adapter for Main.
  auto* f = dynamic_cast<THtSQLDatamoduleAdapter*>(doc.GetAdapter(u"form(Main)"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FDataModule, u"Main");
  // An adapter made by a document is tied to it; one built directly has to be given its Report by
  // hand.
  EXPECT_EQ(f->Report, &doc);
  auto* file = dynamic_cast<THtSQLFileAdapter*>(doc.GetAdapter(u"file(data/goods.csv)"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FFile, u"data/goods.csv");
}

// Two rows with the ids in falling order, so a query ordered by id must swap them, and rows left
// in stored order would show.
std::shared_ptr<THtVirtualMemDataset> Goods() {
  auto d = std::make_shared<THtVirtualMemDataset>();
  d->AddField(u"id", ftInteger);
  d->AddField(u"name", ftString);
  d->Open();
  d->AppendRecord({Variant(2), Variant(u"ink")});
  d->AppendRecord({Variant(1), Variant(u"pen")});
  return d;
}

TEST(ReportSQLAdapters, DatamoduleAdapterFindsItsModule) {
  THtSQLDatamoduleAdapter a(u"Main");
  // Cleared first so that the error below does not depend on what ran before.
  HtApplication = nullptr;
  EXPECT_EQ(Query(a, u"select name from goods"),
            Rows{"error: Set HtApplication global variable to Application"});
  TScriptComponent app;
  TScriptComponent module(&app);
  // The adapter was built before this module existed, so the name Main is resolved when a query
  // runs, not in the constructor.
  module.Name = u"Main";
  TDataSetComponent goods(&module, Goods());
  // Component names serve as table names, and the query's "goods" finds this one despite the case.
  goods.Name = u"Goods";
  TScriptComponent label(&module);
  // A component without data: naming it as a table must give an error, not an empty result.
  label.Name = u"Caption";
  HtApplication = &app;
  // The parameter is the text "0", yet it compares with the integer ids and both rows pass.
  EXPECT_EQ(Query(a, u"select id, name from goods where id > :a order by name", {Variant(u"0")}),
            (Rows{"2|ink", "1|pen"}));
  EXPECT_EQ(Query(a, u"select count(*) from caption").size(), 1u);
  EXPECT_NE(Query(a, u"select count(*) from caption")[0].find("error: "), std::string::npos);
  THtSQLDatamoduleAdapter none(u"Other");
  EXPECT_EQ(Query(none, u"select name from goods"), Rows{"error: Form or module Other not found"});
  // app is a local object, so the global must let go of it before the test returns.
  HtApplication = nullptr;
}

TEST(ReportSQLAdapters, ObjectAdapterReadsTheReportsObjects) {
  THtSQLObjectAdapter a;
  // Without a document there is nowhere to look up names, so even a constant query fails.
  EXPECT_EQ(Query(a, u"select 1 from items"), Rows{"error: Report is not set for adapter"});
  THtReportDocument doc;
  a.Report = &doc;
  // Each child is a row and its attributes are the columns. Grouped by sku, a sums 2 + 5 = 7 and b
  // keeps 3.
  doc.RegisterVariable(u"Items",
                       THtXMLNode::Create(u"<items><i qty=\"2\" sku=\"a\"/><i qty=\"3\" "
                                          u"sku=\"b\"/><i qty=\"5\" sku=\"a\"/></items>"));
  // A node tree: one row per child.
  EXPECT_EQ(Query(a, u"select sku, sum(qty) from items group by sku order by sku"),
            (Rows{"a|7", "b|3"}));
  // Of the quantities 2, 3 and 5, two are above 2. The table name matches in any case.
  EXPECT_EQ(Query(a, u"select count(*) from ITEMS where qty > :q", {Variant(2)}), Rows{"2"});
  // Script objects: lists, HTML tables, data sets.
  TScriptStringList names;
  names.Add(u"x");
  names.Add(u"y");
  doc.RegisterScriptObject(u"names", Reflect::ObjectOf(&names));
  THtmlNode page;
  // Table cells have no column names, so they are reached by position as A, B and so on; the row
  // whose A is 2 gives q.
  page.Parse(u"<table><tr><td>1</td><td>p</td></tr><tr><td>2</td><td>q</td></tr></table>");
  doc.RegisterScriptObject(u"page", Reflect::ObjectOf(&page));
  TDataSetComponent goods(nullptr, Goods());
  doc.RegisterScriptObject(u"goods", Reflect::ObjectOf(&goods));
  TScriptComponent plain;
  doc.RegisterScriptObject(u"plain", Reflect::ObjectOf(&plain));
  // A string list is a table with one column, Value; ordering by column 1 downwards puts y first.
  EXPECT_EQ(Query(a, u"select Value from names order by 1 desc"), (Rows{"y", "x"}));
  EXPECT_EQ(Query(a, u"select B from page where A = '2'"), Rows{"q"});
  EXPECT_EQ(Query(a, u"select name, id from goods order by id"), (Rows{"pen|1", "ink|2"}));
  // An object that offers no rows is an error, even though its name is known.
  EXPECT_NE(Query(a, u"select * from plain")[0].find("error: "), std::string::npos);
}

// A chart over an unaliased aggregate ("count *" is no XML name) keeps its rows
// through the page it is drawn in: drawn again from its stored definition (as
// every menu action draws it), each bar still has its value.
TEST(ReportSQLAdapters, AChartKeepsTheRowsOfUnaliasedColumns) {
  // The series names its value column "count *", the field name that the unaliased count(*) gets.
  auto doc = THtReportDocument::CreatefromString(
      u"<chart width=\"300\" height=\"200\" active=\"true\"><series>"
      u"<s name=\"n\" type=\"vbar\" x=\"SKU\" y=\"count *\"/></series>"
      u"<sql type=\"object\">select sku, count(*) from items group by sku order by sku</sql>"
      u"</chart>");
  doc->RegisterVariable(u"items",
                        THtXMLNode::Create(u"<items><i sku=\"a\"/><i sku=\"b\"/><i sku=\"a\"/>"
                                           u"</items>"));
  const std::string html = U8(doc->Render());
  // The drawn page carries the chart's definition in an HTML comment. The 4 skips the opening
  // mark, and the length stops just before the closing one.
  const size_t open = html.find("<!--");
  ASSERT_NE(open, std::string::npos) << html;
  const String stored =
      Utf8ToString(html.substr(open + 4, html.find("-->", open) - open - 4));
  std::unique_ptr<THtXMLNode> el;
  // A column name written out as a raw XML name would already fail here.
  ASSERT_NO_THROW(el = THtXMLNode::Create(stored)) << U8(stored);
  THtChartProcessor p;
  p.Parse(el.get(), stored);
  ASSERT_EQ(p.RowCount(), 2);
  EXPECT_EQ(U8(p.GetRowText(0, u"SKU")), "a");
  // Sku a occurs twice and b once, so the bars are 2 and 1. Both spellings of the column must find
  // it.
  EXPECT_EQ(p.GetRowValue(0, u"COUNT *"), 2) << U8(stored);
  EXPECT_EQ(p.GetRowValue(1, u"count *"), 1);
}

// A base folder with files, a sub-folder, links out of it and inside it.
struct TFixture {
  // Lies above the base, so the tests have real files to aim at that templates must not reach.
  std::string Root = httest::TempDir() + "sqladapters/";
  std::string Base = Root + "base/";
  TFixture() {
    // Removes what an earlier run left, because creating a link that already exists would throw.
    fs::remove_all(Root);
    fs::create_directories(Base + "sub");
    fs::create_directories(Root + "outside");
    // No header line: all three lines are data, and the queries call the columns A, B and C.
    std::ofstream(Base + "goods.csv") << "pen,2,2.5\nink,1,7\npad,3,4.25\n";
    std::ofstream(Base + "sub/Orders.json")
        << "[{\"good\":\"pen\",\"qty\":\"3\"},{\"good\":\"ink\",\"qty\":\"1\"}]";
    std::ofstream(Base + "notes.bin") << "x";
    std::ofstream(Root + "secret.csv") << "secret,1,1\n";
    std::ofstream(Root + "outside/x.csv") << "out,1,1\n";
    // A link's target is resolved from the folder holding the link, so this one leads to
    // secret.csv in Root.
    fs::create_symlink("../secret.csv", Base + "link.csv");
    // This one stays inside the base but is refused like the others: being a link is enough.
    fs::create_symlink("goods.csv", Base + "inner.csv");
    fs::create_symlink("../outside", Base + "lnk");
    fs::create_symlink("sub", Base + "sublink");
    // Comes last, when the folder and its files exist.
    THtDirectoryAdapter::SetBaseFolder(Utf8ToString(Base));
  }
  // Also runs when an ASSERT leaves the test early, so the folder setting never outlives the
  // fixture.
  ~TFixture() { THtDirectoryAdapter::SetBaseFolder(u""); }
};

TEST(ReportSQLAdapters, FileAndFolderStayBeneathTheBase) {
  TFixture fx;
  const std::string secret = fx.Root + "secret.csv";
  // Covers plain reads, paths that climb out or are absolute, links, and files of the wrong kind.
  // In "sub/../../secret.csv" the first ".." returns to the base and the second leaves it, so the
  // path is judged by where it ends and not by its first part.
  struct Case {
    const char* Type;  // "file" or "folder"
    std::string Param;
    const char16_t* SQL;
    // Either the rows or one error line. Errors repeat the path as the template wrote it, so they
    // are compared in full.
    Rows Want;
  } cases[] = {
      {"file", "goods.csv", u"select A, B from data where C > 3 order by A", {"ink|1", "pad|3"}},
      {"file", "sub/Orders.json", u"select good from data where qty = '3'", {"pen"}},
      {"file", "sub\\Orders.json", u"select count(*) from data", {"2"}},
      {"file", "./goods.csv", u"select count(*) from data", {"3"}},
      {"file",
       "../secret.csv",
       u"select * from data",
       {"error: Path outside the base folder: ../secret.csv"}},
      {"file",
       "sub/../../secret.csv",
       u"select * from data",
       {"error: Path outside the base folder: sub/../../secret.csv"}},
      {"file", secret, u"select * from data", {"error: Path outside the base folder: " + secret}},
      {"file",
       "C:\\secret.csv",
       u"select * from data",
       {"error: Path outside the base folder: C:\\secret.csv"}},
      {"file", "", u"select * from data", {"error: Path outside the base folder: "}},
      {"file", "link.csv", u"select * from data", {"error: Path leads through a link: link.csv"}},
      {"file", "inner.csv", u"select * from data", {"error: Path leads through a link: inner.csv"}},
      {"file", "lnk/x.csv", u"select * from data", {"error: Path leads through a link: lnk/x.csv"}},
      {"file",
       "sublink/Orders.json",
       u"select * from data",
       {"error: Path leads through a link: sublink/Orders.json"}},
      {"file", "sub", u"select * from data", {"error: Not a regular file: sub"}},
      {"file",
       "notes.bin",
       u"select * from data",
       {"error: No class registered for file extension .bin"}},
      {"folder", "", u"select A from goods where B = '2'", {"pen"}},
      {"folder", ".", u"select count(*) from GOODS", {"3"}},
      // A query naming a file without its extension finds it (any case).
      {"folder", "sub", u"select good, qty from orders order by good", {"ink|1", "pen|3"}},
      {"folder", "..", u"select * from secret", {"error: Path outside the base folder: .."}},
      {"folder",
       fx.Root,
       u"select * from secret",
       {"error: Path outside the base folder: " + fx.Root}},
      {"folder", "lnk", u"select * from x", {"error: Path leads through a link: lnk"}},
      {"folder", "sublink", u"select * from orders", {"error: Path leads through a link: sublink"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share one EXPECT.
    SCOPED_TRACE(std::string(c.Type) + "(" + c.Param + ") " + U8(c.SQL));
    const String p = Utf8ToString(c.Param);
    std::unique_ptr<THtSQLAdapter> a;
    if (std::string(c.Type) == "file")
      a = std::make_unique<THtSQLFileAdapter>(p);
    else
      a = std::make_unique<THtSQLFolderAdapter>(p);
    EXPECT_EQ(Query(*a, c.SQL), c.Want);
  }
  // Links in the folder are no tables: nothing is read through them.
  THtSQLFolderAdapter base(u"");
  for (const char16_t* sql :
       {u"select * from link", u"select * from inner", u"select * from secret"}) {
    const Rows r = Query(base, sql);
    ASSERT_EQ(r.size(), 1u) << U8(sql);
    // rfind from position 0 tests only the start of the line: any error will do here, but rows
    // will not.
    EXPECT_EQ(r[0].rfind("error: ", 0), 0u) << U8(sql) << " " << r[0];
  }
  // A missing file is an error of its own.
  const Rows missing =
      Query(*std::make_unique<THtSQLFileAdapter>(u"none.csv"), u"select * from data");
  ASSERT_EQ(missing.size(), 1u);
  // Only the start of the message is compared; what follows the file name is left open.
  EXPECT_EQ(missing[0].rfind("error: Cannot open file \"none.csv\".", 0), 0u) << missing[0];
}

}  // namespace
