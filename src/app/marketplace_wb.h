// TWBAPI: the client of the Wildberries content API. ProcessProducts pages
// through the seller's goods cards ("/content/v2/get/cards/list", 100 a page,
// cursor nmID and updatedAt) and hands every card to a row callback as one row
// of twelve values (kWBCardSelect). A client is used by one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/marketplace_rest.h"
#include "sql/execution/sql_result.h"

namespace ht {
class TDMProviderPool;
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

  // Every card of the seller, one Callback call each; raises on the first failure
  // (rows already handed over stay with the caller).
  void ProcessProducts(const ht::THtSQLResultProc& Callback);

  // One page's rows to Callback; its cursor (total 0 when not an integer).
  struct TPageCursor {
    int32_t Total = 0;
    String NmID, UpdatedAt;
  };
  static TPageCursor HandlePage(const String& Content, const ht::THtSQLResultProc& Callback);

  // The body of the first page, and of a page after the cursor NmID, UpdatedAt.
  static String FirstPageBody();
  static String NextPageBody(StringView NmID, StringView UpdatedAt);
};

// A page's reported total: the text as an integer, 0 when it is not one.
int32_t PageTotal(StringView Text);
// Raises the marketplace error of a response whose status is not 200.
void CheckMarketplaceResponse(const TRESTResponse& Response);

}  // namespace app
