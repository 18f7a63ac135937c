// supply.xml at start-up: any bytes in the file are taken up as the supply in
// progress or kept aside; a supply taken up is written again and reads back the
// same.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/settings/app_config.h"
#include "app/supply/supply_assembly.h"
#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "own_folder.h"

namespace {

const std::string& Folder() {
  static const std::string dir = fuzz::OwnTempFolder("fuzz_app_supply_") + "/";
  return dir;
}

struct TTaken {
  app::TSupplyState State;
  std::unique_ptr<ht::THtXMLNode> Scan = ht::THtXMLNode::Create(u"<items/>");
  std::unique_ptr<ht::THtXMLNode> Supply = ht::THtXMLNode::Create(u"<items/>");
};

app::TDataFileLoad Load(const ht::String& Root, TTaken& T, ht::StringView Now) {
  return app::LoadDataFile(Root, app::kSupplyFile, u"supply", Now, [&](ht::THtXMLNode& N) {
    app::SupplyFromXML(N, T.State, *T.Scan, *T.Supply);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  namespace fs = std::filesystem;
  const std::string root = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec)) fs::remove_all(e.path(), ec);
  ht::SaveRawToFile(std::string_view(reinterpret_cast<const char*>(Data), Size),
                    ht::Utf8ToString(root + "supply.xml"));
  const ht::String r = ht::Utf8ToString(root);
  TTaken t;
  app::TDataFileLoad l;
  try {
    l = Load(r, t, u"fuzz");
  } catch (const ht::EStreamError&) {
    return 0;  // unreadable, not unparsable: nothing renamed
  }
  if (!l.Existed) {
    // Kept aside whole, and nothing taken up.
    if (!fs::exists(root + "supply.xml.bad-fuzz") || fs::exists(root + "supply.xml")) std::abort();
    if (!app::SupplyEmpty(t.State, *t.Scan, *t.Supply)) std::abort();
    return 0;
  }
  const auto written = app::SupplyToXML(t.State, *t.Scan, *t.Supply);
  app::WriteDataFile(*written, r, app::kSupplyFile);
  TTaken again;
  const app::TDataFileLoad l2 = Load(r, again, u"fuzz2");
  if (!l2.Existed || !(again.State == t.State) || again.Scan->Code() != t.Scan->Code() ||
      again.Supply->Code() != t.Supply->Code())
    std::abort();
  return 0;
}
