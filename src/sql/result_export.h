// Exports of a result walked as a DataSet cursor (from First to Eof): JSON lines,
// a data packet tree, a copy into an in-memory data set, and objects filled
// through run-time type information.
#pragma once

#include <functional>
#include <memory>

#include "core/values/reflect.h"
#include "sql/dm_provider.h"

namespace ht {

class THtXMLNode;
class THtVirtualMemDataset;

// One JSON object per row, each after a carriage return; members with Null or
// Empty values are left out, the others joined by " ,". Integers keep 64 bits;
// floats have at most 8 decimals; dates are "yyyy-mm-dd", times "hh:nn:ss",
// date-times "yyyy-mm-ddThh:nn:ss" whatever the format settings; a
// non-finite float is null. Keys and other values are escaped JSON strings.
String DataSetAsJSON(DataSet& D);

// <DATAPACKET><METADATA><FIELDS><FIELD name type/>...</FIELDS></METADATA>
// <ROWDATA><R field="value" .../>...</ROWDATA></DATAPACKET>; Null values are
// left out, dates written "yyyy-mm-dd", date-times "yyyy-mm-ddThh:nn:ss".
std::unique_ptr<THtXMLNode> DataSetAsDatapacket(DataSet& D);
// The packet type name of a field type ("integer", "float", "datetime", ...).
String DatapacketFieldType(TFieldType T);

// Redefines ADest with D's fields (text fields become wide text with D's size)
// and copies D's rows from its current one to its end; ADest ends on its first
// record.
void DataSetToDataset(DataSet& D, THtVirtualMemDataset& ADest);

// One object per row, made by AConstructor and filled member by member (a
// property of the field's name, else a field of that name; Null values are
// skipped). "Class %s has no RTTI"; "Field/Proprty %s not found in class %s".
using THtUnserializeCreate = std::function<ReflectObject()>;
void DataSetUnserialize(DataSet& D, const THtUnserializeCreate& AConstructor);

}  // namespace ht
