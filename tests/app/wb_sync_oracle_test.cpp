// The Wildberries synchronisation against a real Firebird database: every
// statement the methods send, its parameters written into it as literals, runs
// in isql-fb on an embedded database file with a small schema made here, and
// the database's answers (lookups, the numbers "returning" gives) go back to the
// methods. The tables then hold what the synchronisation should have made of
// the answers. Each statement runs in a transaction of its own (isql commits at
// the end), so commits and rollbacks are not judged here.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/wb_sync_fixture.h"
#include "core/base/date_parse.h"
#include "core/base/exception.h"
#include "core/base/str_utils.h"

namespace {

using namespace httest;
using ht::Variant;

// The shell looks the program up on the PATH, and its exit status alone gives the result; the
// output is thrown away.
bool HaveIsql() {
  return std::system("command -v isql-fb >/dev/null 2>&1") == 0;
}

// A database file in a directory of its own, driven by a new isql process for each script. No
// connection or transaction lives on between calls, so what one script commits is all that the
// next one sees. The name given to the constructor separates the directories and must differ
// between tests that could run side by side.
class TFirebird {
 public:
  explicit TFirebird(const std::string& Name) {
    Dir = TempDir() + "fb_" + Name + "/";
    std::filesystem::create_directories(Dir + "lock");
    Db = Dir + "sync.fdb";
    // The script itself names the database to create, so isql must be started without one, hence
    // the false.
    Script("create database '" + Db + "' user 'SYSDBA' default character set UTF8;\n", false);
  }
  // Runs a script on the database; an isql error raises its text.
  std::string Script(const std::string& Text, bool OnDb = true) {
    const std::string in = Dir + "in.sql", err = Dir + "err.txt";
    // "bail" stops the script at the first error, and "list" gives the one-field-per-line output
    // that Parse expects. The stream is a temporary that closes at the end of this statement, so
    // the file is complete before isql reads it.
    std::ofstream(in, std::ios::binary) << "set bail on;\nset list on;\n" << Text << "\ncommit;\n";
    int status = 0;
    // The lock directory is the one made in the constructor. Error text goes to a file of its own,
    // so it cannot mix with the rows in the output.
    const std::string out =
        RunCommand("FIREBIRD_LOCK=" + Dir + "lock isql-fb -q -ch UTF8 -user SYSDBA " +
                       (OnDb ? Db + " " : std::string()) + "-i " + in + " 2>" + err,
                   &status);
    const std::string e = ReadFile(err);
    // Either sign is enough for a failure: a non-zero exit status, or any text on the error
    // stream.
    if (status != 0 || !e.empty()) throw std::runtime_error(e.empty() ? "isql failed" : e);
    return out;
  }
  // The rows of a select: one line per row, the values joined with "|", null as
  // "<null>".
  std::vector<std::string> Rows(const std::string& Select) {
    // The closing semicolon is added here, so Select comes without one. Field names are dropped
    // and only the values are joined, for instance "Same|Коледино|7|1|1".
    std::vector<std::string> r;
    for (const auto& row : Parse(Script(Select + ";"))) {
      std::string l;
      for (size_t i = 0; i < row.size(); ++i) l += (i ? "|" : "") + row[i].second;
      r.push_back(l);
    }
    return r;
  }
  // isql's list output: records apart by blank lines, a field a line.
  static std::vector<std::vector<std::pair<std::string, std::string>>> Parse(
      const std::string& Out) {
    // There is always one open record at the back, which the field lines fill.
    std::vector<std::vector<std::pair<std::string, std::string>>> rows(1);
    std::istringstream in(Out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) {
        // A blank line closes a record only if it holds fields, so leading or repeated blank lines
        // make no empty rows.
        if (!rows.back().empty()) rows.emplace_back();
        continue;
      }
      // The name ends at the first space and the value starts after the padding, so a value may
      // contain spaces itself. A line without a space is a name with an empty value.
      const size_t sp = line.find(' ');
      std::string name = line.substr(0, sp), value;
      if (sp != std::string::npos) {
        const size_t v = line.find_first_not_of(' ', sp);
        if (v != std::string::npos) value = line.substr(v);
      }
      rows.back().emplace_back(name, value);
    }
    // The record still open at the end is dropped if nothing was put into it; output without rows
    // thus gives an empty list.
    if (rows.back().empty()) rows.pop_back();
    return rows;
  }
  // Dir ends with a slash, and file names are simply appended to it.
  std::string Dir, Db;
};

// A parameter as an SQL literal.
std::string Literal(const Variant& V) {
  // An empty variant and a null one both become the SQL null, ahead of the type check below.
  if (V.IsEmptyOrNull()) return "null";
  const std::string t = U8(app::SyncParamText(V));
  if (V.IsNumeric()) return t;
  // Everything that is not a number, dates included, becomes a quoted string, with each quote
  // inside it doubled: it's turns into 'it''s'.
  std::string r = "'";
  for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

// The statement with its markers :1, :2, ... replaced by the literals.
std::string Inline(const app::TSyncStatement& S) {
  const std::string sql = U8(S.SQL);
  std::string r;
  for (size_t i = 0; i < sql.size(); ++i) {
    // A colon counts as a marker only when a digit follows. Just the statement text is scanned and
    // not the literals put in, so the colons of a time such as 10:30:00 are left alone.
    if (sql[i] == ':' && i + 1 < sql.size() && isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      size_t j = i + 1;
      while (j < sql.size() && isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      // All the digits are read before the lookup, so :10 is the tenth parameter and not :1
      // followed by a 0. Markers count from 1 and Params from 0.
      const size_t n = std::stoul(sql.substr(i + 1, j - i - 1));
      // A marker without a matching parameter becomes null.
      r += n >= 1 && n <= S.Params.size() ? Literal(S.Params[n - 1]) : "null";
      // Steps back by one because the loop's own increment follows.
      i = j - 1;
    } else {
      r += sql[i];
    }
  }
  return r;
}

// Runs the recorder's statements on the database as they come.
void Connect(app::TSyncRecorder& Rec, TFirebird& Fb, std::vector<std::string>& Sent) {
  // The handler holds Fb and Sent by reference, so both must outlive the last statement that the
  // recorder passes on.
  Rec.Live = [&](const app::TSyncStatement& S, app::TSyncAnswer& Out) {
    const std::string stmt = Inline(S);
    // Noted before it runs, so a failing statement is in the list too.
    Sent.push_back(stmt);
    std::string out;
    try {
      out = Fb.Script(stmt + ";");
    } catch (const std::exception& e) {
      // The error goes two ways: to the calling method as a database error, and to the test as a
      // failure, so a method that catches it cannot hide it.
      Out.Raise = ht::Utf8ToString(e.what());
      ADD_FAILURE() << stmt << "\n" << e.what();
      return true;
    }
    // Inserts with "returning" are logged as "select" and go on from here, which is how the
    // numbers given by the database reach the methods.
    if (S.Op != u"select") return true;
    const auto rows = TFirebird::Parse(out);
    // Column names are taken from the first row; a result without rows leaves Columns empty.
    if (!rows.empty())
      for (const auto& [name, value] : rows[0]) Out.Columns.push_back(ht::Utf8ToString(name));
    // isql prints a timestamp with four decimals, and that form is what tells a date from other
    // text.
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{4})");
    for (const auto& row : rows) {
      std::vector<Variant> r;
      for (const auto& [name, value] : row) {
        // Everything comes back from isql as text. "<null>" becomes a null and a timestamp a date,
        // with the decimals cut off: 2024-03-10 15:00:00.0000 is read from its first 19
        // characters. Other values, numbers included, are passed on as strings.
        if (value == "<null>")
          r.push_back(Variant::Null());
        else if (std::regex_match(value, stamp))
          r.push_back(Variant::FromDate(ht::StrToDateTimeMask(ht::Utf8ToString(value.substr(0, 19)),
                                                              u"yyyy-mm-dd hh:nn:ss")));
        else
          r.push_back(V(value.c_str()));
      }
      Out.Rows.push_back(std::move(r));
    }
    return true;
  };
}

// The lengths matter, because Firebird rejects a string that is too long for its column: a product
// name has room for 200 characters and a sales region for 50. The numbers are generated "by
// default", which lets the tests insert rows with numbers of their own.
const char kSchema[] = R"(
create table seller_mp(seller_id integer, mp_id integer, api_key varchar(500), client_id varchar(50));
create table products(product_id integer generated by default as identity primary key,
  seller_id integer, name varchar(200), weight double precision, length double precision,
  width double precision, height double precision, image_url varchar(500));
create table sku(product_id integer, mp_id integer, sku varchar(30), barcode varchar(500),
  vendor_sku varchar(100));
create table mp_warehouses(wh_id integer generated by default as identity primary key,
  mp_id integer, mp_wh_id integer, name varchar(100), city varchar(100), address varchar(200),
  coordinates varchar(60));
create table product_stock(product_id integer not null, wh_id integer not null, available integer,
  to_client integer, from_client integer, primary key(product_id, wh_id));
create table stocks(stock_id integer generated by default as identity primary key,
  seller_id integer, stock_name varchar(100));
create table stock_mp(stock_id integer, mp_id integer, stock_mp_id integer, wh_id integer,
  stock_mp_name varchar(100));
create table supplies(supply_id integer generated by default as identity primary key,
  seller_id integer, mp_id integer, mp_supply_id varchar(30), sent timestamp, delivered timestamp);
create table supply_lots(lot_id integer generated by default as identity primary key,
  supply_id integer, product_id integer, volume integer, stock_id integer);
create table stock_remains(stock_id integer, seller_id integer, product_id integer, volume integer);
create table sales(seller_id integer, mp_id integer, sale_id varchar(50), product_id integer,
  wh_id integer, sale_date timestamp, order_date timestamp, cancel_date timestamp,
  seller_price double precision, cust_price double precision, region varchar(50), supply_id integer);
create table task_state(task_id integer not null, seller_id integer not null, last_run timestamp,
  last_success timestamp, last_error varchar(500), primary key(task_id, seller_id));
)";

struct SyncOracle : ::testing::Test {
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no database is made on a machine
    // without isql.
    if (!HaveIsql()) GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
};

TEST_F(SyncOracle, CatalogueAndStock) {
  TFirebird fb("catalogue");
  fb.Script(kSchema);
  // The starting rows cover the known cases: one product that matches its card, one whose image
  // differs, one warehouse with an office number and one with only a name, and a stock row whose
  // figures of 100 must be replaced.
  fb.Script(
      "insert into products(product_id, seller_id, name, image_url) values (7, 1, 'Same', "
      "'http://p/11.jpg');\n"
      "insert into products(product_id, seller_id, name, image_url) values (8, 1, 'Moved', "
      "'http://p/12.jpg');\n"
      "insert into sku values (7, 1, '11', '4600000000011', 'V11');\n"
      "insert into sku values (8, 1, '12', '4600000000012', 'V12');\n"
      "insert into mp_warehouses(wh_id, mp_id, mp_wh_id, name) values (50, 1, 2, 'Казань');\n"
      "insert into mp_warehouses(wh_id, mp_id, mp_wh_id, name) values (60, 1, null, 'Коледино');\n"
      "insert into product_stock values (7, 60, 100, 100, 100);\n");
  // Longer than the name column, so storing the product works only if the title is cut to 200
  // characters.
  const std::string title(230, 'x');
  SyncRun run(
      {Route(
           "POST", kWBPath,
           {JsonAnswer(WBPage({WBCard(11, "Same", {{"0", "4600000000011"}}, "http://p/11.jpg"),
                               WBCard(12, "Moved", {{"0", "4600000000012"}}, "http://p/12-new.jpg"),
                               WBCard(13, title, {{"S", "4600000000013"}, {"M", "4600000000014"}},
                                      "http://p/13.jpg", "0,5")},
                              "3"))}),
       Route("GET", "/api/v3/offices",
             {JsonAnswer(
                 "[{\"id\":1,\"name\":\"Подольск-1\",\"city\":\"Подольск\",\"address\":\"ул. 1\","
                 "\"longitude\":37.5,\"latitude\":55.25},"
                 "{\"id\":2,\"name\":\"Казань\",\"city\":\"Казань\",\"address\":\"ул. 2\","
                 "\"longitude\":49.1,\"latitude\":55.8}]")}),
       Route("GET", "/api/v3/warehouses",
             {JsonAnswer("[{\"name\":\"Склад А\",\"officeId\":2,\"id\":501},"
                         "{\"name\":\"Склад Б\",\"officeId\":9,\"id\":502}]")}),
       Route("GET", "/api/v1/supplier/stocks",
             {JsonAnswer(
                 "[{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":5,\"inWayToClient\":1,"
                 "\"inWayFromClient\":0},"
                 "{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":2,\"inWayToClient\":0,"
                 "\"inWayFromClient\":1},"
                 "{\"nmId\":12,\"warehouseName\":\"Новый\",\"quantity\":3,\"inWayToClient\":0,"
                 "\"inWayFromClient\":0}]")})});
  std::vector<std::string> sent;
  // Has to come before the first call, since from here on the recorder's statements are answered
  // by the database.
  Connect(run.Rec, fb, sent);
  run.Api->GetProducts();
  run.Api->GetWarehouses();
  run.Api->GetSellerStockList();
  // A second run of the seller's warehouses links nothing again.
  run.Api->GetSellerStockList();
  run.Api->GetProductsStock();
  // Only the image of "Moved" has changed. The new product has its title cut, and its weight,
  // given as "0,5" with a decimal comma, is stored as 0.5.
  EXPECT_EQ(fb.Rows("select name, weight, length, width, height, image_url from products order by "
                    "name"),
            (std::vector<std::string>{"Moved|<null>|<null>|<null>|<null>|http://p/12-new.jpg",
                                      "Same|<null>|<null>|<null>|<null>|http://p/11.jpg",
                                      std::string(200, 'x') +
                                          "|0.5000000000000000|10.00000000000000|20.00000000000000|"
                                          "5.000000000000000|http://p/13.jpg"}));
  // The barcodes of the two sizes are joined into one sku row.
  EXPECT_EQ(
      fb.Rows("select p.name, s.mp_id, s.sku, s.barcode, s.vendor_sku from sku s join products "
              "p on p.product_id=s.product_id where s.sku='13'"),
      (std::vector<std::string>{std::string(200, 'x') + "|1|13|4600000000013, 4600000000014|V13"}));
  // Казань was known by its office number and stays as it was, without the city from the answer.
  // The new office gets its coordinates with the longitude first. Новый comes from the stock
  // report, which gives no office number.
  EXPECT_EQ(
      fb.Rows("select mp_id, mp_wh_id, name, city, address, coordinates from mp_warehouses "
              "order by name"),
      (std::vector<std::string>{
          "1|2|Казань|<null>|<null>|<null>", "1|<null>|Коледино|<null>|<null>|<null>",
          "1|<null>|Новый|<null>|<null>|<null>", "1|1|Подольск-1|Подольск|ул. 1|37.5,55.25"}));
  // The left join keeps Склад Б in the result: its office 9 is not among the warehouses, so its
  // wh_id is null.
  EXPECT_EQ(fb.Rows("select s.seller_id, s.stock_name, m.mp_id, m.stock_mp_id, w.name, "
                    "m.stock_mp_name from stock_mp m join stocks s on s.stock_id=m.stock_id left "
                    "join mp_warehouses w on w.wh_id=m.wh_id order by m.stock_mp_id"),
            (std::vector<std::string>{"1|Склад А|1|501|Казань|Склад А",
                                      "1|Склад Б|1|502|<null>|Склад Б"}));
  // The two lines for article 11 in the same warehouse are added up, 5+2=7, 1+0=1 and 0+1=1, and
  // the sums replace the old 100s instead of being added to them.
  EXPECT_EQ(fb.Rows("select p.name, w.name, ps.available, ps.to_client, ps.from_client from "
                    "product_stock ps join products p on p.product_id=ps.product_id join "
                    "mp_warehouses w on w.wh_id=ps.wh_id order by p.product_id"),
            (std::vector<std::string>{"Same|Коледино|7|1|1", "Moved|Новый|3|0|0"}));
  EXPECT_FALSE(sent.empty());
}

TEST_F(SyncOracle, Journals) {
  TFirebird fb("journals");
  fb.Script(kSchema);
  // The starting rows set up the known cases: o1 already has a cancel date, s3 has no sale date
  // and another supply, supply 888 has no dates, and only task 5 has a last success.
  fb.Script(
      "insert into mp_warehouses(wh_id, mp_id, name) values (60, 1, 'Коледино');\n"
      "insert into stocks(stock_id, seller_id, stock_name) values (44, 1, 'Основной');\n"
      "insert into supplies(supply_id, seller_id, mp_id, mp_supply_id) values (90, 1, 1, '888');\n"
      "insert into sales(seller_id, mp_id, sale_id, cancel_date) values (1, 1, 'o1', "
      "'2024-01-01 00:00:00');\n"
      "insert into sales(seller_id, mp_id, sale_id, supply_id) values (1, 1, 's3', 5);\n"
      "insert into task_state(task_id, seller_id, last_success) values (5, 1, '2024-03-10 "
      "15:00:00');\n");
  auto sale = [](const std::string& Srid, const std::string& Type, const std::string& Income) {
    return "{\"date\":\"2024-03-11T09:15:00\",\"warehouseName\":\"Коледино\",\"regionName\":"
           "\"Москва\","
           "\"nmId\":11,\"incomeId\":" +
           Income + ",\"forPay\":850.5,\"finishedPrice\":999,\"srid\":" + JStr(Srid) +
           ",\"orderType\":" + JStr(Type) +
           ",\"barcode\":\"4600000000011\",\"subject\":\"Футболки\",\"supplierArticle\":\"A-11\"}";
  };
  auto order = [](const std::string& Srid, const std::string& Type, bool Cancel) {
    return "{\"date\":\"2024-03-10T08:00:00\",\"warehouseName\":\"Коледино\",\"regionName\":"
           "\"Тверь\","
           "\"nmId\":11,\"incomeId\":777,\"finishedPrice\":1200.25,\"srid\":" +
           JStr(Srid) + ",\"orderType\":" + JStr(Type) +
           ",\"barcode\":\"4600000000011\",\"subject\":\"Футболки\",\"supplierArticle\":\"A-11\","
           "\"isCancel\":" +
           (Cancel ? "true" : "false") + ",\"cancelDate\":\"2024-03-11T12:00:00\"}";
  };
  // The number is written unquoted, so "null" gives a JSON null.
  auto income = [](const std::string& Id, const std::string& Status) {
    return "{\"incomeId\":" + Id +
           ",\"date\":\"2024-03-05T00:00:00\",\"supplierArticle\":\"A-11\",\"barcode\":"
           "\"4600000000011\","
           "\"quantity\":5,\"warehouseName\":\"Коледино\",\"nmId\":11,\"status\":" +
           JStr(Status) + "}";
  };
  SyncRun run(
      {Route("GET", "/api/v1/supplier/orders",
             {JsonAnswer("[" + order("o1", "Клиентский", true) + "," +
                         order("o2", "Клиентский", false) + "," + order("o3", "Возврат", false) +
                         "]")}),
       Route("GET", "/api/v1/supplier/sales",
             {JsonAnswer("[" + sale("s1", "Клиентский", "777") + "," + sale("s2", "Возврат", "0") +
                         "," + sale("s3", "Клиентский", "888") + "]")}),
       Route("GET", "/api/v1/supplier/incomes",
             {JsonAnswer("[" + income("300", "Принято") + "," + income("301", "Не принято") + "," +
                         income("null", "Принято") + "]")})});
  std::vector<std::string> sent;
  Connect(run.Rec, fb, sent);
  // Here the inserts are real, so the runs build on each other: the orders come first and create
  // the product and supply 777, which the sales then find.
  run.Api->GetOrders(4);
  run.Api->GetSales(5);
  run.Api->GetIncomes(2);
  const auto reqs = run.Fake.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].Path, "/api/v1/supplier/orders?dateFrom=2023-01-01");
  // Task 5 last succeeded on 2024-03-10, so the sales are asked for from the day before; the other
  // two tasks have no row and use the fixed first date.
  EXPECT_EQ(reqs[1].Path, "/api/v1/supplier/sales?dateFrom=2024-03-09");
  EXPECT_EQ(reqs[2].Path, "/api/v1/supplier/incomes?dateFrom=2023-01-01");

  // All three journals name article 11, yet there is a single product. It has a name because an
  // order created it; an income would have left the name empty.
  EXPECT_EQ(fb.Rows("select p.seller_id, p.name, s.mp_id, s.sku, s.barcode, s.vendor_sku from "
                    "products p join sku s on s.product_id=p.product_id"),
            (std::vector<std::string>{"1|Футболки|1|11|4600000000011|A-11"}));
  // Supply 0 comes from s2, which adds its supply although it leaves no sales row. Supplies
  // brought in by orders and sales get today's date and supply 300 the date of its income, while
  // the known 888 keeps its nulls.
  EXPECT_EQ(fb.Rows("select mp_supply_id, sent, delivered from supplies order by mp_supply_id"),
            (std::vector<std::string>{"0|2024-03-12 00:00:00.0000|2024-03-12 00:00:00.0000",
                                      "300|2024-03-05 00:00:00.0000|2024-03-05 00:00:00.0000",
                                      "777|2024-03-12 00:00:00.0000|2024-03-12 00:00:00.0000",
                                      "888|<null>|<null>"}));
  // o1 keeps its old cancel date, and o3 and s2 are missing because of their order type. s3 gains
  // a date, a seller price and supply 888, but its product, customer price and region stay empty,
  // since the update does not touch them.
  EXPECT_EQ(
      fb.Rows("select s.sale_id, p.name, w.name, s.sale_date, s.order_date, s.cancel_date, "
              "s.seller_price, s.cust_price, s.region, u.mp_supply_id from sales s left join "
              "products p on p.product_id=s.product_id left join mp_warehouses w on "
              "w.wh_id=s.wh_id left join supplies u on u.supply_id=s.supply_id order by s.sale_id"),
      (std::vector<std::string>{
          "o1|<null>|<null>|<null>|<null>|2024-01-01 00:00:00.0000|<null>|<null>|<null>|<null>",
          "o2|Футболки|Коледино|<null>|2024-03-10 08:00:00.0000|<null>|<null>|1200.250000000000|"
          "Тверь|777",
          "s1|Футболки|Коледино|2024-03-11 09:15:00.0000|<null>|<null>|850.5000000000000|"
          "999.0000000000000|Москва|777",
          "s3|<null>|<null>|2024-03-11 09:15:00.0000|<null>|<null>|850.5000000000000|<null>|<null>|"
          "888"}));
  // stock_remains is empty, so both lookups by product fail and the lot goes to the seller's only
  // stock, 44. Incomes 301 and null leave no lot.
  EXPECT_EQ(fb.Rows("select u.mp_supply_id, p.name, l.volume, l.stock_id from supply_lots l join "
                    "supplies u on u.supply_id=l.supply_id join products p on "
                    "p.product_id=l.product_id"),
            (std::vector<std::string>{"300|Футболки|5|44"}));
  // The row of task 5 is updated in place and that of task 4 is new. The incomes ran as task 2 and
  // have no row.
  EXPECT_EQ(
      fb.Rows("select task_id, seller_id, last_run, last_success, last_error from task_state "
              "order by task_id"),
      (std::vector<std::string>{"4|1|2024-03-12 10:30:00.0000|2024-03-12 10:30:00.0000|<null>",
                                "5|1|2024-03-12 10:30:00.0000|2024-03-12 10:30:00.0000|<null>"}));
}

}  // namespace
