// Template-controlled parameter strings and SQL through the report adapters "file"
// and "folder" over a fixture folder whose base holds files, a sub-folder and links
// leading out of it. The first byte picks the adapter, the text up to the first line
// break is the adapter's parameter, the rest the SQL. No crash, errors only as
// exceptions, and nothing from outside the base ever reaches a packet (the files
// outside carry a marker; seeing it aborts).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/exception.h"
#include "own_folder.h"
#include "reports/document/report_sql_adapters.h"

using namespace ht;
namespace fs = std::filesystem;

namespace {

const std::string& Root() {
  static const std::string dir = [] {
    const std::string r = fuzz::OwnTempFolder("fuzz_sql_adapters_") + "/";
    fs::create_directories(r + "base/sub");
    fs::create_directories(r + "out");
    std::ofstream(r + "secret.csv") << "SECRETMARK,1,1\n";
    std::ofstream(r + "secret.json") << "[{\"a\":\"SECRETMARK\"}]";
    std::ofstream(r + "out/x.csv") << "SECRETMARK,2,2\n";
    std::ofstream(r + "base/goods.csv") << "pen,2,2.5\n\"ink, black\",1,7\n";
    std::ofstream(r + "base/sub/orders.json") << "[{\"good\":\"pen\",\"qty\":\"3\"}]";
    std::ofstream(r + "base/notes.txt") << "one\ntwo\n";
    std::ofstream(r + "base/page.html") << "<table><tr><td>1</td></tr></table>";
    fs::create_symlink("../secret.csv", r + "base/link.csv");
    fs::create_symlink("../secret.json", r + "base/sub/up.json");
    fs::create_symlink("../out", r + "base/lnk");
    fs::create_symlink("..", r + "base/sub/parent");
    THtDirectoryAdapter::SetBaseFolder(Utf8ToString(r + "base"));
    return r;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Root();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nl = text.find('\n');
  const String param = Utf8ToString(text.substr(0, nl));
  const String sql = nl == std::string::npos ? String(u"select * from data")
                                             : Utf8ToString(text.substr(nl + 1));
  std::unique_ptr<THtSQLAdapter> a;
  if (data[0] & 1)
    a = std::make_unique<THtSQLFolderAdapter>(param);
  else
    a = std::make_unique<THtSQLFileAdapter>(param);
  try {
    std::unique_ptr<THtXMLNode> p = a->GetXML(sql, {});
    if (p && p->Code().find(u"SECRETMARK") != String::npos) std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
