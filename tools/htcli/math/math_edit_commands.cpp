// Formula editing from the command line: a MathML file, a list of caret and
// editing operations, and the formula's MathML and caret after each, so that
// outside tools (xmllint, a MathML to LaTeX converter) can judge every step.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/string.h"
#include "math/math_edit_session.h"
#include "math/math_element.h"
#include "math/math_html_element.h"

namespace {

using namespace ht;

// The caret as "PATH TAG CHARPOS ABS": PATH the child indexes from the
// document ("/" for the document itself), TAG the element's tag.
std::string CaretLine(const TMathDocument& D) {
  const TMathElement* e = D.Current();
  // A session may have no current element, and the line then has no path or position.
  if (!e) return "caret none";
  std::string path;
  // Climbs from the caret's element and puts each index in front. The loop stops at the document,
  // which has no parent, so its own index is left out: index 2 under index 0 under the document
  // gives "/0/2".
  for (const TMathElement* c = e; c->Parent(); c = c->Parent())
    path.insert(0, "/" + std::to_string(c->NodeIndex()));
  if (path.empty()) path = "/";
  return "caret " + path + " " + (e->Tag().empty() ? std::string("#text") : StringToUtf8(e->Tag())) +
         " " + std::to_string(D.Caret.CharPos) + " " + std::to_string(D.AbsoluteCaretPosition());
}

}  // namespace

// Output is collected and written after the last operation, so a bad operation halfway ends with
// code 2 and a message, and none of the earlier steps reach standard output.
HTCLI_NAMED_COMMAND(math_edit, "math-edit", "FILE OP...",
                    "load the MathML formula of FILE in editor mode (test canvas), put the caret "
                    "at its start and run the operations in order: \"type TEXT\", \"key NAME\" "
                    "(Left, Right, Home, End, Up, Down, Delete, Backspace), \"click X Y\" (formula "
                    "pixels), \"insert MATHML\", \"undo\", \"redo\"; after each print a line "
                    "\"> OP\", the formula's MathML and \"caret PATH TAG CHARPOS ABS\" (PATH the "
                    "child indexes from the document, ABS the caret's linear index)") {
  if (args.empty()) return 2;
  InitMathElements();
  std::string bytes = htcli::ReadFileBytes(args[0]);
  // rfind with position 0 looks at the start of the text only, so the same three bytes further on
  // are kept.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  TMathEditSession session(&TestCanvasClass(), Utf8ToString(bytes));
  // The first two entries show the formula and caret before any operation, with no "> " line above
  // them.
  std::string out = StringToUtf8(session.Doc().MathML()) + "\n" + CaretLine(session.Doc()) + "\n";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& op = args[i];
    std::string shown = op;
    // Takes the next argument and moves the outer loop's i past it, so the operand is not read as
    // an operation: "type undo" types the word undo. It also adds the operand to the echoed line.
    // When nothing is left it returns false, the chain falls through, and a final "type" is
    // reported as an unknown operation.
    auto arg = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      shown += " " + into;
      return true;
    };
    std::string a, b;
    if (op == "type" && arg(a)) {
      session.Type(Utf8ToString(a));
    } else if (op == "insert" && arg(a)) {
      session.Insert(Utf8ToString(a));
    } else if (op == "key" && arg(a)) {
      if (!session.Key(Utf8ToString(a))) {
        std::cerr << "math-edit: unknown key " << a << "\n";
        return 2;
      }
    } else if (op == "click" && arg(a) && arg(b)) {
      char* end1 = nullptr;
      char* end2 = nullptr;
      const float x = std::strtof(a.c_str(), &end1), y = std::strtof(b.c_str(), &end2);
      // A number followed by other characters, such as "12px", leaves its end pointer on the "p"
      // and is refused.
      if (*end1 || *end2) {
        std::cerr << "math-edit: click needs two numbers\n";
        return 2;
      }
      session.Click(x, y);
    } else if (op == "undo") {
      session.Undo();
    } else if (op == "redo") {
      session.Redo();
    } else {
      std::cerr << "math-edit: unknown operation " << op << "\n";
      return 2;
    }
    out += "> " + shown + "\n" + StringToUtf8(session.Doc().MathML()) + "\n" +
           CaretLine(session.Doc()) + "\n";
  }
  htcli::WriteStdout(out);
  return 0;
}
