// What the private database servers of the oracle tests share: a scratch folder
// for each server, and a query whose statements the server's command-line client
// runs, its text answer becoming an in-memory data set of text fields.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sql/schema/dm_provider.h"
#include "sql/sources/mem_dataset.h"

namespace httest {

// An empty folder /tmp/ht_<tag>_<pid> for a server's data, socket and files.
inline std::string ServerDir(const std::string& tag) {
  const std::string dir = "/tmp/ht_" + tag + "_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class TClientQuery : public ht::TDMQuery {
 public:
  using TDMQuery::TDMQuery;
  ht::DataSet* Dataset() override { return FData.get(); }
  ht::String SQL() const override { return FSQL; }
  void SetSQL(const ht::String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    Execute(P, ASQL);
    return *this;
  }
  TDMQuery& SelectWP(std::span<const ht::Variant> P, const ht::String& ASQL) override {
    Execute(P, ASQL);
    return *this;
  }

 protected:
  // Runs the statement with the parameters P through the client and returns the
  // records of its answer, the column names in header; throws EDMException when
  // the client fails.
  virtual std::vector<std::vector<ht::Variant>> Run(std::span<const ht::Variant> P,
                                                    const std::string& sql,
                                                    std::vector<ht::String>& header) = 0;

 private:
  void Execute(std::span<const ht::Variant> P, const ht::String& ASQL) {
    if (!ASQL.empty()) FSQL = ASQL;
    std::vector<ht::String> header;
    auto rows = Run(P, ht::StringToUtf8(FSQL), header);
    FData = std::make_unique<ht::THtVirtualMemDataset>();
    for (const auto& h : header) FData->AddField(h, ht::ftString);
    FData->Open();
    for (auto& r : rows) FData->AppendRecord(std::move(r));
    FData->First();
  }

  ht::String FSQL;
  std::unique_ptr<ht::THtVirtualMemDataset> FData;
};

}  // namespace httest
