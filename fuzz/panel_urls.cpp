// The document panel's rules from resource addresses to local files and web
// addresses, with fuzzed addresses and bases. The input is "URL\nBASE" (UTF-8); a
// base beginning with "~" stands for the temporary folder of the run, which holds
// a few files, so relative names land there. Files are read only inside that
// folder, and web addresses are computed, never fetched. No crash; relative names
// stay below their folder's name; a web address holds no U+0010.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/panel/panel_resources.h"
#include "own_folder.h"

using namespace ht;

namespace {

const String& Folder() {
  static const String dir = [] {
    const std::string t = fuzz::OwnTempFolder("panel_urls_");
    std::filesystem::create_directories(t + "/sub");
    std::ofstream(t + "/a.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
    std::ofstream(t + "/s.css") << "p {color: red}";
    std::ofstream(t + "/sub/b.css") << "\xEF\xBB\xBF"
                                       "a {}";
    return Utf8ToString(t + "/");
  }();
  return dir;
}

bool Inside(const String& Name) {
  const String& dir = Folder();
  return Name.size() > dir.size() && Name.compare(0, dir.size(), dir) == 0 &&
         Name.find(u"..") == String::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t nl = in.find('\n');
  const String url = Utf8ToString(in.substr(0, nl));
  String base = nl == std::string::npos ? String() : Utf8ToString(in.substr(nl + 1));
  if (!base.empty() && base[0] == u'~') base = Folder() + base.substr(1);
  const String& dir = Folder();

  const String image = PanelImageFileName(url, base, dir);
  const String text = PanelTextFileName(url, base, dir);
  const String web = PanelWebAddress(url, base);
  if (web.find(u'\x10') != String::npos) std::abort();
  for (const String* name : {&image, &text}) {
    if (name->find(u'\\') != String::npos) std::abort();  // "\" always becomes "/"
    if (Inside(*name)) {
      (void)ReadPanelImageFile(*name);
      (void)ReadPanelTextFile(*name);
    }
  }
  // A relative name without a base is read from the given program folder.
  const bool relative =
      !url.empty() && url.find(u':') == String::npos && url[0] != u'/' && url[0] != u'\\';
  if (base.empty() && relative && image.compare(0, dir.size(), dir) != 0) std::abort();
  return 0;
}
