// What every database query (TDMQuery) can do with XML and JSON trees: export the
// rows of its open data set as JSON text, a data packet or a plain row list, copy
// the current row into a node, and turn the attributes of a node into a
// parameterised INSERT or UPDATE of a schema table and run it.
//
// Cell texts of the exports (empty texts are left out: no attribute, no member):
//   Null, blob                 empty (JSON: null, and a blob its bytes in Base64)
//   integer                    decimal
//   float, currency, BCD, ...  the number with "." as decimal separator
//   date                       yyyy-mm-dd; empty for day 0
//   date-time, time stamp      yyyy-mm-dd hh:nn:ss; hh:nn:ss for a value on day 0;
//                              empty for 0
//   anything else              the field's text
// Dates always use "-" and ":", whatever the format settings.
//
// The walk: AsXML and AsRowData start from the first row (unless the data set is
// at its beginning already), AsJSON only with a positive Limit (else from the
// current row); rows are read until the end or, with a positive Limit, until Limit
// rows are read; the data set is left on the row after the last one exported.
#pragma once

#include <memory>

#include "core/base/string.h"
#include "core/values/format_settings.h"
#include "sql/language/field_type.h"

namespace ht {

class THtXMLNode;
class TDMQuery;
class TDMSchema;
class TDMTable;

// <DATAPACKET><METADATA><FIELDS><FIELD name type caption/>...</FIELDS></METADATA>
// <ROWDATA><R NAME="text" .../>...</ROWDATA></DATAPACKET> with upper-cased names.
std::unique_ptr<THtXMLNode> AsXML(TDMQuery& Q, int32_t Limit = 0);
// <rowdata><R name="text" .../>...</rowdata>, names lower- or upper-cased.
std::unique_ptr<THtXMLNode> AsRowData(TDMQuery& Q, int32_t Limit = 0, bool LowerCase = false);
// The rows as JSON objects joined by ","; in brackets with a positive Limit ("[]"
// when there is no row, "" without Limit). Keys and texts are escaped JSON strings,
// a Null is null, numbers bare, dates quoted; a float that is not finite is null.
String AsJSON(TDMQuery& Q, int32_t Limit = 0);
// Every non-Null column of the current row as ANode's attribute of the column's
// name: TDMQuery::AsString of the value.
void ToXML(TDMQuery& Q, THtXMLNode& ANode);

// insert into "<table>"(col,...) values (:0,...) for the fields of the table that
// Fields has as attributes (exact case), each text converted by its field's type;
// with ReturnKey and a primary key "returning" its fields, run with SelectWP,
// else with ExecWP. "Node has no attributes", "Node has no field values".
TDMQuery& InsertXML(TDMQuery& Q, const String& Table, const THtXMLNode& Fields, TDMSchema& Schema,
                    bool ReturnKey = false);
// update "<table>" set col=:0,... where key=:n [and key2=:m] for the non-key fields
// Fields carries; every key field needs a non-empty attribute. "Table %s has no
// primary key", "No value passed for primary key field %s of table %s".
TDMQuery& UpdateXML(TDMQuery& Q, const String& Table, const THtXMLNode& Fields, TDMSchema& Schema);

// A table name for SQL text: the name in double quotes (a qualifier before the
// first dot kept outside), inner double quotes doubled.
String QuotedTableName(const TDMTable& T);

// Whether a name can go into SQL text without quotes: letters, digits and "_" (any
// character past ASCII counts as a letter), not empty, not starting with a digit,
// and not a keyword of the SQL language (select, from, key, ...).
bool IsPlainSQLName(StringView AName);
// The name as it goes into a statement of the schema: unchanged when plain, else
// quoted by the schema.
String SchemaSQLName(TDMSchema& Schema, StringView AName);

// A column name as an XML attribute or element name: every character a name cannot
// hold becomes "_" (blanks, colons, quotes, "<", ...), "_" goes before a name that
// cannot start one; a valid name comes back unchanged.
String XMLSafeName(StringView AName);

// The packet type name of a field type ("integer", "float", "datetime", ...).
String DatapacketFieldType(TFieldType T);

// The settings of dates, times and numbers in files, packets and SQL literals: "-", ":"
// and "." whatever the user's settings.
const FormatSettings& SQLFileSettings();

}  // namespace ht
