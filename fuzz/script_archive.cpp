// Outside archive and INI bytes through the script library's readers: the ZIP
// directory walk and the inflating of every entry (sizes, offsets, CRCs checked),
// and the INI reader. Only their own errors, no out-of-bounds access.
#include <cstdint>
#include <string>

#include "core/base/exception.h"
#include "core/io/zip.h"
#include "script/script_files.h"

using namespace ht;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  THtZIP::SetMaxDecompressedSize(int64_t(1) << 24);
  try {
    TScriptZipFile zip;
    zip.OpenBytes(bytes);
    for (int32_t i = 0; i < zip.FileCount(); ++i) {
      try {
        zip.Read(zip.FileName(i));
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
  }
  TScriptIniFile ini;
  ini.SetText(Utf8ToString(bytes));
  ini.Text();
  return 0;
}
