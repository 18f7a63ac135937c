// TOzonAPI: the client of the Ozon seller API. ProcessProducts pages through
// "/v3/products/info/attributes" (100 a page, cursor last_id, "total" the
// number of the seller's products) and hands every
// product to a row callback as one row of eleven values (kOzonProductSelect),
// article, name, dimensions, weight, picture and colour at the positions of the
// Wildberries card row and the barcode at position 1. One thread per client.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/marketplace/marketplace_rest.h"
#include "sql/execution/sql_result.h"

namespace ht {
class TDMProviderPool;
}

namespace app {

extern const char16_t* const kOzonProductSelect;

class TOzonAPI {
 public:
  // AKey empty: the key and client number stored for the seller ("No Ozon API
  // key found" when there is none, or no pool). The key and the client number
  // lose surrounding blanks and line breaks (a key typed in a memo ends with one).
  TOzonAPI(int32_t ASellerID, ht::TDMProviderPool* APool, StringView AKey, StringView AClientID);
  ~TOzonAPI();
  TOzonAPI(const TOzonAPI&) = delete;
  TOzonAPI& operator=(const TOzonAPI&) = delete;

  std::unique_ptr<TRESTClient> Client;
  std::unique_ptr<TRESTRequest> Request;
  std::unique_ptr<TRESTResponse> Response;
  String APIKey;
  String ClientID;
  ht::TDMProviderPool* Pool = nullptr;
  int32_t SellerID = 0;
  String SellerURL;  // kOzonURL unless the environment says

  // Every product of the seller, one Callback call each, page after page until
  // ListEnds; raises on the first failure (rows already handed over stay with
  // the caller).
  void ProcessProducts(const ht::THtSQLResultProc& Callback);

  // Where paging stands after a page: its rows, its total and last_id, the
  // last_id the request for it sent, and the rows of every page so far.
  struct TPageEnd {
    int32_t Rows = 0, Total = 0;
    int64_t Read = 0;
    String LastID, Sent;
  };
  // The list ends with a page whose total is below a page, a total above a page
  // that the rows read reach, a page with no rows, and a last_id that is empty
  // or the one sent.
  static bool ListEnds(const TPageEnd& Page);

  static String PageBody(StringView LastID);
  // One page's rows to Callback; its total (0 when not an integer) and last_id.
  static int32_t HandlePage(const String& Content, const ht::THtSQLResultProc& Callback,
                            String& LastID);
  static int32_t HandlePage(std::string_view Bytes, const ht::THtSQLResultProc& Callback,
                            String& LastID);
};

}  // namespace app
