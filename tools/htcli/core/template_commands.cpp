// Template commands.
#include "command.h"
#include "core/io/files.h"
#include "core/templates/template.h"
#include "core/xml_json/xml_node.h"

// Renders a template file over an XML document and prints the result as UTF-8. Leading options are
// read first, then exactly two file names must remain. The include folder is set through a free
// function, not on the template, and like JSON mode it is in place before Render runs.
HTCLI_NAMED_COMMAND(template_render, "template",
                    "[--json] [--script] [--include DIR] TEMPLATE_FILE CONTEXT_XML",
                    "render TEMPLATE_FILE (byte-order mark, UTF-8 or ANSI) over the XML document "
                    "CONTEXT_XML, print UTF-8; --json escapes for JSON, --script scans <script> "
                    "elements, --include names the templates folder of {{#include}}") {
  bool json = false, script = false;
  size_t i = 0;
  // Stops at the first argument without "--", leaving i at the template file; options after it are
  // not recognised.
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    if (args[i] == "--json") {
      json = true;
    } else if (args[i] == "--script") {
      script = true;
    } else if (args[i] == "--include" && i + 1 < args.size()) {
      ht::SetTemplateIncludeFolder(ht::Utf8ToString(args[++i]));
    } else {
      return 2;
    }
  }
  if (args.size() - i != 2) return 2;
  const ht::String text = ht::DecodeFileText(htcli::ReadFileBytes(args[i]));
  const auto context = ht::THtXMLNode::CreateFromFile(ht::Utf8ToString(args[i + 1]));
  ht::THtTemplate t(text, script);
  t.SetJSONMode(json);
  // Render gets a plain pointer, so context must stay alive until it returns.
  htcli::WriteStdout(ht::StringToUtf8(t.Render(context.get())));
  return 0;
}
