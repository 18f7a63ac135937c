#include "app/marketplace/marketplace_rest.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "core/encoding/json_escape.h"
#include "core/xml_json/xml_node.h"

namespace app {

using namespace ht;

String MarketplaceBaseURL(const char* EnvName, StringView Default) {
  const char* env = EnvName ? std::getenv(EnvName) : nullptr;
  String url = env && *env ? Utf8ToString(env) : String(Default);
  while (!url.empty() && url.back() == u'/') url.pop_back();
  return url;
}

namespace {

// The host of an http(s) URL in lower case (IPv6 without brackets).
String UrlHost(StringView Lower, size_t From) {
  size_t end = Lower.find_first_of(u"/?#", From);
  StringView auth = Lower.substr(From, end == StringView::npos ? StringView::npos : end - From);
  const size_t at = auth.rfind(u'@');
  if (at != StringView::npos) auth = auth.substr(at + 1);
  if (!auth.empty() && auth.front() == u'[') {
    const size_t close = auth.find(u']');
    return String(auth.substr(1, close == StringView::npos ? StringView::npos : close - 1));
  }
  return String(auth.substr(0, auth.find(u':')));
}

bool LoopbackHost(StringView Host) {
  if (Host == u"localhost" || Host == u"::1") return true;
  if (!Host.starts_with(u"127.")) return false;
  int dots = 0;
  for (char16_t c : Host) {
    if (c == u'.')
      ++dots;
    else if (c < u'0' || c > u'9')
      return false;
  }
  return dots == 3;
}

}  // namespace

void CheckMarketplaceURL(StringView URL) {
  const String lower = AsciiLower(URL);
  if (lower.starts_with(u"https://")) return;
  if (lower.starts_with(u"http://") && LoopbackHost(UrlHost(lower, 7))) return;
  throw Exception(u"Only https addresses are allowed for the marketplace (plain http only on "
                  u"this computer): " +
                  String(URL));
}

// --- TJSONWriter

void TJSONWriter::Member(StringView Name) {
  if (!FFirst.empty()) {
    if (!FFirst.back()) FText += u',';
    FFirst.back() = false;
  }
  if (!Name.empty()) {
    FText += u'"';
    FText += JSONEscape(Name);
    FText += u"\":";
  }
}

TJSONWriter& TJSONWriter::BeginObject(StringView Name) {
  Member(Name);
  FText += u'{';
  FFirst.push_back(true);
  return *this;
}

TJSONWriter& TJSONWriter::EndObject() {
  if (!FFirst.empty()) FFirst.pop_back();
  FText += u'}';
  return *this;
}

TJSONWriter& TJSONWriter::Str(StringView Name, StringView Value) {
  Member(Name);
  FText += u'"';
  FText += JSONEscape(Value);
  FText += u'"';
  return *this;
}

TJSONWriter& TJSONWriter::Num(StringView Name, int64_t Value) {
  Member(Name);
  FText += Utf8ToString(std::to_string(Value));
  return *this;
}

// --- response, request

void TRESTResponse::Clear() {
  StatusCode = 0;
  Content.clear();
  ContentType.clear();
  RawBytes.clear();
}

bool TRESTResponse::BodyIsUtf8() const {
  const String charset = THtInetClient::CharsetFromContentType(ContentType);
  return charset.empty() || SameTextAscii(charset, u"utf-8") || SameTextAscii(charset, u"utf8");
}

TRESTRequest::TRESTRequest(TRESTClient* AClient, TRESTResponse* AResponse)
    : FClient(AClient), FResponse(AResponse) {}

void TRESTRequest::ClearBody() {
  FBody.clear();
  FBodyContentType.clear();
}

void TRESTRequest::AddBody(StringView ABody, StringView AContentType) {
  FBody = StringToUtf8(ABody);
  FBodyContentType = String(AContentType);
}

void TRESTRequest::AddHeader(StringView Name, StringView Value) {
  for (auto& h : FHeaders)
    if (SameTextAscii(h.first, Name)) {
      h.second = String(Value);
      return;
    }
  FHeaders.emplace_back(String(Name), String(Value));
}

namespace {

// Seconds of a Retry-After value: a number of seconds, 1 when missing or not
// a number (an HTTP date included), never more than 60.
int32_t RetrySeconds(const std::string& V) {
  if (V.empty() || V.find_first_not_of("0123456789") != std::string::npos) return 1;
  if (V.size() > 3) return 60;
  return std::min(60, std::atoi(V.c_str()));
}

}  // namespace

void TRESTRequest::Execute() {
  String url = FClient->BaseURL + Resource;
  CheckMarketplaceURL(url);
  const char* verb = "GET";
  switch (Method) {
    case TRESTRequestMethod::rmGET: verb = "GET"; break;
    case TRESTRequestMethod::rmPOST: verb = "POST"; break;
    case TRESTRequestMethod::rmPUT: verb = "PUT"; break;
    case TRESTRequestMethod::rmDELETE: verb = "DELETE"; break;
  }
  THtInetClient& http = FClient->Http;
  http.ContentType = FBodyContentType.empty() ? FClient->ContentType : FBodyContentType;
  http.RequestHeaders = FHeaders;
  http.AbortFlag = FClient->Cancel;
  for (int32_t attempt = 0;; ++attempt) {
    THtInetResponse r = http.Request(verb, url, FBody);
    if (r.StatusCode == 429 && attempt < FClient->MaxRetries) {
      const int32_t wait = RetrySeconds(r.Header("Retry-After"));
      if (FClient->OnRetryWait) {
        FClient->OnRetryWait(wait);
      } else {
        // The wait ends at the client's deadline too; the next request then fails.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
        if (http.Deadline != std::chrono::steady_clock::time_point{})
          until = std::min(until, http.Deadline);
        while (std::chrono::steady_clock::now() < until) {
          if (FClient->Cancel && FClient->Cancel->load()) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
      if (FClient->Cancel && FClient->Cancel->load()) throw EHtInetAborted("Operation aborted");
      continue;
    }
    FResponse->StatusCode = r.StatusCode;
    FResponse->ContentType = Utf8ToString(r.ContentType);
    FResponse->Content = r.Text();
    FResponse->RawBytes = std::move(r.Body);
    return;
  }
}

String MarketplaceErrorText(int32_t StatusCode, const String& Content) {
  if (!Content.starts_with(u"{")) return Content;
  const std::unique_ptr<THtXMLNode> root = THtXMLNode::CreatefromJSON(Content);
  const String detail = root->GetAttribute(u"detail");
  if (StatusCode == 401) return u"Ошибка авторизации по API ключу\r\n" + detail;
  return detail;
}

}  // namespace app
