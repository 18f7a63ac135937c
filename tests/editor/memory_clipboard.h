// A clipboard of MIME types in memory, for the editors' tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/system/clipboard.h"

namespace httest {

class MemoryClipboard : public ht::THtClipboardBackend {
 public:
  std::map<std::string, std::string> Items;
  // How often something was written.
  int32_t Writes = 0;
  bool HasFormat(std::string_view F) override { return Items.count(std::string(F)) > 0; }
  std::optional<std::string> GetFormat(std::string_view F) override {
    auto it = Items.find(std::string(F));
    if (it == Items.end()) return std::nullopt;
    return it->second;
  }
  void SetFormats(const std::vector<ht::THtClipboardItem>& NewItems, bool Replace) override {
    ++Writes;
    if (Replace) Items.clear();
    for (const auto& i : NewItems) Items[i.Format] = i.Data;
  }
};

}  // namespace httest
