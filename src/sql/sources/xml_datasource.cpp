#include "sql/sources/xml_datasource.h"

#include <fstream>

#include "core/base/exception.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"

namespace ht {

namespace {

bool SameName(StringView a, StringView b) {
  return a.size() == b.size() && (a == b || UnicodeUpper(a) == UnicodeUpper(b));
}

}  // namespace

THtXMLDatasource::THtXMLDatasource(std::shared_ptr<THtXMLNode> AXML, const String& AXPath)
    : FXML(std::move(AXML)), FXPathString(AXPath) {
  auto rows = std::make_shared<std::vector<THtNode*>>();
  if (FXML) {
    if (!AXPath.empty()) {
      std::shared_ptr<IHtNodeList> list = FXML->XPath(AXPath);
      if (list)
        for (int32_t i = 0; i < list->GetCount(); ++i) rows->push_back(list->GetNode(i));
    } else if (THtNodeList* children = FXML->ChildNodeList()) {
      rows->assign(children->Items().begin(), children->Items().end());
    }
  }
  FRows = std::move(rows);
  AddAllFields();
}

THtXMLDatasource::THtXMLDatasource(const THtXMLDatasource& ASource)
    : FXML(ASource.FXML), FXPathString(ASource.FXPathString), FRows(ASource.FRows) {
  AddAllFields();
}

std::shared_ptr<THtXMLNode> THtXMLDatasource::UnownedTree(THtXMLNode* AXML) {
  return std::shared_ptr<THtXMLNode>(AXML, [](THtXMLNode*) {});
}

void THtXMLDatasource::AddAllFields() {
  if (FRows->empty()) return;
  const THtAttributes* attrs = (*FRows)[0]->Attributes();
  if (!attrs) return;
  for (const THtAttribute& a : attrs->List())
    if (FindField(a.Name.Text()) < 0) FFields.push_back({a.Name.Text(), 0, true, {}});
}

int32_t THtXMLDatasource::FindField(const String& Name) {
  for (size_t i = 0; i < FFields.size(); ++i)
    if (SameName(FFields[i].Name, Name)) return int32_t(i);

  if (Name.find(u'/') != String::npos) {
    Field f;
    f.Name = Name;
    // An attribute path: the step after the last "/" names an attribute.
    const size_t slash = Name.size() >= 2 ? Name.rfind(u'/', Name.size() - 2) : String::npos;
    const size_t at = slash == String::npos ? 0 : slash + 1;
    f.IsAttr = at < Name.size() && Name[at] == u'@';
    f.XPathName = Name[0] == u'/' ? Name.substr(1) : Name;
    FFields.push_back(std::move(f));
    return int32_t(FFields.size()) - 1;
  }

  for (THtNode* row : *FRows)
    if (const THtAttributes* attrs = row->Attributes())
      for (const THtAttribute& a : attrs->List())
        if (SameName(a.Name.Text(), Name)) {
          FFields.push_back({a.Name.Text(), 0, true, {}});
          return int32_t(FFields.size()) - 1;
        }
  if (!FRows->empty()) return -1;
  // Without rows every name resolves and reads Null.
  FFields.push_back({Name, 0, true, {}});
  return int32_t(FFields.size()) - 1;
}

bool THtXMLDatasource::Next() {
  if (FRow < RowCount()) ++FRow;
  return FRow < RowCount();
}

String THtXMLDatasource::FieldName(int32_t Index) {
  if (Index < 0 || Index >= FieldCount()) throw EListError(u"List index out of bounds");
  return FFields[size_t(Index)].Name;
}

void THtXMLDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  if (FRow < 0 || FRow >= RowCount() || Index < 0 || Index >= FieldCount()) {
    Res = Variant::Null();
    return;
  }
  THtNode* row = (*FRows)[size_t(FRow)];
  Field& f = FFields[size_t(Index)];
  if (!f.XPathName.empty()) {
    if (f.IsAttr) {
      Res = Variant(row->XPathValue(f.XPathName, row));
      return;
    }
    String joined;
    if (std::shared_ptr<IHtNodeList> list = row->XPath(f.XPathName, false, row))
      for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (i) joined += u", ";
        if (auto* x = dynamic_cast<THtXMLNode*>(list->GetNode(i))) joined += x->InnerCode();
      }
    Res = Variant(std::move(joined));
    return;
  }
  const THtAttributes* attrs = row->Attributes();
  if (!attrs || attrs->Count() == 0) {
    Res = Variant::Null();
    return;
  }
  const auto& list = attrs->List();
  if (f.AttrIndex < 0 || f.AttrIndex >= int32_t(list.size()) ||
      list[size_t(f.AttrIndex)].Name != f.Name) {
    int32_t i = 0;
    if (!attrs->Find(f.Name, i)) {
      Res = Variant::Null();
      return;
    }
    f.AttrIndex = i;
  }
  Res = Variant(list[size_t(f.AttrIndex)].Value);
}

IDMDatasourcePtr THtXMLDatasource::Clone(std::span<const Variant> AParams, bool) {
  // Another row path finds its own rows; the same one shares the rows found.
  if (!AParams.empty() && AParams[0].AsString() != FXPathString)
    return std::make_shared<THtXMLDatasource>(FXML, AParams[0].AsString());
  return std::shared_ptr<THtXMLDatasource>(new THtXMLDatasource(*this));
}

std::shared_ptr<THtJSONDatasource> THtJSONDatasource::CreatefromJSON(String JSON,
                                                                     const String& AXPath) {
  std::shared_ptr<THtXMLNode> tree = THtXMLNode::CreatefromJSON(std::move(JSON));
  return std::make_shared<THtJSONDatasource>(std::move(tree), AXPath);
}

std::shared_ptr<THtJSONDatasource> THtJSONDatasource::CreatefromFile(const String& AFileName,
                                                                     const String& AXPath) {
  std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
  if (!in) throw EFOpenError(u"Cannot open file \"" + AFileName + u"\"");
  std::shared_ptr<THtXMLNode> tree =
      THtXMLNode::CreateFromStream(in, THtmlEncoding::heDefault, true);
  return std::make_shared<THtJSONDatasource>(std::move(tree), AXPath);
}

}  // namespace ht
