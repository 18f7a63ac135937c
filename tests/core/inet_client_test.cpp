/*
 * Runs the HTTP client against local servers and checks both what it returns and what reached the
 * wire. The plain server reads requests on its own thread and records each one before answering
 * it, so once a client call has returned an answer, the request behind it can be found in the
 * recorded list. For TLS a forked child process answers, while a plain server beside it shows
 * whether anything leaked out unencrypted. Every server takes a port chosen at run time, and its
 * destructor ends the thread or process behind it. The last test drives the command-line tool
 * through a shell instead of the class.
 */
#include "core/io/inet_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "core/encoding/codepage.h"
#include "test_util.h"

namespace ht {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// A plain HTTP/1.1 server on 127.0.0.1 in a thread. It counts accepted
// connections, records every request with its header lines in arrival order,
// and answers through a handler. Connections stay open (keep-alive) until the
// client closes them. It stops on destruction, or by itself after 30 seconds.

struct SeenRequest {
  // The target is what stands between the first and last space of the request line, query
  // included, such as "/post?x=1".
  std::string method, target;
  std::vector<std::string> headers;  // raw lines after the request line
  std::string body;
  int connection = 0;  // 1-based accept number

  // The value of the first header line with this name, or "<none>".
  std::string Header(const std::string& name) const {
    for (const auto& h : headers) {
      // The length check comes first so that the index stays inside the line. The colon must
      // follow directly: "Content" does not match "Content-Type: x", because its eighth character
      // is a hyphen. Names are compared without regard to ASCII case.
      if (h.size() <= name.size() || h[name.size()] != ':') continue;
      if (!SameTextAscii(AsciiToString(h.substr(0, name.size())), AsciiToString(name))) continue;
      std::string v = h.substr(name.size() + 1);
      // A value of spaces only becomes empty, since erasing up to npos removes everything. An
      // empty header thus stays distinct from an absent one.
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
    return "<none>";
  }
};

std::string Reply(int code, const std::string& contentType, const std::string& body,
                  const std::string& extra = {}) {
  // The reason phrase is a fixed "X". An empty contentType leaves the header out altogether, which
  // the character set tests rely on. Lines in extra must end with their own line break.
  std::string r = "HTTP/1.1 " + std::to_string(code) + " X\r\n";
  if (!contentType.empty()) r += "Content-Type: " + contentType + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n";
  return r + body;
}

class TestServer {
 public:
  using Handler = std::function<std::string(const SeenRequest&)>;

  explicit TestServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(listen_, 16);
    // Started last: Run() uses the listening socket at once, and callers may ask for the port as
    // soon as the constructor is done.
    thread_ = std::thread([this] { Run(); });
  }

  ~TestServer() {
    // After the join no other thread touches conns_, so the remaining connections can be closed
    // without a lock. A handler that is still running is waited for.
    stop_ = true;
    thread_.join();
    for (auto& [fd, buf] : conns_) close(fd);
    close(listen_);
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  int Accepts() const { return accepts_; }
  int NonHttpConnections() const { return nonHttp_; }
  std::vector<SeenRequest> Requests() {
    // Returns a copy made under the lock, so the caller can go through it while the server thread
    // keeps adding requests.
    std::lock_guard g(lock_);
    return requests_;
  }

 private:
  struct Conn {
    // Bytes received but not yet consumed; between requests this is empty or holds the start of
    // the next one.
    std::string in;
    int number;
  };

  void Run() {
    // The deadline ends only the loop; sockets stay open until the destructor closes them.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      // The list is built anew in each pass, with the listening socket at index 0 and the known
      // connections after it. A connection accepted in this pass is first read in the next one.
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (auto& [fd, c] : conns_) fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      // Accepting comes before the reads, which may close descriptors. In the other order a number
      // just closed could be given to a new connection while its old entry was still waiting in
      // fds.
      if (fds[0].revents & POLLIN) {
        const int fd = accept(listen_, nullptr, nullptr);
        if (fd >= 0) conns_[fd] = Conn{{}, ++accepts_};
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const int fd = fds[i].fd;
        char buf[65536];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        Conn& c = conns_[fd];
        if (n > 0) c.in.append(buf, size_t(n));
        // An HTTP method starts with a capital letter, while a TLS handshake starts with a byte
        // that is none. Handled requests are erased from the front, so the first byte is the start
        // of a request. Setting n to 0 makes the code below close the connection.
        if (!c.in.empty() && !(c.in[0] >= 'A' && c.in[0] <= 'Z')) {
          ++nonHttp_;  // a TLS handshake or other non-HTTP bytes
          n = 0;
        }
        bool closeIt = n <= 0;
        // One read can bring several requests, so this goes on until HandleOne finds no complete
        // one or asks for the connection to be closed.
        while (!closeIt && HandleOne(fd, c, closeIt)) {
        }
        if (closeIt) {
          close(fd);
          // This destroys the entry that c refers to, so c must not be used afterwards.
          conns_.erase(fd);
        }
      }
    }
  }

  // Answers one complete request from c.in, if there is one.
  bool HandleOne(int fd, Conn& c, bool& closeIt) {
    // While the head or body is incomplete this returns false and leaves c.in as it is, so the
    // next read starts parsing from the front again. Nothing is recorded or answered before the
    // whole request is there.
    const size_t end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    SeenRequest r;
    r.connection = c.number;
    size_t at = 0, nl = c.in.find("\r\n");
    const std::string first = c.in.substr(0, nl);
    r.method = first.substr(0, first.find(' '));
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so 4 characters from position 4 give
    // "/a?b".
    r.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    at = nl + 2;
    // end is where the last header line's own line break starts. After that line, at becomes end +
    // 2 and the loop stops; a request without headers never enters it.
    while (at < end) {
      nl = c.in.find("\r\n", at);
      r.headers.push_back(c.in.substr(at, nl - at));
      at = nl + 2;
    }
    const std::string lengthText = r.Header("Content-Length");
    const size_t length = lengthText == "<none>" ? 0 : std::stoul(lengthText);
    if (c.in.size() < end + 4 + length) return false;
    r.body = c.in.substr(end + 4, length);
    c.in.erase(0, end + 4 + length);
    {
      // The lock covers only the list, not the handler, so a slow handler does not hold up
      // Requests(). Recording comes before answering, which lets tests look for a request right
      // after the client call returns.
      std::lock_guard g(lock_);
      requests_.push_back(r);
    }
    const std::string out = handler_(r);
    // send may take only part of a long answer, so it is repeated from where it stopped.
    // MSG_NOSIGNAL turns writing to a connection the client has closed into an error return;
    // without it SIGPIPE would end the test process.
    for (size_t sent = 0; sent < out.size();) {
      const ssize_t k = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (k <= 0) break;
      sent += size_t(k);
    }
    // A handler closes the connection by putting this line into its answer. The search covers the
    // whole answer, body included.
    if (out.find("Connection: close") != std::string::npos) closeIt = true;
    return !closeIt;
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepts_{0};
  std::atomic<int> nonHttp_{0};
  std::map<int, Conn> conns_;
  // Guards requests_ only. conns_ belongs to the server thread until it is joined, and the
  // counters are atomic because tests read them while it runs.
  std::mutex lock_;
  std::vector<SeenRequest> requests_;
};

String U(const std::string& s) {
  return Utf8ToString(s);
}

std::string EchoPath(const SeenRequest& r) {
  return Reply(200, "text/plain; charset=utf-8", "path " + r.target);
}

// ---------------------------------------------------------------------------

TEST(InetClient, HeaderLinesInOrder) {
  TestServer server(EchoPath);
  THtInetClient client;
  client.User = u"user";
  // The colon inside the password is deliberate: Basic credentials are split at the first colon,
  // so a later one must pass through unchanged.
  client.Password = u"pa:ss";
  client.Referer = u"http://example.test/ref";
  // The empty content type leaves the client's own ContentType in force, which the next check and
  // the recorded header both show.
  EXPECT_EQ(client.Post(U(server.Url("/post?x=1")), "a=1&b=2", {}), u"path /post?x=1");
  EXPECT_EQ(client.ContentType, u"text/html; charset=utf-8");
  EXPECT_EQ(client.Get(U(server.Url("/later"))), u"path /later");

  const auto reqs = server.Requests();
  // ASSERT rather than EXPECT, because the lines below index into the list.
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].body, "a=1&b=2");
  const std::vector<std::string> postHeaders = {
      "Host: 127.0.0.1:" + std::to_string(server.Port()),
      "Accept-Encoding: gzip, deflate",
      "Authorization: Basic dXNlcjpwYTpzcw==",
      "Referer: http://example.test/ref",
      "Content-Type: text/html; charset=utf-8",
      "Content-Length: 7",
      "User-Agent: Mozilla/5.0",
      "Connection: keep-alive",
  };
  EXPECT_EQ(reqs[0].headers, postHeaders);
  // The content type stays for later requests; a GET has no Content-Length.
  EXPECT_EQ(reqs[1].method, "GET");
  std::vector<std::string> getHeaders = postHeaders;
  // Index 5 is the Content-Length line; all other lines must be the same, in the same order.
  getHeaders.erase(getHeaders.begin() + 5);
  EXPECT_EQ(reqs[1].headers, getHeaders);
  EXPECT_EQ(client.LastHost, u"127.0.0.1");
  EXPECT_EQ(client.LastPath, u"/later");
  EXPECT_EQ(client.LastURL, U(server.Url("/later")));
}

TEST(InetClient, NoCredentialHeaderWithoutPassword) {
  TestServer server(EchoPath);
  THtInetClient client;
  // A user name alone is not enough for an Authorization header; the password is left empty here.
  client.User = u"user";
  client.Delete(U(server.Url("/item/7")), "", u"application/json");
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "DELETE");
  EXPECT_EQ(reqs[0].Header("Authorization"), "<none>");
  EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
}

TEST(InetClient, LineBreaksInHeaderValuesAreRefused) {
  TestServer server(EchoPath);
  THtInetClient client;
  // Sent as it is, this value would end the Referer line and add a header of its own. The second
  // case does the same with a bare line feed in the content type. Both must raise, and the server
  // must have recorded no request.
  client.Referer = u"http://a.test/\r\nX-Injected: 1";
  EXPECT_THROW(client.Get(U(server.Url("/r"))), EHtInetException);
  client.Referer.clear();
  EXPECT_THROW(client.Post(U(server.Url("/p")), "x", u"text/plain\nX-Injected: 1"), EHtInetException);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(InetClient, ClientsOnSeveralThreads) {
  TestServer server(EchoPath);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      THtInetClient client;
      for (int i = 0; i < 10; ++i) {
        const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
        if (client.Get(U(server.Url(path))) == U("path " + path)) ++good;
      }
    });
  // The threads use server and good by reference, so they must end before either goes away; t is
  // captured by value because the loop changes it. Four threads with ten requests each give the 40
  // expected below.
  for (auto& th : threads) th.join();
  EXPECT_EQ(good, 40);
  EXPECT_EQ(server.Accepts(), 4);  // one kept-alive connection per client
}

TEST(InetClient, OneConnectionPerHostAndReplacedForAnotherHost) {
  TestServer a([](const SeenRequest& r) { return Reply(200, "image/jpeg", "jpeg" + r.target); });
  TestServer b(EchoPath);
  THtInetClient client;
  const TBytes one = client.GetBytes(U(a.Url("/1.jpg")));
  const TBytes two = client.GetBytes(U(a.Url("/2.jpg?size=big")));
  EXPECT_EQ(std::string(one.begin(), one.end()), "jpeg/1.jpg");
  EXPECT_EQ(std::string(two.begin(), two.end()), "jpeg/2.jpg?size=big");
  EXPECT_EQ(a.Accepts(), 1);
  client.Get(U(b.Url("/other")));
  client.GetBytes(U(a.Url("/3.jpg")));
  EXPECT_EQ(b.Accepts(), 1);
  EXPECT_EQ(a.Accepts(), 2);  // the first connection was closed for the other host
  const auto reqs = a.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].connection, reqs[1].connection);
  EXPECT_NE(reqs[1].connection, reqs[2].connection);
}

TEST(InetClient, StatusHandling) {
  TestServer server([](const SeenRequest& r) {
    if (r.target == "/secret") return Reply(401, "text/plain", "denied");
    if (r.target == "/missing") return Reply(404, "text/html", "<h1>not here</h1>");
    return Reply(500, "text/plain", "broken");
  });
  THtInetClient client;
  try {
    // A 401 raises with the code and the body as its message, whereas the 404 and 500 below do not
    // raise. ResponseCode is set even when the call ends in an exception.
    client.Get(U(server.Url("/secret")));
    ADD_FAILURE() << "401 did not raise";
  } catch (const EHtInetException& e) {
    EXPECT_EQ(e.Message(), u"401: denied");
  }
  EXPECT_EQ(client.ResponseCode, 401);
  EXPECT_EQ(client.Get(U(server.Url("/missing"))), u"<h1>not here</h1>");
  EXPECT_EQ(client.ResponseCode, 404);
  EXPECT_EQ(client.ResponseContentType, u"text/html");
  // An error page never comes back as the bytes asked for.
  EXPECT_TRUE(client.GetBytes(U(server.Url("/missing"))).empty());
  EXPECT_EQ(client.ResponseCode, 404);
  EXPECT_TRUE(client.GetBytes(U(server.Url("/crash"))).empty());
  EXPECT_EQ(client.ResponseCode, 500);
}

TEST(InetClient, ResponseCharsets) {
  // The same word in two forms, 12 bytes in UTF-8 and 6 in windows-1251. The last three answers
  // name no character set: JSON is read as UTF-8, bytes that are not valid UTF-8 fall back to the
  // ANSI code page, and a byte order mark decides by itself and is dropped from the text.
  const std::string cyrUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  const std::string cyr1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const String cyr = u"\u041F\u0440\u0438\u0432\u0435\u0442";
  TestServer server([&](const SeenRequest& r) {
    if (r.target == "/utf8") return Reply(200, "text/html; charset=UTF-8", cyrUtf8);
    if (r.target == "/1251") return Reply(200, "text/plain; charset=windows-1251", cyr1251);
    if (r.target == "/json") return Reply(200, "application/json", "{\"a\":\"" + cyrUtf8 + "\"}");
    if (r.target == "/ansi") return Reply(200, "text/plain", cyr1251);
    return Reply(200, "", "\xEF\xBB\xBF" + cyrUtf8);
  });
  THtInetClient client;
  EXPECT_EQ(client.Get(U(server.Url("/utf8"))), cyr);
  EXPECT_EQ(client.ResponseContentType, u"text/html; charset=UTF-8");
  EXPECT_EQ(client.Get(U(server.Url("/1251"))), cyr);
  EXPECT_EQ(client.Get(U(server.Url("/json"))), u"{\"a\":\"" + cyr + u"\"}");
  EXPECT_EQ(client.Get(U(server.Url("/ansi"))), cyr);
  EXPECT_EQ(client.Get(U(server.Url("/bom"))), cyr);
  // This answer had no Content-Type header, so the value left by the request before it must have
  // been cleared.
  EXPECT_EQ(client.ResponseContentType, u"");
}

TEST(InetClient, DecodeAndCharsetRules) {
  // The parameter name matches in either case, the value comes back in lower case without blanks
  // or quotes, and later parameters are ignored.
  EXPECT_EQ(THtInetClient::CharsetFromContentType(u"text/html; Charset=UTF-8 ; x=y"), u"utf-8");
  EXPECT_EQ(THtInetClient::CharsetFromContentType(u"text/html;charset=\"koi8-r\""), u"koi8-r");
  EXPECT_EQ(THtInetClient::CharsetFromContentType(u"text/html"), u"");
  // The UTF-16 row gives its length of 6 explicitly: the bytes contain zeros, and a plain literal
  // would end after the "h".
  struct Case {
    std::string body;
    String type;
    String text;
  } cases[] = {
      {"caf\xC3\xA9", u"text/plain; charset=utf-8", u"caf\u00E9"},
      {"caf\xE9", u"text/plain; charset=iso-8859-1", u"caf\u00E9"},
      {"\xF0\xF2", u"text/plain; charset=koi8-r", u"\u041F\u0420"},
      {"\xE9", u"text/plain; charset=x-unknown", u"\u0439"},  // unknown: UTF-8 or ANSI (1251)
      {"\xE9", u"application/problem+json", u"\uFFFD"},       // JSON is UTF-8 only
      {std::string("\xFF\xFEh\x00i\x00", 6), u"text/plain; charset=utf-8", u"hi"},  // the mark wins
      {"plain", u"", u"plain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(THtInetClient::DecodeResponseText(c.body, c.type), c.text) << httest::Hex(c.body);
}

TEST(InetClient, OverlongUrlSendsNothing) {
  TestServer server(EchoPath);
  THtInetClient client;
  std::string url = server.Url("/");
  std::string at4096 = url + std::string(4096 - url.size(), 'a');
  EXPECT_TRUE(client.GetBytes(U(at4096 + "a")).empty());
  // Gives the server thread, which polls in steps of 20 ms, time to count a connection if one had
  // been made.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server.Accepts(), 0);
  EXPECT_FALSE(client.GetBytes(U(at4096)).empty());
  EXPECT_EQ(server.Accepts(), 1);
}

TEST(InetClient, BadUrlsRaise) {
  THtInetClient client;
  // In turn: empty, without a scheme, two schemes the client does not take, and a scheme with no
  // host after it.
  for (const char16_t* url :
       {u"", u"no scheme at all", u"ftp://127.0.0.1/x", u"file:///etc/passwd", u"http://"}) {
    EXPECT_THROW(client.Get(url), EHtInetException) << StringToUtf8(url);
  }
}

TEST(InetClient, RedirectsKeepCredentialsOnTheFirstHostOnly) {
  // The handler needs the port in a redirect, but the port exists only once the server has been
  // built. It is captured by reference and filled in before the first request goes out.
  int port = 0;
  TestServer server([&](const SeenRequest& r) {
    if (r.target == "/same") return Reply(302, "", "", "Location: /final\r\n");
    if (r.target == "/away")
      return Reply(302, "", "",
                   "Location: http://localhost:" + std::to_string(port) + "/final\r\n");
    if (r.target == "/form") return Reply(303, "", "", "Location: /done\r\n");
    return Reply(200, "text/plain", "at " + r.target);
  });
  port = server.Port();
  THtInetClient client;
  client.User = u"u";
  client.Password = u"p";
  EXPECT_EQ(client.Get(U(server.Url("/same"))), u"at /final");
  EXPECT_EQ(client.Get(U(server.Url("/away"))), u"at /final");
  EXPECT_EQ(client.Post(U(server.Url("/form")), "k=v", u"application/x-www-form-urlencoded"),
            u"at /done");
  const auto reqs = server.Requests();
  // Each call makes two requests: 0 and 1 for the redirect on the same host, 2 and 3 for the one
  // to localhost, 4 and 5 for the form. localhost reaches the same server, so only the host name
  // differs, and that is enough to drop the credentials.
  ASSERT_EQ(reqs.size(), 6u);
  EXPECT_NE(reqs[1].Header("Authorization"), "<none>");  // same host
  EXPECT_NE(reqs[2].Header("Authorization"), "<none>");
  EXPECT_EQ(reqs[3].Header("Host"), "localhost:" + std::to_string(port));
  EXPECT_EQ(reqs[3].Header("Authorization"), "<none>");  // another host name
  EXPECT_EQ(reqs[4].method, "POST");
  EXPECT_EQ(reqs[5].method, "GET");  // see-other continues without the body
  EXPECT_EQ(reqs[5].Header("Content-Length"), "<none>");
}

TEST(InetClient, TimeOutWithoutAnswerRaises) {
  TestServer server([](const SeenRequest&) {
    // The answer comes 1.5 s after the client's limit. The server's destructor still waits for
    // this sleep to finish.
    std::this_thread::sleep_for(2500ms);
    return Reply(200, "text/plain", "late");
  });
  THtInetClient client;
  client.TimeOut = 1000;
  EXPECT_THROW(client.Get(U(server.Url("/slow"))), EHtInetException);
}

TEST(InetClient, OversizedBodyRaises) {
  TestServer server([](const SeenRequest&) {
    return Reply(200, "application/octet-stream", std::string(5000, 'x'));
  });
  THtInetClient client;
  // The body of 5000 bytes is over this limit and raises; with the limit at exactly 5000 it is
  // accepted.
  client.MaxResponseSize = 4096;
  EXPECT_THROW(client.GetBytes(U(server.Url("/big"))), EHtInetException);
  client.MaxResponseSize = 5000;
  EXPECT_EQ(client.GetBytes(U(server.Url("/big"))).size(), 5000u);
}

TEST(InetClient, FailedTlsIsNotRetriedOverPlainHttp) {
  // This server does not speak TLS, so the handshake fails. The client's opening bytes are counted
  // as non-HTTP, and any retry without encryption would appear among the requests.
  TestServer server(EchoPath);
  THtInetClient client;
  const std::string https = "https://127.0.0.1:" + std::to_string(server.Port()) + "/page";
  EXPECT_THROW(client.Get(U(https)), EHtInetException);
  EXPECT_THROW(client.GetBytes(U(https)), EHtInetException);
  std::this_thread::sleep_for(50ms);
  // Only a lower bound, since the number of connection attempts is not what is tested.
  EXPECT_GE(server.NonHttpConnections(), 1);
  EXPECT_TRUE(server.Requests().empty());
}

// ---------------------------------------------------------------------------
// TLS against Python's ssl server with a certificate made for the test.

class TlsServer {
 public:
  // Starts the Python server as a child process with two pipes: one becomes its standard input and
  // is held open as long as it should run, the other carries back its port as the first line of
  // output.
  TlsServer(const std::string& cert, const std::string& key, const std::string& mode,
            int plainPort) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // The child must give up its copy of the writing end, or its input would never close and it
      // would not notice the parent letting go.
      close(in[1]);
      close(out[0]);
      const std::string script = httest::DataPath("tls_server.py");
      const std::string port = std::to_string(plainPort);
      execl(httest::Python(), httest::Python(), script.c_str(), cert.c_str(), key.c_str(),
            mode.c_str(), port.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
      // from the parent test process.
      _exit(127);
    }
    close(in[0]);
    // With the parent's copy closed, a child that dies early ends the read below at once instead
    // of letting it run into the time limit.
    close(out[1]);
    toChild_ = in[1];
    std::string line;
    char ch;
    pollfd p{out[0], POLLIN, 0};
    // Reads byte by byte up to the line break, waiting at most 10 seconds for each. If nothing
    // comes, the line stays empty and the port is 0, which tests can check for.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 &&
           read(out[0], &ch, 1) == 1)
      line += ch;
    close(out[0]);
    port_ = std::atoi(line.c_str());
  }
  ~TlsServer() {
    close(toChild_);  // the server exits when its input closes
    // Up to 200 waits of 10 ms give the child about 2 seconds to leave by itself. After that it is
    // killed, and the last waitpid collects it so that no zombie remains.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(10ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int port_ = 0;
};

class InetClientTls : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Per process: test cases run in parallel processes.
    const std::string tag = std::to_string(getpid());
    cert_ = httest::TempDir() + "inet_test_cert_" + tag + ".pem";
    key_ = httest::TempDir() + "inet_test_key_" + tag + ".pem";
    int status = -1;
    httest::RunCommand(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
            key_ + " -out " + cert_ +
            " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null",
        &status);
    ASSERT_EQ(status, 0) << "openssl could not make the test certificate";
  }
  static void TearDownTestSuite() {
    std::remove(cert_.c_str());
    std::remove(key_.c_str());
  }
  static std::string cert_, key_;
};
std::string InetClientTls::cert_;
std::string InetClientTls::key_;

TEST_F(InetClientTls, SelfSignedServerOnlyWithItsCertificateConfigured) {
  TestServer plain(EchoPath);
  TlsServer server(cert_, key_, "plain-cert", plain.Port());
  ASSERT_GT(server.Port(), 0);
  THtInetClient client;
  try {
    // With no CAFile set the self-signed certificate must be refused, and the error has to say so.
    // The plain server must have seen no request either.
    client.Get(U(server.Url("/hello")));
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const EHtInetException& e) {
    EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(plain.Requests().empty());
  // A self-signed certificate is its own issuer, so naming it as the CA file is enough. The same
  // client works again after the failed attempt.
  client.CAFile = U(cert_);
  EXPECT_EQ(client.Get(U(server.Url("/hello"))), u"secure /hello");
  EXPECT_EQ(client.ResponseCode, 200);
  // Redirects within https are followed.
  EXPECT_EQ(client.Get(U(server.Url("/to-secure"))), u"secure /secure-landed");
}

TEST_F(InetClientTls, RedirectToPlainHttpIsRefused) {
  TestServer plain(EchoPath);
  TlsServer server(cert_, key_, "plain-cert", plain.Port());
  THtInetClient client;
  client.CAFile = U(cert_);
  EXPECT_THROW(client.Get(U(server.Url("/to-plain"))), EHtInetException);
  // An ordinary request between the two refusals shows that the client stays usable after one.
  EXPECT_TRUE(client.GetBytes(U(server.Url("/x"))).size() > 0);
  EXPECT_THROW(client.GetBytes(U(server.Url("/to-plain"))), EHtInetException);
  std::this_thread::sleep_for(50ms);
  // Counts connections, not requests: the client must refuse the redirect before it even connects.
  EXPECT_EQ(plain.Accepts(), 0);
}

TEST_F(InetClientTls, ClientCertificateOnlyWhenConfigured) {
  TestServer plain(EchoPath);
  TlsServer server(cert_, key_, "client-cert", plain.Port());
  THtInetClient client;
  client.CAFile = U(cert_);
  try {
    client.Get(U(server.Url("/who")));
    ADD_FAILURE() << "no client certificate, yet the request went through";
  } catch (const EHtInetException& e) {
    EXPECT_STREQ(e.what(), "No SSL certificates found");
  }
  // A second client with the same CA file, so the certificate and key are the only difference. The
  // server's own pair serves as the client's identity here.
  THtInetClient withCert;
  withCert.CAFile = U(cert_);
  withCert.ClientCertFile = U(cert_);
  withCert.ClientKeyFile = U(key_);
  EXPECT_EQ(withCert.Get(U(server.Url("/who"))), u"secure /who");
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST(InetClientCli, GetAndPostCommands) {
  TestServer server([](const SeenRequest& r) {
    if (r.method == "POST")
      return Reply(200, "text/plain; charset=utf-8", r.Header("Content-Type") + "|" + r.body);
    return Reply(r.target == "/missing" ? 404 : 200, "text/plain; charset=utf-8",
                 "got " + r.target);
  });
  int status = -1;
  // The quotes keep the shell from treating "?" as a pattern. Error output is dropped, so only the
  // answer's text is compared.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("get '" + server.Url("/a?b=c") + "'") + " 2>/dev/null",
                               &status),
            "got /a?b=c");
  EXPECT_EQ(status, 0);
  // The class returns the text of a 404 page without raising, but the command must still report
  // failure through its exit status.
  httest::RunCommand(httest::Htcli("get " + server.Url("/missing")) + " 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  // The command takes the path of a file holding the body; the server echoes the content type and
  // body to show that both arrived unchanged.
  const std::string body = httest::TempFile("inet_post_body.json", "{\"x\": 1}");
  EXPECT_EQ(httest::RunCommand(
                httest::Htcli("post " + server.Url("/p") + " " + body + " application/json") +
                    " 2>/dev/null",
                &status),
            "application/json|{\"x\": 1}");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace ht
