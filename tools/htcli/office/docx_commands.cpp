// The DOCX reader: a package to HTML or to its paragraph texts, one property element
// to CSS, and the relationship path rules; the DOCX writer: an HTML file to a package.
#include <cstdio>
#include <exception>
#include <string>

#include "command.h"
#include <filesystem>

#include "core/base/exception.h"
#include "core/io/files.h"
#include "core/xml_json/xml_node.h"
#include "imaging/image_converter.h"
#include "office/office_converters.h"
#include "office/ooxml/docx_document.h"
#include "qt_app.h"

namespace {

// Five commands, each a thin shell over the office library: it checks the arguments, turns them
// from UTF-8 into ht::String, lets one library object do the work and writes the result as UTF-8.
// The commands that use a whole document start the converters before they create the
// TDOCXDocument. Exit status 2 means wrong arguments, 1 an exception whose text went to stderr
// through this helper, and 0 success.
int Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

HTCLI_NAMED_COMMAND(docx_html, "docx-html", "FILE [--max-items N] [--max-pages N]",
                    "convert the DOCX package FILE to HTML (its style sheet in a style "
                    "element, then the body), as UTF-8") {
  if (args.empty()) return 2;
  try {
    // Charts measure their labels on the default canvas, Qt's in this program.
    htcli::EnsureQtApp();
    ht::InitOfficeConverters();
    ht::TDOCXDocument doc;
    // Options come as name and value pairs after FILE, hence the step of two. A name without a
    // value ends with status 2 before the file is opened.
    for (size_t i = 1; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) return 2;
      // std::stoi throws on text that does not start with a number, so such a value ends in the
      // std::exception handler with status 1, not 2.
      const int32_t v = std::stoi(args[i + 1]);
      if (args[i] == "--max-items")
        doc.MaxItems = v;
      else if (args[i] == "--max-pages")
        doc.MaxParts = v;
      else
        return 2;
    }
    // The limits are already stored in doc here, so they are in force while the file is read.
    doc.LoadfromFile(ht::Utf8ToString(args[0]));
    htcli::WriteStdout(ht::StringToUtf8(doc.FullHTML()));
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

HTCLI_NAMED_COMMAND(html_docx, "html-docx", "FILE OUT.docx",
                    "write the HTML file FILE (styled with its style elements) as the DOCX "
                    "package OUT.docx: blocks as paragraphs, h1-h6 as Heading1-6, text as runs "
                    "with their fonts, sizes, colours and styles, lists as numbered or bulleted "
                    "paragraphs, tables with their spans and cell styles, pictures (files below "
                    "FILE's folder, data URLs, inline svg drawn by the image service) inline or "
                    "floated left or right") {
  if (args.size() != 2) return 2;
  try {
    // Inline svg pictures are drawn by Qt's image service.
    htcli::EnsureQtApp();
    ht::InstallImageConverter();
    ht::InitOfficeConverters();
    const ht::String html = ht::LoadFileToStr(ht::Utf8ToString(args[0]));
    // The path is made absolute first because a bare file name has an empty parent path:
    // "page.html" run in /work gives "/work", the folder that relative picture names are resolved
    // against.
    const std::string folder = std::filesystem::absolute(args[0]).parent_path().string();
    ht::TDOCXDocument doc;
    doc.BuildFromHTML(html, ht::Utf8ToString(folder));
    // OUT is written only after the whole HTML has been built, so an exception from the build step
    // leaves an existing OUT untouched.
    doc.SaveDOCX(ht::Utf8ToString(args[1]));
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return 0;
}

HTCLI_NAMED_COMMAND(docx_text, "docx-text", "FILE",
                    "print the text of the DOCX package FILE's body: the w:t and w:instrText "
                    "contents, one paragraph a line (CR LF)") {
  if (args.size() != 1) return 2;
  try {
    ht::InitOfficeConverters();
    ht::TDOCXDocument doc;
    doc.LoadfromFile(ht::Utf8ToString(args[0]));
    htcli::WriteStdout(ht::StringToUtf8(doc.BodyText()));
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  }
  return 0;
}

HTCLI_NAMED_COMMAND(docx_style, "docx-style", "XML [--para]",
                    "print the CSS of one WordprocessingML property element (w:rPr, w:pPr, "
                    "w:tcPr ...) given as XML text; --para reads it as the properties of a "
                    "paragraph with content") {
  // A second argument is accepted only when it is --para, which lets the call below use the
  // argument count alone as the flag.
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--para")) return 2;
  try {
    // No package is opened here, so only the DOCX element classes are registered and not the full
    // set of converters.
    ht::RegisterDOCXElementClasses();
    ht::THtXMLNode x;
    x.LoadFromString(ht::Utf8ToString(args[0]));
    ht::TCSSStyleSet set;
    ht::TDOCXNode::ParseStyle(&x, set, nullptr, args.size() == 2);
    htcli::WriteStdout(ht::StringToUtf8(set.AsString()) + "\n");
  } catch (const ht::Exception& e) {
    return Fail(e.what());
  }
  return 0;
}

HTCLI_NAMED_COMMAND(ooxml_rel, "ooxml-rel", "BASE PATH",
                    "print PATH read as a relationship target against the folder BASE (the "
                    "package path), then PATH read as a package path made relative to BASE") {
  if (args.size() != 2) return 2;
  ht::TOORelations r;
  r.BaseFolder = ht::Utf8ToString(args[0]);
  const ht::String p = ht::Utf8ToString(args[1]);
  // PATH is run through both directions against the same BaseFolder, so there are two lines
  // whichever form PATH has.
  htcli::WriteStdout(ht::StringToUtf8(r.RelativetoAbsolute(p)) + "\n" +
                     ht::StringToUtf8(r.AbsolutetoRelative(p)) + "\n");
  return 0;
}
