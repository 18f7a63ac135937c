// A private PostgreSQL server for oracle tests (data and Unix socket in a
// temporary folder, run as the postgres user since it refuses root), and a
// provider whose statements psql runs there: positional parameters go in as psql
// variables read from files (psql quotes them), results come back as CSV.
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

// Tries the release folders from 17 down to 13 and returns the first that holds initdb. An empty
// result means no server can be made: the PgServer constructor stops there and the destructor has
// nothing to stop or delete.
inline std::string PgBin() {
  for (const char* v : {"17", "16", "15", "14", "13"}) {
    const std::string d = std::string("/usr/lib/postgresql/") + v + "/bin";
    if (std::filesystem::exists(d + "/initdb")) return d;
  }
  return {};
}

// Starts a cluster in its own folder and removes it with the object. up turns true only when
// pg_ctl reports a successful start; it stays false when the binaries are absent or initdb fails.
struct PgServer {
  std::string dir, bin;
  int port;
  bool up = false;
  explicit PgServer(const std::string& tag = "pg", int Port = 5491) : port(Port) {
    bin = PgBin();
    if (bin.empty()) return;
    dir = ServerDir(tag);
    // initdb runs as postgres and creates data inside this folder, so the ownership has to change
    // first.
    RunCommand("chown postgres " + dir);
    int st = 0;
    RunCommand("runuser -u postgres -- " + bin + "/initdb -D " + dir +
                   "/data -A trust -U postgres >/dev/null 2>&1",
               &st);
    if (st) return;
    // With -w, pg_ctl returns once the server takes connections, so no ping loop is needed. The
    // port still counts without TCP: it is part of the socket's file name, so Psql must pass the
    // same port and folder.
    RunCommand("runuser -u postgres -- " + bin + "/pg_ctl -D " + dir + "/data -w -o \"-k " + dir +
                   " -c listen_addresses='' -p " + std::to_string(port) + "\" -l " + dir +
                   "/log start >/dev/null 2>&1",
               &st);
    up = st == 0;
  }
  ~PgServer() {
    // Stopping comes before the folder is deleted. Immediate mode skips the orderly shutdown,
    // which costs nothing because the data goes next.
    if (!bin.empty())
      RunCommand("runuser -u postgres -- " + bin + "/pg_ctl -D " + dir +
                 "/data -m immediate stop >/dev/null 2>&1");
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A file the postgres user can read.
  std::string File(const std::string& name, const std::string& text) const {
    const std::string f = dir + "/" + name;
    std::ofstream(f, std::ios::binary) << text;
    RunCommand("chmod a+r " + f);
    return f;
  }
  std::string Psql(const std::string& args, int* st) const {
    // ON_ERROR_STOP makes psql exit with a non-zero status at the first failing statement of a
    // file; callers rely on that status. The error text is merged into the result and becomes
    // their exception message. -X keeps a user's psqlrc from changing the output.
    return RunCommand("cd / && runuser -u postgres -- psql -X -q -h " + dir + " -p " +
                          std::to_string(port) + " -d postgres -v ON_ERROR_STOP=1 " + args +
                          " 2>&1",
                      st);
  }
  // Runs a script: unaligned rows, '|' between fields, NULL written as NULL.
  std::string RunScript(const std::string& script, int* st) const {
    return Psql("-At -F '|' -P null=NULL -f " + File("q.sql", script), st);
  }
};

// CSV records of psql --csv: a header, then rows; an unquoted empty field is
// NULL, "" the empty text.
inline std::vector<std::vector<ht::Variant>> ParseCsv(const std::string& s,
                                                      std::vector<ht::String>& header) {
  std::vector<std::vector<ht::Variant>> rows;
  std::vector<ht::Variant> rec;
  size_t i = 0;
  bool first = true;
  while (i < s.size()) {
    std::string field;
    // Kept apart from the text, since both an empty field and "" leave field empty. The input a,b
    // then 1, gives the row 1, Null.
    bool quoted = false;
    if (s[i] == '"') {
      quoted = true;
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          // A doubled quote inside a quoted field stands for one quote: "a""b" reads as a"b.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += s[i++];
      }
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != '\n') field += s[i++];
    }
    rec.push_back(!quoted && field.empty() ? ht::Variant::Null()
                                           : ht::Variant(ht::Utf8ToString(field)));
    // The scan now stands on a comma, a line end or the end of the input. Only the last two close
    // the record; the step below skips the separator.
    if (i >= s.size() || s[i] == '\n') {
      if (first) {
        for (auto& v : rec) header.push_back(v.IsNull() ? ht::String() : v.AsString());
        first = false;
      } else {
        rows.push_back(std::move(rec));
      }
      rec.clear();
    }
    ++i;
  }
  return rows;
}

class TPsqlQuery : public TClientQuery {
 public:
  TPsqlQuery(ht::TDMProvider* p, const PgServer* s) : TClientQuery(p), FS(s) {}

 private:
  std::vector<std::vector<ht::Variant>> Run(std::span<const ht::Variant> P, const std::string& sql,
                                            std::vector<ht::String>& header) override {
    // The k-th marker (":1", ":0" ...; not a "::" cast, not inside quotes) becomes
    // psql's quoted variable v<k>, set from a file.
    static std::atomic<int> serial{0};
    // The number is shared by all queries of the process, so the parameter and script files of one
    // never overwrite another's.
    const int id = ++serial;
    std::string out, sets;
    size_t k = 0;
    bool inQuote = false;
    for (size_t i = 0; i < sql.size(); ++i) {
      const char c = sql[i];
      // A doubled quote inside a literal flips this twice, so the scan stays inside the literal.
      if (c == '\'') inQuote = !inQuote;
      if (!inQuote && c == ':' && i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1])) &&
          (i == 0 || sql[i - 1] != ':')) {
        while (i + 1 < sql.size() && isdigit(uint8_t(sql[i + 1]))) ++i;
        // Values are taken by position, not by the marker's digits: in "a = :1 and b = :0" the
        // first marker gets P[0] and the second P[1]. Markers beyond the given values become NULL.
        const ht::Variant v = k < P.size() ? P[k] : ht::Variant::Null();
        const std::string name = "v" + std::to_string(k++);
        if (v.IsEmptyOrNull()) {
          out += "NULL";
        } else {
          const std::string f =
              FS->File("p" + std::to_string(id) + name + ".txt", ht::StringToUtf8(v.AsString()));
          // psql itself runs the cat, as the postgres user, so the file needs the read permission
          // File gives it.
          sets += "\\set " + name + " `cat " + f + "`\n";
          out += ":'" + name + "'";
        }
        continue;
      }
      out += c;
    }
    // The \set lines come first, because psql must know the variables when it reaches the
    // statement.
    const std::string f = FS->File("q" + std::to_string(id) + ".sql", sets + out + ";\n");
    int st = 0;
    const std::string res = FS->Psql("--csv -f " + f, &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(res));
    return ParseCsv(res, header);
  }

  const PgServer* FS;
};

// Each statement starts its own psql, so Connect has nothing to open, and temporary tables,
// settings or an open transaction do not carry over to the next statement.
class TPsqlProvider : public ht::TDMProvider {
 public:
  explicit TPsqlProvider(const PgServer* s)
      : TDMProvider(u"", ht::TDMProviderType::Postgres), FS(s) {}
  void Connect() override {}
  std::unique_ptr<ht::TDMQuery> CreateQuery(bool, bool) override {
    return std::make_unique<TPsqlQuery>(this, FS);
  }
  void ExecuteScript(const ht::String& AScript) override {
    const std::string f = FS->File("script.sql", ht::StringToUtf8(AScript));
    int st = 0;
    const std::string out = FS->Psql("-f " + f, &st);
    if (st != 0) throw ht::EDMException(ht::Utf8ToString(out));
  }
  void CreateDatabase(const ht::String&) override {}

 private:
  const PgServer* FS;
};

}  // namespace httest
