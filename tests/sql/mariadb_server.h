// A private MariaDB server for oracle tests (data and socket in a temporary
// folder, no network), and a provider whose statements the mariadb client runs
// there: positional parameters go in as user variables of a prepared statement
// (text sent as hex, so nothing is pasted into SQL), results come back in batch
// form (tab-separated, a header line, NULL for Null).
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client_query.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"
#include "test_util.h"

namespace httest {

struct MariaServer {
  std::string dir;
  bool up = false;
  explicit MariaServer(const std::string& tag) {
    if (!std::filesystem::exists("/usr/sbin/mariadbd")) return;
    dir = ServerDir(tag);
    int st = 0;
    RunCommand("mariadb-install-db --no-defaults --datadir=" + dir +
                   "/data --user=root --auth-root-authentication-method=normal --skip-test-db "
                   ">/dev/null 2>&1",
               &st);
    if (st) return;
    RunCommand("(mariadbd --no-defaults --datadir=" + dir + "/data --socket=" + dir +
               "/sock --skip-networking --user=root --pid-file=" + dir + "/pid --log-error=" + dir +
               "/err.log >/dev/null 2>&1 &)");
    // Generous: a busy machine may take long to start it; the socket appears
    // before the server takes queries, so it is pinged until it answers.
    for (int i = 0; i < 300 && !std::filesystem::exists(dir + "/sock"); ++i) usleep(100000);
    for (int i = 0; i < 100 && std::filesystem::exists(dir + "/sock"); ++i) {
      RunCommand("mariadb-admin --no-defaults -S " + dir + "/sock -u root ping >/dev/null 2>&1",
                 &st);
      if (st == 0) {
        up = true;
        break;
      }
      usleep(100000);
    }
  }
  ~MariaServer() {
    if (up) RunCommand("mariadb-admin --no-defaults -S " + dir + "/sock -u root shutdown 2>&1");
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string Run(const std::string& sql, int* st) const {
    const std::string f = dir + "/q" + std::to_string(++serial) + ".sql";
    std::ofstream(f, std::ios::binary) << sql;
    std::string out = RunCommand(
        "mariadb --no-defaults -S " + dir + "/sock -u root --batch < " + f + " 2>&1", st);
    // A lost connection means the server went away: its log says why, and the
    // folder holding it is removed with the server.
    if (out.find("ERROR 2013") != std::string::npos || out.find("ERROR 2006") != std::string::npos)
      out += "\n--- server log ---\n" + RunCommand("tail -n 40 " + dir + "/err.log 2>&1");
    return out;
  }
  mutable std::atomic<int> serial{0};
};

inline std::string HexBytes(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

inline std::string HexText(const std::string& s) {
  return s.empty() ? std::string("''") : "CONVERT(X'" + HexBytes(s) + "' USING utf8mb4)";
}

// Batch output: a header line, then rows; \t \n \\ \0 escaped; NULL for Null.
inline std::vector<std::vector<ht::Variant>> ParseBatch(const std::string& s,
                                                        std::vector<ht::String>& header) {
  std::vector<std::vector<ht::Variant>> rows;
  size_t start = 0;
  bool first = true;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    const std::string line = s.substr(start, end - start);
    start = end + 1;
    std::vector<ht::Variant> rec;
    size_t f = 0;
    while (true) {
      size_t tab = line.find('\t', f);
      const std::string raw = line.substr(f, tab == std::string::npos ? tab : tab - f);
      std::string v;
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          const char c = raw[++i];
          v += c == 't' ? '\t' : c == 'n' ? '\n' : c == '0' ? '\0' : c;
        } else {
          v += raw[i];
        }
      }
      if (first)
        header.push_back(ht::Utf8ToString(v));
      else
        rec.push_back(raw == "NULL" ? ht::Variant::Null() : ht::Variant(ht::Utf8ToString(v)));
      if (tab == std::string::npos) break;
      f = tab + 1;
    }
    if (!first) rows.push_back(std::move(rec));
    first = false;
  }
  return rows;
}

class TMariaQuery : public TClientQuery {
 public:
  TMariaQuery(ht::TDMProvider* p, const MariaServer* s) : TClientQuery(p), FS(s) {}

 private:
  std::vector<std::vector<ht::Variant>> Run(std::span<const ht::Variant> P, const std::string& sql,
                                            std::vector<ht::String>& header) override {
    // Markers (":1", ":0" ...; not inside quotes) become "?" in order.
    std::string text, sets, uses;
    size_t k = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
      const char c = sql[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '`') {
        quote = c;
      } else if (c == ':' && i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1]))) {
        while (i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1]))) ++i;
        const ht::Variant v = k < P.size() ? P[k] : ht::Variant::Null();
        const std::string name = "@v" + std::to_string(k++);
        sets +=
            "SET " + name + " = " +
            (v.IsEmptyOrNull() ? std::string("NULL") : HexText(ht::StringToUtf8(v.AsString()))) +
            ";\n";
        uses += (uses.empty() ? " USING " : ", ") + name;
        text += '?';
        continue;
      }
      text += c;
    }
    const std::string script = "USE " + ht::StringToUtf8(FProvider->ConnectionString()) + ";\n" +
                               sets + "SET @q = " + HexText(text) +
                               ";\nPREPARE s FROM @q;\nEXECUTE s" + uses + ";\n";
    int st = 0;
    const std::string res = FS->Run(script, &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(res));
    return ParseBatch(res, header);
  }

  const MariaServer* FS;
};

// The connection string is the database the statements run in.
class TMariaProvider : public ht::TDMProvider {
 public:
  TMariaProvider(const MariaServer* s, const ht::String& database)
      : TDMProvider(database, ht::TDMProviderType::MySQL), FS(s) {}
  void Connect() override {}
  std::unique_ptr<ht::TDMQuery> CreateQuery(bool, bool) override {
    return std::make_unique<TMariaQuery>(this, FS);
  }
  void ExecuteScript(const ht::String& AScript) override {
    int st = 0;
    const std::string out = FS->Run(
        "USE " + ht::StringToUtf8(ConnectionString()) + ";\n" + ht::StringToUtf8(AScript), &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(out));
  }
  void CreateDatabase(const ht::String&) override {}

 private:
  const MariaServer* FS;
};

}  // namespace httest
