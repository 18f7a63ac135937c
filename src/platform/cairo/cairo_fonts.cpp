#include "platform/cairo/cairo_fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unordered_map>

#include "core/base/string.h"

namespace ht {

namespace {

std::atomic<uint64_t> RegisteredFonts{0};

// The folder of the process's font files and what is registered from it.
class TApplicationFonts {
 public:
  ~TApplicationFonts() {
    // fontconfig keeps the files mapped; they go with the process.
    if (!FFolder.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(FFolder, ec);
    }
  }

  String Register(const std::string& Bytes) {
    std::lock_guard<std::mutex> lock(FLock);
    const size_t hash = std::hash<std::string>()(Bytes);
    auto range = FFamilies.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
      if (*it->second.Bytes == Bytes) return it->second.Family;
    TEntry entry;
    entry.Bytes = std::make_shared<const std::string>(Bytes);
    entry.Family = Add(Bytes);
    FFamilies.emplace(hash, entry);
    return entry.Family;
  }

 private:
  struct TEntry {
    std::shared_ptr<const std::string> Bytes;
    String Family;
  };

  // Writes the bytes to a new file of the folder and registers it; the family of its
  // first face, empty when it cannot be written or read.
  String Add(const std::string& Bytes) {
    if (FFolder.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvine-fonts-XXXXXX";
      if (!mkdtemp(folder.data())) return String();  // made 0700
      FFolder = folder;
    }
    const std::string file = FFolder + "/" + std::to_string(++FFiles) + ".font";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(Bytes.data(), std::streamsize(Bytes.size()));
      if (!out) return String();
    }
    const auto* name = reinterpret_cast<const FcChar8*>(file.c_str());
    int count = 0;
    FcPattern* face = FcFreeTypeQuery(name, 0, nullptr, &count);
    FcChar8* family = nullptr;
    String result;
    if (face && FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch && family &&
        FcConfigAppFontAddFile(nullptr, name)) {
      result = Utf8ToString(reinterpret_cast<const char*>(family));
      ++RegisteredFonts;
    }
    if (face) FcPatternDestroy(face);
    if (result.empty()) std::remove(file.c_str());
    return result;
  }

  std::mutex FLock;
  std::string FFolder;
  uint64_t FFiles = 0;
  std::unordered_multimap<size_t, TEntry> FFamilies;
};

TApplicationFonts& ApplicationFonts() {
  static TApplicationFonts fonts;
  return fonts;
}

}  // namespace

String RegisterApplicationFont(const std::string& Bytes) {
  return ApplicationFonts().Register(Bytes);
}

uint64_t ApplicationFontCount() { return RegisteredFonts.load(); }

void THtCairoFontCollection::AddFontStream(StringView AFontName, const std::string& AStream) {
  TPrivateFont f{String(AFontName), RegisterApplicationFont(AStream)};
  std::lock_guard<std::mutex> lock(FLock);
  FFonts.push_back(std::move(f));
}

bool THtCairoFontCollection::HasCustomFont(StringView AFontName) {
  String family;
  return PrivateFamily(AFontName, family);
}

bool THtCairoFontCollection::PrivateFamily(StringView AFontName, String& AFamily) const {
  std::lock_guard<std::mutex> lock(FLock);
  const String name = UnicodeLower(AFontName);
  for (auto it = FFonts.rbegin(); it != FFonts.rend(); ++it) {
    if (UnicodeLower(it->Name) != name) continue;
    if (it->Family.empty()) return false;  // bytes fontconfig could not read
    AFamily = it->Family;
    return true;
  }
  return false;
}

}  // namespace ht
