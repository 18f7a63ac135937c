// The HTTP client against servers on 127.0.0.1 that misbehave: one that takes a
// request body and never answers (the time-out bounds the upload as well), and
// answers compressed with gzip or deflate (decoded, the size limit on the decoded
// body).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/io/inet_client.h"

namespace ht {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname reads it
// back and port receives it in host byte order. Tests running side by side therefore do not fight
// over a fixed number. The caller owns the returned descriptor and closes it.
int ListenLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  ::listen(fd, 8);
  return fd;
}

// Accepts connections one after another and hands each complete request (head and
// Content-Length body) to the handler; an empty answer means none is ever sent.
// Stops on destruction.
class Server {
 public:
  using Handler = std::function<std::string(const std::string& head)>;
  explicit Server(Handler h) : handler_(std::move(h)) {
    // The socket listens and port_ is set before the thread starts, so Url() is valid as soon as
    // the constructor returns, and an early connection waits in the backlog until Run() accepts
    // it.
    listen_ = ListenLoopback(port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() {
    // The thread is joined before the listening socket is closed, since Run() polls that
    // descriptor until it sees stop_. The 20 ms poll limit keeps this wait short while the handler
    // is idle.
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  String Url(const std::string& path) const {
    return Utf8ToString("http://127.0.0.1:" + std::to_string(port_) + path);
  }
  std::string LastHead() const { return lastHead_; }

 private:
  void Run() {
    int conn = -1;
    std::string in;
    while (!stop_) {
      pollfd p[2] = {{listen_, POLLIN, 0}, {conn, POLLIN, 0}};
      if (::poll(p, conn >= 0 ? 2 : 1, 20) <= 0) continue;
      if (p[0].revents & POLLIN) {
        // One connection is served at a time: a new one replaces the current one, and the bytes
        // collected from the old one are dropped so that they cannot be read as the start of a new
        // request.
        if (conn >= 0) ::close(conn);
        conn = ::accept(listen_, nullptr, nullptr);
        in.clear();
      }
      if (conn < 0 || !(p[1].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) {
        ::close(conn);
        conn = -1;
        continue;
      }
      in.append(buf, size_t(n));
      const size_t end = in.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      size_t length = 0;
      // The header must lie before the end of the head, so the same words inside a body are not
      // taken for it. The 16 skips "Content-Length: ", and stoul stops at the line break. Without
      // the header the length stays 0.
      if (const size_t at = in.find("Content-Length: "); at != std::string::npos && at < end)
        length = std::stoul(in.substr(at + 16));
      // The 4 is the blank line's two line breaks. With a head of 100 bytes and a length of 7,
      // nothing is handled until 111 bytes are there.
      if (in.size() < end + 4 + length) continue;
      lastHead_ = in.substr(0, end);
      const std::string out = handler_(lastHead_);
      // Only the handled request is removed; bytes of a following one stay for the next pass.
      in.erase(0, end + 4 + length);
      if (!out.empty()) ::send(conn, out.data(), out.size(), MSG_NOSIGNAL);
    }
    if (conn >= 0) ::close(conn);
  }

  Handler handler_;
  int listen_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::string lastHead_;
  std::thread thread_;
};

// Each line in extra must bring its own line break, because the blank line follows it directly.
// Content-Length counts the body as sent, so for a packed body it is the packed size.
std::string Answer(const std::string& body, const std::string& extra = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// gzip (WindowBits 31) or zlib (15) form of the bytes.
std::string Pack(const std::string& data, int windowBits) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH reaches the
  // end of the stream; the string is then cut to total_out.
  std::string out(deflateBound(&zs, uLong(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = uInt(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(InetClientFaults, TimeOutBoundsAPostWhoseBodyIsNeverRead) {
  // A server that accepts nothing: the kernel takes the connection and what fits
  // of the body, and no answer ever comes.
  int port = 0;
  const int silent = ListenLoopback(port);
  const String url = Utf8ToString("http://127.0.0.1:" + std::to_string(port) + "/upload");
  THtInetClient client;
  client.TimeOut = 1000;
  // Size 0 tests the wait for an answer alone. The larger bodies may outgrow the socket buffers,
  // which leaves the client waiting in the middle of sending.
  for (const size_t size : {size_t(0), size_t(1) << 20, size_t(8) << 20}) {
    const auto start = Clock::now();
    try {
      client.Post(url, std::string(size, 'x'));
      ADD_FAILURE() << "an answer came for " << size;
    } catch (const EHtInetException& e) {
      EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 900ms) << size;
    EXPECT_LT(took, 3s) << size << " bytes took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
  }
  ::close(silent);
}

TEST(InetClientFaults, TimeOutOnAKeptAliveConnection) {
  int calls = 0;
  // Only the first request is answered. The second gets an empty string, so the server keeps its
  // connection open and stays silent.
  Server server([&calls](const std::string&) { return ++calls == 1 ? Answer("first") : ""; });
  THtInetClient client;
  client.TimeOut = 1000;
  EXPECT_EQ(client.Get(server.Url("/a")), u"first");
  const auto start = Clock::now();
  EXPECT_THROW(client.Post(server.Url("/b"), std::string(1 << 20, 'y')), EHtInetException);
  EXPECT_LT(Clock::now() - start, 3s);
}

TEST(InetClientFaults, SlowButSteadyAnswersAreNoTimeOut) {
  // The limit is on silence, not on the whole transfer: bytes every 300 ms keep it going.
  int port = 0;
  const int lfd = ListenLoopback(port);
  std::thread trickle([lfd] {
    const int c = ::accept(lfd, nullptr, nullptr);
    char buf[4096];
    ::recv(c, buf, sizeof buf, 0);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n";
    ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
    // Eight pauses of 300 ms make 2.4 s in all, well over the 1000 ms limit, while each single gap
    // stays below it.
    for (int i = 0; i < 8; ++i) {
      std::this_thread::sleep_for(300ms);
      ::send(c, "z", 1, MSG_NOSIGNAL);
    }
    ::close(c);
  });
  THtInetClient client;
  client.TimeOut = 1000;
  EXPECT_EQ(client.Get(Utf8ToString("http://127.0.0.1:" + std::to_string(port) + "/")),
            u"zzzzzzzz");
  trickle.join();
  ::close(lfd);
}

TEST(InetClientFaults, CompressedAnswersAreDecoded) {
  const std::string text = "Привет, " + std::string(5000, 'a') + "!";
  struct Case {
    const char* encoding;
    int windowBits;
  } cases[] = {{"gzip", 31}, {"deflate", 15}};
  for (const Case& c : cases) {
    Server server([&](const std::string&) {
      return Answer(Pack(text, c.windowBits),
                    std::string("Content-Encoding: ") + c.encoding + "\r\n");
    });
    THtInetClient client;
    // The Cyrillic start shows that the character set is applied after unpacking; GetBytes must
    // likewise return the unpacked bytes.
    EXPECT_EQ(client.Get(server.Url("/text")), Utf8ToString(text)) << c.encoding;
    const TBytes bytes = client.GetBytes(server.Url("/bytes"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << c.encoding;
    EXPECT_NE(server.LastHead().find("\r\nAccept-Encoding: gzip, deflate"), std::string::npos)
        << server.LastHead();
  }
}

TEST(InetClientFaults, SizeLimitAppliesToTheDecodedBody) {
  const std::string big(1 << 20, 'q');  // packs into about a kilobyte
  Server server(
      [&](const std::string&) { return Answer(Pack(big, 31), "Content-Encoding: gzip\r\n"); });
  THtInetClient client;
  // 65536 bytes would easily hold the packed answer, so the exception can only come from counting
  // the decoded 1048576 bytes. The second limit equals that size exactly and is accepted: the
  // limit is inclusive.
  client.MaxResponseSize = 64 << 10;
  EXPECT_THROW(client.Get(server.Url("/bomb")), EHtInetException);
  client.MaxResponseSize = 1 << 20;
  EXPECT_EQ(client.Get(server.Url("/bomb")).size(), big.size());
}

}  // namespace
}  // namespace ht
