// The node of every XML and JSON document: the configuration file, the goods lists,
// report contexts, data packets, schema files and every JSON answer of the
// marketplace APIs are trees of THtXMLNode.
//
// Kinds of node: an element has a tag and TagType htIdent; a text node has no tag
// and its text in Content; comments (htComment), processing instructions
// (htDirective), CDATA sections (htCData) and other <!...> declarations (htCustom)
// have no tag and their inner text in Content.
//
// Where text goes when XML is read: the first text of an element that comes before
// any child is the element's own content; later texts become text children. Blank
// texts (empty or whitespace only) are appended to the element's own content
// wherever they stand, unless the element carries xml:space="preserve"; the blanks
// that stood after its last child are remembered (TrailingBlanks), so that the
// writers put them back there. The Value of an element is its own content followed
// by the content of every child without tag.
//
// Beside the root element a document keeps its processing instructions before the
// root (ProcessingInstructins) and, in Prolog, its document type declaration and
// comments before the root and the comments and processing instructions after it,
// in document order; the writers write them back in their places.
//
// JSON maps onto the same trees: a top-level object or array is the element "object"
// or "array", a member holding an object or array is a child element named after the
// member, scalar members are attributes holding the text as written, and array
// elements are children named "object", "array" or "value". Top-level objects
// separated by commas become the "object" children of a root "array".
//
// Tags and attribute names are kept exactly as written, namespace prefixes included;
// attribute lists are case-sensitive. Reading, copying, writing and freeing trees
// never recurse per level of the tree, except the readers, which refuse more than
// 1,025 open elements or containers.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/html/html_parser.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"
#include "core/xml_json/json_tokenizer.h"
#include "core/xml_json/xml_error.h"

namespace ht {

class TFastString;
class TFastRawString;
struct ReflectObject;
struct ReflectType;

// The most elements the XML reader lets open at once is XMLMaxLevel + 1, as for JSON
// containers (JSONMaxLevel): an element that starts while more than XMLMaxLevel are
// open raises "XML contains too many nested elements".
inline constexpr int32_t XMLMaxLevel = 1024;

// The XML declaration written before the UTF-8 forms.
inline constexpr char XMLUTF8Header[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// A part of a document outside its root element other than a processing
// instruction before it.
struct TXMLPrologItem {
  // htCustom: a document type declaration (before the root only); htComment; or
  // htDirective: a processing instruction after the root.
  THTMLTokenType Kind = THTMLTokenType::htComment;
  // As it was written between "<!" and ">", "<!--" and "-->", or "<?" and "?>" (an
  // internal subset included).
  String Text;
  // Stands after the root element.
  bool AfterRoot = false;
  // Before the root: the number of processing instructions (ProcessingInstructins)
  // that stand before this item.
  int32_t PIsBefore = 0;
};

class THtXMLNode : public THtNode {
  HT_NODE_CLASS(THtXMLNode);

 public:
  // An empty node: no tag, no children, no attributes.
  THtXMLNode() noexcept = default;
  // Reads XML text into a new node (see LoadFromString).
  explicit THtXMLNode(String XML);
  ~THtXMLNode() override;

  // --- construction (each factory frees the partly built node when it fails)
  // Reads XML text into a new node.
  static std::unique_ptr<THtXMLNode> Create(String XML);
  // Stores ATagObject first, then reads XML as Create does.
  static std::unique_ptr<THtXMLNode> CreateWithTag(String XML, void* ATagObject);
  // A node with tag AName and own content AValue whose parent link is AParent; it is
  // not added to AParent's children.
  static std::unique_ptr<THtXMLNode> CreateFromName(StringView AName, StringView AValue,
                                                    THtXMLNode* AParent);
  // Reads JSON text into a new node (see LoadFromJSON).
  static std::unique_ptr<THtXMLNode> CreatefromJSON(String JSON);
  // Reads JSON bytes into a new node (see LoadFromJSONBytes).
  static std::unique_ptr<THtXMLNode> CreatefromJSONBytes(
      std::string_view Bytes, THtmlEncoding AEncoding = THtmlEncoding::heDefault);
  // The text of the stream (StreamtoText), read as JSON when IsJSON, else as XML.
  // JSON of fewer than three bytes is read as well.
  static std::unique_ptr<THtXMLNode> CreateFromStream(std::istream& AStream,
                                                      THtmlEncoding AEncoding, bool IsJSON);
  // The text of the file (StreamtoText), read as XML. A file that cannot be opened
  // raises EFOpenError.
  static std::unique_ptr<THtXMLNode> CreateFromFile(
      StringView FileName, THtmlEncoding Encoding = THtmlEncoding::heDefault);

  // The text of a stream's bytes (from its current position to its end):
  // - UTF-8 when AEncoding is heUTF8 or the bytes begin with EF BB BF (skipped);
  // - UTF-16 after the mark FF FE (little-endian) or FE FF (big-endian);
  // - UTF-16 little-endian without mark when AEncoding is heUTF16;
  // - UTF-16 big-endian without mark when the first byte is 0;
  // - otherwise UTF-8 when the bytes are valid UTF-8 with at least one multi-byte
  //   sequence, else the ANSI code page (heDefault and heANSI both detect).
  // Fewer than three bytes raise EHtXML "Cannot load empty stream".
  static String StreamtoText(std::string_view Bytes, THtmlEncoding AEncoding);
  static String StreamtoText(std::istream& AStream, THtmlEncoding AEncoding);

  // --- reading into this node
  // Reads XML text into this (empty) node: processing instructions before the root
  // element go to ProcessingInstructins, the root element fills the node. A text of
  // only white space and processing instructions leaves the node empty; any other
  // text without an element raises EHtXML "XML has no root element". Parser errors
  // (EHtmlParserException) and EHtXML pass on; the node then keeps what was read. Subclasses may
  // refine it.
  virtual void LoadFromString(String XML);
  // Fills this node from a pull parser positioned on the node's start tag.
  virtual void ParseElement(THtmlParser& P);
  // Reads JSON text into this node (see the mapping above). Errors are
  // EHtJSONParserException, or the tokenizer's EConvertError for a malformed number;
  // the node then keeps what was read.
  void LoadFromJSON(String JSON);
  // The text of Bytes (StreamtoText), read as XML (LoadFromString). UTF-8 and plain
  // ASCII are read straight from the bytes when the node is an empty THtXMLNode
  // (xml_utf8_reader.h), into the same tree.
  void LoadFromBytes(std::string_view Bytes, THtmlEncoding AEncoding = THtmlEncoding::heDefault);
  // Reads the JSON text of bytes into this node: the text StreamtoText gives for
  // them (for fewer than three bytes, DecodeTextBytes'), read as LoadFromJSON reads
  // it, with the same tree or error. Well-formed UTF-8 (and ASCII) is read from the
  // bytes themselves, without a whole UTF-16 copy.
  void LoadFromJSONBytes(std::string_view Bytes,
                         THtmlEncoding AEncoding = THtmlEncoding::heDefault);
  // Reads JSON into this (empty) node as LoadFromJSON and LoadFromJSONBytes do,
  // handing the rows of a long list on while it reads, so that the whole tree is
  // never held: the elements of every container tagged RowTag (the outermost ones;
  // one inside a row is part of the row) stay in the tree until BatchSize of them
  // are complete or their container closes; then OnRows is called with this node,
  // whose tree holds those rows beside what was read outside them (an object's
  // scalar members are its attributes once it has closed), and the rows are freed.
  // OnRows returning false hands no later rows on; the reading goes on. At the end
  // the node holds the whole tree less the rows of those containers. Errors are
  // LoadFromJSON's; the rows handed on before one stay handed on.
  using TJSONRowsProc = std::function<bool(THtXMLNode& Root)>;
  void LoadFromJSONRows(String JSON, StringView RowTag, int32_t BatchSize,
                        const TJSONRowsProc& OnRows);
  void LoadFromJSONRowsBytes(std::string_view Bytes, StringView RowTag, int32_t BatchSize,
                             const TJSONRowsProc& OnRows,
                             THtmlEncoding AEncoding = THtmlEncoding::heDefault);
  // As CreateFromStream and CreateFromFile, into this node.
  void LoadFromStream(std::istream& AStream, THtmlEncoding AEncoding, bool IsJSON);
  void LoadFromFile(StringView FileName, THtmlEncoding Encoding = THtmlEncoding::heDefault);

  // --- the XML text of the node
  // Code of the node.
  String XML() const { return Code(); }
  // Frees the children and attributes, then reads the text as LoadFromString does.
  // Processing instructions already held stay; new ones are appended. The prolog
  // becomes that of the text.
  void SetXML(String Value);

  // --- kinds of node
  // The node came from a JSON array.
  bool IsArray() const noexcept { return FIsArray; }
  void SetIsArray(bool Value) noexcept { FIsArray = Value; }
  // The element carries xml:space="preserve" (set when the element is read).
  bool PreserveSpace() const noexcept { return FPreserveSpace; }
  void SetPreserveSpace(bool Value) noexcept { FPreserveSpace = Value; }
  // The child list exists and is not empty.
  bool HasChildNodes() const noexcept { return Count() > 0; }
  // The node has own content and is not a comment.
  bool IsTextElement() const noexcept {
    return !FContent.empty() && TagType != THTMLTokenType::htComment;
  }
  // The tag after its first ":", or the whole tag.
  String LocalName() const;
  // The tag before its first ":", or empty.
  String Prefix() const;

  // The parent when it is an XML node, else nullptr.
  THtXMLNode* Parent() const noexcept;
  // Stores the parent link only; the node does not move.
  void SetParentLink(THtXMLNode* Value) { SetParent(Value); }

  // --- the text model
  // Own content followed by the content of every child without tag.
  String Value() const;
  // How many characters at the end of the own content are blanks that stood after
  // the last child when the element was read (0 for everything else). Writing the
  // content (SetContent, SetValue) makes it 0.
  uint32_t TrailingBlanks() const noexcept { return FTrailingBlanks; }
  void SetTrailingBlanks(uint32_t Value) noexcept { FTrailingBlanks = Value; }
  void SetContent(StringView Value) override;
  // A node without tag takes the text as content; an element without own content
  // but with children writes it into its first child without tag when there is one;
  // otherwise the element's own content takes it.
  void SetValue(StringView AValue);

  // --- building and changing the tree
  // A new element child named AName, appended. A name with "/" creates a chain (the
  // part before the first "/" is always a new child) and returns its last node.
  THtXMLNode* Add(StringView AName);
  // Appends Node (taken out of a former parent's list) and returns it.
  THtXMLNode* AddNode(THtXMLNode* Node);
  // Inserts Node at Index (0 .. Count) of the child list and returns it.
  THtXMLNode* InsertNode(int32_t Index, THtXMLNode* Node);
  // The same with a node the caller owns; on failure the node is freed.
  THtXMLNode* AddNode(std::unique_ptr<THtXMLNode> Node);
  THtXMLNode* InsertNode(int32_t Index, std::unique_ptr<THtXMLNode> Node);
  // Frees the child at index; "Node index %d out of range" when there is none.
  void Delete(int32_t index);
  // Takes Node out of the child list without freeing it and hands it to the caller,
  // parent link cleared; "Child node not found" when Node is not a child.
  std::unique_ptr<THtXMLNode> Extract(THtXMLNode* Node);
  // Makes this node a deep copy of Source: tag, own content, TagType, attributes and
  // every descendant (each created with its own class), with their array and
  // preserve-space marks and trailing blanks. Processing instructions, the prolog
  // and TagObject are not copied.
  void Assign(const THtXMLNode* Source);
  // A new THtXMLNode tree equal to this one (tags, contents, TagTypes, attributes,
  // array and preserve-space marks, trailing blanks); processing instructions, the
  // prolog and TagObject are not copied.
  std::unique_ptr<THtXMLNode> Clone() const;
  // When XN has attributes, replaces this node's attributes by a copy of them;
  // nothing happens when it has none.
  void CopyAttributesFrom(const THtNode* XN);
  // Lower-cases every attribute name (full Unicode lower-casing). The list stays
  // sorted; when two names become equal the first of them in list order is kept.
  void LowerAttributes();
  // Every descendant element (not this node) loses its namespace prefix: the tag
  // becomes the text after its first ":". Attribute names stay.
  void RemoveNamespaces();
  // A non-empty AttrValue sets the attribute; an empty one removes it.
  void SetorRemoveAttribute(StringView AttrName, StringView AttrValue);
  // Appends PI (the text between "<?" and "?>") to the processing instructions.
  void AddProcessingInstruction(StringView PI);
  // Appends an item to the prolog (see TXMLPrologItem; Text as it stands, never
  // escaped). An item before the root goes after the processing instructions held
  // now.
  void AddPrologItem(THTMLTokenType Kind, StringView Text, bool AfterRoot);
  // Removes every prolog item.
  void ClearProlog() noexcept {
    if (FDoc) FDoc->Prolog.clear();
  }
  // Sorts the children by the value of attribute AttrName, case-sensitively.
  void SortbyAttr(StringView AttrName, bool Asc);
  // Sets AValue through a path of the XPath subset, creating missing elements:
  // "settings/printer" creates both elements when missing and writes the Value of
  // printer; "item[@id='3']/@qty" changes only existing matching items; "@width"
  // sets an attribute of this node. A leading "/" does not move to the root.
  void XPathSet(StringView APath, StringView AValue);

  // --- objects and records (object_xml.h; the walk is described there)
  // Writes the public and published members of O (its class first, then each base
  // class) as attributes and child elements of a new child TagName ("Object" when
  // empty) when AsChild, else of this node, whose tag becomes TagName (or "Object"
  // when it has none). ClassProp follows members holding objects and interfaces;
  // UpperCaseName upper-cases member names and enumeration values (A-Z only).
  // Returns the container. A nil O raises EHtXML.
  THtXMLNode* AddObject(const ReflectObject& O, StringView TagName, bool AsChild, bool ClassProp,
                        bool UpperCaseName);
  // The same for the record at R of record type RecTypeInfo (Reflect::TypeOf<R>()):
  // member names are always upper-cased, enumeration values with full Unicode
  // upper-casing. A nil R or a type that is not a record raises EHtXML.
  THtXMLNode* AddRecord(const void* R, const ReflectType* RecTypeInfo, StringView TagName,
                        bool AsChild, bool ClassProp);

  // --- reading the tree
  // The child at Index; "Node index %d out of range" (EHtXML) when there are no
  // children or Index is outside the list. A child that is not an XML node gives
  // nullptr.
  THtXMLNode* GetNode(int32_t Index) const;
  // Path split at the first "/": the first direct child with that exact tag, then
  // the rest below it; nullptr when any part is missing.
  THtXMLNode* NodebyName(StringView NodeName) const;
  // The first direct child whose tag is NodeName or a prefix, ":" and NodeName.
  THtXMLNode* NodebyNameNS(StringView NodeName) const;
  // The first direct child whose attribute AttrName equals AttrValue exactly.
  THtXMLNode* NodebyAttr(StringView AttrName, StringView AttrValue) const;
  // As NodebyName, creating every missing part of the path.
  THtXMLNode* GetCreateNode(StringView NodeName);
  // Value of NodebyName(NodeName), or empty.
  String SafeNodeValue(StringView NodeName) const;
  // The pseudo-attribute AttrName of the first processing instruction whose text
  // begins with PIName and a blank; empty when none or unreadable. Never raises.
  String GetPIAttribute(StringView PIName, StringView AttrName) const;
  // XPathValue(Name) / XPathSet(Name, Value).
  String GetNode1(StringView Name) const;
  void SetNode(StringView Name, StringView AValue) { XPathSet(Name, AValue); }

  // The processing instructions read before the root element; nullptr until the
  // first one.
  const std::vector<String>* ProcessingInstructins() const noexcept {
    return FDoc && !FDoc->PIs.empty() ? &FDoc->PIs : nullptr;
  }
  // The document type declaration and comments around the root element and the
  // processing instructions after it, in document order; nullptr until the first.
  // Assign and Clone do not copy them.
  const std::vector<TXMLPrologItem>* Prolog() const noexcept {
    return FDoc && !FDoc->Prolog.empty() ? &FDoc->Prolog : nullptr;
  }

  // --- XML text
  // The document forms write the prolog in its place: Code and FormattedCode each
  // processing instruction and prolog item before the root followed by CR LF, and
  // each one after it preceded by CR LF; the UTF-8 forms, which write no processing
  // instructions, the items before the root followed by LF (UTF8Code) or preceded by
  // CR LF (UTF8FormattedCode), and those after it preceded by the same.
  // Compact XML of the node and its subtree, inside its prolog and processing
  // instructions.
  String Code() const;
  // Indented XML (CR LF, two blanks per level); the node is written as a root.
  String FormattedCode() const;
  // The node's own content as it stands, followed by the compact XML of each child;
  // empty for a node without tag.
  String InnerCode() const;
  // Compact XML as UTF-8, after the XML declaration and LF when AddHeader.
  std::string UTF8Code(bool AddHeader) const;
  // Indented XML as UTF-8, after the XML declaration when AddHeader; every element,
  // the root included, begins on a new line.
  std::string UTF8FormattedCode(bool AddHeader) const;
  // The file becomes EF BB BF followed by UTF8Code(true) / UTF8FormattedCode(true);
  // it is replaced atomically.
  void SaveToFileUTF8(StringView FileName) const;
  void SaveToFileUTF8Format(StringView FileName) const;
  // The file becomes Code in the ANSI code page, without mark ('?' for characters
  // the page lacks); replaced atomically.
  void SaveToFileANSI(StringView FileName) const;

  // The writers into builders.
  void FastCode(TFastString& FS) const;
  void FastFormattedCode(TFastString& FS) const;
  void FastUTF8Code(TFastRawString& FS) const;
  void FastUTF8FormattedCode(TFastRawString& FS) const;

  // --- virtual operations of the node
  // THtXMLNode for every tag; subclasses that want children of their own class
  // override it.
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;
  // A case-sensitive list.
  void CreateAttributes() override;

  // The node as an XML node, or nullptr when it is none.
  static THtXMLNode* Cast(THtNode* Node) noexcept { return dynamic_cast<THtXMLNode*>(Node); }

 private:
  // EListError unless Index is a place InsertNode can put Node at.
  void CheckInsertIndex(int32_t Index, const THtXMLNode* Node);
  friend class TXMLJSONBuilder;
  friend class TXMLReader;
  friend class TObjectXMLWriter;

  bool FIsArray = false;
  bool FPreserveSpace = false;
  uint32_t FTrailingBlanks = 0;
  // What a document holds outside its root element, made on the first part.
  struct TDocumentParts {
    std::vector<String> PIs;
    std::vector<TXMLPrologItem> Prolog;
  };
  std::unique_ptr<TDocumentParts> FDoc;
  TDocumentParts& EnsureDoc() {
    if (!FDoc) {
      // Only a root's parts are freed with a whole tree (see THtNodeArena::TTreeKind).
      if (FParent)
        if (THtNodeArena* a = FindArena()) a->NotWhole();
      FDoc = std::make_unique<TDocumentParts>();
    }
    return *FDoc;
  }

  // A new node of the class GetElementClass answers for AName, with the tag and
  // TagType htIdent, not yet in the tree.
  std::unique_ptr<THtXMLNode> MakeElement(StringView AName);
  std::unique_ptr<THtXMLNode> MakeElement(const THtName& AName);
  // Appends Child and links it to this node.
  THtXMLNode* AttachChild(std::unique_ptr<THtXMLNode> Child);
  // MakeElement(AName), then AttachChild, in one step: the readers' way of adding a
  // child. A plain THtXMLNode answers its own class for every child, so its children
  // are made here at once.
  // Last is the child the reader attached before (nullptr for the first); it becomes
  // the new child.
  THtXMLNode* AttachElement(const THtName& AName, THtNode*& Last) {
    if (typeid(*this) != typeid(THtXMLNode)) {
      THtXMLNode* n = AttachChild(MakeElement(AName));
      Last = n;
      return n;
    }
    auto* n = new THtXMLNode;
    // A name the readers hold in the tree's arena, where the node is placed.
    n->SetTag(THtName::Borrow(AName));
    n->TagType = THTMLTokenType::htIdent;
    LinkChild(n, Last);
    return n;
  }
  // MakeElement, then AttachChild.
  THtXMLNode* AddElement(StringView AName) { return AttachChild(MakeElement(AName)); }
  // Sets an attribute, also with an empty value on a node without attribute list.
  void StoreAttribute(StringView Name, StringView AValue);
  // Makes this node's tag, content, kind, marks, attributes and children those of
  // Source, which is left empty.
  void TakeOver(THtXMLNode& Source);
};

}  // namespace ht
