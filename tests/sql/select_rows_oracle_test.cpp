// ORDER BY and WHERE over generated rows against SQLite (in process): the same
// rows on both sides, a table of queries, the same rows back in the same order.
// The rows have ties, Nulls, a column of integers and doubles mixed, short and
// long texts in both cases; the big table has enough rows for the sort by the
// keys' bytes, the small one sorts by comparisons.
//
// Our text order is the root collator's; for texts of ASCII letters and digits
// that is SQLite's "lower(s), s desc" (case first ignored, then lower case
// before upper). Our Nulls sort last in both directions unless NULLS FIRST;
// SQLite is told so. Every SQLite order is total (or ties only identical rows),
// so one answer is right; where ours ties rows it keeps their order, which the
// SQLite side spells out with the row's id.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "select_test_util.h"

namespace {

using namespace ht;
using selecttest::Db;

struct GenRow {
  int64_t id, b;
  Variant g, a, f, s, u, p;
  double x;
};

// Texts of letters and digits in both cases; P: texts with LIKE's own characters.
String RandomText(std::mt19937& rng, size_t MaxLen, const char* Chars) {
  const size_t n = std::char_traits<char>::length(Chars);
  String s;
  for (size_t len = rng() % (MaxLen + 1), k = 0; k < len; ++k) s += Char(Chars[rng() % n]);
  return s;
}

std::vector<GenRow> Generate(int Count, unsigned Seed) {
  std::mt19937 rng(Seed);
  std::vector<GenRow> rows;
  for (int i = 0; i < Count; ++i) {
    GenRow r;
    r.id = i;
    r.b = int64_t(rng() % 40) - 10;
    r.x = double(int64_t(rng() % 400) - 100) / 8;
    r.g = rng() % 20 == 0 ? Variant::Null() : Variant(int32_t(rng() % 7));
    if (rng() % 15 == 0)
      r.a = Variant::Null();
    else if (rng() % 10 == 0)
      r.a = Variant(int64_t(rng() % 2 ? 1 : -1) * ((int64_t(1) << 40) + int64_t(rng() % 1000)));
    else
      r.a = Variant(int64_t(rng() % 100) - 50);
    const unsigned fk = rng() % 12;
    r.f = fk == 0  ? Variant::Null()
          : fk < 6 ? Variant(int32_t(rng() % 50) - 5)
                   : Variant(double(int64_t(rng() % 1000) - 240) / 8);
    r.s = rng() % 10 == 0 ? Variant::Null() : Variant(RandomText(rng, 3, "abAB0z"));
    r.u = rng() % 10 == 0 ? Variant::Null() : Variant(RandomText(rng, 12, "abcABC019xyZ"));
    r.p = rng() % 10 == 0 ? Variant::Null() : Variant(RandomText(rng, 6, "aAb_%\\c"));
    rows.push_back(r);
  }
  return rows;
}

struct Both {
  Db Ours;
  sqlite3* Lite = nullptr;

  Both() {
    sqlite3_open(":memory:", &Lite);
    Exec(
        "create table big (id integer, b integer, x real, g integer, a integer, f, s text, "
        "u text, p text)");
    Exec(
        "create table small (id integer, b integer, x real, g integer, a integer, f, s text, "
        "u text, p text)");
    Fill(u"big", "big", Generate(12000, 7));
    Fill(u"small", "small", Generate(60, 11));
  }
  ~Both() { sqlite3_close(Lite); }

  void Exec(const char* SQL) {
    ASSERT_EQ(sqlite3_exec(Lite, SQL, nullptr, nullptr, nullptr), SQLITE_OK);
  }

  static void Bind(sqlite3_stmt* St, int I, const Variant& V) {
    if (V.IsEmptyOrNull())
      sqlite3_bind_null(St, I);
    else if (V.IsString())
      sqlite3_bind_text16(St, I, V.StringRef().data(), int(V.StringRef().size() * 2),
                          SQLITE_TRANSIENT);
    else if (V.VarType() == varDouble)
      sqlite3_bind_double(St, I, V.AsDouble());
    else
      sqlite3_bind_int64(St, I, V.AsInt64());
  }

  void Fill(const String& Name, const std::string& LiteName, const std::vector<GenRow>& Rows) {
    std::vector<std::vector<Variant>> ours;
    Exec("begin");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(Lite, ("insert into " + LiteName + " values (?,?,?,?,?,?,?,?,?)").c_str(),
                       -1, &ins, nullptr);
    for (const GenRow& r : Rows) {
      const std::vector<Variant> v = {Variant(r.id), Variant(r.b), Variant(r.x), r.g, r.a,
                                      r.f,           r.s,          r.u,          r.p};
      for (size_t c = 0; c < v.size(); ++c) Bind(ins, int(c + 1), v[c]);
      sqlite3_step(ins);
      sqlite3_reset(ins);
      ours.push_back(v);
    }
    sqlite3_finalize(ins);
    Exec("commit");
    Ours.Table(Name,
               {{u"id", ftLargeint},
                {u"b", ftLargeint},
                {u"x", ftFloat},
                {u"g", ftInteger},
                {u"a", ftLargeint},
                {u"f", ftFloat},
                {u"s", ftWideString},
                {u"u", ftWideString},
                {u"p", ftWideString}},
               ours);
  }

  // A cell as text: Null as NULL, every number as the shortest double text.
  static std::string Number(double D) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", D);
    return buf;
  }

  std::vector<std::string> OursRows(const std::string& SQL) {
    IHtSQLResult r = Ours.Run(Utf8ToString(SQL));
    std::vector<std::string> out;
    r->ForEach([&](std::span<const Variant> row) {
      std::string line;
      for (int32_t c = 0; c < r->FieldCount(); ++c) {
        if (c) line += "|";
        const Variant& v = size_t(c) < row.size() ? row[size_t(c)] : THtSQLData::NullValue();
        line += v.IsEmptyOrNull() ? std::string("NULL")
                : v.IsString()    ? StringToUtf8(v.StringRef())
                : v.IsBoolean()   ? std::string(v.AsBoolean() ? "1" : "0")
                                  : Number(v.AsDouble());
      }
      out.push_back(line);
      return true;
    });
    return out;
  }

  std::vector<std::string> LiteRows(const std::string& SQL) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(Lite, SQL.c_str(), -1, &st, nullptr), SQLITE_OK)
        << SQL << ": " << sqlite3_errmsg(Lite);
    std::vector<std::string> out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::string line;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) line += "|";
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL:
            line += "NULL";
            break;
          case SQLITE_TEXT:
            line += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            break;
          default:
            line += Number(sqlite3_column_double(st, c));
        }
      }
      out.push_back(line);
    }
    sqlite3_finalize(st);
    return out;
  }
};

Both& Tables() {
  static Both b;
  return b;
}

struct Case {
  const char* Ours;
  const char* Lite;  // SQLite's spelling of the same rows in the same order
};

void Check(const Case* Cases, size_t Count) {
  Both& b = Tables();
  for (const char* table : {"big", "small"})
    for (size_t i = 0; i < Count; ++i) {
      auto spell = [&](std::string sql) {
        for (size_t at; (at = sql.find("$t")) != std::string::npos;) sql.replace(at, 2, table);
        return sql;
      };
      const std::string ours = spell(Cases[i].Ours), lite = spell(Cases[i].Lite);
      std::vector<std::string> got;
      try {
        got = b.OursRows(ours);
      } catch (const Exception& e) {
        ADD_FAILURE() << ours << ": " << StringToUtf8(e.Message());
        continue;
      }
      const std::vector<std::string> want = b.LiteRows(lite);
      if (std::string(table) == "big") {
        EXPECT_FALSE(want.empty()) << lite;
      }
      EXPECT_EQ(got, want) << ours;
    }
}

TEST(SelectRowsOracle, OrderByAgreesWithSqlite) {
  const Case cases[] = {
      // Two keys, ties of whole rows; a number and a short text, exact in their packed form.
      {"select g, s from $t order by g, s",
       "select g, s from $t order by g nulls last, lower(s) nulls last, s desc"},
      {"select a, s from $t order by a desc, s desc",
       "select a, s from $t order by a desc nulls last, lower(s) desc nulls last, s"},
      {"select s, g from $t order by s, g nulls first",
       "select s, g from $t order by lower(s) nulls last, s desc, g nulls first"},
      {"select s, a from $t order by s nulls first, a",
       "select s, a from $t order by lower(s) nulls first, s desc, a nulls last"},
      // Rows equal in every key keep their order.
      {"select g, s, id from $t order by g, s",
       "select g, s, id from $t order by g nulls last, lower(s) nulls last, s desc, id"},
      {"select g, id from $t order by g desc",
       "select g, id from $t order by g desc nulls last, id"},
      // Integers and doubles mixed in one column.
      {"select f, id from $t order by f, id", "select f, id from $t order by f nulls last, id"},
      {"select f from $t order by f desc", "select f from $t order by f desc nulls last"},
      {"select f, g from $t order by g, f desc",
       "select f, g from $t order by g nulls last, f desc nulls last"},
      // Large and negative integers.
      {"select a from $t order by a", "select a from $t order by a nulls last"},
      {"select a, id from $t order by a desc, id",
       "select a, id from $t order by a desc nulls last, id"},
      // Texts longer than the packed prefix.
      {"select u, id from $t order by u, id",
       "select u, id from $t order by lower(u) nulls last, u desc, id"},
      {"select u from $t order by u desc", "select u from $t order by lower(u) desc nulls last, u"},
      {"select g, u from $t order by g desc, u",
       "select g, u from $t order by g desc nulls last, lower(u) nulls last, u desc"},
      // More keys than the packed form holds; keys the select list does not hold.
      {"select id from $t order by g, a desc, s, id",
       "select id from $t order by g nulls last, a desc nulls last, lower(s) nulls last, s desc, "
       "id"},
      {"select id from $t order by b * 2 - x, id", "select id from $t order by b * 2 - x, id"},
      {"select id, x from $t order by x desc, id", "select id, x from $t order by x desc, id"},
      // Row limits: a few rows kept sorted while they come, and most rows of the table.
      {"select id from $t order by g, f desc, id limit 10 offset 5",
       "select id from $t order by g nulls last, f desc nulls last, id limit 10 offset 5"},
      {"select g, s from $t order by s desc, g limit 7",
       "select g, s from $t order by lower(s) desc nulls last, s, g nulls last limit 7"},
      {"select id from $t order by a, id limit 10500 offset 100",
       "select id from $t order by a nulls last, id limit 10500 offset 100"},
      {"select u, id from $t order by u desc, id limit 10400",
       "select u, id from $t order by lower(u) desc nulls last, u, id limit 10400"},
      {"select id from $t where b > 5 order by f, id limit 40 offset 3",
       "select id from $t where b > 5 order by f nulls last, id limit 40 offset 3"},
  };
  Check(cases, std::size(cases));
}

TEST(SelectRowsOracle, WhereAgreesWithSqlite) {
  const Case cases[] = {
      // Arithmetic and comparisons with constants (no Null reaches the arithmetic).
      {"select id from $t where b * 2 + x > 10 and u like 'a%'",
       "select id from $t where b * 2 + x > 10 and u like 'a%'"},
      {"select id from $t where b > 2.5 or x = 3", "select id from $t where b > 2.5 or x = 3"},
      {"select id from $t where b <> 7 and x <= -2.125",
       "select id from $t where b <> 7 and x <= -2.125"},
      {"select id from $t where 10 < b - x", "select id from $t where 10 < b - x"},
      {"select id from $t where b * x >= 40 and b between 3 and 20",
       "select id from $t where b * x >= 40 and b between 3 and 20"},
      // LIKE: prefixes, "_", "%" inside, no wildcard, the empty pattern, either
      // case. A Null matches as the empty text.
      {"select id from $t where u like 'ab%'", "select id from $t where u like 'ab%'"},
      {"select id from $t where u like 'AB%%'", "select id from $t where u like 'AB%%'"},
      {"select id from $t where u like 'a_c%'", "select id from $t where u like 'a_c%'"},
      {"select id from $t where u like '_b'", "select id from $t where u like '_b'"},
      {"select id from $t where u like 'abc'", "select id from $t where u like 'abc'"},
      {"select id from $t where u like ''", "select id from $t where coalesce(u, '') like ''"},
      {"select id from $t where u like '%'", "select id from $t where coalesce(u, '') like '%'"},
      {"select id from $t where u like '%9_'", "select id from $t where u like '%9_'"},
      {"select id from $t where u like 'x%z%'", "select id from $t where u like 'x%z%'"},
      {"select id from $t where u not like 'c%'",
       "select id from $t where coalesce(u, '') not like 'c%'"},
      {"select id from $t where s like 'a' or s like 'B_'",
       "select id from $t where s like 'a' or s like 'B_'"},
      // LIKE's own characters in the text: there is no escape character, a
      // backslash is a character like any other.
      {"select id from $t where p like 'a\\%'", "select id from $t where p like 'a\\%'"},
      {"select id from $t where p like '%\\_%'", "select id from $t where p like '%\\_%'"},
      {"select id from $t where p like '_%_'", "select id from $t where p like '_%_'"},
      {"select id from $t where p like '\\%'", "select id from $t where p like '\\%'"},
      // Null in AND, OR and NOT: only True passes. (A comparison with a Null
      // column is no Null here: the Null truth comes from the value itself.)
      {"select id from $t where a > 0 and f < 5", "select id from $t where a > 0 and f < 5"},
      {"select id from $t where a > 0 or f < 5", "select id from $t where a > 0 or f < 5"},
      {"select id from $t where (null and b > 3) is null",
       "select id from $t where (null and b > 3) is null"},
      {"select id from $t where b > 3 or null", "select id from $t where b > 3 or null"},
      {"select id from $t where not (null and b > 3)",
       "select id from $t where not (null and b > 3)"},
      {"select id from $t where (b > 3 or null) is null",
       "select id from $t where (b > 3 or null) is null"},
      {"select id from $t where not (b > 3 and x < 5)",
       "select id from $t where not (b > 3 and x < 5)"},
      {"select id from $t where not (b = 3 or x < 0)",
       "select id from $t where not (b = 3 or x < 0)"},
      {"select id from $t where a is null or s like 'b%'",
       "select id from $t where a is null or s like 'b%'"},
      {"select id from $t where g in (1, 4) and not b < 0",
       "select id from $t where g in (1, 4) and not b < 0"},
      {"select count(*) from $t where b * 2 + x > 10 and u like 'ab%'",
       "select count(*) from $t where b * 2 + x > 10 and u like 'ab%'"},
  };
  Check(cases, std::size(cases));
}

}  // namespace
