// The HTTP layer of the marketplace clients against the fake marketplace: request
// headers in order, any status with its body, response headers, gzip, cut bodies,
// the abort flag, the deadline of a dripping answer, header values with line breaks, and the rules of base URLs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_rest.h"
#include "core/io/inet_client.h"

namespace {

using namespace httest;
using ht::EHtInetAborted;
using ht::EHtInetDeadline;
using ht::EHtInetException;
using ht::THtInetClient;

TEST(MarketplaceHttp, HeadersInOrderAndAnyStatusWithItsBody) {
  FakeMarketplace fake(Scenario({Route("POST", "/x",
                                       {"{\"status\":401,\"json\":{\"detail\":\"bad key\"}}",
                                        "{\"status\":500,\"body\":\"<html>oops</html>\"}",
                                        "{\"status\":200,\"body\":\"fine\",\"headers\":{\"X-A\":\"1\"}}"})}));
  ASSERT_GT(fake.Port, 0);
  THtInetClient c;
  c.ContentType = u"application/json";
  c.RequestHeaders = {{u"Api-Key", u"k1"}, {u"Client-Id", u"42"}};
  const ht::THtInetResponse a = c.Request("POST", fake.UrlU() + u"/x", "{\"a\":1}");
  EXPECT_EQ(a.StatusCode, 401);
  EXPECT_EQ(a.Body, "{\"detail\": \"bad key\"}");
  EXPECT_EQ(U8(a.Text()), "{\"detail\": \"bad key\"}");
  const ht::THtInetResponse b = c.Request("post", fake.UrlU() + u"/x", "z");
  EXPECT_EQ(b.StatusCode, 500);
  EXPECT_EQ(b.Body, "<html>oops</html>");
  const ht::THtInetResponse d = c.Request("POST", fake.UrlU() + u"/x", "");
  EXPECT_EQ(d.StatusCode, 200);
  EXPECT_EQ(d.Header("x-a"), "1");
  EXPECT_EQ(d.Header("Content-Length"), "4");
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].Body, "{\"a\":1}");
  EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
  // The extra headers come in their order, one after the other.
  size_t ak = 99, ci = 99;
  for (size_t i = 0; i < reqs[0].Headers.size(); ++i) {
    if (reqs[0].Headers[i].first == "Api-Key") ak = i;
    if (reqs[0].Headers[i].first == "Client-Id") ci = i;
  }
  EXPECT_EQ(ci, ak + 1);
  EXPECT_EQ(reqs[0].Header("Api-Key"), "k1");
  EXPECT_EQ(reqs[0].Header("Client-Id"), "42");
}

TEST(MarketplaceHttp, GzipIsDecodedAndACutBodyFails) {
  FakeMarketplace fake(Scenario(
      {Route("GET", "/gz", {"{\"json\":{\"cards\":[],\"n\":\"ещё\"},\"gzip\":true}"}),
       Route("GET", "/cut", {"{\"body\":\"0123456789abcdef\",\"truncate\":5}"}),
       Route("GET", "/cutgz", {"{\"body\":\"0123456789abcdef0123456789\",\"gzip\":true,\"truncate\":12}"})}));
  THtInetClient c;
  const auto r = c.Request("GET", fake.UrlU() + u"/gz", "");
  EXPECT_EQ(U8(r.Text()), "{\"cards\": [], \"n\": \"ещё\"}");
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/cut", ""), EHtInetException);
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/cutgz", ""), EHtInetException);
  // The client still works after a broken answer.
  EXPECT_EQ(c.Request("GET", fake.UrlU() + u"/gz", "").StatusCode, 200);
}

TEST(MarketplaceHttp, BadHeadersAreRefusedBeforeAnythingIsSent) {
  FakeMarketplace fake(Scenario({Route("GET", "/x", {"{\"body\":\"ok\"}"})}));
  struct Case {
    ht::String Name, Value;
  } cases[] = {{u"Api-Key", u"abc\r\nX-Evil: 1"}, {u"Api-Key", u"abc\n"}, {u"Api Key", u"v"},
               {u"Api:Key", u"v"}, {u"", u"v"}};
  for (const Case& k : cases) {
    THtInetClient c;
    c.RequestHeaders = {{k.Name, k.Value}};
    EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/x", ""), EHtInetException) << U8(k.Name);
  }
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(MarketplaceHttp, AbortFlagStopsAWaitingRequest) {
  FakeMarketplace fake(Scenario({Route("GET", "/slow", {"{\"body\":\"late\",\"delay\":20}"})}));
  THtInetClient c;
  std::atomic<bool> abort{false};
  c.AbortFlag = &abort;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abort = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/slow", ""), EHtInetAborted);
  t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A set flag stops the next request before it is sent.
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/slow", ""), EHtInetAborted);
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// A server that drips a byte a second never falls silent for the idle limit;
// the deadline ends the request, and a request after it is not sent.
TEST(MarketplaceHttp, ADeadlineEndsADrippingAnswer) {
  FakeMarketplace fake(
      Scenario({Route("GET", "/drip", {"{\"body\":\"0123456789abcdef\",\"drip\":0.5}"})}));
  THtInetClient c;
  c.TimeOut = 1500;  // longer than the drip's pauses: the idle limit never ends it
  const auto start = std::chrono::steady_clock::now();
  c.Deadline = start + std::chrono::milliseconds(1200);
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/drip", ""), EHtInetDeadline);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(1200));
  EXPECT_LT(took, std::chrono::milliseconds(3500));
  EXPECT_THROW(c.Request("GET", fake.UrlU() + u"/drip", ""), EHtInetDeadline);
  EXPECT_EQ(fake.Requests().size(), 1u);
  // Without a deadline the same answer arrives whole.
  THtInetClient patient;
  patient.TimeOut = 1500;
  FakeMarketplace quick(
      Scenario({Route("GET", "/drip", {"{\"body\":\"0123\",\"drip\":0.2}"})}));
  EXPECT_EQ(patient.Request("GET", quick.UrlU() + u"/drip", "").Body, "0123");
}

TEST(MarketplaceHttp, BaseUrlsAndTheirRules) {
  unsetenv(app::kWBContentURLEnv);
  EXPECT_EQ(U8(app::MarketplaceBaseURL(app::kWBContentURLEnv, app::kWBContentURL)),
            "https://content-api.wildberries.ru");
  setenv(app::kOzonURLEnv, "http://127.0.0.1:9/", 1);
  EXPECT_EQ(U8(app::MarketplaceBaseURL(app::kOzonURLEnv, app::kOzonURL)), "http://127.0.0.1:9");
  unsetenv(app::kOzonURLEnv);
  for (const char16_t* ok : {u"https://api-seller.ozon.ru/v3", u"http://127.0.0.1:5/x",
                             u"http://localhost/", u"http://[::1]:80/", u"HTTP://127.1.2.3"})
    EXPECT_NO_THROW(app::CheckMarketplaceURL(ok)) << U8(ok);
  for (const char16_t* bad : {u"http://example.com/", u"http://127.0.0.1.evil.com/",
                              u"http://user@10.0.0.1/", u"ftp://127.0.0.1/", u"http://localhost.x/",
                              u"file:///etc/passwd"})
    EXPECT_THROW(app::CheckMarketplaceURL(bad), ht::Exception) << U8(bad);
}

TEST(MarketplaceHttp, JsonWriterEscapesStrings) {
  app::TJSONWriter w;
  w.BeginObject().BeginObject(u"a").Num(u"n", -1).Str(u"s", u"x\"y\\z\r\n").EndObject();
  w.Str(u"t", u"ok").EndObject();
  EXPECT_EQ(U8(w.Text()), "{\"a\":{\"n\":-1,\"s\":\"x\\\"y\\\\z\\r\\n\"},\"t\":\"ok\"}");
}

}  // namespace
