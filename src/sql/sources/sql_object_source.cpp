/*
 * Reads objects or records as rows and their reflected members as columns. An array source steps
 * an index over elements it can address directly, while a list source pulls items from a forward
 * cursor into FItems and serves earlier rows from that buffer. FindField resolves a name once into
 * path steps and a leaf and stores them as a column; GetFieldValue and GetFunctionValue replay
 * those steps on the current row and turn the result into a Variant. StartList has to run before a
 * list source is read, because it buffers the first item and settles whether the rows are objects
 * or plain values.
 */
#include "sql/sources/sql_object_source.h"

#include "core/values/format.h"
#include "script/script_objects.h"
#include "script/script_values.h"
#include "sql/language/sql_tokenizer.h"

namespace ht {

namespace {

// A null class gives the name TObject, so the error messages below can name a class in any case.
String ClassNameOf(const ReflectClass* C) {
  return C ? C->Name() : String(u"TObject");
}

bool Visible(TMemberVisibility V) {
  return V == TMemberVisibility::mvPublic || V == TMemberVisibility::mvPublished;
}

// Types a column can have (ordinal, text, floating, variant, and dynamic arrays
// read as their text).
bool IsColumnType(const ReflectType* T) {
  if (!T) return false;
  switch (T->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkFloat:
    case TTypeKind::tkInt64:
    case TTypeKind::tkSet:
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
    case TTypeKind::tkVariant:
    case TTypeKind::tkDynArray:
      return true;
    default:
      return false;
  }
}

// Types a path passes through.
bool IsPathType(const ReflectType* T) {
  // FindField continues the lookup in T->Class() without testing it, so a type that has no class
  // description is refused here.
  return T &&
         (T->Kind == TTypeKind::tkClass || T->Kind == TTypeKind::tkInterface ||
          T->Kind == TTypeKind::tkRecord) &&
         T->Class();
}

// T must not be null; FindField calls this only after IsColumnType has accepted the type.
// Characters, sets and dynamic arrays have no case of their own and become ftString, which matches
// the text LeafVariant gives for them.
TFieldType ColumnType(const ReflectType* T) {
  switch (T->Kind) {
    case TTypeKind::tkInteger:
      return ftInteger;
    case TTypeKind::tkInt64:
      return ftLargeint;
    case TTypeKind::tkEnumeration:
      return T->IsBoolean() ? ftBoolean : ftString;
    case TTypeKind::tkFloat:
      // A TDateTime has the kind of a float, so only the type's name tells a date column from a
      // number column.
      return T->Name == u"TDateTime" ? ftDateTime : ftFloat;
    default:
      return ftString;
  }
}

// A method reports may call: an instance method with a result that is neither a
// constructor nor a destructor.
bool IsCallable(const ReflectMethod* M) {
  return M && !M->IsConstructor() && !M->IsStatic() && M->ReturnType() &&
         Visible(M->Visibility()) && !SameTextAscii(M->Name(), u"Free") &&
         !SameTextAscii(M->Name(), u"Destroy");
}

// Has to stay in step with ColumnType: a Boolean keeps its scalar value for an ftBoolean column,
// while the other enumerations give text for an ftString column.
Variant LeafVariant(const ReflectValue& V, TFieldType DataType) {
  if (V.IsEmpty()) return Variant::Null();
  const ReflectType* t = V.Type();
  switch (t->Kind) {
    case TTypeKind::tkEnumeration:
      if (t->IsBoolean()) return V.ScalarValue();
      return Variant(V.AsString());
    case TTypeKind::tkSet:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
    case TTypeKind::tkDynArray:
    case TTypeKind::tkArray:
      return Variant(V.AsString());
    case TTypeKind::tkFloat:
      // Float columns are brought to double. A TDateTime column carries ftDateTime, so it passes
      // this test by and keeps its scalar value, as an empty or null float does.
      if (DataType == ftFloat && !V.ScalarValue().IsEmptyOrNull()) return Variant(V.AsDouble());
      return V.ScalarValue();
    case TTypeKind::tkVariant:
      return V.ScalarValue();
    default:
      if (t->IsScalar()) return V.ToVariant();
      return Variant(V.AsString());
  }
}

// --- list cursors

// The items of a script-library enumerator.
class TScriptListCursor : public THtRttiDatasource::TListCursor {
 public:
  TScriptListCursor(const ReflectObject& ASource, std::unique_ptr<THtScriptEnumerator> AEnum)
      : FSource(ASource), FEnum(std::move(AEnum)) {}
  bool MoveNext() override { return FEnum->Next(); }
  void Current(bool& IsObject, ReflectObject& Obj, Variant& Value) override {
    // Value is filled for objects as well, because ListFetch stores it unchanged when the source
    // is a list of plain values.
    FEnum->GetCurrent(Value);
    IsObject = Value.IsObject();
    Obj = IsObject ? VariantToObjectOrNil(Value) : ReflectObject{};
  }
  std::unique_ptr<TListCursor> Restart() const override {
    // The new cursor gets a fresh enumerator made from the source object, so it starts at the
    // front and the position of this one does not move.
    std::unique_ptr<THtScriptEnumerator> e = CreateEnumerator(FSource);
    if (!e)
      throw ESQLException(Format(u"Class %s do not have enumerator", {ClassNameOf(FSource.Class)}));
    return std::make_unique<TScriptListCursor>(FSource, std::move(e));
  }

 private:
  ReflectObject FSource;
  std::unique_ptr<THtScriptEnumerator> FEnum;
};

// The objects of a vector.
class TObjectListCursor : public THtRttiDatasource::TListCursor {
 public:
  explicit TObjectListCursor(std::shared_ptr<const std::vector<ReflectObject>> AItems)
      : FItems(std::move(AItems)) {}
  // FIndex starts at the largest size_t, so the first increment wraps to 0 and lands on the first
  // item. With 2 items the calls see 0, 1 and 2, and the third returns false.
  bool MoveNext() override { return ++FIndex < FItems->size(); }
  void Current(bool& IsObject, ReflectObject& Obj, Variant& Value) override {
    IsObject = true;
    Obj = FIndex < FItems->size() ? (*FItems)[FIndex] : ReflectObject{};
    Value = Variant();
  }
  std::unique_ptr<TListCursor> Restart() const override {
    // Both cursors share the one vector, which is const, so a restart copies no items and neither
    // cursor can disturb the other.
    return std::make_unique<TObjectListCursor>(FItems);
  }

 private:
  std::shared_ptr<const std::vector<ReflectObject>> FItems;
  size_t FIndex = size_t(-1);
};

}  // namespace

// --- creation ----------------------------------------------------------------------------------

THtRttiDatasource::~THtRttiDatasource() = default;

// The constructor is private, so make_shared cannot be used here. First comes last because it
// needs Count and the elements to place the source on row 0, or at the end when there are none.
std::shared_ptr<THtRttiDatasource> THtRttiDatasource::FromArrayRows(TArrayRows ARows) {
  std::shared_ptr<THtRttiDatasource> s(new THtRttiDatasource());
  s->FIsArray = true;
  s->FIsObjectList = true;
  s->FRTTIType = ARows.ElemClass;
  s->FArray = std::move(ARows);
  s->First();
  return s;
}

// With a class given, the source is an object list from the start and its items are checked
// against that class. With null, StartList learns the kind from the first item. The class fields
// are therefore set before StartList runs.
std::shared_ptr<THtRttiDatasource> THtRttiDatasource::FromCursor(
    std::unique_ptr<TListCursor> ACursor, const ReflectClass* AStaticClass) {
  std::shared_ptr<THtRttiDatasource> s(new THtRttiDatasource());
  s->Enumerator = std::move(ACursor);
  s->FListClass = AStaticClass;
  s->FRTTIType = AStaticClass;
  s->FIsObjectList = AStaticClass != nullptr;
  s->StartList();
  return s;
}

std::shared_ptr<THtRttiDatasource> THtRttiDatasource::FromObjects(
    std::vector<ReflectObject> AObjects, const ReflectClass* AClass) {
  return FromCursor(std::make_unique<TObjectListCursor>(
                        std::make_shared<const std::vector<ReflectObject>>(std::move(AObjects))),
                    AClass);
}

std::shared_ptr<THtRttiDatasource> THtRttiDatasource::CreateFromList(const ReflectObject& ASource) {
  if (!ASource.Class) throw ESQLException(u"Class TObject has no RTTI");
  // A nil object that has a class gets no enumerator and raises the same error as a class without
  // one.
  std::unique_ptr<THtScriptEnumerator> e = ASource.IsNil() ? nullptr : CreateEnumerator(ASource);
  if (!e)
    throw ESQLException(Format(u"Class %s do not have enumerator", {ClassNameOf(ASource.Class)}));
  return FromCursor(std::make_unique<TScriptListCursor>(ASource, std::move(e)), nullptr);
}

bool THtRttiDatasource::IsList(const ReflectObject& ASource) {
  // The enumerator is made only to see whether there is one and is dropped at once.
  return !ASource.IsNil() && ASource.Class && CreateEnumerator(ASource) != nullptr;
}

// --- stepping ----------------------------------------------------------------------------------

void THtRttiDatasource::ReadArrayItem() {
  // An index at or past Count means no current element. SetRow(-1) relies on this by setting
  // FIndex to Count.
  if (FIndex >= FArray.Count) {
    FArrayItem = {};
    return;
  }
  // Pointer arrays have their references ready in Objects. Records are addressed by byte offset:
  // with a RecordSize of 24, element 3 begins 72 bytes after the first.
  if (FArray.Objects)
    FArrayItem = (*FArray.Objects)[FIndex];
  else
    FArrayItem = {
        const_cast<char*>(static_cast<const char*>(FArray.Records)) + FIndex * FArray.RecordSize,
        FArray.ElemClass};
}

void THtRttiDatasource::StartList() {
  FRow = 0;
  // Stays true until an item is found, so a list that is empty, or that raises an error below, has
  // no current row.
  FEof = true;
  FItems.clear();
  FListEnd = false;
  bool isObject = false;
  ReflectObject obj;
  Variant value;
  bool found = false;
  while (Enumerator->MoveNext()) {
    Enumerator->Current(isObject, obj, value);
    // Leading nil objects and null values say nothing about the kind of list, so the first item
    // that holds something decides.
    if (isObject ? obj.IsNil() : value.IsEmptyOrNull()) continue;
    found = true;
    break;
  }
  if (!found) {
    // Keeps ListFetch from asking a finished enumerator for more.
    FListEnd = true;
    // Without items a list of unknown class has the column "Value".
    if (!FListClass && FFields.empty()) AddField(u"Value");
    ReadListItem();
    return;
  }
  // The empty FFields test matters for clones: Clone adds "Value" beforehand for a list of values,
  // and such a source must not turn into an object list here.
  if (FListClass || (FFields.empty() && isObject)) {
    // An object list: its class is the first item's.
    if (!isObject)
      throw ESQLException(Format(u"Cannot process list with objects of different classes: %s, %s",
                                 {VarTypeAsText(value.VarType()), ClassNameOf(FListClass)}));
    if (!FListClass) {
      if (!obj.Class) throw ESQLException(u"Class TObject has no RTTI");
      FListClass = obj.Class;
      FRTTIType = obj.Class;
      FIsObjectList = true;
    } else if (!obj.Class || !obj.Class->InheritsFrom(FListClass)) {
      throw ESQLException(Format(u"Cannot process list with objects of different classes: %s, %s",
                                 {ClassNameOf(obj.Class), ClassNameOf(FListClass)}));
    }
    FItems.push_back({obj, Variant()});
  } else {
    // A clone already has its "Value" column, and a second one would only double it.
    if (FFields.empty()) AddField(u"Value");
    FItems.push_back({ReflectObject{}, isObject ? ObjecttoVariant(obj) : value});
  }
  FEof = false;
  ReadListItem();
}

bool THtRttiDatasource::ListFetch() {
  // Once the end is reached the enumerator is not advanced again, however often Next is called.
  if (FListEnd) return false;
  bool isObject = false;
  ReflectObject obj;
  Variant value;
  while (Enumerator->MoveNext()) {
    Enumerator->Current(isObject, obj, value);
    // In a list of values each further item becomes a row, nulls included; only object lists skip
    // empty items below.
    if (!FIsObjectList) {
      FItems.push_back({ReflectObject{}, value});
      return true;
    }
    if (isObject ? obj.IsNil() : value.IsEmptyOrNull()) continue;
    const String cls = isObject ? ClassNameOf(obj.Class) : VarTypeAsText(value.VarType());
    // Columns were resolved against the row class, so their members can be read only from that
    // class or one derived from it. The check runs as each item is fetched, so the error can come
    // in the middle of a scan.
    if (!isObject || !obj.Class || !obj.Class->InheritsFrom(FListClass))
      throw ESQLException(Format(u"Cannot process list with objects of different classes: %s, %s",
                                 {cls, ClassNameOf(FListClass)}));
    FItems.push_back({obj, Variant()});
    return true;
  }
  FListEnd = true;
  return false;
}

void THtRttiDatasource::ReadListItem() {
  // Row -1 and an empty list give a nil object and a Null value, so nothing of an earlier row
  // stays readable.
  if (FRow >= 0 && size_t(FRow) < FItems.size()) {
    FListObj = FItems[size_t(FRow)].Obj;
    FListValue = FItems[size_t(FRow)].Value;
  } else {
    FListObj = {};
    FListValue = Variant::Null();
  }
}

void THtRttiDatasource::First() {
  FRow = 0;
  if (FIsArray) {
    FIndex = 0;
    FEof = FArray.Count == 0;
    ReadArrayItem();
    return;
  }
  // A list rewinds inside the buffer and leaves the enumerator where it is. StartList has already
  // stored the first item, so an empty buffer means an empty list.
  FEof = FItems.empty();
  ReadListItem();
}

bool THtRttiDatasource::Next() {
  if (FEof) return false;
  if (FIsArray) {
    ++FIndex;
    FEof = FIndex >= FArray.Count;
    ReadArrayItem();
  } else {
    // A new item is fetched only from the last buffered row. With 3 items and FRow 2, 3 >= 3 holds
    // and ListFetch is asked; with FRow 0 after a SetRow, 1 >= 3 fails and the stored row 1 is
    // used.
    if (size_t(FRow) + 1 >= FItems.size() && !ListFetch()) {
      FEof = true;
    }
  }
  // FRow stays on the last row at the end. FEof is what makes Instance give nil and GetFieldValue
  // give Null from then on.
  if (!FEof) ++FRow;
  if (!FIsArray) ReadListItem();
  return !FEof;
}

void THtRttiDatasource::SetRow(int32_t ARow) {
  // Positions out of range are ignored and leave the current row alone. For a list the range is
  // what has been buffered so far, so this cannot jump ahead of the enumerator.
  if (ARow < -1) return;
  if (FIsArray) {
    if (ARow >= int32_t(FArray.Count)) return;
    FRow = ARow;
    FIndex = ARow < 0 ? FArray.Count : size_t(ARow);
    FEof = false;
    ReadArrayItem();
    return;
  }
  if (ARow >= int32_t(FItems.size())) return;
  FRow = ARow;
  // Clears the end mark, so a row can be read again after a scan has run to its end.
  FEof = false;
  ReadListItem();
}

IDMDatasourcePtr THtRttiDatasource::Clone(std::span<const Variant>, bool) {
  std::shared_ptr<THtRttiDatasource> s;
  if (FIsArray) {
    s = FromArrayRows(FArray);
  } else {
    std::shared_ptr<THtRttiDatasource> c(new THtRttiDatasource());
    // The clone rereads the list from its start and builds a buffer of its own. For an object list
    // it begins with the class FListClass holds now, whether that was given at creation or taken
    // from the first item. Columns looked up here are not carried over.
    c->Enumerator = Enumerator->Restart();
    // The class the list was made for (a typed vector), not the one learnt.
    c->FListClass = FIsObjectList ? FListClass : nullptr;
    c->FRTTIType = c->FListClass;
    c->FIsObjectList = c->FListClass != nullptr;
    // Has to come before StartList, which takes an existing column as the sign of a list of
    // values.
    if (!FIsObjectList && !FFields.empty()) c->AddField(u"Value");
    c->StartList();
    s = std::move(c);
  }
  return s;
}

// --- columns -----------------------------------------------------------------------------------

int32_t THtRttiDatasource::AddField(const String& Name) {
  // FieldProps and FFields run in parallel: entry i of both describes column i, so each addition
  // must go to both.
  TFieldProp f;
  f.Name = Name;
  f.DataType = ftString;
  FieldProps.push_back(std::move(f));
  FFields.push_back(AsciiLower(Name));
  return int32_t(FFields.size()) - 1;
}

namespace {

// The member of Cls named Name: a field, else a property, else methods (for a path
// step, only methods without parameters).
bool FindMember(const ReflectClass* Cls, StringView Name, bool Leaf, const ReflectMember*& Member,
                std::vector<const ReflectMethod*>& Methods, const ReflectType*& Type) {
  // The order decides when names clash: a readable visible field wins over a property, and a
  // property over methods. Indexed properties are passed over because a column has no index to
  // give them.
  if (const ReflectField* f = Cls->FindField(Name);
      f && Visible(f->Visibility()) && f->IsReadable()) {
    Member = f;
    Type = f->Type();
    return true;
  }
  if (const ReflectProperty* p = Cls->FindProperty(Name);
      p && Visible(p->Visibility()) && p->IsReadable() && !p->IsIndexed()) {
    Member = p;
    Type = p->Type();
    return true;
  }
  for (const ReflectMethod* m : Cls->FindMethods(Name)) {
    if (!IsCallable(m) || (!Leaf && !m->Params().empty())) continue;
    // The first usable overload fixes the type, and overloads with another result type are left
    // out, because a column has one DataType for all its calls.
    if (Methods.empty()) Type = m->ReturnType();
    // Overloads of a column must give one type.
    if (Type == m->ReturnType()) Methods.push_back(m);
  }
  return !Methods.empty();
}

}  // namespace

int32_t THtRttiDatasource::FindField(const String& Name) {
  const String lower = AsciiLower(Name);
  // Known names are answered first, so asking again gives the same index and adds no column.
  for (size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i] == lower) return int32_t(i);
  // Lists of values have no members to look up, so they offer only the columns already added.
  if (!FIsObjectList || !FRTTIType || Name.empty()) return -1;
  TFieldProp f;
  const ReflectClass* cls = FRTTIType;
  size_t start = 0;
  while (true) {
    const size_t dot = Name.find(u'.', start);
    const StringView part =
        StringView(Name).substr(start, dot == String::npos ? String::npos : dot - start);
    // Refuses an empty name between or after dots, as in "Owner..City" or "Owner.".
    if (part.empty()) return -1;
    TRttiStep step;
    if (!FindMember(cls, part, dot == String::npos, step.Member, step.Methods, step.Type))
      return -1;
    if (dot == String::npos) {
      if (!IsColumnType(step.Type)) return -1;
      f.Leaf = std::move(step);
      break;
    }
    if (!IsPathType(step.Type)) return -1;
    cls = step.Type->Class();
    // For "Owner.Address.City" Owner and Address end up in Path and City in Leaf. The column is
    // stored only after the loop, so a path that fails half way leaves nothing behind.
    f.Path.push_back(std::move(step));
    start = dot + 1;
  }
  f.DataType = ColumnType(f.Leaf.Type);
  f.Name = Name;
  FieldProps.push_back(std::move(f));
  FFields.push_back(lower);
  return int32_t(FFields.size()) - 1;
}

void THtRttiDatasource::AddAllFields() {
  if (!FIsObjectList || !FRTTIType) return;
  std::vector<const ReflectClass*> chain;
  // The chain runs from the row class up to its ancestors, so the columns of the most derived
  // class come first. FindField looks each name up from the row class, and a name that occurs
  // twice in the chain yields one column.
  for (const ReflectClass* c = FRTTIType; c; c = c->Parent()) chain.push_back(c);
  for (const ReflectClass* c : chain)
    for (const ReflectProperty* p : c->Properties())
      if (Visible(p->Visibility()) && !p->IsIndexed() && IsColumnType(p->Type()))
        FindField(p->Name());
  for (const ReflectClass* c : chain)
    for (const ReflectField* f : c->Fields())
      if (Visible(f->Visibility()) && IsColumnType(f->Type())) FindField(f->Name());
}

String THtRttiDatasource::FieldName(int32_t Index) {
  if (Index < 0 || Index >= FieldCount()) return {};
  return FieldProps[size_t(Index)].Name;
}

TFieldType THtRttiDatasource::FieldType(int32_t Index) {
  if (Index < 0 || Index >= FieldCount()) return ftUnknown;
  return FieldProps[size_t(Index)].DataType;
}

// --- values ------------------------------------------------------------------------------------

ReflectObject THtRttiDatasource::Instance() const {
  if (FEof || FRow < 0) return {};
  return FIsArray ? FArrayItem : FListObj;
}

bool THtRttiDatasource::Walk(const TFieldProp& F, ReflectObject& Inst,
                             std::vector<ReflectValue>& Keep) const {
  Inst = Instance();
  if (Inst.IsNil()) return false;
  for (const TRttiStep& s : F.Path) {
    // A path step has either a Member or methods without parameters, as FindMember was called with
    // Leaf false, so calling the first with no arguments fits.
    ReflectValue v = s.Member ? s.Member->GetValue(Inst) : s.Methods.front()->Invoke(Inst, {});
    if (v.IsEmpty()) return false;
    if (v.Kind() == TTypeKind::tkRecord) {
      const ReflectClass* rc = v.Type()->Class();
      // The record lives inside the value, so the value is moved into Keep first and the address
      // taken from there. The class is read beforehand because v is given up by the move.
      Keep.push_back(std::move(v));
      Inst = {const_cast<void*>(Keep.back().RecordData()), rc};
    } else {
      Inst = v.AsObject();
      Keep.push_back(std::move(v));
    }
    if (Inst.IsNil()) return false;
  }
  return true;
}

void THtRttiDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  // Set first, so that each early return below reads as Null.
  Res = Variant::Null();
  if (Index < 0 || Index >= FieldCount() || FEof || FRow < 0) return;
  if (!FIsObjectList) {
    Res = FListValue;
    return;
  }
  const TFieldProp& f = FieldProps[size_t(Index)];
  ReflectObject inst;
  // Must live until the leaf has been read, since inst may point into a record held here.
  std::vector<ReflectValue> keep;
  if (!Walk(f, inst, keep)) return;
  ReflectValue v;
  if (f.Leaf.Member) {
    v = f.Leaf.Member->GetValue(inst);
  } else {
    // Plain column access has no arguments, so an overload without parameters is preferred to the
    // first one found.
    const ReflectMethod* m = f.Leaf.Methods.front();
    for (const ReflectMethod* o : f.Leaf.Methods)
      if (o->Params().empty()) {
        m = o;
        break;
      }
    v = m->Invoke(inst, {});
  }
  Res = LeafVariant(v, f.DataType);
}

void THtRttiDatasource::GetFunctionValue(int32_t Index, std::span<const Variant> Args,
                                         Variant& Res) {
  if (Index < 0 || Index >= FieldCount()) {
    Res = Variant::Null();
    return;
  }
  const TFieldProp& f = FieldProps[size_t(Index)];
  // A wrong column raises an error even when no row is current, because this test comes before the
  // row is looked at.
  if (!FIsObjectList || f.Leaf.Methods.empty())
    throw ESQLException(Format(u"Column %s is not a method", {f.Name}));
  Res = Variant::Null();
  ReflectObject inst;
  std::vector<ReflectValue> keep;
  if (FEof || !Walk(f, inst, keep)) return;
  // The overload is chosen by the number of arguments alone, and the first match wins. If none
  // matches, the first overload is called with the arguments as they are.
  const ReflectMethod* m = f.Leaf.Methods.front();
  for (const ReflectMethod* o : f.Leaf.Methods)
    if (o->Params().size() == Args.size()) {
      m = o;
      break;
    }
  std::vector<ReflectValue> args;
  args.reserve(Args.size());
  for (const Variant& a : Args) args.push_back(ReflectValue::FromVariant(a));
  Res = LeafVariant(m->Invoke(inst, args), f.DataType);
}

}  // namespace ht
