// Markdown: the inline formatter and whole texts.
#include <cstdio>

#include "command.h"
#include "core/base/exception.h"
#include "office/text/markdown_document.h"

// Two commands that run the Markdown parser and print UTF-8 HTML: one passes a single line through
// the inline formatter alone, the other renders the blocks of a whole file.
HTCLI_NAMED_COMMAND(md_inline, "md-inline", "TEXT",
                    "print the HTML a fresh Markdown parser's Escape gives TEXT (one line of "
                    "inline text)") {
  if (args.size() != 1) return 2;
  ht::TMDParser parser(u"");
  htcli::WriteStdout(ht::StringToUtf8(parser.Escape(ht::Utf8ToString(args[0]))) + "\n");
  return 0;
}

HTCLI_NAMED_COMMAND(md_render, "md-render", "FILE",
                    "print the HTML blocks the Markdown parser renders from FILE (UTF-8), "
                    "without the document's frame and style sheet") {
  if (args.size() != 1) return 2;
  try {
    ht::TMDParser parser(ht::Utf8ToString(htcli::ReadFileBytes(args[0])));
    // Render has to run before HTML is read, because it produces the blocks that HTML returns.
    parser.Render();
    htcli::WriteStdout(ht::StringToUtf8(parser.HTML()));
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
