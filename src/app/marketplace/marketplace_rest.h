// The REST client of the marketplace clients, on the library's HTTP client:
// a client with a base URL, a content type and a cancel flag; a request with a
// method, a body and headers; a response with a status code and text.
//
// Base URLs are settings: a default that an environment variable overrides
// (MarketplaceBaseURL). Requests go over https; plain http only to a loopback
// address (127.0.0.0/8, ::1, "localhost"), so a key is never sent in the clear.
//
// A status 429 ("too many requests") is waited for and repeated: the answer's
// Retry-After in seconds (1 s when missing or unreadable, at most 60 s; the wait
// ends early when the cancel flag is set), three times at most; the fourth 429
// is the response. No other status is repeated.
//
// Request bodies are written with TJSONWriter, which escapes every string.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "core/io/inet_client.h"

namespace app {

using ht::String;
using ht::StringView;

// The base URL of a marketplace: the environment variable EnvName when it is set
// and not empty, else Default; a trailing "/" is dropped.
String MarketplaceBaseURL(const char* EnvName, StringView Default);
inline constexpr char16_t kWBContentURL[] = u"https://content-api.wildberries.ru";
inline constexpr char16_t kOzonURL[] = u"https://api-seller.ozon.ru";
inline constexpr char kWBContentURLEnv[] = "QUORVINE_WB_CONTENT_URL";
inline constexpr char kOzonURLEnv[] = "QUORVINE_OZON_URL";
inline constexpr char16_t kWBMarketplaceURL[] = u"https://marketplace-api.wildberries.ru";
inline constexpr char16_t kWBStatisticsURL[] = u"https://statistics-api.wildberries.ru";
inline constexpr char kWBMarketplaceURLEnv[] = "QUORVINE_WB_MARKETPLACE_URL";
inline constexpr char kWBStatisticsURLEnv[] = "QUORVINE_WB_STATISTICS_URL";

// Raises ht::Exception unless URL is https, or http to a loopback host.
void CheckMarketplaceURL(StringView URL);

// One JSON text, written in order: objects, strings (escaped) and integers.
class TJSONWriter {
 public:
  // Opens an object: the root or an array item without a name, a member with one.
  TJSONWriter& BeginObject(StringView Name = {});
  TJSONWriter& EndObject();
  TJSONWriter& Str(StringView Name, StringView Value);
  TJSONWriter& Num(StringView Name, int64_t Value);
  const String& Text() const { return FText; }

 private:
  void Member(StringView Name);
  String FText;
  std::vector<bool> FFirst;  // per open object: no member written yet
};

enum class TRESTRequestMethod { rmGET, rmPOST, rmPUT, rmDELETE };

class TRESTResponse {
 public:
  int32_t StatusCode = 0;
  String Content;      // the body as text
  String ContentType;  // the Content-Type value
  std::string RawBytes;
  void Clear();
  // RawBytes are the body's UTF-8 text: the content type names no other charset.
  bool BodyIsUtf8() const;
};

class TRESTClient {
 public:
  TRESTClient() = default;
  String BaseURL;
  String ContentType;  // sent with bodies that bring none of their own
  // Set from another thread to stop a transfer or a 429 wait (EHtInetAborted).
  const std::atomic<bool>* Cancel = nullptr;
  // How a 429 waits (null: sleeping in steps of 50 ms while Cancel stays clear);
  // tests count the waits.
  std::function<void(int32_t Seconds)> OnRetryWait;
  ht::THtInetClient Http;
  int32_t MaxRetries = 3;
};

class TRESTRequest {
 public:
  TRESTRequest(TRESTClient* AClient, TRESTResponse* AResponse);
  TRESTRequestMethod Method = TRESTRequestMethod::rmGET;
  String Resource;  // added to the client's base URL (may be empty)
  // Removes the body (headers stay).
  void ClearBody();
  // The body and its content type (empty: the client's).
  void AddBody(StringView ABody, StringView AContentType = {});
  // A header sent with every request of this object; a second one of the same
  // name replaces it. A value holding CR or LF is refused when sent.
  void AddHeader(StringView Name, StringView Value);
  // Sends the request and fills the response (any status). Transport errors raise.
  void Execute();

 private:
  TRESTClient* FClient;
  TRESTResponse* FResponse;
  std::string FBody;
  String FBodyContentType;
  std::vector<std::pair<String, String>> FHeaders;
};

// The error of a marketplace answer whose status is not 200, for the seller to
// read. The server's own words: of a JSON object its "detail", else "message"
// (Ozon), "errorText" or "title" (Wildberries), else the object's text; of a page
// of markup its text (tags, scripts and styles dropped, white space collapsed);
// else the content as it came. Then cut to kErrorLines lines of at most
// kErrorLineMax characters. Status 401 gives "Ошибка авторизации по API ключу",
// CR LF and those words; any other "HTTP <status>: " and the words, or
// "HTTP <status>: пустой ответ сервера" when there are none.
String MarketplaceErrorText(int32_t StatusCode, const String& Content);
inline constexpr size_t kErrorLines = 4;
inline constexpr size_t kErrorLineMax = 200;
// The text a page of markup shows, for an error message: its lines (block
// elements and "br" end one) with white space collapsed, empty ones and a line
// that repeats the one before dropped, at most kErrorLines lines of at most
// kErrorLineMax characters ("…" where cut), joined by CR LF.
String ErrorPageText(StringView Html);

}  // namespace app
