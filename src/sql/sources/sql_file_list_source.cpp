/*
 * Lists the entries of one folder as rows, one per name that matches a mask. First does the
 * reading: it scans the folder into FEntries and sorts it, so the rows are a snapshot that a later
 * First replaces. Next and GetFieldValue work on that snapshot through FIndex and FEof. A source
 * made by Confined remembers its folder and hands it on to its clones.
 */
#include "sql/sources/sql_file_list_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

namespace ht {

namespace {

struct Column {
  const char16_t* Name;
  TFieldType Type;
};
// The position here is the field index: GetFieldValue's cases and the bound 8 in the lookups must
// follow a change of order or number.
constexpr Column kColumns[8] = {{u"Name", ftString},       {u"FullName", ftString},
                                {u"Path", ftString},       {u"Ext", ftString},
                                {u"Size", ftLargeint},     {u"Created", ftDateTime},
                                {u"Modified", ftDateTime}, {u"IsDirectory", ftBoolean}};

String WithSlash(const String& s) {
  return s.empty() || s.back() == u'/' ? s : s + u"/";
}

// Adds the zone offset in force at t, daylight time included: with an offset of 7200, t = 3600
// becomes 10800, shown as 03:00.
TDateTime LocalTime(time_t t) {
  struct tm lt {};
  localtime_r(&t, &lt);
  return UnixToDateTime(int64_t(t) + int64_t(lt.tm_gmtoff));
}

}  // namespace

THtSQLFileListDatasource::THtSQLFileListDatasource(const String& AMask) : FMask(AMask) {
  const size_t slash = FMask.rfind(u'/');
  FPath = slash == String::npos ? String() : FMask.substr(0, slash + 1);
  First();
}

std::shared_ptr<THtSQLFileListDatasource> THtSQLFileListDatasource::Confined(const String& AFolder,
                                                                             const String& AMask) {
  std::shared_ptr<THtSQLFileListDatasource> s(new THtSQLFileListDatasource());
  s->FConfinedTo = WithSlash(AFolder);
  s->FPath = s->FConfinedTo;
  const String mask = AMask.empty() ? String(u"*") : AMask;
  // A slash or two dots could lead out of the folder, so such a mask lists nothing; a..b is
  // refused too.
  s->FNothing = mask.find(u'/') != String::npos || mask.find(u"..") != String::npos;
  s->FMask = s->FPath + mask;
  s->First();
  return s;
}

void THtSQLFileListDatasource::First() {
  FEntries.clear();
  FIndex = 0;
  FEof = true;
  if (FNothing || FMask.empty()) return;
  const String pattern = FMask.substr(FPath.size());
  if (pattern.empty()) return;
  // fnmatch wants a real dot for *.*, which would drop names without one, so that mask becomes *.
  const std::string pat = pattern == u"*.*" ? std::string("*") : StringToUtf8(pattern);
  const std::string dir = FPath.empty() ? std::string(".") : StringToUtf8(FPath);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(pat.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st {};
    // A link is described itself, not its target; an entry that has gone since readdir is skipped.
    if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FEntries.push_back(
        {Utf8ToString(name), int64_t(st.st_size), LocalTime(st.st_mtime), S_ISDIR(st.st_mode)});
  }
  ::closedir(d);
  // readdir promises no order, so the rows are sorted by name.
  std::sort(FEntries.begin(), FEntries.end(),
            [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
  FEof = FEntries.empty();
}

bool THtSQLFileListDatasource::Next() {
  if (FEof) return false;
  if (++FIndex >= FEntries.size()) FEof = true;
  return !FEof;
}

int32_t THtSQLFileListDatasource::FindField(const String& Name) {
  for (int32_t i = 0; i < 8; ++i)
    if (SameTextAscii(Name, kColumns[i].Name)) return i;
  return -1;
}

String THtSQLFileListDatasource::FieldName(int32_t Index) {
  return Index >= 0 && Index < 8 ? String(kColumns[Index].Name) : String();
}

TFieldType THtSQLFileListDatasource::FieldType(int32_t Index) {
  return Index >= 0 && Index < 8 ? kColumns[Index].Type : ftUnknown;
}

void THtSQLFileListDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  Res = Variant::Null();
  if (FEof || FIndex >= FEntries.size()) return;
  const Entry& e = FEntries[FIndex];
  switch (Index) {
    case 0:
      Res = Variant(e.Name);
      break;
    case 1:
      Res = Variant(FPath + e.Name);
      break;
    case 2:
      Res = Variant(FPath);
      break;
    case 3: {
      // The extension keeps its dot: a.tar.gz gives .gz, a name without a dot an empty string.
      const size_t dot = e.Name.rfind(u'.');
      Res = Variant(dot == String::npos ? String() : e.Name.substr(dot));
      break;
    }
    case 4:
      Res = Variant(e.Size);
      break;
    case 5:
    case 6:
      Res = Variant::FromDate(e.Modified);
      break;
    case 7:
      Res = Variant(e.IsDirectory);
      break;
    default:
      break;
  }
}

IDMDatasourcePtr THtSQLFileListDatasource::Clone(std::span<const Variant> AParams, bool) {
  // A missing or Null mask becomes empty: a confined source then lists its whole folder, any other
  // lists nothing.
  const String mask =
      AParams.empty() || AParams[0].IsEmptyOrNull() ? String() : AParams[0].AsString();
  if (!FConfinedTo.empty()) return Confined(FConfinedTo, mask);
  return std::make_shared<THtSQLFileListDatasource>(mask);
}

}  // namespace ht
