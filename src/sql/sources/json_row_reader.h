// The JSON row source's reading straight from the text (xml_datasource.h): which
// rows a row path gives and where each one stands in the text, and each row read
// into a light form (its elements, attributes and values as the node tree would
// hold them) from which plain column paths are answered.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/html/html_parser.h"

namespace ht {

class THtXMLNode;

// A row path the text can be read for: "" (the children of the top node), plain
// names joined by "/" (from the top node), or "//" and plain names (any node below
// the top one named by the first name, then children).
struct TJSONRowPath {
  enum TMode : uint8_t { rmChildren, rmRelative, rmDeep };
  TMode Mode = rmChildren;
  std::vector<String> Steps;
  // False for any other row path.
  static bool Compile(const String& AXPath, TJSONRowPath& Out);
};

// Where a row stands: a container from its first token inside to just after its
// closing bracket, or a scalar element of an array (its token).
struct TJSONRowSpan {
  enum TKind : uint8_t { rkObject, rkArray, rkValue };
  uint32_t Begin = 0;
  uint32_t End = 0;
  TKind Kind = rkObject;
};

// The text of a JSON row source, shared by its clones: UTF-8 bytes read as they
// stand, or UTF-16 text; and the tree of the whole text, built when first asked.
class TJSONRowText {
 public:
  // Over UTF-16 text.
  explicit TJSONRowText(String AText);
  // Over bytes read as THtXMLNode::LoadFromJSONBytes reads them. Raises the JSON
  // errors that reading raises only from FindRows.
  TJSONRowText(std::string ABytes, THtmlEncoding AEncoding);

  // The rows of APath in document order, with the errors the tree reader raises;
  // false when the text is of a shape whose tree the walk cannot follow (the tree
  // must be asked then).
  bool FindRows(const TJSONRowPath& APath, std::vector<TJSONRowSpan>& Rows);
  // The tree of the whole text (built once; the text's reader raises as before).
  std::shared_ptr<THtXMLNode> Tree();
  bool Wide() const { return FWide; }
  // Whether the text was found to be in the strict form of JSON (see FindRows):
  // names without escapes, scalar members with names, well-formed UTF-8.
  bool Strict() const { return FStrict; }
  const uint8_t* Bytes() const { return FU8; }
  size_t ByteCount() const { return FU8Count; }
  const char16_t* Units() const { return FText.data(); }
  size_t UnitCount() const { return FText.size(); }

 private:
  std::string FBytes;
  THtmlEncoding FEncoding = THtmlEncoding::heDefault;
  bool FFromBytes = false;
  String FText;  // the UTF-16 text (given, or decoded from the bytes)
  bool FWide = true;
  bool FStrict = false;
  const uint8_t* FU8 = nullptr;  // the UTF-8 text in FBytes
  size_t FU8Count = 0;
  std::once_flag FTreeOnce;
  std::shared_ptr<THtXMLNode> FTree;
};

// One row read from the text: its elements as the tree holds them (the row is
// element 0), and the scalar members of its objects (their attributes). Over text
// in the strict form a scalar's value is decoded only when it is asked for.
class TJSONLightRow {
 public:
  // A scalar's text, or a name: decoded, or where it stands in the text (a
  // scalar's token; a name's units between its quotes, Count of them).
  struct TScalar {
    uint32_t At = 0;
    uint32_t Count = 0;
    bool Decoded = true;
    String Text;
  };
  struct TNode {
    int32_t FirstChild = -1;
    int32_t LastChild = -1;
    int32_t Next = -1;
    TJSONRowSpan::TKind Kind = TJSONRowSpan::rkObject;
    mutable TScalar Tag;
    mutable TScalar Value;  // a scalar element's text
  };
  struct TAttr {
    int32_t Node = 0;
    mutable TScalar Name;
    mutable TScalar Value;
  };

  // Reads ARow of AText.
  void Read(const TJSONRowText& AText, const TJSONRowSpan& ARow);

  // The value of attribute AName of element 0 (exact name, the last member of
  // that name); null when there is none.
  const String* Attribute(StringView AName) const;
  // The attribute names of element 0 as the tree's list holds them.
  std::vector<String> AttributeNames() const;
  // Whether element 0 has attributes.
  bool HasAttributes() const;

  // A plain path's matches below element 0 (Steps child names in turn).
  void Match(const std::vector<String>& Steps, std::vector<int32_t>& Out) const;
  // The value of attribute AName of element N, null when it has none.
  const String* NodeAttribute(int32_t N, StringView AName) const;
  const TNode& Node(int32_t N) const { return FNodes[size_t(N)]; }
  // The text of scalar element N.
  const String& NodeValue(int32_t N) const { return Text(FNodes[size_t(N)].Value); }

 private:
  template <class TUnit>
  void ReadUnits(const TUnit* Begin, const TUnit* End, const TJSONRowSpan& ARow);
  template <class TUnit>
  void ReadStrict(const TUnit* Begin, const TUnit* End, const TJSONRowSpan& ARow);
  template <class TUnit>
  void Decode(const TUnit* Begin, const TUnit* End, TScalar& S) const;
  const String& Text(TScalar& S) const;
  const String& NameText(TScalar& S) const;
  // Whether name (or tag) S is AName.
  bool SameName(TScalar& S, StringView AName) const;
  int32_t AddNode(int32_t Parent, TJSONRowSpan::TKind Kind);

  const TJSONRowText* FText = nullptr;  // the text of the row read last
  std::vector<int32_t> FStack;

  std::vector<TNode> FNodes;  // reused from row to row (their texts keep their room)
  size_t FNodeCount = 0;
  std::vector<TAttr> FAttrs;
  size_t FAttrCount = 0;
};

}  // namespace ht
