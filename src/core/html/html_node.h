// The HTML node: base of the styled and laid-out elements and of the report
// document. The tree builder (parsing) and the serialisers are virtual operations of
// this class, so subclasses can refine them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/html/system_colors.h"
#include "core/nodes/node.h"
#include "core/nodes/node_list.h"

namespace ht {

class THtmlParser;
enum class THtmlEncoding : uint8_t;
class TFastString;

class THtmlNode : public THtNode {
  HT_NODE_CLASS(THtmlNode);

 public:
  THtmlNode() noexcept = default;
  // A node with the tag; TagType htIdent when the tag is not empty.
  explicit THtmlNode(StringView ATag);

  // Typed access. The children and the parent of an HTML node are HTML nodes: the
  // tree builder creates them with the classes GetElementClass answers.
  THtmlNode* Parent() const noexcept { return static_cast<THtmlNode*>(THtNode::Parent()); }
  // nullptr without child list; an index outside the list raises EListError.
  THtmlNode* GetNode(int32_t Index) const {
    return static_cast<THtmlNode*>(THtNode::GetNode(Index));
  }

  // --- tree builder
  // Builds the node from the parser's items: unless the parser repeats its current
  // item, that item is the node's own start tag; the following items are its
  // content. Returns nullptr when the node ended normally (its end tag, the end of
  // the text), else the node that is closed together with everything inside it
  // (an implied close, a misnested end tag, the depth limit).
  virtual THtmlNode* InternalParse(THtmlParser& Parser);
  // Called when an element's content has been parsed; nothing here.
  virtual void AfterParse();
  // Children written as HTML / replaced by parsed HTML.
  virtual String GetInnerHTML();
  virtual void SetInnerHTML(String Value);
  // The node itself written as HTML / replaced by parsed HTML.
  virtual String GetOuterHTML();
  virtual void SetOuterHTML(String Value);
  // A non-empty value goes through SetAttribute("class", Value); an empty value
  // removes the "class" attribute.
  virtual void SetStyleClass(StringView Value);
  // The open element that a start tag of Tag closes implicitly, stopping at
  // StopNode; nullptr when none.
  virtual THtmlNode* FindImpliedClose(const THtName& Tag, THtmlNode* StopNode);
  // SetAttribute("style", Value).
  virtual void SetSelfStyle(StringView Value);
  // The displayed text: paragraphs, list items, rows and other block elements on
  // lines of their own (CR LF), cells separated by TAB, "br" as CR LF, nothing from
  // scripts, styles, comments and noscript.
  virtual String GetInnerText();
  // Replaces the children by one text node.
  virtual void SetInnerText(StringView Value);
  // The text of the text nodes below, without line breaks of its own; nothing from
  // scripts, styles, comments and noscript.
  virtual String GetRawInnerText();
  // Whether SetInnerHTML parses case-insensitively; true here.
  virtual bool QuirksMode();
  // Replaces the children by the parsed Text.
  virtual void Parse(String Text);
  // Replaces the children by the parsed document whose bytes are given, decoded the
  // way a document loads them (DecodeHtmlBytes); otherwise as Parse.
  void ParseBytes(std::string_view Bytes);
  // Writers into a string builder.
  // The node itself as compact HTML (its outer HTML); a node without tag and parent
  // writes its content and its children.
  virtual void FastInnerHTML(TFastString& FS);
  // The node's text for search and clipboard: link targets and titles included,
  // line breaks after block elements and cells, nothing from heads, scripts, styles
  // and comments.
  virtual void FastInnerText(TFastString& FS);
  // Indented HTML. Level is the nesting level, Spaces the indentation unit;
  // AfterBlock carries between calls whether the next output begins on a new line.
  // A node without parent writes only its children (at Level + 1).
  virtual void FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces, bool& AfterBlock);
  // True for a node class that overrides one of the writers (FastInnerHTML,
  // FastFormattedHTML, FastInnerText, GetInnerText, GetRawInnerText). The writers
  // walk a tree without recursion, so trees of any depth are safe; they hand a
  // descendant to its own (virtual) writer only when it answers true here. A class
  // that overrides a writer overrides this too.
  virtual bool HasCustomWriters() const noexcept { return false; }
  // Takes over the attribute list of the parser's current item.
  virtual void ParseAttributes(THtmlParser& Parser);
  // Moves the children into the parent at this node's place (before or after it).
  virtual void MoveChildrentoParent(bool ABefore);
  // Parses Text into new children appended to this node; the first of them.
  virtual THtmlNode* AddHTML(String Text);
  // Class and inline-style hooks: nothing here (styled elements implement them).
  virtual void CSS(StringView Value);
  virtual void AddClass(StringView CSSClass);
  virtual void RemoveClass(StringView CSSClass);
  virtual bool HasClass(StringView CSSClass);

  // --- properties
  String InnerHTML() { return GetInnerHTML(); }
  String OuterHTML() { return GetOuterHTML(); }
  String InnerText() { return GetInnerText(); }
  String RawInnerText() { return GetRawInnerText(); }
  String Id() const { return GetAttribute(u"id"); }
  void SetId(StringView Value) { SetAttr(u"id", String(Value)); }
  String StyleClass() const { return GetAttribute(u"class"); }
  String SelfStyle() const { return GetAttribute(u"style"); }

  // RemoveClass when HasClass, else AddClass.
  void ToggleClass(StringView CSSClass);
  // Walking from the root with NextNode up to and including this node: the number of
  // nodes passed that have a non-empty tag, the root not counted (0 for the root).
  int32_t AbsoluteTagIndex() const noexcept;
  // Numbers the elements from this node to the end of the tree in document order:
  // every node with a non-empty tag that is neither a comment nor a processing
  // instruction gets "_id" = its number (from 0); a "datapacket" element (any case)
  // without a non-empty "id" gets "id" = the same number.
  void EnumerateElements();

  // Parses HTML text into a temporary tree and returns its inner text; empty text
  // gives an empty string.
  static String HTMLtoText(String Text);
  // Attributes parsed from attribute text ("a=1 b"), as ParseAttributes(Parser).
  void ParseAttributes(StringView Text);
  // Moves every child other than Target into Target at Index (-1: appended).
  void MoveChildrento(THtmlNode* Target, int32_t Index);
  // Moves the child OldNode to the index the child NewNode holds.
  void MoveNode(THtmlNode* OldNode, THtmlNode* NewNode);

  // The process-wide provider of system colours (CSS system-colour names). It is
  // SysThemeColor until the platform layer installs its own; never nullptr.
  static void SetThemeColorPrc(THtThemeColorProc Proc) noexcept;
  static THtThemeColorProc ThemeColorPrc() noexcept;

 private:
  // Parse and ParseBytes: the text, and the encoding it was decoded with.
  void ParseDocument(String Text, THtmlEncoding Encoding, uint32_t Codepage);
};

}  // namespace ht
