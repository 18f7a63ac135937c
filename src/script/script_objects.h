// Objects that scripts create, free, enumerate and raise.
#pragma once

#include <functional>
#include <memory>

#include "core/values/reflect.h"
#include "core/values/variant.h"
#include "script/script_registry.h"
#include "script/script_values.h"

namespace ht {

class THtScriptParser;
class TScriptClass;

// Walks a host collection for "for ... in" and "in".
class THtScriptEnumerator {
 public:
  virtual ~THtScriptEnumerator() = default;
  // Moves to the next item; false past the end (the count is read at each call).
  virtual bool Next() = 0;
  virtual void GetCurrent(Variant& value) = 0;
};

using THtEnumeratorFactory =
    std::function<std::unique_ptr<THtScriptEnumerator>(const ReflectObject& instance)>;

// The enumerator of the nearest class (the object's class, then its ancestors)
// whose script class in the library has one; null when none has.
std::unique_ptr<THtScriptEnumerator> CreateEnumerator(const ReflectObject& obj);

// The name scripts know the object's class by (the registered script class, else
// the host class).
String ScriptClassName(const THtScriptParser* parser, const ReflectObject& obj);

// The script view of an error: class "Exception" (and "ECustomException" for the
// scripts' own errors). Every error a script's except part catches is one.
class TScriptException {
 public:
  TScriptException() = default;
  explicit TScriptException(String message) : Message(std::move(message)) {}
  virtual ~TScriptException() = default;
  String Message;
  // The class of the original error ("EHtScriptException", "EConvertError" ...).
  String ErrorClass;
};

class TScriptCustomException : public TScriptException {
 public:
  using TScriptException::TScriptException;
};

// A record value a host member gave, boxed as an object so that scripts can read
// its fields (rec.X). The program that received it owns it.
class THtRecordWrapper {
 public:
  THtRecordWrapper() = default;
  explicit THtRecordWrapper(ReflectValue v) : Value(std::move(v)) {}
  ReflectValue Value;
};

// A script's raise: carries the raised object (owned by the program) through the
// C++ stack to the except part that handles it.
class EScriptRaise : public EHtScriptException {
 public:
  EScriptRaise(THtScriptParser* parser, const ReflectObject& object);
  ReflectObject Object;
};

// The object an except part sees for a caught error: the raised object itself,
// or a new Exception object (owned by the program) holding the error's message.
ReflectObject ScriptErrorObject(THtScriptParser* parser, const Exception& e);

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::TScriptException, void);
HT_REFLECT_CLASS_DECL(ht::TScriptCustomException, ht::TScriptException);
HT_REFLECT_CLASS_DECL(ht::TScriptClass, void);
HT_REFLECT_CLASS_DECL(ht::TScriptFunc, void);
HT_REFLECT_CLASS_DECL(ht::THtRecordWrapper, void);
