// The picture loader with any URL: it gives the bytes of a file inside the data
// folder or the placeholder, never a file outside (the folder holds a symbolic
// link out, and a secret file sits beside it).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings/app_config.h"
#include "own_folder.h"

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    const std::string base = fuzz::OwnTempFolder("fuzz_app_picture_");
    namespace fs = std::filesystem;
    fs::create_directories(base + "/Q/images/wb");
    std::ofstream(base + "/Q/images/no-image.svg") << "PLACEHOLDER";
    std::ofstream(base + "/Q/images/wb/1.jpg") << "INSIDE";
    std::ofstream(base + "/Q/config.xml") << "CONFIG";
    std::ofstream(base + "/secret") << "SECRET";
    fs::create_symlink(base + "/secret", base + "/Q/images/out.jpg");
    fs::create_directory_symlink(base, base + "/Q/images/up");
    return base + "/Q/";
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;
  const std::string root = Folder();
  const std::string url(reinterpret_cast<const char*>(Data), Size);
  const std::string got = app::LoadPicture(ht::Utf8ToString(root), ht::Utf8ToString(url));
  if (got != "PLACEHOLDER" && got != "INSIDE" && got != "CONFIG") std::abort();
  return 0;
}
