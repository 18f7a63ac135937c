/*
 * Turns the address of a linked resource into a web address or a local file name, and reads local
 * files within a size limit. The name functions work on strings alone: they bring separators to
 * one form, then put a folder before relative names. The two readers take such a finished name and
 * answer failure with an empty result, so callers need no exception handling. No state is kept
 * between calls.
 */
#include "controls/panel/panel_resources.h"

#include <filesystem>
#include <system_error>

#include "core/base/str_utils.h"
#include "core/encoding/url.h"
#include "core/io/files.h"

namespace ht {

namespace {

bool StartsWithText(StringView S, StringView Prefix) {
  return S.size() >= Prefix.size() && SameTextAscii(S.substr(0, Prefix.size()), Prefix);
}

// "\" separates as "/" does.
String Slashes(StringView S) {
  String r(S);
  for (Char& c : r)
    if (c == u'\\') c = u'/';
  return r;
}

// A name that is neither absolute nor carries a scheme or drive.
bool IsRelativeName(StringView S) {
  // A colon anywhere makes the name non-relative, and an empty name is left empty instead of
  // turning into the bare folder.
  return !S.empty() && S[0] != u'/' && S.find(u':') == StringView::npos;
}

String BaseFolder(StringView Base, StringView AProgramFolder) {
  if (Base.empty()) return String(AProgramFolder);
  // A base without a separator, such as "page.htm", gives an empty folder, and the name stays as
  // it was.
  return Slashes(ExtractFolder(Base));
}

bool IsRegularFile(StringView FileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(FileNameToPath(FileName), ec);
}

}  // namespace

bool IsWebAddress(StringView S) {
  return StartsWithText(S, u"http:") || StartsWithText(S, u"https:");
}

String ExtractFolder(StringView FileName) {
  const size_t p = FileName.find_last_of(u"/\\");
  return p == StringView::npos ? String() : String(FileName.substr(0, p + 1));
}

String ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  String s = ec ? String() : Utf8ToString(exe.parent_path().string());
  // If the link cannot be read, the result is "/".
  if (s.empty() || s.back() != u'/') s += u'/';
  return s;
}

String PanelWebAddress(StringView Url, StringView Base) {
  String url(Url);
  if (!StartsWithText(url, u"http") && StartsWithText(Base, u"http")) url = CombineURL(Base, url);
  // U+0010 is written "%10", also where the base brought it in.
  String r;
  r.reserve(url.size());
  for (Char c : url) {
    if (c == u'\x10')
      r += u"%10";
    else
      r += c;
  }
  return r;
}

String PanelTextFileName(StringView Url, StringView Base, StringView AProgramFolder) {
  // Decoding comes first, so that "%5C" is also turned into "/" and "%2Fx" counts as absolute.
  String name = Slashes(URLDecode(Url));
  if (IsRelativeName(name)) name = BaseFolder(Base, AProgramFolder) + name;
  return name;
}

String PanelImageFileName(StringView Url, StringView Base, StringView AProgramFolder) {
  String name(Url);
  if (StartsWithText(name, u"file://"))
    name.erase(0, 7);
  else if (StartsWithText(name, u"file:"))
    name.erase(0, 5);
  name = Slashes(name);
  if (IsRelativeName(name)) name = BaseFolder(Base, AProgramFolder) + name;
  return name;
}

String ReadPanelTextFile(StringView FileName) {
  constexpr size_t kMaxTextBytes = size_t(64) << 20;
  try {
    if (FileName.empty() || !IsRegularFile(FileName)) return {};
    // Asking for one byte beyond the limit lets the next line tell a file of exactly 64 MB, which
    // is accepted, from a larger one.
    const std::string raw = LoadFileToRaw(FileName, kMaxTextBytes + 1);
    if (raw.size() > kMaxTextBytes) return {};
    return DecodeFileText(raw);
  } catch (...) {
    return {};
  }
}

TBytes ReadPanelImageFile(StringView FileName) {
  // Pictures may have up to 256 MB; anything larger gives an empty result.
  constexpr size_t kMaxImageBytes = size_t(1) << 28;
  try {
    if (Trim(FileName).empty() || !IsRegularFile(FileName)) return {};
    const std::string raw = LoadFileToRaw(FileName, kMaxImageBytes + 1);
    if (raw.size() > kMaxImageBytes) return {};
    return TBytes(raw.begin(), raw.end());
  } catch (...) {
    return {};
  }
}

}  // namespace ht
