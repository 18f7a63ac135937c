// The compiler of the library's XPath subset: a path becomes a chain of steps,
// each with its conditions. The node tree evaluates the chain.
//
// Accepted: a leading "/" (from the root), a leading "./", steps separated by
// "/" ("//" makes the next step match at any depth), the step names "*", "..",
// "current", "text()", "@name" and element names, and one bracketed condition
// list per step: a position ("[2]", "[last()]") or comparisons of operands
// joined by "and", "or", "and not" / "not" ("[@id='a' and not @hidden]").
// Compiling never fails: unrecognised syntax gives steps or operands that
// match nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/string.h"

namespace ht {

class THtNode;
class TXPathProcessor;

enum class TXPathNodeKind : uint8_t { xkTag, xkAttr, xkAsterisk, xkParent, xkCurrent };

enum class TXConditionType : uint8_t {
  ctEQ,       // =
  ctNotEQ,    // !=
  ctLess,     // <
  ctAbove,    // >
  ctLessEQ,   // <=
  ctAboveEQ,  // >=
  ctIndex     // a position
};

// How a condition joins the ones before it.
enum class TXBoolOp : uint8_t { boAnd, boOr, boNot };

struct TXCondition {
  String left;           // operand as written, without quotes or "@"
  String right;          // empty: the condition tests the left operand alone
  bool leftstr = false;  // the operand was a quoted literal
  bool rightstr = false;
  bool leftattr = false;  // the operand was an attribute ("@name")
  bool rightattr = false;
  TXConditionType ctype = TXConditionType::ctEQ;
  int32_t index = 0;  // position of a ctIndex condition; -1 for last()
  TXBoolOp Op = TXBoolOp::boAnd;
};

// One step of a compiled path.
struct TXPathNode {
  TXPathNodeKind Kind = TXPathNodeKind::xkTag;
  bool All = false;  // written after "//": also matches at any depth below
  String Tag;        // element or attribute name; empty for "text()"
  std::vector<TXCondition> Conditions;
  TXPathNode* Next = nullptr;            // the following step, null for the last
  TXPathProcessor* Processor = nullptr;  // the owner
};

class TXPathProcessor {
 public:
  // Compiles xpath; an empty path gives no steps.
  explicit TXPathProcessor(StringView xpath);
  TXPathProcessor(const TXPathProcessor&) = delete;
  TXPathProcessor& operator=(const TXPathProcessor&) = delete;

  // Compiles the step at p (end: the end of the path text) into PN and moves p
  // past it and past one following "/".
  void ExtractPathPart(const Char*& p, const Char* end, TXPathNode* PN);
  // Fills PN's conditions from the text between the brackets.
  void ParseConditions(StringView s, TXPathNode* PN);

  bool Root = false;              // the path began with "/"
  String Value;                   // result slot of the value form, filled by the evaluator
  std::vector<TXPathNode> Nodes;  // the steps in path order, each linked to the next
  THtNode* Current = nullptr;     // the node that the step "current" denotes
};

}  // namespace ht
