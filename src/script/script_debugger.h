// Debugger support: the interface a host debugger implements (declared in
// script_debugger_interface.h, below the program), and the visualizers that render
// variables and object fields as small HTML fragments for watch and inspector
// views. Breakpoints and line attributes live in THtScriptUnit.
//
// Visualizers are looked up by lower-case type name: for an object the first one
// registered for its class or an ancestor; for a record its record type's; else by
// the value's type ("integer", "single", "tdatetime", "string"). Registered from
// the start: "TObject" (a table of the object's fields), "TColor", "boolean" and
// "TStringList".
#pragma once

#include <memory>
#include <vector>

#include "core/base/string.h"
#include "core/values/reflect.h"
#include "script/script_debugger_interface.h"

namespace ht {

class THtScriptParser;
class TScriptFunc;
class TExVariable;
class THtXMLNode;

// Renders a variable, or a field of an object, as HTML.
class THtScriptDebuggerVisualizer {
 public:
  virtual ~THtScriptDebuggerVisualizer() = default;
  // "<b>name</b>: value" (the value's text, at most 200 characters).
  virtual String GetVariableValue(TExVariable& variable, int32_t level);
  // "<b>name</b>: value" of the field in the object.
  virtual String GetFieldValue(const ReflectMember& field, const ReflectObject& object);
};

// The first 21 strings of a string list, numbered.
class THtScriptDebuggerStringListVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetVariableValue(TExVariable& variable, int32_t level) override;
  String GetFieldValue(const ReflectMember& field, const ReflectObject& object) override;
  static String ListHtml(const ReflectObject& list);
};

// A colour swatch and the colour's hex value ($rrggbb).
class THtScriptDebuggerColorVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetFieldValue(const ReflectMember& field, const ReflectObject& object) override;
  // The swatch of a Windows colour value (00BBGGRR; negative: a system colour).
  static String ColorHtml(int32_t color);
};

// A read-only check box.
class THtScriptDebuggerBooleanVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetFieldValue(const ReflectMember& field, const ReflectObject& object) override;
};

// A table of the object's fields; level walks up to the ancestors.
class THtScriptDebuggerObjectVisualizer : public THtScriptDebuggerVisualizer {
 public:
  String GetVariableValue(TExVariable& variable, int32_t level) override;
  static String ObjectHtml(const ReflectObject& object, int32_t level);
};

// The visualizer table (process-wide; the built-in four are registered on first use).
void RegisterVisualizer(StringView typeName, std::unique_ptr<THtScriptDebuggerVisualizer> v);
THtScriptDebuggerVisualizer* GetTypeVisualizer(StringView typeName);
THtScriptDebuggerVisualizer* GetVariableVisualizer(THtScriptParser* parser, TExVariable& variable);

}  // namespace ht
