// Field types of the data-set layer, in their fixed order (ftUnknown .. ftSingle):
// the value and type model of row sources, providers, queries and result exports.
#pragma once

#include <cstdint>

#include "core/base/enum_names.h"

namespace ht {

// Numbers the field types from 0 (ftUnknown) to 51 (ftSingle) in one byte and gives each its text
// name. No enumerator has an explicit value, so its place in the list is its value: inserting or
// moving one renumbers those behind it, and a new type keeps the old numbers only when it goes at
// the end.
enum TFieldType : uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,
  ftSingle,
};

}  // namespace ht

// Only position ties a name to its value: the twelfth name, ftDateTime, belongs to value 11. A
// type added to the enumeration needs its name at the same place here.
HT_ENUM_NAMES(ht::TFieldType, u"ftUnknown", u"ftString", u"ftSmallint", u"ftInteger", u"ftWord",
              u"ftBoolean", u"ftFloat", u"ftCurrency", u"ftBCD", u"ftDate", u"ftTime",
              u"ftDateTime", u"ftBytes", u"ftVarBytes", u"ftAutoInc", u"ftBlob", u"ftMemo",
              u"ftGraphic", u"ftFmtMemo", u"ftParadoxOle", u"ftDBaseOle", u"ftTypedBinary",
              u"ftCursor", u"ftFixedChar", u"ftWideString", u"ftLargeint", u"ftADT", u"ftArray",
              u"ftReference", u"ftDataSet", u"ftOraBlob", u"ftOraClob", u"ftVariant",
              u"ftInterface", u"ftIDispatch", u"ftGuid", u"ftTimeStamp", u"ftFMTBcd",
              u"ftFixedWideChar", u"ftWideMemo", u"ftOraTimeStamp", u"ftOraInterval", u"ftLongWord",
              u"ftShortint", u"ftByte", u"ftExtended", u"ftConnection", u"ftParams", u"ftStream",
              u"ftTimeStampOffset", u"ftObject", u"ftSingle");
