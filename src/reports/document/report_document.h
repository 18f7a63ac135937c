// THtReportDocument: a report template (HTML with "report-objects",
// "report-params", double-brace sections and the report elements) plus data,
// rendered to HTML.
//
// The usual road: create from a file or string, set attributes on ReportContext and
// register XML variables, Render, print the HTML. Render runs the report objects,
// processes the template over the context and parses the result into the document's
// own tree, where barcodes and QR codes write their SVG as the tree is serialised.
// A second Render clears the tree and renders the same again.
//
// Safety: report-object values and scripts run in the script language's restricted
// profile (no file, folder, process, network or native access) unless the host sets
// Trusted. A double-brace value pasted into an SQL template is quoted for where it
// stands: inside a quoted literal its quotes are doubled, outside one it must be a
// number or a name ("Unsafe value in SQL template: %s" otherwise). Renders nest at
// most kMaxReportNesting deep on one thread ("runhtreport" included).
//
// Layers of the report engine, each a sub-folder of src/reports with an include root
// of its own in the build (an upward include does not compile), from the bottom:
// barcodes/ and qrcodes/ side by side - the symbols and their report elements;
// document/ - this document, its SQL, XML and directory adapters and the table of
// element classes; datapackets/ - the data packet element with its totals and cross
// tables, rendered through this document; charts/ - the chart element, its processor,
// types and drawings, and the chart transformer. On top, in src/reports itself, the
// engine's start-up (report_engine.cpp): the standard elements entered in the table and
// the engine registered with the script library (InitReportEngine, which every document
// calls).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "core/html/html_node.h"
#include "core/templates/template.h"
#include "core/values/reflect.h"
#include "core/xml_json/xml_node.h"
#include "reports/barcodes/barcode_element.h"
#include "reports/document/report_adapter.h"
#include "script/script_limits.h"
#include "script/script_values.h"
#include "script/script_xml.h"

namespace ht {

inline constexpr int32_t kMaxReportNesting = 16;

// Supplies SQL parameter values for data packets without a master.
using THtGetReportParamEvent = String (*)(void* Sender, const String& ParamName);

// The parameter names of a query (":from" gives "from"), in order of first
// appearance, each once (case ignored).
std::vector<String> GetSQLParamNames(StringView SQL);

// The style sheet the document stores on its context as "defaultstyle".
const String& ReportDefaultStyle();

class THtReportDocument;

// Sets up the parser of a report's script or value expression: a document the host
// does not trust runs its scripts restricted to its allowed names and within its
// limits. Without a report (a processor of a plain document) a script is always
// restricted, within the document limits. Every entry point that runs report code
// goes through here, so none can leave out a line of the rule.
void SandboxReportScript(THtScriptParser& P, const THtReportDocument* Report);

// Registers the report engine with the script library and the element and
// adapter tables (once; any thread). It is the engine's start-up, which sees every
// part of the library (report_engine.cpp); every report document calls it.
void InitReportEngine();

class THtReportDocument : public THtmlNode, public IBarcodeHost {
  HT_NODE_CLASS(THtReportDocument);

 public:
  THtReportDocument();
  ~THtReportDocument() override;

  static std::unique_ptr<THtReportDocument> CreatefromFile(StringView FileName);
  static std::unique_ptr<THtReportDocument> CreatefromString(StringView AText);

  // Stores the template text; the tree stays empty until Render.
  void Parse(String html) override;
  // The report element table's class for Tag (ASCII case ignored), else THtmlNode.
  THtNodeClass GetElementClass(StringView Tag, THtNode* ARoot) override;

  // Adds or replaces (name compared without case) the variable Name. A replaced
  // node is not freed. With FreeAfterUse the document frees V.
  void RegisterVariable(StringView Name, THtXMLNode* V, bool FreeAfterUse);
  void RegisterVariable(StringView Name, std::unique_ptr<THtXMLNode> V) {
    RegisterVariable(Name, V.release(), true);
  }
  // The variable Name (case ignored); nullptr when none.
  THtXMLNode* FindVariable(StringView Name) const;
  // An object visible to report expressions and scripts under the lower-cased Name
  // (not owned; a second registration of a name adds a second entry).
  void RegisterScriptObject(StringView Name, const ReflectObject& AObject);

  // Renders a template text over the report's context and variables.
  String ProcessTemplate(StringView ATemplate);
  // ProcessTemplate for SQL text: pasted values quoted for where they stand.
  String ProcessSQLTemplate(StringView ASQL);
  // The report's HTML.
  String Render();
  // Runs the template's report objects (the first step of Render).
  void CalcReportObjects();
  // Applies "report-params" with the values of ParamList's name=value lines.
  void ApplyParameters(const std::vector<String>& ParamList);
  // The update-section handler of the templates the document renders.
  void LoadSectionObject(THtTemplate* Template, StringView SectionName);
  // Fills a report expression's variable (vars, script objects, context).
  void ReportGetVar(TExVariable& V);
  // An adapter for a type text "type" or "type(params)"; the document owns it.
  // Empty: the document's SQLAdapter, else the default adapter; nullptr when none.
  THtSQLAdapter* GetAdapter(StringView AdapterName);

  const String& Text() const { return fText; }

  THtGetReportParamEvent OnGetParam = nullptr;
  String FName;
  THtGetVarEvent OnGetTemplateVar;
  // The variables, sorted by lower-cased name.
  std::vector<std::pair<String, THtXMLNode*>> Vars;
  std::vector<std::pair<String, ReflectObject>> ReportScriptObjects;
  THtSQLAdapter* SQLAdapter = nullptr;
  std::unique_ptr<THtXMLNode> ReportContext;
  int32_t RowLimit = 0;
  bool DesignerMode = false;
  bool ProcessTemplateScript = false;
  // The host trusts the document: its scripts and values run unrestricted.
  bool Trusted = false;
  // Names the host allows a restricted document's scripts (see THtScriptParser).
  std::vector<String> AllowedNames;
  // The limits an untrusted document's scripts and values run under.
  THtScriptLimits ScriptLimits = THtScriptLimits::Document();
  // A barcode without a code draws no symbol (a preview of fields still being
  // typed) instead of ending Render with "Invalid barcode: " (what a print gets).
  bool EmptyBarcodesDrawNothing = false;
  bool DrawsNothingForEmptyBarcodes() const override { return EmptyBarcodesDrawNothing; }

 private:
  String fText;
  std::vector<std::unique_ptr<THtXMLNode>> fOwnedNodes;
  std::vector<std::unique_ptr<THtSQLAdapter>> fOwnedAdapters;

  std::vector<Variant> AdapterParams(THtSQLAdapter* A, StringView SQL, const THtNode* Values);
  void RunObject(THtmlNode* Obj);
  void ForgetHandles();
};

}  // namespace ht

HT_REFLECT_CLASS_DECL(ht::THtReportDocument, ht::THtmlNode);
HT_REFLECT_CLASS_DECL(ht::THtSQLAdapter, void);
