// Commands of the parsing helpers: colours, entities, XPath compilation.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/html/entities.h"
#include "core/html/html_colors.h"
#include "core/nodes/xpath.h"

namespace {

// Prints what the parsing helpers make of their input: colour names and values, compiled XPath
// steps and named character references. Each command gathers its output in one string and writes
// it at the end, so an exception on the way leaves nothing half printed. HexArgb pads a colour to
// eight digits, as in 000000FF for 255, which keeps a zero alpha visible.
std::string HexArgb(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

}  // namespace

HTCLI_COMMAND(colors, "", "list the CSS colour names: one 'name #rrggbb' a line") {
  if (!args.empty()) return 2;
  std::string out;
  for (const auto& c : ht::kHtNamedColors)
    out += ht::StringToUtf8(c.Name) + " #" + ht::StringToUtf8(ht::HTMLColortoHex(c.Value)) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_COMMAND(color, "TEXT...", "parse each colour text, print its ARGB value in hexadecimal") {
  // At least one text is needed; each gives one line, in argument order.
  if (args.empty()) return 2;
  std::string out;
  for (const auto& a : args) out += HexArgb(ht::HTMLColorToAlphaColor(ht::Utf8ToString(a))) + "\n";
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_NAMED_COMMAND(xpath_steps, "xpath-steps", "PATH",
                    "compile an XPath, print its steps and conditions") {
  if (args.size() != 1) return 2;
  // The three tables are indexed by the numeric value of the enums, so their order must match the
  // enumerators. A new enumerator needs an entry here, or the lookup reads past the end.
  static const char* kinds[] = {"tag", "attr", "asterisk", "parent", "current"};
  static const char* ops[] = {"and", "or", "not"};
  static const char* ctypes[] = {"=", "!=", "<", ">", "<=", ">=", "index"};
  ht::TXPathProcessor xp(ht::Utf8ToString(args[0]));
  std::string out = xp.Root ? "root\n" : "";
  for (const auto& n : xp.Nodes) {
    // A step of the first kind with All set and the tag div prints as: step tag all "div".
    out += std::string("step ") + kinds[size_t(n.Kind)] + (n.All ? " all" : "") + " \"" +
           ht::StringToUtf8(n.Tag) + "\"\n";
    for (const auto& c : n.Conditions) {
      // An index condition is printed from its number alone and skips the operand line below; its
      // operator is not shown.
      if (c.ctype == ht::TXConditionType::ctIndex) {
        out += "  index " + std::to_string(c.index) + "\n";
        continue;
      }
      // Marks where an operand comes from: @ before an attribute, quotes around a string literal.
      // A test of attribute id against the string main prints as: and @id = 'main'.
      auto operand = [](const ht::String& s, bool isStr, bool isAttr) {
        return std::string(isAttr ? "@" : "") + (isStr ? "'" : "") + ht::StringToUtf8(s) +
               (isStr ? "'" : "");
      };
      out += std::string("  ") + ops[size_t(c.Op)] + " " + operand(c.left, c.leftstr, c.leftattr) +
             " " + ctypes[size_t(c.ctype)] + " " + operand(c.right, c.rightstr, c.rightattr) + "\n";
    }
  }
  htcli::WriteStdout(out);
  return 0;
}

HTCLI_COMMAND(entities, "",
              "list the named character references: 'name code' a line, table order") {
  // The names come from the table and the codes from the dictionary lookup, so a name listed twice
  // would show the same code on both lines.
  if (!args.empty()) return 2;
  const auto& d = ht::EntityDictionary();
  std::string out;
  for (const auto& e : ht::kHtEntities)  // the code as the dictionary answers it
    out += ht::StringToUtf8(e.Name) + " " + std::to_string(uint32_t(d.FindEntity(e.Name))) + "\n";
  htcli::WriteStdout(out);
  return 0;
}
