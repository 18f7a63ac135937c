/*
 * Fetches a seller's goods cards page by page over REST and passes them to a callback as rows. The
 * constructor settles the API key and the authorization header; ProcessProducts then sends a body,
 * checks the status, lets HandlePage deliver the rows and read the cursor, and builds the next
 * body from that cursor. Client, Request and Response are reused for every page, so a page must be
 * handled before the next Execute.
 */
#include "app/marketplace_wb.h"

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/values/variant.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_provider.h"
#include "sql/sources/sql_facade.h"

namespace app {

using namespace ht;

// The card's own members are read as attribute paths ("/@imtID"): a page none of
// whose cards has one gives its empty value, where a column name no row holds
// fails the whole select.
const char16_t* const kWBCardSelect =
    u"select \"/@nmID\", \"/@imtID\", \"/@vendorCode\", \"/@title\", \"dimensions/@length\", "
    u"\"dimensions/@width\", \"dimensions/@height\", "
    u"\"characteristics/object[@id='88952']/@value\", \"sizes/object/skus/value\", "
    u"\"photos/object/@tm\", \"characteristics/object[@id='14177449']/value/value\", "
    u"\"/sizes\" from data";

// Text that is no integer counts as 0, which is below the page size and so ends the paging in
// ProcessProducts.
int32_t PageTotal(StringView Text) {
  int32_t v = 0;
  return TryStrToInt(Text, v) ? v : 0;
}

void CheckMarketplaceResponse(const TRESTResponse& Response) {
  if (Response.StatusCode != 200)
    throw Exception(MarketplaceErrorText(Response.StatusCode, Response.Content));
}

TWBAPI::TWBAPI(int32_t ASellerID, TDMProviderPool* APool, StringView AKey)
    : Client(std::make_unique<TRESTClient>()),
      Response(std::make_unique<TRESTResponse>()),
      Pool(APool),
      SellerID(ASellerID),
      ContentURL(MarketplaceBaseURL(kWBContentURLEnv, kWBContentURL)),
      MarketplaceURL(MarketplaceBaseURL(kWBMarketplaceURLEnv, kWBMarketplaceURL)),
      StatisticsURL(MarketplaceBaseURL(kWBStatisticsURLEnv, kWBStatisticsURL)) {
  // Built in the body because it needs both pointers: Request is declared before Response, so in
  // the initializer list it would be made first.
  Request = std::make_unique<TRESTRequest>(Client.get(), Response.get());
  if (!AKey.empty()) {
    APIKey = String(AKey);
  } else {
    if (Pool) {
      IDMProviderPtr p = Pool->GetIProvider();
      const Variant params[] = {Variant(SellerID)};
      TDMQuery& q =
          p->GetQuery().SelectWP(params, u"select api_key from seller_mp where seller_id=:1 and mp_id=1");
      if (!q.Eof()) APIKey = q.AsString(0);
    }
    // Covers a null pool, a seller without a row and an empty stored key alike.
    if (APIKey.empty()) throw Exception(u"No WB API key found");
  }
  Client->ContentType = u"application/json";
  Request->AddHeader(u"Authorization", APIKey);
}

TWBAPI::~TWBAPI() {
  Response.reset();
  Request.reset();
  Client.reset();
}

String TWBAPI::FirstPageBody() {
  TJSONWriter w;
  w.BeginObject().BeginObject(u"settings");
  w.BeginObject(u"cursor").Num(u"limit", kMarketplacePageSize).EndObject();
  w.BeginObject(u"filter").Num(u"withPhoto", -1).EndObject();
  w.EndObject().EndObject();
  return w.Text();
}

// The cursor values go back as the strings HandlePage read, and the filter must stay the same as
// in FirstPageBody so that the cursor continues the same list.
String TWBAPI::NextPageBody(StringView NmID, StringView UpdatedAt) {
  TJSONWriter w;
  w.BeginObject().BeginObject(u"settings");
  w.BeginObject(u"cursor")
      .Num(u"limit", kMarketplacePageSize)
      .Str(u"nmID", NmID)
      .Str(u"updatedAt", UpdatedAt)
      .EndObject();
  w.BeginObject(u"filter").Num(u"withPhoto", -1).EndObject();
  w.EndObject().EndObject();
  return w.Text();
}

TWBAPI::TPageCursor TWBAPI::HandlePage(const String& Content, const THtSQLResultProc& Callback) {
  // The rows are delivered before the cursor is read, so an exception from Callback stops the
  // paging at this page.
  THtSQL::FromJSON(Content, kWBCardSelect, {}, u"//cards/object")->ForEach(Callback);
  const std::unique_ptr<THtXMLNode> tree = THtXMLNode::CreatefromJSON(Content);
  TPageCursor c;
  c.Total = PageTotal(tree->GetNode1(u"/cursor/@total"));
  c.UpdatedAt = tree->GetNode1(u"/cursor/@updatedAt");
  c.NmID = tree->GetNode1(u"/cursor/@nmID");
  return c;
}

void TWBAPI::ProcessProducts(const THtSQLResultProc& Callback) {
  Client->BaseURL = ContentURL + u"/content/v2/get/cards/list";
  // An earlier run leaves its last prepared body in Request, so it is cleared before the first
  // page is asked for.
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmPOST;
  Request->AddBody(FirstPageBody(), u"application/json");
  String sentNm, sentUpdated;  // the cursor of the request just sent (none at first)
  for (;;) {
    Request->Execute();
    CheckMarketplaceResponse(*Response);
    const TPageCursor c = HandlePage(Response->Content, Callback);
    const int32_t total = c.Total;
    const String& updatedAt = c.UpdatedAt;
    const String& nmID = c.NmID;
    Request->ClearBody();
    Request->Method = TRESTRequestMethod::rmPOST;
    Request->AddBody(NextPageBody(nmID, updatedAt), u"application/json");
    // Reported totals of 100, 100 and 40 make three requests; after 100, 100 and 0 the third page
    // just brings no cards. The rows of the last page have already reached Callback here.
    if (total < kMarketplacePageSize) break;
    // A server that answers the cursor it was given would be asked for ever.
    if (nmID == sentNm && updatedAt == sentUpdated) break;
    sentNm = nmID;
    sentUpdated = updatedAt;
  }
}

}  // namespace app
