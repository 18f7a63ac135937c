/*
 * Fills the global tables of the script language with constants, host classes, helper methods for
 * strings and numbers, and the built-in functions. RegisterAll sizes the tables and calls
 * RegisterCoreLibrary, which does the filling and hands further groups to other Register
 * functions. Magic routines work on the interpreter's stack: they get the index of the last
 * argument and the argument count, read through Arg and leave their result in res. Routines added
 * by RegisterFunc are typed lambdas behind a signature text instead. Routines that touch files are
 * marked NeedsTrust as they are registered.
 */
#include "script/script_library.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/base/datetime.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/io/files.h"
#include "core/nodes/node_list.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format.h"
#include "core/xml_json/object_xml.h"
#include "script/script_async.h"
#include "script/script_classes.h"
#include "script/script_containers.h"
#include "script/script_debugger.h"
#include "script/script_files.h"
#include "script/script_host.h"
#include "script/script_objects.h"
#include "script/script_parser.h"
#include "script/script_xml.h"

namespace ht {

namespace {

using Stack = TScriptStack;

// Argument i of count (a missing one is the script's fault, not a null slot).
TExVariable* Arg(Stack& s, int32_t top, int32_t count, int32_t i) {
  // top is the index of the last argument, so with top 9 and count 3 the arguments sit at 7, 8 and
  // 9. The sum is made in 64 bits and checked before use, so a wrong count ends in a script
  // exception and not in a read outside the stack.
  const int64_t at = int64_t(top) - count + 1 + i;
  if (i < 0 || i >= count || at < 0 || at >= int64_t(s.size()) || !s[size_t(at)])
    throw EHtScriptException(u"Not enough actual parameters");
  return s[size_t(at)];
}

Variant ArgValue(Stack& s, int32_t top, int32_t count, int32_t i) {
  return Arg(s, top, count, i)->Value();
}

// The argument that must be a script variable (not a computed value).
TExVariable* VariableArg(THtScriptParser* p, Stack& s, int32_t top, int32_t count, int32_t i,
                         const char16_t* procName) {
  // Tested before Arg is called so that the message names the procedure. A computed value is
  // refused further down because a result written to it would be lost.
  if (count <= i) p->RaiseScriptError(u"Variable required for " + String(procName) + u" procedure");
  TExVariable* v = Arg(s, top, count, i);
  if (!v || v->IsTemp())
    p->RaiseScriptError(u"Variable required for " + String(procName) + u" procedure");
  // The get hook runs here because the callers go on to read RawValue.
  v->CallGetHook();
  return v;
}

// "_createarray" / "MakeArray": a variant array of the arguments; a range is
// stored as the two-element array [low, high].
void CreateArray(THtScriptParser*, Stack& stack, int32_t top, int32_t count, Variant& res) {
  std::vector<Variant> items;
  items.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    Variant v = ArgValue(stack, top, count, i);
    // MakeArray(1, 2..4) gives [1, [2, 4]]: the range stays one element and is not spread into its
    // members.
    if (IsRangeVariant(v)) {
      int64_t lo = 0, hi = 0;
      RangeBounds(v, lo, hi);
      v = Variant::Array({Variant(lo), Variant(hi)});
    }
    items.push_back(std::move(v));
  }
  res = Variant::Array(std::move(items));
}

void ExceptionMessage(THtScriptParser* p, Stack&, int32_t, int32_t, Variant& res) {
  // The empty text set first is the answer when no exception is being held or the held object is
  // not a TScriptException.
  res = Variant(String());
  if (const TScriptException* e = p->ExceptionObject.As<TScriptException>())
    res = Variant(e->Message);
}

void High(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  // An array gives its upper index, a string its length, and an integer selects one of the maxima
  // below, so High(2) is 32767. An integer outside the list gives an empty value, and any other
  // kind of argument gives -1.
  const Variant v = ArgValue(s, top, n, 0);
  if (v.IsArray()) {
    res = Variant(v.ArrayHighBound());
  } else if (v.IsString()) {
    res = Variant(int32_t(v.StringRef().size()));
  } else if (v.VarType() == varInteger) {
    switch (v.AsInteger()) {
      case 2:
        res = Variant(int32_t(32767));
        break;
      case 3:
        res = Variant(int32_t(2147483647));
        break;
      case 17:
        res = Variant(int32_t(255));
        break;
      case 18:
        res = Variant(int32_t(65535));
        break;
      case 19:
        res = Variant(uint32_t(4294967295u));
        break;
      case 20:
        res = Variant(int64_t(9223372036854775807LL));
        break;
      case 21:
        res = Variant(uint64_t(18446744073709551615ULL));
        break;
      default:
        res = Variant();
        break;
    }
  } else {
    res = Variant(int32_t(-1));
  }
}

void Length(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  // A value that is neither array nor string gives -1 and raises no error.
  const Variant v = ArgValue(s, top, n, 0);
  if (v.IsArray())
    res = Variant(v.ArrayHighBound() + 1);
  else if (v.IsString())
    res = Variant(int32_t(v.StringRef().size()));
  else
    res = Variant(int32_t(-1));
}

void Iif(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  // Both results are already on the stack when this runs, so it only selects one. It cannot stand
  // in for an if statement that keeps a failing expression from being evaluated.
  res = ArgValue(s, top, n, 0).AsBoolean() ? ArgValue(s, top, n, 1) : ArgValue(s, top, n, 2);
}

// The equality used by Decode and StrIn. Null matches Null and nothing else, arrays are compared
// as whole values, and the rest follows the variant comparison.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsArray() || b.IsArray()) return Variant::Identical(a, b);
  return VarEquals(a, b);
}

// Walks pairs of candidate and result after the first argument. Decode(v, 1, 'a', 2, 'b', 'c') has
// n = 6: the pairs start at 1 and 3, and the lone last argument is the default. An even count
// therefore means that a default exists; with an odd count and no match the result is Null.
void Decode(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  const Variant value = ArgValue(s, top, n, 0);
  for (int32_t i = 1; i + 1 < n; i += 2) {
    if (SameValue(value, ArgValue(s, top, n, i))) {
      res = ArgValue(s, top, n, i + 1);
      return;
    }
  }
  res = n % 2 == 0 ? ArgValue(s, top, n, n - 1) : Variant::Null();
}

void DeleteProc(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  TExVariable* v = VariableArg(p, s, top, n, 0, u"Delete");
  String text = VarToStr(v->RawValue());
  const int64_t start = ArgValue(s, top, n, 1).AsInt64(), count = ArgValue(s, top, n, 2).AsInt64();
  // Positions count from 1, so Delete(s, 3, 2) on 'abcdef' erases two characters at offset 2 and
  // leaves 'abef'. The count is cut to what remains: start 5 with count 10 removes two. A start
  // outside the text or a count below 1 changes nothing.
  if (start >= 1 && start <= int64_t(text.size()) && count > 0)
    text.erase(size_t(start - 1),
               size_t(std::min<int64_t>(count, int64_t(text.size()) - start + 1)));
  v->SetValue(Variant(std::move(text)));
}

void InsertProc(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  // The variable to change is the second argument here; the text to insert is the first.
  TExVariable* v = VariableArg(p, s, top, n, 1, u"Insert");
  String text = VarToStr(v->RawValue());
  const String source = VarToStr(ArgValue(s, top, n, 0));
  int64_t index = ArgValue(s, top, n, 2).AsInt64();
  // An index below 1 inserts at the front and one past the end appends. The clamp keeps the offset
  // within the text, since insert throws for an offset beyond its size.
  index = std::clamp<int64_t>(index, 1, int64_t(text.size()) + 1);
  text.insert(size_t(index - 1), source);
  v->SetValue(Variant(std::move(text)));
}

// Shared body of Inc and Dec. The step is 1 unless a second argument gives it. Inc has separate
// branches for 32-bit and 64-bit integers, while Dec leaves the arithmetic to VarSub.
void IncDec(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res, bool inc) {
  TExVariable* v = VariableArg(p, s, top, n, 0, inc ? u"Inc" : u"Dec");
  const Variant cur = v->RawValue();
  const Variant step = n > 1 ? ArgValue(s, top, n, 1) : Variant(int32_t(1));
  Variant next;
  if (inc) {
    if (n == 1)
      next = cur.VarType() == varInteger ? Variant(int32_t(uint32_t(cur.AsInteger()) + 1u))
                                         : Variant(int32_t(cur.AsInteger() + 1));
    else if (cur.VarType() == varInteger)
      next = Variant(int32_t(uint32_t(cur.AsInteger()) + uint32_t(step.AsInteger())));
    else if (cur.VarType() == varInt64)
      next = Variant(int64_t(uint64_t(cur.AsInt64()) + uint64_t(int64_t(step.AsInteger()))));
    else
      next = VarAdd(cur, step);
  } else {
    next = VarSub(cur, step);
  }
  v->SetValue(next);
  // Read back from the variable after SetValue, so the result shows what was really stored. Inc
  // returns it as an integer, rounding a float half to even (2.5 gives 2); Dec returns it
  // unchanged.
  res = inc ? Variant(v->RawValue().IsFloat() ? int32_t(RoundHalfEven(v->RawValue().AsDouble()))
                                              : int32_t(v->RawValue().AsInt64()))
            : v->RawValue();
}

// An object counts as assigned only if ScriptObjects still resolves it to something other than
// nil. The integer 0 counts as unassigned too, and other values are tested for Empty and Null.
void Assigned(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  const Variant v = ArgValue(s, top, n, 0);
  if (v.VarType() == varObject)
    res = Variant(!ScriptObjects::Resolve(v.AsObject()).IsNil());
  else if (v.VarType() == varInteger)
    res = Variant(v.AsInteger() != 0);
  else
    res = Variant(!v.IsEmptyOrNull());
}

void MaxMin(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res, bool max) {
  const Variant a = ArgValue(s, top, n, 0), b = ArgValue(s, top, n, 1);
  auto small = [](const Variant& v) {
    const TVarType t = v.VarType();
    return t == varSmallint || t == varInteger || t == varWord || t == varByte || t == varShortInt;
  };
  // Two small integers are compared as plain 32-bit integers and give an integer. Every other mix
  // takes the variant comparison below.
  if (small(a) && small(b)) {
    res = Variant(max ? std::max(a.AsInteger(), b.AsInteger())
                      : std::min(a.AsInteger(), b.AsInteger()));
    return;
  }
  // The comparison is strict, so equal values give the second argument, with its own type.
  res = (max ? VarGreater(a, b) : VarLess(a, b)) ? a : b;
}

void StrIn(THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& res) {
  const Variant v = ArgValue(s, top, n, 0);
  // The search starts at 1 because argument 0 is the value looked for. Without candidates the
  // answer is false.
  for (int32_t i = 1; i < n; ++i)
    if (SameValue(v, ArgValue(s, top, n, i))) {
      res = Variant(true);
      return;
    }
  res = Variant(false);
}

void FormatFn(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  const String fmt = VarToStr(ArgValue(s, top, n, 0));
  const Variant values = n > 1 ? ArgValue(s, top, n, 1) : Variant();
  // Also catches a call without the second argument, since values is then an empty variant.
  if (!values.IsArray()) p->RaiseScriptError(u"Format expects an array of values");
  std::vector<Variant> items(values.ArrayItems().begin(), values.ArrayItems().end());
  std::vector<TVarRec> recs;
  std::vector<String> texts;
  texts.reserve(items.size());
  // Wraps each value in the record kind that fits its type: small integers as 32-bit, larger ones
  // as 64-bit, floats and currency as double. Everything else, strings included, goes in as a
  // variant.
  for (const Variant& v : items) {
    if (v.VarType() == varInteger || v.VarType() == varSmallint || v.VarType() == varByte ||
        v.VarType() == varWord || v.VarType() == varShortInt)
      recs.emplace_back(int32_t(v.AsInteger()));
    else if (v.VarType() == varInt64 || v.VarType() == varLongWord)
      recs.emplace_back(int64_t(v.AsInt64()));  // 64-bit integers stay 64-bit
    else if (v.IsFloat() || v.VarType() == varCurrency)
      recs.emplace_back(v.AsDouble());
    else
      recs.emplace_back(v);
  }
  res = Variant(Format(fmt, recs));
}

void Eval(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  res = p->Evaluate(VarToStr(ArgValue(s, top, n, 0)));
}

void SetLengthProc(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  TExVariable* v = Arg(s, top, n, 0);
  v->CallGetHook();
  const int64_t len = ArgValue(s, top, n, 1).AsInt64();
  // The limit is 67108864 elements or characters. It is tested before any resizing, so a negative
  // or huge length never reaches the allocation.
  if (len < 0 || len > (int64_t(1) << 26)) p->RaiseScriptError(u"SetLength: length out of range");
  // A reference to the stored value: the branches below replace the content in place and do not go
  // through SetValue.
  Variant& value = v->RawValueRef();
  // Elements up to the new length and the lower bound survive; added elements start as empty
  // variants.
  if (value.IsArray()) {
    std::vector<Variant> items(value.ArrayItems().begin(), value.ArrayItems().end());
    items.resize(size_t(len));
    value = Variant::Array(std::move(items), value.ArrayLowBound());
  } else if ((v->DataType() & dtArrayFlag) && !value.IsArray()) {
    const int32_t element = v->DataType() & ~dtArrayFlag;
    std::vector<Variant> items;
    items.resize(size_t(len));
    if (element == dtString || element == dtAnsiString || element == 8)
      for (auto& e : items) e = Variant(String());
    value = Variant::Array(std::move(items));
  } else if (value.IsString()) {
    String t = value.StringRef();
    // A longer string is filled up with blanks, a shorter one is cut at the end.
    t.resize(size_t(len), u' ');
    value = Variant(std::move(t));
  } else {
    p->RaiseScriptError(u"SetLength works for string or array variables only");
  }
}

void FreeAndNil(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant&) {
  TExVariable* v = Arg(s, top, n, 0);
  if (!v) p->RaiseScriptError(u"Variable required for FreeAndNil procedure");
  v->CallGetHook();
  const Variant& value = v->RawValue();
  // nil, Empty and Null: nothing to free (also when written as a literal).
  if (value.IsEmptyOrNull() || (value.IsOrdinal() && value.AsInt64() == 0) ||
      (value.VarType() == varObject && value.AsObject().IsNil()))
    return;
  // This test has to stay below the check for nil, or a literal nil would be refused as not being
  // a variable.
  if (v->IsTemp()) p->RaiseScriptError(u"Variable required for FreeAndNil procedure");
  if (v->RawValue().VarType() != varObject) p->RaiseScriptError(u"Object instance expected");
  // If the object no longer resolves, the free is skipped but the variable is still cleared.
  const ReflectObject obj = ScriptObjects::Resolve(v->RawValue().AsObject());
  if (!obj.IsNil()) p->FreeObject(obj);
  v->SetNull();
}

void ReleaseObject(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  res = ArgValue(s, top, n, 0);
  if (res.VarType() != varObject) p->RaiseScriptError(u"Object instance expected");
  // The program stops owning it: the script (and whoever it hands it to) keeps it.
  p->ReleaseObject(ScriptObjects::Resolve(res.AsObject()));
}

// $(query) / $(query, node): the matching descendants of the node (the variable
// "document" without one) as a new node list the program owns; $(node) a list
// holding that node.
void JQuery(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  if (n == 0) p->RaiseScriptError(u"Parameter count mismatch for function $");
  ReflectObject root;
  // The node, when given, is the last argument and the query the first. Both ways of finding the
  // root end in a check that it is a THtNode, which the search further down relies on when it
  // dereferences root.
  if (n >= 2) {
    root = VariantToObjectOrNil(ArgValue(s, top, n, n - 1));
    if (!root.As<THtNode>()) p->RaiseScriptError(u"JQuery $() expects a THtmlNode");
  } else {
    TExVariable* doc = p->FindVariable(u"document", false);
    if (!doc) p->RaiseScriptError(u"JQuery $() function is available only inside HTML document");
    root = VariantToObjectOrNil(doc->Value());
    if (!root.As<THtNode>())
      p->RaiseScriptError(u"JQuery $() function is available only inside HTML document");
  }
  const Variant query = ArgValue(s, top, n, 0);
  auto list = std::make_unique<THtNodeList>(false);
  // An object as query is wrapped as it is and no search takes place; an object that is not a node
  // gives an empty list.
  if (query.VarType() == varObject) {
    if (THtNode* node = VariantToObjectOrNil(query).As<THtNode>()) list->Add(node);
  } else if (const auto found = root.As<THtNode>()->GetJQueryList(VarToStr(query), false)) {
    // The list that was found lives only until the end of this branch, so its nodes are copied
    // into the list that the script receives.
    if (const auto* nodes = dynamic_cast<const THtNodeList*>(found.get()))
      for (THtNode* node : nodes->Items()) list->Add(node);
  }
  // After release() nothing in this function frees the list any more; ReflectOwned and
  // CreateObject carry it on as an object of the program.
  res = ObjecttoVariant(
      p->CreateObject(ReflectOwned(list.release(), Reflect::ClassOf<THtNodeList>())));
}

// ObjecttoXML(O, ClassProp, Node, UpperCaseName): the object's members as XML; a
// new node (owned by the program) unless Node is given.
void ObjectToXmlFn(THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& res) {
  if (n < 1) p->RaiseScriptError(u"Parameter count mismatch for function ObjecttoXML");
  const ReflectObject obj = VariantToObject(ArgValue(s, top, n, 0));
  const bool classProp = n > 1 && ArgValue(s, top, n, 1).AsBoolean();
  THtXMLNode* node =
      n > 2 ? VariantToObjectOrNil(ArgValue(s, top, n, 2)).As<THtXMLNode>() : nullptr;
  // The default has to agree with the one in the signature text given at registration.
  const bool upper = n > 3 ? ArgValue(s, top, n, 3).AsBoolean() : true;
  // A node passed in by the script is filled and returned. It is not given to CreateObject, since
  // the program would then own an object that came from elsewhere.
  if (node) {
    ObjecttoXML(obj, classProp, node, upper);
    res = ObjecttoVariant(node);
    return;
  }
  std::unique_ptr<THtXMLNode> created = ObjecttoXML(obj, classProp, upper);
  res = ObjecttoVariant(
      p->CreateObject(ReflectOwned(created.release(), Reflect::ClassOf<THtXMLNode>())));
}

// --- the console ------------------------------------------------------------

void ConsoleLog(THtScriptParser* p, uint8_t type, const String& text) {
  // The host's callback and the debugger are served independently; either may be absent.
  if (p->OnConsoleLog) p->OnConsoleLog(type, text);
  if (THtScriptDebugger* d = p->Debugger()) d->OnConsoleLog(p, type, text);
}

// Handles the console's methods by name, ignoring ASCII case. Returning false tells the caller
// that the instance or the method is not known here; true means the call is done.
bool ConsoleHandler(THtScriptParser* p, const ReflectObject& instance, const String& method,
                    Stack& s, int32_t top, int32_t n, bool, Variant& res) {
  THtConsole* console = instance.As<THtConsole>();
  if (!console) return false;
  const String m = AsciiLower(method);
  // Serves two purposes: it is the text for the log methods and the label for time and timeEnd.
  // With several arguments it is the last one.
  const String last = n > 0 ? VarToStr(ArgValue(s, top, n, n - 1)) : String();
  // Zero means that the name is none of the four log methods, so the cmt constants must all differ
  // from zero.
  uint8_t type = 0;
  if (m == u"log")
    type = cmtLog;
  else if (m == u"info")
    type = cmtInfo;
  else if (m == u"warn")
    type = cmtWarn;
  else if (m == u"error")
    type = cmtError;
  if (type) {
    ConsoleLog(p, type, last);
    res = Variant();
    return true;
  }
  if (m == u"assert") {
    const Variant cond = n > 0 ? ArgValue(s, top, n, 0) : Variant(false);
    // Only a real boolean false fails. The number 0 or an empty string passes, while a call
    // without arguments counts as false. The message is logged first, because raising the error
    // leaves the function.
    if (cond.IsBoolean() && !cond.AsBoolean()) {
      const String text = n > 1 ? VarToStr(ArgValue(s, top, n, 1)) : String();
      ConsoleLog(p, cmtError, text);
      p->RaiseScriptError(u"Assertion failed: " + text);
    }
    return true;
  }
  if (m == u"time") {
    // emplace keeps an existing entry, so a second time call with the same label does not restart
    // the clock.
    console->TimeList.emplace(last, THtConsole::GetTicks());
    return true;
  }
  if (m == u"timeend") {
    auto it = console->TimeList.find(last);
    // An unknown label is ignored. A reported timer is removed, so the same label can be started
    // afresh and a second timeEnd logs nothing.
    if (it != console->TimeList.end()) {
      ConsoleLog(p, cmtInfo, last + u": " + IntToStr(THtConsole::GetTicks() - it->second) + u"ms");
      console->TimeList.erase(it);
    }
    return true;
  }
  return false;
}

// --- helpers of simple values: the receiver is the slot below the arguments ----

Variant Receiver(Stack& s, int32_t top, int32_t n) {
  return s[size_t(top - n)]->Value();
}

// Builds the helper classes that allow calls such as s.Trim on plain values. The method bodies are
// stored and run long after this function returns, so their lambdas capture by value; a captured
// reference to a local would dangle. Positions in these methods count from 0, unlike Delete,
// Insert and PosEx, which count from 1.
void AddStringHelper(THtScriptGlobal* g) {
  TScriptClass* cls = g->FClassList.Add(std::make_unique<TScriptClass>(u"string", nullptr));
  // Adds a method with a fixed argument count: minimum and maximum are the same. The ranged helper
  // below takes both separately.
  auto method = [cls](const char16_t* name, int32_t params, uint16_t result, TMagicFunc fn) {
    auto f = std::make_unique<TScriptFunc>(false);
    f->SetName(name);
    f->MagicFunc = std::move(fn);
    f->ParamCount = params;
    f->MinParamCount = params;
    f->ResultType = result;
    f->OwnerClass = cls;
    cls->Methods.Add(std::move(f));
  };
  auto text = [](Stack& s, int32_t top, int32_t n) { return VarToStr(Receiver(s, top, n)); };
  method(u"ToUpper", 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(UnicodeUpper(text(s, top, n)));
         });
  method(u"ToLower", 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(UnicodeLower(text(s, top, n)));
         });
  method(u"Trim", 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(Trim(text(s, top, n)));
         });
  method(u"Length", 0, 3, [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
    r = Variant(int32_t(text(s, top, n).size()));
  });
  method(u"Contains", 1, 11,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(text(s, top, n).find(VarToStr(ArgValue(s, top, n, 0))) != String::npos);
         });
  method(u"StartsWith", 1, 11,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(text(s, top, n).starts_with(VarToStr(ArgValue(s, top, n, 0))));
         });
  method(u"EndsWith", 1, 11,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(text(s, top, n).ends_with(VarToStr(ArgValue(s, top, n, 0))));
         });
  method(u"IndexOf", 1, 3, [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
    // find reports a miss as npos, which is turned into -1 for the script; a match at the very
    // start gives 0.
    const size_t at = text(s, top, n).find(VarToStr(ArgValue(s, top, n, 0)));
    r = Variant(at == String::npos ? int32_t(-1) : int32_t(at));
  });
  method(u"Replace", 2, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(ReplaceStr(text(s, top, n), VarToStr(ArgValue(s, top, n, 0)),
                                  VarToStr(ArgValue(s, top, n, 1))));
         });
  method(u"ToString", 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(text(s, top, n));
         });
  // Methods taking minArgs .. maxArgs arguments.
  auto ranged = [](TScriptClass* c, const char16_t* name, int32_t minArgs, int32_t maxArgs,
                   uint16_t result, TMagicFunc fn) {
    auto f = std::make_unique<TScriptFunc>(false);
    f->SetName(name);
    f->MagicFunc = std::move(fn);
    f->MinParamCount = minArgs;
    f->ParamCount = maxArgs;
    f->ResultType = result;
    f->OwnerClass = c;
    c->Methods.Add(std::move(f));
  };
  auto argc = [](THtScriptParser* p, int32_t n, int32_t lo, int32_t hi, const char16_t* name) {
    if (n < lo || n > hi)
      p->RaiseScriptError(u"Parameter count mismatch for function " + String(name));
  };
  // Substring(Start[, Length]) and Remove(Start[, Count]), positions from 0.
  ranged(cls, u"Substring", 1, 2, dtString,
         [text, argc](THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& r) {
           argc(p, n, 1, 2, u"Substring");
           const String t = text(s, top, n);
           // substr throws when the start lies past the end, so the start is clamped to the size,
           // where the result is empty. Too great a length needs no care, as substr stops at the
           // end: Substring(2, 3) of 'abcdef' is 'cde'.
           const int64_t start =
               std::clamp<int64_t>(ArgValue(s, top, n, 0).AsInt64(), 0, int64_t(t.size()));
           const int64_t len =
               n > 1 ? std::max<int64_t>(ArgValue(s, top, n, 1).AsInt64(), 0) : int64_t(t.size());
           r = Variant(t.substr(size_t(start), size_t(len)));
         });
  ranged(cls, u"Remove", 1, 2, dtString,
         [text, argc](THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& r) {
           argc(p, n, 1, 2, u"Remove");
           String t = text(s, top, n);
           // Follows the same limits as Substring but returns what is left over: Remove(2, 3) of
           // 'abcdef' gives 'abf', and without a count everything from the start position goes.
           const int64_t start =
               std::clamp<int64_t>(ArgValue(s, top, n, 0).AsInt64(), 0, int64_t(t.size()));
           const int64_t len =
               n > 1 ? std::max<int64_t>(ArgValue(s, top, n, 1).AsInt64(), 0) : int64_t(t.size());
           t.erase(size_t(start), size_t(len));
           r = Variant(std::move(t));
         });
  ranged(cls, u"Insert", 2, 2, dtString,
         [text, argc](THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& r) {
           argc(p, n, 2, 2, u"Insert");
           String t = text(s, top, n);
           // Position 0 inserts at the front and any position past the end appends.
           const int64_t at =
               std::clamp<int64_t>(ArgValue(s, top, n, 0).AsInt64(), 0, int64_t(t.size()));
           t.insert(size_t(at), VarToStr(ArgValue(s, top, n, 1)));
           r = Variant(std::move(t));
         });
  // Both directions share one body; left is captured by value because the loop variable is gone
  // when the method runs.
  for (const bool left : {true, false})
    ranged(cls, left ? u"PadLeft" : u"PadRight", 1, 2, dtString,
           [text, argc, left](THtScriptParser* p, Stack& s, int32_t top, int32_t n, Variant& r) {
             argc(p, n, 1, 2, left ? u"PadLeft" : u"PadRight");
             String t = text(s, top, n);
             // The width is capped at 16777216 characters, which bounds the memory one call can
             // ask for.
             const int64_t width = std::min<int64_t>(ArgValue(s, top, n, 0).AsInt64(), 1 << 24);
             const String pad = n > 1 ? VarToStr(ArgValue(s, top, n, 1)) : String(u" ");
             // Only the first character of the pad text is used, and an empty one means a blank.
             // PadLeft(3, '0') turns '7' into '007'; a text already that wide is returned
             // unchanged.
             const Char c = pad.empty() ? u' ' : pad[0];
             if (width > int64_t(t.size()))
               t.insert(left ? t.begin() : t.end(), size_t(width - int64_t(t.size())), c);
             r = Variant(std::move(t));
           });
  ranged(cls, u"LastIndexOf", 1, 1, 3,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           const size_t at = text(s, top, n).rfind(VarToStr(ArgValue(s, top, n, 0)));
           r = Variant(at == String::npos ? int32_t(-1) : int32_t(at));
         });
  ranged(cls, u"Split", 1, 1, 0x2000,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           const String t = text(s, top, n);
           const Variant sep = ArgValue(s, top, n, 0);
           // Each character of the separator splits on its own: 'ab' splits at every a and every
           // b, not at the pair. An array of separators is joined into one such set.
           String chars;
           if (sep.IsArray())
             for (const Variant& v : sep.ArrayItems()) chars += VarToStr(v);
           else
             chars = VarToStr(sep);
           std::vector<Variant> parts;
           size_t start = 0;
           // The loop runs one step past the text so that the last part is also stored; the end
           // test comes first and keeps t[i] within bounds. 'a,,b' gives 'a', '' and 'b', and an
           // empty text gives one empty part.
           for (size_t i = 0; i <= t.size(); ++i)
             if (i == t.size() || chars.find(t[i]) != String::npos) {
               parts.emplace_back(t.substr(start, i - start));
               start = i + 1;
             }
           r = Variant::Array(std::move(parts));
         });
  ranged(cls, u"IsEmpty", 0, 0, 11,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(text(s, top, n).empty());
         });
  ranged(cls, u"TrimLeft", 0, 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(TrimLeft(text(s, top, n)));
         });
  ranged(cls, u"TrimRight", 0, 0, dtString,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(TrimRight(text(s, top, n)));
         });
  ranged(cls, u"ToInteger", 0, 0, 3,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           const String t = Trim(text(s, top, n));
           int32_t v = 0;
           // Unlike a plain default, a text that is no integer raises an error, which quotes the
           // trimmed text.
           if (!TryStrToInt(t, v))
             throw EConvertError(u"'" + t + u"' is not a valid integer value");
           r = Variant(v);
         });
  ranged(cls, u"ToDouble", 0, 0, 5,
         [text](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
           r = Variant(StrToFloat(Trim(text(s, top, n))));
         });
  // One helper class for each numeric type name. All three get ToString, but ToHexString is added
  // for integer alone.
  for (const char16_t* number : {u"integer", u"single", u"double"}) {
    TScriptClass* ncls = g->FClassList.Add(std::make_unique<TScriptClass>(number, nullptr));
    ranged(ncls, u"ToString", 0, 0, dtString,
           [](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
             r = Variant(VarToStr(Receiver(s, top, n)));
           });
    if (number == std::u16string_view(u"integer"))
      ranged(ncls, u"ToHexString", 0, 1, dtString,
             [](THtScriptParser*, Stack& s, int32_t top, int32_t n, Variant& r) {
               uint64_t v = uint64_t(Receiver(s, top, n).AsInt64());
               // A negative value that is not 64-bit would otherwise show sixteen digits after the
               // sign extension. The mask makes -1 come out as FFFFFFFF.
               if (Receiver(s, top, n).VarType() != varInt64) v &= 0xFFFFFFFFu;
               const int64_t digits =
                   n > 0 ? std::clamp<int64_t>(ArgValue(s, top, n, 0).AsInt64(), 0, 32) : 0;
               String hex;
               // The loop body runs at least once, so zero gives 0 and not an empty text. Zeros
               // are then put in front up to the requested digits, at most 32: 255 with 4 digits
               // is 00FF.
               do {
                 hex.insert(hex.begin(), Char(u"0123456789ABCDEF"[v & 15]));
                 v >>= 4;
               } while (v);
               while (int64_t(hex.size()) < digits) hex.insert(hex.begin(), u'0');
               r = Variant(std::move(hex));
             });
  }
}

// --- dates ---------------------------------------------------------------------

TDateTime IncMonthFn(TDateTime d, int32_t months) {
  int32_t y, m, day;
  DecodeDate(d, y, m, day);
  // Counts in months from year 0, which carries over year ends by itself. For January 2024 plus 1
  // the total is 24289; division by 12 gives 2024 and the remainder 1 means February.
  int64_t total = int64_t(y) * 12 + (m - 1) + months;
  y = int32_t(total / 12);
  m = int32_t(total % 12) + 1;
  // The day is cut to the length of the target month, so 31 January 2024 plus one month is 29
  // February.
  day = std::min(day, DaysInAMonth(y, m));
  // The fraction of a day is the time, which EncodeDate does not return, so it is saved and added
  // back.
  const double frac = d - std::trunc(d);
  return EncodeDate(y, m, day) + frac;
}

double RoundToDigit(double v, int32_t digit, bool halfEven) {
  // digit is a power of ten, so -2 means two decimals: 1.236 becomes 123.6, then 124, then 1.24. A
  // positive digit rounds before the decimal point.
  const double factor = std::pow(10.0, -digit);
  const double scaled = v * factor;
  // The two modes differ only on exact halves. With digit 2 the value 1250 scales to 12.5, which
  // gives 1200 half to even and 1300 half away from zero. nearbyint follows the current rounding
  // mode, which is half to even by default.
  const double r = halfEven ? std::nearbyint(scaled) : double(RoundHalfAway(scaled));
  return r / factor;
}

// --- files: only for trusted programs ----------------------------------------

std::string Path(const String& s) {
  return StringToUtf8(s);
}

}  // namespace

// Defined with the library it fills, so that the program does not depend on it.
void THtScriptGlobal::RegisterAll() {
  ProcList.SetCapacity(1023);
  FClassList.SetCapacity(63);
  RegisterCoreLibrary(this);
}

// Routines registered with a count of -1 take a varying number of arguments and must cope with the
// count themselves. Strings and classes have to be registered before methods are added to them, as
// the returned class pointer is needed for that.
void RegisterCoreLibrary(THtScriptGlobal* g) {
  // Core: array literals, constants, classes.
  g->RegisterMagic(u"_createarray", -1, 0x2000, CreateArray);
  g->RegisterMagic(u"MakeArray", -1, 0x2000, CreateArray,
                   u"function MakeArray(item1, ..itemN): array");
  g->fConstList.AddConst(u"nil", ObjecttoVariant(ReflectObject{}));
  g->fConstList.AddConst(u"Null", Variant::Null());
  g->fConstList.AddConst(u"MaxInt", Variant(int32_t(2147483647)));
  g->fConstList.AddConst(u"MaxWord", Variant(uint16_t(65535)));
  g->fConstList.AddConst(u"Pi", Variant(3.141592653589793));
  g->fConstList.AddConst(u"sLineBreak", Variant(String(u"\r\n")));
  g->RegisterHostClass(Reflect::ClassOf<TScriptException>(), u"Exception");
  g->RegisterHostClass(Reflect::ClassOf<TScriptCustomException>(), u"ECustomException");
  TScriptClass* console = g->RegisterHostClass(Reflect::ClassOf<THtConsole>(), u"THtConsole");
  // Every method call on a console goes to one handler that gets the method's name as text, so no
  // single methods are registered for the class.
  console->GenericHandler = ConsoleHandler;
  g->SetObj(u"console", g->CreateObject(Reflect::ClassOf<THtConsole>()->Create()));
  TScriptClass* strings = g->RegisterHostClass(Reflect::ClassOf<TScriptStrings>(), u"TStrings");
  // Gives the for-in loop over a string list its enumerator. It holds a plain pointer, so the list
  // has to outlive the loop.
  strings->EnumeratorClass = [](const ReflectObject& obj) -> std::unique_ptr<THtScriptEnumerator> {
    struct Enumerator : THtScriptEnumerator {
      TScriptStrings* list;
      int32_t index = -1;
      // The index starts at -1, so Next must be called before the first GetCurrent. The count is
      // asked for at each step, so lines added during the loop are visited too.
      bool Next() override { return ++index < list->Count(); }
      void GetCurrent(Variant& v) override { v = Variant(list->Get(index)); }
    };
    auto e = std::make_unique<Enumerator>();
    e->list = obj.As<TScriptStrings>();
    if (!e->list) throw EHtScriptException("Invalid class typecast");
    return e;
  };
  RegisterClass<TScriptStrings>(*g, u"Create()", [] { return new TScriptStrings(); });
  g->RegisterHostClass(Reflect::ClassOf<TScriptStringList>(), u"TStringList");
  RegisterClass<TScriptStringList>(*g, u"Create()", [] { return new TScriptStringList(); });
  // NeedsTrust is set right on the function that RegisterMethod returns, so the marking cannot be
  // separated from the registration. SaveToFile below does the same.
  RegisterMethod<TScriptStrings>(*g, strings, u"LoadFromFile(FileName: string)",
                                 [](TScriptStrings& l, String f) { l.SetText(LoadFileToStr(f)); })
      ->NeedsTrust = true;
  RegisterMethod<TScriptStrings>(
      *g, strings, u"SaveToFile(FileName: string)",
      [](TScriptStrings& l, String f) { SaveBytesAtomically(f, StringToUtf8(l.Text())); })
      ->NeedsTrust = true;
  AddStringHelper(g);
  RegisterNodeClasses(g);
  RegisterContainerClasses(g);
  RegisterFileClasses(g);
  RegisterAsyncFunctions(g);
  RegisterProgramClass(g);

  // Magic routines.
  g->RegisterMagic(u"High", 1, 3, High, u"function High(Value): integer");
  g->RegisterMagic(u"Length", 1, 3, Length, u"function Length(Variable: array or string): integer");
  g->RegisterMagic(u"Iif", 3, 12, Iif,
                   u"function Iif(Condition: boolean; ValueYes, ValueNo): variant");
  g->RegisterMagic(u"IfThen", 3, 12, Iif,
                   u"function IfThen(Condition: boolean; ValueYes, ValueNo): variant");
  g->RegisterMagic(u"Decode", -1, 12, Decode,
                   u"function Decode(Value1, Result1, [ValueN, ResultN,] [Result]): variant");
  g->RegisterMagic(u"Delete", 3, 0, DeleteProc,
                   u"procedure Delete(var s: string; Start, Count: integer)");
  g->RegisterMagic(u"Insert", 3, 0, InsertProc,
                   u"procedure Insert(Source: string; var Dest: string; Index: integer)");
  g->RegisterMagic(
      u"Inc", -1, 3,
      [](THtScriptParser* p, Stack& s, int32_t t, int32_t n, Variant& r) {
        IncDec(p, s, t, n, r, true);
      },
      u"function Inc(var X): integer");
  g->RegisterMagic(
      u"Dec", -1, 3,
      [](THtScriptParser* p, Stack& s, int32_t t, int32_t n, Variant& r) {
        IncDec(p, s, t, n, r, false);
      },
      u"function Dec(var X): integer");
  g->RegisterMagic(u"Assigned", 1, 11, Assigned, u"function Assigned(X): boolean");
  g->RegisterMagic(
      u"InRange", 3, 11,
      [](THtScriptParser*, Stack& s, int32_t t, int32_t n, Variant& r) {
        // Both bounds belong to the range: InRange(5, 1, 5) is true.
        const Variant v = ArgValue(s, t, n, 0);
        r = Variant(VarGreaterEqual(v, ArgValue(s, t, n, 1)) &&
                    VarLessEqual(v, ArgValue(s, t, n, 2)));
      },
      u"function InRange(Value, MinMax: integer): boolean");
  g->RegisterMagic(
      u"Max", 2, 12,
      [](THtScriptParser* p, Stack& s, int32_t t, int32_t n, Variant& r) {
        MaxMin(p, s, t, n, r, true);
      },
      u"function Max(A, B: variant): variant");
  g->RegisterMagic(
      u"Min", 2, 12,
      [](THtScriptParser* p, Stack& s, int32_t t, int32_t n, Variant& r) {
        MaxMin(p, s, t, n, r, false);
      },
      u"function Min(A, B: variant): variant");
  g->RegisterMagic(u"StrIn", -1, 258, StrIn,
                   u"function StrIn(s: string; a1, .. aN: string): boolean");
  g->RegisterMagic(u"Format", 2, 258, FormatFn,
                   u"function Format(AFormat: string; Values: array of variant]): string");
  g->RegisterMagic(u"ExceptionMessage", 0, dtString, ExceptionMessage,
                   u"function ExceptionMessage: string");
  g->RegisterMagic(u"Eval", 1, 12, Eval, u"function Eval(Expression: string): variant");
  g->RegisterMagic(u"SetLength", 2, 0, SetLengthProc,
                   u"procedure SetLength(a: array or string; NewLength: integer)");
  g->RegisterMagic(u"FreeAndNil", 1, 0, FreeAndNil, u"procedure FreeAndNil(var X: TObject)");
  g->RegisterMagic(u"ReleaseObject", -1, 0, ReleaseObject,
                   u"function ReleaseObject(Object: TObject)");
  g->RegisterMagic(u"ObjecttoXML", -1, 22, ObjectToXmlFn,
                   u"function ObjecttoXML(O: TObject; ClassProp: boolean = false; Node: THtXMLNode "
                   u"= nil; UpperCaseName: boolean = true): THtXMLNode");
  g->RegisterMagic(u"jquery", -1, 22, JQuery,
                   u"function JQuery([Node: THtmlNode,] Query: string): THtNodeList")
      ->MinParamCount = 0;

  // System.
  RegisterFunc(*g, u"Abs(X: double): double", [](double x) { return std::fabs(x); });
  RegisterFunc(*g, u"ArcTan(X: Extended): Extended", [](double x) { return std::atan(x); });
  RegisterFunc(*g, u"Cos(X: Extended): Extended", [](double x) { return std::cos(x); });
  RegisterFunc(*g, u"Exp(X: Extended): Extended", [](double x) { return std::exp(x); });
  // trunc cuts towards zero, so the fraction keeps the sign of the number: -2.5 gives -0.5.
  RegisterFunc(*g, u"Frac(X: Extended): Extended", [](double x) { return x - std::trunc(x); });
  RegisterFunc(*g, u"Ln(X: Extended): Extended", [](double x) { return std::log(x); });
  RegisterFunc(*g, u"Sqrt(X: Extended): Extended", [](double x) { return std::sqrt(x); });
  RegisterFunc(*g, u"Sin(X: Extended): Extended", [](double x) { return std::sin(x); });
  RegisterFunc(*g, u"char(c: integer): char", [](int32_t c) { return String(1, Char(c)); });
  RegisterFunc(*g, u"Copy(s: string; Index: integer; Count: integer = 2147483647): string",
               [](String s, int32_t i, int32_t c) { return Copy(s, i, c); });
  // Empty and Null are taken as 0 before any conversion is tried; the TDateTime and double casts
  // below follow the same rule.
  RegisterFunc(*g, u"Integer(v: variant): Integer",
               [](Variant v) { return v.IsEmptyOrNull() ? int32_t(0) : v.AsInteger(); });
  RegisterFunc(*g, u"Odd(X: integer): boolean", [](int32_t x) { return (x & 1) != 0; });
  // The parameter is taken as a variant so that a number passes through as it is. An empty string
  // gives 0, because reading its first character would have no meaning.
  RegisterFunc(*g, u"Ord(c: char): integer", [](Variant c) {
    return c.IsString() ? int32_t(c.StringRef().empty() ? 0 : c.StringRef()[0]) : c.AsInteger();
  });
  // Counting in unsigned makes the lowest integer wrap to the highest one, where signed overflow
  // would be undefined; Succ wraps the other way.
  RegisterFunc(*g, u"Pred(x: integer): integer",
               [](int32_t x) { return int32_t(uint32_t(x) - 1u); });
  RegisterFunc(*g, u"Succ(x: integer): integer",
               [](int32_t x) { return int32_t(uint32_t(x) + 1u); });
  // Exchanges the two lowest bytes and keeps the upper half: hexadecimal 12345678 becomes
  // 12347856.
  RegisterFunc(*g, u"Swap(x: integer): integer", [](int32_t x) {
    return int32_t((uint32_t(x) & 0xFFFF0000u) | ((uint32_t(x) & 0xFF) << 8) |
                   ((uint32_t(x) >> 8) & 0xFF));
  });
  RegisterFunc(*g, u"Pos(const Substr, Str: string): integer",
               [](String sub, String s) { return Pos(sub, s); });
  // Offsets count from 1. A smaller one gives 0, the same answer as for text that is not found,
  // and Pos is not called.
  RegisterFunc(
      *g, u"PosEx(const Substr, Str: string; Offset: integer): integer",
      [](String sub, String s, int32_t off) { return off < 1 ? int32_t(0) : Pos(sub, s, off); });
  RegisterFunc(*g, u"Random(ARange: integer): integer", [](int32_t range) {
    // Each thread has its own generator, seeded at its first use there, so scripts running in
    // parallel need no lock.
    static thread_local std::mt19937 rng{std::random_device{}()};
    // The result lies between 0 and range - 1. A range of 0 or less gives 0, which also avoids a
    // division by zero in the remainder.
    return range <= 0 ? int32_t(0) : int32_t(rng() % uint32_t(range));
  });
  // Does nothing, because the generator in Random seeds itself; scripts that call it still run.
  RegisterFunc(*g, u"Randomize()", [] {});
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  RegisterFunc(*g, u"Round(X: double): integer", [](double x) {
    return RoundHalfEven(x);
  })->ResultType = 20;
  // The signature text says integer while the lambda returns a 64-bit value, so ResultType is
  // replaced after registration. Round above is treated alike.
  RegisterFunc(*g, u"Trunc(X: double): integer", [](double x) {
    return int64_t(std::trunc(x));
  })->ResultType = 20;
  RegisterFunc(*g, u"Sqr(X: double): double", [](double x) { return x * x; });
  RegisterFunc(*g, u"string(v: variant): string", [](Variant v) { return VarToStr(v); });
  RegisterFunc(*g, u"TDateTime(v: variant): TDateTime",
               [](Variant v) { return v.IsEmptyOrNull() ? 0.0 : v.AsDouble(); });
  RegisterFunc(*g, u"double(v: variant): double",
               [](Variant v) { return v.IsEmptyOrNull() ? 0.0 : v.AsDouble(); });
  RegisterFunc(*g, u"Sleep(x: integer)", [](int32_t ms) {
    // A negative time counts as 0 and one call waits for at most a minute.
    SleepWithinRun(std::clamp(ms, 0, 60000));
  })->NeedsTrust = true;

  // SysUtils.
  RegisterFunc(*g, u"AnsiLowerCase(s: string): string", [](String s) { return UnicodeLower(s); });
  RegisterFunc(*g, u"AnsiUpperCase(s: string): string", [](String s) { return UnicodeUpper(s); });
  RegisterFunc(*g, u"LowerCase(s: string): string", [](String s) { return AsciiLower(s); });
  RegisterFunc(*g, u"UpperCase(s: string): string", [](String s) { return AsciiUpper(s); });
  RegisterFunc(*g, u"CompareText(s1, s2: string): integer",
               [](String a, String b) { return int32_t(CompareTextAscii(a, b)); });
  RegisterFunc(*g, u"SameText(s1, s2: string): boolean",
               [](String a, String b) { return SameTextAscii(a, b); });
  RegisterFunc(*g, u"SameStr(s1, s2: string): boolean", [](String a, String b) { return a == b; });
  RegisterFunc(*g, u"Trim(s: string): string", [](String s) { return Trim(s); });
  RegisterFunc(*g, u"TrimLeft(s: string): string", [](String s) { return TrimLeft(s); });
  RegisterFunc(*g, u"TrimRight(s: string): string", [](String s) { return TrimRight(s); });
  RegisterFunc(*g, u"QuotedStr(s: string): string",
               [](String s) { return u"'" + ReplaceStr(s, u"'", u"''") + u"'"; });
  RegisterFunc(*g, u"IntToStr(n: int64): string", [](int64_t n) { return IntToStr(n); });
  RegisterFunc(*g, u"IntToStr64(n: int64): string", [](int64_t n) { return IntToStr(n); });
  RegisterFunc(*g, u"IntToHex(Value: Integer; Digits: Integer): string",
               [](int64_t v, int32_t digits) {
                 String hex;
                 uint64_t u = uint64_t(v);
                 // A value that fits in 32 bits, signed or unsigned, is shown as 32 bits, so -1
                 // gives FFFFFFFF. Anything outside that range keeps all 64 bits.
                 if (v >= INT32_MIN && v <= int64_t(UINT32_MAX)) u &= 0xFFFFFFFFu;
                 // At least one digit is written, so 0 is not empty. Leading zeros follow up to
                 // the requested number, at most 32: 10 with 4 digits gives 000A.
                 do {
                   hex.insert(hex.begin(), Char(u"0123456789ABCDEF"[u & 15]));
                   u >>= 4;
                 } while (u);
                 while (int32_t(hex.size()) < std::min(digits, 32)) hex.insert(hex.begin(), u'0');
                 return hex;
               });
  RegisterFunc(*g, u"StrToInt(s: string): integer", [](String s) {
    int32_t v = 0;
    // Blanks around the number are accepted, but the error quotes the text as it was passed in.
    if (!TryStrToInt(Trim(s), v)) throw EConvertError(u"'" + s + u"' is not a valid integer value");
    return v;
  });
  // Never fails on bad text: whatever StrToInt would refuse gives the default.
  RegisterFunc(*g, u"StrToIntDef(S: string; Default: Integer): Integer", [](String s, int32_t d) {
    int32_t v = 0;
    return TryStrToInt(Trim(s), v) ? v : d;
  });
  RegisterFunc(*g, u"StrToFloat(S: string): Extended", [](String s) { return StrToFloat(s); });
  RegisterFunc(*g, u"StrToFloatDef(S: string; Default: Extended): Extended",
               [](String s, double d) {
                 double v = 0;
                 return TryStrToFloat(s, v) ? v : d;
               });
  RegisterFunc(*g, u"FloatToStr(Value: extended): string", [](double v) { return FloatToStr(v); });
  RegisterFunc(*g, u"FormatFloat(Format: string; Value: extended): string",
               [](String f, double v) { return FormatFloat(f, v); });
  RegisterFunc(*g, u"FormatDateTime(Format: string; Value: TDateTime): string",
               [](String f, double v) { return FormatDateTime(f, v); });
  RegisterFunc(*g, u"DateToStr(DateTime: TDateTime): string",
               [](double v) { return DateToStr(v); });
  RegisterFunc(*g, u"TimetoStr(t: TDateTime): string", [](double v) { return TimeToStr(v); });
  RegisterFunc(*g, u"StrToDate(s: string): TDateTime", [](String s) { return StrToDate(s); });
  RegisterFunc(*g, u"StrToDateTime(s: string): TDateTime",
               [](String s) { return StrToDateTime(s); });
  RegisterFunc(*g, u"EncodeDate(Year, Month, Day: integer): TDateTime",
               [](int32_t y, int32_t m, int32_t d) { return EncodeDate(y, m, d); });
  RegisterFunc(*g, u"EncodeTime(Hour, Min, Sec, s100: integer): TDateTime",
               [](int32_t h, int32_t m, int32_t s, int32_t ms) { return EncodeTime(h, m, s, ms); });
  RegisterFunc(*g, u"Now(): TDateTime", [] { return Now(); });
  RegisterFunc(*g, u"Date(): TDateTime", [] { return Date(); });
  RegisterFunc(*g, u"DayOfWeek(Date: TDateTime): integer", [](double d) { return DayOfWeek(d); });
  RegisterFunc(*g, u"IncMonth(Date: TDateTime; NumberOfMonths: Integer): TDateTime", IncMonthFn);
  RegisterFunc(*g, u"ReplaceStr(S, OldPattern, NewPattern: string): string",
               [](String s, String o, String n) { return ReplaceStr(s, o, n); });
  RegisterFunc(*g, u"StringReplace(S, OldPattern, NewPattern: string): string",
               [](String s, String o, String n) { return ReplaceStr(s, o, n); });
  RegisterFunc(*g, u"ExtractFileName(FileName: string): string", [](String s) {
    // Both kinds of slash count as separators. Name and path fit together without loss: 'a/b.txt'
    // gives 'b.txt' here and 'a/' from ExtractFilePath, which keeps the separator.
    const size_t at = s.find_last_of(u"/\\");
    return at == String::npos ? s : s.substr(at + 1);
  });
  RegisterFunc(*g, u"ExtractFilePath(FileName: string): string", [](String s) {
    const size_t at = s.find_last_of(u"/\\");
    return at == String::npos ? String() : s.substr(0, at + 1);
  });
  RegisterFunc(*g, u"ExtractFileExt(FileName: string): string", [](String s) {
    // Searching for a dot or a separator at once finds whichever comes last. In 'a.b/c' that is
    // the slash, so the dot in the folder name is not mistaken for an extension. The result
    // includes the dot.
    const size_t dot = s.find_last_of(u"./\\");
    return dot == String::npos || s[dot] != u'.' ? String() : s.substr(dot);
  });
  RegisterFunc(*g, u"ChangeFileExt(FileName, Extension: string): string", [](String s, String e) {
    const size_t dot = s.find_last_of(u"./\\");
    // The new extension is added as given and has to bring its own dot: 'a.txt' with '.bak' gives
    // 'a.bak'. A name without an extension just gets it appended.
    return (dot == String::npos || s[dot] != u'.' ? s : s.substr(0, dot)) + e;
  });

  // Files and folders: trusted programs only.
  auto trusted = [](TScriptFunc* f) { f->NeedsTrust = true; };
  trusted(RegisterFunc(*g, u"FileExists(FileName: string): boolean",
                       [](String f) { return std::filesystem::is_regular_file(Path(f)); }));
  trusted(RegisterFunc(*g, u"DirectoryExists(Path: string): boolean",
                       [](String f) { return std::filesystem::is_directory(Path(f)); }));
  trusted(RegisterFunc(*g, u"DeleteFile(FileName: string): boolean", [](String f) {
    // With an error code the call does not throw; the script sees false both for a missing file
    // and for a failed removal.
    std::error_code ec;
    return std::filesystem::remove(Path(f), ec);
  }));
  trusted(
      RegisterFunc(*g, u"RenameFile(OldName, NewName: string): Boolean", [](String a, String b) {
        std::error_code ec;
        std::filesystem::rename(Path(a), Path(b), ec);
        return !ec;
      }));
  trusted(RegisterFunc(*g, u"ForceDirectories(Dir: string)", [](String d) {
    std::error_code ec;
    std::filesystem::create_directories(Path(d), ec);
  }));
  trusted(RegisterFunc(*g, u"LoadFileToStr(FileName: string): string", [](String f) {
    // Binary mode keeps line ends as they are in the file. The whole content is read first and
    // decoded as UTF-8 afterwards, so no character is split between two reads.
    std::ifstream in(Path(f), std::ios::binary);
    if (!in) throw EFOpenError(u"Cannot open file \"" + f + u"\"");
    std::ostringstream ss;
    ss << in.rdbuf();
    return Utf8ToString(ss.str());
  }));
  // Math.
  RegisterFunc(*g, u"Ceil(X: double): integer", [](double x) { return int32_t(std::ceil(x)); });
  RegisterFunc(*g, u"Floor(X: double): integer", [](double x) { return int32_t(std::floor(x)); });
  RegisterFunc(*g, u"Power(Base, Exponent: Extended): Extended",
               [](double b, double e) { return std::pow(b, e); });
  RegisterFunc(*g, u"Sign(AValue: double): integer", [](double v) {
    return int32_t(v > 0 ? 1 : v < 0 ? -1 : 0);
  });
  RegisterFunc(*g, u"RoundTo(const AValue: Extended; const ADigit: integer = -2): extended",
               [](double v, int32_t d) { return RoundToDigit(v, d, true); });
  RegisterFunc(*g, u"SimpleRoundTo(const AValue: Extended; const ADigit: integer = -2): extended",
               [](double v, int32_t d) { return RoundToDigit(v, d, false); });

  // DateUtils.
  auto part = [](double d, int which) {
    int32_t y, m, day, h, mi, s, ms;
    DecodeDateTime(d, y, m, day, h, mi, s, ms);
    const int32_t parts[] = {y, m, day, h, mi, s, ms};
    return int32_t(parts[which]);
  };
  RegisterFunc(*g, u"YearOf(AValue: TDateTime): Word", [part](double d) { return part(d, 0); });
  RegisterFunc(*g, u"MonthOf(AValue: TDateTime): Word", [part](double d) { return part(d, 1); });
  RegisterFunc(*g, u"DayOf(AValue: TDateTime): Word", [part](double d) { return part(d, 2); });
  RegisterFunc(*g, u"HourOf(AValue: TDateTime): Word", [part](double d) { return part(d, 3); });
  RegisterFunc(*g, u"MinuteOf(AValue: TDateTime): Word", [part](double d) { return part(d, 4); });
  RegisterFunc(*g, u"SecondOf(AValue: TDateTime): Word", [part](double d) { return part(d, 5); });
  RegisterFunc(*g, u"DaysInAMonth(AYear, AMonth: Word): Word",
               [](int32_t y, int32_t m) { return DaysInAMonth(y, m); });
  // Year and month are both taken from the date, so February follows the leap year.
  RegisterFunc(*g, u"DaysInMonth(AValue: TDateTime): Word",
               [part](double d) { return DaysInAMonth(part(d, 0), part(d, 1)); });
  RegisterFunc(*g, u"DaysInAYear(AYear: Word): Word",
               [](int32_t y) { return IsLeapYear(y) ? 366 : 365; });

  // HTML helpers.
  RegisterFunc(*g, u"StartsWith(s, start: string): boolean",
               [](String s, String p) { return !p.empty() && s.starts_with(p); });
  // An empty ending matches any text here, whereas StartsWith above answers false for an empty
  // start.
  RegisterFunc(*g, u"EndsWith(s, start: string): boolean",
               [](String s, String p) { return s.ends_with(p); });
  RegisterFunc(*g, u"MonthNameEn(Month: integer): string", [](int32_t m) {
    static const char16_t* names[] = {u"January",   u"February", u"March",    u"April",
                                      u"May",       u"June",     u"July",     u"August",
                                      u"September", u"October",  u"November", u"December"};
    // Months count from 1, so the index is one less; a number outside 1 to 12 gives an empty
    // string.
    return m >= 1 && m <= 12 ? String(names[m - 1]) : String();
  });
  RegisterFunc(*g, u"DayNameEn(Month: integer): string", [](int32_t d) {
    // Day 1 is Mon and day 7 is Sun; any other number gives an empty string.
    static const char16_t* names[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
    return d >= 1 && d <= 7 ? String(names[d - 1]) : String();
  });
  RegisterFunc(*g, u"CalcStrCrc32(s: string): cardinal", [](String s) { return CalcStrCrc32(s); });
  RegisterFunc(*g, u"iStrToFloat(s: string): double", [](String s) { return iStrToFloat(s); });
  RegisterMoreFunctions(g);
}

}  // namespace ht
