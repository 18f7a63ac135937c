// The symbol picker's grid from the command line: `charmap FAMILY` prints the
// code points of the grid the picker shows for a font family, read back from
// the grid's own HTML (each cell's hint, decoded by the HTML parser), one a line
// in lower-case hexadecimal; `--html` prints the page itself.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "core/html/html_node.h"
#include "editor/char_map.h"

namespace {

using namespace ht;

QApplication& CharMapApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void GridCodes(const THtNode& Root, std::string& Out) {
  std::vector<const THtNode*> stack{&Root};
  while (!stack.empty()) {
    const THtNode* n = stack.back();
    stack.pop_back();
    if (n->Tag() == u"div") {
      const String h = n->GetAttribute(u"data-xhint");
      char32_t c = h.empty() ? 0 : h[0];
      if (h.size() == 2 && c >= 0xD800 && c <= 0xDBFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (h[1] - 0xDC00);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%x\n", unsigned(c));
      Out += buf;
    }
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->GetNode(i));
  }
}

}  // namespace

HTCLI_COMMAND(charmap, "[--html] FAMILY",
              "the symbol picker's grid for a font family: its code points, one a line in hex "
              "(--html: the grid's page)") {
  bool html = false;
  std::string family;
  for (const std::string& a : args) {
    if (a == "--html")
      html = true;
    else if (family.empty())
      family = a;
    else
      return 2;
  }
  if (family.empty()) return 2;
  CharMapApp();
  THtCharMap picker;
  const String page = picker.GenerateMapHTML(Utf8ToString(family));
  if (html) {
    htcli::WriteStdout(StringToUtf8(page));
    return 0;
  }
  THtmlNode root;
  root.Parse(page);
  std::string out;
  GridCodes(root, out);
  htcli::WriteStdout(out);
  return 0;
}
