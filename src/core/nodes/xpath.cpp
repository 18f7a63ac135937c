/*
 * Compiles a path text in one left-to-right pass into a vector of steps, each with a kind, a name
 * and its conditions. The constructor takes off the leading markers, then lets ExtractPathPart cut
 * one step per round through a shared cursor; the text between brackets goes on to
 * ParseConditions. The links between steps are set last, and the evaluator follows them from the
 * first step.
 */
#include "core/nodes/xpath.h"

#include "core/base/string_parser.h"

namespace ht {

TXPathProcessor::TXPathProcessor(StringView xpath) {
  const Char* p = xpath.data();
  const Char* end = p + xpath.size();
  // A path of "/" alone sets Root but leaves no steps, and evaluating it finds nothing.
  if (p < end && *p == u'/') {
    Root = true;
    ++p;
  }
  if (end - p >= 2 && p[0] == u'.' && p[1] == u'/') p += 2;
  while (p < end) {
    Nodes.emplace_back();
    ExtractPathPart(p, end, &Nodes.back());
  }
  // The links wait until here because emplace_back may move the steps, which would leave earlier
  // pointers dangling.
  for (size_t i = 0; i < Nodes.size(); ++i) {
    Nodes[i].Processor = this;
    Nodes[i].Next = i + 1 < Nodes.size() ? &Nodes[i + 1] : nullptr;
  }
}

void TXPathProcessor::ExtractPathPart(const Char*& p, const Char* end, TXPathNode* PN) {
  // The step before has already consumed its separator, so a slash here is the second of "//":
  // "a//b" leaves "/b" for the second round.
  if (p < end && *p == u'/') {
    PN->All = true;
    ++p;
  }
  // The step runs to the next "/" outside quotes and brackets.
  const Char* start = p;
  const Char* bracket = nullptr;
  bool quoted = false;
  int depth = 0;
  for (; p < end; ++p) {
    const Char c = *p;
    if (c == u'"' || c == u'\'') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == u'[') {
        if (!bracket) bracket = p;
        ++depth;
      } else if (c == u']') {
        if (depth > 0) --depth;
      } else if (c == u'/' && depth == 0) {
        break;
      }
    }
  }
  const Char* stepEnd = p;
  if (p < end) ++p;  // the separating "/"

  StringView name(start, size_t((bracket ? bracket : stepEnd) - start));
  if (bracket) {
    // From after "[" up to the last character of the step (the closing "]").
    const Char* condStart = bracket + 1;
    const Char* condEnd = stepEnd - 1;
    ParseConditions(
        condEnd > condStart ? StringView(condStart, size_t(condEnd - condStart)) : StringView(),
        PN);
  }
  if (name == u"*") {
    PN->Kind = TXPathNodeKind::xkAsterisk;
  } else if (name == u"..") {
    PN->Kind = TXPathNodeKind::xkParent;
  } else if (SameTextAscii(name, u"current")) {
    PN->Kind = TXPathNodeKind::xkCurrent;
  } else if (name == u"text()") {
    // An empty tag selects the children whose own tag is empty, since the evaluator compares the
    // two for equality.
    PN->Kind = TXPathNodeKind::xkTag;
    PN->Tag.clear();
  } else if (!name.empty() && name[0] == u'@') {
    PN->Kind = TXPathNodeKind::xkAttr;
    PN->Tag = String(name.substr(1));
  } else {
    PN->Kind = TXPathNodeKind::xkTag;
    PN->Tag = String(name);
  }
}

void TXPathProcessor::ParseConditions(StringView s, TXPathNode* PN) {
  // Positions count from zero over all tagged siblings, whatever their name: "[2]" needs two of
  // them before the candidate. The digit test keeps "[-1]" from being read as the -1 that stands
  // for last(). Text such as "10 < @n" is no plain integer and falls through to the comparisons.
  if (!s.empty() && s[0] >= u'0' && s[0] <= u'9') {
    int32_t index;
    if (TryStrToInt(s, index)) {
      TXCondition& c = PN->Conditions.emplace_back();
      c.ctype = TXConditionType::ctIndex;
      c.index = index;
      return;
    }
  }
  if (SameTextAscii(s, u"last()")) {
    TXCondition& c = PN->Conditions.emplace_back();
    c.ctype = TXConditionType::ctIndex;
    c.index = -1;
    return;
  }
  TStringParser sp{String(s)};
  for (;;) {
    // Blanks first, so that trailing blanks do not leave an empty condition.
    sp.SkipBlanks();
    if (sp.Empty()) break;
    TXCondition& c = PN->Conditions.emplace_back();
    if (sp.StartsWith("and ")) {
      sp.Skip(4);
      sp.SkipBlanks();
      if (sp.StartsWith("not ")) {
        sp.Skip(4);
        c.Op = TXBoolOp::boNot;
      }
    } else if (sp.StartsWith("or ")) {
      sp.Skip(3);
      c.Op = TXBoolOp::boOr;
    } else if (sp.StartsWith("not ")) {
      sp.Skip(4);
      c.Op = TXBoolOp::boNot;
    }
    sp.SkipBlanks();
    sp.ReadXPathOperand(c.left, c.leftstr, c.leftattr);
    // Blanks may stand before the operator: "[@id = 'main']".
    sp.SkipBlanks();
    int length = 0;
    switch (sp.GetCurrent()) {
      case u'!':
        c.ctype = TXConditionType::ctNotEQ;
        length = sp.p[1] == u'=' ? 2 : 1;
        break;
      case u'<':
        length = sp.p[1] == u'=' ? 2 : 1;
        c.ctype = length == 2 ? TXConditionType::ctLessEQ : TXConditionType::ctLess;
        break;
      case u'>':
        length = sp.p[1] == u'=' ? 2 : 1;
        c.ctype = length == 2 ? TXConditionType::ctAboveEQ : TXConditionType::ctAbove;
        break;
      case u'=':
        c.ctype = TXConditionType::ctEQ;
        length = 1;
        break;
      default:
        break;  // no operator: the next condition starts here
    }
    // Without an operator, right stays empty and the evaluator tests left alone, so "@a and @b"
    // gives two conditions.
    if (length) {
      sp.Skip(length);
      sp.SkipBlanks();
      sp.ReadXPathOperand(c.right, c.rightstr, c.rightattr);
    }
  }
}

}  // namespace ht
