// THtRttiDatasource: the program's own objects as a table, read through run-time
// type information (ht::Reflect) only.
//
// Rows are the elements of an array (CreateFromArray: pointers to objects of one
// declared class, or declared records read by their fields) or the items of a list
// (CreateFromList: an object whose class has an enumerator in the script library,
// such as string lists, lists, collections, nodes and node lists, or a vector of
// pointers to declared objects).
//
// Columns are public and published fields, properties and methods, looked up by
// name (any case; a name asked again in another case is the same column) and
// dotted paths through objects and records ("Owner.Address.City"); a path that
// passes a nil object reads Null. A list whose items are not objects has the single
// column "Value". Method columns are only instance methods that give a result:
// never procedures, constructors, destructors or Free; a method column with
// parameters is called with the arguments of its SQL call (GetFunctionValue).
//
// Column types follow the member's type: strings, variants and dynamic arrays
// ftString, integers ftInteger, 64-bit integers ftLargeint, Boolean ftBoolean,
// other enumerations and sets ftString (by value name), TDateTime ftDateTime,
// other floats ftFloat, characters ftString.
//
// An object list takes the class of its first item: nil items are skipped, items of
// that class or a class derived from it are read, an item of another class raises
// "Cannot process list with objects of different classes: %s, %s".
//
// The source never owns the objects: the caller keeps them (and the array or list)
// alive while the source and any result read from it live. RecordCount is 0 (a
// list's length is known only at its end). A list source keeps the items its
// enumerator has given, so First starts again and SetRow returns to a row Row gave
// (as an array source does), and a join can index it; SetRow(-1) makes no row
// current. Clone gives an independent cursor with an enumerator of its own.
#pragma once

#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "core/values/reflect.h"
#include "sql/schema/row_source.h"

namespace ht {

class THtRttiDatasource : public IDMDatasource {
 public:
  // The elements of ASource: T is a pointer to a declared class (each element is
  // the object it points to; nil elements read Null) or a declared record.
  template <class T>
  static std::shared_ptr<THtRttiDatasource> CreateFromArray(std::span<T> ASource);
  // The items of ASource's script-library enumerator. "Class %s has no RTTI" for an
  // object without a declared class, "Class %s do not have enumerator" for a class
  // that has no enumerator.
  static std::shared_ptr<THtRttiDatasource> CreateFromList(const ReflectObject& ASource);
  // The objects of a vector, read as an object list (the class T when it is empty).
  template <class T>
  static std::shared_ptr<THtRttiDatasource> CreateFromList(const std::vector<T*>& ASource);
  // Whether CreateFromList accepts the object: its class (or an ancestor) has an
  // enumerator in the script library.
  static bool IsList(const ReflectObject& ASource);

  ~THtRttiDatasource() override;

  int32_t FindField(const String& Name) override;
  bool Eof() override { return FEof; }
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return int32_t(FFields.size()); }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t) override { return 0; }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  // Calls a method column with Args; "Column %s is not a method" for other columns.
  void GetFunctionValue(int32_t Index, std::span<const Variant> Args, Variant& Res) override;
  int32_t RecordCount() override { return 0; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override;
  // The public and published properties, then fields, of the row class that have
  // a column type.
  void AddAllFields() override;

  // Positions cannot be saved: both do nothing.
  std::vector<uint8_t> SavePosition() const { return {}; }
  void RestorePosition(std::span<const uint8_t>) {}

  // The elements of an array, type-erased: Count elements of class ElemClass, the
  // i-th given by Item.
  struct TArrayRows {
    const ReflectClass* ElemClass = nullptr;
    size_t Count = 0;
    // Objects: their references. Records: the first element and the step.
    std::shared_ptr<const std::vector<ReflectObject>> Objects;
    const void* Records = nullptr;
    size_t RecordSize = 0;
  };
  // Items of a list, from its start.
  class TListCursor {
   public:
    virtual ~TListCursor() = default;
    virtual bool MoveNext() = 0;
    // The current item: an object (IsObject) or a plain value.
    virtual void Current(bool& IsObject, ReflectObject& Obj, Variant& Value) = 0;
    // A new cursor over the same list, at its start.
    virtual std::unique_ptr<TListCursor> Restart() const = 0;
  };

 private:
  struct TRttiStep {
    const ReflectMember* Member = nullptr;
    // Overloads of a method column (one for a path step).
    std::vector<const ReflectMethod*> Methods;
    const ReflectType* Type = nullptr;
  };
  struct TFieldProp {
    TRttiStep Leaf;
    std::vector<TRttiStep> Path;
    TFieldType DataType = ftString;
    String Name;
  };

  THtRttiDatasource() = default;
  static std::shared_ptr<THtRttiDatasource> FromArrayRows(TArrayRows ARows);
  static std::shared_ptr<THtRttiDatasource> FromCursor(std::unique_ptr<TListCursor> ACursor,
                                                       const ReflectClass* AStaticClass);
  static std::shared_ptr<THtRttiDatasource> FromObjects(std::vector<ReflectObject> AObjects,
                                                        const ReflectClass* AClass);

  void ReadArrayItem();
  // Reads the list's next item (skipping nil objects) into FItems; false at its end.
  bool ListFetch();
  // Reads the first item, which decides between an object list and a list of values.
  void StartList();
  void ReadListItem();
  // The instance the columns of the current row are read from; nil for none.
  ReflectObject Instance() const;
  // Walks the column's path from the current instance; false when a nil object
  // ends it. Keep holds the values that own records and interfaces on the way.
  bool Walk(const TFieldProp& F, ReflectObject& Inst, std::vector<ReflectValue>& Keep) const;
  int32_t AddField(const String& Name);

  bool FIsArray = false;
  bool FIsObjectList = false;
  bool FEof = true;
  int32_t FRow = 0;
  const ReflectClass* FRTTIType = nullptr;
  const ReflectClass* FListClass = nullptr;
  std::vector<String> FFields;  // lower-cased names
  std::vector<TFieldProp> FieldProps;

  // Arrays.
  TArrayRows FArray;
  size_t FIndex = 0;
  // Lists: the items read so far (objects, or values).
  struct TListItem {
    ReflectObject Obj;
    Variant Value;
  };
  std::unique_ptr<TListCursor> Enumerator;
  std::vector<TListItem> FItems;
  bool FListEnd = false;
  ReflectObject FListObj;
  Variant FListValue;
  // Array elements.
  ReflectObject FArrayItem;
};

// --- templates ----------------------------------------------------------------------------------

template <class T>
std::shared_ptr<THtRttiDatasource> THtRttiDatasource::CreateFromArray(std::span<T> ASource) {
  using E = std::remove_const_t<T>;
  TArrayRows rows;
  rows.Count = ASource.size();
  if constexpr (std::is_pointer_v<E>) {
    using C = std::remove_const_t<std::remove_pointer_t<E>>;
    rows.ElemClass = Reflect::ClassOf<C>();
    auto objects = std::make_shared<std::vector<ReflectObject>>();
    objects->reserve(ASource.size());
    for (auto* p : ASource)
      objects->push_back(p ? Reflect::ObjectOf(const_cast<C*>(p))
                           : ReflectObject{nullptr, rows.ElemClass});
    rows.Objects = std::move(objects);
  } else {
    static_assert(ReflectTraits<E>::Kind == TTypeKind::tkRecord,
                  "array elements are pointers to declared classes or declared records");
    rows.ElemClass = Reflect::ClassOf<E>();
    rows.Records = ASource.data();
    rows.RecordSize = sizeof(E);
  }
  return FromArrayRows(std::move(rows));
}

template <class T>
std::shared_ptr<THtRttiDatasource> THtRttiDatasource::CreateFromList(
    const std::vector<T*>& ASource) {
  using C = std::remove_const_t<T>;
  std::vector<ReflectObject> objects;
  objects.reserve(ASource.size());
  for (T* p : ASource)
    objects.push_back(p ? Reflect::ObjectOf(const_cast<C*>(p)) : ReflectObject{});
  return FromObjects(std::move(objects), Reflect::ClassOf<C>());
}

}  // namespace ht
