#include "sql/sources/xml_datasource.h"

#include <fstream>
#include <iterator>

#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "sql/sources/json_row_reader.h"

namespace ht {

namespace {

bool SameName(StringView a, StringView b) {
  return a.size() == b.size() && (a == b || UnicodeUpper(a) == UnicodeUpper(b));
}

}  // namespace

THtXMLDatasource::THtXMLDatasource(std::shared_ptr<THtXMLNode> AXML, const String& AXPath)
    : FXML(std::move(AXML)), FXPathString(AXPath) {
  FindRows(AXPath);
  AddAllFields();
}

THtXMLDatasource::THtXMLDatasource(const THtXMLDatasource& ASource)
    : FXML(ASource.FXML),
      FXPathString(ASource.FXPathString),
      FRows(ASource.FRows),
      FRowCount(ASource.FRowCount) {
  AddAllFields();
}

void THtXMLDatasource::FindRows(const String& AXPath) {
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
  FRowCount = int32_t(rows->size());
  FRows = std::move(rows);
}

std::shared_ptr<THtXMLNode> THtXMLDatasource::UnownedTree(THtXMLNode* AXML) {
  return std::shared_ptr<THtXMLNode>(AXML, [](THtXMLNode*) {});
}

std::vector<String> THtXMLDatasource::FirstRowAttrNames() {
  std::vector<String> names;
  if (FRows && !FRows->empty())
    if (const THtAttributes* attrs = (*FRows)[0]->Attributes())
      for (const THtAttribute& a : attrs->List()) names.push_back(a.Name.Text());
  return names;
}

bool THtXMLDatasource::FindAttrName(const String& Name, String& Found) {
  if (!FRows) return false;
  for (THtNode* row : *FRows)
    if (const THtAttributes* attrs = row->Attributes())
      for (const THtAttribute& a : attrs->List())
        if (SameName(a.Name.Text(), Name)) {
          Found = a.Name.Text();
          return true;
        }
  return false;
}

void THtXMLDatasource::AddAllFields() {
  if (RowCount() == 0) return;
  for (const String& name : FirstRowAttrNames())
    if (FindField(name) < 0) FFields.push_back({name, 0, true, {}});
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

  String found;
  if (FindAttrName(Name, found)) {
    FFields.push_back({std::move(found), 0, true, {}});
    return int32_t(FFields.size()) - 1;
  }
  if (RowCount() > 0) return -1;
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
  if (!f.XPathName.empty()) return TreeValue(*row, f, Res);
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

void THtXMLDatasource::TreeValue(THtNode& ARow, const Field& F, Variant& Res) {
  THtNode* row = &ARow;
  if (F.IsAttr) {
    Res = Variant(row->XPathValue(F.XPathName, row));
    return;
  }
  String joined;
  if (std::shared_ptr<IHtNodeList> list = row->XPath(F.XPathName, false, row))
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      if (i) joined += u", ";
      if (auto* x = dynamic_cast<THtXMLNode*>(list->GetNode(i))) joined += x->InnerCode();
    }
  Res = Variant(std::move(joined));
}

IDMDatasourcePtr THtXMLDatasource::Clone(std::span<const Variant> AParams, bool) {
  // Another row path finds its own rows; the same one shares the rows found.
  if (!AParams.empty() && AParams[0].AsString() != FXPathString)
    return std::make_shared<THtXMLDatasource>(FXML, AParams[0].AsString());
  return std::shared_ptr<THtXMLDatasource>(new THtXMLDatasource(*this));
}

// ---------------------------------------------------------------------------------
// THtJSONDatasource

namespace {

// A column path read from the text: plain names, the last one perhaps "@name".
bool PlainColumn(const String& XPathName, bool IsAttr, std::vector<String>& Steps, String& Attr) {
  Steps.clear();
  Attr.clear();
  StringView s(XPathName);
  if (IsAttr) {
    const size_t slash = s.rfind(u'/');
    const StringView last = slash == StringView::npos ? s : s.substr(slash + 1);
    if (last.size() < 2 || last[0] != u'@') return false;
    Attr = String(last.substr(1));
    s = slash == StringView::npos ? StringView() : s.substr(0, slash);
    if (s.empty() && slash != StringView::npos) return false;
  }
  std::vector<String> all;
  if (!s.empty()) {
    size_t at = 0;
    for (;;) {
      const size_t slash = s.find(u'/', at);
      all.emplace_back(s.substr(at, slash == StringView::npos ? StringView::npos : slash - at));
      if (slash == StringView::npos) break;
      at = slash + 1;
    }
  }
  if (IsAttr) all.push_back(Attr);
  TJSONRowPath check;
  String joined;
  for (size_t i = 0; i < all.size(); ++i) joined += (i ? u"/" : u"") + all[i];
  if (!TJSONRowPath::Compile(joined, check) || check.Mode != TJSONRowPath::rmRelative) return false;
  Steps = std::move(check.Steps);
  if (IsAttr) Steps.pop_back();
  return true;
}

}  // namespace

class THtJSONDatasource::TRowCache {
 public:
  struct TColumn {
    bool Known = false;
    bool Plain = false;  // else through the tree's XPath
    std::vector<String> Steps;
    String Attr;
  };
  std::shared_ptr<const std::vector<TJSONRowSpan>> Rows;
  TJSONLightRow Light;
  int32_t LightRow = -1;
  std::vector<TColumn> Columns;  // by field
  std::vector<int32_t> Matches;
  std::vector<THtNode*> Nodes, Next;

  TColumn& Column(const Field& F, size_t Index) {
    if (Columns.size() <= Index) Columns.resize(Index + 1);
    TColumn& col = Columns[Index];
    if (!col.Known) {
      col.Plain = PlainColumn(F.XPathName, F.IsAttr, col.Steps, col.Attr);
      col.Known = true;
    }
    return col;
  }

  // A plain column's value at row node ARow, as the XPath of the tree gives it.
  void TreeValue(THtNode& ARow, const TColumn& Col, bool IsAttr, Variant& Res) {
    Nodes.assign(1, &ARow);
    for (const String& step : Col.Steps) {
      Next.clear();
      for (THtNode* n : Nodes)
        if (const THtNodeList* kids = n->ChildNodeList())
          for (THtNode* c : kids->Items())
            if (c->Tag() == step) Next.push_back(c);
      Nodes.swap(Next);
      if (Nodes.empty()) break;
    }
    if (IsAttr) {
      // The first match with a value of the attribute that is not empty.
      for (THtNode* n : Nodes)
        if (const THtAttributes* a = n->Attributes())
          if (const THtText* v = a->FindValue(StringView(Col.Attr)); v && !v->View().empty()) {
            Res = Variant(String(v->View()));
            return;
          }
      Res = Variant(String());
      return;
    }
    String joined;
    for (size_t i = 0; i < Nodes.size(); ++i) {
      if (i) joined += u", ";
      if (auto* x = dynamic_cast<THtXMLNode*>(Nodes[i])) joined += x->InnerCode();
    }
    Res = Variant(std::move(joined));
  }

  const TJSONLightRow& Row(TJSONRowText& AText, int32_t ARow) {
    if (LightRow != ARow) {
      LightRow = -1;
      Light.Read(AText, (*Rows)[size_t(ARow)]);
      LightRow = ARow;
    }
    return Light;
  }
};

THtJSONDatasource::~THtJSONDatasource() = default;

THtJSONDatasource::THtJSONDatasource(std::shared_ptr<TJSONRowText> AText, const String& AXPath)
    : FText(std::move(AText)) {
  FXPathString = AXPath;
  TJSONRowPath path;
  auto rows = std::make_shared<std::vector<TJSONRowSpan>>();
  if (TJSONRowPath::Compile(AXPath, path) && FText->FindRows(path, *rows)) {
    FCache = std::make_shared<TRowCache>();
    FRowCount = int32_t(rows->size());
    FCache->Rows = std::move(rows);
    FRows = std::make_shared<std::vector<THtNode*>>();
  } else {
    FTreeMode = true;
    FXML = FText->Tree();
    FindRows(AXPath);
  }
  AddAllFields();
}

THtJSONDatasource::THtJSONDatasource(const THtJSONDatasource& ASource)
    : THtXMLDatasource(), FText(ASource.FText), FTreeMode(ASource.FTreeMode) {
  FXML = ASource.FXML;
  FXPathString = ASource.FXPathString;
  FRows = ASource.FRows;
  FRowCount = ASource.FRowCount;
  if (ASource.FCache) {
    FCache = std::make_shared<TRowCache>();
    FCache->Rows = ASource.FCache->Rows;
  }
  AddAllFields();
}

void THtJSONDatasource::UseTree() {
  if (!ReadsText()) return;
  FXML = FText->Tree();
  FindRows(FXPathString);
  FTreeMode = true;
  for (Field& f : FFields) f.AttrIndex = 0;
}

bool THtJSONDatasource::FindAttrName(const String& Name, String& Found) {
  if (!ReadsText()) return THtXMLDatasource::FindAttrName(Name, Found);
  for (int32_t r = 0; r < RowCount(); ++r)
    for (const String& a : FCache->Row(*FText, r).AttributeNames())
      if (SameName(a, Name)) {
        Found = a;
        return true;
      }
  return false;
}

std::vector<String> THtJSONDatasource::FirstRowAttrNames() {
  if (!ReadsText()) return THtXMLDatasource::FirstRowAttrNames();
  if (RowCount() == 0) return {};
  return FCache->Row(*FText, 0).AttributeNames();
}

int32_t THtJSONDatasource::FindField(const String& Name) {
  const size_t before = FFields.size();
  const int32_t i = THtXMLDatasource::FindField(Name);
  if (ReadsText() && FFields.size() > before && !FFields.back().XPathName.empty()) {
    // A path the text cannot answer: the tree answers every column from now on.
    std::vector<String> steps;
    String attr;
    const Field& f = FFields.back();
    if (!PlainColumn(f.XPathName, f.IsAttr, steps, attr)) UseTree();
  }
  return i;
}

void THtJSONDatasource::GetFieldValue(int32_t Index, Variant& Res) {
  if (FRow < 0 || FRow >= RowCount() || Index < 0 || Index >= FieldCount()) {
    Res = Variant::Null();
    return;
  }
  const Field& f = FFields[size_t(Index)];
  if (!FCache) FCache = std::make_shared<TRowCache>();
  TRowCache& c = *FCache;
  if (!ReadsText()) {
    if (f.XPathName.empty()) return THtXMLDatasource::GetFieldValue(Index, Res);
    const TRowCache::TColumn& col = c.Column(f, size_t(Index));
    if (!col.Plain) return THtXMLDatasource::GetFieldValue(Index, Res);
    return c.TreeValue(*(*FRows)[size_t(FRow)], col, f.IsAttr, Res);
  }
  const TJSONLightRow& row = c.Row(*FText, FRow);
  if (f.XPathName.empty()) {
    const String* v = row.Attribute(f.Name);
    Res = v ? Variant(*v) : Variant::Null();
    return;
  }
  const TRowCache::TColumn& col = c.Column(f, size_t(Index));
  row.Match(col.Steps, c.Matches);
  if (f.IsAttr) {
    // The first match with a value of the attribute that is not empty.
    for (const int32_t m : c.Matches)
      if (const String* v = row.NodeAttribute(m, col.Attr); v && !v->empty()) {
        Res = Variant(*v);
        return;
      }
    Res = Variant(String());
    return;
  }
  String joined;
  for (size_t i = 0; i < c.Matches.size(); ++i) {
    const TJSONLightRow::TNode& n = row.Node(c.Matches[i]);
    if (n.Kind != TJSONRowSpan::rkValue && n.FirstChild >= 0) {
      // Inner markup: the tree of the text answers from now on.
      UseTree();
      return c.TreeValue(*(*FRows)[size_t(FRow)], col, false, Res);
    }
    if (i) joined += u", ";
    if (n.Kind == TJSONRowSpan::rkValue) joined += row.NodeValue(c.Matches[i]);
  }
  Res = Variant(std::move(joined));
}

IDMDatasourcePtr THtJSONDatasource::Clone(std::span<const Variant> AParams, bool Unidirect) {
  if (!FText) return THtXMLDatasource::Clone(AParams, Unidirect);
  // Another row path finds its own rows; the same one shares the rows found.
  if (!AParams.empty() && AParams[0].AsString() != FXPathString)
    return std::shared_ptr<THtJSONDatasource>(new THtJSONDatasource(FText, AParams[0].AsString()));
  return std::shared_ptr<THtJSONDatasource>(new THtJSONDatasource(*this));
}

std::shared_ptr<THtJSONDatasource> THtJSONDatasource::CreatefromJSON(String JSON,
                                                                     const String& AXPath) {
  return std::shared_ptr<THtJSONDatasource>(
      new THtJSONDatasource(std::make_shared<TJSONRowText>(std::move(JSON)), AXPath));
}

std::shared_ptr<THtJSONDatasource> THtJSONDatasource::CreatefromJSONBytes(std::string Bytes,
                                                                          const String& AXPath,
                                                                          THtmlEncoding AEncoding) {
  return std::shared_ptr<THtJSONDatasource>(new THtJSONDatasource(
      std::make_shared<TJSONRowText>(std::move(Bytes), AEncoding), AXPath));
}

std::shared_ptr<THtJSONDatasource> THtJSONDatasource::CreatefromFile(const String& AFileName,
                                                                     const String& AXPath) {
  std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
  if (!in) throw EFOpenError(u"Cannot open file \"" + AFileName + u"\"");
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EReadError(u"Stream read error");
  return CreatefromJSONBytes(std::move(bytes), AXPath);
}

}  // namespace ht
