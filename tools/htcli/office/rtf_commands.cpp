// The RTF reader's layers: the tokens of a file, the paragraphs the processor
// collects with their spans and formatting states, and the document's HTML.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "command.h"
#include "core/base/exception.h"
#include "office/base/office_document.h"
#include "office/office_converters.h"
#include "office/rtf/editrtf_parser.h"
#include "office/rtf/rtf_document.h"
#include "office/rtf/rtf_processor.h"

namespace {

// Four commands that show RTF reading at different depths: the raw tokens, the paragraphs the
// processor collects, the finished HTML of the RTF document, and the result of the separate parser
// in ht::editrtf. This class is the smallest concrete office document; the paragraph command hands
// it to TRTFProcessor, which takes a document to work with. The first two commands print through
// Line, which escapes the text fields. Options are set on a document or parser before it reads its
// input, and results are asked for after that.
class TPlainDocument : public ht::THtOfficeDocument {
 public:
  // The class record is a static local, so the returned reference stays valid and is the same for
  // all instances.
  const ht::TOfficeDocumentClass& ClassInfo() const override {
    static const ht::TOfficeDocumentClass c{"TPlainDocument", nullptr};
    return c;
  }
  // Empty because the paragraph command runs the processor itself and does not ask this document
  // to parse.
  void Parse() override {}
};

std::string Line(ht::StringView s) {
  return htcli::EscapeLine(s, false);
}

// Prints one line for each paragraph of a destination. A null destination prints nothing, so a
// file without a header simply has no "header" lines.
void PrintParas(const char* Name, const ht::TRTFDestination* D) {
  if (!D) return;
  for (size_t i = 0; i < D->Paras.size(); ++i) {
    const ht::TRTFPara& p = *D->Paras[i];
    // The label is followed by the destination's name if it has one: paragraph 2 of a section
    // named "x" starts with "section:x", a tab and "2".
    std::string out =
        std::string(Name) + (D->Name.empty() ? "" : ":" + Line(D->Name)) + "\t" + std::to_string(i);
    if (p.Raw) out += "\traw";
    // A paragraph may have no state; its line then goes straight on to the legacy and text fields.
    if (const ht::TRTFState* s = p.State.get()) {
      out += "\tpara=" + Line(s->ParaStyle.AsString());
      out += "\tchar=" + Line(s->CharStyle.AsString());
      out += "\tcp=" + std::to_string(s->CodePage);
      // Flags, list and borders appear only when set, so a missing field means false or zero.
      // Readers should go by the field's name, not by its column.
      if (s->HasPard) out += "\tpard";
      if (s->InTable) out += "\tintbl";
      if (s->ListId)
        out += "\tls=" + std::to_string(s->ListId) + "/" + std::to_string(s->ListLevel);
      std::string borders;
      // The sides are printed by index, and those of zero width are left out. Widths of 15 on
      // sides 0 and 2 build " 0:15 2:15", and substr(1) then drops the leading space.
      for (int side = 0; side < 4; ++side)
        if (s->Borders.Width[size_t(side)])
          borders +=
              " " + std::to_string(side) + ":" + std::to_string(s->Borders.Width[size_t(side)]);
      if (!borders.empty()) out += "\tborders=" + borders.substr(1);
    }
    // Here -1 stands for none, so a type of 0 is printed.
    if (p.LegacyListType != -1) out += "\tlegacy=" + std::to_string(p.LegacyListType);
    out += "\ttext=" + Line(p.Text) + "\n";
    htcli::WriteStdout(out);
  }
}

}  // namespace

HTCLI_NAMED_COMMAND(rtf_tokens, "rtf-tokens", "FILE",
                    "print the RTF tokens of FILE, one a line: the kind (0 {, 1 }, 2 text, 3 "
                    "character text, 4 word, 5 symbol, 7 ;), a tab and the text (a word also "
                    "a tab and its parameter); no code page is set") {
  if (args.size() != 1) return 2;
  try {
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::TRTFTokenizer t(ht::TBytes(bytes.begin(), bytes.end()));
    std::string out;
    // NextToken moves the tokenizer on in place; Kind, Text and Param describe the current token
    // until the next call.
    while (t.NextToken()) {
      out += std::to_string(int(t.Kind)) + "\t" + Line(t.Text);
      if (t.Kind == ht::TRTFTokenKind::Word) out += "\t" + std::to_string(t.Param);
      out += "\n";
      // Output is passed on in pieces of about 64 KB so that a large file does not build up in
      // memory. Tokens flushed before an exception have therefore been printed, while those still
      // in out are lost.
      if (out.size() > 65536) {
        htcli::WriteStdout(out);
        out.clear();
      }
    }
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(rtf_paras, "rtf-paras", "FILE [--text]",
                    "print the paragraphs the RTF processor collects from FILE, one a line: "
                    "the destination (main, header, footer, section:NAME), the index, raw, "
                    "the paragraph and character styles, code page, flags, list and borders "
                    "of the state it was finished with, and its text (HTML spans, or plain "
                    "text with --text)") {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--text")) return 2;
  try {
    ht::InitOfficeConverters();
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    TPlainDocument doc;
    doc.SetTextOnly(args.size() == 2);
    // The processor works with a plain pointer to doc. Because doc is declared first it is
    // destroyed last, and so outlives the processor.
    ht::TRTFProcessor p(ht::TBytes(bytes.begin(), bytes.end()), &doc);
    p.Run();
    // Closes a paragraph that is still open when the input ends, so that it is in its list before
    // the printing starts.
    p.FinishPara();
    PrintParas("main", p.MainDestination.get());
    PrintParas("header", p.HeaderDestination.get());
    PrintParas("footer", p.FooterDestination.get());
    for (const auto& s : p.Sections) PrintParas("section", s.get());
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(rtf_html, "rtf-html", "FILE [--text] [--no-images] [--prefix P] [--css]",
                    "convert the RTF file FILE with the RTF document and print its style sheet "
                    "and HTML (<style>CSS</style> then the body); --text prints the text-only "
                    "output, --no-images skips pictures, --prefix P links pictures as P plus "
                    "their index (and prints their sizes after the HTML, one \"picture N "
                    "SIZE\" line each), --css prints only the style sheet") {
  if (args.empty()) return 2;
  // linked records that --prefix was given, whatever its text, so the prefix string itself never
  // has to serve as the flag.
  bool text = false, images = true, cssOnly = false, linked = false;
  std::string prefix;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--text")
      text = true;
    else if (args[i] == "--no-images")
      images = false;
    else if (args[i] == "--css")
      cssOnly = true;
    else if (args[i] == "--prefix" && i + 1 < args.size()) {
      prefix = args[++i];
      linked = true;
    } else
      return 2;
  }
  try {
    ht::InitOfficeConverters();
    // Metafiles are not drawn here: without a capable image service they stay img elements.
    if (!ht::THtDocumentConverter::ImageConverter())
      ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::TRTFDocument doc;
    // Text mode and the picture settings must be in place before LoadfromBytes, which does the
    // reading.
    doc.SetTextOnly(text);
    if (!images) doc.LoadImages = false;
    if (linked) {
      doc.EmbedImages = false;
      doc.ImagePrefix = ht::Utf8ToString(prefix);
    }
    doc.LoadfromBytes(ht::TBytes(bytes.begin(), bytes.end()));
    std::string out;
    // --css comes first, so together with --text only the style sheet is printed.
    if (cssOnly)
      out = ht::StringToUtf8(doc.CSS()) + "\n";
    else if (text)
      out = ht::StringToUtf8(doc.AsText({}));
    else
      out = ht::StringToUtf8(doc.FullHTML()) + "\n";
    // The sizes follow only the full HTML. N is the index that also stands after the prefix in the
    // picture links.
    if (linked && !cssOnly && !text)
      for (size_t i = 0; i < doc.Pictures().size(); ++i)
        out += "picture " + std::to_string(i) + " " + std::to_string(doc.Pictures()[i].size()) + "\n";
    htcli::WriteStdout(out);
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(rtf_import, "rtf-import",
                    "FILE [--no-images] [--image-url PREFIX] [--output OUT]",
                    "convert the RTF file FILE as the HTML editor's paste does and print the "
                    "result as UTF-8 (or write it to OUT): <style>, CR LF, the CSS, CR LF, "
                    "</style>, then the body div; pictures are embedded as data addresses, "
                    "--no-images drops them, --image-url writes picture N to the file PREFIX N "
                    "beside the output (in OUT's folder, else the current one) and refers to "
                    "it as PREFIX N") {
  if (args.empty()) return 2;
  bool images = true, linked = false;
  std::string prefix, output;
  // An option that needs a value but comes last fails its i + 1 test, falls through to the final
  // else and ends with status 2.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--no-images") {
      images = false;
    } else if (args[i] == "--image-url" && i + 1 < args.size()) {
      prefix = args[++i];
      linked = true;
    } else if (args[i] == "--output" && i + 1 < args.size()) {
      output = args[++i];
    } else {
      return 2;
    }
  }
  try {
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::editrtf::TRTFParser p(ht::TBytes(bytes.begin(), bytes.end()));
    p.LoadImages = images;
    if (linked) {
      p.EmbedImages = false;
      p.ImageURL = ht::Utf8ToString(prefix);
    }
    // Parse fills both the result text and the Pictures list, so neither is read before it.
    p.Parse();
    const std::string html = ht::StringToUtf8(p.Result());
    // Without OUT the folder is an empty path, and the picture names below are then relative to
    // the current directory.
    const std::filesystem::path folder =
        output.empty() ? std::filesystem::path() : std::filesystem::path(output).parent_path();
    for (size_t i = 0; i < p.Pictures.size(); ++i) {
      // The prefix may hold a folder of its own: with OUT "out/a.html" and prefix "img/p", picture
      // 0 goes to "out/img/p0", which the HTML beside it reaches as "img/p0".
      const std::filesystem::path file = folder / (prefix + std::to_string(i));
      // Missing folders are created first, since opening an ofstream does not create them. A bare
      // file name has no parent path and needs none.
      if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(p.Pictures[i].data()),
                std::streamsize(p.Pictures[i].size()));
      // Covers a file that did not open as well as a failed write. The command stops before the
      // HTML is written; pictures already written stay on disk.
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return 1;
      }
    }
    if (output.empty()) {
      htcli::WriteStdout(html);
    } else {
      // Binary mode keeps the CR LF pairs in the result as they are on every platform.
      std::ofstream out(output, std::ios::binary);
      out << html;
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", output.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    // This one handler is enough: ht::Exception derives from std::exception, and the errors thrown
    // by create_directories do too.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
