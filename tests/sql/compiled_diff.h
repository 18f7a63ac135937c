// Differential check of compiled expressions against the tree walk: random
// expressions (arithmetic, comparisons, LIKE, IN, BETWEEN, CASE, CAST, functions,
// AND / OR / NOT, IS [NOT] NULL / DISTINCT) over a random row of NULLs, integers,
// doubles, texts, dates and Booleans, evaluated both ways. Both must give the
// same value of the same kind, or raise the same exception with the same message.
// Used by the unit test and the fuzz target.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/base/exception.h"
#include "core/base/str_utils.h"
#include "sql/execution/sql_eval.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/schema/row_source.h"

namespace compiled_diff {

using namespace ht;

// Draws choices from bytes; once they run out every choice is 0.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : FData(d), FSize(n) {}
  uint32_t Pick(uint32_t n) {
    if (n <= 1) return 0;
    if (FPos >= FSize) return 0;
    return FData[FPos++] % n;
  }
  bool More() const { return FPos < FSize; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// One row of named columns; a second row source reads the same values.
class RowSource : public IDMDatasource {
 public:
  std::vector<String> Names;
  std::vector<Variant> Values;
  int32_t FindField(const String& Name) override {
    for (size_t i = 0; i < Names.size(); ++i)
      if (AsciiLower(Names[i]) == AsciiLower(Name)) return int32_t(i);
    return -1;
  }
  bool Eof() override { return false; }
  void First() override {}
  bool Next() override { return false; }
  int32_t FieldCount() override { return int32_t(Names.size()); }
  String FieldName(int32_t i) override { return Names[size_t(i)]; }
  TFieldType FieldType(int32_t) override { return ftUnknown; }
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t i, Variant& Res) override { Res = Values[size_t(i)]; }
  void GetFunctionValue(int32_t i, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(i, Res);
  }
  int32_t RecordCount() override { return 1; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant>, bool) override { return nullptr; }
  int32_t Row() override { return 0; }
  void SetRow(int32_t) override {}
  void AddAllFields() override {}
};

inline Variant RandomValue(Bytes& b) {
  static const char16_t* const kTexts[] = {u"",    u"abc", u"Abc", u"12",   u"1.5", u"-3",
                                           u"a%",  u"x_y", u"True", u"false", u"0",  u" 7 ",
                                           u"1e3", u"ä",   u"Ünï",  u"2020-01-02"};
  static const double kDoubles[] = {0.0,   -0.0,    0.5,        1.0,
                                    -2.25, 3.0,     1e300,      -1e-300,
                                    123456.789, std::nan(""), -HUGE_VAL, 9007199254740993.0};
  switch (b.Pick(9)) {
    case 0:
      return Variant::Null();
    case 1:
      return Variant();
    case 2:
      return Variant(int32_t(int32_t(b.Pick(11)) - 5));
    case 3:
      switch (b.Pick(3)) {
        case 0:
          return Variant(int64_t((int64_t(1) << 40) + b.Pick(5)));
        case 1:  // about 2^53, where a double stops holding every integer
          return Variant(int64_t((int64_t(1) << 53) - 2 + b.Pick(5)) * (b.Pick(2) ? 1 : -1));
        default:
          return Variant(int64_t(int64_t(b.Pick(7)) - 3));
      }
    case 4:
      return Variant(kDoubles[b.Pick(std::size(kDoubles))]);
    case 5:
    case 6:
      return Variant(String(kTexts[b.Pick(std::size(kTexts))]));
    case 7:
      return Variant::FromDate(40000.0 + b.Pick(5) * 0.5);
    default:
      return Variant(b.Pick(2) != 0);
  }
}

inline std::string Gen(Bytes& b, int depth) {
  static const char* const kLeaves[] = {"c0", "c1", "c2", "c3", "c4", "c5", "t.c0", "nosuch",
                                        "1",  "0",  "-2", "2.5", "'abc'", "'1.5'", "''", "NULL",
                                        "true", "'A%'", "'_b%'", ":p", "7", "1e2", "0x10",
                                        "9007199254740993", "-0.0", "0.5"};
  if (depth <= 0 || b.Pick(4) == 0) return kLeaves[b.Pick(std::size(kLeaves))];
  const int d = depth - 1;
  static const char* const kBinary[] = {"+",  "-",   "*",     "/",   "div", "mod", "||",
                                        "=",  "<>",  "<",     "<=",  ">",   ">=",  "and",
                                        "or", "like", "not like", "containing", "starting with",
                                        "is distinct from", "is not distinct from"};
  static const char* const kFunctions[] = {"upper", "lower", "coalesce", "abs", "length", "trim",
                                           "round", "nullif", "substring", "iif", "nosuchfn"};
  static const char* const kTypes[] = {"integer", "float", "varchar(5)", "date", "bigint"};
  switch (b.Pick(10)) {
    case 0:
    case 1:
    case 2:
      return "(" + Gen(b, d) + " " + kBinary[b.Pick(std::size(kBinary))] + " " + Gen(b, d) + ")";
    case 3:
      return b.Pick(2) ? "not " + Gen(b, d) : "-" + Gen(b, d);
    case 4:
      return Gen(b, d) + (b.Pick(2) ? " is null" : " is not null");
    case 5:
      return Gen(b, d) + (b.Pick(2) ? " between " : " not between ") + Gen(b, d) + " and " +
             Gen(b, d);
    case 6: {
      std::string s = Gen(b, d) + (b.Pick(2) ? " in (" : " not in (");
      const uint32_t n = 1 + b.Pick(4);
      for (uint32_t i = 0; i < n; ++i) s += (i ? ", " : "") + Gen(b, d);
      return s + ")";
    }
    case 7: {
      std::string s = "case";
      if (b.Pick(2)) s += " " + Gen(b, d);
      const uint32_t n = 1 + b.Pick(3);
      for (uint32_t i = 0; i < n; ++i) s += " when " + Gen(b, d) + " then " + Gen(b, d);
      if (b.Pick(2)) s += " else " + Gen(b, d);
      return s + " end";
    }
    case 8:
      return "cast(" + Gen(b, d) + " as " + kTypes[b.Pick(std::size(kTypes))] + ")";
    default: {
      std::string s = std::string(kFunctions[b.Pick(std::size(kFunctions))]) + "(";
      const uint32_t n = b.Pick(4);
      for (uint32_t i = 0; i < n; ++i) s += (i ? ", " : "") + Gen(b, d);
      return s + ")";
    }
  }
}

// The outcome of one evaluation: a value, or an exception's type and message.
struct Outcome {
  bool Raised = false;
  Variant Value;
  std::string Error;
};

inline bool Same(const Outcome& a, const Outcome& b) {
  if (a.Raised != b.Raised) return false;
  if (a.Raised) return a.Error == b.Error;
  if (a.Value.VarType() != b.Value.VarType()) return false;
  return Variant::Identical(a.Value, b.Value);
}

inline std::string Show(const Outcome& o) {
  if (o.Raised) return "error " + o.Error;
  std::string text;
  try {
    text = StringToUtf8(o.Value.IsArray() ? String(u"[array]") : VarToStr(o.Value));
  } catch (const std::exception&) {
    text = "?";
  }
  return "kind " + std::to_string(o.Value.VarType()) + " " + text;
}

// Parses and evaluates Text over Source, compiled or by the tree walk.
inline Outcome Evaluate(const String& Text, RowSource& Source, bool TreeWalk) {
  Outcome o;
  try {
    TSQLTokenizer tokenizer(Text, TSQLDialectAll::Class());
    tokenizer.SetOnError([](TSQLTokenizer*, const String& m, int32_t, int32_t) {
      throw ESQLException(m);
    });
    tokenizer.NextNonSpace();
    TSQLExpression e(nullptr);
    e.ParseWith(tokenizer);
    TSQLTableSources tables;
    tables.Add(u"t", &Source);
    TSQLEvaluator ev(e, &tables);
    std::unique_ptr<TSQLEvaluator::TTreeWalkScope> scope;
    if (TreeWalk) scope = std::make_unique<TSQLEvaluator::TTreeWalkScope>();
    // Twice: the second run sees the state the first left (cached sub-values).
    Variant v;
    ev.Calc(v);
    ev.Calc(v);
    o.Value = v;
  } catch (const std::exception& x) {
    o.Raised = true;
    o.Error = std::string(typeid(x).name()) + ": " + x.what();
  }
  return o;
}

// One case from bytes: the expression text and a description of a mismatch
// (empty when both ways agree).
inline std::string Check(const uint8_t* data, size_t size, std::string* TextOut = nullptr) {
  Bytes b(data, size);
  RowSource row;
  for (int i = 0; i < 6; ++i) {
    row.Names.push_back(Utf8ToString("c" + std::to_string(i)));
    row.Values.push_back(RandomValue(b));
  }
  const std::string text = Gen(b, 5);
  if (TextOut) *TextOut = text;
  const String t = Utf8ToString(text);
  const Outcome walk = Evaluate(t, row, true);
  const Outcome compiled = Evaluate(t, row, false);
  if (Same(walk, compiled)) return {};
  std::string row_text;
  for (size_t i = 0; i < row.Values.size(); ++i)
    row_text += " c" + std::to_string(i) + "=" + Show(Outcome{false, row.Values[i], {}});
  return text + " over" + row_text + ": tree walk " + Show(walk) + ", compiled " + Show(compiled);
}

}  // namespace compiled_diff
