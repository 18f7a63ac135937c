#include "app/marketplace/marketplace_wb.h"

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

namespace {

// The rows read before a batch is handed on: a page of the marketplace's size
// is one batch; a longer answer never holds more of its rows at once.
constexpr int32_t kAnswerRowBatch = kMarketplacePageSize;

// The batch callback of ReadAnswerRows.
THtXMLNode::TJSONRowsProc RowBatches(const TAnswerRows& Rows, const THtSQLResultProc& Callback) {
  return [&Rows, &Callback](THtXMLNode& Root) {
    bool more = true;
    THtSQL::FromXML(Root, Rows.Select, {}, String(Rows.RowPath))
        ->ForEach([&](std::span<const Variant> Row) { return more = Callback(Row); });
    return more;
  };
}

const TAnswerRows kWBCards{u"cards", kWBCardSelect, u"//cards/object"};

TWBAPI::TPageCursor PageCursor(const THtXMLNode& Tree) {
  TWBAPI::TPageCursor c;
  c.Total = PageTotal(Tree.GetNode1(u"/cursor/@total"));
  c.UpdatedAt = Tree.GetNode1(u"/cursor/@updatedAt");
  c.NmID = Tree.GetNode1(u"/cursor/@nmID");
  return c;
}

}  // namespace

std::unique_ptr<THtXMLNode> ReadAnswerRows(const String& Text, const TAnswerRows& Rows,
                                           const THtSQLResultProc& Callback) {
  auto tree = std::make_unique<THtXMLNode>();
  tree->LoadFromJSONRows(Text, Rows.RowTag, kAnswerRowBatch, RowBatches(Rows, Callback));
  return tree;
}

std::unique_ptr<THtXMLNode> ReadAnswerRows(std::string_view Bytes, const TAnswerRows& Rows,
                                           const THtSQLResultProc& Callback) {
  auto tree = std::make_unique<THtXMLNode>();
  tree->LoadFromJSONRowsBytes(Bytes, Rows.RowTag, kAnswerRowBatch, RowBatches(Rows, Callback),
                              THtmlEncoding::heUTF8);
  return tree;
}

TWBAPI::TPageCursor TWBAPI::HandlePage(const String& Content, const THtSQLResultProc& Callback) {
  return PageCursor(*ReadAnswerRows(Content, kWBCards, Callback));
}

TWBAPI::TPageCursor TWBAPI::HandlePage(std::string_view Bytes, const THtSQLResultProc& Callback) {
  return PageCursor(*ReadAnswerRows(Bytes, kWBCards, Callback));
}

void TWBAPI::ProcessProducts(const THtSQLResultProc& Callback) {
  Client->BaseURL = ContentURL + u"/content/v2/get/cards/list";
  Request->ClearBody();
  Request->Method = TRESTRequestMethod::rmPOST;
  Request->AddBody(FirstPageBody(), u"application/json");
  String sentNm, sentUpdated;  // the cursor of the request just sent (none at first)
  for (;;) {
    Request->Execute();
    CheckMarketplaceResponse(*Response);
    const TPageCursor c = Response->BodyIsUtf8()
                              ? HandlePage(std::string_view(Response->RawBytes), Callback)
                              : HandlePage(Response->Content, Callback);
    const int32_t total = c.Total;
    const String& updatedAt = c.UpdatedAt;
    const String& nmID = c.NmID;
    Request->ClearBody();
    Request->Method = TRESTRequestMethod::rmPOST;
    Request->AddBody(NextPageBody(nmID, updatedAt), u"application/json");
    if (total < kMarketplacePageSize) break;
    // A server that answers the cursor it was given would be asked for ever.
    if (nmID == sentNm && updatedAt == sentUpdated) break;
    sentNm = nmID;
    sentUpdated = updatedAt;
  }
}

}  // namespace app
