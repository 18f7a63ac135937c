// The Wildberries and Ozon clients against the fake marketplace: the pages they
// ask for (bodies, headers, cursors), when paging ends, the rows they hand over,
// the error texts, 429 waits and TLS towards a plain server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_ozon.h"
#include "app/marketplace/marketplace_wb.h"
#include "core/base/exception.h"
#include "test_util.h"

namespace {

using namespace httest;
using ht::Variant;

std::vector<std::vector<std::string>> Rows;

ht::THtSQLResultProc Collect() {
  Rows.clear();
  return [](std::span<const Variant> Row) {
    std::vector<std::string> r;
    for (const Variant& v : Row) r.push_back(U8(app::RowText(v)));
    Rows.push_back(std::move(r));
    return true;
  };
}

std::unique_ptr<app::TWBAPI> WB(const FakeMarketplace& F, ht::StringView Key = u"wb-key") {
  auto api = std::make_unique<app::TWBAPI>(1, nullptr, Key);
  api->ContentURL = F.UrlU();
  api->Client->OnRetryWait = [](int32_t) {};
  return api;
}

std::vector<std::string> Cards(int From, int Count) {
  std::vector<std::string> c;
  for (int i = From; i < From + Count; ++i)
    c.push_back(WBCard(i, "Card " + std::to_string(i), {{"0", std::to_string(4600000000000 + i)}}));
  return c;
}

TEST(WBClient, PagesUntilTheTotalFallsBelowAHundred) {
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath,
      {JsonAnswer(WBPage(Cards(0, 100), "100", "777", "2026-01-01T10:00:00Z")),
       JsonAnswer(WBPage(Cards(100, 3), "3", "888", "2026-01-02T10:00:00Z"))})}));
  auto api = WB(fake);
  api->ProcessProducts(Collect());
  EXPECT_EQ(Rows.size(), 103u);
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, kWBPath);
    EXPECT_EQ(r.Header("Authorization"), "wb-key");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
  }
  EXPECT_EQ(reqs[0].Body, "{\"settings\":{\"cursor\":{\"limit\":100},\"filter\":{\"withPhoto\":-1}}}");
  EXPECT_EQ(reqs[1].Body,
            "{\"settings\":{\"cursor\":{\"limit\":100,\"nmID\":\"777\",\"updatedAt\":"
            "\"2026-01-01T10:00:00Z\"},\"filter\":{\"withPhoto\":-1}}}");
}

TEST(WBClient, TotalsThatEndPaging) {
  for (const char* total : {"99", "", "\"x\"", "0", "-5"}) {
    FakeMarketplace fake(Scenario({Route("POST", kWBPath, {JsonAnswer(WBPage(Cards(0, 2), total))})}));
    auto api = WB(fake);
    api->ProcessProducts(Collect());
    EXPECT_EQ(fake.Requests().size(), 1u) << total;
    EXPECT_EQ(Rows.size(), 2u);
  }
  // Exactly 100 asks once more, even for an empty page after it.
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath, {JsonAnswer(WBPage(Cards(0, 1), "100", "5")), JsonAnswer(WBPage({}, "0"))})}));
  WB(fake)->ProcessProducts(Collect());
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST(WBClient, ARepeatedCursorEndsPaging) {
  FakeMarketplace fake(Scenario({Route("POST", kWBPath, {JsonAnswer(WBPage(Cards(0, 1), "100", "5", "u"))})}));
  WB(fake)->ProcessProducts(Collect());
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST(WBClient, ACursorWithQuotesArrivesEscaped) {
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath,
      {JsonAnswer(WBPage(Cards(0, 1), "100", "1", "a\"b\\c")), JsonAnswer(WBPage({}, "0"))})}));
  WB(fake)->ProcessProducts(Collect());
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_NE(reqs[1].Body.find("\"updatedAt\":\"a\\\"b\\\\c\""), std::string::npos) << reqs[1].Body;
}

TEST(WBClient, TheCardRow) {
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath,
      {JsonAnswer(WBPage({WBCard(42, "Футболка", {{"M", "111"}, {"L", "222"}}, "http://p/42.jpg",
                                 "15.5", "синий", 30, 20, 4)},
                         "1"))})}));
  WB(fake)->ProcessProducts(Collect());
  ASSERT_EQ(Rows.size(), 1u);
  const auto& r = Rows[0];
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0], "42");
  EXPECT_EQ(r[1], "1042");
  EXPECT_EQ(r[2], "V42");
  EXPECT_EQ(r[3], "Футболка");
  EXPECT_EQ(r[4], "30");
  EXPECT_EQ(r[5], "20");
  EXPECT_EQ(r[6], "4");
  EXPECT_EQ(r[7], "15.5");
  EXPECT_EQ(r[8], "111, 222") << r[8];
  EXPECT_EQ(r[9], "http://p/42.jpg");
  EXPECT_EQ(r[10], "синий");
  EXPECT_NE(r[11].find("techSize=\"M\""), std::string::npos) << r[11];
}

// A card without a member the row reads: empty there, on a page where no card
// has it (the select used to fail: "Field imtID not found in query tables") as
// on a page where others have it.
TEST(WBClient, ACardWithoutAMemberReadsItEmpty) {
  const auto without = [](std::string Card, const std::string& Member) {
    const size_t at = Card.find(",\"" + Member + "\":");
    const size_t end = Card.find(',', at + 1);
    return Card.erase(at, end - at);
  };
  const std::string a = WBCard(1, "A", {{"S", "111"}}), b = WBCard(2, "B", {{"M", "222"}});
  for (const std::string member : {"imtID", "vendorCode", "title"}) {
    SCOPED_TRACE(member);
    for (const bool others : {false, true}) {
      const std::string page = WBPage({without(a, member), others ? b : without(b, member)}, "2");
      Rows.clear();
      EXPECT_NO_THROW(app::TWBAPI::HandlePage(ht::Utf8ToString(page), Collect()));
      ASSERT_EQ(Rows.size(), 2u);
      const size_t col = member == "imtID" ? 1 : member == "vendorCode" ? 2 : 3;
      EXPECT_EQ(Rows[0][col], "");
      EXPECT_EQ(Rows[1][col], others ? (col == 1 ? "1002" : col == 2 ? "V2" : "B") : "");
      EXPECT_EQ(Rows[0][0], "1");  // the rest reads as ever
      EXPECT_EQ(Rows[1][8], "222");
    }
  }
}

struct ErrorCase {
  std::string Answer;
  std::string Message;
};

std::unique_ptr<app::TOzonAPI> Ozon(const FakeMarketplace& F, ht::StringView Key = u"oz-key\r\n",
                                    ht::StringView Client = u"12345");

// The error answers of both marketplaces, as the seller reads them: the
// server's words and the status. (Ozon's "message" and a Wildberries "title"
// gave an empty error box, an HTML page its raw markup, an empty body nothing.)
const ErrorCase kErrorCases[] = {
    {"{\"status\":401,\"json\":{\"detail\":\"bad key\"}}",
     "Ошибка авторизации по API ключу\r\nbad key"},
    // Wildberries' own shape: title and detail.
    {"{\"status\":401,\"json\":{\"title\":\"unauthorized\",\"detail\":\"token is malformed\","
     "\"code\":\"07e4668e\",\"requestId\":\"x1\",\"origin\":\"s2s-api-auth\",\"status\":401,"
     "\"statusText\":\"Unauthorized\"}}",
     "Ошибка авторизации по API ключу\r\ntoken is malformed"},
    {"{\"status\":403,\"json\":{\"title\":\"forbidden\"}}", "HTTP 403: forbidden"},
    {"{\"status\":400,\"json\":{\"detail\":\"bad request\"}}", "HTTP 400: bad request"},
    {"{\"status\":400,\"json\":{\"data\":null,\"error\":true,\"errorText\":\"Неверный запрос\"}}",
     "HTTP 400: Неверный запрос"},
    // Ozon's shape: code and message.
    {"{\"status\":403,\"json\":{\"code\":7,\"message\":\"Invalid Api-Key, please contact support\","
     "\"details\":[]}}",
     "HTTP 403: Invalid Api-Key, please contact support"},
    {"{\"status\":401,\"json\":{\"code\":16,\"message\":\"Client-Id and Api-Key headers are "
     "required\"}}",
     "Ошибка авторизации по API ключу\r\nClient-Id and Api-Key headers are required"},
    // An object that says nothing in words shows itself.
    {"{\"status\":500,\"json\":{\"code\":13}}", "HTTP 500: {\"code\": 13}"},
    // A server's error page: its text, a line a block, the title's repeat gone.
    {"{\"status\":502,\"body\":\"<html>\\r\\n<head><title>502 Bad Gateway</title>"
     "<style>h1{color:red}</style></head>\\r\\n<body>\\r\\n<center><h1>502   Bad "
     "Gateway</h1></center>"
     "\\r\\n<hr><center>nginx</center><script>alert(1)</script>\\r\\n</body>\\r\\n</html>\"}",
     "HTTP 502: 502 Bad Gateway\r\nnginx"},
    {"{\"status\":500,\"body\":\"<p>one &amp; "
     "two</p><p>three</p><p>four</p><p>five</p><p>six</p>\"}",
     "HTTP 500: one & two\r\nthree\r\nfour\r\nfive …"},
    {"{\"status\":500,\"body\":\"<html>oops</html>\"}", "HTTP 500: oops"},
    // Line breaks of the page's source are white space.
    {"{\"status\":500,\"body\":\"<p>Service\\r\\n   "
     "temporarily\\nunavailable</p><div>try&nbsp;later</div>\"}",
     "HTTP 500: Service temporarily unavailable\r\ntry later"},
    {"{\"status\":503,\"body\":\"down for maintenance\",\"content_type\":\"text/plain\"}",
     "HTTP 503: down for maintenance"},
    {"{\"status\":502,\"body\":\"\"}", "HTTP 502: пустой ответ сервера"},
    {"{\"status\":502,\"body\":\" \\r\\n \"}", "HTTP 502: пустой ответ сервера"},
    {"{\"status\":500,\"body\":\"{not json\"}", "HTTP 500: {not json"},
};

TEST(WBClient, ErrorTexts) {
  for (const ErrorCase& c : kErrorCases) {
    FakeMarketplace fake(Scenario({Route("POST", kWBPath, {c.Answer})}));
    try {
      WB(fake)->ProcessProducts(Collect());
      ADD_FAILURE() << c.Answer;
    } catch (const ht::Exception& e) {
      EXPECT_EQ(U8(e.Message()), c.Message) << c.Answer;
    }
    EXPECT_EQ(fake.Requests().size(), 1u) << "no status but 429 is repeated";
  }
}

TEST(OzonClient, ErrorTexts) {
  for (const ErrorCase& c : kErrorCases) {
    FakeMarketplace fake(Scenario({Route("POST", kOzonPath, {c.Answer})}));
    try {
      Ozon(fake)->ProcessProducts(Collect());
      ADD_FAILURE() << c.Answer;
    } catch (const ht::Exception& e) {
      EXPECT_EQ(U8(e.Message()), c.Message) << c.Answer;
    }
    EXPECT_EQ(fake.Requests().size(), 1u);
  }
}

// A long line of a page is cut, a pair of surrogates whole.
TEST(MarketplaceErrors, LongLinesAreCut) {
  const ht::String words = ht::String(300, u'x');
  const ht::String text = app::ErrorPageText(u"<h1>" + words + u"</h1><p>end</p>");
  ASSERT_EQ(text.find(u"\r\n"), app::kErrorLineMax);
  EXPECT_EQ(text.substr(app::kErrorLineMax - 1), u"…\r\nend");
  ht::String pairs = u"a";
  while (pairs.size() < 400) pairs += u"\U0001F600";
  const ht::String cut = app::ErrorPageText(pairs);
  EXPECT_LE(cut.size(), app::kErrorLineMax);
  EXPECT_EQ(cut.back(), u'…');
  EXPECT_FALSE(cut[cut.size() - 2] >= 0xD800 && cut[cut.size() - 2] <= 0xDBFF);
}

TEST(WBClient, GzipPagesAndCutPages) {
  {
    FakeMarketplace fake(Scenario({Route(
        "POST", kWBPath, {"{\"json\":" + WBPage(Cards(0, 3), "3") + ",\"gzip\":true}"})}));
    WB(fake)->ProcessProducts(Collect());
    EXPECT_EQ(Rows.size(), 3u);
  }
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath, {"{\"json\":" + WBPage(Cards(0, 3), "3") + ",\"truncate\":40}"})}));
  EXPECT_THROW(WB(fake)->ProcessProducts(Collect()), ht::Exception);
  EXPECT_TRUE(Rows.empty());
}

TEST(WBClient, TooManyRequestsIsWaitedForAndRepeated) {
  {
    FakeMarketplace fake(Scenario({Route(
        "POST", kWBPath,
        {"{\"status\":429,\"headers\":{\"Retry-After\":\"7\"},\"body\":\"slow down\"}",
         JsonAnswer(WBPage(Cards(0, 2), "2"))})}));
    auto api = WB(fake);
    std::vector<int32_t> waits;
    api->Client->OnRetryWait = [&](int32_t S) { waits.push_back(S); };
    api->ProcessProducts(Collect());
    EXPECT_EQ(Rows.size(), 2u);
    EXPECT_EQ(waits, std::vector<int32_t>{7});
    EXPECT_EQ(fake.Requests().size(), 2u);
  }
  // Four 429s: three waits (a long Retry-After held to 60 s), then the error.
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath, {"{\"status\":429,\"headers\":{\"Retry-After\":\"3600\"},\"body\":\"slow down\"}"})}));
  auto api = WB(fake);
  std::vector<int32_t> waits;
  api->Client->OnRetryWait = [&](int32_t S) { waits.push_back(S); };
  try {
    api->ProcessProducts(Collect());
    ADD_FAILURE();
  } catch (const ht::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "HTTP 429: slow down");
  }
  EXPECT_EQ(waits, (std::vector<int32_t>{60, 60, 60}));
  EXPECT_EQ(fake.Requests().size(), 4u);
}

TEST(WBClient, ARealWaitEndsWhenCancelled) {
  FakeMarketplace fake(Scenario({Route(
      "POST", kWBPath, {"{\"status\":429,\"headers\":{\"Retry-After\":\"30\"},\"body\":\"x\"}"})}));
  auto api = WB(fake);
  api->Client->OnRetryWait = nullptr;
  std::atomic<bool> cancel{false};
  api->Client->Cancel = &cancel;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(api->ProcessProducts(Collect()), ht::EHtInetAborted);
  t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WBClient, HttpsTowardsAPlainServerIsATlsError) {
  FakeMarketplace fake(Scenario({Route("POST", kWBPath, {JsonAnswer(WBPage({}, "0"))})}));
  auto api = WB(fake);
  api->ContentURL = u"https://127.0.0.1:" + ht::Utf8ToString(std::to_string(fake.Port));
  try {
    api->ProcessProducts(Collect());
    ADD_FAILURE();
  } catch (const ht::Exception& e) {
    const std::string m = U8(e.Message());
    EXPECT_TRUE(m.find("SSL") != std::string::npos || m.find("TLS") != std::string::npos) << m;
  }
  // Plain http elsewhere than this computer is refused before anything is sent.
  api->ContentURL = u"http://example.com";
  EXPECT_THROW(api->ProcessProducts(Collect()), ht::Exception);
}

TEST(WBClient, NoKey) {
  try {
    app::TWBAPI api(1, nullptr, u"");
    ADD_FAILURE();
  } catch (const ht::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "No WB API key found");
  }
  EXPECT_THROW(app::TOzonAPI(1, nullptr, u"  \r\n", u"7"), ht::Exception);
}

std::unique_ptr<app::TOzonAPI> Ozon(const FakeMarketplace& F, ht::StringView Key,
                                    ht::StringView Client) {
  auto api = std::make_unique<app::TOzonAPI>(1, nullptr, Key, Client);
  api->SellerURL = F.UrlU();
  api->Client->OnRetryWait = [](int32_t) {};
  return api;
}

TEST(OzonClient, PagesByLastIdWithBothHeaders) {
  std::vector<std::string> first, second;
  for (int i = 0; i < 100; ++i) first.push_back(OzonProduct(i, "P" + std::to_string(i), std::to_string(2000 + i)));
  second.push_back(OzonProduct(500, "Last", "9999", "http://pic/1.jpg"));
  FakeMarketplace fake(Scenario(
      {Route("POST", kOzonPath,
             {JsonAnswer(OzonPage(first, 201, "abc")), JsonAnswer(OzonPage(second, 201, "de\"f")),
              JsonAnswer(OzonPage({}, 0, ""))})}));
  Ozon(fake)->ProcessProducts(Collect());
  EXPECT_EQ(Rows.size(), 101u);
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].Body, "{\"filter\":{\"visibility\":\"ALL\"},\"limit\":100,\"last_id\":\"\",\"sort_dir\":\"ASC\"}");
  EXPECT_EQ(reqs[1].Body, "{\"filter\":{\"visibility\":\"ALL\"},\"limit\":100,\"last_id\":\"abc\",\"sort_dir\":\"ASC\"}");
  EXPECT_EQ(reqs[2].Body,
            "{\"filter\":{\"visibility\":\"ALL\"},\"limit\":100,\"last_id\":\"de\\\"f\",\"sort_dir\":\"ASC\"}");
  for (const auto& r : reqs) {
    EXPECT_EQ(r.Path, kOzonPath);
    EXPECT_EQ(r.Header("Api-Key"), "oz-key");  // the memo's line break is gone
    EXPECT_EQ(r.Header("Client-Id"), "12345");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    size_t ak = 99, ci = 99;
    for (size_t i = 0; i < r.Headers.size(); ++i) {
      if (r.Headers[i].first == "Api-Key") ak = i;
      if (r.Headers[i].first == "Client-Id") ci = i;
    }
    EXPECT_EQ(ci, ak + 1) << "Api-Key, then Client-Id";
  }
  const auto& last = Rows.back();
  ASSERT_EQ(last.size(), 11u);
  EXPECT_EQ(last[0], "500");
  EXPECT_EQ(last[1], "9999");
  EXPECT_EQ(last[2], "O500");
  EXPECT_EQ(last[3], "Last");
  EXPECT_EQ(last[4], "15.5");
  EXPECT_EQ(last[5], "20");
  EXPECT_EQ(last[6], "5");
  EXPECT_EQ(last[7], "300");
  EXPECT_EQ(last[8], "0");
  EXPECT_EQ(last[9], "http://pic/1.jpg");
  EXPECT_EQ(last[10], "красный");
}

std::vector<std::string> OzonProducts(int From, int Count) {
  std::vector<std::string> p;
  for (int i = From; i < From + Count; ++i)
    p.push_back(OzonProduct(i, "P" + std::to_string(i), std::to_string(3000 + i)));
  return p;
}

// A route whose answers start again after the last: a client that does not see
// the end of the list asks for ever.
std::string CyclingRoute(const std::string& Path, const std::vector<std::string>& Answers) {
  std::string r = Route("POST", Path, Answers);
  return r.insert(1, "\"cycle\":true,");
}

// Every shape of the end of the Ozon list ends it, with what was read handed
// over (past the end the server answered no rows and an empty last_id, and the
// client started again at the first page: 1,293 requests in a minute).
TEST(OzonClient, EndsOfTheList) {
  struct Case {
    const char* Name;
    std::vector<std::string> Pages;
    size_t Requests, Rows;
  };
  const Case cases[] = {
      {"no rows and an empty last_id",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 100, "p1")), JsonAnswer(OzonPage({}, 100, ""))},
       2,
       100},
      {"no rows",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 100, "p1")), JsonAnswer(OzonPage({}, 100, "p2"))},
       2,
       100},
      {"an empty last_id",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 300, "p1")),
        JsonAnswer(OzonPage(OzonProducts(100, 100), 300, ""))},
       2,
       200},
      {"the same last_id again",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 300, "p1")),
        JsonAnswer(OzonPage(OzonProducts(100, 100), 300, "p1"))},
       2,
       200},
      {"the total reached",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 150, "p1")),
        JsonAnswer(OzonPage(OzonProducts(100, 50), 150, "p2"))},
       2,
       150},
      {"a total below a page", {JsonAnswer(OzonPage(OzonProducts(0, 42), 42, "p1"))}, 1, 42},
      // A total of exactly a page says nothing of the next: it is asked for.
      {"a total of a page",
       {JsonAnswer(OzonPage(OzonProducts(0, 100), 100, "p1")), JsonAnswer(OzonPage({}, 0, ""))},
       2,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeMarketplace fake(Scenario({CyclingRoute(kOzonPath, c.Pages)}));
    Rows.clear();
    const ht::THtSQLResultProc collect = Collect();
    // A client that goes on is stopped after a few rounds of the pages.
    EXPECT_NO_THROW(Ozon(fake)->ProcessProducts([&](std::span<const Variant> Row) {
      if (Rows.size() > 1000) throw ht::Exception(u"the list never ends");
      return collect(Row);
    }));
    EXPECT_EQ(fake.Requests().size(), c.Requests);
    EXPECT_EQ(Rows.size(), c.Rows);
  }
}

TEST(OzonClient, ErrorsAsWildberries) {
  FakeMarketplace fake(Scenario({Route("POST", kOzonPath, {"{\"status\":401,\"json\":{\"detail\":\"no\"}}"})}));
  try {
    Ozon(fake)->ProcessProducts(Collect());
    ADD_FAILURE();
  } catch (const ht::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Ошибка авторизации по API ключу\r\nno");
  }
}

}  // namespace

namespace {

TEST(MarketplaceCli, RowsAsJsonLines) {
  FakeMarketplace fake(Scenario(
      {Route("POST", kWBPath,
             {JsonAnswer(WBPage({WBCard(7, "Кот \"Том\"", {{"S", "123"}})}, "1"))}),
       Route("POST", kOzonPath, {JsonAnswer(OzonPage({OzonProduct(3, "Q", "456")}, 1, "")),})}));
  int st = 0;
  std::string out = RunCommand(Htcli("wb-cards " + fake.Url() + " secret"), &st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_TRUE(out.starts_with("[\"7\",\"1007\",\"V7\",\"Кот \\\"Том\\\"\"")) << out;
  EXPECT_NO_THROW(ht::THtXMLNode::CreatefromJSON(ht::Utf8ToString("{\"r\":" + out + "}")));
  out = RunCommand("echo ozkey | " + Htcli("ozon-products " + fake.Url() + " - 55"), &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(out.substr(0, 19), "[\"3\",\"456\",\"O3\",\"Q\"") << out;
  const auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Header("Authorization"), "secret");
  EXPECT_EQ(reqs[1].Header("Api-Key"), "ozkey");
  EXPECT_EQ(reqs[1].Header("Client-Id"), "55");
  // An error answer: its text on stderr, exit status 1.
  FakeMarketplace bad(Scenario({Route("POST", kWBPath, {"{\"status\":500,\"body\":\"down\"}"})}));
  out = RunCommand(Htcli("wb-cards " + bad.Url() + " k 2>&1"), &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(out, "HTTP 500: down\n");
  // Ozon's answer to a wrong key: its message and status (it printed nothing).
  FakeMarketplace wrong(Scenario({Route("POST", kOzonPath,
                                        {"{\"status\":403,\"json\":{\"code\":7,\"message\":"
                                         "\"Invalid Api-Key, please contact support\"}}"})}));
  out =
      RunCommand("echo wrong | " + Htcli("ozon-products " + wrong.Url() + " - 55") + " 2>&1", &st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(out, "HTTP 403: Invalid Api-Key, please contact support\n");
}

// A page longer than a batch of rows: every card, in its order, from the text
// and from the answer's bytes alike.
TEST(WBClient, APageOfManyBatches) {
  const std::string page = WBPage(Cards(0, 250), "99", "9", "t9");
  FakeMarketplace fake(Scenario({Route("POST", kWBPath, {JsonAnswer(page)})}));
  WB(fake)->ProcessProducts(Collect());
  const auto fromServer = Rows;
  ASSERT_EQ(fromServer.size(), 250u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(fromServer[size_t(i)][0], std::to_string(i));
  const app::TWBAPI::TPageCursor c = app::TWBAPI::HandlePage(ht::Utf8ToString(page), Collect());
  EXPECT_EQ(Rows, fromServer);
  EXPECT_EQ(c.Total, 99);
  EXPECT_EQ(U8(c.NmID), "9");
  EXPECT_EQ(U8(c.UpdatedAt), "t9");
  // A callback that stops stops the page's rows; the cursor is read all the same.
  int seen = 0;
  const auto stop = app::TWBAPI::HandlePage(std::string_view(page), [&](std::span<const Variant>) {
    return ++seen < 150;
  });
  EXPECT_EQ(seen, 150);
  EXPECT_EQ(stop.Total, 99);
  ht::String lastID;
  const std::string ozon = OzonPage({OzonProduct(1, "A", "11"), OzonProduct(2, "B", "22")}, 2, "x2");
  EXPECT_EQ(app::TOzonAPI::HandlePage(std::string_view(ozon), Collect(), lastID), 2);
  EXPECT_EQ(U8(lastID), "x2");
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[1][1], "22");
}

// The peak resident memory of `htcli wb-cards` (its rows thrown away) over the
// fake marketplace's one answer, in bytes. A small Python parent runs it and
// reads its children's peak: a child spawned from the test itself would count
// the test's own memory, which a process keeps as its peak across exec.
int64_t WBCardsPeak(const std::string& Page) {
  FakeMarketplace fake(Scenario({Route("POST", kWBPath, {JsonAnswer(Page)})}, 300));
  int status = -1;
  const std::string out = RunCommand(
      std::string(Python()) +
          " -c 'import resource, subprocess, sys; "
          "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True); "
          "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' " +
          HT_HTCLI + " wb-cards " + fake.Url() + " key",
      &status);
  return status == 0 ? std::atoll(out.c_str()) * 1024 : -1;
}

// A long answer is read in memory of a few times its size: its rows go on as
// they are read, never the whole answer as a tree (a 58 MB answer took 893 MB,
// 15 times its size, when the rows waited for the tree and the whole result).
TEST(WBClient, ALongAnswerIsReadInBoundedMemory) {
#ifdef HT_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer's quarantine and shadow memory change the peak";
#endif
  const std::string small = WBPage(Cards(0, 10), "10");
  const std::string large = WBPage(Cards(0, 60000), "10");
  const int64_t base = WBCardsPeak(small), peak = WBCardsPeak(large);
  ASSERT_GT(base, 0);
  ASSERT_GT(peak, 0);
  const double times = double(peak - base) / double(large.size());
  RecordProperty("answer_mb", std::to_string(large.size() >> 20));
  RecordProperty("growth_mb", std::to_string((peak - base) >> 20));
  EXPECT_LT(times, 6.0) << "peak " << (peak >> 20) << " MB over " << (base >> 20)
                        << " MB for an answer of " << (large.size() >> 20) << " MB";
}

}  // namespace

namespace {

// The barcode index gives the same labels as the walk over the list: existing
// labels (one without a barcode, a repeated barcode) refreshed, new ones added.
TEST(GoodsRows, TheIndexFindsWhatTheWalkFinds) {
  const std::string page =
      WBPage({WBCard(1, "a", {{"0", "111"}, {"M", "222"}}), WBCard(2, "b", {{"S", "111"}}),
              WBCard(3, "c", {{"L", "333"}}, "http://x/3.jpg", "7")},
             "3");
  const char16_t* start =
      u"<wb:goods><label name=\"kept\" barcode=\"333\" image=\"old\"/><label name=\"n\"/>"
      u"<label name=\"twin\" barcode=\"222\"/><label name=\"twin2\" barcode=\"222\"/></wb:goods>";
  auto walk = ht::THtXMLNode::Create(start);
  auto indexed = ht::THtXMLNode::Create(start);
  app::TGoodsIndex index(*indexed);
  app::TWBAPI::HandlePage(ht::Utf8ToString(page), [&](std::span<const Variant> Row) {
    app::WBGoodsRow(*walk, Row);
    return app::WBGoodsRow(*indexed, Row, &index);
  });
  EXPECT_EQ(U8(walk->Code()), U8(indexed->Code()));
  EXPECT_EQ(walk->Count(), 5);
  EXPECT_EQ(U8(walk->GetNode(0)->GetAttribute(u"name")), "kept");
  EXPECT_EQ(U8(walk->GetNode(0)->GetAttribute(u"image")), "http://x/3.jpg");
  EXPECT_EQ(U8(walk->GetNode(3)->GetAttribute(u"weight")), "");
  EXPECT_EQ(U8(walk->GetNode(2)->GetAttribute(u"weight")), "250");
}

}  // namespace
