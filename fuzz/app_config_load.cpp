// config.xml at start-up: any bytes in the file are read (or kept aside as
// unparsable), the marketplace, pallet values, keys and label orientations are
// taken from the tree, and what is saved reads back as the same tree.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/settings/app_config.h"
#include "app/settings/key_store.h"
#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "own_folder.h"

namespace {

const std::string& Folder() {
  static const std::string dir = fuzz::OwnTempFolder("fuzz_app_config_") + "/";
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  namespace fs = std::filesystem;
  const std::string root = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec)) fs::remove_all(e.path(), ec);
  ht::SaveRawToFile(std::string_view(reinterpret_cast<const char*>(Data), Size),
                    ht::Utf8ToString(root + "config.xml"));
  const ht::String r = ht::Utf8ToString(root);
  app::TConfigLoad l;
  try {
    l = app::LoadConfig(r, u"fuzz");
  } catch (const ht::EStreamError&) {
    return 0;  // unreadable, not unparsable: nothing renamed
  }
  if (!l.Config) std::abort();
  if (!l.Existed && !l.Error.empty() && !fs::exists(root + "config.xml.bad-fuzz")) std::abort();
  app::ChooseMarketplace(*l.Config);
  std::array<double, 9> pallet{126, 180, 86, 60, 40, 40, 40, 30, 30};
  app::ReadPallet(*l.Config, pallet);
  app::WritePallet(*l.Config, pallet);
  const app::TApiKeys keys = app::RestoreKeys(*l.Config, nullptr);
  app::StoreKeys(*l.Config, nullptr, keys);
  for (const char16_t* list : {u"wb:goods", u"ozon:goods"}) {
    ht::THtXMLNode* g = l.Config->GetCreateNode(list);
    for (int32_t i = 0; i < g->Count(); ++i)
      if (ht::THtXMLNode* n = g->GetNode(i)) {
        const int32_t o = app::LabelOrientation(n->GetAttribute(u"orientation"));
        if (o != 0 && o != 1) std::abort();
      }
  }
  app::WriteConfig(*l.Config, r);
  app::TConfigLoad again = app::LoadConfig(r, u"fuzz2");
  // Processing instructions aside, the saved tree reads back as it was.
  if (!again.Existed || again.Config->Clone()->Code() != l.Config->Clone()->Code()) std::abort();
  return 0;
}
