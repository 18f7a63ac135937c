/*
 * Supplies the built-in functions that sections can pass their rendered text through, and holds
 * the folder that include reads from. Each function gets the whole text as its one argument, so
 * those that need several values split it at a separator themselves. On input they cannot use, the
 * date and money formatters hand the text back unchanged, while include and padleft throw. The
 * folder is process-wide state behind a reader-writer lock, and include throws until a non-empty
 * folder has been set.
 */
#include "core/templates/template_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "core/base/date_parse.h"
#include "core/base/datetime.h"
#include "core/base/str_utils.h"
#include "core/io/files.h"
#include "core/values/format.h"

namespace ht {

namespace fs = std::filesystem;

namespace {

struct TIncludeFolder {
  std::shared_mutex Lock;
  String Folder;
};

// Built on first use, so it can be called during static initialisation of other code.
TIncludeFolder& IncludeFolder() {
  static TIncludeFolder f;
  return f;
}

String Upper(StringView text) {
  return UnicodeUpper(text);
}
String Lower(StringView text) {
  return UnicodeLower(text);
}
String TrimText(StringView text) {
  return Trim(text);
}

// The file text, read from inside the templates folder only: the path must be
// relative and must not climb out with "..". The file is opened without following
// any symbolic link (so a folder swapped for a link while it is opened leads
// nowhere), and only a regular file is read (a FIFO would block for ever).
String Include(StringView text) {
  // Works on its own copy, so a folder change during this call affects only later includes.
  const String folder = TemplateIncludeFolder();
  if (folder.empty()) throw EHtTemplate(u"No templates folder is set for include");
  const fs::path rel = FileNameToPath(text);
  if (text.empty() || rel.has_root_path())
    throw EHtTemplate(u"Include path must be relative to the templates folder: " + String(text));
  // Compares whole path components: "a..b.txt" passes, while "a/../b.txt" is refused even though
  // it would end up inside the folder.
  for (const fs::path& part : rel)
    if (part == "..")
      throw EHtTemplate(u"Include path must stay inside the templates folder: " + String(text));
  const fs::path base = FileNameToPath(folder);
  const int dirFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) throw EHtTemplate(u"Templates folder cannot be read: " + folder);
  const int fd = OpenBeneath(dirFd, rel, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  ::close(dirFd);
  // A failure arrives as a negated errno value, which is why the codes are compared with a minus
  // sign and strerror gets -fd below.
  if (fd == -ELOOP || fd == -EXDEV)
    throw EHtTemplate(u"Include path must stay inside the templates folder: " + String(text));
  const String name = Utf8ToString((base / rel).string());
  if (fd < 0)
    throw EFOpenError(u"Cannot open file \"" + name + u"\". " + Utf8ToString(std::strerror(-fd)));
  std::string bytes;
  try {
    struct stat st;
    // The type is tested on the open descriptor, not the path, so the file tested is the one read.
    // O_NONBLOCK only had to keep the open from waiting on a FIFO and is cleared before reading.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
      throw EHtTemplate(u"Include file is not a regular file: " + String(text));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bytes = LoadFileFromFd(fd, name);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return DecodeFileText(bytes);
}

// Every character wrapped in <div class="charrect">; a surrogate pair stays one
// character.
String CharsToRects(StringView text) {
  static constexpr StringView open = u"<div class=\"charrect\">";
  static constexpr StringView close = u"</div>";
  String r;
  r.reserve(text.size() * (open.size() + close.size() + 1));
  for (size_t i = 0; i < text.size(); ++i) {
    r += open;
    r += text[i];
    // Takes the low half along and skips it in the loop; an unpaired surrogate gets a box of its
    // own.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      r += text[++i];
    r += close;
  }
  return r;
}

// "width value": the value left-padded with spaces to the width.
String PadLeft(StringView text) {
  // Only the first space separates, so the value may hold spaces: "6 a b" gives three spaces and
  // then "a b". Text without a space comes back unchanged.
  const size_t sp = text.find(u' ');
  if (sp == StringView::npos) return String(text);
  const StringView w = text.substr(0, sp);
  int32_t width = 0;
  if (!TryStrToInt(w, width))
    throw EConvertError(u"'" + String(w) + u"' is not a valid integer value");
  // Checked before the result is allocated, so a huge width in a template cannot demand that much
  // memory.
  if (width > TemplatePadLeftMaxWidth)
    throw EHtTemplate(u"padleft width " + String(w) + u" is larger than " +
                      IntToStr(TemplatePadLeftMaxWidth));
  const StringView value = text.substr(sp + 1);
  // Also covers zero and negative widths, and keeps the unsigned subtraction below from wrapping.
  if (width <= int32_t(value.size())) return String(value);
  String r(size_t(width) - value.size(), u' ');
  r += value;
  return r;
}

// The section text is the pattern, not a date; it is applied to the current time.
String DateNow(StringView text) {
  return FormatDateTime(text, Now());
}

String FormatMoney(StringView text) {
  try {
    return FormatFloat(u"# ### ### ##0.##", iStrToFloat(text));
  } catch (const Exception&) {
    return String(text);
  }
}

// "date|pattern" (or "date pattern"): the date written with the pattern.
String FormatDate(StringView text) {
  // The bar is looked for first so that the date part may itself contain a space, as in
  // "01.02.2024 10:30|hh:nn".
  size_t sep = text.find(u'|');
  if (sep == StringView::npos) sep = text.find(u' ');
  if (sep == StringView::npos) return String(text);
  try {
    return FormatDateTime(text.substr(sep + 1), StrToDateTimeMask(text.substr(0, sep), {}));
  } catch (const Exception&) {
    return String(text);
  }
}

// "a=b:rest": rest when a equals b, else empty.
String Eq(StringView text) {
  // "x=x:yes" gives "yes" and "x=y:yes" gives nothing. The comparison is exact, including case and
  // spaces. The colon is searched for after the "=", so the left side and the rest may contain
  // colons, but the right side ends at the first one.
  const size_t eq = text.find(u'=');
  if (eq == StringView::npos) return String(text);
  const StringView a = text.substr(0, eq);
  const size_t colon = text.find(u':', eq + 1);
  const StringView b =
      text.substr(eq + 1, colon == StringView::npos ? StringView::npos : colon - eq - 1);
  if (a != b) return String();
  return colon == StringView::npos ? String() : String(text.substr(colon + 1));
}

constexpr TBuiltinTemplateFunction kBuiltins[] = {
    {u"upper", Upper},
    {u"lower", Lower},
    {u"trim", TrimText},
    {u"include", Include},
    {u"charstorects", CharsToRects},
    {u"padleft", PadLeft},
    {u"date", DateNow},
    {u"formatmoney", FormatMoney},
    {u"formatdate", FormatDate},
    {u"eq", Eq},
};

}  // namespace

std::span<const TBuiltinTemplateFunction> BuiltinTemplateFunctions() {
  return kBuiltins;
}

void SetTemplateIncludeFolder(StringView Folder) {
  TIncludeFolder& f = IncludeFolder();
  std::unique_lock lock(f.Lock);
  f.Folder = String(Folder);
}

// Returns a copy made under the lock; a reference could be read while the setter replaces the
// string.
String TemplateIncludeFolder() {
  TIncludeFolder& f = IncludeFolder();
  std::shared_lock lock(f.Lock);
  return f.Folder;
}

}  // namespace ht
