#include "script/script_host.h"

namespace ht::script_binding {

Variant PrepareArgument(const Variant& v, int32_t paramType) {
  // An array given to a parameter that is not an array is a set: one bit per element.
  if (v.IsArray() && !(paramType & dtArrayFlag) && paramType != 12 && paramType != 0) {
    int64_t bits = 0;
    for (const Variant& e : v.ArrayItems()) bits |= int64_t(1) << (e.AsInt64() & 31);
    return Variant(bits);
  }
  // The literal nil arrives as the number 0.
  if (paramType == dtObject && v.IsOrdinal() && v.AsInt64() == 0) return Variant();
  if (paramType == 17 && v.IsString()) {
    const String& s = v.StringRef();
    return Variant(int32_t(s.empty() ? 0 : s[0]));
  }
  if ((paramType == dtString || paramType == 8 || paramType == dtAnsiString) && v.IsEmptyOrNull())
    return Variant(String());
  return v;
}

void CastError(const ReflectObject& obj, const ReflectClass* want, const TScriptFunc& f) {
  const TScriptClass* wanted = want ? GetScriptGlobal()->ScriptClassOf(want) : nullptr;
  const String wantName = wanted && wanted->HostClass() == want ? wanted->Name()
                          : want                                ? want->Name()
                                                                : String(u"?");
  throw EHtScriptException(u"Cannot cast " + ScriptClassName(nullptr, obj) + u" to " + wantName +
                           u" when calling " + f.Name());
}

void DecorateDeclaration(TScriptFunc& f, StringView declaration) {
  f.Declaration = String(f.ResultType ? u"function " : u"procedure ") + String(declaration);
}

}  // namespace ht::script_binding
