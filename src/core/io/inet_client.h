// THtInetClient: a small synchronous HTTP(S) client (libcurl underneath).
//
// A client keeps its connection open between calls, so consecutive requests to
// one server reuse one connection; a request to another server replaces it.
// DNS answers and TLS sessions are shared by all clients of the process.
//
// Transport rules: certificates are verified (against the system store, or
// against CAFile when it is set), TLS 1.2 at least, no retry over plain http
// after a TLS failure, redirects never go from https to http, and credentials
// are never sent to another host after a redirect. A client certificate is
// presented only when ClientCertFile is set. Answers compressed with gzip or
// deflate (Content-Encoding) are decoded; MaxResponseSize bounds the decoded body.
//
// A client is used by one thread at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// Failures of the client: transport errors, "401: <body>", "No SSL certificates found".
HT_DECLARE_EXCEPTION(EHtInetException, Exception);
// A transfer stopped because the client's AbortFlag was set: "Operation aborted".
HT_DECLARE_EXCEPTION(EHtInetAborted, EHtInetException);
// A transfer stopped because the client's Deadline passed.
HT_DECLARE_EXCEPTION(EHtInetDeadline, EHtInetException);

// One answer of THtInetClient::Request, whatever its status.
struct THtInetResponse {
  int32_t StatusCode = 0;
  std::string ContentType;  // the Content-Type value, empty when none
  std::string Body;         // the body bytes (decoded when they came compressed)
  // The header lines of the final answer, in order (name as sent, value trimmed).
  std::vector<std::pair<std::string, std::string>> Headers;
  // The value of the first header of that name (any case), empty when none.
  std::string Header(std::string_view Name) const;
  // The body as text (THtInetClient::DecodeResponseText).
  String Text() const;
};

class THtInetClient {
 public:
  THtInetClient();
  ~THtInetClient();
  THtInetClient(const THtInetClient&) = delete;
  THtInetClient& operator=(const THtInetClient&) = delete;

  // The response body as text. Status 401 raises EHtInetException "401: <text>";
  // any other status returns the text and sets ResponseCode.
  String Get(const String& AURL);
  // The response body as bytes; empty for a URL longer than 4096 characters
  // (nothing is sent) and for a status outside 200..299 (ResponseCode tells).
  TBytes GetBytes(const String& AURL);
  // Sends query as the body. ContentType becomes AContentType, or
  // "text/html; charset=utf-8" when that is empty, and stays for later calls.
  String Post(const String& AURL, const std::string& query, const String& AContentType = {});
  // As Post with the verb DELETE.
  String Delete(const String& AURL, const std::string& query, const String& AContentType = {});

  // Sends AVerb ("GET", "POST", "PUT", "DELETE", ...) with ABody (none for GET)
  // and returns the answer with any status: nothing is raised for 401 or an
  // error status, only for transport failures (EHtInetAborted when AbortFlag
  // stopped it). ContentType is sent when set; RequestHeaders after it.
  THtInetResponse Request(std::string_view AVerb, const String& AURL, const std::string& ABody);

  // Closes the open connection (the next request opens a new one).
  void Disconnect();

  // The lower-cased charset parameter of a Content-Type value, or empty.
  static String CharsetFromContentType(StringView s);
  // Response bytes as text: a byte-order mark wins; then the declared charset;
  // JSON media types are UTF-8; otherwise UTF-8 when the bytes are valid UTF-8,
  // else the ANSI code page.
  static String DecodeResponseText(std::string_view body, StringView contentType);

  // State of the last request.
  String LastHost;  // host name of the open connection
  String LastPath;  // path and query of the last request
  String LastURL;   // the URL of the last request

  // Settings.
  // ms in which no byte is sent or received (request body included) before a
  // request fails; 0: 30 s. Connecting has 10 s (0: 60 s).
  uint32_t TimeOut = 0;
  String User, Password;  // Basic authentication, sent only when Password is not empty
  String Referer;         // "Referer: " header when not empty
  String ContentType;     // "Content-Type: " header when not empty
  // More request headers, sent in order after the standard ones on every
  // request. A name must be a header token and a value may not hold CR or LF
  // (the request is refused). They go to the first server only: a redirect to
  // another scheme, host or port drops them, as it drops Basic credentials.
  std::vector<std::pair<String, String>> RequestHeaders;
  // When set, a request stops with EHtInetAborted once the flag reads true
  // (checked before sending and while waiting or moving bytes, at least once
  // a second). The flag is the caller's; it must outlive the requests.
  const std::atomic<bool>* AbortFlag = nullptr;
  // When set (not the clock's epoch), a request stops with EHtInetDeadline once
  // the clock passes it, however slowly bytes keep coming (checked as AbortFlag
  // is); a request that would start after it is not sent. It bounds a whole
  // series of requests, where TimeOut bounds only a silence.
  std::chrono::steady_clock::time_point Deadline{};
  String CAFile;          // PEM file of trusted certificates; empty: the system store
  String ClientCertFile;  // PEM client certificate, presented only when set
  String ClientKeyFile;   // its private key (empty: in ClientCertFile)
  int64_t MaxResponseSize = int64_t(256) << 20;  // larger bodies raise EHtInetException
  int32_t MaxRedirects = 10;

  // Results of the last response.
  String ResponseContentType;
  int32_t ResponseCode = 0;

 private:
  struct Reply;
  static size_t WriteBody(char* data, size_t size, size_t count, void* user);
  static size_t WriteHeader(char* data, size_t size, size_t count, void* user);
  static int WatchTrace(void* handle, int type, char* data, size_t size, void* user);
  void SendRequest(const String& URL, const char* Verb, const std::string& Data, Reply& reply);
  String ReadResponseText(const Reply& reply);

  void NewHandle();

  void* curl_ = nullptr;    // CURL easy handle, reused for keep-alive
  std::string openOrigin_;  // scheme://host:port of its open connection
};

}  // namespace ht
