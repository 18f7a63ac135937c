// How a document panel turns the addresses of linked resources into local files
// and web addresses. Plain functions without Qt, shared by the panel and its
// fuzz target.
//
// On this platform "/" begins an absolute name, "\" separates folders as "/"
// does, "file:///x/a.png" names /x/a.png, and the program's folder is the
// folder of the running executable.
#pragma once

#include "core/base/string.h"

namespace ht {

// The address begins with "http:" or "https:" (without case).
bool IsWebAddress(StringView S);
// The folder of a file name or address, ending in its last separator; empty
// when it has none.
String ExtractFolder(StringView FileName);
// The folder of the running executable, ending in "/".
String ProgramFolder();

// The address fetched for Url against Base: a relative address (not beginning
// with "http") joined to a Base that begins with "http", then every U+0010
// written "%10" (also one the base brought in).
String PanelWebAddress(StringView Url, StringView Base);
// The file read for the text behind Url (a style sheet): Url percent-decoded,
// "\" as "/"; a relative name (no ":" and not beginning with "/") prefixed with
// the folder of Base, or with AProgramFolder when Base is empty.
String PanelTextFileName(StringView Url, StringView Base, StringView AProgramFolder);
// The file read for the picture behind Url: a leading "file://" (else "file:")
// removed, "\" as "/", and a relative name prefixed as for text.
String PanelImageFileName(StringView Url, StringView Base, StringView AProgramFolder);

// The text of a local file (byte-order mark honoured, else UTF-8 when valid,
// else the ANSI code page); empty when it is missing, not a regular file or
// larger than 64 MB.
String ReadPanelTextFile(StringView FileName);
// The bytes of a local picture file; empty when it is missing or not a regular
// file.
TBytes ReadPanelImageFile(StringView FileName);

}  // namespace ht
