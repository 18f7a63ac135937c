#include "script/script_debugger.h"

#include <map>
#include <mutex>

#include "core/base/str_utils.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/html/system_colors.h"
#include "script/script_classes.h"
#include "script/script_objects.h"
#include "script/script_parser.h"
#include "script/script_values.h"

namespace ht {

namespace {

struct VisualizerTable {
  std::mutex Lock;
  std::map<String, std::unique_ptr<THtScriptDebuggerVisualizer>> Items;
};

VisualizerTable& Table() {
  static VisualizerTable* table = [] {
    auto* t = new VisualizerTable();
    t->Items[u"tobject"] = std::make_unique<THtScriptDebuggerObjectVisualizer>();
    t->Items[u"tcolor"] = std::make_unique<THtScriptDebuggerColorVisualizer>();
    t->Items[u"boolean"] = std::make_unique<THtScriptDebuggerBooleanVisualizer>();
    t->Items[u"tstringlist"] = std::make_unique<THtScriptDebuggerStringListVisualizer>();
    return t;
  }();
  return *table;
}

String Encode(StringView s) {
  return HTMLEncode(s);
}

// The text of a member's value in an object; an error's message when it cannot be read.
String MemberText(const ReflectMember& m, const ReflectObject& obj, size_t limit) {
  try {
    const ReflectValue v = m.GetValue(obj);
    String t = v.IsEmpty() ? String() : v.AsString();
    if (t.size() > limit) t.resize(limit);
    return t;
  } catch (const Exception& e) {
    return e.Message();
  }
}

}  // namespace

// --- visualizers ------------------------------------------------------------------

String THtScriptDebuggerVisualizer::GetVariableValue(TExVariable& variable, int32_t) {
  const Variant v = variable.Value();
  String text = v.IsEmptyOrNull() ? String() : VarToStr(v);
  if (text.size() > 200) text.resize(200);
  return u"<b>" + Encode(variable.Name) + u"</b>: " + Encode(text);
}

String THtScriptDebuggerVisualizer::GetFieldValue(const ReflectMember& field,
                                                  const ReflectObject& object) {
  return u"<b>" + Encode(field.Name()) + u"</b>: " + Encode(MemberText(field, object, 200));
}

String THtScriptDebuggerStringListVisualizer::ListHtml(const ReflectObject& obj) {
  const TScriptStrings* list = obj.As<TScriptStrings>();
  if (!list) return u"nil";
  String html;
  for (int32_t i = 0; i < list->Count() && i <= 20; ++i)
    html += u"<span style=\"color: blue\">" + IntToStr(i) + u" </span>" +
            Encode(list->Items()[size_t(i)]) + u"<br>";
  return html;
}

String THtScriptDebuggerStringListVisualizer::GetVariableValue(TExVariable& variable, int32_t) {
  variable.CallGetHook();
  return ListHtml(variable.IsObject() ? variable.AsObject() : ReflectObject{});
}

String THtScriptDebuggerStringListVisualizer::GetFieldValue(const ReflectMember& field,
                                                            const ReflectObject& object) {
  try {
    return ListHtml(field.GetValue(object).AsObject());
  } catch (const Exception&) {
    return u"nil";
  }
}

String THtScriptDebuggerColorVisualizer::ColorHtml(int32_t color) {
  const uint32_t argb = color < 0 ? SysThemeColor(color & 0xFF) : ColorRefToArgb(uint32_t(color));
  const String hex = HTMLColortoHex(argb);
  return u"<span style=\"display: inline-block; vertical-align: top; border: solid gray 1px; "
         u"width: 10px; height: 11px; background: " +
         hex + u"\"></span> $" + hex;
}

String THtScriptDebuggerColorVisualizer::GetFieldValue(const ReflectMember& field,
                                                       const ReflectObject& object) {
  try {
    return ColorHtml(int32_t(field.GetValue(object).As<int64_t>()));
  } catch (const Exception& e) {
    return Encode(e.Message());
  }
}

String THtScriptDebuggerBooleanVisualizer::GetFieldValue(const ReflectMember& field,
                                                         const ReflectObject& object) {
  bool on = false;
  try {
    on = field.GetValue(object).As<bool>();
  } catch (const Exception&) {
  }
  return String(u"<input type=\"checkbox\" readonly ") + (on ? u" checked " : u"") + u"</input>";
}

String THtScriptDebuggerObjectVisualizer::ObjectHtml(const ReflectObject& object, int32_t level) {
  if (object.IsNil()) return u"nil";
  const ReflectClass* cls = object.Class;
  for (int32_t i = 0; i < level && cls; ++i) cls = cls->Parent();
  while (cls && cls->Fields().empty()) {
    cls = cls->Parent();
    ++level;
  }
  if (!cls) return String();
  const String address = IntToStr(int64_t(reinterpret_cast<intptr_t>(object.Instance)));
  String html = u"<table>";
  int32_t up = level;
  for (const ReflectClass* a = cls->Parent(); a; a = a->Parent()) {
    ++up;
    if (!a->Fields().empty()) {
      html += u"<tr><td class=\"name\"><a href=\"" + address + u"\" level=\"" + IntToStr(up) +
              u"\"><i class=\"fa fa-plus-square-o\"></i>&nbsp;<b>" + Encode(a->Name()) +
              u"</b></td><td></td></tr>";
      break;
    }
  }
  for (const ReflectField* f : cls->Fields()) {
    const ReflectType* t = f->Type();
    if (!t) continue;
    const String name = Encode(f->Name());
    if (t->Kind == TTypeKind::tkArray) {
      html += u"<tr><td class=\"name\">" + name + u"</td><td>(array)</td>";
    } else if (t->Kind == TTypeKind::tkClass) {
      ReflectObject child;
      try {
        child = f->GetValue(object).AsObject();
      } catch (const Exception&) {
      }
      if (!child.IsNil())
        html += u"<tr><td class=\"name\"><a href=\"" +
                IntToStr(int64_t(reinterpret_cast<intptr_t>(child.Instance))) +
                u"\"><i class=\"fa fa-plus-square-o\"></i></a>&nbsp;" + name + u"</td><td>(" +
                child.Class->Name() + u")</td>";
      else
        html += u"<tr><td class=\"name\">" + name + u"</td><td>nil</td>";
    } else {
      html += u"<tr><td class=\"name\">" + name + u"</td>";
      if (THtScriptDebuggerVisualizer* v = GetTypeVisualizer(t->Name)) {
        html += u"<td>" + v->GetFieldValue(*f, object) + u"</td>";
      } else {
        switch (t->Kind) {
          case TTypeKind::tkSet:
          case TTypeKind::tkMethod:
          case TTypeKind::tkRecord:
          case TTypeKind::tkInterface:
          case TTypeKind::tkDynArray:
          case TTypeKind::tkClassRef:
          case TTypeKind::tkPointer:
          case TTypeKind::tkProcedure:
          case TTypeKind::tkUnknown:
            break;
          default:
            html += u"<td>" + Encode(MemberText(*f, object, 100)) + u"</td>";
        }
      }
    }
    html += u"</tr>";
  }
  return html + u"</table>";
}

String THtScriptDebuggerObjectVisualizer::GetVariableValue(TExVariable& variable, int32_t level) {
  variable.CallGetHook();
  if (!variable.IsObject()) return u"nil";
  return ObjectHtml(variable.AsObject(), level);
}

void RegisterVisualizer(StringView typeName, std::unique_ptr<THtScriptDebuggerVisualizer> v) {
  VisualizerTable& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  t.Items[ScriptLower(typeName)] = std::move(v);
}

THtScriptDebuggerVisualizer* GetTypeVisualizer(StringView typeName) {
  VisualizerTable& t = Table();
  std::lock_guard<std::mutex> g(t.Lock);
  auto it = t.Items.find(ScriptLower(typeName));
  return it == t.Items.end() ? nullptr : it->second.get();
}

THtScriptDebuggerVisualizer* GetVariableVisualizer(THtScriptParser* parser, TExVariable& variable) {
  const Variant& v = variable.RawValue();
  if (v.VarType() == varObject) {
    const ReflectObject obj = ScriptObjects::Resolve(v.AsObject());
    if (const THtRecordWrapper* w = obj.As<THtRecordWrapper>())
      return w->Value.Type() ? GetTypeVisualizer(w->Value.Type()->Name) : nullptr;
    for (const ReflectClass* c = obj.Class; c; c = c->Parent()) {
      const TScriptClass* sc = parser ? parser->ScriptClassOf(c) : nullptr;
      const String name = sc && sc->HostClass() == c ? sc->Name() : c->Name();
      if (THtScriptDebuggerVisualizer* found = GetTypeVisualizer(name)) return found;
    }
    return GetTypeVisualizer(u"TObject");
  }
  switch (v.VarType()) {
    case 2:
    case 3:
    case 18:
    case 19:
      return GetTypeVisualizer(u"integer");
    case 4:
    case 5:
    case 6:
      return GetTypeVisualizer(u"single");
    case 7:
      return GetTypeVisualizer(u"tdatetime");
    case 258:
      return GetTypeVisualizer(u"string");
    default:
      return nullptr;
  }
}

}  // namespace ht
