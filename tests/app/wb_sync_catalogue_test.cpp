// The catalogue and stock synchronisation (goods cards, offices, the seller's
// warehouses, stock) over the fake marketplace and the recording database: each
// method's statements and parameters, record by record.
#include <gtest/gtest.h>

#include "app/wb_sync_fixture.h"
#include "core/base/exception.h"

namespace {

using namespace httest;
using ht::Variant;

// These texts serve twice, as the key of a prepared answer and as the expected line in the log, so
// they must equal the statement the code sends to the letter.
const char kFindProduct[] =
    "select p.product_id, p.image_url from products p join sku s on s.product_id=p.product_id "
    "where seller_id=:1 and sku=:2";
const char kInsertProduct[] =
    "insert into products(seller_id, name, weight, length, width, height, image_url) values (:1, "
    ":2, :3, :4, :5, :6, :7) returning product_id";
const char kInsertSku[] =
    "insert into sku(product_id, mp_id, sku, barcode, vendor_sku) values(:1, :2, :3, :4, :5)";
const char kUpdateImage[] = "update products set image_url=:1 where product_id=:2";

TEST(WBSyncCatalogue, GetProductsStoresNewCardsAndNewPicturesOnly) {
  // Longer than the 200 characters that are stored, to show the cut.
  const std::string title(230, 'x');
  // Card 11 is stored with the same picture, card 12 with another one, and card 13 is unknown. The
  // weight "0,5" has a decimal comma that must arrive as 0.5.
  SyncRun run({Route(
      "POST", kWBPath,
      {JsonAnswer(WBPage({WBCard(11, "Same", {{"0", "4600000000011"}}, "http://p/11.jpg"),
                          WBCard(12, "Moved", {{"0", "4600000000012"}}, "http://p/12-new.jpg"),
                          WBCard(13, title, {{"S", "4600000000013"}, {"M", "4600000000014"}},
                                 "http://p/13.jpg", "0,5")},
                         "3"))})});
  // Only cards 11 and 12 get a prepared row. Card 13 has none, so its lookup comes back empty and
  // leads to the insert.
  run.Rec.Answer(ht::Utf8ToString(kFindProduct), {Variant(1), V("11")},
                 {u"product_id", u"image_url"}, {{Variant(7), V("http://p/11.jpg")}});
  run.Rec.Answer(ht::Utf8ToString(kFindProduct), {Variant(1), V("12")},
                 {u"product_id", u"image_url"}, {{Variant(8), V("http://p/12.jpg")}});
  run.Api->GetProducts();
  // Card 11 causes a read and nothing more. Card 12 updates the picture of product 8 and commits.
  // Card 13 inserts the product, takes the returned id 101 for its sku row, joins the barcodes of
  // both sizes with a comma, and commits once after the two inserts.
  ExpectLines(
      run.Lines(),
      {E("read", "select", kFindProduct, {"1", "11"}),
       E("read", "select", kFindProduct, {"1", "12"}),
       E("update", "exec", kUpdateImage, {"http://p/12-new.jpg", "8"}), E("update", "commit"),
       E("read", "select", kFindProduct, {"1", "13"}),
       E("update", "select", kInsertProduct,
         {"1", std::string(200, 'x'), "0.5", "10", "20", "5", "http://p/13.jpg"}),
       E("update", "exec", kInsertSku, {"101", "1", "13", "4600000000013, 4600000000014", "V13"}),
       E("update", "commit")});
  const auto reqs = run.Fake.Requests();
  // A page that reports 3 cards is the last one, so no second request may follow.
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "wb-key");
}

TEST(WBSyncCatalogue, GetProductsPagesAndRaisesTheRawAnswer) {
  // The first page reports 100, which makes the method ask for another page, and that request is
  // answered with 401.
  SyncRun run({Route("POST", kWBPath,
                     {JsonAnswer(WBPage({WBCard(1, "A", {{"0", "1"}})}, "100", "1", "u1")),
                      JsonAnswer("{\"detail\":\"no\"}", 401)})});
  try {
    run.Api->GetProducts();
    FAIL() << "no exception";
  } catch (const ht::Exception& e) {
    // The raw content: no authorisation text, no "detail" picked out.
    EXPECT_EQ(U8(e.Message()), "{\"detail\": \"no\"}");
  }
  EXPECT_EQ(run.Fake.Requests().size(), 2u);
  // The first page's card went in and was committed.
  ASSERT_GE(run.Rec.Log.size(), 4u);
  // The unknown card gives four entries: lookup, product insert, sku insert, commit. The commit
  // being the last one shows that the failure on the second page neither wrote nor rolled back
  // anything.
  EXPECT_EQ(SyncRun::Line(run.Rec.Log.back()), E("update", "commit"));
}

const char kFindOffice[] = "select mp_id from mp_warehouses where mp_wh_id=:1 and mp_id=1";
const char kInsertOffice[] =
    "insert into mp_warehouses(mp_id, mp_wh_id, name, city, address, coordinates) values(1, :1, "
    ":2, :3, :4, :5)";

TEST(WBSyncCatalogue, GetWarehousesInsertsOnlyUnknownOffices) {
  SyncRun run({Route(
      "GET", "/api/v3/offices",
      {JsonAnswer("[{\"id\":1,\"name\":\"Коледино\",\"city\":\"Подольск\",\"address\":\"ул. 1\","
                  "\"longitude\":37.5,\"latitude\":55.25},"
                  "{\"id\":2,\"name\":\"Казань\",\"city\":\"Казань\",\"address\":\"ул. 2\","
                  "\"longitude\":49.1,\"latitude\":55.8}]")})});
  // The office id is a number in the answer but is looked up as text. Only office 2 is known, so
  // only office 1 may be inserted.
  run.Rec.Answer(ht::Utf8ToString(kFindOffice), {V("2")}, {u"mp_id"}, {{Variant(1)}});
  run.Api->GetWarehouses();
  // The coordinates are joined as longitude, then latitude: 37.5 and 55.25 become "37.5,55.25".
  // Unlike the goods cards, the offices share a single commit after the last record.
  ExpectLines(run.Lines(), {E("read", "select", kFindOffice, {"1"}),
                            E("update", "exec", kInsertOffice,
                              {"1", "Коледино", "Подольск", "ул. 1", "37.5,55.25"}),
                            E("read", "select", kFindOffice, {"2"}), E("update", "commit")});
  const auto reqs = run.Fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Method, "GET");
  EXPECT_EQ(reqs[0].Path, "/api/v3/offices");
  EXPECT_EQ(reqs[0].Header("Authorization"), "wb-key");
}

// The link is searched by seller and by the marketplace's own warehouse id, so a warehouse renamed
// there is still found.
const char kFindStockLink[] =
    "select mp_id from stock_mp sm join stocks s on s.stock_id=sm.stock_id where seller_id=:1 and "
    "stock_mp_id=:2";
const char kFindOfficeWh[] = "select wh_id from mp_warehouses where mp_id=1 and mp_wh_id=:1";
const char kFindStock[] = "select stock_id from stocks where seller_id=:1 and stock_name=:2";
const char kInsertStock[] =
    "insert into stocks(seller_id, stock_name) values(:1, :2) returning stock_id";
const char kInsertStockLink[] =
    "insert into stock_mp(stock_id, mp_id, stock_mp_id, wh_id, stock_mp_name) values(:1, 1, :2, "
    ":3, :4)";

// Three cases in one answer: 501 is new in every respect, 502 is already linked, and 503 has a
// stock of the same name but an office that is not in the table.
TEST(WBSyncCatalogue, GetSellerStockListLinksNewWarehousesAndSkipsLinkedOnes) {
  SyncRun run({Route("GET", "/api/v3/warehouses",
                     {JsonAnswer("[{\"name\":\"Склад А\",\"officeId\":1,\"id\":501},"
                                 "{\"name\":\"Склад Б\",\"officeId\":2,\"id\":502},"
                                 "{\"name\":\"Склад В\",\"officeId\":3,\"id\":503}]")})});
  run.Rec.Answer(ht::Utf8ToString(kFindStockLink), {Variant(1), V("502")}, {u"mp_id"},
                 {{Variant(1)}});
  run.Rec.Answer(ht::Utf8ToString(kFindOfficeWh), {V("1")}, {u"wh_id"}, {{Variant(7)}});
  run.Rec.Answer(ht::Utf8ToString(kFindStock), {Variant(1), V("Склад В")}, {u"stock_id"},
                 {{Variant(33)}});
  run.Api->GetSellerStockList();
  // For 501, office 1 gives wh_id 7, the new stock gets id 101 and is committed before the link
  // refers to it. 502 stops after the first lookup. 503 reuses stock 33 and stores null for the
  // office it could not find. The last commit covers the links.
  ExpectLines(
      run.Lines(),
      {E("read", "select", kFindStockLink, {"1", "501"}), E("read", "select", kFindOfficeWh, {"1"}),
       E("read", "select", kFindStock, {"1", "Склад А"}),
       E("update", "select", kInsertStock, {"1", "Склад А"}), E("update", "commit"),
       E("update", "exec", kInsertStockLink, {"101", "501", "7", "Склад А"}),
       E("read", "select", kFindStockLink, {"1", "502"}),
       E("read", "select", kFindStockLink, {"1", "503"}), E("read", "select", kFindOfficeWh, {"3"}),
       E("read", "select", kFindStock, {"1", "Склад В"}),
       E("update", "exec", kInsertStockLink, {"33", "503", "null", "Склад В"}),
       E("update", "commit")});
  EXPECT_EQ(run.Fake.Requests().at(0).Path, "/api/v3/warehouses");
}

const char kWarehouseTable[] = "select wh_id, name from mp_warehouses where mp_id=1";
const char kSkuTable[] =
    "select sku, s.product_id from sku s join products p on p.product_id=s.product_id where "
    "p.seller_id=:1 and s.mp_id=1";
const char kInsertWarehouse[] =
    "insert into mp_warehouses(mp_id, name) values(1, :1) returning wh_id";
// The matching clause makes product and warehouse the key: an existing row is overwritten, not
// added to. The amounts must therefore be summed before the statement runs.
const char kStoreStock[] =
    "update or insert into product_stock(product_id, wh_id, available, to_client, from_client) "
    "values(:1, :2, :3, :4, :5) matching(product_id, wh_id)";

// Product 11 has two rows for one warehouse, product 12 lies in a warehouse the table lacks, and
// article 99 belongs to no known product.
TEST(WBSyncCatalogue, GetProductsStockSumsPerProductAndWarehouse) {
  SyncRun run({Route(
      "GET", "/api/v1/supplier/stocks",
      {JsonAnswer("[{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":5,\"inWayToClient\":1,"
                  "\"inWayFromClient\":0},"
                  "{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":2,\"inWayToClient\":0,"
                  "\"inWayFromClient\":1},"
                  "{\"nmId\":12,\"warehouseName\":\"Новый\",\"quantity\":3,\"inWayToClient\":0,"
                  "\"inWayFromClient\":0},"
                  "{\"nmId\":99,\"warehouseName\":\"Коледино\",\"quantity\":9,\"inWayToClient\":0,"
                  "\"inWayFromClient\":0}]")})});
  // Both tables are read once at the start and serve for looking up all rows, so they are prepared
  // without depending on any row of the answer.
  run.Rec.Answer(ht::Utf8ToString(kWarehouseTable), {u"wh_id", u"name"},
                 {{Variant(7), V("Коледино")}});
  run.Rec.Answer(ht::Utf8ToString(kSkuTable), {u"sku", u"product_id"},
                 {{V("11"), Variant(201)}, {V("12"), Variant(202)}});
  run.Api->GetProductsStock();
  // Product 11 gets 5+2=7 available, 1+0=1 to the client and 0+1=1 from the client in one
  // statement. The unknown warehouse is inserted first, and its id 101 goes into the row of
  // product 12. Article 99 leaves no trace.
  ExpectLines(
      run.Lines(),
      {E("schema", "select", kWarehouseTable), E("schema", "select", kSkuTable, {"1"}),
       E("update", "exec", kStoreStock, {"201", "7", "7", "1", "1"}),
       E("update", "select", kInsertWarehouse, {"Новый"}),
       E("update", "exec", kStoreStock, {"202", "101", "3", "0", "0"}), E("update", "commit")});
  // The fake server records the path with its query, so the fixed start date is checked too.
  EXPECT_EQ(run.Fake.Requests().at(0).Path, "/api/v1/supplier/stocks?dateFrom=2019-01-01");
}

// The id of a warehouse created for the first product must be remembered for the second. The table
// was read before the insert and does not contain it.
TEST(WBSyncCatalogue, AWarehouseNewToTwoProductsIsCreatedOnce) {
  SyncRun run({Route(
      "GET", "/api/v1/supplier/stocks",
      {JsonAnswer("[{\"nmId\":11,\"warehouseName\":\"Новый\",\"quantity\":1,\"inWayToClient\":0,"
                  "\"inWayFromClient\":0},"
                  "{\"nmId\":12,\"warehouseName\":\"Новый\",\"quantity\":2,\"inWayToClient\":0,"
                  "\"inWayFromClient\":0}]")})});
  run.Rec.Answer(ht::Utf8ToString(kWarehouseTable), {u"wh_id", u"name"}, {});
  run.Rec.Answer(ht::Utf8ToString(kSkuTable), {u"sku", u"product_id"},
                 {{V("11"), Variant(201)}, {V("12"), Variant(202)}});
  run.Api->GetProductsStock();
  int inserts = 0;
  // Counts just this statement, so the test does not depend on the order in which the two products
  // are stored.
  for (const auto& s : run.Rec.Log) inserts += U8(s.SQL) == kInsertWarehouse;
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(SyncRun::Line(run.Rec.Log.back()), E("update", "commit"));
}

TEST(WBSyncCatalogue, AFailingStockRowRollsBackAndRaises) {
  SyncRun run({Route("GET", "/api/v1/supplier/stocks",
                     {JsonAnswer("[{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":1,"
                                 "\"inWayToClient\":0,\"inWayFromClient\":0}]")})});
  run.Rec.Answer(ht::Utf8ToString(kWarehouseTable), {u"wh_id", u"name"},
                 {{Variant(7), V("Коледино")}});
  run.Rec.Answer(ht::Utf8ToString(kSkuTable), {u"sku", u"product_id"}, {{V("11"), Variant(201)}});
  // The empty parameter list does not restrict the failure to certain values: it strikes although
  // the statement is run with parameters.
  run.Rec.Fail(ht::Utf8ToString(kStoreStock), {}, u"lock conflict");
  EXPECT_THROW(run.Api->GetProductsStock(), ht::Exception);
  // The exception must reach the caller, but only after the rollback, so that no half-written
  // stock stays in an open transaction.
  EXPECT_EQ(SyncRun::Line(run.Rec.Log.back()), E("update", "rollback"));
}

TEST(WBSyncCatalogue, ErrorAnswersRaiseTheirRawContent) {
  for (const char* path : {"/api/v3/offices", "/api/v3/warehouses", "/api/v1/supplier/stocks"}) {
    // A new run for each path, so the log checked below holds the entries of one method only.
    SyncRun run({Route("GET", path, {"{\"status\":500,\"body\":\"<html>down</html>\"}"})});
    try {
      if (std::string(path) == "/api/v3/offices")
        run.Api->GetWarehouses();
      else if (std::string(path) == "/api/v3/warehouses")
        run.Api->GetSellerStockList();
      else
        run.Api->GetProductsStock();
      ADD_FAILURE() << path;
    } catch (const ht::Exception& e) {
      // The body is HTML and not JSON, so the method has to look at the status before it parses,
      // and pass the text on unchanged.
      EXPECT_EQ(U8(e.Message()), "<html>down</html>") << path;
    }
    // The database is not touched at all, not even for the tables GetProductsStock reads first;
    // the answer is fetched and checked before them.
    EXPECT_TRUE(run.Rec.Log.empty()) << path;
  }
}

}  // namespace

namespace {

using namespace httest;

TEST(WBSyncCli, PrintsTheStatementsOfOneMethodAsJsonLines) {
  FakeMarketplace fake(Scenario({Route(
      "GET", "/api/v1/supplier/stocks",
      {JsonAnswer("[{\"nmId\":11,\"warehouseName\":\"Коледино\",\"quantity\":5,\"inWayToClient\":1,"
                  "\"inWayFromClient\":0}]")})}));
  // RunCommand overwrites this with the exit status, and the same variable serves the later
  // commands.
  int status = 0;
  const std::string out = RunCommand(Htcli("wb-sync GetProductsStock " + fake.Url()), &status);
  EXPECT_EQ(status, 0);
  // A database that knows nothing: the two tables are read, no product matches.
  EXPECT_EQ(
      out,
      "{\"query\":\"schema\",\"op\":\"select\",\"sql\":\"select wh_id, name from mp_warehouses "
      "where mp_id=1\",\"params\":[]}\n"
      "{\"query\":\"schema\",\"op\":\"select\",\"sql\":\"select sku, s.product_id from sku s join "
      "products p on p.product_id=s.product_id where p.seller_id=:1 and s.mp_id=1\","
      "\"params\":[1]}\n");
  // The command sends a fixed key of its own, since none is given on the command line.
  EXPECT_EQ(fake.Requests().at(0).Header("Authorization"), "wb-sync");

  // The srid holds a quotation mark, to show that the printed lines stay valid JSON.
  FakeMarketplace sales(Scenario({Route(
      "GET", "/api/v1/supplier/sales",
      {JsonAnswer("[{\"date\":\"2024-03-11T09:15:00\",\"warehouseName\":\"W\",\"regionName\":\"R\","
                  "\"nmId\":11,\"incomeId\":1,\"forPay\":1,\"finishedPrice\":2,\"srid\":\"s\\\"1\","
                  "\"orderType\":\"Возврат\",\"barcode\":\"1\",\"subject\":\"S\","
                  "\"supplierArticle\":\"A\"}]")})}));
  // The number after the address replaces the default seller, so 7 appears where the first command
  // printed 1.
  const std::string lines = RunCommand(Htcli("wb-sync GetSales " + sales.Url() + " 7"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(lines.find("\"params\":[7,1]"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\"params\":[1,\"s\\\"1\"]"), std::string::npos) << lines;
  // A commit has the same four fields as a statement, with the SQL and the parameters left empty,
  // so every line can be read in the same way.
  EXPECT_NE(lines.find("{\"query\":\"work\",\"op\":\"commit\",\"sql\":\"\",\"params\":[]}"),
            std::string::npos);
  // An unknown method must print nothing on standard output and end with a non-zero status, so a
  // script can tell it from a run without statements. The shell drops the error text.
  EXPECT_EQ(RunCommand(Htcli("wb-sync GetNothing " + sales.Url() + " 2>/dev/null"), &status), "");
  EXPECT_NE(status, 0);
}

}  // namespace
