// Office documents: format detection, compound-file listings, conversion.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/encoding/md5.h"
#include "css/css_engine.h"
#include "imaging/image_converter.h"
#include "office/base/compound_file.h"
#include "office/office_converters.h"
#include "pdf/pdf_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf_page_faults.h"

namespace {

// The file type the format qualifier gives, else the one of its extension; plain text
// found after a byte-order mark gives way to a registered format the extension names.
// OpenDocument spreadsheets, which the qualifier finds as "SXC" by their content, are
// "SXC" by their extension too, so that a damaged one goes to that reader and says so.
ht::String FileType(const std::string& path, std::istream& in) {
  ht::THtFormatQualifier q;
  ht::String type = q.DetectFormat(in);
  ht::String ext;
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos)
    for (char c : path.substr(dot + 1)) ext += char16_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (ext == u"ODS" || ext == u"OTS") ext = u"SXC";
  if (type.empty() || (type == u"TXT" && !ext.empty() && ht::THtDocumentConverter::GetConverter(ext)))
    type = ext;
  return type;
}

std::string Hex(const ht::TBytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// A PDF file converted as the registry's converter does, but a page past its budget
// keeps what it drew and is named on stderr after the output (exit status 3).
int ConvertPDF(const std::string& Bytes, bool Text, const std::string& Prefix) {
  ht::TPDFDocument doc;
  htcli::TPDFPageFaults faults;
  faults.Watch(doc);
  if (Text) {
    doc.SetTextMode(true);
    doc.LoadImages = false;
    doc.ReadFontPrograms = false;
  }
  if (!Prefix.empty()) {
    doc.EmbedImages = false;
    doc.ImagePrefix = ht::Utf8ToString(Prefix);
  }
  doc.LoadFromBytes(Bytes);
  const ht::String out = Text ? doc.AsText() : doc.AsStyledHTML();
  htcli::WriteStdout(ht::StringToUtf8(out) + "\n");
  return faults.Report("convert");
}

}  // namespace

HTCLI_COMMAND(detect, "FILE",
              "print the file type DetectFormat gives FILE's content (empty line: none)") {
  if (args.size() != 1) return 2;
  std::istringstream in(htcli::ReadFileBytes(args[0]));
  ht::THtFormatQualifier q;
  htcli::WriteStdout(ht::StringToUtf8(q.DetectFormat(in)) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(cfb_list, "cfb-list", "FILE",
                    "list the streams of compound file FILE: path, size and MD5 of the bytes, "
                    "tab-separated, in directory order") {
  if (args.size() != 1) return 2;
  std::istringstream in(htcli::ReadFileBytes(args[0]));
  try {
    ht::TCDFContainer cdf(in);
    std::string out;
    for (size_t i = 1; i < cdf.Entries().size(); ++i) {
      const ht::TCDFEntry& e = cdf.Entries()[i];
      if (e.Type != 2) continue;
      const std::string bytes = cdf.ReadStream(int32_t(i));
      out += htcli::QuoteAscii(e.Path) + "\t" + std::to_string(bytes.size()) + "\t" +
             Hex(ht::CalcMD5(std::string_view(bytes))) + "\n";
    }
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

HTCLI_COMMAND(convert, "FILE [--type T] [--text] [--prefix P]",
              "convert FILE through the document-converter registry (type by --type, else by "
              "content, else by extension) and print the HTML, or with --text the text; "
              "--prefix P links pictures as P plus their index; a PDF page past its budget "
              "keeps what it drew, is named on stderr and the exit status is 3") {
  if (args.empty()) return 2;
  std::string type8, prefix;
  bool text = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--type" && i + 1 < args.size())
      type8 = args[++i];
    else if (args[i] == "--text")
      text = true;
    else if (args[i] == "--prefix" && i + 1 < args.size())
      prefix = args[++i];
    else
      return 2;
  }
  ht::InitPDFConverters();  // the office formats and PDF
  ht::InitCssEngine();      // style sheets read inside documents (EPUB fonts)
  std::istringstream in(htcli::ReadFileBytes(args[0]));
  const ht::String type = type8.empty() ? FileType(args[0], in) : ht::Utf8ToString(type8);
  auto conv = ht::THtDocumentConverter::GetConverter(type);
  if (!conv) {
    std::fprintf(stderr,
                 "No converter for \"%s\": the content is of no format a converter reads, nor "
                 "is one registered for the extension (a damaged file?)\n",
                 ht::StringToUtf8(type).c_str());
    return 1;
  }
  // The program's image service: metafiles become SVG, bitmaps PNG, TIFF pages pictures.
  ht::InstallImageConverter();
  try {
    if (type == u"PDF") return ConvertPDF(in.str(), text, prefix);
    const ht::TOfficeDocumentClass* cls = ht::FindDocumentClass(conv->DocumentClass());
    ht::String out;
    if (!cls || prefix.empty()) {
      out = text ? conv->ConvertStreamtoText(in, {}, {}) : conv->ConvertStream(in, {});
    } else {
      auto doc = cls->Create();
      doc->EmbedImages = false;
      doc->ImagePrefix = ht::Utf8ToString(prefix);
      if (text) {
        if (cls->SupportsTextOnly) doc->SetTextOnly(true);
        doc->LoadImages = doc->LoadFonts = false;
      }
      doc->LoadfromStream(in);
      out = text ? doc->AsText({}) : doc->FullHTML();
    }
    htcli::WriteStdout(ht::StringToUtf8(out) + "\n");
  } catch (const ht::Exception& e) {
    // The reader that failed, and why (a damaged file is told by its reader).
    std::fprintf(stderr, "%s (read as %s): %s\n", args[0].c_str(), ht::StringToUtf8(type).c_str(),
                 e.what());
    return 1;
  }
  return 0;
}
