// THtTemplate: the mustache-style template engine. A template text with
// double-brace tags is parsed once into a tree of items and then rendered any
// number of times against context trees; every value comes from the context node,
// its children and attributes, or from named variables.
//
// Tags:
//   {{name}}            the value of name, HTML-escaped (JSON-escaped in JSON mode)
//   {{{name}}} {{&name}} the value unescaped
//   {{&@name}}          the value of the name that name holds (also {{{@name}}})
//   {{!comment}}        nothing
//   {{%name}}           the text "{{name}}"
//   {{#name}}..{{/name}} a section: iterates the node list of name, or renders once
//                       for the values "true" / "false"; a registered function name
//                       passes the rendered content through the function
//   {{^name}}..{{/name}} an inverted section
//   {{@name}}..{{/name}} renders when the value is not empty ({{@!name}}: empty)
//   {{#?tag}}..{{/?tag}} renders when the current node has the tag
//   {{#-first}} {{#-last}} {{-index}} {{-tag}}  iteration state and the node's tag
//   {{..name}}          the value of name in the enclosing section's context
//   {{name(#0.00)}}     the value formatted as a number ({{date(dd.mm.yyyy)}}: as
//                       a date) with the process's default FormatSettings
// "<script" elements (unless ProcessScript) and "<template-" elements are copied
// verbatim, up to their closing tag.
//
// Parsing never fails on malformed text (unclosed tags and sections run to the
// end), except that sections nest at most TemplateMaxNesting deep. Sections over
// lists nested in one another multiply the output; a render whose output passes
// MaxOutputLength characters (bytes, for RenderUTF8) stops with EHtTemplate.
//
// Render uses the template's own context and must not run on two threads at once
// for one template; ThreadSafeRender builds a private context per call, so several
// threads may render one parsed template at once (the context trees must not change
// meanwhile, and the host's events must be safe to call concurrently).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/containers/dictionary.h"
#include "core/nodes/node.h"
#include "core/templates/template_functions.h"
#include "core/xml_json/xml_node.h"

namespace ht {

class THtTemplate;
class THtTemplateContext;
class THtTemplateTokenizer;
class TFastString;

// Sections nest at most this deep; a deeper template raises EHtTemplate.
inline constexpr int32_t TemplateMaxNesting = 256;
// The default output limit of a render, in characters.
inline constexpr int64_t TemplateMaxOutput = int64_t(1) << 26;

enum class THtTemplateItemKind : uint8_t { tiSection, tiVariable, tiText, tiComment };

// Answers a name before the engine looks it up: true makes Res the value.
using THtGetVarEvent = std::function<bool(THtTemplate* Sender, THtTemplateContext* Context,
                                          StringView AVarName, String& Res)>;
// Called with the whole section name before a section whose name holds "(" takes
// its node list from a variable, so the host can fill that variable.
using THtUpdateSectionEvent = std::function<void(THtTemplate* Sender, StringView SectionName)>;
// A template function: {{#name}}text{{/name}} renders text and passes it through.
using THtTemplateFunction = std::function<String(StringView text)>;

// The iteration state of one section level and its current context node.
class THtContext {
 public:
  // 0-based index of the current node within the section being iterated.
  int32_t IndexVar = 0;
  // Number of nodes of that section.
  int32_t IndexCount = 0;
  // The current context node (not owned).
  THtNode* Context = nullptr;
};

// The saved context records of the enclosing sections, most recent last.
class THtContextStack {
 public:
  // Saves CT; CT stays current as a copy of the saved record.
  void Push(const THtContext& CT) { FList.push_back(CT); }
  // Makes the last saved record current again and removes it; "Pop from empty
  // stack" when nothing is saved.
  void Pop(THtContext& CT);
  // The last saved record; nullptr when nothing is saved.
  const THtContext* Last() const noexcept { return FList.empty() ? nullptr : &FList.back(); }
  int32_t Count() const noexcept { return int32_t(FList.size()); }
  // The record Index levels below the top (0: the last saved); EListError past the
  // bottom.
  const THtContext& FromTop(int32_t Index) const;
  void Clear() noexcept { FList.clear(); }

 private:
  std::vector<THtContext> FList;
};

// The state of one render: variables, the event that answers names, the context
// stack and the current context record.
class THtTemplateContext {
 public:
  THtTemplateContext();
  ~THtTemplateContext();
  THtTemplateContext(const THtTemplateContext&) = delete;
  THtTemplateContext& operator=(const THtTemplateContext&) = delete;

  // Adds or replaces V under name (V is not owned; nullptr is allowed).
  void SetVariable(StringView name, THtNode* V);
  // The node registered under name, nullptr when there is none (or it holds nullptr).
  THtNode* GetVariable(StringView name) const;
  bool HasVariable(StringView name) const { return Vars.Contains(name); }

  using VarPair = THtStringList<THtNode, false>::Pair;
  // The hash under which Vars files a name.
  static uint32_t VarHash(StringView name) { return THtStringList<THtNode, false>::Hash(name); }

  THtGetVarEvent FOnGetVar;
  // Variable name -> node (names compared exactly).
  THtStringList<THtNode, false> Vars;
  THtContextStack Stack;
  THtContext Context;
  // Free for the host; not owned.
  void* TagObject = nullptr;
};

// One parsed item. A section owns its children.
struct THtTemplateItem {
  THtTemplateItemKind Kind = THtTemplateItemKind::tiText;
  // A substitution whose value is escaped before output.
  bool Escape = false;
  // A section that renders when its test fails.
  bool Inverted = false;
  // A substitution whose value is itself a name, resolved once more.
  bool Nested = false;
  // A section that tests its value for emptiness.
  bool NonEmpty = false;
  // The name of a section or substitution; the literal text of a text item.
  String Name;
  // The UTF-8 form of a text item's Name, for renders to UTF-8.
  std::string NameUTF8;
  // THtTemplateContext::VarHash of Name, kept for the variable lookup.
  uint32_t NameHash = 0;
  // Name is a plain child or attribute name: no ".", "/", "@", format or special
  // name, so its value is found without taking the name apart.
  bool SimpleName = false;
  // Name interned, for a SimpleName: attributes are found by comparing interned names.
  THtName InternedName;
  // Set on a function section.
  THtTemplateFunction func;
  // The children of a section, in order.
  std::vector<THtTemplateItem> Items;

  // Whether Name may take the short way (SimpleName).
  static bool IsSimpleName(StringView Name) noexcept;
  // Fills the item from the tokenizer's current token, reading further tokens for
  // a section. Level is the number of sections open around the item.
  void Parse(THtTemplateTokenizer& TP, int32_t Level = 0);
  // Appends the item's output for template T and context TC to FS.
  void Render(THtTemplate& T, THtTemplateContext& TC, TFastString& FS) const;
  // Renders the children in order.
  void RenderChildItems(THtTemplate& T, THtTemplateContext& TC, TFastString& FS) const;
  // The function registered under fname (ignoring case); empty when none.
  static THtTemplateFunction GetFunction(StringView fname);
  // Frees the children.
  void Clear() noexcept { Items.clear(); }
};

// Splits a template text into tokens: tags, text and raw elements.
class THtTemplateTokenizer {
 public:
  enum TokenKind : int32_t { tkTag = 0, tkTripleTag = 1, tkText = 2, tkRaw = 3 };

  explicit THtTemplateTokenizer(StringView s);

  // Reads the next token; false (and Empty set) at the end of the text.
  bool NextToken();

  // Kind of the last token read.
  TokenKind Token = tkText;
  // Its text: the tag text between the braces, or the text / raw element itself.
  String TokenText;
  // 1-based position of its first character.
  int32_t StartPos = 0;
  // 0-based offset just after it.
  int32_t EndPos = 0;
  bool Empty = false;
  // While false, "<script" elements are raw elements.
  bool ProcessScript = false;

 private:
  String FText;
  size_t FPos = 0;
};

class THtTemplate {
 public:
  // Stores the text and the flag, and parses the text when it is not empty.
  explicit THtTemplate(StringView ATemplate, bool AProcessScript = false);
  ~THtTemplate();
  THtTemplate(const THtTemplate&) = delete;
  THtTemplate& operator=(const THtTemplate&) = delete;

  // The rendered text. AContext (may be nullptr) becomes the variable "." and the
  // current context node; with nullptr the node already registered as "." is used.
  String Render(THtXMLNode* AContext);
  // The same text as UTF-8, written as such (no UTF-16 text in between): what
  // StringToUtf8(Render(AContext)) gives. The output limit counts bytes here.
  std::string RenderUTF8(THtXMLNode* AContext);
  // As Render, on a private context whose tag object and name event are the
  // arguments (variables set with SetVariable are not visible there).
  String ThreadSafeRender(THtXMLNode* AContext, void* ATagObject = nullptr,
                          const THtGetVarEvent& AOnGetVar = nullptr);
  // Renders a node "v" that has one attribute for every "name=value" line.
  String ThreadSafeRender(const std::vector<String>& AContext);

  // Creates a template (ProcessScript off), sets JSONMode, registers AContext as
  // "." and renders it.
  static String RenderTemplate(StringView ATemplate, THtXMLNode* AContext, bool JSONMode = false);
  // Renders ATemplate over a node "v" with one attribute for every "name=value" line.
  static String RenderTemplate(StringView ATemplate, const std::vector<String>& AContext,
                               bool JSONMode = false);

  // Registers V under Name in the template's own context (replacing an earlier node).
  void SetVariable(StringView Name, THtXMLNode* V);
  // The current context record of the template's own context; the host may read or
  // set IndexVar, IndexCount and the context node through it.
  THtContext* Context() noexcept;
  void SetOnGetVariable(THtGetVarEvent Value);
  const THtGetVarEvent& OnGetVariable() const noexcept;

  THtUpdateSectionEvent OnUpdateSection;
  bool JSONMode() const noexcept { return FJSONMode; }
  void SetJSONMode(bool Value) noexcept { FJSONMode = Value; }
  const String& Template() const noexcept { return FTemplate; }
  // The text holds no "{{"; rendering returns it unchanged.
  bool NoTemplate() const noexcept { return FNoTemplate; }
  // The parsed top-level items.
  const std::vector<THtTemplateItem>& Items() const noexcept { return FItems; }
  int32_t TemplateSize() const noexcept { return FTemplateSize; }
  THtTemplateContext& TemplateContext() noexcept { return *FTemplateContext; }

  // Free for the host.
  int64_t Tag = 0;
  void* TagObject = nullptr;
  // Switches off the value tests of sections ("false", "true", tag tests, inverted
  // sections).
  bool IgnoreLogicalSections = false;
  // The content of "<script" elements is scanned for tags.
  bool ProcessScript = false;
  // A render (or the content of a function section) that grows beyond this many
  // characters raises EHtTemplate.
  int64_t MaxOutputLength = TemplateMaxOutput;

 private:
  bool FJSONMode = false;
  String FTemplate;
  bool FNoTemplate = false;
  std::vector<THtTemplateItem> FItems;
  int32_t FTemplateSize = 0;
  std::unique_ptr<THtTemplateContext> FTemplateContext;
  // The length of the last UTF-8 render: the next one starts with that much room.
  size_t FLastUTF8Size = 0;

  void Parse();
  // Makes AContext (or the node registered as ".") the current context of TC.
  void BeginRender(THtTemplateContext& TC, THtNode* AContext);
  // Renders with the given context state (used by Render and ThreadSafeRender).
  String RenderWith(THtTemplateContext& TC, THtNode* AContext);
};

// One entry of the function registry.
struct THtTemplateFunctionContainer {
  String Name;  // lower-cased
  THtTemplateFunction F;
  String Caption;  // the name as registered
};

// Registers AFunction under the lower-cased AName (an earlier function of that name
// is replaced). Register at start-up: parsing reads the registry.
void RegisterTemplateFunction(StringView AName, THtTemplateFunction AFunction);
// The caption (name as registered) of every registered function, in no order.
std::vector<String> TemplateFunctionNames();

}  // namespace ht
