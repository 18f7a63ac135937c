// A report whose report objects query the report's variable through "object" and a
// CSV file through "file", judged by sqlite3: the same queries over the same CSV
// (read by sqlite3's own ".import --csv") give the rows of the packets, and the
// rendered page shows them. Run in-process and through "htcli report".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/datapackets/datapacket.h"
#include "reports/document/report_document.h"
#include "reports/document/report_sql_adapters.h"
#include "test_util.h"

namespace {

using namespace ht;
using httest::RunCommand;
using httest::U8;
namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// sqlite3's answer to SQL over the CSV imported as the table "data" (columns A, B, C
// as the CSV source names them), one "v|v|v" line per row.
std::vector<std::string> Sqlite(const std::string& Csv, const std::string& SQL) {
  const std::string script = httest::TempDir() + "sqlite_script.sql";
  std::ofstream(script) << "create table data(A text, B integer, C real);\n"
                        << ".import --csv " << Csv << " data\n"
                        << SQL << ";\n";
  int status = 0;
  const std::string out =
      RunCommand("sqlite3 -batch -noheader -separator '|' :memory: < " + Quote(script), &status);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The rows of a packet (its ROWDATA) in FIELD order, read by the fields' names as
// the report's readers read them.
std::vector<std::string> PacketRows(const THtXMLNode& P) {
  std::vector<String> fields;
  if (const THtXMLNode* f = P.NodebyName(u"METADATA/FIELDS"))
    for (int32_t i = 0; i < f->Count(); ++i)
      fields.push_back(static_cast<const THtXMLNode*>(f->GetNode(i))->GetAttribute(u"name"));
  std::vector<std::string> out;
  const THtXMLNode* rows = P.NodebyName(u"ROWDATA");
  for (int32_t i = 0; rows && i < rows->Count(); ++i) {
    const auto* r = static_cast<const THtXMLNode*>(rows->GetNode(i));
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k)
      line += (k ? "|" : "") + U8(DatapacketRowAttr(r, fields[k]));
    out.push_back(line);
  }
  return out;
}

// Equal rows, numbers compared as numbers (sqlite writes 5.0 where a packet has 5).
void ExpectSameRows(const std::vector<std::string>& Got, const std::vector<std::string>& Want) {
  ASSERT_EQ(Got.size(), Want.size());
  for (size_t i = 0; i < Got.size(); ++i) {
    std::vector<std::string> g, w;
    std::istringstream gs(Got[i]), ws(Want[i]);
    for (std::string c; std::getline(gs, c, '|');) g.push_back(c);
    for (std::string c; std::getline(ws, c, '|');) w.push_back(c);
    ASSERT_EQ(g.size(), w.size()) << Got[i] << " / " << Want[i];
    for (size_t k = 0; k < g.size(); ++k) {
      char* ge = nullptr;
      char* we = nullptr;
      const double gv = std::strtod(g[k].c_str(), &ge);
      const double wv = std::strtod(w[k].c_str(), &we);
      if (!g[k].empty() && !w[k].empty() && *ge == 0 && *we == 0)
        EXPECT_NEAR(gv, wv, 1e-9) << Got[i] << " / " << Want[i];
      else
        EXPECT_EQ(g[k], w[k]) << Got[i] << " / " << Want[i];
    }
  }
}

const char* const kBySku =
    "select A, sum(B) as qty, sum(B * C) as amount, count(*) as n from data where C > 1 group by "
    "A order by A";
const char* const kTotals = "select count(*), sum(B), sum(B * C) from data";
const char* const kItems =
    "select count(*) as n, sum(qty) as qty, sum(qty * price) as amount from items";

// The report: totals of the variable's items through "object", rows of the CSV
// through "file".
std::string Template(const std::string& CsvName) {
  return std::string("<report-objects>") + "<object name=\"tot\" type=\"object\" sql=\"" + kItems +
         "\"/>" + "<object name=\"sku\" type=\"file(" + CsvName + ")\" sql=\"" + kBySku +
         "\"/></report-objects>" +
         "<p>{{tot.n}}</p><table>{{#sku}}<tr><td>{{A}}</td><td>{{n}}</td></tr>{{/sku}}"
         "</table>";
}

struct TFixture {
  std::string Base = httest::TempDir() + "sqlreport/";
  std::string Csv = Base + "orders/sql_orders.csv";
  TFixture() {
    fs::remove_all(Base);
    fs::create_directories(Base + "orders");
    fs::copy_file(httest::DataPath("sql_orders.csv"), Csv);
  }
};

// The CSV rows as the report's variable: <items><item sku qty price/>...</items>.
std::string ItemsXml(const std::string& Csv) {
  std::string xml = "<items>";
  for (const std::string& line : Sqlite(Csv, "select A, B, C from data")) {
    std::istringstream in(line);
    std::string sku, qty, price;
    std::getline(in, sku, '|');
    std::getline(in, qty, '|');
    std::getline(in, price, '|');
    std::string esc;
    for (char c : sku)
      esc += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    xml += "<item sku=\"" + esc + "\" qty=\"" + qty + "\" price=\"" + price + "\"/>";
  }
  return xml + "</items>";
}

TEST(ReportSQLOracle, ObjectAndFileTotalsMatchSqlite) {
  TFixture fx;
  THtDirectoryAdapter::SetBaseFolder(Utf8ToString(fx.Base));
  const std::vector<std::string> bySku = Sqlite(fx.Csv, kBySku);
  ASSERT_GE(bySku.size(), 3u);
  // The file adapter's packet is sqlite's answer.
  THtSQLFileAdapter file(u"orders/sql_orders.csv");
  ExpectSameRows(PacketRows(*file.GetXML(Utf8ToString(kBySku), {})), bySku);
  ExpectSameRows(PacketRows(*file.GetXML(Utf8ToString(kTotals), {})), Sqlite(fx.Csv, kTotals));
  {
    // Unaliased columns ("COUNT(*)", "SUM(B * C)") are no XML names: the packet
    // written out is well-formed XML (xmllint), and read back its rows give the
    // same values.
    const std::string xml = U8(file.GetXML(Utf8ToString(kTotals), {})->Code());
    int status = 0;
    const std::string lint =
        RunCommand("xmllint --noout " + Quote(httest::TempFile("totals_packet.xml", xml)) + " 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << lint << "\n" << xml;
    ExpectSameRows(PacketRows(*THtXMLNode::Create(Utf8ToString(xml))), Sqlite(fx.Csv, kTotals));
  }
  // The folder adapter finds the file by its name without extension.
  THtSQLFolderAdapter folder(u"orders");
  std::string folderSql = kBySku;
  folderSql.replace(folderSql.find("from data"), 9, "from SQL_ORDERS");
  ExpectSameRows(PacketRows(*folder.GetXML(Utf8ToString(folderSql), {})), bySku);

  // The report: the variable's items summed through "object", the CSV through "file".
  auto doc = THtReportDocument::CreatefromString(Utf8ToString(Template("orders/sql_orders.csv")));
  doc->RegisterVariable(u"items", THtXMLNode::Create(Utf8ToString(ItemsXml(fx.Csv))));
  const std::string html = U8(doc->Render());
  THtXMLNode* tot = doc->FindVariable(u"tot");
  ASSERT_NE(tot, nullptr) << html;
  ExpectSameRows(PacketRows(*tot), Sqlite(fx.Csv, kTotals));
  THtXMLNode* sku = doc->FindVariable(u"sku");
  ASSERT_NE(sku, nullptr) << html;
  ExpectSameRows(PacketRows(*sku), bySku);
  // The page shows them: the item count, then one table row per product.
  std::string want = "<p>" + Sqlite(fx.Csv, "select count(*) from data")[0] + "</p><table>";
  for (const std::string& row :
       Sqlite(fx.Csv, "select A, count(*) from data where C > 1 group by A order by A")) {
    const size_t bar = row.find('|');
    want += "<tr><td>" + row.substr(0, bar) + "</td><td>" + row.substr(bar + 1) + "</td></tr>";
  }
  want += "</table>";
  EXPECT_EQ(html, want);
  THtDirectoryAdapter::SetBaseFolder(u"");

  // The same through "htcli report": the template's folder is the base.
  const std::string tpl = fx.Base + "report.html";
  std::ofstream(tpl) << Template("orders/sql_orders.csv");
  const std::string items = fx.Base + "items.xml";
  std::ofstream(items) << ItemsXml(fx.Csv);
  int status = 0;
  EXPECT_EQ(
      RunCommand(httest::Htcli("report " + Quote(tpl) + " --var items=" + Quote(items)), &status),
      want);
  EXPECT_EQ(status, 0);
  // A template cannot read outside its base.
  std::ofstream(fx.Base + "escape.html")
      << "<report-objects><object name=\"x\" type=\"file(../sqlreport/orders/sql_orders.csv)\" "
         "sql=\"select count(*) from data\"/></report-objects>{{x.COUNT}}";
  const std::string err =
      RunCommand(httest::Htcli("report " + Quote(fx.Base + "escape.html") + " --base " +
                               Quote(fx.Base + "orders") + " 2>&1"),
                 &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(err.find("Path outside the base folder: ../sqlreport/orders/sql_orders.csv"),
            std::string::npos)
      << err;
}

}  // namespace
