// The HTML/XML tokenizer and pull parser, and the rules for a document's text
// encoding.
//
// THTMLTokenizer cuts UTF-16 text into tokens (tag starts and ends, names, "=",
// quoted strings, text runs with character references decoded, comments, CDATA
// sections, declarations, processing instructions, raw script and style bodies).
// THtmlParser turns the tokens into items (a start tag with its attributes, an end
// tag, a text run, a comment, ...) that the tree builder (THtmlNode::InternalParse),
// the XML node and the streaming reader pull one at a time with NextItem.
//
// HTML mode never fails: malformed markup is kept as text or skipped. XML mode
// raises EHtmlParserException with the line (line feeds before the place, from 0)
// and the 1-based character position.
//
// Text of unknown encoding is given to the parser decoded with the system ANSI code
// page (encoding heDefault); a byte-order mark read through code page 1251 or a
// "meta" charset declaration makes the parser decode the rest of the text, and the
// nodes already built under Root, again.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string_parser.h"
#include "core/containers/dictionary.h"
#include "core/containers/object_list.h"
#include "core/encoding/text_input.h"
#include "core/html/html_node.h"
#include "core/nodes/node.h"

namespace ht {

// A parse error of the XML mode; the message carries line and position.
HT_DECLARE_EXCEPTION(EHtmlParserException, Exception);

enum class THtmlEncoding : uint8_t {
  heDefault,  // decoded with the system ANSI code page
  heUTF8,
  heUTF16,
  heANSI  // decoded with the code page in Codepage
};

// One interned tag name of a parse.
struct THtTagRec {
  THtName Name;
};

// The tag names of one parse: equal names (after folding) share one THtName, found
// from the characters in place.
class THtTagDictionary {
 public:
  explicit THtTagDictionary(int32_t Capacity) : dict_(Capacity) {}
  // The name of the Len characters at P (taken as they are).
  const THtName& Intern(const Char* P, int32_t Len);
  // The name of the Len characters at P with A-Z folded to a-z.
  const THtName& InternLower(const Char* P, int32_t Len);

 private:
  struct TKey {
    static StringView Key(const THtTagRec& R) noexcept { return R.Name.Text(); }
    static uint32_t Hash(StringView K) noexcept { return CalcStrHash(K); }
  };
  THtObjectDictionary<THtTagRec, TKey, true> dict_;
};

// XML 1.0's reading of the raw characters of [From, To) (references are no part of
// them): line ends (CR LF and a lone CR) become LF, and in an attribute value
// (Attribute) every tab, CR and LF becomes a space, CR LF one space. Rewrites in
// place and returns the new end.
Char* NormaliseXMLBlanks(Char* From, Char* To, bool Attribute) noexcept;

class THTMLTokenizer {
 public:
  // Skips every leading character with a code of 32 or less.
  THTMLTokenizer(String Text, bool AXMLMode);

  // Reads the next token into TokenType and Token. False at the end of the text
  // (Eof set), and for a run of blanks that reaches the end. With AllowString false,
  // quotes met inside a tag are skipped instead of starting a string.
  bool NextToken(bool AllowString);

  // The cursor over the text.
  TStringParser Parser;
  // The tag name read right after the last "<" (held by TagDictionary); a "/" token
  // clears it. Decides whether a raw script or style body follows the next ">".
  const THtName* LastTag = nullptr;
  // Between a tag's "<" and its ">".
  bool InTag = false;
  // Keep the case of tag names.
  bool CaseSensitive;
  THTMLTokenType TokenType = THTMLTokenType::htUnknown;
  // Text of the current token; tag starts, tag ends, "/" and "=" leave it unchanged.
  String Token;
  // The interned name (held by TagDictionary) when the current token is a tag name
  // read right after "<"; nullptr otherwise.
  const THtName* TokenName = nullptr;
  // Offsets (from 0) of the current token's start and of the position after it.
  int32_t StartPos = 0;
  int32_t EndPos = 0;
  bool Eof = false;
  bool XMLMode;
  // The interning dictionary of tag names (owned by the parser).
  THtTagDictionary* TagDictionary = nullptr;

 private:
  void ReadTagName();
  void ReadIdent();
  void ReadText();
  void ReadString();
  // Appends [From, To) to Out; in XML mode through NormaliseXMLBlanks.
  void AppendRaw(String& Out, const Char* From, const Char* To, bool Attribute);
  // At the "&" of a reference: appends the decoded character(s) to Out.
  void ReadEntity(String& Out);
  void ReadComment();
  void ReadCData();
  void ReadDeclaration();
  // XML mode: the end of a document type declaration starting at Start (after
  // "<!"), its internal subset ("[...]") read as one with its quoted literals,
  // comments and processing instructions; files the general entities it declares.
  const Char* ReadDoctype(const Char* Start);
  // Appends the replacement text of the declared entity Name to Out, references
  // in it expanded; raises for a reference to itself and past the limits below.
  void ExpandEntity(const String& Name, String& Out, int32_t Depth);
  [[noreturn]] void EntityError(const String& Name, const char* What);

  // Internal general entities of the document's type declaration (XML mode): name
  // to literal value, character references already replaced. External entities are
  // never read: their references stay in the text as written.
  std::unordered_map<String, String> FEntities;
  // A tag has begun: a document type declaration can come no more.
  bool FTagSeen = false;
  // Names being expanded (a cycle is an error), and the characters the expansions
  // of the document have produced so far (bounded, so that entities nesting each
  // other cannot blow a small document up to gigabytes).
  std::vector<const String*> FExpanding;
  int64_t FExpanded = 0;
  // The size of the text being expanded into at which the expansion fails.
  size_t FExpandStop = 0;
  void ReadDirective();
  void ReadScript();
  void ReadStyle();
};

class THtmlTreeBuilder;

class THtmlParser {
 public:
  // A parser over Text. CaseSensitive starts false even in XML mode; XML callers set
  // it after creation.
  THtmlParser(String Text, bool AXMLMode);
  ~THtmlParser();
  THtmlParser(const THtmlParser&) = delete;
  THtmlParser& operator=(const THtmlParser&) = delete;

  // Reads the next item into the public fields; false when the text is exhausted (a
  // tag cut off by the end of the text is not delivered).
  bool NextItem();

  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) noexcept;
  bool XMLMode() const noexcept { return FXMLMode; }

  // Switches the rest of the text, and Root's subtree, to UTF-8 when the text read
  // through the ANSI code page looks like UTF-8. Acts only for heUTF8.
  void ChangeEncoding(THtmlEncoding NewEncoding, uint32_t NewCodePage);

  // The encoding of a file from its first 4,096 bytes: a byte-order mark, UTF-16
  // without mark, UTF-8 by its byte patterns, else heDefault with ACodePage taken
  // from a "charset=" declaration (0 without one). File errors pass on.
  static THtmlEncoding GetFileEncoding(StringView AFileName, uint32_t& ACodePage);
  // The same from a document's bytes (only the first 4,096 are looked at).
  static THtmlEncoding GetBytesEncoding(std::string_view Bytes, uint32_t& ACodePage);
  // The Windows code page named by a (lower-case) charset text, 0 when unknown
  // (the names of HtmlCharsetNames).
  static uint32_t CharsettoCodepage(StringView Charset);

  // Depth of open elements, kept by the XML reader.
  int32_t FStackLevel = 0;
  // The HTML tree builder reading this parser while there is one (it attaches and
  // detaches itself).
  THtmlTreeBuilder* TreeBuilder = nullptr;

  // --- the current item
  THTMLTokenType TagType = THTMLTokenType::htUnknown;
  // Name of a start or end tag (A-Z folded unless CaseSensitive); empty otherwise.
  THtName Tag;
  // Text of a text, comment, directive, CDATA, declaration or raw-body item.
  String Value;
  // The item needs no end tag.
  bool TagClosed = false;
  bool IsCloseTag = false;
  // The next NextItem delivers the current item again.
  bool RepeatCurrent = false;
  // Attributes of the current start tag; a node takes the list over.
  std::unique_ptr<THtAttributes> Attributes;
  // Where implied closes stop and whose subtree is decoded again on an encoding
  // change; nullptr unless the caller sets it.
  THtmlNode* Root = nullptr;
  // The tree's root, passed to GetElementClass.
  THtmlNode* GlobalRoot = nullptr;
  THtmlEncoding Encoding = THtmlEncoding::heDefault;
  uint32_t Codepage = 0;
  // Start offset (from 0) of the last token read for the item.
  int32_t StartPos = 0;
  // Interned tag names of the parse.
  THtTagDictionary TagList{255};
  // "meta" elements never change the encoding.
  bool IgnoreMetaEncoding = false;

 private:
  String FAttrname;
  String FAttrvalue;
  // The attributes of the tag being read, in the order met, and their indices in
  // the order of the attribute list; they go to Attributes at the end of the tag.
  std::vector<THtAttribute> FPending;
  std::vector<int32_t> FPendingOrder;
  std::unique_ptr<THTMLTokenizer> Tokenizer;
  bool FXMLMode;
  bool FEncodingProcessed = false;
  bool FCaseSensitive = false;
  // Open "svg" and "math" elements around the current tag (-1: not counted yet;
  // the first tag counts those around Root). Folded attribute names of SVG and
  // MathML elements get back their capitals (AdjustForeignName).
  int32_t FSvgDepth = -1;
  int32_t FMathDepth = 0;

  // Reads the attributes of a tag up to its end; false at the end of the text.
  bool ReadTagAttributes();
  // FAttrname, folded, as the HTML standard names it in SVG content ("viewBox")
  // and in MathML ("definitionURL").
  void AdjustForeignName();
  // Counts the current tag's "svg" or "math" element in or out.
  void CountForeignTag();
  bool ScanTagAttributes();
  // THtAttributes::Find over the pending attributes: true when Name is there; Index
  // is its place (or the insertion place) in FPendingOrder.
  bool FindPending(StringView Name, bool ACaseSensitive, size_t& Index) const noexcept;
  // Adds Name to the pending attributes when absent; when present, AddIfAbsent
  // leaves it, otherwise its value is replaced (THtAttributes::SetAttribute).
  void StorePending(StringView Name, StringView Value, bool AddIfAbsent);
  // Consumes a script or style end tag after its raw body; false at the end.
  bool SkipRawEndTag();
  void ApplyMetaCharset();
  // Restarts the cursor on the rest of the text decoded with Cp (UTF-8 for
  // CP_UTF8) and re-decodes Root's subtree.
  void RedecodeRest(std::string_view RestBytes, int32_t Cp);
  THtAttributes& EnsureAttributes();
  [[noreturn]] void RaiseAttributeError();
};

// The text of an HTML document's bytes the way a document loads it: a byte-order
// mark or UTF-8 byte patterns decide (GetBytesEncoding), else a supported charset
// declaration found near the start, else the ANSI code page. Encoding and Codepage
// tell the parser what was used (a "meta" charset met while parsing may still
// switch it): heUTF16, heUTF8, heANSI with the code page, or heDefault.
String DecodeHtmlBytes(std::string_view Bytes, THtmlEncoding& Encoding, uint32_t& Codepage);

}  // namespace ht

HT_ENUM_NAMES(ht::THtmlEncoding, u"heDefault", u"heUTF8", u"heUTF16", u"heANSI");
