// The database synchronisation against the fake marketplace and the recording
// database: a client whose three endpoints are the fake server, a fixed clock,
// and the log rendered as one line per record ("query op sql | param | ...").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_wb.h"
#include "app/marketplace/wb_sync_recorder.h"
#include "core/base/datetime.h"

namespace httest {

// 2024-03-12 10:30:00, the start moment of every run.
inline ht::TDateTime SyncNow() {
  return ht::EncodeDateTime(2024, 3, 12, 10, 30, 0, 0);
}

struct SyncRun {
  explicit SyncRun(const std::vector<std::string>& Routes) : Fake(Scenario(Routes)) {
    Api = std::make_unique<app::TWBAPI>(1, &Rec.Pool(), u"wb-key");
    Api->ContentURL = Api->MarketplaceURL = Api->StatisticsURL = Fake.UrlU();
    Api->Clock = [] { return SyncNow(); };
    Api->Client->OnRetryWait = [](int32_t) {};
  }
  FakeMarketplace Fake;
  app::TSyncRecorder Rec;
  std::unique_ptr<app::TWBAPI> Api;

  std::vector<std::string> Lines() const {
    std::vector<std::string> r;
    for (const app::TSyncStatement& s : Rec.Log) r.push_back(Line(s));
    return r;
  }
  static std::string Line(const app::TSyncStatement& S) {
    std::string l = U8(S.Query) + " " + U8(S.Op);
    if (!S.SQL.empty()) l += " " + U8(S.SQL);
    for (const ht::Variant& v : S.Params) l += " | " + U8(app::SyncParamText(v));
    return l;
  }
};

// One expected record.
inline std::string E(const std::string& Query, const std::string& Op, const std::string& SQL = {},
                     const std::vector<std::string>& Params = {}) {
  std::string l = Query + " " + Op;
  if (!SQL.empty()) l += " " + SQL;
  for (const std::string& p : Params) l += " | " + p;
  return l;
}

inline void ExpectLines(const std::vector<std::string>& Got, const std::vector<std::string>& Want) {
  const size_t n = std::max(Got.size(), Want.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string g = i < Got.size() ? Got[i] : "<none>";
    const std::string w = i < Want.size() ? Want[i] : "<none>";
    EXPECT_EQ(g, w) << "record " << i;
  }
}

inline ht::Variant V(const char* Utf8) {
  return ht::Variant(ht::Utf8ToString(Utf8));
}

}  // namespace httest
