// Whole-file loading and saving, and the decoding of a text file's bytes.
//
// File names are `String`s; on this platform they are passed to the system as
// UTF-8. Every save goes through SaveBytesAtomically: the bytes are written to a
// temporary file in the target's folder, flushed to disk and renamed over the
// target, so a failure or a crash part-way never destroys the old file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/base/exception.h"
#include "core/base/string.h"

namespace ht {

// A file that cannot be created or replaced ("Cannot create file "NAME". REASON").
HT_DECLARE_EXCEPTION(EFCreateError, EStreamError);
// A file that was opened but could not be read or written completely.
HT_DECLARE_EXCEPTION(EReadError, EStreamError);
HT_DECLARE_EXCEPTION(EWriteError, EStreamError);

// The system path of a file name.
std::filesystem::path FileNameToPath(StringView AFileName);
// A reference to a local file without its query ("style.css?v=3") and its
// fragment ("#top"): neither is part of the file's name.
StringView LocalFileReference(StringView Url);

// The whole file as bytes. Raises EFOpenError ("Cannot open file "NAME". REASON")
// when it cannot be opened, EReadError when reading fails.
std::string LoadFileToRaw(StringView AFileName);
// At most MaxBytes from the start of the file, with the same errors.
std::string LoadFileToRaw(StringView AFileName, size_t MaxBytes);

// The bytes from an open descriptor to its end, or the first MaxBytes of them;
// errors name AFileName (EReadError).
std::string LoadFileFromFd(int Fd, StringView AFileName, size_t MaxBytes = SIZE_MAX);

// Opens Rel, a relative path, beneath the folder open as DirFd without following any
// symbolic link and without leaving the folder, whatever changes in the folder
// meanwhile: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has
// it, else one component at a time with O_NOFOLLOW. Flags are those of open (O_CLOEXEC
// is added). Returns the new descriptor, or minus the error number: ELOOP for a
// symbolic link on the way, EXDEV for ".." or an absolute path. AllowOpenat2 false
// takes the component-wise way (tests use it).
int OpenBeneath(int DirFd, const std::filesystem::path& Rel, int Flags, bool AllowOpenat2 = true);

// The text of a whole file (see DecodeFileText).
String LoadFileToStr(StringView AFileName);

// The text of a file's bytes, judged by the first two bytes:
// - FF FE: UTF-16 little-endian after the mark; FE FF: UTF-16 big-endian after the mark;
// - a zero second byte: UTF-16 little-endian without a mark, from byte 0;
// - EF BB BF: UTF-8 after the mark;
// - otherwise UTF-8 when the bytes are valid UTF-8, else the ANSI code page.
// An odd trailing byte of UTF-16 text is ignored; empty input gives "".
String DecodeFileText(std::string_view bytes);

// Replaces (or creates) the file with exactly these bytes, atomically: a temporary
// file in the same folder is written, flushed and renamed over the target. The
// temporary file has no name until it is complete where the file system allows
// (O_TMPFILE); otherwise it is named ".<name>.htsave-<hex>.tmp", and such files
// that a killed process left behind are removed by the next save of the target. An
// existing file keeps its permission bits; a symbolic link is followed and its
// target replaced. On failure the temporary file is removed, the old file is left
// untouched and EFCreateError or EWriteError is raised.
void SaveBytesAtomically(StringView AFileName, std::string_view bytes);
// The same with the file's bytes given in parts, written one after another: output
// gathered in blocks goes to the file without first being joined in one string.
void SaveBytesAtomically(StringView AFileName, std::span<const std::string_view> Parts);

// Whether SaveBytesAtomically writes into an unnamed temporary file (O_TMPFILE)
// where the file system has them (the default) or always into a named one; tests
// switch it to reach the second way.
void SetAtomicSaveUnnamedTemp(bool Allow);

// The bytes FF FE followed by Buffer as UTF-16 little-endian.
void SaveUnicodeToFile(StringView Buffer, StringView AFileName);
// The bytes of Buffer, no byte-order mark.
void SaveRawToFile(std::string_view Buffer, StringView AFileName);
void SaveAnsiToFile(std::string_view Buffer, StringView AFileName);

}  // namespace ht
