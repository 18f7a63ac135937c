// Node trees for scripts: THtNode (any node: attributes, children, text) and
// THtXMLNode, created from XML text with "THtXMLNode.Create(XML: hstring)".
// "for n in Node" walks the children. A tree belongs to whoever created its root;
// when the root dies, the handles of all its nodes die with it.
#include "script/script_xml.h"

#include "script/script_host.h"

HT_REFLECT_DEFINE(ht::THtNode) {
  c.Unit(u"htnodes");
  c.Property(u"Tag", [](ht::THtNode& n) { return n.Tag(); });
  c.Property(u"Count", &ht::THtNode::Count);
  c.Property(u"TextContent", [](ht::THtNode& n) { return n.TextContent(); });
  c.Method(u"GetAttribute", [](ht::THtNode& n, ht::String name) { return n.GetAttribute(name); },
           {u"Name"});
  // Through the node's own SetAttribute, so that an element of a laid-out document restyles
  // for a new class or style.
  c.Method(u"SetAttr",
           [](ht::THtNode& n, ht::String name, ht::String value) { n.SetAttribute(name, value); },
           {u"Name", u"Value"});
  c.Method(u"GetNode", [](ht::THtNode& n, int32_t i) { return n.GetNode(i); }, {u"Index"});
  c.Method(u"NodebyName", [](ht::THtNode& n, ht::String name) { return n.NodebyName(name); },
           {u"Name"});
}

HT_REFLECT_DEFINE(ht::THtXMLNode) {
  c.Unit(u"htnodes");
  c.Property(u"Code", [](ht::THtXMLNode& n) { return n.Code(); });
  c.Property(u"InnerCode", [](ht::THtXMLNode& n) { return n.InnerCode(); });
  c.Method(u"Add", [](ht::THtXMLNode& n, ht::String tag) { return n.Add(tag); }, {u"Tag"});
}

HT_REFLECT_DEFINE(ht::THtmlNode) {
  c.Unit(u"htnodes");
  c.Property(u"InnerText", [](ht::THtmlNode& n) { return n.GetInnerText(); });
}

HT_REFLECT_DEFINE(ht::THtNodeList) {
  c.Unit(u"htnodes");
  c.Property(u"Count", &ht::THtNodeList::Count);
  c.IndexedProperty(u"Items", [](ht::THtNodeList& l, int32_t i) {
     if (i < 0 || i >= l.Count())
       throw ht::EHtScriptException(u"List index out of bounds (" + ht::IntToStr(i) + u")");
     return l.Items()[size_t(i)];
   }).Default();
}

namespace ht {

namespace {

void ForgetTree(const THtNode* node) {
  for (int32_t i = 0; i < node->Count(); ++i) {
    const THtNode* child = node->GetNode(i);
    if (!child) continue;
    ForgetTree(child);
    ScriptObjects::Forget(const_cast<THtNode*>(child));
  }
}

}  // namespace

void RegisterNodeClasses(THtScriptGlobal* g) {
  TScriptClass* node = g->RegisterHostClass(Reflect::ClassOf<THtNode>());
  node->EnumeratorClass = [](const ReflectObject& obj) -> std::unique_ptr<THtScriptEnumerator> {
    struct Enumerator : THtScriptEnumerator {
      THtNode* node = nullptr;
      int32_t index = -1;
      bool Next() override { return ++index < node->Count(); }
      void GetCurrent(Variant& v) override { v = ObjecttoVariant(node->GetNode(index)); }
    };
    auto e = std::make_unique<Enumerator>();
    e->node = obj.As<THtNode>();
    return e;
  };
  g->RegisterHostClass(Reflect::ClassOf<THtmlNode>());
  g->RegisterHostClass(Reflect::ClassOf<THtNodeList>())->EnumeratorClass =
      [](const ReflectObject& obj) -> std::unique_ptr<THtScriptEnumerator> {
    struct Enumerator : THtScriptEnumerator {
      THtNodeList* list = nullptr;
      int32_t index = -1;
      bool Next() override { return ++index < list->Count(); }
      void GetCurrent(Variant& v) override { v = ObjecttoVariant(list->Items()[size_t(index)]); }
    };
    auto e = std::make_unique<Enumerator>();
    e->list = obj.As<THtNodeList>();
    return e;
  };
  RegisterClass<THtXMLNode>(*g, u"Create(XML: hstring)",
                            [](String xml) { return new THtXMLNode(xml); });
  ScriptObjects::SetBeforeForget([](const ReflectObject& obj) {
    if (const THtNode* n = obj.As<THtNode>()) ForgetTree(n);
  });
}

}  // namespace ht
