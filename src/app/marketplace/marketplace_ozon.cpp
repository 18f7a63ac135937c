#include "app/marketplace/marketplace_ozon.h"

#include "app/marketplace/marketplace_wb.h"
#include "core/base/exception.h"
#include "core/values/variant.h"
#include "core/xml_json/xml_node.h"
#include "sql/schema/dm_provider.h"
#include "sql/sources/sql_facade.h"

namespace app {

using namespace ht;

const char16_t* const kOzonProductSelect =
    u"select \"id\", \"barcode\", \"offer_id\", \"name\", \"width\" / 10, \"depth\" / 10, "
    u"\"height\" / 10, \"weight\", 0, \"images/object[@default='true']/@file_name\", "
    u"\"attributes/object[@attribute_id='10097']/values/object/@value\" from data";

TOzonAPI::TOzonAPI(int32_t ASellerID, TDMProviderPool* APool, StringView AKey,
                   StringView AClientID)
    : Client(std::make_unique<TRESTClient>()),
      Response(std::make_unique<TRESTResponse>()),
      Pool(APool),
      SellerID(ASellerID),
      SellerURL(MarketplaceBaseURL(kOzonURLEnv, kOzonURL)) {
  Request = std::make_unique<TRESTRequest>(Client.get(), Response.get());
  if (!Trim(AKey).empty()) {
    APIKey = Trim(AKey);
    ClientID = Trim(AClientID);
  } else {
    if (Pool) {
      IDMProviderPtr p = Pool->GetIProvider();
      const Variant params[] = {Variant(SellerID)};
      TDMQuery& q = p->GetQuery().SelectWP(
          params, u"select api_key, client_id from seller_mp where seller_id=:1 and mp_id=2");
      if (!q.Eof()) {
        APIKey = Trim(q.AsString(0));
        ClientID = Trim(q.AsString(1));
      }
    }
    if (APIKey.empty()) throw Exception(u"No Ozon API key found");
  }
  Client->ContentType = u"application/json";
  Request->AddHeader(u"Api-Key", APIKey);
  Request->AddHeader(u"Client-Id", ClientID);
}

TOzonAPI::~TOzonAPI() {
  Response.reset();
  Request.reset();
  Client.reset();
}

String TOzonAPI::PageBody(StringView LastID) {
  TJSONWriter w;
  w.BeginObject();
  w.BeginObject(u"filter").Str(u"visibility", u"ALL").EndObject();
  w.Num(u"limit", kMarketplacePageSize).Str(u"last_id", LastID).Str(u"sort_dir", u"ASC");
  w.EndObject();
  return w.Text();
}

namespace {

const TAnswerRows kOzonProducts{u"result", kOzonProductSelect, u"//result/object"};

int32_t PageEnd(const THtXMLNode& Tree, String& LastID) {
  LastID = Tree.GetNode1(u"/@last_id");
  return PageTotal(Tree.GetNode1(u"/@total"));
}

}  // namespace

int32_t TOzonAPI::HandlePage(const String& Content, const THtSQLResultProc& Callback,
                             String& LastID) {
  return PageEnd(*ReadAnswerRows(Content, kOzonProducts, Callback), LastID);
}

int32_t TOzonAPI::HandlePage(std::string_view Bytes, const THtSQLResultProc& Callback,
                             String& LastID) {
  return PageEnd(*ReadAnswerRows(Bytes, kOzonProducts, Callback), LastID);
}

bool TOzonAPI::ListEnds(const TPageEnd& Page) {
  // A total below a page is the last page. A total above a page can only count
  // the seller's products (a page holds no more): once they are read, the list
  // is done. A total of exactly a page says neither, and the next page tells.
  if (Page.Total < kMarketplacePageSize) return true;
  if (Page.Total > kMarketplacePageSize && Page.Read >= Page.Total) return true;
  // Past the end the server answers no rows and an empty last_id: asking with
  // that empty last_id would start again at the first page, and the same
  // last_id again would be answered with the same page, for ever.
  return Page.Rows == 0 || Page.LastID.empty() || Page.LastID == Page.Sent;
}

void TOzonAPI::ProcessProducts(const THtSQLResultProc& Callback) {
  Client->BaseURL = SellerURL + u"/v3/products/info/attributes";
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmPOST;
  Request->AddBody(PageBody(u""), u"application/json");
  TPageEnd page;  // Sent: the last_id of the request just sent
  const THtSQLResultProc counted = [&](std::span<const Variant> Row) {
    ++page.Rows;
    return Callback(Row);
  };
  for (;;) {
    Request->Execute();
    CheckMarketplaceResponse(*Response);
    page.Rows = 0;
    page.Total = Response->BodyIsUtf8()
                     ? HandlePage(std::string_view(Response->RawBytes), counted, page.LastID)
                     : HandlePage(Response->Content, counted, page.LastID);
    page.Read += page.Rows;
    Request->ClearBody();
    Request->Method = TRESTRequestMethod::rmPOST;
    // Later bodies bring no content type: the client's stays.
    Request->AddBody(PageBody(page.LastID));
    if (ListEnds(page)) break;
    page.Sent = page.LastID;
  }
}

}  // namespace app
