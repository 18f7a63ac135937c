/*
 * Lists and extracts RAR entries with libarchive, whose functions are called through a table of
 * pointers filled at run time. The reader moves forward through the archive: a header is read,
 * then its data is extracted or skipped before the next header. FNeedSkipFile carries that state
 * between the methods, being true while the data of the current entry is still pending. The
 * document class copies its source stream to a temporary file, opens that file with the reader and
 * writes one HTML line per header, without extracting any data.
 */
#include "office/archives/rar_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/base/shared_library.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "office/archives/zip_listing.h"

namespace ht {

namespace {

// libarchive, opened the first time a RAR file is read (core/base/shared_library.h
// says why it is not linked).
struct TArchiveLibrary {
  // The pointer types come from libarchive's own header through decltype, so they match its
  // declarations. The operand of decltype is not evaluated, so naming a function here needs no
  // link to the library.
  decltype(&::archive_entry_filetype) entry_filetype;
  decltype(&::archive_entry_is_data_encrypted) entry_is_data_encrypted;
  decltype(&::archive_entry_mtime) entry_mtime;
  decltype(&::archive_entry_mtime_is_set) entry_mtime_is_set;
  decltype(&::archive_entry_pathname) entry_pathname;
  decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
  decltype(&::archive_entry_size) entry_size;
  decltype(&::archive_entry_size_is_set) entry_size_is_set;
  decltype(&::archive_format) format;
  decltype(&::archive_read_data) read_data;
  decltype(&::archive_read_data_skip) read_data_skip;
  decltype(&::archive_read_free) read_free;
  decltype(&::archive_read_new) read_new;
  decltype(&::archive_read_next_header) read_next_header;
  decltype(&::archive_read_open_filename) read_open_filename;
  decltype(&::archive_read_support_format_rar) read_support_format_rar;
  decltype(&::archive_read_support_format_rar5) read_support_format_rar5;
};

const TArchiveLibrary& Lib() {
  using T = TArchiveLibrary;
  // The table is built by the first call and shared by later ones. If the initialiser throws, the
  // static stays unset and the next call tries again.
  static const T table = OpenSharedLibraryTable<T>("libarchive.so.13", "The archive library", {
      {&T::entry_filetype, "archive_entry_filetype"},
      {&T::entry_is_data_encrypted, "archive_entry_is_data_encrypted"},
      {&T::entry_mtime, "archive_entry_mtime"},
      {&T::entry_mtime_is_set, "archive_entry_mtime_is_set"},
      {&T::entry_pathname, "archive_entry_pathname"},
      {&T::entry_pathname_utf8, "archive_entry_pathname_utf8"},
      {&T::entry_size, "archive_entry_size"},
      {&T::entry_size_is_set, "archive_entry_size_is_set"},
      {&T::format, "archive_format"},
      {&T::read_data, "archive_read_data"},
      {&T::read_data_skip, "archive_read_data_skip"},
      {&T::read_free, "archive_read_free"},
      {&T::read_new, "archive_read_new"},
      {&T::read_next_header, "archive_read_next_header"},
      {&T::read_open_filename, "archive_read_open_filename"},
      {&T::read_support_format_rar, "archive_read_support_format_rar"},
      {&T::read_support_format_rar5, "archive_read_support_format_rar5"},
  });
  return table;
}

}  // namespace

THtRar::THtRar() {
  // A libarchive missing, or built without RAR, refuses the format at once.
  try {
    Lib();
  } catch (const Exception&) {
    throw ERarException(u"RAR reading is not available");
  }
  // A throwaway handle tests both format versions; it is freed before the result is judged, so the
  // throw below leaks nothing.
  archive* probe = Lib().read_new();
  if (!probe) throw ERarException(u"RAR reading is not available");
  const bool ok = Lib().read_support_format_rar(probe) == ARCHIVE_OK &&
                  Lib().read_support_format_rar5(probe) == ARCHIVE_OK;
  Lib().read_free(probe);
  if (!ok) throw ERarException(u"RAR reading is not available");
}

THtRar::~THtRar() {
  // Frees directly instead of through Close, which can throw and so must not run in a destructor.
  if (FArchive) Lib().read_free(FArchive);
}

void THtRar::Open(StringView AFileName) {
  Close();
  // Set before anything here can fail, because the error messages below contain the name.
  FFileName = String(AFileName);
  FNeedSkipFile = false;
  FArchive = Lib().read_new();
  if (!FArchive) throw ERarException(u"Incorrect RAR archive " + FFileName);
  Lib().read_support_format_rar(FArchive);
  Lib().read_support_format_rar5(FArchive);
  const std::string path = FileNameToPath(FFileName).string();
  if (Lib().read_open_filename(FArchive, path.c_str(), 65536) != ARCHIVE_OK) {
    // A failed handle is freed and cleared, so the destructor does not free it twice and
    // ReadNextHeader simply returns false.
    Lib().read_free(FArchive);
    FArchive = nullptr;
    throw ERarException(u"Incorrect RAR archive " + FFileName);
  }
}

bool THtRar::ReadNextHeader(TRarFileHeader& Res) {
  if (!FArchive) return false;
  // Finishes with the previous entry when the caller neither read nor skipped it.
  if (FNeedSkipFile) SkipFile();
  archive_entry* e = nullptr;
  const int rc = Lib().read_next_header(FArchive, &e);
  if (rc == ARCHIVE_EOF) return false;
  // ARCHIVE_WARN and milder results still deliver a usable entry; the codes below it are failures.
  if (rc < ARCHIVE_WARN || !e) throw ERarException(u"RAR file header broken");
  // The first header is read before libarchive is sure of the format.
  const int format = Lib().format(FArchive) & ARCHIVE_FORMAT_BASE_MASK;
  // The mask above drops the variant bits, so the comparison is between format families.
  if (format != ARCHIVE_FORMAT_RAR && format != ARCHIVE_FORMAT_RAR_V5)
    throw ERarException(u"Incorrect RAR archive " + FFileName);
  const char* utf8 = Lib().entry_pathname_utf8(e);
  const char* raw = Lib().entry_pathname(e);
  // The UTF-8 name is null when libarchive cannot convert it; the raw bytes are then decoded as
  // UTF-8, and with neither the name is empty.
  Res.FileName = utf8 ? Utf8ToString(utf8) : raw ? Utf8ToString(raw) : String();
  Res.IsDirectory = Lib().entry_filetype(e) == AE_IFDIR;
  Res.Encrypted = Lib().entry_is_data_encrypted(e) != 0;
  // Remembered for ReadFile, which refuses the data of an encrypted entry while its header can
  // still be listed.
  FEncrypted = Res.Encrypted;
  // An archive may leave the size out; 0 then means unknown as well as empty.
  Res.FileSize = Lib().entry_size_is_set(e) ? Lib().entry_size(e) : 0;
  Res.Modified = 0;
  if (Lib().entry_mtime_is_set(e)) {
    // The date gives whole days and the time a fraction of a day: 18:00:00 adds 64800 / 86400 =
    // 0.75. A leap second of 60 is held at 59, so 23:59:60 does not roll over into the next day. A
    // date that cannot be encoded leaves 0.
    const time_t t = Lib().entry_mtime(e);
    std::tm tm{};
    if (localtime_r(&t, &tm)) {
      TDateTime d = 0;
      if (TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d))
        Res.Modified = d + (tm.tm_hour * 3600 + tm.tm_min * 60 + std::min(tm.tm_sec, 59)) / 86400.0;
    }
  }
  FNeedSkipFile = true;
  return true;
}

void THtRar::SkipFile() {
  if (!FArchive) return;
  if (Lib().read_data_skip(FArchive) != ARCHIVE_OK) throw ERarException(u"Error reading RAR");
  FNeedSkipFile = false;
}

void THtRar::ReadFile(std::string& Res) {
  // Data can be taken once per header: a second call for the same entry, or a call after SkipFile,
  // fails here.
  if (!FArchive || !FNeedSkipFile) throw ERarException(u"Error reading RAR");
  if (FEncrypted) throw ERarException(u"Error reading RAR");
  std::string out;
  std::vector<char> buf(65536);
  for (;;) {
    // Checked before each block of up to 64 KiB, so a stop request takes effect between blocks.
    if (StopProcessing) throw ERarException(u"Error reading RAR");
    const la_ssize_t n = Lib().read_data(FArchive, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) throw ERarException(u"RAR file CRC error");
    // Tested before appending, so the text in memory stays within kMaxFileSize whatever size the
    // header gives.
    if (int64_t(out.size()) + n > kMaxFileSize) throw ERarException(u"Error reading RAR");
    out.append(buf.data(), size_t(n));
  }
  // Handed over at the very end; after any exception above, Res keeps its former content.
  Res = std::move(out);
  FNeedSkipFile = false;
}

bool THtRar::FindFile(StringView FileName) {
  // The search starts after the current entry and runs forward, so entries already passed are
  // found again only after a new Open. On success the entry's header is the last one read, and
  // ReadFile can follow directly.
  const String wanted = UnicodeLower(FileName);
  TRarFileHeader h;
  while (ReadNextHeader(h))
    if (UnicodeLower(h.FileName) == wanted) return true;
  return false;
}

void THtRar::Close() {
  if (!FArchive) return;
  const int rc = Lib().read_free(FArchive);
  // Cleared before the result is checked, so the throw below cannot leave a freed handle behind.
  FArchive = nullptr;
  FNeedSkipFile = false;
  if (rc != ARCHIVE_OK) throw ERarException(u"Error closing RAR archive");
}

// --- the listing --------------------------------------------------------------------

const TOfficeDocumentClass& THtRarDocument::Class() {
  static const TOfficeDocumentClass c{"THtRarDocument",
                                      [] { return std::make_unique<THtRarDocument>(); },
                                      /*SupportsTextOnly=*/false, /*PagedMedia=*/true,
                                      /*HTMLBased=*/false};
  return c;
}

namespace {

// A temporary file of its own, removed when this goes out of scope.
struct TTempCopy {
  std::string Path;
  int Fd = -1;
  TTempCopy() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp replaces the six X characters in place, so Path
    // afterwards holds the real name that the destructor removes.
    Path = std::string(dir && *dir ? dir : "/tmp") + "/htrar_XXXXXX";
    Fd = mkstemp(Path.data());
    if (Fd < 0) throw EFCreateError(u"Cannot create a temporary file");
  }
  ~TTempCopy() {
    if (Fd >= 0) ::close(Fd);
    ::unlink(Path.c_str());
  }
  void Write(const char* P, size_t N) {
    while (N > 0) {
      // write may take fewer bytes than asked: if 4096 of 10000 are taken, the next round
      // continues with the other 5904.
      const ssize_t w = ::write(Fd, P, N);
      if (w <= 0) throw EWriteError(u"Cannot write the temporary file");
      P += w;
      N -= size_t(w);
    }
  }
};

}  // namespace

void THtRarDocument::Parse() {
  // libarchive opens the archive by file name here, hence the copy. It is declared before the
  // reader and so destroyed after it: the file outlives the open archive.
  TTempCopy copy;
  {
    std::vector<char> buf(1048576);
    std::istream& in = *Source();
    while (in) {
      in.read(buf.data(), std::streamsize(buf.size()));
      // The last read usually ends short and sets the fail bit, yet its bytes count: 2.5 MiB
      // arrive as 1, 1 and 0.5 MiB, and then the loop ends.
      if (in.gcount() > 0) copy.Write(buf.data(), size_t(in.gcount()));
    }
    ::close(copy.Fd);
    // Keeps the destructor from closing the same descriptor number again, which could by then
    // belong to another file.
    copy.Fd = -1;
  }
  TFastString& b = Builder();
  WriteArchiveListingHeading(b, ShortName);
  THtRar rar;
  rar.Open(Utf8ToString(copy.Path));
  TRarFileHeader h;
  while (rar.ReadNextHeader(h)) {
    const String icon = h.IsDirectory ? String(u"folder") : ArchiveEntryExt(h.FileName);
    b.Add(u"<div class=\"file\"><a href=\"");
    b.Add(ArchiveEntryLink(FileName, h.FileName));
    b.Add(u"\"><img width=\"24\" height=\"24\" class=\"icon\" src=\"icons/");
    b.Add(HTMLEncodeAttr(icon));
    b.Add(u".svg\"/>");
    b.Add(HTMLEncode(h.FileName));
    b.Add(u"</a></div>");
  }
  b.Add(u"</div>");
}

}  // namespace ht
