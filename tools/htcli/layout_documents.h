// Documents of the layout commands, loaded from files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/html/html_parser.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "math/math_html_element.h"
#include "reports/document/report_elements.h"

namespace htcli {

// The traits of the role "--engine" chose.
inline ht::THtBindingTraits EngineTraits() {
  return EngineRoleWx() ? ht::WxBindingTraits() : ht::THtBindingTraits();
}

// A headless binding of the role "--engine" chose, for a command's
// configuration; its recording scroll bars are ScrollBarThickness pixels thick.
inline std::unique_ptr<ht::IHtBinding> EngineBinding(float ScrollBarThickness = 17) {
  auto b = std::make_unique<ht::THtHeadlessBinding>(EngineTraits());
  b->ScrollBarThickness = ScrollBarThickness;
  return b;
}

// The process's configuration of the chosen role (MainEngineConfig() or
// WxEngineConfig()).
inline ht::THtEngineConfig& EngineConfig() {
  return EngineRoleWx() ? ht::WxEngineConfig() : ht::MainEngineConfig();
}

#ifdef HTCLI_ONE_PROGRAM
// Whether the process runs a Qt application (qt_one_program.cpp). In the one
// program of the sanitized tree the Qt canvas installs itself as the default at
// start-up, and it cannot measure without an application.
bool QtApplicationRunning();
#endif

// Sets the process and Config up as the program's start-up does before a
// document is laid out or painted: the formula tag "math" registered, a canvas
// class for the recording canvas to measure with (the test canvas, unless the
// command runs on another one already), Config started.
inline void StartEngine(ht::THtEngineConfig& Config) {
  ht::InitMathElements();
  bool testCanvas = !ht::DefaultCanvasClass;
#ifdef HTCLI_ONE_PROGRAM
  testCanvas = testCanvas || !QtApplicationRunning();
#endif
  if (testCanvas) ht::UseTestCanvasClass();
  Config.Start();
}

// A document of the configuration on Canvas (the test canvas by default),
// parsed from the file's bytes the way a document loads them, with the file as
// its own (pictures and style sheets named relative to the page are read beside
// it, as the program reads them); Reports: its report elements (barcode,
// qrcode) written as their SVG first, as a report template prints.
inline std::unique_ptr<ht::THtDocument> LoadDocument(
    const std::string& Path, ht::THtEngineConfig& Config,
    const ht::THtCanvasClass& Canvas = ht::TestCanvasClass(), bool Reports = false) {
  const std::string bytes = ReadFileBytes(Path);
  ht::THtmlEncoding encoding = ht::THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  ht::String text = ht::DecodeHtmlBytes(bytes, encoding, codepage);
  if (Reports) text = ht::ReportElementsToHtml(text);
  StartEngine(Config);
  auto doc = std::make_unique<ht::THtDocument>(&Canvas, false, &Config);
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(Path, ec);
  doc->CurrentFile = ht::Utf8ToString(ec ? Path : file.string());
  doc->Parse(std::move(text), encoding, codepage);
  return doc;
}

// The document of the file on Canvas, paged with its own page rule; Reports: its report
// elements become SVG first.
inline std::unique_ptr<ht::THtDocument> LoadPagedDocument(const std::string& Path,
                                                          ht::THtEngineConfig& Config,
                                                          const ht::THtCanvasClass& Canvas,
                                                          bool Reports = false) {
  std::unique_ptr<ht::THtDocument> doc = LoadDocument(Path, Config, Canvas, Reports);
  doc->GeneratePagesForPrint(0, 0, false, 0);
  return doc;
}

// Selects the text from the first text inside the element From to the end of
// the last text inside the element To, drawn as the blended selection; false
// when either has none.
inline bool SelectBetween(ht::THtDocument& Doc, const std::string& From, const std::string& To) {
  ht::TElement* a = Doc.GetElementbyId(ht::Utf8ToString(From));
  ht::TElement* b = Doc.GetElementbyId(ht::Utf8ToString(To));
  if (!a || !b) return false;
  ht::TTextElement* start = nullptr;
  const ht::THtNode* past = a->Last()->NextNode();
  for (ht::THtNode* n = a; n != past && !start; n = n->NextNode())
    start = dynamic_cast<ht::TTextElement*>(n);
  ht::TTextElement* end = nullptr;
  for (ht::THtNode* n = b->Last(); n && !end && n != b; n = n->PreviousNode())
    end = dynamic_cast<ht::TTextElement*>(n);
  if (!end) end = dynamic_cast<ht::TTextElement*>(b);
  if (!start || !end) return false;
  Doc.BlendedSelection = true;
  Doc.Selection.SetStartElement(start);
  Doc.Selection.StartPos = 1;
  Doc.Selection.SetEndElement(end);
  Doc.Selection.EndPos = int32_t(end->Text().size()) + 1;
  return true;
}

// "tag#id" or "tag"; "#text" for a text run, "#document" for the document, "-"
// for none.
inline std::string ElementName(const ht::TElement* E) {
  if (!E) return "-";
  if (E->Tag().empty()) return E->Parent() ? "#text" : "#document";
  std::string s = ht::StringToUtf8(E->Tag());
  const ht::String id = E->GetAttribute(u"id");
  if (!id.empty()) s += "#" + ht::StringToUtf8(id);
  return s;
}

// The cursor's name as the engine spells it ("hcPointer").
inline const char* CursorName(ht::THtCursor C) {
  static const char* const names[] = {"hcDefault", "hcPointer", "hcText",      "hcMove",
                                      "hcWait",    "hcHelp",    "hcCrosshair", "hcNotAllowed",
                                      "hcSizeWE",  "hcSizeNS",  "hcSizeNWSE",  "hcSizeNESW",
                                      "hcHSplit",  "hcVSplit"};
  const size_t i = size_t(C);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

// A length in pixels as the layout commands print it: at most two decimals, no trailing
// zeros, "0" for minus zero.
inline std::string Px(float V) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(V));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The page size of a paged layout command, Args[1] and Args[2] in pixels; false (with a
// message naming Command) unless both are numbers from 1 to a million.
inline bool ParsePageSize(const std::vector<std::string>& Args, const char* Command,
                          double (&Size)[2]) {
  for (int i = 0; i < 2; ++i) {
    char* end = nullptr;
    Size[i] = std::strtod(Args[size_t(i) + 1].c_str(), &end);
    if (!end || *end || !(Size[i] >= 1) || Size[i] > 1e6) {
      std::cerr << Command << ": WIDTH and HEIGHT must be positive numbers of pixels\n";
      return false;
    }
  }
  return true;
}

}  // namespace htcli
