// THtSQLUIController: what a grid or list view shows of a query result. Per cell
// a text, formatted by the format in its column's name ("price(0.00)") or computed
// per row by a script ("total(=Row mod 2 = 0 ? '0.0' : '0.00')" style formats start
// with "="), optionally rendered through the row's template ("price_template"), and
// a style text from the row_style and col_style fields.
//
// Formats, templates and style scripts can come from the rows themselves, so the
// scripts run in the script language's restricted profile (no file, folder,
// process, network or native calls unless the host allows a name) under a step
// and time budget per evaluation; templates render without scripts. Each template
// and script is compiled once and kept while its text stays the same from row to
// row.
//
// The controller is attached to its result, which owns it and asks it for
// GetSelected.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "script/script_limits.h"
#include "sql/execution/sql_result.h"
#include "sql/language/sql_types.h"

namespace ht {

class THtTemplate;
class THtScriptParser;
class TScriptExpression;
class TExVariable;

class THtSQLUIController : public THtSQLResultController {
 public:
  // A compiled script with the program object it runs in.
  struct TScript;

  struct TFilter {
    String Filter, FilterUp;
    String Title;
    TSQLExOperation Operation = TSQLExOperation(0);
    Variant Value;
    bool IsNot = false;
    int32_t WidthBeforeFilter = 0;
  };
  struct TColumn {
    std::unique_ptr<THtTemplate> T;
    String LastTemplateText;
    std::unique_ptr<TScript> FormatScript;
    int32_t MaxWidth = 0;
    TColumn();
    TColumn(TColumn&&) noexcept;
    TColumn& operator=(TColumn&&) noexcept;
    ~TColumn();
  };

  // One column entry per display column of AResult (built here when the result
  // has none yet); every "=" format is compiled. Script errors propagate.
  explicit THtSQLUIController(THtSQLResult* AResult,
                              const THtScriptLimits& ALimits = THtScriptLimits::Document());
  ~THtSQLUIController() override;
  THtSQLUIController(const THtSQLUIController&) = delete;
  THtSQLUIController& operator=(const THtSQLUIController&) = delete;

  // A controller made for AResult and attached to it as its Controller.
  static THtSQLUIController& Attach(THtSQLResult& AResult,
                                    const THtScriptLimits& ALimits = THtScriptLimits::Document());

  // The stored value of a field in a row; Null outside the rowset.
  virtual void GetValue(int32_t ARow, int32_t AFieldIndex, Variant& Value);
  // The value of a field in row Row.
  Variant GetSelected(int32_t FieldIndex) override;
  // The text of display column ACol in row ARow: " " for Null; else formatted
  // ("bytes" gives a size text "1.5 KB"), then rendered through the row's
  // template when it has a non-empty one. A format that does not fit the value
  // raises the conversion or format error.
  virtual void GetColumnText(int32_t ARow, int32_t ACol, String& Text);
  // The style of a cell: the row's row_style (a script when it starts with "="),
  // followed by the result of the row's col_style script.
  virtual void GetCellStyle(int32_t ARow, int32_t ACol, String& s);

  // The size text of a number of bytes: "1024 B", "1.5 KB", ... "YB".
  static String SizeText(double a);

  std::vector<TFilter> Filters;
  String FCurrentText;
  Variant FCurrentValue;
  std::unique_ptr<TScript> FRowStyleScript, FColStyleScript;
  String FLastColStyle, FLastRowStyle;
  int64_t FLastKeyPressTime = 0;
  float FCanvasScale = 1.0f;
  bool FFilterOperationOr = false;
  THtSQLResult* SQLResult;
  int32_t Row = 0, Col = 0;
  std::vector<TColumn> Columns;
  // The limits every script evaluation runs under, and the names of library
  // functions outside the restricted profile that the host allows.
  THtScriptLimits ScriptLimits;
  std::vector<String> AllowedNames;
  // Templates and scripts compiled so far (each text once while it repeats).
  int32_t CompileCount = 0;

 private:
  std::unique_ptr<TScript> Compile(const String& Text);
  Variant Run(TScript& S);
  void ResolveVar(TExVariable& V);
  // The value of display column AColumn's field in row Row (Null when none).
  Variant ColumnValue(int32_t AColumn);
};

}  // namespace ht
