// Saving layout documents: the savers in each encoding, the local copy and
// embedded pictures, for outside tools to judge from the files.
#include <string>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/replaced/image_element.h"
#include "layout_documents.h"

namespace {

using namespace ht;

}  // namespace

// Loads the document, changes its tree as asked and hands it to one of three savers: the local
// copy, ASCII with character references, or a plain save in the chosen encoding. Pictures reach
// the document only through the handler set here, so that handler must be in place before loading
// and embedding.
HTCLI_NAMED_COMMAND(doc_save, "doc-save",
                    "FILE OUT [--encoding utf8|utf16|ansi|ncr] [--local] [--embed] "
                    "[--attributes-to-style]",
                    "load FILE into a layout document (byte-order mark honoured) and save it "
                    "to OUT: UTF-8 with its mark (default), UTF-16LE with its mark, the ANSI "
                    "code page, or ASCII with character references; --embed first turns its "
                    "pictures into data URLs, --local also copies its style sheets and "
                    "pictures (files beside FILE) into OUT.files; --attributes-to-style first "
                    "moves the CSS of presentational attributes (bgcolor, width, align, ...) "
                    "into style attributes") {
  if (args.size() < 2) return 2;
  std::string encoding = "utf8";
  bool local = false, embed = false, toStyle = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--local")
      local = true;
    else if (args[i] == "--embed")
      embed = true;
    else if (args[i] == "--attributes-to-style")
      toStyle = true;
    else if (args[i] == "--encoding" && i + 1 < args.size())
      encoding = args[++i];
    else
      return 2;
  }
  THtmlEncoding enc = THtmlEncoding::heUTF8;
  if (encoding == "utf16")
    enc = THtmlEncoding::heUTF16;
  else if (encoding == "ansi")
    enc = THtmlEncoding::heANSI;
  else if (encoding != "utf8" && encoding != "ncr")
    return 2;
  // The "ncr" form is no THtmlEncoding value but a saver of its own, and the local saver takes
  // only such a value. Without this check the pair would quietly save as UTF-8.
  if (local && encoding == "ncr") return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  config.Start();
  // Pictures need the image element class behind the img tag; it is registered only when another
  // class, or none, is found there.
  if (config.ElementClasses().GetElementClass(u"img") != &TImageElement::StaticClass())
    config.RegisterElementClass(u"img", &TImageElement::StaticClass());
  THtDocument doc(&TestCanvasClass(), false, &config);
  // Pictures come from files beside FILE (relative names only).
  const String folder = Utf8ToString(FileNameToPath(Utf8ToString(args[0])).parent_path().string());
  doc.OnGetImage = [folder, &config](THtDocument*, StringView Url, TElement*) -> TBytes {
    // A colon anywhere rules out addresses with a scheme, such as "http:", as well as drive
    // letters; a leading slash rules out absolute paths.
    if (Url.empty() || Url.find(u':') != StringView::npos || Url.front() == u'/') return {};
    return THtDocument::ImageFiletoBytes(
        folder.empty() ? String(Url) : folder + u"/" + String(Url), &config);
  };
  doc.LoadfromFile(Utf8ToString(args[0]));
  // Both changes work on the loaded tree, so they have to stand between loading and saving.
  if (toStyle) doc.ConvertAttributesToStyle();
  if (embed) doc.EmbedAllImages();
  const String out = Utf8ToString(args[1]);
  if (local)
    doc.SavetoLocalFile(out, enc);
  else if (encoding == "ncr")
    doc.SaveToFileANSIEncoded(out);
  else
    doc.SavetoFile(out, enc);
  return 0;
}

// Calls the document class's static picture readers directly, with no document created; the
// configuration is passed because its binding decides how the bytes are produced.
HTCLI_NAMED_COMMAND(image_file_bytes, "image-file-bytes", "FILE [--string] [--engine main|wx]",
                    "write the bytes the document class answers for the picture FILE "
                    "(ImageFiletoBytes of the role's binding: the main role gives the file as it "
                    "is, the wx role writes a .bmp again as a 24-bit BMP); --string: the "
                    "characters of ImageFiletoString as UTF-16LE. Nothing for a file that "
                    "cannot be read") {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--string")) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  const String name = Utf8ToString(args[0]);
  if (args.size() == 2) {
    const String text = THtDocument::ImageFiletoString(name, &config);
    std::string bytes;
    for (Char c : text) {
      // Each unit goes out low byte first whatever the machine's own order: U+0416 becomes the
      // bytes 16 04.
      bytes.push_back(char(uint16_t(c) & 0xFF));
      bytes.push_back(char(uint16_t(c) >> 8));
    }
    htcli::WriteStdout(bytes);
  } else {
    const TBytes bytes = THtDocument::ImageFiletoBytes(name, &config);
    htcli::WriteStdout(std::string(bytes.begin(), bytes.end()));
  }
  return 0;
}
