// TWBAPI: the client of the Wildberries content API. ProcessProducts pages
// through the seller's goods cards ("/content/v2/get/cards/list", 100 a page,
// cursor nmID and updatedAt) and hands every card to a row callback as one row
// of twelve values (kWBCardSelect). A client is used by one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "app/marketplace/marketplace_rest.h"
#include "core/base/datetime.h"
#include "core/values/variant.h"
#include "sql/execution/sql_result.h"

namespace ht {
class THtXMLNode;
class TDMProviderPool;
class TDMQuery;
class IDMProvider;
}

namespace app {

// The card row: nmID, imtID, vendorCode, title, the three dimensions, weight
// (characteristic 88952), every barcode, the first photo's thumbnail, colour
// (characteristic 14177449) and the sizes as XML.
extern const char16_t* const kWBCardSelect;

// Paging of both clients: a page whose reported total is below this ends it.
inline constexpr int32_t kMarketplacePageSize = 100;

class TWBAPI {
 public:
  // AKey empty: the key stored for the seller in the pool's database ("No WB API
  // key found" when there is none, or no pool).
  TWBAPI(int32_t ASellerID, ht::TDMProviderPool* APool, StringView AKey);
  ~TWBAPI();
  TWBAPI(const TWBAPI&) = delete;
  TWBAPI& operator=(const TWBAPI&) = delete;

  std::unique_ptr<TRESTClient> Client;
  std::unique_ptr<TRESTRequest> Request;
  std::unique_ptr<TRESTResponse> Response;
  String APIKey;
  ht::TDMProviderPool* Pool = nullptr;
  int32_t SellerID = 0;
  // The content API's scheme and host (kWBContentURL unless the environment says).
  String ContentURL;
  // The marketplace and statistics APIs of the database synchronisation
  // (kWBMarketplaceURL, kWBStatisticsURL unless the environment says).
  String MarketplaceURL, StatisticsURL;
  // The start moment of a journal run and "today" (null: the local clock).
  std::function<ht::TDateTime()> Clock;

  // The database synchronisation (wb_sync.cpp) over a provider of Pool: goods
  // cards into products and sku, the marketplace's offices, the seller's
  // warehouses, stock per product and office; the sales, incomes and orders
  // journals from one day before the task's last success. Each raises on the
  // first failure; a failing row rolls the update query back first.
  void GetProducts();
  void GetWarehouses();
  void GetSellerStockList();
  void GetProductsStock();
  void GetSales(int32_t TaskID);
  void GetIncomes(int32_t TaskID);
  void GetOrders(int32_t TaskID);

  // The row steps of one answer (the text a GET of the method's address gave)
  // on a provider of Pool, without the request and without the task state:
  // the select list of the method, each row through its step. A failing row
  // rolls the update query back and is raised again.
  enum class TSyncPage { spSales, spIncomes, spOrders, spStocks, spOffices, spSellerStocks };
  void SyncPage(TSyncPage Kind, const String& Content);

  // Every card of the seller, one Callback call each; raises on the first failure
  // (rows already handed over stay with the caller).
  void ProcessProducts(const ht::THtSQLResultProc& Callback);

  // One page's rows to Callback, each as soon as it is read (the page is the
  // answer's text, or its bytes); its cursor (total 0 when not an integer).
  struct TPageCursor {
    int32_t Total = 0;
    String NmID, UpdatedAt;
  };
  static TPageCursor HandlePage(const String& Content, const ht::THtSQLResultProc& Callback);
  static TPageCursor HandlePage(std::string_view Bytes, const ht::THtSQLResultProc& Callback);

  // The body of the first page, and of a page after the cursor NmID, UpdatedAt.
  static String FirstPageBody();
  static String NextPageBody(StringView NmID, StringView UpdatedAt);

 private:
  ht::TDateTime ClockNow() const;
  // A GET of URL; a status other than 200 raises the raw content.
  const String& GetRaw(const String& URL);
  // The journal's "dateFrom": one day before the task's last success.
  String JournalDateFrom(ht::IDMProvider& P, int32_t TaskID);
  ht::Variant FindOrAddSupply(const ht::Variant& IncomeID, ht::TDMQuery& Q, ht::TDateTime Day);
  ht::Variant FindWarehouse(const ht::Variant& Name, ht::IDMProvider& P);
  ht::Variant FindOrAddProduct(const ht::Variant& NmID, ht::TDMQuery& Q, const String& Name,
                               const ht::Variant& Barcode, const ht::Variant& VendorCode,
                               const String& Select);
  void SalesRow(std::span<const ht::Variant> Row, ht::IDMProvider& P, ht::TDMQuery& Work);
  void IncomesRow(std::span<const ht::Variant> Row, ht::IDMProvider& P, ht::TDMQuery& Work);
  void OrdersRow(std::span<const ht::Variant> Row, ht::IDMProvider& P, ht::TDMQuery& Work);
  void JournalRows(TSyncPage Kind, const String& Content, ht::IDMProvider& P);
  void StockRows(const String& Content, ht::IDMProvider& P);
  void OfficeRows(const String& Content, ht::IDMProvider& P);
  void SellerStockRows(const String& Content, ht::IDMProvider& P);
  void RunJournal(int32_t TaskID, TSyncPage Kind, StringView Path, bool WriteState);
};

// The rows of a JSON answer handed on while it is read, so that a long answer is
// never a whole tree: the elements of its containers tagged RowTag, a batch at a
// time, through Select over the rows RowPath, to Callback until it returns false.
// Returns the answer's tree without those rows (its cursor, its totals). The
// answer is its text, or its bytes (UTF-8 read as it stands).
struct TAnswerRows {
  StringView RowTag;
  const char16_t* Select = nullptr;
  StringView RowPath;
};
std::unique_ptr<ht::THtXMLNode> ReadAnswerRows(const String& Text, const TAnswerRows& Rows,
                                               const ht::THtSQLResultProc& Callback);
std::unique_ptr<ht::THtXMLNode> ReadAnswerRows(std::string_view Bytes, const TAnswerRows& Rows,
                                               const ht::THtSQLResultProc& Callback);

// A page's reported total: the text as an integer, 0 when it is not one.
int32_t PageTotal(StringView Text);
// Raises the marketplace error of a response whose status is not 200.
void CheckMarketplaceResponse(const TRESTResponse& Response);

}  // namespace app
