// The DOCX parts: a preset shape as SVG, and the MathML of the formulas of a DOCX
// package or of an OMML fragment.
#include <cstdio>
#include <exception>
#include <string>

#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_encode.h"
#include "core/xml_json/xml_node.h"
#include "office/office_converters.h"
#include "office/ooxml/docx_parts.h"
#include "office/ooxml/oo_shape.h"

namespace {

// Two commands that show parts of the DOCX reader on their own. The first finds a preset shape in
// the shape library, builds an adjust list in XML from the options and draws the shape as SVG. The
// second brings its input into a TDOCXDocument, as a package or as a fragment wrapped in a minimal
// document, and cuts the math elements out of the resulting HTML.
int Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

HTCLI_NAMED_COMMAND(ooxml_preset, "ooxml-preset", "NAME W H [--adj NAME=VAL]...",
                    "draw the DrawingML preset shape NAME at W by H pixels as SVG (blue fill, "
                    "black 1px outline), its adjust values changed by --adj; exit 1 for a "
                    "name that is no preset") {
  if (args.size() < 3) return 2;
  try {
    const ht::THtXMLNode* def = ht::TOOShapeLibrary::GetShapeLibrary().FindShape(ht::Utf8ToString(args[0]));
    // The name is looked up before the sizes are parsed, so an unknown shape gives this message
    // even when W or H is malformed.
    if (!def) return Fail("no such preset shape");
    const float w = std::stof(args[1]), h = std::stof(args[2]);
    std::string av = "<avLst>";
    for (size_t i = 3; i < args.size(); i += 2) {
      if (args[i] != "--adj" || i + 1 >= args.size()) return 2;
      // The first "=" splits the pair. "adj=25000" becomes <gd name="adj" fmla="val 25000"/>,
      // while a second "=" would land in the value and fail the number check.
      const size_t eq = args[i + 1].find('=');
      if (eq == std::string::npos) return 2;
      const std::string name = args[i + 1].substr(0, eq), val = args[i + 1].substr(eq + 1);
      std::size_t used = 0;
      (void)std::stol(val, &used);
      // std::stol stops at the first character that is no digit, so the whole value must have been
      // used: "25x" uses 2 of 3 characters and is refused. This check is also why val can go into
      // the XML unescaped while the name has to be encoded.
      if (used != val.size()) return 2;
      av += "<gd name=\"" + ht::StringToUtf8(ht::HTMLEncodeAttr(ht::Utf8ToString(name))) + "\" fmla=\"val " + val + "\"/>";
    }
    av += "</avLst>";
    const std::unique_ptr<ht::THtXMLNode> adj = ht::THtXMLNode::Create(ht::Utf8ToString(av));
    ht::TOOShape shape(def->Code(), u"");
    // The shape gets a plain pointer and adj keeps the ownership, so adj must live until AsSVG has
    // returned.
    shape.AdjustValues = adj.get();
    int32_t counter = 0;
    htcli::WriteStdout(ht::StringToUtf8(shape.AsSVG(ht::TRectF{0, 0, w, h}, u"#4472c4", u"#000000", u"1px", counter,
                                                    ht::TRectF{}, u"", u"", 0)) +
                       "\n");
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

HTCLI_NAMED_COMMAND(omml_mathml, "omml-mathml", "FILE",
                    "print the MathML of every formula of FILE, one a line: FILE is a DOCX "
                    "package, or XML text holding m:oMath elements") {
  if (args.size() != 1) return 2;
  try {
    ht::InitOfficeConverters();
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::TDOCXDocument doc;
    std::string html;
    // A DOCX package is a ZIP file, whose first bytes are "PK"; other input is taken as XML text.
    if (bytes.rfind("PK", 0) == 0) {
      doc.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
      html = ht::StringToUtf8(doc.AsHTML());
    } else {
      std::string xml = bytes;
      // An XML declaration may stand only at the very start of a document, so it is removed before
      // the text is put inside the wrapper.
      if (xml.rfind("<?xml", 0) == 0) xml = xml.substr(xml.find("?>") + 2);
      // The wrapper declares the w and m prefixes, so a fragment may use them without declaring
      // them itself.
      doc.LoadMainPartXML(ht::Utf8ToString(
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
          "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body><w:p>" +
          xml + "</w:p></w:body></w:document>"));
      doc.RenderBody();
      html = ht::StringToUtf8(doc.AsHTML());
    }
    for (size_t p = html.find("<math>"); p != std::string::npos; p = html.find("<math>", p + 1)) {
      const size_t e = html.find("</math>", p);
      if (e == std::string::npos) break;
      // The end tag has 7 characters: with p = 10 and e = 40 the length is 37, which takes
      // positions 10 to 46.
      htcli::WriteStdout(html.substr(p, e + 7 - p) + "\n");
    }
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}
