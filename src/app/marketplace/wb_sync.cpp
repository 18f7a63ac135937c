// The Wildberries database synchronisation of TWBAPI: goods cards, offices,
// the seller's warehouses and stock (the catalogue), sales, incomes and orders
// (the journals). Statements go to the provider exactly as written here, every
// value as a positional parameter; they are Firebird's (update or insert ...
// matching, insert ... returning). mp_id 1 is Wildberries.
#include <span>
#include <unordered_map>

#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_wb.h"
#include "core/base/date_parse.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/values/date_format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_provider.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/sql_facade.h"
#include "sql/sources/xml_datasource.h"

namespace app {

using namespace ht;

namespace {

// --- the select lists over the answers

// The card row of the goods download, with the colour's value as the eleventh
// column and no sizes.
const char16_t* const kSyncCardSelect =
    u"select \"nmID\", \"imtID\", \"vendorCode\", \"title\", \"dimensions/@length\", "
    u"\"dimensions/@width\", \"dimensions/@height\", "
    u"\"characteristics/object[@id='88952']/@value\", \"sizes/object/skus/value\", "
    u"\"photos/object/@tm\", \"characteristics/object[@id='14177449']/@value\" from data";
// Longitude and latitude are joined here into one text, longitude first, which OfficeRows stores
// as the office's coordinates. The columns stand in the order of kInsertOffice's parameters.
const char16_t* const kOfficeSelect =
    u"select \"id\", \"name\", \"city\", \"address\", \"longitude\" || ',' || \"latitude\" from "
    u"data";
const char16_t* const kSellerStockSelect = u"select \"name\", \"officeId\", \"id\" from data";
// Runs over the three tables StockRows registers, not over the database directly. The inner join
// drops goods without a sku row of this seller. The left join keeps a warehouse name that is not
// stored yet, with a null wh_id, and that null tells StockRows to create it. Quantities are summed
// per product and warehouse: two entries of 3 and 4 for one product in one warehouse become a
// single row of 7.
const char16_t* const kStockSelect =
    u"select sk.product_id, w.wh_id, s.\"warehouseName\", sum(s.\"quantity\"), "
    u"sum(s.\"inWayToClient\"), sum(s.\"inWayFromClient\") from stock s "
    u"join sku sk on sk.sku = s.\"nmId\" left join warehouse w on s.\"warehouseName\" = w.name "
    u"group by sk.product_id, w.wh_id, s.\"warehouseName\"";
// SalesRow reads these columns by position, so a column added or moved here must be moved there
// too. The same bond holds between kIncomesSelect and IncomesRow, and between kOrdersSelect and
// OrdersRow.
const char16_t* const kSalesSelect =
    u"select \"date\", \"warehouseName\", \"regionName\", \"nmId\", \"incomeId\", \"forPay\", "
    u"\"finishedPrice\", \"srid\", \"orderType\", \"barcode\", \"subject\", \"supplierArticle\" "
    u"from data";
// The status filter sits in the select, so IncomesRow sees accepted incomes alone and has no test
// of its own. An income with another status leaves no supply, product or lot behind.
const char16_t* const kIncomesSelect =
    u"select \"incomeId\", \"date\", \"supplierArticle\", \"barcode\", \"quantity\", "
    u"\"warehouseName\", \"nmId\" from data where \"status\" = 'Принято'";
const char16_t* const kOrdersSelect =
    u"select \"date\", \"warehouseName\", \"regionName\", \"nmId\", \"incomeId\", "
    u"\"finishedPrice\", \"srid\", \"orderType\", \"barcode\", \"subject\", \"supplierArticle\", "
    u"\"isCancel\", \"cancelDate\" from data";

// --- the statements

const char16_t* const kFindProduct =
    u"select p.product_id, p.image_url from products p join sku s on s.product_id=p.product_id "
    u"where seller_id=:1 and sku=:2";
const char16_t* const kInsertProduct =
    u"insert into products(seller_id, name, weight, length, width, height, image_url) values (:1, "
    u":2, :3, :4, :5, :6, :7) returning product_id";
const char16_t* const kInsertSku =
    u"insert into sku(product_id, mp_id, sku, barcode, vendor_sku) values(:1, :2, :3, :4, :5)";
// The image is the only field that the card download refreshes on a product already stored.
const char16_t* const kUpdateImage = u"update products set image_url=:1 where product_id=:2";
const char16_t* const kFindOffice =
    u"select mp_id from mp_warehouses where mp_wh_id=:1 and mp_id=1";
const char16_t* const kInsertOffice =
    u"insert into mp_warehouses(mp_id, mp_wh_id, name, city, address, coordinates) values(1, :1, "
    u":2, :3, :4, :5)";
const char16_t* const kFindStockLink =
    u"select mp_id from stock_mp sm join stocks s on s.stock_id=sm.stock_id where seller_id=:1 and "
    u"stock_mp_id=:2";
const char16_t* const kFindOfficeWh =
    u"select wh_id from mp_warehouses where mp_id=1 and mp_wh_id=:1";
const char16_t* const kFindStock =
    u"select stock_id from stocks where seller_id=:1 and stock_name=:2";
const char16_t* const kInsertStock =
    u"insert into stocks(seller_id, stock_name) values(:1, :2) returning stock_id";
const char16_t* const kInsertStockLink =
    u"insert into stock_mp(stock_id, mp_id, stock_mp_id, wh_id, stock_mp_name) values(:1, 1, :2, "
    u":3, :4)";
const char16_t* const kWarehouseTable = u"select wh_id, name from mp_warehouses where mp_id=1";
const char16_t* const kSkuTable =
    u"select sku, s.product_id from sku s join products p on p.product_id=s.product_id where "
    u"p.seller_id=:1 and s.mp_id=1";
const char16_t* const kInsertWarehouse =
    u"insert into mp_warehouses(mp_id, name) values(1, :1) returning wh_id";
// The pair of product and warehouse is the key: a later run overwrites the three quantities of the
// pair and does not add to them.
const char16_t* const kStoreStock =
    u"update or insert into product_stock(product_id, wh_id, available, to_client, from_client) "
    u"values(:1, :2, :3, :4, :5) matching(product_id, wh_id)";
const char16_t* const kLastSuccess =
    u"select last_success from task_state where task_id=:1 and seller_id=:2";
const char16_t* const kStoreTaskState =
    u"update or insert into task_state(task_id, seller_id, last_run, last_success, last_error)  "
    u"values(:1, :2, :3, :4, :5) matching(task_id, seller_id)";
const char16_t* const kFindSupply =
    u"select supply_id from supplies where seller_id=:1 and mp_id=1 and mp_supply_id=:2";
const char16_t* const kInsertSupply =
    u"insert into supplies(seller_id, mp_id, mp_supply_id, sent, delivered) values(:1, 1, :2, :3, "
    u":4) returning supply_id";
const char16_t* const kFindWarehouse = u"select wh_id from mp_warehouses where mp_id=1 and name=:1";
// Limited to mp_id 1, while kFindProductAny accepts the sku under any mp_id. IncomesRow uses this
// one, SalesRow and OrdersRow the other.
const char16_t* const kFindProductMp =
    u"select p.product_id from products p join sku s on s.product_id=p.product_id and s.mp_id=1  "
    u"where seller_id=:1 and sku=:2";
const char16_t* const kFindProductAny =
    u"select p.product_id from products p join sku s on s.product_id=p.product_id where "
    u"seller_id=:1 and sku=:2";
const char16_t* const kInsertNamedProduct =
    u"insert into products(seller_id, name) values (:1, :2) returning product_id";
// Column positions matter to SalesRow: 1 is the sale date and 2 the supply, the two values that
// decide whether a known sale is updated.
const char16_t* const kFindSale =
    u"select sale_id, sale_date, supply_id from sales where seller_id=:1 and mp_id=1 and "
    u"sale_id=:2";
const char16_t* const kInsertSale =
    u"insert into sales(seller_id, mp_id, sale_id, product_id, wh_id, sale_date, seller_price, "
    u"cust_price, region, supply_id) values(:1, 1, :2, :3, :4, :5, :6 ,:7, :8, :9)";
const char16_t* const kUpdateSale =
    u"update sales set sale_date=:1, seller_price=:2, supply_id=:3 where seller_id=:4 and mp_id=1 "
    u"and sale_id=:5";
const char16_t* const kFindLot =
    u"select lot_id from supply_lots where supply_id=:1 and product_id=:2";
const char16_t* const kStockWithVolume =
    u"select sr.stock_id from stock_remains sr join stocks s on s.stock_id=sr.stock_id where "
    u"s.seller_id=:1 and product_id=:2 and volume > 0";
const char16_t* const kStockOfProduct =
    u"select sr.stock_id from stock_remains sr join stocks s on s.stock_id=sr.stock_id where "
    u"sr.seller_id=:1 and product_id=:2";
const char16_t* const kSellerStock = u"select stock_id from stocks where seller_id=:1";
const char16_t* const kInsertLot =
    u"insert into supply_lots(supply_id, product_id, volume, stock_id) values (:1, :2, :3, :4)";
// The test for a null cancel_date keeps the first cancellation date when the overlapping days of
// the journal bring the same cancelled order again. An order that is not stored matches no row,
// and nothing is inserted for it.
const char16_t* const kCancelOrder =
    u"update sales set cancel_date=:1 where seller_id=:2 and mp_id=1 and sale_id=:3 and "
    u"cancel_date is null";
const char16_t* const kFindOrder =
    u"select sale_id from sales where seller_id=:1 and mp_id=1 and sale_id=:2";
// Fills order_date and leaves sale_date unset. SalesRow recognises by that gap an order whose sale
// has not been recorded yet.
const char16_t* const kInsertOrder =
    u"insert into sales(seller_id, mp_id, sale_id, product_id, wh_id, order_date, cust_price, "
    u"region, supply_id) values(:1, 1, :2, :3, :4, :5, :6 ,:7, :8)";

// The order type whose rows are inserted into sales; SalesRow and OrdersRow compare the answer's
// text with it exactly.
const char16_t kClientOrder[] = u"Клиентский";

// --- values of the answer's rows

String Text(const Variant& V) {
  return RowText(V);
}

// A value with its first Count characters.
Variant Cut(const Variant& V, size_t Count) {
  // An empty or null value passes through unchanged, so it reaches the statement as it came and
  // not as an empty text. Anything else comes back as text, even when it is short enough: with a
  // Count of 50, a region of 60 characters keeps its first 50.
  if (V.IsEmptyOrNull()) return V;
  const String s = Text(V);
  return s.size() <= Count ? Variant(s) : Variant(s.substr(0, Count));
}

// Goes through the text of the value, so a number and a quoted number in the answer are read the
// same way.
Variant Number(const Variant& V) {
  return Variant(iStrToFloat(Text(V)));
}

// A value the answer does not give: missing, or a JSON null (which reaches the
// rows as the text "null").
bool Missing(const Variant& V) {
  // Only a string is compared with "null", so numbers and dates never count as missing. A name
  // that really reads "null" does.
  return V.IsEmptyOrNull() || (V.IsString() && V.StringRef() == u"null");
}

// A date of the answer (null when there is none).
Variant RowDate(const Variant& V) {
  const String s = Text(V);
  // Missing is asked as well as the empty text, because a JSON null arrives as the four letters
  // "null", which would otherwise go to the date parser.
  if (s.empty() || Missing(V)) return Variant::Null();
  return Variant::FromDate(StrToDateTimeMask(s, u"yyyy-mm-dd hh:nn:ss"));
}

// Column I of the current row; null when the query has no row.
Variant Field(TDMQuery& Q, int32_t I) {
  // Callers use this without asking Eof first: an unknown office, a task without state or a seller
  // without stocks simply gives null. An empty column is turned into Null too, so parameters built
  // from the result have one form for "no value".
  if (Q.Eof()) return Variant::Null();
  Variant v = Q.Dataset()->Value(I);
  return v.IsEmpty() ? Variant::Null() : v;
}

// Two absent values are equal, and an absent one differs from any present one. Otherwise the texts
// are compared, so an integer 15 from the database equals the text "15" from the answer.
bool SameValue(const Variant& A, const Variant& B) {
  if (A.IsEmptyOrNull() || B.IsEmptyOrNull()) return A.IsEmptyOrNull() && B.IsEmptyOrNull();
  return Text(A) == Text(B);
}

// Runs Step; a failure rolls Q back and is raised again.
template <class F>
void RollingBack(TDMQuery& Q, F&& Step) {
  try {
    Step();
  } catch (...) {
    try {
      // A failure of the rollback itself is swallowed, so that the caller gets the error that
      // stopped the step and not the one that followed it.
      Q.Rollback();
    } catch (...) {
    }
    // The inner handler has ended by now, so this raises the exception of Step again, with its
    // type intact.
    throw;
  }
}

// The rows of an answer, each through Step.
template <class F>
void EachRow(const String& Content, const String& Select, const String& XPath, F&& Step) {
  // Returning true asks for the next row. A step therefore cannot end the reading early except by
  // raising; a return inside a step only skips the rest of its own row.
  THtSQL::FromJSON(Content, Select, {}, XPath)->ForEach([&](std::span<const Variant> Row) {
    Step(Row);
    return true;
  });
}

}  // namespace

TDateTime TWBAPI::ClockNow() const {
  return Clock ? Clock() : ht::Now();
}

// The result refers to Response's own Content, which the next request replaces, so the callers
// copy it into a local String before they go on.
const String& TWBAPI::GetRaw(const String& URL) {
  Client->BaseURL = URL;
  // Request is shared with GetProducts, which leaves a JSON body and the POST method in it. Both
  // are reset here, or a GET after a card download would still carry them.
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmGET;
  Request->Execute();
  if (Response->StatusCode != 200) throw Exception(Response->Content);
  return Response->Content;
}

// --- goods cards

void TWBAPI::GetProducts() {
  Client->BaseURL = ContentURL + u"/content/v2/get/cards/list";
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmPOST;
  Request->AddBody(FirstPageBody(), u"application/json");
  String sentNm, sentUpdated;
  for (;;) {
    Request->Execute();
    if (Response->StatusCode != 200) throw Exception(Response->Content);
    const String content = Response->Content;
    {
      // The provider is held for the rows of one page only and is given up before the next request
      // goes out.
      IDMProviderPtr p = Pool->GetIProvider();
      TDMQuery& read = p->GetQuery();
      EachRow(content, kSyncCardSelect, u"//cards/object", [&](std::span<const Variant> Row) {
        const Variant nm = Row[0];
        const Variant photo(Text(Row[9]));
        // Lookups go through the read query and writes through the update query, so the row found
        // here is still at hand when the image is compared below.
        read.SelectWP(std::vector<Variant>{Variant(SellerID), nm}, kFindProduct);
        if (read.Eof()) {
          TDMQuery& upd = p->GetUpdateQuery();
          RollingBack(upd, [&] {
            upd.SelectWP(
                std::vector<Variant>{Variant(SellerID), Cut(Row[3], 200), Number(Row[7]),
                                     Number(Row[4]), Number(Row[5]), Number(Row[6]), photo},
                kInsertProduct);
            // The new id must be read before the next statement, which runs on the same query and
            // replaces its result.
            const Variant id = Field(upd, 0);
            upd.ExecWP(std::vector<Variant>{id, Variant(1), nm, Row[8], Row[2]}, kInsertSku);
            // Product and sku row are committed together, card by card. A failure on a later card
            // leaves the cards before it stored, and a new run finds them and goes on from there.
            upd.Commit();
          });
        } else if (Text(Field(read, 1)) != Text(photo)) {
          const Variant id = Field(read, 0);
          TDMQuery& upd = p->GetUpdateQuery();
          RollingBack(upd, [&] {
            upd.ExecWP(std::vector<Variant>{photo, id}, kUpdateImage);
            upd.Commit();
          });
        }
      });
    }
    // The rows above carry no cursor, so the page is parsed a second time, as a tree, for its
    // total and the position of the next page.
    const std::unique_ptr<THtXMLNode> tree = THtXMLNode::CreatefromJSON(content);
    const int32_t total = PageTotal(tree->GetNode1(u"/cursor/@total"));
    const String updatedAt = tree->GetNode1(u"/cursor/@updatedAt");
    const String nmID = tree->GetNode1(u"/cursor/@nmID");
    Request->ClearBody();
    Request->Method = TRESTRequestMethod::rmPOST;
    Request->AddBody(NextPageBody(nmID, updatedAt), u"application/json");
    // A total of 100 leads to another request, while 37 ends the loop after its rows have been
    // stored. A total that is no integer counts as 0 and ends it too.
    if (total < kMarketplacePageSize) break;
    // A server that answers the cursor it was given would be asked for ever.
    if (nmID == sentNm && updatedAt == sentUpdated) break;
    sentNm = nmID;
    sentUpdated = updatedAt;
  }
}

// --- offices and the seller's warehouses

void TWBAPI::OfficeRows(const String& Content, IDMProvider& P) {
  TDMQuery& read = P.GetQuery();
  TDMQuery& upd = P.GetUpdateQuery();
  EachRow(Content, kOfficeSelect, u"//object", [&](std::span<const Variant> Row) {
    read.SelectWP(std::vector<Variant>{Row[0]}, kFindOffice);
    // An office already stored is left as it is; a changed name or address in the answer is not
    // written.
    if (!read.Eof()) return;
    RollingBack(upd, [&] {
      upd.ExecWP(std::vector<Variant>{Row[0], Row[1], Row[2], Row[3], Row[4]}, kInsertOffice);
    });
  });
  // The commit follows the last row, so a failing office also takes back those inserted before it
  // from the same answer.
  upd.Commit();
}

void TWBAPI::GetWarehouses() {
  const String content = GetRaw(MarketplaceURL + u"/api/v3/offices");
  IDMProviderPtr p = Pool->GetIProvider();
  OfficeRows(content, *p);
}

void TWBAPI::SellerStockRows(const String& Content, IDMProvider& P) {
  TDMQuery& read = P.GetQuery();
  TDMQuery& upd = P.GetUpdateQuery();
  EachRow(Content, kSellerStockSelect, u"//object", [&](std::span<const Variant> Row) {
    const Variant name = Row[0], office = Row[1], id = Row[2];
    read.SelectWP(std::vector<Variant>{Variant(SellerID), id}, kFindStockLink);
    // A warehouse that is already linked needs nothing more. The test is on the marketplace's id,
    // not on the name, so a renamed warehouse stays linked under its old name.
    if (!read.Eof()) return;
    RollingBack(upd, [&] {
      read.SelectWP(std::vector<Variant>{office}, kFindOfficeWh);
      const String wh = Text(Field(read, 0));
      // An office that is not in mp_warehouses gives an empty text and is stored as a null wh_id.
      // Running GetWarehouses first lets more links find their office.
      const Variant whID = wh.empty() ? Variant::Null() : Variant(wh);
      // The seller's stock is matched by name: a stock of the same name gets the link, and only an
      // unknown name creates a new stock.
      read.SelectWP(std::vector<Variant>{Variant(SellerID), name}, kFindStock);
      Variant stock;
      if (read.Eof()) {
        upd.SelectWP(std::vector<Variant>{Variant(SellerID), name}, kInsertStock);
        stock = Field(upd, 0);
        // Committed before the link is written, together with the links of earlier rows. If the
        // link then fails, the stock stays, and a later run finds it by name.
        upd.Commit();
      } else {
        stock = Field(read, 0);
      }
      upd.ExecWP(std::vector<Variant>{stock, id, whID, name}, kInsertStockLink);
    });
  });
  upd.Commit();
}

void TWBAPI::GetSellerStockList() {
  const String content = GetRaw(MarketplaceURL + u"/api/v3/warehouses");
  IDMProviderPtr p = Pool->GetIProvider();
  SellerStockRows(content, *p);
}

// --- stock

void TWBAPI::StockRows(const String& Content, IDMProvider& P) {
  // The schema reads the provider through a reference of its own.
  struct TBorrowed : IDMProvider {
    // Only borrowed: the caller owns the provider, while the schema wants a shared pointer. The
    // wrapper must not outlive P, which holds because the schema is local to StockRows.
    IDMProvider& P;
    explicit TBorrowed(IDMProvider& AP) : P(AP) {}
    TDMQuery& GetQuery() override { return P.GetQuery(); }
    TDMQuery& GetUpdateQuery() override { return P.GetUpdateQuery(); }
    TDMProvider& GetProvider() override { return P.GetProvider(); }
    std::unique_ptr<TDMQuery> CreateQuery(bool U, bool D) override { return P.CreateQuery(U, D); }
    TDMProviderType ProviderType() override { return P.ProviderType(); }
  };
  TDMVirtualSchema schema(std::make_shared<TBorrowed>(P));
  // The names given to the three registrations are the table names in kStockSelect and must change
  // together with it. The sku table is limited to this seller, so the sums cannot reach another
  // seller's products.
  schema.RegisterSQL(u"warehouse", kWarehouseTable, {});
  const Variant seller[] = {Variant(SellerID)};
  schema.RegisterSQL(u"sku", kSkuTable, seller);
  schema.RegisterDatasource(u"stock", THtJSONDatasource::CreatefromJSON(Content));
  TDMQuery& upd = P.GetUpdateQuery();
  // Warehouses this run created, by name: the sums were taken before, so a
  // second product in a new warehouse would otherwise create it once more.
  std::unordered_map<String, Variant> created;
  // One unit for the whole answer: new warehouses and all quantities are committed after the last
  // row, and a failure takes all of them back.
  RollingBack(upd, [&] {
    THtSQL::FromSchema(schema, kStockSelect)->ForEach([&](std::span<const Variant> Row) {
      Variant wh = Row[1];
      if (wh.IsEmptyOrNull()) {
        const String name = Text(Row[2]);
        const auto it = created.find(name);
        if (it != created.end()) {
          wh = it->second;
        } else {
          upd.SelectWP(std::vector<Variant>{Row[2]}, kInsertWarehouse);
          // Suppose two products lie in a warehouse not stored yet. The first row inserts it and
          // gets, say, id 12; the second also comes with a null wh_id but finds 12 in the map. The
          // id is read before the query is used again for the quantities.
          wh = Field(upd, 0);
          created.emplace(name, wh);
        }
      }
      upd.ExecWP(std::vector<Variant>{Row[0], wh, Row[3], Row[4], Row[5]}, kStoreStock);
      return true;
    });
    upd.Commit();
  });
}

void TWBAPI::GetProductsStock() {
  // The start date is fixed, so this method takes no TaskID and neither reads nor writes the task
  // state.
  const String content = GetRaw(StatisticsURL + u"/api/v1/supplier/stocks?dateFrom=2019-01-01");
  IDMProviderPtr p = Pool->GetIProvider();
  StockRows(content, *p);
}

// --- the journals

Variant TWBAPI::FindOrAddSupply(const Variant& IncomeID, TDMQuery& Q, TDateTime Day) {
  if (Missing(IncomeID)) return Variant::Null();
  Q.SelectWP(std::vector<Variant>{Variant(SellerID), IncomeID}, kFindSupply);
  if (!Q.Eof()) return Field(Q, 0);
  const Variant day = Variant::FromDate(Day);
  Q.SelectWP(std::vector<Variant>{Variant(SellerID), IncomeID, day, day}, kInsertSupply);
  const Variant id = Field(Q, 0);
  Q.Commit();
  return id;
}

// Only looks up. Unlike StockRows it creates nothing: a missing or unknown name gives null, and
// the sale is stored without a warehouse. A wh_id that is not an integer raises.
Variant TWBAPI::FindWarehouse(const Variant& Name, IDMProvider& P) {
  if (Missing(Name)) return Variant::Null();
  TDMQuery& read = P.GetQuery();
  read.SelectWP(std::vector<Variant>{Name}, kFindWarehouse);
  const String s = Text(Field(read, 0));
  if (s.empty()) return Variant::Null();
  int32_t v = 0;
  if (!TryStrToInt(s, v)) throw Exception(u"'" + s + u"' is not a valid integer value");
  return Variant(v);
}

// Select decides which sku rows count as a match, and Name is used only when nothing matches. A
// product added here has just its name, cut to 200 characters as in the card download, and its sku
// row.
Variant TWBAPI::FindOrAddProduct(const Variant& NmID, TDMQuery& Q, const String& Name,
                                 const Variant& Barcode, const Variant& VendorCode,
                                 const String& Select) {
  Q.SelectWP(std::vector<Variant>{Variant(SellerID), NmID}, Select);
  if (!Q.Eof()) return Field(Q, 0);
  const Variant name(Name.size() <= 200 ? Name : Name.substr(0, 200));
  Q.SelectWP(std::vector<Variant>{Variant(SellerID), name}, kInsertNamedProduct);
  const Variant id = Field(Q, 0);
  Q.ExecWP(std::vector<Variant>{id, Variant(1), NmID, Barcode, VendorCode}, kInsertSku);
  // One commit after both inserts, so a new product is not committed without the sku row by which
  // the next lookup finds it.
  Q.Commit();
  return id;
}

// Lookups and additions of supply and product run on Work and are committed there. The new sale
// itself goes through the provider's update query, which RunJournal commits together with the task
// state.
void TWBAPI::SalesRow(std::span<const Variant> Row, IDMProvider& P, TDMQuery& Work) {
  // date, warehouseName, regionName, nmId, incomeId, forPay, finishedPrice, srid,
  // orderType, barcode, subject, supplierArticle
  const Variant supply = FindOrAddSupply(Row[4], Work, Trunc(ClockNow()));
  const Variant srid = Row[7];
  Work.SelectWP(std::vector<Variant>{Variant(SellerID), srid}, kFindSale);
  if (Work.Eof()) {
    const Variant product =
        FindOrAddProduct(Row[3], Work, Text(Row[10]), Row[9], Row[11], kFindProductAny);
    const Variant wh = FindWarehouse(Row[1], P);
    // Supply and product have been found or added by now, whatever the order type; the type
    // decides only whether a sale row is written.
    if (Text(Row[8]) == kClientOrder)
      P.GetUpdateQuery().ExecWP(
          std::vector<Variant>{Variant(SellerID), srid, product, wh, RowDate(Row[0]),
                               Number(Row[5]), Number(Row[6]), Cut(Row[2], 50), supply},
          kInsertSale);
    return;
  }
  // A sale without a date was first stored by OrdersRow and now gets its date and price. A changed
  // supply also leads to an update. A sale met again with the same supply, as in the overlapping
  // days, is left alone.
  if (Field(Work, 1).IsEmptyOrNull() || !SameValue(Field(Work, 2), supply)) {
    Work.ExecWP(
        std::vector<Variant>{RowDate(Row[0]), Number(Row[5]), supply, Variant(SellerID), srid},
        kUpdateSale);
    // The working query is freed at the end of the run: what it changed is
    // committed here, as its inserts are.
    Work.Commit();
  }
}

void TWBAPI::IncomesRow(std::span<const Variant> Row, IDMProvider& P, TDMQuery& Work) {
  // incomeId, date, supplierArticle, barcode, quantity, warehouseName, nmId
  const Variant day = RowDate(Row[1]);
  // The supply takes the income's own date, where the sales and orders journals can only give
  // today. Without a date it gets day 0.
  const Variant supply =
      FindOrAddSupply(Row[0], Work, day.IsNull() ? TDateTime(0) : day.AsDateTime());
  if (supply.IsEmptyOrNull()) return;
  // The incomes answer has no subject column here, so a product first met in this journal is added
  // with an empty name.
  const Variant product = FindOrAddProduct(Row[6], Work, String(), Row[3], Row[2], kFindProductMp);
  Work.SelectWP(std::vector<Variant>{supply, product}, kFindLot);
  // A supply has one lot per product. This keeps an income that is read again on an overlapping
  // day from adding a second one.
  if (!Work.Eof()) return;
  TDMQuery& upd = P.GetUpdateQuery();
  const std::vector<Variant> sp{Variant(SellerID), product};
  upd.SelectWP(sp, kStockWithVolume);
  // The stock is chosen in three steps, each tried only when the one before found nothing: one
  // that holds this product with a volume, one that knows the product at all, then any stock of
  // the seller. If all three fail, the lot gets a null stock.
  if (upd.Eof()) upd.SelectWP(sp, kStockOfProduct);
  if (upd.Eof()) upd.SelectWP(std::vector<Variant>{Variant(SellerID)}, kSellerStock);
  const Variant stock = Field(upd, 0);
  int32_t volume = 0;
  // A quantity that is not an integer is stored as 0, and the lot is still written.
  if (!TryStrToInt(Text(Row[4]), volume)) volume = 0;
  upd.ExecWP(std::vector<Variant>{supply, product, Variant(volume), stock}, kInsertLot);
  upd.Commit();
}

void TWBAPI::OrdersRow(std::span<const Variant> Row, IDMProvider& P, TDMQuery& Work) {
  // date, warehouseName, regionName, nmId, incomeId, finishedPrice, srid, orderType,
  // barcode, subject, supplierArticle, isCancel, cancelDate
  const Variant srid = Row[6];
  // A cancelled order only marks a stored row. It returns before the lookups, so it adds no
  // product, supply or order.
  if (Text(Row[11]) == u"true") {
    Work.ExecWP(std::vector<Variant>{RowDate(Row[12]), Variant(SellerID), srid}, kCancelOrder);
    Work.Commit();
    return;
  }
  Work.SelectWP(std::vector<Variant>{Variant(SellerID), srid}, kFindOrder);
  // Orders and sales share one table, with srid as the key. Whichever journal brings the srid
  // first inserts the row, and an order already there, also as a sale, is not touched.
  if (!Work.Eof()) return;
  const Variant product =
      FindOrAddProduct(Row[3], Work, Text(Row[9]), Row[8], Row[10], kFindProductAny);
  const Variant wh = FindWarehouse(Row[1], P);
  const Variant supply = FindOrAddSupply(Row[4], Work, Trunc(ClockNow()));
  if (Text(Row[7]) == kClientOrder)
    P.GetUpdateQuery().ExecWP(
        std::vector<Variant>{Variant(SellerID), srid, product, wh, RowDate(Row[0]), Number(Row[5]),
                             Cut(Row[2], 50), supply},
        kInsertOrder);
}

void TWBAPI::JournalRows(TSyncPage Kind, const String& Content, IDMProvider& P) {
  // Every kind other than sales and incomes is treated as orders, here and in the step below.
  // SyncPage sends the stock and office kinds elsewhere, so only the three journals may come here.
  const char16_t* select = Kind == TSyncPage::spSales     ? kSalesSelect
                           : Kind == TSyncPage::spIncomes ? kIncomesSelect
                                                          : kOrdersSelect;
  // One working query serves the whole answer, apart from the provider's read and update queries.
  // It ends with this method, so the row steps must commit on it themselves whatever they change.
  std::unique_ptr<TDMQuery> work = P.CreateQuery(true, true);
  EachRow(Content, select, {}, [&](std::span<const Variant> Row) {
    if (Kind == TSyncPage::spSales)
      SalesRow(Row, P, *work);
    else if (Kind == TSyncPage::spIncomes)
      IncomesRow(Row, P, *work);
    else
      OrdersRow(Row, P, *work);
  });
}

String TWBAPI::JournalDateFrom(IDMProvider& P, int32_t TaskID) {
  TDMQuery& read = P.GetQuery();
  read.SelectWP(std::vector<Variant>{Variant(TaskID), Variant(SellerID)}, kLastSuccess);
  const Variant last = Field(read, 0);
  TDateTime t = 0;
  if (!last.IsEmptyOrNull()) t = last.AsDateTime();
  // No state row, a null or a day below 1 means that there was no success yet, and the journal is
  // read from a fixed first date.
  if (t < 1) return u"2023-01-01";
  // The time of day is dropped. A last success on the 10th at 14:30 gives the 9th, so the answer
  // reaches back 38.5 hours; the rows that come twice are caught by the lookups of the row steps.
  return FormatDateTime(u"yyyy-mm-dd", t - 1, FormatSettings::Invariant());
}

void TWBAPI::RunJournal(int32_t TaskID, TSyncPage Kind, StringView Path, bool WriteState) {
  // Taken before the request, since it becomes the next run's last success. A moment taken at the
  // end would move the start past entries that arrived while this run was working.
  const Variant start = Variant::FromDate(ClockNow());
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmGET;
  IDMProviderPtr p = Pool->GetIProvider();
  const String from = JournalDateFrom(*p, TaskID);
  const String content = GetRaw(StatisticsURL + String(Path) + from);
  TDMQuery& upd = p->GetUpdateQuery();
  // A failure takes back what the update query has not committed and leaves the task state alone,
  // so the next run asks for the same span again. Supplies and products committed on the working
  // query stay and are found then.
  RollingBack(upd, [&] {
    JournalRows(Kind, content, *p);
    // Used by GetIncomes, whose rows are each committed by IncomesRow, so nothing waits for the
    // commit below.
    if (!WriteState) return;
    // The same moment is stored as last run and last success, and the error is cleared. It goes
    // through the query that inserted the sales, so rows and state are committed together.
    upd.ExecWP(
        std::vector<Variant>{Variant(TaskID), Variant(SellerID), start, start, Variant::Null()},
        kStoreTaskState);
    upd.Commit();
  });
}

// The state is kept per task and seller, so sales and orders need different TaskIDs; with a common
// one, each would move the other's start date.
void TWBAPI::GetSales(int32_t TaskID) {
  RunJournal(TaskID, TSyncPage::spSales, u"/api/v1/supplier/sales?dateFrom=", true);
}

void TWBAPI::GetIncomes(int32_t TaskID) {
  RunJournal(TaskID, TSyncPage::spIncomes, u"/api/v1/supplier/incomes?dateFrom=", false);
}

void TWBAPI::GetOrders(int32_t TaskID) {
  RunJournal(TaskID, TSyncPage::spOrders, u"/api/v1/supplier/orders?dateFrom=", true);
}

void TWBAPI::SyncPage(TSyncPage Kind, const String& Content) {
  IDMProviderPtr p = Pool->GetIProvider();
  switch (Kind) {
    case TSyncPage::spStocks:
      StockRows(Content, *p);
      return;
    case TSyncPage::spOffices:
      OfficeRows(Content, *p);
      return;
    case TSyncPage::spSellerStocks:
      SellerStockRows(Content, *p);
      return;
    default: {
      TDMQuery& upd = p->GetUpdateQuery();
      // The stock and office steps roll back on their own. JournalRows does not, so it is wrapped
      // here as it is in RunJournal.
      RollingBack(upd, [&] { JournalRows(Kind, Content, *p); });
    }
  }
}

}  // namespace app
