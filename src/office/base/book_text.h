// Plain text of the e-book readers' XML, pulled with the streaming XML reader (kept
// apart from the readers so that its text callback type stays out of theirs).
#pragma once

#include <istream>

#include "core/base/fast_string.h"

namespace ht {

// The text of an XHTML chapter appended to FS: a line break before paragraphs, table
// cells, divisions and list items, runs of white space reduced, nothing from the
// head. The stream is read as UTF-8; XML errors pass on.
void ExtractXHTMLText(std::istream& Stream, TFastString& FS);

// The text of a FictionBook book appended to FS, the stream decoded as the book's
// HTML is (by the encoding declared in its first 100 bytes, else UTF-8): a space
// for every start and end tag but those of emphasis, strikethrough and strong (so a
// word they split stays whole), a line break after each paragraph and section,
// stylesheet elements skipped, and nothing from the first binary element on.
void ExtractFB2Text(std::istream& Stream, TFastString& FS);

}  // namespace ht
