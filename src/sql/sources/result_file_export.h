// A query result written to a file: CSV, JSON objects, XML, an SQL insert script or
// fixed-width binary records; or inserted into a table of a database schema.
//
// Every export walks the result from First to its end with Next (the result's
// filter applies, a streaming query is read as it goes) and leaves it at its end.
//
// Files: text is UTF-8 and every CSV, XML and SQL line ends with a single carriage
// return (code 13), the last one too; the JSON file separates its objects by "," and
// a carriage return and ends without one. CSV, JSON and SQL files start with the
// byte-order mark EF BB BF, XML and binary files have none. A file is replaced
// atomically once the whole export is built, so a failing export (a value that does
// not convert, a file that cannot be written) leaves the old file as it was.
//
// Value texts of JSON, XML and SQL (CSV differs where noted):
//   integers (not small integers)   decimal, 64 bits
//   Boolean                         true / false
//   float, currency, BCD, single    "0.########" with "." whatever the settings;
//                                   a value that is not finite is null in JSON and SQL
//   date / time                     yyyy-mm-dd / hh:nn:ss
//   date-time, time stamp           yyyy-mm-dd hh:nn:ss (SQL, CSV), yyyy-mm-ddThh:nn:ss
//                                   (JSON, XML)
//   anything else                   the value's text
// Date and time texts always use "-" and ":", whatever the format settings.
#pragma once

#include <string>

#include "core/base/string.h"
#include "sql/execution/sql_result.h"
#include "sql/schema/dm_query_export.h"

namespace ht {

class TDMSchema;

// CSV: the header line of field names (with AddHeader), then a line per row, fields
// joined by ADelimiter. Null is empty; floats as above; dates, times and date-times
// "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss"; Booleans, integers and text their
// variant text. A name or value holding ADelimiter, a double quote or a control
// character other than TAB (a carriage return, a line feed, ...) is enclosed in double
// quotes, inner ones doubled. A row of a single empty cell is written "" (a blank line
// would read as no row).
void ToCSVFile(THtSQLResult& R, const String& AFileName, bool AddHeader = true,
               Char ADelimiter = u';');
// JSON: one object per row, members of the non-Null values joined by ", " (keys and
// text values escaped JSON strings, numbers and Booleans bare), objects joined by
// "," and a carriage return, no enclosing brackets.
void ToJSONFile(THtSQLResult& R, const String& AFileName);
// XML: the declaration line, "<ARoot>", one "<ATag name="value" .../>" line per row
// (Null values left out), "</ARoot>". An attribute is named by its field with every
// character that an XML name cannot hold (blanks first of all) replaced by "_" (and
// "_" put before a name that cannot start one); a name met twice gets "_2", "_3".
void ToXMLFile(THtSQLResult& R, const String& AFileName, const String& ARoot = u"ROWDATA",
               const String& ATag = u"ROW");
// SQL: with ACreateTable a create table statement, then one insert statement per
// row, or with AMultivalues one insert head line followed by a "(...)" line per row.
// Null is null, numbers and Booleans bare, other values in AQuote (inner AQuote
// characters doubled). A table or field name that is not a plain identifier
// (IsPlainSQLName) is written in double quotes with inner ones doubled.
void ToSQLFile(THtSQLResult& R, const String& AFileName, const String& ATable,
               bool AMultivalues = false, Char AQuote = u'\'', bool ACreateTable = false);
// Binary: per row the fields in order, little-endian, no separators: text as UTF-16
// cut or padded with zeros to the field's size in characters, small integer and word
// 2 bytes, integer 4, float, date, date-time and time stamp an 8-byte double,
// currency and BCD the 64-bit value scaled by 10000, 64-bit integer 8, long word 4;
// other types nothing. A Null in a numeric field raises the conversion error.
void ToBinaryFile(THtSQLResult& R, const String& AFileName);
// Inserts every row into ATable of ASchema with one parameterised statement through
// a query of the schema's provider, then commits. Every result field must be a field
// of the table ("Field %s not found in table %s"). On failure the work is rolled back
// and the error raised again with " line " and the number of rows inserted before
// appended (and " field " and its name when a value did not convert).
void ToSQLTable(THtSQLResult& R, TDMSchema& ASchema, const String& ATable);

// The bytes the file exports write (for callers that keep them in memory).
std::string CSVExportBytes(THtSQLResult& R, bool AddHeader = true, Char ADelimiter = u';');
std::string JSONExportBytes(THtSQLResult& R);
std::string XMLExportBytes(THtSQLResult& R, const String& ARoot = u"ROWDATA",
                           const String& ATag = u"ROW");
std::string SQLExportBytes(THtSQLResult& R, const String& ATable, bool AMultivalues = false,
                           Char AQuote = u'\'', bool ACreateTable = false);
std::string BinaryExportBytes(THtSQLResult& R);

// A name for SQL text: unchanged when it is a plain identifier (or already one
// well-formed double-quoted name), else in double quotes with inner ones doubled.
String ExportSQLName(StringView AName);
// The same for a name that may be qualified ("main.goods"): each part on its own.
String ExportSQLTableName(StringView AName);

}  // namespace ht
