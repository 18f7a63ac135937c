// The journal synchronisation (sales, incomes, orders) over the fake marketplace
// and the recording database: the date asked from, each method's statements and
// parameters, the task state and what a failure leaves.
#include <gtest/gtest.h>

#include "app/wb_sync_fixture.h"
#include "core/base/exception.h"

namespace {

using namespace httest;
using ht::Variant;

// These texts are compared character for character with what the methods send, through E and
// ExpectLines, and the same constants are the keys under which the tests register canned answers
// and failures. Odd spacing, such as the two spaces before "values" in the text below, is
// therefore part of the expectation and has to stay.
const char kLastSuccess[] = "select last_success from task_state where task_id=:1 and seller_id=:2";
const char kStoreTaskState[] =
    "update or insert into task_state(task_id, seller_id, last_run, last_success, last_error)  "
    "values(:1, :2, :3, :4, :5) matching(task_id, seller_id)";
const char kFindSupply[] =
    "select supply_id from supplies where seller_id=:1 and mp_id=1 and mp_supply_id=:2";
// The "returning" clause makes this insert a "select" in the log, while inserts without it are
// logged as "exec". With no answer registered, the recorder hands out numbers from 101 upwards,
// which the expected parameters below rely on.
const char kInsertSupply[] =
    "insert into supplies(seller_id, mp_id, mp_supply_id, sent, delivered) values(:1, 1, :2, :3, "
    ":4) returning supply_id";
const char kFindWarehouse[] = "select wh_id from mp_warehouses where mp_id=1 and name=:1";
// Incomes look a product up with this text. Sales and orders use the next one, whose join has no
// marketplace condition.
const char kFindProductMp[] =
    "select p.product_id from products p join sku s on s.product_id=p.product_id and s.mp_id=1  "
    "where seller_id=:1 and sku=:2";
const char kFindProductAny[] =
    "select p.product_id from products p join sku s on s.product_id=p.product_id where "
    "seller_id=:1 and sku=:2";
const char kInsertNamedProduct[] =
    "insert into products(seller_id, name) values (:1, :2) returning product_id";
const char kInsertSku[] =
    "insert into sku(product_id, mp_id, sku, barcode, vendor_sku) values(:1, :2, :3, :4, :5)";
// The date and the supply come back along with the key because they decide whether a known sale is
// updated or left alone.
const char kFindSale[] =
    "select sale_id, sale_date, supply_id from sales where seller_id=:1 and mp_id=1 and sale_id=:2";
const char kInsertSale[] =
    "insert into sales(seller_id, mp_id, sale_id, product_id, wh_id, sale_date, seller_price, "
    "cust_price, region, supply_id) values(:1, 1, :2, :3, :4, :5, :6 ,:7, :8, :9)";
const char kUpdateSale[] =
    "update sales set sale_date=:1, seller_price=:2, supply_id=:3 where seller_id=:4 and mp_id=1 "
    "and sale_id=:5";
const char kFindLot[] = "select lot_id from supply_lots where supply_id=:1 and product_id=:2";
// The stock of a new lot is looked for in three steps: one holding a volume of the product, then
// one that lists the product at all, then any stock of the seller. A step runs when the one before
// it found no row.
const char kStockWithVolume[] =
    "select sr.stock_id from stock_remains sr join stocks s on s.stock_id=sr.stock_id where "
    "s.seller_id=:1 and product_id=:2 and volume > 0";
const char kStockOfProduct[] =
    "select sr.stock_id from stock_remains sr join stocks s on s.stock_id=sr.stock_id where "
    "sr.seller_id=:1 and product_id=:2";
const char kSellerStock[] = "select stock_id from stocks where seller_id=:1";
const char kInsertLot[] =
    "insert into supply_lots(supply_id, product_id, volume, stock_id) values (:1, :2, :3, :4)";
// The null condition keeps the first cancellation date: for an order already cancelled the
// statement matches no row.
const char kCancelOrder[] =
    "update sales set cancel_date=:1 where seller_id=:2 and mp_id=1 and sale_id=:3 and "
    "cancel_date is null";
const char kFindOrder[] = "select sale_id from sales where seller_id=:1 and mp_id=1 and sale_id=:2";
// An order goes into the same table as a sale, but fills order_date and leaves sale_date and
// seller_price empty. A sale with the same srid then finds the row without a sale date and
// completes it through kUpdateSale.
const char kInsertOrder[] =
    "insert into sales(seller_id, mp_id, sale_id, product_id, wh_id, order_date, cust_price, "
    "region, supply_id) values(:1, 1, :2, :3, :4, :5, :6 ,:7, :8)";

// The fixture's fixed clock as parameter text: the full moment goes into the task state, midnight
// of the same day into the supplies that a sale brings in.
const char kStart[] = "2024-03-12 10:30:00";
const char kToday[] = "2024-03-12 00:00:00";

ht::String U(const char* S) {
  return ht::Utf8ToString(S);
}

// Income goes into the JSON unquoted, so it has to be a valid JSON value such as 777, while the
// srid and order type are quoted by JStr. The region is 60 characters long on purpose, to show
// that it is cut to 50 before it is stored.
std::string Sale(const std::string& Srid, const std::string& OrderType, const std::string& Income,
                 int NmId = 11) {
  return "{\"date\":\"2024-03-11T09:15:00\",\"warehouseName\":\"Коледино\",\"regionName\":" +
         JStr(std::string(60, 'r')) + ",\"nmId\":" + std::to_string(NmId) +
         ",\"incomeId\":" + Income +
         ",\"forPay\":850.5,\"finishedPrice\":999,\"srid\":" + JStr(Srid) +
         ",\"orderType\":" + JStr(OrderType) +
         ",\"barcode\":\"4600000000011\",\"subject\":\"Футболки\",\"supplierArticle\":\"A-11\"}";
}

// The items must be rendered JSON already. An empty list gives "[]".
std::string Array(const std::vector<std::string>& Items) {
  std::string s = "[";
  for (size_t i = 0; i < Items.size(); ++i) s += (i ? "," : "") + Items[i];
  return s + "]";
}

// The recorder keeps no rows, so an insert is not seen by a later select: s2 has the same article
// 11 as s1, yet its product is inserted again. The numbers run on accordingly, supply 101 and
// product 102 for s1, supply 103 and product 104 for s2.
TEST(WBSyncJournal, GetSalesStoresClientSalesAndTheTaskState) {
  SyncRun run({Route("GET", "/api/v1/supplier/sales",
                     {JsonAnswer(Array({Sale("s1", "Клиентский", "777"), Sale("s2", "Возврат", "0"),
                                        Sale("s3", "Клиентский", "888")}))})});
  run.Rec.Answer(U(kFindWarehouse), {V("Коледино")}, {u"wh_id"}, {{V("7")}});
  // Only supply 888 is known. The lookups for 777 and 0 have no answer and lead to an insert.
  run.Rec.Answer(U(kFindSupply), {Variant(1), V("888")}, {u"supply_id"}, {{Variant(9)}});
  // The row has no sale date and names supply 5, while the lookup of 888 gives 9, so the update
  // has to carry 9.
  run.Rec.Answer(U(kFindSale), {Variant(1), V("s3")}, {u"sale_id", u"sale_date", u"supply_id"},
                 {{V("s3"), Variant::Null(), Variant(5)}});
  run.Api->GetSales(5);
  const std::string region(50, 'r');
  // The order matters as much as the text. Supplies, products and updates of known sales are
  // committed on the working query as they come, while new sales wait on the update query and are
  // committed once, together with the task state.
  ExpectLines(
      run.Lines(),
      {E("read", "select", kLastSuccess, {"5", "1"}),
       // s1: a new supply, a new product, a sales row.
       E("work", "select", kFindSupply, {"1", "777"}),
       E("work", "select", kInsertSupply, {"1", "777", kToday, kToday}), E("work", "commit"),
       E("work", "select", kFindSale, {"1", "s1"}),
       E("work", "select", kFindProductAny, {"1", "11"}),
       E("work", "select", kInsertNamedProduct, {"1", "Футболки"}),
       E("work", "exec", kInsertSku, {"102", "1", "11", "4600000000011", "A-11"}),
       E("work", "commit"), E("read", "select", kFindWarehouse, {"Коледино"}),
       E("update", "exec", kInsertSale,
         {"1", "s1", "102", "7", "2024-03-11 09:15:00", "850.5", "999", region, "101"}),
       // s2: another order type adds its supply and product, no sales row.
       E("work", "select", kFindSupply, {"1", "0"}),
       E("work", "select", kInsertSupply, {"1", "0", kToday, kToday}), E("work", "commit"),
       E("work", "select", kFindSale, {"1", "s2"}),
       E("work", "select", kFindProductAny, {"1", "11"}),
       E("work", "select", kInsertNamedProduct, {"1", "Футболки"}),
       E("work", "exec", kInsertSku, {"104", "1", "11", "4600000000011", "A-11"}),
       E("work", "commit"), E("read", "select", kFindWarehouse, {"Коледино"}),
       // s3: known without a sale date: the date, price and supply are updated.
       E("work", "select", kFindSupply, {"1", "888"}), E("work", "select", kFindSale, {"1", "s3"}),
       E("work", "exec", kUpdateSale, {"2024-03-11 09:15:00", "850.5", "9", "1", "s3"}),
       E("work", "commit"),
       E("update", "exec", kStoreTaskState, {"5", "1", kStart, kStart, "null"}),
       E("update", "commit")});
  const auto reqs = run.Fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Method, "GET");
  // No answer is registered for the last success, so the request falls back to the fixed first
  // date.
  EXPECT_EQ(reqs[0].Path, "/api/v1/supplier/sales?dateFrom=2023-01-01");
  EXPECT_EQ(reqs[0].Header("Authorization"), "wb-key");
}

TEST(WBSyncJournal, AKnownSaleWithItsDateAndSupplyChangesNothing) {
  SyncRun run({Route("GET", "/api/v1/supplier/sales",
                     {JsonAnswer(Array({Sale("s3", "Клиентский", "888")}))})});
  run.Rec.Answer(U(kFindSupply), {Variant(1), V("888")}, {u"supply_id"}, {{Variant(9)}});
  // The date is set and supply 9 is the one that the lookup of 888 returns, so nothing differs
  // from the incoming sale.
  run.Rec.Answer(U(kFindSale), {Variant(1), V("s3")}, {u"sale_id", u"sale_date", u"supply_id"},
                 {{V("s3"), Variant::FromDate(45000), Variant(9)}});
  run.Api->GetSales(5);
  for (const auto& s : run.Rec.Log) EXPECT_NE(U8(s.SQL), kUpdateSale);
}

// The request starts one day before the day of the last success, with the time dropped: 2024-03-10
// 15:00 asks from 2024-03-09, and 2024-03-01 from 2024-02-29, across the month end of a leap year.
// No row, a null, and a value of less than one whole day all give the fixed first date.
TEST(WBSyncJournal, TheDateAskedFromFollowsTheLastSuccess) {
  struct Case {
    Variant Last;  // empty: no task_state row
    const char* Path;
  };
  const Case cases[] = {
      {Variant(), "/api/v1/supplier/orders?dateFrom=2023-01-01"},
      {Variant::Null(), "/api/v1/supplier/orders?dateFrom=2023-01-01"},
      {Variant::FromDate(0.5), "/api/v1/supplier/orders?dateFrom=2023-01-01"},
      {Variant::FromDate(ht::EncodeDateTime(2024, 3, 10, 15, 0, 0, 0)),
       "/api/v1/supplier/orders?dateFrom=2024-03-09"},
      {Variant::FromDate(ht::EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)),
       "/api/v1/supplier/orders?dateFrom=2024-02-29"},
  };
  for (const Case& c : cases) {
    // A new run for each case keeps the log and the request list free of the earlier cases, so
    // exactly one request can be demanded.
    SyncRun run({Route("GET", "/api/v1/supplier/orders", {JsonAnswer("[]")})});
    // Empty and null are different here: the null case does register a row, whose value is null.
    if (!c.Last.IsEmpty()) run.Rec.Answer(U(kLastSuccess), {u"last_success"}, {{c.Last}});
    run.Api->GetOrders(3);
    const auto reqs = run.Fake.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Path, c.Path);
    // An answer without any orders still counts as a success and moves last_success on.
    ExpectLines(run.Lines(),
                {E("read", "select", kLastSuccess, {"3", "1"}),
                 E("update", "exec", kStoreTaskState, {"3", "1", kStart, kStart, "null"}),
                 E("update", "commit")});
  }
}

TEST(WBSyncJournal, ErrorAnswersRaiseTheirRawContentAndStoreNothing) {
  for (const char* answer : {"{\"status\":500,\"body\":\"<html>down</html>\"}",
                             "{\"status\":401,\"json\":{\"detail\":\"bad key\"}}"}) {
    SyncRun run({Route("GET", "/api/v1/supplier/sales", {answer})});
    try {
      run.Api->GetSales(1);
      // This records the failure without leaving the test, so the second answer is tried as well.
      ADD_FAILURE() << answer;
    } catch (const ht::Exception& e) {
      // The expected text is chosen by looking for "500" in the scenario answer. The JSON message
      // has a space after the colon that the scenario text lacks.
      EXPECT_EQ(U8(e.Message()), std::string(answer).find("500") != std::string::npos
                                     ? "<html>down</html>"
                                     : "{\"detail\": \"bad key\"}");
    }
    // The log stops after the first read. With the task state untouched, the next run asks from
    // the same date again.
    ExpectLines(run.Lines(), {E("read", "select", kLastSuccess, {"1", "1"})});
  }
}

TEST(WBSyncJournal, AFailingRowRollsBackTheUpdateQueryAndRaises) {
  SyncRun run({Route(
      "GET", "/api/v1/supplier/sales",
      {JsonAnswer(Array({Sale("s1", "Клиентский", "777"), Sale("s2", "Клиентский", "778")}))})});
  // The failure is registered without parameters, and the insert of s1, the first sale, already
  // meets it.
  run.Rec.Fail(U(kInsertSale), {}, u"violation of PRIMARY or UNIQUE KEY");
  try {
    run.Api->GetSales(5);
    FAIL() << "no exception";
  } catch (const ht::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "violation of PRIMARY or UNIQUE KEY");
  }
  const auto lines = run.Lines();
  ASSERT_GE(lines.size(), 2u);
  // The supply and product of the row were committed on the working query
  // before the sale failed; the update query is rolled back, no task state.
  EXPECT_EQ(lines[3], E("work", "commit"));
  EXPECT_EQ(lines[8], E("work", "commit"));
  EXPECT_EQ(lines.back(), E("update", "rollback"));
  // Only the beginning of the record is compared, since the parameters follow the statement text.
  EXPECT_EQ(lines[lines.size() - 2].rfind("update exec " + std::string(kInsertSale), 0), 0u);
  for (const auto& s : run.Rec.Log) EXPECT_NE(U8(s.SQL), kStoreTaskState);
}

// An empty IncomeId leaves the field out altogether, while "null" writes a JSON null; the test
// below needs both forms.
std::string Income(const std::string& IncomeId, const std::string& Status, int Quantity = 5) {
  std::string s = "{";
  if (!IncomeId.empty()) s += "\"incomeId\":" + IncomeId + ",";
  return s +
         "\"date\":\"2024-03-05T00:00:00\",\"supplierArticle\":\"A-11\",\"barcode\":"
         "\"4600000000011\"," +
         "\"quantity\":" + std::to_string(Quantity) +
         ",\"warehouseName\":\"Коледино\",\"nmId\":11," + "\"status\":" + JStr(Status) + "}";
}

// The first three incomes leave no trace in the log: one has no number, one a null number, one
// another status. Income 300 takes the whole path to a new lot, and 302 stops at the lot lookup.
TEST(WBSyncJournal, GetIncomesStoresAcceptedLotsOnly) {
  SyncRun run({Route("GET", "/api/v1/supplier/incomes",
                     {JsonAnswer(Array({Income("", "Принято"), Income("null", "Принято"),
                                        Income("301", "Не принято"), Income("300", "Принято"),
                                        Income("302", "Принято")}))})});
  // Two stocks are offered and the lot must get the first, 44.
  run.Rec.Answer(U(kSellerStock), {Variant(1)}, {u"stock_id"}, {{Variant(44)}, {Variant(45)}});
  // 302: its lot is there already.
  run.Rec.Answer(U(kFindSupply), {Variant(1), V("302")}, {u"supply_id"}, {{Variant(60)}});
  run.Rec.Answer(U(kFindProductMp), {Variant(1), V("11")}, {u"product_id"}, {});
  // 103 is the product number given out for income 302, after supply 101 and product 102 for
  // income 300. Another insert with "returning" ahead of it would shift the number, and this
  // answer would no longer fit.
  run.Rec.Answer(U(kFindLot), {Variant(60), Variant(103)}, {u"lot_id"}, {{Variant(1)}});
  run.Api->GetIncomes(2);
  const char kDay[] = "2024-03-05 00:00:00";
  // Each new lot is committed at once on the update query. The product name is empty because an
  // income carries no subject, and the list ends without a task state statement.
  ExpectLines(run.Lines(),
              {E("read", "select", kLastSuccess, {"2", "1"}),
               E("work", "select", kFindSupply, {"1", "300"}),
               E("work", "select", kInsertSupply, {"1", "300", kDay, kDay}),
               E("work", "commit"),
               E("work", "select", kFindProductMp, {"1", "11"}),
               E("work", "select", kInsertNamedProduct, {"1", ""}),
               E("work", "exec", kInsertSku, {"102", "1", "11", "4600000000011", "A-11"}),
               E("work", "commit"),
               E("work", "select", kFindLot, {"101", "102"}),
               E("update", "select", kStockWithVolume, {"1", "102"}),
               E("update", "select", kStockOfProduct, {"1", "102"}),
               E("update", "select", kSellerStock, {"1"}),
               E("update", "exec", kInsertLot, {"101", "102", "5", "44"}),
               E("update", "commit"),
               E("work", "select", kFindSupply, {"1", "302"}),
               E("work", "select", kFindProductMp, {"1", "11"}),
               E("work", "select", kInsertNamedProduct, {"1", ""}),
               E("work", "exec", kInsertSku, {"103", "1", "11", "4600000000011", "A-11"}),
               E("work", "commit"),
               E("work", "select", kFindLot, {"60", "103"})});
  EXPECT_EQ(run.Fake.Requests().at(0).Path, "/api/v1/supplier/incomes?dateFrom=2023-01-01");
}

// The cancel date is present even when Cancel is false, so a method has to go by isCancel and not
// by the date.
std::string Order(const std::string& Srid, const std::string& OrderType, bool Cancel,
                  const std::string& Income = "777") {
  return "{\"date\":\"2024-03-10T08:00:00\",\"warehouseName\":\"Коледино\",\"regionName\":"
         "\"Москва\","
         "\"nmId\":11,\"incomeId\":" +
         Income + ",\"finishedPrice\":1200.25,\"srid\":" + JStr(Srid) +
         ",\"orderType\":" + JStr(OrderType) +
         ",\"barcode\":\"4600000000011\",\"subject\":\"Футболки\"," +
         "\"supplierArticle\":\"A-11\",\"isCancel\":" + (Cancel ? "true" : "false") +
         ",\"cancelDate\":\"2024-03-11T12:00:00\"}";
}

// One order for each branch: o1 is only cancelled, without any lookup; o2 is inserted; o3 is known
// and ends after its lookup; o4 has another type, so its product, warehouse and supply are looked
// up but no row is added. The warehouse has no answer, which is why o2 is stored with a null
// wh_id.
TEST(WBSyncJournal, GetOrdersCancelsAndAddsNewClientOrders) {
  SyncRun run({Route(
      "GET", "/api/v1/supplier/orders",
      {JsonAnswer(Array({Order("o1", "Клиентский", true), Order("o2", "Клиентский", false),
                         Order("o3", "Клиентский", false), Order("o4", "Возврат", false)}))})});
  run.Rec.Answer(U(kFindOrder), {Variant(1), V("o3")}, {u"sale_id"}, {{V("o3")}});
  run.Rec.Answer(U(kFindProductAny), {Variant(1), V("11")}, {u"product_id"}, {{Variant(55)}});
  run.Rec.Answer(U(kFindSupply), {Variant(1), V("777")}, {u"supply_id"}, {{Variant(9)}});
  run.Api->GetOrders(4);
  ExpectLines(
      run.Lines(),
      {E("read", "select", kLastSuccess, {"4", "1"}),
       E("work", "exec", kCancelOrder, {"2024-03-11 12:00:00", "1", "o1"}), E("work", "commit"),
       E("work", "select", kFindOrder, {"1", "o2"}),
       E("work", "select", kFindProductAny, {"1", "11"}),
       E("read", "select", kFindWarehouse, {"Коледино"}),
       E("work", "select", kFindSupply, {"1", "777"}),
       E("update", "exec", kInsertOrder,
         {"1", "o2", "55", "null", "2024-03-10 08:00:00", "1200.25", "Москва", "9"}),
       E("work", "select", kFindOrder, {"1", "o3"}), E("work", "select", kFindOrder, {"1", "o4"}),
       E("work", "select", kFindProductAny, {"1", "11"}),
       E("read", "select", kFindWarehouse, {"Коледино"}),
       E("work", "select", kFindSupply, {"1", "777"}),
       E("update", "exec", kStoreTaskState, {"4", "1", kStart, kStart, "null"}),
       E("update", "commit")});
  EXPECT_EQ(run.Fake.Requests().at(0).Path, "/api/v1/supplier/orders?dateFrom=2023-01-01");
}

}  // namespace
