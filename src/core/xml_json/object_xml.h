// Objects and records as XML subtrees, through their reflection (core/values/reflect.h):
// THtXMLNode::AddObject, THtXMLNode::AddRecord and ObjecttoXML. Only this direction
// exists; nothing reads XML back into objects.
//
// The container element (tag as given, or "Object") gets
// - one attribute per scalar member, named after the member:
//     integers and Int64/UInt64  decimal
//     enumerations, Boolean      the value's name ("True", "False", "ckRed")
//     TDateTime / TDate / TTime  "yyyy-mm-ddThh:nn:ss" / "yyyy-mm-dd" / "hh:nn:ss"
//     other floats, Currency     FloatToStr under the default format settings, but
//                                always with "." as decimal separator (1.5 -> "1.5")
//     characters, strings        the text
//     Variant                    its text (VarToStr, "." as decimal separator);
//                                a Variant holding an array or object writes nothing
// - one child element per member that is a record (its members), an array (one
//   child per element, named after the element's type name upper-cased, e.g.
//   INTEGER or TPOINT, holding the element as attribute "V" or child "V"), an
//   object or an interface (their members; only when ClassProp is set).
// Sets, events (std::function), indexed properties, write-only properties and
// members that are neither public nor published are not written; nor are nil
// objects and nil interfaces.
//
// Members are walked class by class from the object's own class up to its root,
// each class's fields before its properties, in declaration order. A name met twice
// (a base class declaring the same name) keeps the value written last.
//
// Nested objects are written one level deep: their own object members are not
// followed, and their member names are always upper-cased. Interfaces are followed
// as long as ClassProp holds; an interface met again inside itself writes nothing,
// so cyclic graphs end. No more than XMLMaxLevel element levels are created below
// the container: deeper data raises EHtXML "Objects nested too deeply"; what was
// written up to then stays in the tree. Errors of the reflection layer while a
// member is read pass on the same way.
//
// Array element tags are type names made fit for XML: characters that cannot stand
// in an XML name become "_" (a vector of vectors of int gives TARRAY_INTEGER_).
#pragma once

#include <memory>

#include "core/values/reflect.h"
#include "core/xml_json/xml_node.h"

namespace ht {

// Writes O into Node (AddObject(O, Node's tag, false, ClassProp, UpperCaseName)) and
// returns Node. Node must not be null (EArgumentException).
THtXMLNode* ObjecttoXML(const ReflectObject& O, bool ClassProp, THtXMLNode* Node,
                        bool UpperCaseName = true);
// The same into a new empty node, which becomes "Object".
std::unique_ptr<THtXMLNode> ObjecttoXML(const ReflectObject& O, bool ClassProp = false,
                                        bool UpperCaseName = true);

// For objects of declared classes: ObjecttoXML(&shape), ObjecttoXML(&shape, true, node).
template <class T>
requires reflect_detail::DeclaredStruct<T> &&
    (ReflectTraits<T>::Kind ==
     TTypeKind::tkClass) std::unique_ptr<THtXMLNode> ObjecttoXML(T* O, bool ClassProp = false,
                                                                 bool UpperCaseName = true) {
  return ObjecttoXML(Reflect::ObjectOf(O), ClassProp, UpperCaseName);
}
template <class T>
requires reflect_detail::DeclaredStruct<T> &&(ReflectTraits<T>::Kind == TTypeKind::tkClass)
    THtXMLNode* ObjecttoXML(T* O, bool ClassProp, THtXMLNode* Node, bool UpperCaseName = true) {
  return ObjecttoXML(Reflect::ObjectOf(O), ClassProp, Node, UpperCaseName);
}

// node.AddRecord(&rec, ...) for a declared record without naming its type.
template <class R>
requires reflect_detail::DeclaredStruct<R> &&(ReflectTraits<R>::Kind == TTypeKind::tkRecord)
    THtXMLNode* AddRecordTo(THtXMLNode& Node, const R& Rec, StringView TagName, bool AsChild,
                            bool ClassProp) {
  return Node.AddRecord(&Rec, Reflect::TypeOf<R>(), TagName, AsChild, ClassProp);
}

}  // namespace ht
