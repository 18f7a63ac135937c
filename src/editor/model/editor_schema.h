// The edit schema: an XML Schema subset that says which child tags an element
// may receive, and the tag equivalence of pasting and formatting.
//
// Read are: xs:element entries with a "name" (the rules of that parent tag),
// their first xs:complexType, whose first child decides: a choice (the allowed
// child tags, an optional "maxOccurs" capping the element children), a group
// reference (a named xs:group whose first child is a choice) or a sequence
// (per-tag caps through the "maxOccurs" of its entries). Entries name tags by
// "ref". Top-level definitions are found by their full "xs:" names, nested
// constructs by their local names whatever the prefix. A tag the schema does
// not define as a parent allows everything inside it.
#pragma once

#include <memory>

#include "core/base/string.h"

namespace ht {

class THtNode;
class THtXMLNode;

class THtEditorSchema {
 public:
  // Parses the schema (the XML parser's error when it is not well-formed) and
  // checks every "maxOccurs": one that is neither "unbounded" nor a decimal
  // integer raises EConvertError here, so a bad schema is never installed.
  explicit THtEditorSchema(StringView Schema);
  virtual ~THtEditorSchema();

  // May ParentNode receive a child tagged Tag?
  virtual bool CanAddTag(const THtNode* ParentNode, StringView Tag) const;

 private:
  bool ChoiceAllows(const THtNode& Choice, const THtNode& Parent, StringView Tag) const;
  bool GroupAllows(const THtNode& Ref, const THtNode& Parent, StringView Tag) const;
  bool SequenceAllows(const THtNode& Sequence, const THtNode& Parent, StringView Tag) const;
  const THtNode* TopLevel(StringView Kind, StringView Name) const;

  std::unique_ptr<THtXMLNode> fSchema;
  String fNS = u"xs:";
};

// Tags equal without case once "em" and "cite" read as "i", "strong" as "b",
// "strike" and "del" as "s" and "ins" as "u".
bool SameTag(StringView A, StringView B);

}  // namespace ht
