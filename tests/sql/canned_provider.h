// A provider for tests whose queries answer with canned rows: the first rule
// whose key the SQL text contains gives the result (no rule: no rows). Every
// statement and its parameters are logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/sources/mem_dataset.h"

namespace httest {

// Rules are tried in order, so a more specific key must come before a shorter one it contains; an
// empty key matches every statement.
struct CannedRule {
  ht::String key;
  std::vector<std::vector<ht::Variant>> rows;
};

// One ExecWP call appends to sql and params together, so params[i] belongs to sql[i]; scripts are
// kept apart, without their order relative to queries.
struct CannedLog {
  std::vector<ht::String> sql;
  std::vector<std::vector<ht::Variant>> params;
  std::vector<ht::String> scripts;
};

class TCannedQuery : public ht::TDMQuery {
 public:
  // Both pointers are borrowed: the rules and the log must outlive the query.
  TCannedQuery(ht::TDMProvider* p, const std::vector<CannedRule>* rules, CannedLog* log)
      : TDMQuery(p), FRules(rules), FLog(log) {}
  // Null until the first SelectWP; each later SelectWP replaces the data set, ending pointers
  // obtained earlier.
  ht::DataSet* Dataset() override { return FData.get(); }
  ht::String SQL() const override { return FSQL; }
  void SetSQL(const ht::String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    // An empty ASQL reruns the text left by SetSQL or the previous call.
    if (!ASQL.empty()) FSQL = ASQL;
    FLog->sql.push_back(FSQL);
    FLog->params.emplace_back(P.begin(), P.end());
    return *this;
  }
  TDMQuery& SelectWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    // Logs the select too and settles FSQL, which the rule search below reads.
    ExecWP(P, ASQL);
    FData = std::make_unique<ht::THtVirtualMemDataset>();
    const CannedRule* rule = nullptr;
    for (const auto& r : *FRules)
      if (FSQL.find(r.key) != ht::String::npos) {
        rule = &r;
        break;
      }
    // The widest row sets the field count: rows of 2 and 3 values give c0, c1 and c2.
    size_t width = 0;
    if (rule)
      for (const auto& row : rule->rows) width = std::max(width, row.size());
    for (size_t i = 0; i < width; ++i)
      FData->AddField(u"c" + ht::IntToStr(int64_t(i)), ht::ftString);
    FData->Open();
    if (rule)
      for (const auto& row : rule->rows) FData->AppendRecord(row);
    FData->First();
    return *this;
  }

 private:
  const std::vector<CannedRule>* FRules;
  CannedLog* FLog;
  ht::String FSQL;
  std::unique_ptr<ht::THtVirtualMemDataset> FData;
};

class TCannedProvider : public ht::TDMProvider {
 public:
  explicit TCannedProvider(ht::TDMProviderType t, CannedLog* log)
      : TDMProvider(u"", t), FLog(log) {}
  void Connect() override {}
  std::unique_ptr<ht::TDMQuery> CreateQuery(bool, bool) override {
    // Queries see the live rules, so one added later still affects their next SelectWP.
    return std::make_unique<TCannedQuery>(this, &rules, FLog);
  }
  void ExecuteScript(const ht::String& s) override { FLog->scripts.push_back(s); }
  void CreateDatabase(const ht::String&) override {}
  std::vector<CannedRule> rules;

 private:
  CannedLog* FLog;
};

}  // namespace httest
