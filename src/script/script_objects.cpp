/*
 * Finds how a host object is enumerated and named in scripts, and turns C++ errors into objects an
 * except part can inspect. Class questions are answered from the registered script classes. A
 * script's raise travels as EScriptRaise, which ScriptErrorObject unwraps again; other errors get
 * a new object that the program owns.
 */
#include "script/script_objects.h"

#include <typeinfo>

#include "script/script_parser.h"

HT_REFLECT_DEFINE(ht::TScriptException) {
  c.Field(u"Message", &ht::TScriptException::Message);
  c.Field(u"ErrorClass", &ht::TScriptException::ErrorClass);
}
HT_REFLECT_DEFINE(ht::TScriptCustomException) {}
HT_REFLECT_DEFINE(ht::TScriptClass) {}
HT_REFLECT_DEFINE(ht::TScriptFunc) {}
HT_REFLECT_DEFINE(ht::THtRecordWrapper) {}

namespace ht {

std::unique_ptr<THtScriptEnumerator> CreateEnumerator(const ReflectObject& obj) {
  THtScriptGlobal* global = GetScriptGlobal();
  // A registered class without an enumerator does not end the walk, so a descendant still uses its
  // ancestor's. Only the library's class list is consulted.
  for (const ReflectClass* c = obj.Class; c; c = c->Parent()) {
    TScriptClass* sc = global->FClassList.FindByClass(c);
    if (sc && sc->EnumeratorClass) return sc->EnumeratorClass(obj);
  }
  return nullptr;
}

String ScriptClassName(const THtScriptParser* parser, const ReflectObject& obj) {
  if (!obj.Class) return u"TObject";
  if (parser)
    if (TScriptClass* sc = parser->FClassList.FindByClass(obj.Class)) return sc->Name();
  if (TScriptClass* sc = GetScriptGlobal()->FClassList.FindByClass(obj.Class)) return sc->Name();
  return obj.Class->Name();
}

namespace {

String MessageOf(const ReflectObject& obj) {
  if (const TScriptException* e = obj.As<TScriptException>()) return e->Message;
  return obj.Class ? obj.Class->Name() : String();
}

}  // namespace

EScriptRaise::EScriptRaise(THtScriptParser* parser, const ReflectObject& object)
    : EHtScriptException(MessageOf(object)), Object(object) {
  Sender = parser;
}

ReflectObject ScriptErrorObject(THtScriptParser* parser, const Exception& e) {
  // Must be tested first: EScriptRaise is itself an EHtScriptException and would otherwise be
  // replaced by a new object, losing the one the script raised.
  if (const auto* raised = dynamic_cast<const EScriptRaise*>(&e)) return raised->Object;
  auto obj = Reflect::ClassOf<TScriptException>()->Create();
  TScriptException* ex = obj.As<TScriptException>();
  ex->Message = e.Message();
  if (dynamic_cast<const EHtScriptException*>(&e))
    ex->ErrorClass = u"EHtScriptException";
  else if (dynamic_cast<const EConvertError*>(&e))
    ex->ErrorClass = u"EConvertError";
  else if (dynamic_cast<const EVariantError*>(&e))
    ex->ErrorClass = u"EVariantError";
  else
    ex->ErrorClass = u"Exception";
  return parser->CreateObject(std::move(obj));
}

}  // namespace ht
