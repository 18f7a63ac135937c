#include "sql/sources/sql_ui_controller.h"

#include <cmath>

#include "core/base/exception.h"
#include "core/templates/template.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format.h"
#include "script/script_expression.h"
#include "script/script_parser.h"
#include "script/script_values.h"

namespace ht {

struct THtSQLUIController::TScript {
  std::unique_ptr<THtScriptParser> Parser;
  std::unique_ptr<TScriptExpression> Expr;
  ~TScript() { Expr.reset(); }
};

THtSQLUIController::TColumn::TColumn() = default;
THtSQLUIController::TColumn::TColumn(TColumn&&) noexcept = default;
THtSQLUIController::TColumn& THtSQLUIController::TColumn::operator=(TColumn&&) noexcept = default;
THtSQLUIController::TColumn::~TColumn() = default;

namespace {

bool IsNumberColumn(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
    case ftAutoInc:
      return true;
    default:
      return false;
  }
}

bool IsDateColumn(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

String TextOf(const Variant& v) {
  return v.IsEmptyOrNull() ? String() : v.AsString();
}

// A format from a column name comes from the query's text or its data: a width or
// precision of five digits or more (which would pad the text to gigabytes) does not
// fit any value and raises the format error.
void CheckFormatWidths(StringView F) {
  for (size_t i = 0; i < F.size(); ++i) {
    if (F[i] != u'%') continue;
    size_t digits = 0;
    for (size_t k = i + 1; k < F.size(); ++k) {
      const Char c = F[k];
      if (c >= u'0' && c <= u'9') {
        if (++digits > 4)
          throw EConvertError(
              Format(u"Format '%s' invalid or incompatible with argument", {String(F)}));
        continue;
      }
      digits = 0;
      if (c != u'.' && c != u'-' && c != u':' && c != u'*') break;
    }
  }
}

}  // namespace

THtSQLUIController::THtSQLUIController(THtSQLResult* AResult, const THtScriptLimits& ALimits)
    : SQLResult(AResult), ScriptLimits(ALimits) {
  if (SQLResult->Columns.empty() && SQLResult->FieldCount() > 0) SQLResult->BuildColumns();
  Columns.resize(SQLResult->Columns.size());
  for (size_t i = 0; i < Columns.size(); ++i) {
    const String& f = SQLResult->Columns[i].Format;
    if (!f.empty() && f[0] == u'=') Columns[i].FormatScript = Compile(f.substr(1));
  }
}

THtSQLUIController::~THtSQLUIController() = default;

THtSQLUIController& THtSQLUIController::Attach(THtSQLResult& AResult,
                                               const THtScriptLimits& ALimits) {
  auto c = std::make_shared<THtSQLUIController>(&AResult, ALimits);
  THtSQLUIController& ref = *c;
  AResult.Controller = std::move(c);
  return ref;
}

std::unique_ptr<THtSQLUIController::TScript> THtSQLUIController::Compile(const String& Text) {
  auto s = std::make_unique<TScript>();
  s->Parser = std::make_unique<THtScriptParser>(Text);
  THtScriptParser& p = *s->Parser;
  p.Restricted = true;
  p.AllowedNames = AllowedNames;
  p.SetLimits(ScriptLimits);
  p.fOnGetVar = [this](TExVariable& V) { ResolveVar(V); };
  s->Expr = std::make_unique<TScriptExpression>(s->Parser.get());
  p.Tokenizer->NextNonSpace();
  s->Expr->ParseExpressionItems(&p);
  ++CompileCount;
  return s;
}

Variant THtSQLUIController::Run(TScript& S) {
  THtScriptParser::RunScope scope(*S.Parser);
  return S.Expr->Calc();
}

void THtSQLUIController::ResolveVar(TExVariable& V) {
  if (SameTextAscii(V.Name, u"Row")) {
    V.FValue = Variant(Row);
  } else if (SameTextAscii(V.Name, u"Col")) {
    V.FValue = Variant(Col);
  } else if (SameTextAscii(V.Name, u"value")) {
    V.FValue = FCurrentValue;
  } else {
    const int32_t c = SQLResult->ColumnIndex(V.Name);
    if (c >= 0) V.FValue = ColumnValue(c);
  }
}

Variant THtSQLUIController::ColumnValue(int32_t AColumn) {
  Variant v;
  if (AColumn < 0 || size_t(AColumn) >= SQLResult->Columns.size()) return Variant::Null();
  GetValue(Row, SQLResult->Columns[size_t(AColumn)].FieldIndex, v);
  return v;
}

void THtSQLUIController::GetValue(int32_t ARow, int32_t AFieldIndex, Variant& Value) {
  THtSQLData& d = SQLResult->SQLData();
  // A row outside the rowset reads as Null (no rows are made up for it).
  if (ARow < 0 || ARow >= d.RowCount() || AFieldIndex < 0) {
    Value = Variant::Null();
    return;
  }
  Value = d.GetValue(ARow, AFieldIndex);
}

Variant THtSQLUIController::GetSelected(int32_t FieldIndex) {
  Variant v;
  GetValue(Row, FieldIndex, v);
  return v;
}

String THtSQLUIController::SizeText(double a) {
  static const char16_t* const units[] = {u"B",  u"KB", u"MB", u"GB", u"TB",
                                          u"PB", u"EB", u"ZB", u"YB"};
  int32_t e = 0;
  while (e < 8 && a > std::pow(1024.0, e + 1)) ++e;
  return FormatFloat(u"###0.##", a / std::pow(1024.0, e)) + u" " + units[e];
}

void THtSQLUIController::GetColumnText(int32_t ARow, int32_t ACol, String& Text) {
  Row = ARow;
  Col = ACol;
  if (ACol < 0 || size_t(ACol) >= Columns.size()) {
    Text = u" ";
    return;
  }
  const THtSQLResultColumn& rc = SQLResult->Columns[size_t(ACol)];
  TColumn& c = Columns[size_t(ACol)];
  Variant v;
  GetValue(ARow, rc.FieldIndex, v);
  if (v.IsEmptyOrNull()) {
    Text = u" ";
  } else if (!rc.Format.empty()) {
    String F = rc.Format;
    if (c.FormatScript) {
      FCurrentValue = v;
      F = TextOf(Run(*c.FormatScript));
    }
    if (IsNumberColumn(rc.DataType)) {
      if (SameTextAscii(F, u"bytes"))
        Text = SizeText(std::round(v.AsDouble()));
      else
        Text = FormatFloat(F, v.AsDouble());
    } else if (IsDateColumn(rc.DataType)) {
      Text = FormatDateTime(F, v.AsDateTime());
    } else {
      CheckFormatWidths(F);
      const String text = v.AsString();
      Text = Format(F, {TVarRec(text)});
    }
  } else {
    Text = v.AsString();
  }
  if (rc.TemplateIndex >= 0) {
    Variant t;
    GetValue(ARow, rc.TemplateIndex, t);
    const String tt = TextOf(t);
    if (!tt.empty()) {
      if (!c.T || tt != c.LastTemplateText) {
        c.T = std::make_unique<THtTemplate>(tt);
        c.LastTemplateText = tt;
        ++CompileCount;
      }
      FCurrentText = Text;
      const THtGetVarEvent resolve = [this](THtTemplate*, THtTemplateContext*, StringView AVarName,
                                            String& Res) {
        if (SameTextAscii(AVarName, u"value")) {
          Res = FCurrentText;
          return true;
        }
        const int32_t k = SQLResult->ColumnIndex(String(AVarName));
        if (k < 0) return false;
        Res = TextOf(ColumnValue(k));
        return true;
      };
      Text = c.T->ThreadSafeRender(nullptr, nullptr, resolve);
    }
  }
}

void THtSQLUIController::GetCellStyle(int32_t ARow, int32_t ACol, String& s) {
  Row = ARow;
  Col = ACol;
  s.clear();
  if (SQLResult->RowStyleField >= 0) {
    Variant v;
    GetValue(ARow, SQLResult->RowStyleField, v);
    if (!v.IsEmptyOrNull()) {
      s = v.AsString();
      if (!s.empty() && s[0] == u'=') {
        if (!FRowStyleScript || s != FLastRowStyle) {
          FRowStyleScript.reset();
          FRowStyleScript = Compile(s.substr(1));
          FLastRowStyle = s;
        }
        s = TextOf(Run(*FRowStyleScript));
      }
    }
  }
  if (SQLResult->ColStyleField >= 0) {
    Variant v;
    GetValue(ARow, SQLResult->ColStyleField, v);
    const String text = TextOf(v);
    if (text != FLastColStyle) {
      FColStyleScript.reset();
      if (!text.empty()) FColStyleScript = Compile(text);
      FLastColStyle = text;
    }
    if (FColStyleScript) {
      FCurrentValue = ColumnValue(ACol);
      // Appended as text, whatever kind of value the script gives.
      s += TextOf(Run(*FColStyleScript));
    }
  }
}

}  // namespace ht
