// Differential check of the JSON row source's reading from the text against the
// tree road: a source over the tree read from the same text (the reference) and
// one reading straight from the text must give the same rows, field names, field
// lookups and values (text or Null), or both fail with the same message. Used by
// the unit test and the fuzz target.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/base/exception.h"
#include "core/nodes/attributes.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/xml_node.h"
#include "sql/sources/xml_datasource.h"

namespace json_direct_diff {

using namespace ht;

inline std::string Show(const String& s) {
  return StringToUtf8(s);
}

// What one source gives: its field names, then per probe its index, then per row
// every field's value; or its failure.
inline std::string Describe(const std::shared_ptr<THtXMLDatasource>& src,
                            const std::vector<String>& Probes) {
  std::string out = "rows " + std::to_string(src->RecordCount()) + "\n";
  for (int32_t i = 0; i < src->FieldCount(); ++i) out += "field " + Show(src->FieldName(i)) + "\n";
  for (const String& p : Probes) {
    int32_t i = -2;
    try {
      i = src->FindField(p);
    } catch (const Exception& e) {
      out += "probe " + Show(p) + " raised " + Show(e.Message()) + "\n";
      continue;
    }
    out += "probe " + Show(p) + " -> " + std::to_string(i) + "\n";
  }
  for (int32_t i = 0; i < src->FieldCount(); ++i) out += "as " + Show(src->FieldName(i)) + "\n";
  int32_t row = 0;
  Variant v;
  for (src->First(); !src->Eof(); src->Next(), ++row) {
    for (int32_t i = 0; i < src->FieldCount(); ++i) {
      src->GetFieldValue(i, v);
      out += std::to_string(row) + "." + std::to_string(i) + " " +
             (v.IsNull() ? std::string("NULL") : "'" + Show(v.AsString()) + "'") + "\n";
    }
  }
  // Reading past the end and going back.
  src->GetFieldValue(0, v);
  out += std::string("past ") + (v.IsNull() ? "NULL" : "value") + "\n";
  src->SetRow(src->RecordCount() - 1);
  for (int32_t i = 0; i < src->FieldCount(); ++i) {
    src->GetFieldValue(i, v);
    out += "last." + std::to_string(i) + " " + (v.IsNull() ? std::string("NULL") : Show(v.AsString())) + "\n";
  }
  return out;
}

template <class F>
std::string Guard(F&& Make, const std::vector<String>& Probes) {
  try {
    return Describe(Make(), Probes);
  } catch (const Exception& e) {
    return std::string("raised ") + typeid(e).name() + " " + Show(e.Message());
  }
}

// "" when both roads agree over the UTF-8 bytes Bytes (as bytes when AsBytes, as
// their UTF-16 text otherwise); else both descriptions.
inline std::string Compare(const std::string& Bytes, const String& Path,
                           const std::vector<String>& Probes, bool AsBytes) {
  const String text = Utf8ToString(Bytes);
  const std::string tree = Guard(
      [&]() -> std::shared_ptr<THtXMLDatasource> {
        std::shared_ptr<THtXMLNode> t(AsBytes ? THtXMLNode::CreatefromJSONBytes(Bytes)
                                              : THtXMLNode::CreatefromJSON(text));
        return std::make_shared<THtJSONDatasource>(std::move(t), Path);
      },
      Probes);
  const std::string direct = Guard(
      [&]() -> std::shared_ptr<THtXMLDatasource> {
        if (AsBytes) return THtJSONDatasource::CreatefromJSONBytes(Bytes, Path);
        return THtJSONDatasource::CreatefromJSON(text, Path);
      },
      Probes);
  if (tree == direct) return {};
  return "path " + Show(Path) + (AsBytes ? " (bytes)" : " (text)") + "\n--- tree\n" + tree +
         "\n--- direct\n" + direct;
}

// Column names made from the names of a tree: its tags and attribute names as
// attributes, and paths of them one and two levels down, with and without "@".
inline void Harvest(const THtNode* n, std::vector<String>& Tags, std::vector<String>& Attrs,
                    int Depth = 0) {
  if (Depth > 6) return;
  if (!n->Tag().empty()) Tags.push_back(String(n->Tag()));
  if (const THtAttributes* a = n->Attributes())
    for (const THtAttribute& x : a->List()) Attrs.push_back(x.Name.Text());
  if (const THtNodeList* kids = n->ChildNodeList())
    for (const THtNode* c : kids->Items()) Harvest(c, Tags, Attrs, Depth + 1);
}

}  // namespace json_direct_diff
