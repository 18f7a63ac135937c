#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <typeinfo>

#include "compiled_diff.h"
#include "select_test_util.h"

namespace {

// Many random cases from a fixed seed: compiled and tree walk agree on each.
TEST(SqlCompiledExpr, AgreesWithTreeWalkOnRandomExpressions) {
  std::mt19937 rng(73);
  int failures = 0, values = 0;
  for (int n = 0; n < 20000 && failures < 5; ++n) {
    std::vector<uint8_t> bytes(64);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    std::string text;
    const std::string mismatch = compiled_diff::Check(bytes.data(), bytes.size(), &text);
    if (!mismatch.empty()) {
      ADD_FAILURE() << mismatch;
      ++failures;
    }
    compiled_diff::RowSource none;
    for (int i = 0; i < 6; ++i) {
      none.Names.push_back(ht::Utf8ToString("c" + std::to_string(i)));
      none.Values.push_back(ht::Variant(int32_t(i)));
    }
    values += !compiled_diff::Evaluate(ht::Utf8ToString(text), none, false).Raised;
  }
  // Most expressions give a value, so values and not only errors are compared.
  EXPECT_GT(values, 20000 / 3);
}

// Cases picked by hand: short circuits, folding, errors and kinds.
TEST(SqlCompiledExpr, AgreesOnChosenCases) {
  const char* const cases[] = {
      "c0 + 1",           "c0 and 1/0 > 1",   "c1 or c2",       "c0 between 1 and 1/0",
      "c0 in (1, 2, 1/0)", "c0 not in (c1, c2)", "c3 || c4",     "c0 div c1",
      "c0 mod 0",         "not c0",           "-c3",            "c3 like 'a%'",
      "c3 containing 'B'", "c3 starting with ''", "c0 is distinct from c1",
      "(c0)",             "()",               "nosuch = 1",     "t.c0 * 2",
      "case when c0 > 0 then 'p' else c3 end", "cast(c3 as integer) + c1",
      "c0 = any (1)",     "upper(c3) = 'ABC'", "coalesce(c0, c1, 3) < 2"};
  const ht::Variant values[][6] = {
      {ht::Variant(int32_t(2)), ht::Variant(int64_t(0)), ht::Variant(1.5),
       ht::Variant(ht::String(u"Abc")), ht::Variant::Null(), ht::Variant(true)},
      {ht::Variant::Null(), ht::Variant(), ht::Variant(ht::String(u"1.5")),
       ht::Variant(ht::String(u"x")), ht::Variant::FromDate(40000.5), ht::Variant(false)},
  };
  for (const auto& row : values) {
    compiled_diff::RowSource source;
    for (int i = 0; i < 6; ++i) {
      source.Names.push_back(ht::Utf8ToString("c" + std::to_string(i)));
      source.Values.push_back(row[i]);
    }
    for (const char* c : cases) {
      const ht::String text = ht::Utf8ToString(c);
      const auto walk = compiled_diff::Evaluate(text, source, true);
      const auto compiled = compiled_diff::Evaluate(text, source, false);
      EXPECT_TRUE(compiled_diff::Same(walk, compiled))
          << c << ": tree walk " << compiled_diff::Show(walk) << ", compiled "
          << compiled_diff::Show(compiled);
    }
  }
}

// A comparison of a column with a number constant takes its own path when the
// column holds a double or an integer: over every operator, both sides, and
// values at the edges (NULL, Empty, +-0, NaN, infinities, integers about 2^53,
// the narrow integer kinds, texts, dates, Booleans), it gives what the tree
// walk gives.
TEST(SqlCompiledExpr, ComparisonWithNumberConstantAgrees) {
  using ht::Variant;
  const Variant values[] = {
      Variant::Null(),
      Variant(),
      Variant(int32_t(0)),
      Variant(int32_t(49)),
      Variant(int32_t(50)),
      Variant(int32_t(-1)),
      Variant(int64_t(50)),
      Variant(int64_t(1) << 53),
      Variant((int64_t(1) << 53) + 1),
      Variant(-(int64_t(1) << 53) - 1),
      Variant(INT64_MAX),
      Variant(int16_t(50)),
      Variant(int8_t(-1)),
      Variant(uint8_t(50)),
      Variant(uint32_t(4000000000u)),
      Variant(0.0),
      Variant(-0.0),
      Variant(0.5),
      Variant(0.5000001),
      Variant(50.0),
      Variant(std::nan("")),
      Variant(HUGE_VAL),
      Variant(-HUGE_VAL),
      Variant(9007199254740992.0),
      Variant(ht::String(u"0.5")),
      Variant(ht::String(u"abc")),
      Variant::FromDate(0.5),
      Variant(true),
      Variant(false),
  };
  const char* const constants[] = {"0",    "50",   "-1",  "0.5", "-0.0", "0.0", "1e300",
                                   "9007199254740993", "9007199254740992", "(50)", "-(2.5)",
                                   "9223372036854775807"};
  const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
  int checked = 0;
  for (const Variant& v : values) {
    compiled_diff::RowSource source;
    source.Names.push_back(u"c0");
    source.Values.push_back(v);
    for (const char* c : constants)
      for (const char* op : ops)
        for (int swapped = 0; swapped < 2; ++swapped) {
          const std::string text = swapped ? std::string(c) + " " + op + " c0"
                                           : "c0 " + std::string(op) + " " + c;
          const auto walk = compiled_diff::Evaluate(ht::Utf8ToString(text), source, true);
          const auto compiled = compiled_diff::Evaluate(ht::Utf8ToString(text), source, false);
          EXPECT_TRUE(compiled_diff::Same(walk, compiled))
              << text << " over " << compiled_diff::Show({false, v, {}}) << ": tree walk "
              << compiled_diff::Show(walk) << ", compiled " << compiled_diff::Show(compiled);
          ++checked;
        }
  }
  EXPECT_EQ(checked, int(std::size(values) * std::size(constants) * std::size(ops) * 2));
}

// Over a table, a comparison reads its field in place and compares it with the
// constant in one step; the rows a WHERE keeps, and the values and kinds of
// their cells, are those of the tree walk, for edge values of every kind, both
// ways round, under AND / OR (the jumps past a joined step), and on the
// all-null rows of a left join.
TEST(SqlCompiledExpr, WhereComparisonOverTableAgrees) {
  using ht::Variant;
  selecttest::Db db;
  // Text that does not read as a number raises the same error both ways.
  const Variant values[] = {Variant::Null(),
                            Variant(),
                            Variant(int32_t(0)),
                            Variant(int32_t(50)),
                            Variant(int32_t(49)),
                            Variant(int64_t(1) << 53),
                            Variant((int64_t(1) << 53) + 1),
                            Variant(int16_t(50)),
                            Variant(0.5),
                            Variant(-0.0),
                            Variant(0.75),
                            Variant(std::nan("")),
                            Variant(-HUGE_VAL),
                            Variant(ht::String(u"0.75")),
                            Variant(ht::String(u"x")),
                            Variant::FromDate(1.5),
                            Variant(true)};
  std::vector<std::vector<Variant>> rows;
  for (size_t i = 0; i < std::size(values); ++i)
    for (size_t j = 0; j < std::size(values); j += 3)
      rows.push_back({Variant(int32_t(rows.size())), values[i], values[j]});
  db.Table(u"t", {{u"id", ht::ftInteger}, {u"c", ht::ftUnknown}, {u"g", ht::ftUnknown}}, rows);
  db.Table(u"b", {{u"k", ht::ftInteger}, {u"w", ht::ftFloat}},
           {{Variant(int32_t(1)), Variant(0.25)}, {Variant(int32_t(2)), Variant(0.75)}});
  const char* const queries[] = {
      "select id, c from t where c > 0.5",
      "select id, c from t where 0.5 >= c",
      "select id, c from t where c <> 50",
      "select id, c from t where c = 50",
      "select id, c from t where c <= -0.0",
      "select id, c from t where c < 9007199254740993",
      "select id, c, g from t where c > 0.5 and g < 50",
      "select id, c, g from t where c >= 0 or g = 0",
      "select id, c, g from t where not (c < 1) and (g > 0.5 or g <= 0)",
      "select id, g from t where g between 0 and 1 and c > 0",
      "select id, g from t where g in (0, 50) and c < 1",
      "select t.id, b.w from t left join b on b.k = t.id where b.w > 0.5 or t.id > 200",
      "select t.id, b.w from t left join b on b.k = t.id where b.w < 0.5",
      // Fields read in place by arithmetic and LIKE.
      "select id, c, g from t where c * 2 + g > 1",
      "select id, c, g from t where 1 - c < g / 4",
      "select id, c from t where c / 0.5 >= 1",
      "select id, c, g from t where g / c > 1",
      "select id, c from t where c like '0%'",
      "select id, c from t where c not like '%5' and id > 3",
      "select id, c, g from t where c like g",
      "select t.id, b.w from t left join b on b.k = t.id where b.w * 2 > 1 or t.id > 200",
      "select t.id, b.w from t left join b on b.k = t.id where b.w like '0.2%'",
      // Comparisons and LIKE handing their truth straight to AND / OR.
      "select id, c, g from t where c like '0%' or g like '%5'",
      "select id, c, g from t where (c > 0 and g < 50) or (c < 0 and g like '0%')",
      "select id, c, g from t where (c >= 1 or g like '_') and (g <> 0 or c like '%')",
      "select id, c, g from t where not (c < 1 and g not like '5%') or id = 7",
  };
  // The rows, or an error's type and message as a last row of one text.
  auto run = [&](const char* sql) {
    std::vector<std::vector<Variant>> out;
    try {
      ht::IHtSQLResult r = db.Run(ht::Utf8ToString(sql));
      r->ForEach([&](std::span<const Variant> row) {
        out.emplace_back(row.begin(), row.end());
        return true;
      });
    } catch (const std::exception& x) {
      out.push_back({Variant(ht::Utf8ToString(std::string(typeid(x).name()) + ": " + x.what()))});
    }
    return out;
  };
  for (const char* sql : queries) {
    std::vector<std::vector<Variant>> walk;
    {
      ht::TSQLEvaluator::TTreeWalkScope scope;
      walk = run(sql);
    }
    const std::vector<std::vector<Variant>> compiled = run(sql);
    ASSERT_EQ(walk.size(), compiled.size()) << sql;
    EXPECT_FALSE(walk.empty()) << sql;
    for (size_t i = 0; i < walk.size(); ++i) {
      ASSERT_EQ(walk[i].size(), compiled[i].size()) << sql;
      for (size_t c = 0; c < walk[i].size(); ++c)
        EXPECT_TRUE(compiled_diff::Same({false, walk[i][c], {}}, {false, compiled[i][c], {}}))
            << sql << " row " << i << " cell " << c << ": tree walk "
            << compiled_diff::Show({false, walk[i][c], {}}) << ", compiled "
            << compiled_diff::Show({false, compiled[i][c], {}});
    }
  }
}

}  // namespace
