/*
 * Runs blocking HTTP and HTTPS requests through libcurl and hands back text, bytes or a full
 * response record. The public request methods pass a Reply to SendRequest, which performs one
 * transfer per hop and follows redirects itself, so it can decide at every hop what is sent along.
 * During a transfer libcurl calls static callbacks that fill the Reply and flag why they stopped
 * it; SendRequest reads those flags afterwards to choose the exception. A client owns one easy
 * handle tied to one origin, while DNS answers and TLS sessions live in a process-wide share
 * guarded by mutexes.
 */
#include "core/io/inet_client.h"

#include "core/encoding/base64.h"

#include "core/io/curl_library.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/encoding/codepage.h"
#include "core/encoding/text_input.h"

namespace ht {

namespace {

// Counted in String characters before any escaping; only GetBytes applies it.
constexpr size_t kMaxBytesUrlLength = 4096;

// ---------------------------------------------------------------------------
// The process-wide share: DNS answers and TLS sessions for all clients.

struct SharedState {
  CURLSH* share = nullptr;
  // One mutex per kind of shared data, indexed by curl_lock_data, so a DNS lookup does not wait
  // for a TLS session access.
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

void ShareLock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<SharedState*>(user)->locks[data].lock();
}

void ShareUnlock(CURL*, curl_lock_data data, void* user) {
  static_cast<SharedState*>(user)->locks[data].unlock();
}

// The HTTP library; failing to load it is a failure of the request, as every other.
const TCurlLibrary& Curl() {
  try {
    return CurlLibrary();
  } catch (const EHtInetException&) {
    // Passed on untouched, because the handler below would also match it and rebuild it as a plain
    // EHtInetException, losing a derived type.
    throw;
  } catch (const Exception& e) {
    throw EHtInetException(e.Message());
  }
}

// Created once, on first use, and kept for the life of the process (clients in
// static storage may outlive any other owner).
SharedState& Shared() {
  // The language runs this initialiser once even when several threads arrive together. If it
  // throws, the static stays uninitialised and the next call tries again.
  static SharedState* state = [] {
    if (Curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw EHtInetException("The HTTP library could not be initialised");
    auto* s = new SharedState;
    s->share = Curl().share_init();
    if (!s->share) throw EHtInetException("The HTTP library could not be initialised");
    // The lock callbacks and their user pointer go in before any data is shared, since easy
    // handles of different threads use the share at the same time.
    Curl().share_setopt(s->share, CURLSHOPT_LOCKFUNC, ShareLock);
    Curl().share_setopt(s->share, CURLSHOPT_UNLOCKFUNC, ShareUnlock);
    Curl().share_setopt(s->share, CURLSHOPT_USERDATA, s);
    Curl().share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    Curl().share_setopt(s->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return s;
  }();
  return *state;
}

// ---------------------------------------------------------------------------
// Small helpers

// Percent-encodes the bytes a URL may not carry raw (controls, space, non-ASCII).
std::string EscapeUrlBytes(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    // A percent sign passes through unchanged, so a URL that is already escaped is not escaped
    // twice. A space becomes %20, and é, which is C3 A9 in UTF-8, becomes %C3%A9.
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

struct UrlParts {
  std::string url;  // normalised
  std::string scheme, host, port, pathAndQuery;
  std::string Origin() const { return scheme + "://" + host + ":" + port; }
};

struct CurluDeleter {
  void operator()(CURLU* u) const { Curl().url_cleanup(u); }
};

// Copies one component out of the parsed URL and releases libcurl's string. A missing component
// and a failed lookup both come back as an empty string, so callers that need a part must test for
// it.
std::string UrlPart(CURLU* u, CURLUPart what, unsigned flags = 0) {
  char* s = nullptr;
  if (Curl().url_get(u, what, &s, flags) != CURLUE_OK || !s) return {};
  std::string r(s);
  Curl().free(s);
  return r;
}

// Parses and normalises a URL, throwing EHtInetException when it cannot be used. SendRequest puts
// the caller's URL and every redirect target through it, so the scheme and host checks hold for
// both.
UrlParts CrackUrl(const std::string& text) {
  std::unique_ptr<CURLU, CurluDeleter> u(Curl().url());
  if (!u) throw EHtInetException("Out of memory");
  const CURLUcode rc = Curl().url_set(u.get(), CURLUPART_URL, EscapeUrlBytes(text).c_str(), 0);
  if (rc != CURLUE_OK) throw EHtInetException(std::string("Invalid URL: ") + Curl().url_strerror(rc));
  UrlParts p;
  p.scheme = UrlPart(u.get(), CURLUPART_SCHEME);
  std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // The request code knows only these two schemes, and a redirect could name another one.
  if (p.scheme != "http" && p.scheme != "https")
    throw EHtInetException("Invalid URL: unsupported scheme \"" + p.scheme + "\"");
  p.host = UrlPart(u.get(), CURLUPART_HOST);
  std::transform(p.host.begin(), p.host.end(), p.host.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (p.host.empty()) throw EHtInetException("Invalid URL: no host name");
  // The flag makes libcurl report 80 or 443 when the URL names no port; without it, equal servers
  // could yield different origins.
  p.port = UrlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  p.pathAndQuery = UrlPart(u.get(), CURLUPART_PATH);
  const std::string query = UrlPart(u.get(), CURLUPART_QUERY);
  // The query comes without its question mark, so it is put back here; an empty query adds
  // nothing.
  if (!query.empty()) p.pathAndQuery += "?" + query;
  p.url = UrlPart(u.get(), CURLUPART_URL);
  return p;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};

// A header value as UTF-8; line breaks would start another header, so they are refused.
std::string HeaderValue(StringView v) {
  if (v.find_first_of(u"\r\n") != StringView::npos)
    throw EHtInetException("Invalid header value: line breaks are not allowed");
  return StringToUtf8(v);
}

// A header name: one token of visible characters without separators.
std::string HeaderName(StringView n) {
  static const char16_t* kSeparators = u"()<>@,;:\\\"/[]?={} \t";
  if (n.empty()) throw EHtInetException("Invalid header name: empty");
  // The search length 19 is the number of characters in kSeparators and has to change with that
  // string. "X-Trace" passes, while "X:Trace" and "X Trace" are refused.
  for (char16_t c : n)
    if (c <= 32 || c >= 127 || std::char_traits<char16_t>::find(kSeparators, 19, c))
      throw EHtInetException("Invalid header name: " + StringToUtf8(n));
  return StringToUtf8(n);
}

// Expects a lower-cased type without parameters, as DecodeResponseText prepares it.
// "application/problem+json" matches by its suffix; a bare "+json" does not, because something
// must stand before it.
bool IsJsonMediaType(const std::string& mediaType) {
  return mediaType == "application/json" || mediaType == "text/json" ||
         (mediaType.size() > 5 && mediaType.compare(mediaType.size() - 5, 5, "+json") == 0);
}

// Bytes moving in either direction, watched so that a request fails once TimeOut
// ms pass in which nothing moved: the upload of a body counts as much as the
// answer, so a server that takes the body and never answers is left as soon as one
// that never answers a GET. The connection itself has its own time-out.
struct ProgressWatch {
  CURL* handle = nullptr;
  std::chrono::milliseconds limit{0};
  // Time of the last movement, set by the first callback after connecting and read only after
  // that.
  std::chrono::steady_clock::time_point last{};
  // Starts at -1, a count libcurl does not report, so the first callback after connecting sees a
  // change even at 0 bytes and starts the silence clock.
  curl_off_t up = -1, down = -1;
  bool connected = false;
  bool stalled = false;
  const std::atomic<bool>* abort = nullptr;  // the client's AbortFlag
  bool aborted = false;
  std::chrono::steady_clock::time_point deadline{};  // the client's Deadline
  bool late = false;
};

// libcurl calls this regularly during a transfer, also while nothing moves. A nonzero return ends
// the transfer with an error, and the flag set just before tells SendRequest which exception to
// raise. Abort and deadline are tested first, so they work during connecting too.
int WatchProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* w = static_cast<ProgressWatch*>(user);
  if (w->abort && w->abort->load(std::memory_order_relaxed)) {
    w->aborted = true;
    return 1;  // aborts the transfer
  }
  const auto now = std::chrono::steady_clock::now();
  // A default-constructed time point means that no deadline is set.
  if (w->deadline != std::chrono::steady_clock::time_point{} && now >= w->deadline) {
    w->late = true;
    return 1;  // aborts the transfer
  }
  if (!w->connected) {
    curl_off_t connect = 0, pretransfer = 0;
    Curl().easy_getinfo(w->handle, CURLINFO_CONNECT_TIME_T, &connect);
    Curl().easy_getinfo(w->handle, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    // Neither time is known yet, so the connection is still being made and
    // CURLOPT_CONNECTTIMEOUT_MS limits the wait. The silence limit must not count this phase.
    if (connect <= 0 && pretransfer <= 0) return 0;
    w->connected = true;
  }
  // Any change in either count restarts the silence clock. With a limit of 30000 ms, a byte every
  // 29 s keeps the request alive, and only the deadline would end it.
  if (ulnow != w->up || dlnow != w->down) {
    w->up = ulnow;
    w->down = dlnow;
    w->last = now;
    return 0;
  }
  if (now - w->last < w->limit) return 0;
  w->stalled = true;
  return 1;  // aborts the transfer
}

}  // namespace

// ---------------------------------------------------------------------------

struct THtInetClient::Reply {
  // Its address is given to libcurl for each hop, so the Reply must stay in place while a transfer
  // runs.
  ProgressWatch progress;
  std::string body;
  long code = 0;
  std::string contentType;
  // Copied from MaxResponseSize for each hop, because the static WriteBody has no access to the
  // client.
  int64_t limit = 0;
  bool tooLarge = false;
  bool certRequested = false;  // the server asked for a client certificate
  std::vector<std::pair<std::string, std::string>> headers;  // of the last answer read
};

// Watches the TLS handshake trace for the server's certificate request; every
// other trace (headers with credentials included) is dropped unread.
int THtInetClient::WatchTrace(void*, int type, char* data, size_t size, void* user) {
  // The trace text is not zero-terminated, hence the view with its explicit size. The flag matters
  // only if the transfer fails while no client certificate is configured.
  if (type == CURLINFO_TEXT &&
      std::string_view(data, size).find("Request CERT") != std::string_view::npos)
    static_cast<Reply*>(user)->certRequested = true;
  return 0;
}

size_t THtInetClient::WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never grows past the limit. With a limit of 10 and 8
  // bytes held, 2 more are accepted and 3 more stop the transfer.
  if (int64_t(reply->body.size() + n) > reply->limit) {
    reply->tooLarge = true;
    // Any return other than n makes libcurl fail the transfer; SendRequest then finds tooLarge set
    // and reports the size instead of a write error.
    return 0;  // aborts the transfer
  }
  reply->body.append(data, n);
  return n;
}

// Header lines of the answer; a status line (a new answer after a 100 or a
// redirect) starts the list again.
size_t THtInetClient::WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    reply->headers.clear();
    return n;
  }
  const size_t colon = line.find(':');
  // The blank line that ends a header block has no colon and is skipped here. n is still returned,
  // since a smaller count would abort the transfer.
  if (colon == std::string_view::npos || colon == 0) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Bounds the memory a server can claim with headers; lines past the 200th are dropped and the
  // request goes on.
  if (reply->headers.size() < 200)
    reply->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return n;
}

THtInetClient::THtInetClient() {
  NewHandle();
}

THtInetClient::~THtInetClient() {
  if (curl_) Curl().easy_cleanup(static_cast<CURL*>(curl_));
}

// A fresh easy handle: the old one's connection is closed; the shared DNS and
// TLS session caches stay.
void THtInetClient::NewHandle() {
  // Fetched first because Shared performs the global initialisation that easy_init relies on.
  SharedState& shared = Shared();
  CURL* c = Curl().easy_init();
  if (!c) throw EHtInetException("The HTTP library could not be initialised");
  Curl().easy_setopt(c, CURLOPT_SHARE, shared.share);
  // The old handle is released only once its replacement exists, so a failed easy_init leaves the
  // client with a usable handle.
  if (curl_) Curl().easy_cleanup(static_cast<CURL*>(curl_));
  curl_ = c;
  // An empty origin equals no real one, so the next request cannot mistake this handle for a
  // connected one.
  openOrigin_.clear();
}

void THtInetClient::Disconnect() {
  NewHandle();
  LastHost.clear();
  LastPath.clear();
  LastURL.clear();
}

// Sends the request and follows redirects until an answer is final, leaving that answer in reply.
// Any HTTP status counts as success here; the callers judge it. Transport failures, refused
// headers or URLs, an abort, a passed deadline and too many redirects are thrown.
void THtInetClient::SendRequest(const String& URL, const char* Verb, const std::string& Data,
                                Reply& reply) {
  CURL* c = static_cast<CURL*>(curl_);
  UrlParts parts = CrackUrl(StringToUtf8(URL));
  // Kept for the whole call, because credentials and extra headers belong to this origin and not
  // to that of the previous hop.
  const std::string firstOrigin = parts.Origin();
  std::string verb = Verb;
  bool withBody = verb != "GET";
  bool sendCredentials = !Password.empty();
  bool sendExtraHeaders = true;
  // Every extra header is checked before anything is sent.
  std::vector<std::string> extraHeaders;
  for (const auto& [name, value] : RequestHeaders)
    extraHeaders.push_back(HeaderName(name) + ": " + HeaderValue(value));
  if (AbortFlag && AbortFlag->load()) throw EHtInetAborted("Operation aborted");
  // Builds the exception for both places that can notice a passed deadline: here before sending,
  // and after a transfer that WatchProgress stopped.
  const auto late = [] { return EHtInetDeadline("The transfer did not finish before its deadline"); };
  if (Deadline != std::chrono::steady_clock::time_point{} &&
      std::chrono::steady_clock::now() >= Deadline)
    throw late();
  const std::string credentials = StringToUtf8(User) + ":" + StringToUtf8(Password);

  // Each pass sends one complete request. The loop is left by returning the final answer or by
  // throwing.
  for (int32_t hop = 0;; ++hop) {
    // One open connection per client: another server replaces it.
    if (parts.Origin() != openOrigin_) {
      NewHandle();
      // NewHandle has freed the handle c pointed to, so the pointer must be read again.
      c = static_cast<CURL*>(curl_);
    }
    // Clears the options of the previous request but keeps the live connection and the attached
    // share, which is why NewHandle alone sets CURLOPT_SHARE.
    Curl().easy_reset(c);
    // Drops the body, headers and flags of the previous hop. This has to precede the assignments
    // to reply below.
    reply = Reply{};
    reply.limit = MaxResponseSize;
    char errbuf[CURL_ERROR_SIZE] = {0};
    Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    Curl().easy_setopt(c, CURLOPT_URL, parts.url.c_str());
    Curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Automatic following would bypass the checks on scheme, credentials and verb at the end of
    // this loop.
    Curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed below
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    Curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(c, CURLOPT_MAXCONNECTS, 1L);  // one open connection per client
    Curl().easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = StringToUtf8(CAFile);
    if (!caFile.empty()) Curl().easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    const std::string certFile = StringToUtf8(ClientCertFile);
    const std::string keyFile = StringToUtf8(ClientKeyFile);
    // The handshake trace is needed only with TLS. CURLOPT_VERBOSE has to be on for the callback
    // to run, and with WatchTrace installed nothing is printed to stderr.
    if (parts.scheme == "https") {
      Curl().easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchTrace);
      Curl().easy_setopt(c, CURLOPT_DEBUGDATA, &reply);
      Curl().easy_setopt(c, CURLOPT_VERBOSE, 1L);
    }
    if (!certFile.empty()) {
      Curl().easy_setopt(c, CURLOPT_SSLCERT, certFile.c_str());
      if (!keyFile.empty()) Curl().easy_setopt(c, CURLOPT_SSLKEY, keyFile.c_str());
    }
    // 5 s resolve + 5 s connect with a TimeOut, else 60 s; then TimeOut (else 30 s)
    // without a byte sent or received ends the request.
    Curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, TimeOut != 0 ? 10000L : 60000L);
    reply.progress.handle = c;
    reply.progress.abort = AbortFlag;
    reply.progress.deadline = Deadline;
    // A TimeOut of 500 gives 500 ms of allowed silence but still 10 s for connecting; 0 gives 30 s
    // and 60 s.
    reply.progress.limit = std::chrono::milliseconds(TimeOut != 0 ? TimeOut : 30000);
    // Progress callbacks are off by default, and without them neither the abort flag, the deadline
    // nor the silence limit would work.
    Curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, WatchProgress);
    Curl().easy_setopt(c, CURLOPT_XFERINFODATA, &reply.progress);
    // Compressed answers are asked for and decoded; the size limit applies to the
    // decoded body (WriteBody sees it decoded).
    Curl().easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

    if (verb == "GET") {
      Curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
      // CURLOPT_POSTFIELDS below makes the request a POST; this option replaces only the verb in
      // the request line, so a PUT can carry a body the same way.
      if (verb != "POST") Curl().easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.c_str());
      // A POST sets its fields even when Data is empty, because libcurl would otherwise try to
      // read a body from its read callback. Other verbs with empty Data send no body.
      if (withBody && (verb == "POST" || !Data.empty())) {
        Curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Data.size()));
        // libcurl keeps this pointer without copying the bytes, so Data must live until the
        // transfer ends; the caller's reference ensures that.
        Curl().easy_setopt(c, CURLOPT_POSTFIELDS, Data.data());
      }
    }

    // The header block, in this order.
    curl_slist* list = nullptr;
    auto add = [&](const std::string& line) {
      // A failed append returns null and leaves the old list intact, so the result goes to a
      // separate variable and the old list can still be freed.
      curl_slist* next = Curl().slist_append(list, line.c_str());
      if (!next) {
        Curl().slist_free_all(list);
        throw EHtInetException("Out of memory");
      }
      list = next;
    };
    if (sendCredentials)
      add("Authorization: Basic " + StringToUtf8(BytesToBase64NoWrap(credentials)));
    if (!Referer.empty()) add("Referer: " + HeaderValue(Referer));
    if (!ContentType.empty()) add("Content-Type: " + HeaderValue(ContentType));
    if (withBody && !Data.empty()) add("Content-Length: " + std::to_string(Data.size()));
    if (sendExtraHeaders)
      for (const std::string& line : extraHeaders) add(line);
    add("User-Agent: Mozilla/5.0");
    add("Connection: keep-alive");
    // A name with a colon and no value tells libcurl to leave out the header it would add on its
    // own.
    add("Accept:");  // no default accept line
    add("Expect:");  // send bodies at once
    // libcurl does not copy the list, so it must outlive easy_perform. From here on it is freed at
    // the end of the hop, also when an exception leaves the loop.
    std::unique_ptr<curl_slist, SlistDeleter> headers(list);
    Curl().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    Curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    Curl().easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    Curl().easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
    Curl().easy_setopt(c, CURLOPT_HEADERDATA, &reply);

    const CURLcode rc = Curl().easy_perform(c);
    // Recorded on failure as well, so a retry to the same server keeps this handle and libcurl
    // decides whether its connection is still usable.
    openOrigin_ = parts.Origin();
    // Nothing of this call may be touched when the handle closes its connection later.
    Curl().easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    Curl().easy_setopt(c, CURLOPT_VERBOSE, 0L);
    Curl().easy_setopt(c, CURLOPT_DEBUGFUNCTION, nullptr);
    Curl().easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    Curl().easy_setopt(c, CURLOPT_HEADERFUNCTION, nullptr);
    Curl().easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
    // LastURL keeps the URL the caller passed, while LastHost and LastPath follow the current hop;
    // after a redirect they can name different servers.
    LastURL = URL;
    LastHost = Utf8ToString(parts.host);
    LastPath = Utf8ToString(parts.pathAndQuery);
    if (rc != CURLE_OK) {
      // The reasons noted by the callbacks are tested before rc, which would only say that a
      // callback stopped the transfer.
      if (reply.progress.aborted) throw EHtInetAborted("Operation aborted");
      if (reply.progress.late) throw late();
      if (reply.progress.stalled)
        throw EHtInetException("Operation timed out: nothing was sent or received for " +
                               std::to_string(reply.progress.limit.count()) + " ms (curl error " +
                               std::to_string(int(CURLE_OPERATION_TIMEDOUT)) + ")");
      if (reply.tooLarge)
        throw EHtInetException("The response is larger than " + std::to_string(MaxResponseSize) +
                               " bytes");
      std::string text = errbuf[0] ? errbuf : Curl().easy_strerror(rc);
      // The server wants a client certificate and none is configured.
      if (certFile.empty() && (rc == CURLE_SSL_CLIENTCERT || reply.certRequested))
        throw EHtInetException("No SSL certificates found");
      throw EHtInetException(text + " (curl error " + std::to_string(int(rc)) + ")");
    }
    Curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.code);
    const char* ct = nullptr;
    Curl().easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct);
    // The string belongs to the handle and is copied before the next request can invalidate it; a
    // missing header gives an empty type.
    reply.contentType = ct ? ct : "";

    const long code = reply.code;
    const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
    const char* location = nullptr;
    // libcurl resolves a relative Location against the current URL, so this is an absolute URL
    // even though following is switched off.
    if (redirect) Curl().easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    // A redirect status without a usable Location is returned to the caller like any other answer.
    if (!redirect || !location || !*location) return;

    // With MaxRedirects at 10, hops 0 to 10 may be sent, which is eleven requests; a redirect in
    // the eleventh answer fails. With 0 the first redirect already fails.
    if (hop >= MaxRedirects) throw EHtInetException("Too many redirects");
    UrlParts next = CrackUrl(location);
    if (parts.scheme == "https" && next.scheme != "https")
      throw EHtInetException("Redirect from https to http refused");
    // Credentials go to the first server only.
    if (next.Origin() != firstOrigin) {
      sendCredentials = false;
      sendExtraHeaders = false;
    }
    // See-other always, and moved / found for a POST, continue with GET.
    if (code == 303 || ((code == 301 || code == 302) && verb == "POST")) {
      if (verb != "GET") verb = "GET";
      withBody = false;
    }
    parts = std::move(next);
  }
}

String THtInetClient::ReadResponseText(const Reply& reply) {
  // An answer without a type leaves the member alone, so Get, Post and Delete clear it before
  // sending.
  if (!reply.contentType.empty()) ResponseContentType = Utf8ToString(reply.contentType);
  const String text = DecodeResponseText(reply.body, ResponseContentType);
  // Set before the 401 test, so a caller that catches the exception can still read the code.
  ResponseCode = int32_t(reply.code);
  if (ResponseCode == 401) throw EHtInetException(u"401: " + text);
  return text;
}

String THtInetClient::Get(const String& AURL) {
  ResponseContentType.clear();
  Reply reply;
  SendRequest(AURL, "GET", {}, reply);
  return ReadResponseText(reply);
}

TBytes THtInetClient::GetBytes(const String& AURL) {
  // Returns before anything is sent, so ResponseCode and ResponseContentType still describe the
  // previous request.
  if (AURL.size() > kMaxBytesUrlLength) return {};
  Reply reply;
  SendRequest(AURL, "GET", {}, reply);
  // Stored before the status test, because an empty result alone does not tell an error status
  // from an empty resource.
  ResponseCode = int32_t(reply.code);
  ResponseContentType = Utf8ToString(reply.contentType);
  // An error page is not the resource asked for.
  if (reply.code < 200 || reply.code > 299) return {};
  return TBytes(reply.body.begin(), reply.body.end());
}

THtInetResponse THtInetClient::Request(std::string_view AVerb, const String& AURL,
                                       const std::string& ABody) {
  std::string verb(AVerb);
  for (char& ch : verb) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  // Only letters A to Z are accepted after upper-casing, so "get" works, while an empty verb or
  // one with a space or line break cannot reach the request line.
  if (verb.empty() || verb.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
    throw EHtInetException("Invalid request method: " + std::string(AVerb));
  Reply reply;
  SendRequest(AURL, verb.c_str(), verb == "GET" ? std::string() : ABody, reply);
  THtInetResponse r;
  r.StatusCode = int32_t(reply.code);
  r.ContentType = std::move(reply.contentType);
  r.Body = std::move(reply.body);
  r.Headers = std::move(reply.headers);
  ResponseCode = r.StatusCode;
  // Taken from r, because the string in reply has been moved out by now.
  ResponseContentType = Utf8ToString(r.ContentType);
  return r;
}

std::string THtInetResponse::Header(std::string_view Name) const {
  for (const auto& [n, v] : Headers) {
    // Names of different length cannot match, and the loop below relies on equal lengths when it
    // indexes both. For a header sent several times, such as Set-Cookie, the first value is
    // returned; Headers holds the others.
    if (n.size() != Name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(n[i])) ==
             std::tolower(static_cast<unsigned char>(Name[i]));
    if (same) return v;
  }
  return {};
}

String THtInetResponse::Text() const {
  return THtInetClient::DecodeResponseText(Body, Utf8ToString(ContentType));
}

String THtInetClient::Post(const String& AURL, const std::string& query,
                           const String& AContentType) {
  // The member is overwritten, so this type is also sent by later Get, GetBytes and Request calls
  // until it is changed.
  ContentType = AContentType.empty() ? String(u"text/html; charset=utf-8") : AContentType;
  ResponseContentType.clear();
  Reply reply;
  SendRequest(AURL, "POST", query, reply);
  return ReadResponseText(reply);
}

String THtInetClient::Delete(const String& AURL, const std::string& query,
                             const String& AContentType) {
  ContentType = AContentType.empty() ? String(u"text/html; charset=utf-8") : AContentType;
  ResponseContentType.clear();
  Reply reply;
  SendRequest(AURL, "DELETE", query, reply);
  return ReadResponseText(reply);
}

String THtInetClient::CharsetFromContentType(StringView s) {
  const String lower = AsciiLower(s);
  const size_t at = lower.find(u"charset=");
  if (at == String::npos) return {};
  // 8 is the length of "charset=". From 'text/html; Charset="UTF-8"; x=1' the part up to the next
  // semicolon is '"UTF-8"' in lower case, and the quotes are then removed to give utf-8.
  const size_t from = at + 8;
  const size_t end = lower.find(u';', from);
  String cs = Trim(StringView(lower).substr(from, end == String::npos ? String::npos : end - from));
  // A quoted value is allowed by the media-type syntax.
  if (cs.size() >= 2 && cs.front() == u'"' && cs.back() == u'"') cs = cs.substr(1, cs.size() - 2);
  return cs;
}

String THtInetClient::DecodeResponseText(std::string_view body, StringView contentType) {
  TTextDecodeRules rules;
  rules.DeclaredCodePage =
      CodePageOfCharset(CharsetFromContentType(contentType), HttpCharsetNames());
  std::string media = StringToUtf8(AsciiLower(contentType));
  // Without a semicolon, find gives npos and the whole value stays. "Application/JSON ; charset=x"
  // becomes "application/json " here and loses its space in the next step.
  media = media.substr(0, media.find(';'));
  media = StringToUtf8(Trim(Utf8ToString(media)));
  if (IsJsonMediaType(media)) rules.FallbackCodePage = CP_UTF8;
  return DecodeTextBytes(body, rules);
}

}  // namespace ht
