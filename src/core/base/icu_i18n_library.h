// ICU's collation and date-format library (libicui18n), opened the first time text
// is collated or a date formatted (core/base/shared_library.h says why it is not
// linked): a query, a page or a sort that compares no text never maps it.
#pragma once

#include <unicode/ucol.h>
#include <unicode/udat.h>

namespace ht {

// The functions the engine calls, declared with ICU's own types.
struct TIcuI18nLibrary {
  decltype(&::ucol_open) CollatorOpen;
  decltype(&::ucol_close) CollatorClose;
  decltype(&::ucol_setAttribute) CollatorSetAttribute;
  decltype(&::ucol_strcoll) CollatorCompare;
  decltype(&::ucol_getSortKey) CollatorSortKey;
  decltype(&::udat_open) DateFormatOpen;
  decltype(&::udat_close) DateFormatClose;
  decltype(&::udat_format) DateFormat;
};

// The table, the library opened on the first call; null when it cannot be loaded
// (callers then compare and format as they do when ICU declines).
const TIcuI18nLibrary* IcuI18nLibrary();

}  // namespace ht
