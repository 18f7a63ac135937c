// Markdown to HTML: TMDParser splits the text into classified lines and renders
// them into blocks (paragraphs, headings, rules, block quotes, nested lists,
// indented and fenced code, tables, raw HTML blocks); Escape formats the inline
// text of one block. The dialect is this reader's own, not CommonMark: raw HTML
// passes through, emphasis markers toggle states that may stay open across lines,
// and "^", "~" and "~~" write superscript, subscript and strike-through.
//
// Line plug-ins derive from TMDExtension and are registered process-wide with
// RegisterExtenstion (at start-up, not from a static initialiser); every parser
// created afterwards holds one instance of each and calls it before each line is
// rendered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/fast_string.h"
#include "core/base/string.h"
#include "office/base/office_document.h"

namespace ht {

enum class TMDLineType : uint8_t {
  mlNone,
  mlHTML,
  mlBlankLine,
  mlH1Line,
  mlH2Line,
  mlHeader,
  mlHRuler,
  mlOrderedList,
  mlList,
  mlCodeblock,
  mlTableRow,
  mlTableHeader
};

struct TMDLine {
  String s;
  TMDLineType LType = TMDLineType::mlNone;
  bool AddLineBreak = false;
  bool IsTableHeader = false;
  uint16_t Param = 0;
  uint16_t QuoteLevel = 0;
  uint16_t Ident = 0;
  String Lang;
};

class TMDParser;

class TMDExtension {
 public:
  TMDExtension() = default;
  virtual ~TMDExtension() = default;
  // Sees line Line before it is rendered; may change the lines' fields and the
  // index (rendering goes on after the index it leaves). The result is not used.
  virtual bool ProcessLine(TMDParser* Sender, int32_t& Line);
};

// Makes one extension instance.
using TMDExtensionClass = std::function<std::unique_ptr<TMDExtension>()>;

// Turns Code into finished HTML and returns true, or returns false to have it
// escaped.
using TMDSyntaxHighlightEvent = std::function<bool(String& Code, const String& Lang)>;

class TMDParser {
 public:
  // Nesting limits: list levels and quote levels beyond these stay at the limit.
  static constexpr int32_t kMaxListDepth = 32;
  static constexpr int32_t kMaxQuoteLevel = 32;

  // Splits and classifies AText; nothing is rendered yet.
  explicit TMDParser(StringView AText);
  ~TMDParser();
  TMDParser(const TMDParser&) = delete;
  TMDParser& operator=(const TMDParser&) = delete;

  // Renders the lines into OutStream (once).
  void Render();
  int32_t Count() const { return int32_t(Lines.size()); }
  // The HTML of one piece of inline text.
  String Escape(StringView S);
  // The rendered HTML.
  String HTML() const { return OutStream ? OutStream->AsString() : String(); }

  TMDSyntaxHighlightEvent OnSyntaxHighlight;
  std::vector<TMDLine> Lines;
  std::unique_ptr<TFastString> OutStream;

  static void RegisterExtenstion(TMDExtensionClass AExtensionClass);
  template <class T>
  static void RegisterExtenstion() {
    RegisterExtenstion([] { return std::unique_ptr<TMDExtension>(std::make_unique<T>()); });
  }
  // Frees the registry (the Markdown component's finalisation).
  static void UnregisterExtensions();

  // Stores one link definition line ("[id]: address title").
  void AddLinkDefinition(StringView Line);
  // The link or picture of a defined id; empty when the id is not defined.
  String ReferenceLink(StringView Text, StringView Id, bool Picture);

 private:
  // Classifies the line just appended; false when it was removed.
  void Classify();
  void OpenPara();
  void ClosePara();
  void CloseLists(bool WithItem);

  int32_t LastQuoteLevel = 0;
  bool InHTMLBlock = false;
  bool fEM = false;
  bool fBold = false;
  bool fStrikeout = false;
  std::vector<std::pair<String, String>> fLinks;
  std::unordered_map<String, size_t> fLinkIndex;  // first definition of each name
  bool FInTable = false;
  uint8_t FTableAlign[1025] = {};
  bool FParaOpened = false;
  std::vector<std::unique_ptr<TMDExtension>> FExtensions;
  std::vector<const char16_t*> listStack_;
  int32_t ListDepth = 0;
};

class TMarkDownDocument : public THtOfficeDocument {
 public:
  static const TOfficeDocumentClass& Class();
  const TOfficeDocumentClass& ClassInfo() const override { return Class(); }
  // Decodes the source (byte-order mark, else UTF-8 when it looks like UTF-8,
  // else the ANSI code page) and writes its HTML in a "part docbody" block.
  void Parse() override;
  String CSS() override;
};

}  // namespace ht
