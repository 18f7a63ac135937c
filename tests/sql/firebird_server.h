// A private Firebird database for oracle tests: the embedded engine on a file in
// a temporary folder (its lock files there too), and a provider whose statements
// isql-fb runs on it. Positional parameters (":1", ":2" ...) go in as literals
// (texts between single quotes with inner quotes doubled, which is all a
// Firebird literal needs); results come back in isql's list form, a field a
// line, and are parsed into records.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "client_query.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"
#include "test_util.h"

namespace httest {

inline bool HaveIsqlFb() { return std::system("command -v isql-fb >/dev/null 2>&1") == 0; }

struct FbServer {
  std::string dir, db;
  bool up = false;
  std::string error;
  explicit FbServer(const std::string& tag = "fb") {
    if (!HaveIsqlFb()) {
      error = "isql-fb is not installed (firebird3.0-utils)";
      return;
    }
    dir = ServerDir(tag);
    std::filesystem::create_directories(dir + "/lock");
    db = dir + "/test.fdb";
    int st = 0;
    const std::string out =
        Isql("create database '" + db + "' user 'SYSDBA' default character set UTF8;\n", false, &st);
    up = st == 0 && std::filesystem::exists(db);
    if (!up) error = "the embedded Firebird engine could not create a database: " + out;
  }
  ~FbServer() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // Runs a script (bail on the first error) and returns isql's output, errors
  // included; *st is isql's exit status, or 1 when it wrote an error.
  std::string Isql(const std::string& script, bool onDb, int* st) const {
    const std::string in = dir + "/in.sql", err = dir + "/err.txt";
    std::ofstream(in, std::ios::binary) << "set bail on;\n" << script << "\ncommit;\n";
    int status = 0;
    std::string out = RunCommand("FIREBIRD_LOCK=" + dir + "/lock isql-fb -q -ch UTF8 -user SYSDBA " +
                                     (onDb ? db + " " : std::string()) + "-i " + in + " 2>" + err,
                                 &status);
    std::ifstream ef(err, std::ios::binary);
    std::stringstream e;
    e << ef.rdbuf();
    if (!e.str().empty()) {
      out = e.str() + out;
      if (status == 0) status = 1;
    }
    if (st) *st = status;
    return out;
  }
};

// isql's list output: a record is a run of field lines, records apart by blank
// lines. A field line holds the column name padded to 32 characters, then the
// value ("<null>" for NULL); a text blob prints its id there and its content on
// the lines that follow, up to the next field line. CHAR values keep their
// padding, as a driver would hand them over.
inline std::vector<std::vector<ht::Variant>> ParseIsqlList(const std::string& s,
                                                           std::vector<ht::String>& header) {
  auto isFieldLine = [](const std::string& l) {
    if (l.size() < 32 || l[31] != ' ') return false;
    size_t n = 0;
    while (n < 31 && l[n] != ' ') ++n;
    for (size_t i = n; i < 32; ++i)
      if (l[i] != ' ') return false;
    return true;
  };
  std::vector<std::vector<ht::Variant>> rows;
  std::vector<std::string> names;
  std::vector<std::string> vals;
  std::vector<bool> nulls, blob;
  bool blobFirst = false;
  auto flush = [&]() {
    if (vals.empty()) return;
    if (header.empty()) {
      for (size_t i = 0; i < names.size(); ++i) {
        std::string n = names[i];
        for (size_t j = 0; j < i; ++j)
          if (names[j] == n) n.clear();
        header.push_back(ht::Utf8ToString(n.empty() ? "COL" + std::to_string(i) : n));
      }
    }
    std::vector<ht::Variant> rec;
    for (size_t i = 0; i < vals.size(); ++i)
      rec.push_back(nulls[i] ? ht::Variant::Null() : ht::Variant(ht::Utf8ToString(vals[i])));
    rows.push_back(std::move(rec));
    names.clear();
    vals.clear();
    nulls.clear();
    blob.clear();
  };
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
      continue;
    }
    if (isFieldLine(line)) {
      size_t n = 0;
      while (line[n] != ' ') ++n;
      names.push_back(line.substr(0, n));
      std::string v = line.substr(32);
      const bool isNull = v == "<null>";
      // A blob id ("0:3"): its content follows on the next lines.
      const bool isBlob = !isNull && v.find(':') != std::string::npos &&
                          v.find_first_not_of("0123456789abcdef:") == std::string::npos;
      vals.push_back(isBlob ? std::string() : v);
      nulls.push_back(isNull);
      blob.push_back(isBlob);
      blobFirst = true;
      continue;
    }
    if (!vals.empty() && blob.back()) {  // blob content
      std::string& v = vals.back();
      if (!blobFirst) v += '\n';
      v += line;
      blobFirst = false;
    }
  }
  flush();
  return rows;
}

// A statement's text with its positional parameters written in as literals.
inline std::string InlineParams(std::span<const ht::Variant> P, const std::string& sql) {
  std::string out;
  bool inQuote = false;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'') inQuote = !inQuote;
    if (!inQuote && c == ':' && i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1]))) {
      size_t k = 0;
      while (i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1]))) k = k * 10 + (sql[++i] - '0');
      const ht::Variant v = k >= 1 && k <= P.size() ? P[k - 1] : ht::Variant::Null();
      if (v.IsEmptyOrNull()) {
        out += "NULL";
      } else {
        out += '\'';
        for (char ch : ht::StringToUtf8(v.AsString())) {
          if (ch == '\'') out += '\'';
          out += ch;
        }
        out += '\'';
      }
      continue;
    }
    out += c;
  }
  return out;
}

class TIsqlQuery : public TClientQuery {
 public:
  TIsqlQuery(ht::TDMProvider* p, const FbServer* s) : TClientQuery(p), FS(s) {}

 private:
  std::vector<std::vector<ht::Variant>> Run(std::span<const ht::Variant> P, const std::string& sql,
                                            std::vector<ht::String>& header) override {
    // One statement, with "^" as terminator so trigger bodies pass whole.
    int st = 0;
    const std::string res = FS->Isql(
        "set list on;\nset blob all;\nset term ^ ;\n" + InlineParams(P, sql) + "\n^\nset term ; ^",
        true, &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(res));
    return ParseIsqlList(res, header);
  }

  const FbServer* FS;
};

class TIsqlProvider : public ht::TDMProvider {
 public:
  explicit TIsqlProvider(const FbServer* s)
      : TDMProvider(u"", ht::TDMProviderType::Firebird), FS(s) {}
  void Connect() override {}
  std::unique_ptr<ht::TDMQuery> CreateQuery(bool, bool) override {
    return std::make_unique<TIsqlQuery>(this, FS);
  }
  void ExecuteScript(const ht::String& AScript) override {
    int st = 0;
    const std::string out = FS->Isql(ht::StringToUtf8(AScript), true, &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(out));
  }
  void CreateDatabase(const ht::String&) override {}

 private:
  const FbServer* FS;
};

}  // namespace httest
