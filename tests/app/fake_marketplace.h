// The fake marketplace of the tests (fake_marketplace.py) run as a child process,
// with builders of Wildberries and Ozon pages for its scenarios.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/xml_json/xml_node.h"
#include "test_util.h"

// Starts a Python script as a local HTTP server and reads back what it logged. The builder
// functions nest as strings, from card or product through page, JsonAnswer and Route to Scenario,
// whose text the FakeMarketplace constructor writes to disk for the script. The constructor then
// waits for the child to print its port, so Url() is used only after that. Requests travel back
// through a log file that Requests() parses on demand, and the destructor ends the child. environ
// hands the child this process's environment.
extern char** environ;

namespace httest {

struct FakeRequest {
  std::string Method, Path, Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // in order
  std::string Header(const std::string& Name) const {
    for (const auto& [n, v] : Headers)
      if (ht::SameTextAscii(ht::Utf8ToString(n), ht::Utf8ToString(Name))) return v;
    return "<none>";
  }
};

class FakeMarketplace {
 public:
  explicit FakeMarketplace(const std::string& Scenario) {
    // Numbers the folders within this process (fake1/, fake2/), so two fakes alive in one test
    // keep separate scenarios and logs.
    static std::atomic<int> counter{0};
    Dir = TempDir() + "fake" + std::to_string(++counter) + "/";
    std::filesystem::create_directories(Dir);
    const std::string scenario = Dir + "scenario.json";
    std::ofstream(scenario, std::ios::binary) << Scenario;
    Log = Dir + "requests.jsonl";
    // Creates the log empty before the child starts, so Requests() has a file to read even when
    // nothing has been asked yet.
    std::ofstream(Log, std::ios::binary).flush();
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output becomes the pipe's write end; that is how its port gets back
    // here.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string script = std::string(HT_SOURCE_DIR) + "/tests/app/fake_marketplace.py";
    // posix_spawn does not search PATH, so Python() has to give a path to the interpreter. The
    // local string also supplies the writable characters that argv needs.
    std::string py = Python();
    char* argv[] = {py.data(), const_cast<char*>(script.c_str()),
                    const_cast<char*>(scenario.c_str()), const_cast<char*>(Log.c_str()), nullptr};
    // Pid is unspecified after a failed spawn; -1 makes the destructor leave it alone.
    if (posix_spawn(&Pid, argv[0], &fa, nullptr, argv, environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end must go before the read loop: while it is open, a child
    // that died without printing would never give end of file and the loop would hang.
    close(out[1]);
    // Reads byte by byte up to the first newline, blocking until the child announces itself. If it
    // exits first, the line stays empty and Port becomes 0.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    Port = std::atoi(line.c_str());
  }
  ~FakeMarketplace() {
    // The guard matters: kill with -1 would signal every process this user may signal. waitpid
    // then reaps the child so that no zombie remains.
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      int st = 0;
      waitpid(Pid, &st, 0);
    }
  }
  // A copy would hold the same Pid, and both destructors would signal and wait for it.
  FakeMarketplace(const FakeMarketplace&) = delete;
  FakeMarketplace& operator=(const FakeMarketplace&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }
  ht::String UrlU() const { return ht::Utf8ToString(Url()); }

  // Parses the whole log afresh on each call, one JSON object per line, so a later call also sees
  // requests made since.
  std::vector<FakeRequest> Requests() const {
    std::vector<FakeRequest> r;
    std::istringstream in(ReadFile(Log));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      const auto n = ht::THtXMLNode::CreatefromJSON(ht::Utf8ToString(line));
      FakeRequest q;
      q.Method = U8(n->GetAttribute(u"method"));
      q.Path = U8(n->GetAttribute(u"path"));
      q.Body = U8(n->GetAttribute(u"body"));
      for (int32_t i = 0; i < n->Count(); ++i) {
        ht::THtXMLNode* c = n->GetNode(i);
        // Headers are the children of the "headers" node; other child nodes are passed over.
        if (c->Tag() != u"headers") continue;
        for (int32_t j = 0; j < c->Count(); ++j)
          q.Headers.emplace_back(U8(c->GetNode(j)->GetAttribute(u"name")),
                                 U8(c->GetNode(j)->GetAttribute(u"value")));
      }
      r.push_back(std::move(q));
    }
    return r;
  }

  std::string Dir, Log;
  pid_t Pid = -1;
  int Port = 0;
};

// --- scenario builders (JSON text)

inline std::string JStr(const std::string& S) {
  std::string r = "\"";
  for (char c : S) {
    // Only quotes and backslashes are escaped; UTF-8 text such as Cyrillic goes through byte for
    // byte.
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

struct WBSize {
  std::string TechSize, Barcode;
};

// One Wildberries card.
inline std::string WBCard(int NmID, const std::string& Title, const std::vector<WBSize>& Sizes,
                          const std::string& Photo = {}, const std::string& Weight = "250",
                          const std::string& Color = "синий", int Length = 10, int Width = 20,
                          int Height = 5) {
  // Other identifiers derive from NmID: 7 gives imtID 1007 and vendorCode "V7". Weight is written
  // as a plain string but colour as a one-element array, so a reader meets both shapes of "value".
  std::string s = "{\"nmID\":" + std::to_string(NmID) + ",\"imtID\":" + std::to_string(NmID + 1000) +
                  ",\"vendorCode\":" + JStr("V" + std::to_string(NmID)) + ",\"title\":" + JStr(Title) +
                  ",\"dimensions\":{\"length\":" + std::to_string(Length) +
                  ",\"width\":" + std::to_string(Width) + ",\"height\":" + std::to_string(Height) +
                  "},\"characteristics\":[{\"id\":88952,\"name\":\"weight\",\"value\":" + JStr(Weight) +
                  "},{\"id\":14177449,\"name\":\"color\",\"value\":[" + JStr(Color) + "]}],\"sizes\":[";
  for (size_t i = 0; i < Sizes.size(); ++i) {
    if (i) s += ",";
    s += "{\"techSize\":" + JStr(Sizes[i].TechSize) + ",\"skus\":[" + JStr(Sizes[i].Barcode) + "]}";
  }
  s += "]";
  // Without a photo the "photos" key is absent altogether. With one, a second entry follows, which
  // shows whether the reader takes the first.
  if (!Photo.empty())
    s += ",\"photos\":[{\"big\":\"x\",\"tm\":" + JStr(Photo) + "},{\"tm\":\"second\"}]";
  return s + "}";
}

// A page of cards with its cursor (Total given as JSON text: a number, a string or
// nothing at all when empty).
inline std::string WBPage(const std::vector<std::string>& Cards, const std::string& Total,
                          const std::string& NmID = "0", const std::string& UpdatedAt = "t") {
  std::string s = "{\"cards\":[";
  for (size_t i = 0; i < Cards.size(); ++i) s += (i ? "," : "") + Cards[i];
  s += "],\"cursor\":{";
  if (!Total.empty()) s += "\"total\":" + Total + ",";
  // NmID goes in unquoted and so must itself be valid JSON, while UpdatedAt is quoted here.
  s += "\"updatedAt\":" + JStr(UpdatedAt) + ",\"nmID\":" + NmID + "}}";
  return s;
}

// One Ozon product (dimensions in millimetres).
inline std::string OzonProduct(int Id, const std::string& Name, const std::string& Barcode,
                               const std::string& Picture = {}, int Width = 155, int Depth = 200,
                               int Height = 50, const std::string& Color = "красный") {
  std::string s = "{\"id\":" + std::to_string(Id) + ",\"barcode\":" + JStr(Barcode) +
                  ",\"offer_id\":" + JStr("O" + std::to_string(Id)) + ",\"name\":" + JStr(Name) +
                  ",\"width\":" + std::to_string(Width) + ",\"depth\":" + std::to_string(Depth) +
                  ",\"height\":" + std::to_string(Height) + ",\"dimension_unit\":\"mm\",\"weight\":300" +
                  ",\"attributes\":[{\"attribute_id\":10097,\"values\":[{\"value\":" + JStr(Color) + "}]}]";
  // The wanted picture comes second and is marked default, so a reader that simply takes the first
  // image gets "other".
  if (!Picture.empty())
    s += ",\"images\":[{\"file_name\":\"other\",\"default\":false},{\"file_name\":" + JStr(Picture) +
         ",\"default\":true}]";
  return s + "}";
}

// Total is independent of the number of Products, so a page can announce more items than it
// carries.
inline std::string OzonPage(const std::vector<std::string>& Products, int Total,
                            const std::string& LastID) {
  std::string s = "{\"result\":[";
  for (size_t i = 0; i < Products.size(); ++i) s += (i ? "," : "") + Products[i];
  return s + "],\"total\":" + std::to_string(Total) + ",\"last_id\":" + JStr(LastID) + "}";
}

// {"status":..,"json":..}
inline std::string JsonAnswer(const std::string& Json, int Status = 200) {
  // Json is inserted as it stands: "{}" with 429 gives {"status":429,"json":{}}.
  return "{\"status\":" + std::to_string(Status) + ",\"json\":" + Json + "}";
}

// Responses are finished JSON objects, such as those from JsonAnswer, and keep their order in the
// array.
inline std::string Route(const std::string& Method, const std::string& Path,
                         const std::vector<std::string>& Responses) {
  std::string s = "{\"method\":" + JStr(Method) + ",\"path\":" + JStr(Path) + ",\"responses\":[";
  for (size_t i = 0; i < Responses.size(); ++i) s += (i ? "," : "") + Responses[i];
  return s + "]}";
}

inline std::string Scenario(const std::vector<std::string>& Routes, int Lifetime = 60) {
  std::string s = "{\"lifetime\":" + std::to_string(Lifetime) + ",\"routes\":[";
  for (size_t i = 0; i < Routes.size(); ++i) s += (i ? "," : "") + Routes[i];
  return s + "]}";
}

// Paths only, for Route; the host and port come from Url().
inline constexpr char kWBPath[] = "/content/v2/get/cards/list";
inline constexpr char kOzonPath[] = "/v3/products/info/attributes";

}  // namespace httest
