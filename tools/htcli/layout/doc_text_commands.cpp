// Document text commands: finding text, the search result and contents pages,
// the word walk and a selection's text of a laid-out page; and its form values.
#include <cstdlib>
#include <iostream>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "css/css_engine.h"
#include "css/css_properties.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/text_element.h"
#include "layout_documents.h"

namespace {

using namespace ht;

// FILE on the test canvas, laid out 800 pixels wide.
std::unique_ptr<THtDocument> TextDocument(const std::string& Path, THtEngineConfig& Config) {
  auto doc = htcli::LoadDocument(Path, Config);
  // The layout is done here so that callers can use positions, words and selections at once; the
  // fixed size keeps results comparable between runs.
  doc->CalcSize(800, 600);
  return doc;
}

bool ParseInt(const std::string& S, int32_t& V) {
  char* end = nullptr;
  const long v = std::strtol(S.c_str(), &end, 10);
  // Refuses empty text, anything left after the number ("12x") and values beyond one thousand
  // million either way. A number too large for long is clamped by strtol to a limit that is also
  // outside the range or refused by it. V is left alone on failure.
  if (S.empty() || !end || *end || v < -1000000000L || v > 1000000000L) return false;
  V = int32_t(v);
  return true;
}

// Every match of Text, forward from the first text element or backward from
// the last: "match N POS" (N the text element's number among the texts).
std::string FindAll(THtDocument& Doc, const String& Text, bool Back, bool Cased) {
  std::vector<TTextElement*> texts;
  std::string out;
  // Lists the texts in document order, and the place in this list is the number that the match
  // lines refer to.
  for (TElement* e = Doc.NextElement(); e; e = e->NextElement())
    if (auto* t = dynamic_cast<TTextElement*>(e)) {
      out += "text " + std::to_string(texts.size()) + " " + htcli::QuoteAscii(t->Text()) + "\n";
      texts.push_back(t);
    }
  // Nothing to search in, or nothing to search for: the listing alone is the answer.
  if (texts.empty() || Text.empty()) return out;
  auto number = [&](TElement* e) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == e) return int32_t(i);
    // Returned when the match lies in an element that the listing does not hold.
    return -1;
  };
  TElement* at = Back ? texts.back() : texts.front();
  // Positions count from 1. Backward starts just past the end: a last text of three characters
  // gives 4.
  int32_t pos = Back ? int32_t(texts.back()->Text().size()) + 1 : 1;
  const int32_t L = int32_t(Text.size());
  // The count limits the loop should the search ever stop advancing.
  for (int guard = 0; guard < 1000000; ++guard) {
    // The position goes both ways: in as the starting point, out as the place of the match that is
    // printed below.
    TElement* e = Doc.FindText(Text, pos, at, !Back, Cased);
    if (!e) break;
    out += "match " + std::to_string(number(e)) + " " + std::to_string(pos) + "\n";
    // The next search stays in the element just matched, since it may hold more. For a
    // two-character text found at 5, forward continues with 6 and backward with 5 + 2 - 2 = 5.
    at = e;
    // Overlapping matches too: forward from the next character, backward
    // ending before this match's last character.
    pos = Back ? pos + L - 2 : pos + 1;
  }
  return out;
}

}  // namespace

// Runs one operation per call. The arguments are checked completely first, so usage errors give 2
// without loading the file, and later engine exceptions give 1.
HTCLI_NAMED_COMMAND(
    doc_text, "doc-text",
    "FILE (--find TEXT [--back] [--case] | --search WORDS | --toc | --words | --select A B)",
    "lay out FILE (test canvas, 800 pixels wide) and print: --find: each text element as "
    "\"text N \\\"TEXT\\\"\" (\\uXXXX escapes) then every match of TEXT (lower-cased one "
    "UTF-16 unit at a time unless --case) as \"match N POS\" (1-based), forward or with --back "
    "backward; --search: the search result page of WORDS; --toc: the headings as contents; "
    "--words: every word as \"ABSSTART TEXT\"; --select: the selection from absolute position "
    "A to B as \"start A\", \"end B\" (read back) and its text (escaped)") {
  if (args.size() < 2) return 2;
  const std::string& op = args[1];
  bool back = false, cased = false;
  String text;
  int32_t a = 0, b = 0;
  if (op == "--find") {
    if (args.size() < 3) return 2;
    text = Utf8ToString(args[2]);
    for (size_t i = 3; i < args.size(); ++i) {
      if (args[i] == "--back")
        back = true;
      else if (args[i] == "--case")
        cased = true;
      else
        return 2;
    }
  } else if (op == "--search") {
    if (args.size() != 3) return 2;
    text = Utf8ToString(args[2]);
  } else if (op == "--select") {
    // The count is tested first, so the two numbers are read only when they are there.
    if (args.size() != 4 || !ParseInt(args[2], a) || !ParseInt(args[3], b)) {
      std::cerr << "doc-text: --select needs two whole numbers\n";
      return 2;
    }
  } else if ((op != "--toc" && op != "--words") || args.size() != 2) {
    // Reached for an unknown operation and also for --toc or --words with further arguments, as
    // these two take none.
    return 2;
  }
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    const std::unique_ptr<THtDocument> doc = TextDocument(args[0], config);
    std::string out;
    if (op == "--find") {
      out = FindAll(*doc, text, back, cased);
    } else if (op == "--search") {
      out = StringToUtf8(doc->CreateSearchResult(text, true)) + "\n";
    } else if (op == "--toc") {
      out = StringToUtf8(doc->CreateTableofContents()) + "\n";
    } else if (op == "--words") {
      THtWord w;
      // The word object carries the position of the walk from one call to the next, so the same
      // one must be passed on; a page without words prints nothing.
      for (bool ok = doc->GetFirstWord(w); ok; ok = doc->GetNextWord(w, false))
        out += std::to_string(w.AbsoluteStart()) + " " + htcli::EscapeLine(w.Text(), false) + "\n";
    } else {
      // The values printed are read back from the selection instead of repeating a and b, so any
      // adjustment made by the document shows in the output.
      doc->Selection.SetAbsoluteStart(a);
      doc->Selection.SetAbsoluteEnd(b);
      out = "start " + std::to_string(doc->Selection.AbsoluteStart()) + "\nend " +
            std::to_string(doc->Selection.AbsoluteEnd()) + "\n" +
            htcli::EscapeLine(doc->GetSelectedText(), false) + "\n";
    }
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    std::cerr << "doc-text: " << StringToUtf8(e.Message()) << "\n";
    return 1;
  }
  return 0;
}

// Fills in the form and then reads it back, so the printed values and the validity are those after
// the change.
HTCLI_NAMED_COMMAND(
    doc_form, "doc-form", "FILE [NAME=VALUE...]",
    "lay out FILE (test canvas), write the NAME=VALUE lines into its form fields (every field "
    "of the name; an empty value clears), then print the form values as NAME=VALUE lines and "
    "\"valid\" or \"invalid\"") {
  if (args.empty()) return 2;
  try {
    THtEngineConfig config{htcli::EngineBinding()};
    const std::unique_ptr<THtDocument> doc = TextDocument(args[0], config);
    std::vector<String> lines;
    for (size_t i = 1; i < args.size(); ++i) {
      // "a=" passes and clears the field, "=x" is refused for its missing name, and an empty
      // argument is caught by the first test before its first character is read. One bad line
      // stops the command before any field is written.
      if (args[i].find('=') == std::string::npos || args[i][0] == '=') {
        std::cerr << "doc-form: \"" << args[i] << "\" is not NAME=VALUE\n";
        return 2;
      }
      lines.push_back(Utf8ToString(args[i]));
    }
    // Without lines the form is left untouched and the values are those of the page itself.
    if (!lines.empty()) doc->SetFormValues(lines);
    std::string out;
    for (const auto& [n, v] : doc->FormValues())
      out += htcli::EscapeLine(n, false) + "=" + htcli::EscapeLine(v, false) + "\n";
    out += doc->FormValid() ? "valid\n" : "invalid\n";
    htcli::WriteStdout(out);
  } catch (const Exception& e) {
    std::cerr << "doc-form: " << StringToUtf8(e.Message()) << "\n";
    return 1;
  }
  return 0;
}

// Needs no document or configuration, only the property table, which it fills on demand before
// asking for the XML.
HTCLI_NAMED_COMMAND(css_properties, "css-properties", "[--engine main|wx]",
                    "print the table of the CSS properties the layout engine supports (its "
                    "whole property table, the SVG properties included), as the document class "
                    "answers it: formatted XML, one row a property, sorted by name") {
  if (!args.empty()) return 2;
  // One answer in both roles: the table is the process's, whichever role asks.
  (void)htcli::EngineRoleWx();
  // The engine is started only if it is not running yet, and before the lookup below, which needs
  // the table.
  if (!CssEngineStarted()) InitCssEngine();
  // One SVG property serves as the probe for the whole group: if it is known, the group counts as
  // registered and is not added again.
  if (!FindCSSProp(u"stroke-dasharray")) RegisterSVGCSSProperties();
  htcli::WriteStdout(StringToUtf8(THtDocument::SupportedCSSProperties()) + "\n");
  return 0;
}
