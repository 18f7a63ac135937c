/*
 * Stores what scripts can name (functions, properties, classes and constants) and answers the
 * lookups by name, argument types or host class. Names are lowercased on the way in and again on
 * lookup, which makes matching ignore case. Functions and properties sit in one bucket per name,
 * in order of registration, and the first suitable entry wins. The lists own their entries and
 * hand out plain pointers, which are good only while the entry stays in its list. A script class
 * searches its own lists first, then its parents, and for some questions the reflected host class;
 * IsTypeAssignable decides which overload fits the arguments.
 */
#include "script/script_registry.h"

#include <dlfcn.h>

#include <algorithm>

#include "script/script_statements.h"
#include "script/script_values.h"

namespace ht {

TScriptFunc::TScriptFunc(bool isExternal) : IsExternal(isExternal) {}
// A function without a native library has a null DllInstance and closes nothing. For the others,
// an address taken from the library must not be called once the function is gone, as this may
// unload it.
TScriptFunc::~TScriptFunc() {
  ScriptObjects::Forget(this);
  if (DllInstance) dlclose(DllInstance);
}

// Keeps the given spelling for display and a lowercase copy as the lookup key. THtProcList::Add
// copies that key into its bucket, so the name has to be set before the function is added; a later
// rename would leave it filed under the old name.
void TScriptFunc::SetName(StringView name) {
  fName = String(name);
  FunName = ScriptLower(name);
}

// ---------------------------------------------------------------------------

namespace {

// For a class-level lookup, hides functions bound to an instance. Constructors and functions with
// an OwnerClass stay visible even then.
bool SkippedByStatic(const TScriptFunc* f, bool staticOnly) {
  return staticOnly && !f->IsConstructor && !f->OwnerClass && f->BoundToInstance;
}

}  // namespace

TScriptFunc* THtProcList::Add(std::unique_ptr<TScriptFunc> func) {
  TScriptFunc* raw = func.get();
  Bucket* b = nullptr;
  // A known name is no error: the function joins the bucket as a further overload, behind those
  // already there.
  if (!table_.TryGetValue(func->FunName, b)) {
    auto nb = std::make_unique<Bucket>();
    nb->Key = func->FunName;
    b = table_.Add(std::move(nb));
  }
  for (const auto& f : b->Items)
    if (f.get() == raw) return raw;
  b->Items.push_back(std::move(func));
  return raw;
}

// Ignores argument types: of several overloads it gives the one registered first that staticOnly
// does not hide.
TScriptFunc* THtProcList::FindProc(StringView name, bool staticOnly) const {
  Bucket* b = nullptr;
  if (!table_.TryGetValue(ScriptLower(name), b)) return nullptr;
  for (const auto& f : b->Items)
    if (!SkippedByStatic(f.get(), staticOnly)) return f.get();
  return nullptr;
}

// Takes the first overload that fits, without ranking them, so the order of registration decides
// between two that both accept the arguments. lastArg is an index, -1 for a call without
// arguments.
TScriptFunc* THtProcList::FindOverload(StringView name, std::span<const int32_t> argTypes,
                                       int32_t lastArg, bool staticOnly) const {
  Bucket* b = nullptr;
  if (!table_.TryGetValue(ScriptLower(name), b)) return nullptr;
  const int32_t count = lastArg + 1;
  for (const auto& fp : b->Items) {
    const TScriptFunc* f = fp.get();
    if (SkippedByStatic(f, staticOnly)) continue;
    // With lastArg 1 the count is 2, which suits a function with MinParamCount 1 and ParamCount 3.
    // A negative ParamCount takes any number of arguments, and the loop below then checks no types
    // either.
    if (f->ParamCount >= 0 && (count < f->MinParamCount || count > f->ParamCount)) continue;
    bool fits = true;
    // Arguments beyond the end of argTypes are judged by their count alone.
    for (int32_t i = 0; i < count && i < int32_t(argTypes.size()) && f->ParamCount >= 0; ++i) {
      const int32_t at = argTypes[size_t(i)];
      // Type 0, on the argument or the parameter, rules nothing out.
      if (at == 0) continue;
      const TFuncParam& p = f->Params[size_t(i)];
      // No classes are passed, so an object argument fits an object parameter whatever their
      // classes are.
      if (p.ParamType != 0 && !IsTypeAssignable(p.ParamType, at, nullptr, nullptr)) {
        fits = false;
        break;
      }
    }
    if (fits) return fp.get();
  }
  return nullptr;
}

std::vector<TScriptFunc*> THtProcList::Overloads(StringView name) const {
  std::vector<TScriptFunc*> r;
  Bucket* b = nullptr;
  if (table_.TryGetValue(ScriptLower(name), b))
    for (const auto& f : b->Items) r.push_back(f.get());
  return r;
}

// Takes out the whole bucket and with it every overload, so pointers from earlier lookups of this
// name must not be used afterwards.
bool THtProcList::Remove(StringView name) {
  return table_.Extract(ScriptLower(name)) != nullptr;
}

void THtProcList::GetAll(std::vector<TScriptFunc*>& list) const {
  int32_t cursor = 0;
  while (Bucket* b = table_.NextObject(cursor))
    for (const auto& f : b->Items) list.push_back(f.get());
}

// ---------------------------------------------------------------------------

THtClassProperty* THtClassPropertyList::Add(std::unique_ptr<THtClassProperty> prop) {
  THtClassProperty* raw = prop.get();
  // A key set by the caller is kept as it is. Lookups use the lowercase name, so such a key has to
  // be lowercase to be found.
  if (prop->LName.empty()) prop->LName = ScriptLower(prop->Name);
  Bucket* b = nullptr;
  if (!table_.TryGetValue(prop->LName, b)) {
    auto nb = std::make_unique<Bucket>();
    nb->Key = prop->LName;
    b = table_.Add(std::move(nb));
  }
  b->Items.push_back(std::move(prop));
  return raw;
}

// Of several properties with one name only the first registered is found here; the others show up
// in GetAll.
THtClassProperty* THtClassPropertyList::FindProperty(StringView name) const {
  Bucket* b = nullptr;
  if (!table_.TryGetValue(ScriptLower(name), b) || b->Items.empty()) return nullptr;
  return b->Items.front().get();
}

void THtClassPropertyList::GetAll(std::vector<THtClassProperty*>& list) const {
  int32_t cursor = 0;
  while (Bucket* b = table_.NextObject(cursor))
    for (const auto& p : b->Items) list.push_back(p.get());
}

// ---------------------------------------------------------------------------

TScriptClass::~TScriptClass() {
  ScriptObjects::Forget(this);
}

void TScriptClass::SetName(StringView name) {
  name_ = String(name);
  lname_ = ScriptLower(name);
}

// A method of a class hides those of the same name in its parents. Without withParents the loop
// ends after this class.
TScriptFunc* TScriptClass::FindMethod(StringView name, bool withParents) const {
  for (const TScriptClass* c = this; c; c = withParents ? c->Parent : nullptr)
    if (TScriptFunc* f = c->Methods.FindProc(name)) return f;
  return nullptr;
}

THtClassProperty* TScriptClass::FindProperty(StringView name, bool withParents) const {
  for (const TScriptClass* c = this; c; c = withParents ? c->Parent : nullptr)
    if (THtClassProperty* p = c->Properties.FindProperty(name)) return p;
  return nullptr;
}

// Builds a declaration from reflection data. An unnamed parameter is called P plus its position
// from 1, and one without a type reads Variant, giving for example "function Add(var a: Integer;
// P2: Variant): Integer". A constructor shows no result type.
String RttiMethodDeclaration(const ReflectMethod& m) {
  String d = String(m.IsConstructor() ? u"constructor "
                    : m.ReturnType()  ? u"function "
                                      : u"procedure ") +
             m.Name();
  const auto params = m.Params();
  if (!params.empty()) {
    d += u"(";
    for (size_t i = 0; i < params.size(); ++i) {
      if (i) d += u"; ";
      if (params[i].IsVar) d += u"var ";
      d += (params[i].Name.empty() ? u"P" + IntToStr(int64_t(i + 1)) : params[i].Name) + u": " +
           (params[i].Type ? params[i].Type->Name : String(u"Variant"));
    }
    d += u")";
  }
  if (m.ReturnType() && !m.IsConstructor()) d += u": " + m.ReturnType()->Name;
  return d;
}

TScriptFunc* TScriptClass::FindMethod(StringView name, std::span<const int32_t> argTypes,
                                      bool classOnly) const {
  if (TScriptFunc* f =
          Methods.FindOverload(name, argTypes, int32_t(argTypes.size()) - 1, classOnly))
    return f;
  // A method of that name in this class ends the search even when none of its overloads fits;
  // parents are asked only when the name is absent here.
  if (Methods.FindProc(name) || !Parent) return nullptr;
  return Parent->FindMethod(name, argTypes, false);
}

namespace {

// Which index values a default property with this index type answers.
bool IndexTypeAccepts(int32_t indexType, int32_t dataType) {
  auto in = [](int32_t t, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), t) != set.end();
  };
  static const std::initializer_list<int32_t> ints = {2, 3, 16, 17, 18, 19, 20, 21};
  static const std::initializer_list<int32_t> floats = {4, 5, 6, 7, 10};
  static const std::initializer_list<int32_t> texts = {8, 72, 256, 258};
  // The index type picks the group and the value must lie in the same one: index type 3 answers 20
  // but not 8. An index type outside the three groups, such as 12, answers every value.
  if (in(indexType, ints)) return in(dataType, ints);
  if (in(indexType, floats)) return in(dataType, floats);
  if (in(indexType, texts)) return in(dataType, texts);
  return true;
}

}  // namespace

// The first registration stands: a second one with the same name returns the existing property and
// ignores the new type.
THtClassProperty* TScriptClass::RegisterField(StringView name, StringView fieldType) {
  if (THtClassProperty* existing = Properties.FindProperty(name)) return existing;
  auto p = std::make_unique<THtClassProperty>();
  p->Name = String(name);
  p->LName = ScriptLower(name);
  p->ResultType = TypeCodeFromName(ScriptLower(fieldType));
  p->IsField = true;
  p->Declaration =
      u"field " + String(name) + (fieldType.empty() ? String() : u": " + String(fieldType));
  return Properties.Add(std::move(p));
}

// Registered methods are tried first, then the host classes of this class and its parents, so a
// host method that was never registered still counts.
bool TScriptClass::HasMethod(StringView name) const {
  if (FindMethod(name)) return true;
  for (const TScriptClass* c = this; c; c = c->Parent)
    if (c->HostClass() && c->HostClass()->FindMethod(name)) return true;
  return false;
}

// The nearest class with a suitable index type wins. If a class has a default property indexed by
// text and its parent one indexed by integer, type 8 finds the first and type 3 the parent's. Only
// the first index is compared.
THtClassProperty* TScriptClass::FindDefaultProperty(int32_t dataType) const {
  for (const TScriptClass* c = this; c; c = c->Parent) {
    std::vector<THtClassProperty*> props;
    c->Properties.GetAll(props);
    for (THtClassProperty* p : props)
      if (p->IsDefault && p->Indexed() && IndexTypeAccepts(p->IndexTypes[0], dataType)) return p;
  }
  return nullptr;
}

void TScriptClass::GetDeclarations(std::vector<String>& list, bool classMethods,
                                   StringView filter) const {
  const String lfilter = ScriptLower(filter);
  auto passes = [&](const String& name) {
    const String l = ScriptLower(name);
    // Names ending in "__set" are left out whatever the filter. The filter is a prefix, so "ge"
    // lets GetItem through, and an empty one lets all other names through.
    return !l.ends_with(u"__set") && (lfilter.empty() || l.starts_with(lfilter));
  };
  std::vector<TScriptFunc*> methods;
  Methods.GetAll(methods);
  for (TScriptFunc* f : methods)
    if (passes(f->Name()) && (!classMethods || f->ClassPtr || f->IsConstructor || !f->IsMethod))
      list.push_back(f->Declaration.empty() ? f->Name() : f->Declaration);
  // The host class's own methods and properties that no registration covers.
  if (hostClass_)
    for (const ReflectMethod* m : hostClass_->Methods())
      if (passes(m->Name()) && !Methods.FindProc(m->Name()) &&
          (!classMethods || m->IsStatic() || m->IsConstructor()))
        list.push_back(RttiMethodDeclaration(*m));
  // A class-level listing ends here, without properties, fields or the parent's members.
  if (classMethods) return;
  std::vector<THtClassProperty*> props;
  Properties.GetAll(props);
  for (THtClassProperty* p : props)
    if (passes(p->Name)) list.push_back(p->Declaration.empty() ? p->Name : p->Declaration);
  if (hostClass_) {
    for (const ReflectProperty* p : hostClass_->Properties())
      if (passes(p->Name()) && !Properties.FindProperty(p->Name()))
        list.push_back(u"property " + p->Name() + u": " + (p->Type() ? p->Type()->Name : String()));
    for (const ReflectField* f : hostClass_->Fields())
      if (passes(f->Name()) && !Properties.FindProperty(f->Name()))
        list.push_back(u"field " + f->Name() + (f->Type() ? u": " + f->Type()->Name : String()));
  }
  if (Parent) Parent->GetDeclarations(list, false, filter);
}

TScriptClass* THtClassList::Add(std::unique_ptr<TScriptClass> cls) {
  TScriptClass* raw = cls.get();
  // byHost_ holds plain pointers, so entries for an older class of this name must go before the
  // table takes the new one; otherwise FindByClass could return a class that was replaced.
  if (TScriptClass* old = FindClass(raw->LName()))
    std::erase_if(byHost_, [old](const auto& e) { return e.second == old; });
  table_.AddObject(raw->LName(), std::move(cls));
  if (raw->HostClass()) {
    // Keeps one entry per host class, the latest. A class registered earlier for the same host
    // under another name can still be found by name.
    std::erase_if(byHost_, [raw](const auto& e) { return e.first == raw->HostClass(); });
    byHost_.emplace_back(raw->HostClass(), raw);
  }
  return raw;
}

TScriptClass* THtClassList::FindClass(StringView name) const {
  TScriptClass* c = nullptr;
  table_.TryGetValue(ScriptLower(name), c);
  return c;
}

// Matches the exact host class only; ancestors are not considered.
TScriptClass* THtClassList::FindByClass(const ReflectClass* cls) const {
  for (const auto& [host, sc] : byHost_)
    if (host == cls) return sc;
  return nullptr;
}

// Hands ownership to the caller and drops the host entry too, so neither lookup finds the class
// any more. Null when the name is unknown.
std::unique_ptr<TScriptClass> THtClassList::Extract(StringView name) {
  auto c = table_.Extract(ScriptLower(name));
  if (c) std::erase_if(byHost_, [p = c.get()](const auto& e) { return e.second == p; });
  return c;
}

void THtClassList::GetAll(std::vector<TScriptClass*>& list) const {
  int32_t cursor = 0;
  while (TScriptClass* c = table_.NextObject(cursor)) list.push_back(c);
}

// ---------------------------------------------------------------------------

void THtConstList::AddConst(StringView name, const Variant& value) {
  const String key = ScriptLower(name);
  Entry* e = nullptr;
  if (table_.TryGetValue(key, e)) {
    bool same = false;
    // Registering a constant again with an equal value does nothing and keeps the first value. If
    // the comparison itself raises, the values count as different, and the caller gets the
    // "already registered" error instead of the comparison's own.
    try {
      same = Variant::Identical(e->Value, value) || VarEquals(e->Value, value);
    } catch (const Exception&) {
      same = false;
    }
    if (same) return;
    throw EHtScriptException(u"Constant " + String(name) + u" already registered");
  }
  auto ne = std::make_unique<Entry>();
  ne->Key = key;
  ne->Value = value;
  table_.Add(std::move(ne));
}

// value is left untouched when the name is unknown.
bool THtConstList::FindConst(StringView name, Variant& value) const {
  Entry* e = nullptr;
  if (!table_.TryGetValue(ScriptLower(name), e)) return false;
  value = e->Value;
  return true;
}

// ---------------------------------------------------------------------------

// Beside the classes: the class's declaration is the name of an object's type.
String TExVariable::DataTypeAsString() const {
  if (fDataType == dtObject && fDataClass) return fDataClass->Declaration();
  return DataTypeName(fDataType);
}

// Tells whether a value of type src may go into a dest. The sets are not symmetric: dest 12 takes
// everything, while src 12 and 13 are accepted by the integer, float and text types but not by the
// object types 22 and 73.
bool IsTypeAssignable(int32_t dest, int32_t src, const TScriptClass* destClass,
                      const TScriptClass* srcClass) {
  // Two arrays fit each other whatever their element types.
  if (dest & dtArrayFlag) return (src & dtArrayFlag) != 0;
  auto in = [src](std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), src) != codes.end();
  };
  if (IsIntegerType(dest)) return IsIntegerType(src) || src == 12 || src == 13;
  switch (dest) {
    case 4:
    case 5:
    case 6:
    case 10:
      return in({4, 5, 6, 10, 12, 13});
    case 7:
      return in({7, 12, 13});
    case 8:
    case 72:
    case 74:
    case 256:
    case 258:
      return in({8, 12, 13, 72, 74, 256, 258});
    case 11:
      return in({11, 12, 13});
    case 12:
      return true;
    case 22:
    case 73:
      if (!in({0, 3, 22})) return false;
      if (destClass && srcClass) {
        const ReflectClass* d = destClass->HostClass();
        const ReflectClass* s = srcClass->HostClass();
        // The source class must be the destination class or descend from it, so a derived object
        // fits a base variable but not the reverse.
        if (d && s) return s->InheritsFrom(d);
        // Reached when at least one host class is missing, so it is true only when both are: two
        // classes without a host fit each other, and one with a host never fits one without.
        return d == s;
      }
      // With either class unknown the type codes alone decide; this is the path FindOverload
      // takes.
      return true;
    case 36:
      return src == 22;
    default:
      return false;
  }
}

}  // namespace ht
