#include "core/xml_json/object_xml.h"

#include <utility>
#include <vector>

#include "core/values/format.h"
#include "core/values/format_settings.h"

namespace ht {

namespace {

// Characters an XML name may hold; the rest become "_" in array element tags.
bool IsNameStart(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7 && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE &&
          c != 0xFFFF);
}

bool IsNameChar(Char c) {
  return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}

String ElementTag(StringView typeName) {
  String tag = AsciiUpper(typeName);
  for (Char& c : tag)
    if (!IsNameChar(c)) c = u'_';
  if (tag.empty() || !IsNameStart(tag[0])) tag.insert(tag.begin(), u'_');
  return tag;
}

}  // namespace

// One conversion: the options of the call that is running (nested objects switch to
// their own), the element depth below the first container and the interfaces being
// written, so that a cycle through interfaces ends.
class TObjectXMLWriter {
 public:
  struct Mode {
    bool ClassProp;
    bool UpperCaseName;
    bool UnicodeEnums;  // records: enumeration values always, with full Unicode upper-casing
  };

  TObjectXMLWriter() {
    fs_ = DefaultFormatSettings();
    fs_.DecimalSeparator = u'.';
  }

  // The object's classes from its own up, fields then properties of each.
  void WriteObject(THtXMLNode* node, const ReflectObject& o, const Mode& mode, int depth) {
    for (const ReflectClass* c = o.Class; c; c = c->Parent()) {
      for (const ReflectField* f : c->Fields())
        WriteMember(node, *f, mode, depth, [&] { return f->GetValue(o); });
      for (const ReflectProperty* p : c->Properties()) {
        if (p->IsIndexed()) continue;
        const TTypeKind k = p->Type() ? p->Type()->Kind : TTypeKind::tkUnknown;
        if (!mode.ClassProp && (k == TTypeKind::tkClass || k == TTypeKind::tkInterface)) continue;
        WriteMember(node, *p, mode, depth, [&] { return p->GetValue(o); });
      }
    }
  }

  // A record: its fields, then its properties.
  void WriteRecord(THtXMLNode* node, const ReflectClass* cls, const void* data, const Mode& mode,
                   int depth) {
    for (const ReflectField* f : cls->Fields())
      WriteMember(node, *f, mode, depth, [&] { return f->GetValueAt(data); });
    for (const ReflectProperty* p : cls->Properties())
      if (!p->IsIndexed()) WriteMember(node, *p, mode, depth, [&] { return p->GetValueAt(data); });
  }

  // An interface: every field of the type and its ancestors, then every property.
  void WriteInterface(THtXMLNode* node, const ReflectClass* cls, const ReflectObject& o,
                      const Mode& mode, int depth) {
    for (const ReflectClass* c = cls; c; c = c->Parent())
      for (const ReflectField* f : c->Fields())
        WriteMember(node, *f, mode, depth, [&] { return f->GetValue(o); });
    for (const ReflectClass* c = cls; c; c = c->Parent())
      for (const ReflectProperty* p : c->Properties())
        if (!p->IsIndexed()) WriteMember(node, *p, mode, depth, [&] { return p->GetValue(o); });
  }

  // Writes object o into node as a new child named name (the nested form).
  void WriteNestedObject(THtXMLNode* node, StringView name, const ReflectObject& o, int depth) {
    THtXMLNode* child = AddChild(node, name, depth);
    WriteObject(child, o, Mode{false, true, false}, depth + 1);
  }

 private:
  template <class Read>
  void WriteMember(THtXMLNode* node, const ReflectMember& m, const Mode& mode, int depth,
                   Read read) {
    if (m.Visibility() < TMemberVisibility::mvPublic || !m.IsReadable() || !m.Type() ||
        m.Type()->Kind == TTypeKind::tkUnknown)
      return;
    const String name = mode.UpperCaseName ? AsciiUpper(m.Name()) : m.Name();
    WriteValue(node, name, read(), m.Type(), mode, depth);
  }

  // depth: the element levels already created below the first container.
  void WriteValue(THtXMLNode* node, const String& name, const ReflectValue& v,
                  const ReflectType* type, const Mode& mode, int depth) {
    switch (type->Kind) {
      case TTypeKind::tkInteger:
      case TTypeKind::tkInt64:
        node->StoreAttribute(name, v.AsString(fs_));
        break;
      case TTypeKind::tkEnumeration: {
        String text = v.AsString(fs_);
        if (mode.UnicodeEnums)
          text = UnicodeUpper(text);
        else if (mode.UpperCaseName)
          text = AsciiUpper(text);
        node->StoreAttribute(name, std::move(text));
        break;
      }
      case TTypeKind::tkFloat:
        if (type->Name == u"TDateTime")
          node->SetDateTime(name, v.AsDouble());
        else if (type->Name == u"TDate")
          node->SetDate(name, v.AsDouble());
        else if (type->Name == u"TTime")
          node->SetTime(name, v.AsDouble());
        else
          node->StoreAttribute(name, FloatToStr(v.AsDouble(), fs_));
        break;
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar:
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString:
        node->StoreAttribute(name, v.AsString(fs_));
        break;
      case TTypeKind::tkVariant: {
        const Variant& x = v.ScalarValue();
        if (!x.IsArray() && !x.IsObject()) node->StoreAttribute(name, VarToStr(x, fs_));
        break;
      }
      case TTypeKind::tkClass: {
        if (!mode.ClassProp) break;
        const ReflectObject o = v.AsObject();
        if (!o.IsNil() && o.Class) WriteNestedObject(node, name, o, depth);
        break;
      }
      case TTypeKind::tkArray:
      case TTypeKind::tkDynArray: {
        if (!type->ElementType) throw EHtXML(u"Unknown array type");
        THtXMLNode* list = AddChild(node, name, depth);
        for (const ReflectValue& e : v.Elements()) {
          const ReflectType* et = e.Type() ? e.Type() : type->ElementType;
          THtXMLNode* item = AddChild(list, ElementTag(et->Name), depth + 1);
          WriteValue(item, u"V", e, type->ElementType, mode, depth + 2);
        }
        break;
      }
      case TTypeKind::tkRecord: {
        const ReflectClass* cls = type->Class();
        const void* data = v.RecordData();
        THtXMLNode* child = AddChild(node, name, depth);
        if (cls && data) WriteRecord(child, cls, data, mode, depth + 1);
        break;
      }
      case TTypeKind::tkInterface: {
        if (!mode.ClassProp) break;
        const ReflectObject o = v.AsObject();
        const ReflectClass* cls = type->Class();
        if (o.IsNil() || !o.Class || !cls) break;
        for (const auto& open : open_)
          if (open.first == o.Instance && open.second == o.Class) return;  // a cycle
        THtXMLNode* child = AddChild(node, name, depth);
        open_.emplace_back(o.Instance, o.Class);
        try {
          WriteInterface(child, cls, o, mode, depth + 1);
        } catch (...) {
          open_.pop_back();
          throw;
        }
        open_.pop_back();
        break;
      }
      default:  // sets, events, class references, pointers, procedures
        break;
    }
  }

  THtXMLNode* AddChild(THtXMLNode* node, StringView name, int depth) {
    if (depth >= XMLMaxLevel) throw EHtXML(u"Objects nested too deeply");
    return node->Add(name);
  }

  FormatSettings fs_;
  std::vector<std::pair<const void*, const ReflectClass*>> open_;
};

namespace {

THtXMLNode* Container(THtXMLNode* self, StringView TagName, bool AsChild) {
  if (AsChild) return self->Add(TagName.empty() ? StringView(u"Object") : TagName);
  if (!TagName.empty())
    self->SetTag(TagName);
  else if (self->Tag().empty())
    self->SetTag(u"Object");
  return self;
}

}  // namespace

THtXMLNode* THtXMLNode::AddObject(const ReflectObject& O, StringView TagName, bool AsChild,
                                  bool ClassProp, bool UpperCaseName) {
  if (O.IsNil() || !O.Class) throw EHtXML(u"Cannot write a nil object");
  THtXMLNode* container = Container(this, TagName, AsChild);
  TObjectXMLWriter w;
  w.WriteObject(container, O, {ClassProp, UpperCaseName, false}, 0);
  return container;
}

THtXMLNode* THtXMLNode::AddRecord(const void* R, const ReflectType* RecTypeInfo, StringView TagName,
                                  bool AsChild, bool ClassProp) {
  if (!RecTypeInfo || RecTypeInfo->Kind != TTypeKind::tkRecord || !RecTypeInfo->Class())
    throw EHtXML(u"Not a record type");
  if (!R) throw EHtXML(u"Cannot write a nil record");
  THtXMLNode* container = Container(this, TagName, AsChild);
  TObjectXMLWriter w;
  w.WriteRecord(container, RecTypeInfo->Class(), R, {ClassProp, true, true}, 0);
  return container;
}

THtXMLNode* ObjecttoXML(const ReflectObject& O, bool ClassProp, THtXMLNode* Node,
                        bool UpperCaseName) {
  if (!Node) throw EArgumentException(u"ObjecttoXML needs a node");
  const String tag = Node->Tag();
  Node->AddObject(O, tag, false, ClassProp, UpperCaseName);
  return Node;
}

std::unique_ptr<THtXMLNode> ObjecttoXML(const ReflectObject& O, bool ClassProp,
                                        bool UpperCaseName) {
  auto node = std::make_unique<THtXMLNode>();
  ObjecttoXML(O, ClassProp, node.get(), UpperCaseName);
  return node;
}

}  // namespace ht
