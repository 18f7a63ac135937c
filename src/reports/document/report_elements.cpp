#include "reports/document/report_elements.h"

#include <mutex>

#include "core/html/html_node.h"

namespace ht {

namespace {

TElementClasses& Table() {
  static TElementClasses table;
  return table;
}

std::once_flag registered;

// A template root whose tags get the table's classes.
class TReportRoot : public THtmlNode {
  HT_NODE_CLASS(TReportRoot);

 public:
  THtNodeClass GetElementClass(StringView Tag, THtNode*) override {
    return ReportElementClasses().GetElementClass(Tag);
  }
};
HT_NODE_CLASS_IMPL(TReportRoot, THtmlNode)

void RegisterElements() { RegisterStandardReportElements(Table()); }

}  // namespace

void RegisterReportElementClass(StringView Name, THtNodeClass ElementClass) {
  std::call_once(registered, RegisterElements);
  Table().Add(AsciiLower(Name), ElementClass);
}

const TElementClasses& ReportElementClasses() {
  std::call_once(registered, RegisterElements);
  return Table();
}

namespace {

// The declarations (<!DOCTYPE ...>) that open a page, past leading blanks and
// comments: the written page keeps them, or a page of standards mode would be
// laid out in quirks mode (percentage heights in an auto-height body would
// take the root's height).
String LeadingDeclarations(StringView Text) {
  String r;
  size_t i = 0;
  const auto blank = [](char16_t C) {
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
  };
  for (;;) {
    while (i < Text.size() && blank(Text[i])) ++i;
    if (Text.substr(i, 4) == u"<!--") {
      const size_t end = Text.find(u"-->", i + 4);
      if (end == StringView::npos) break;
      i = end + 3;
    } else if (Text.substr(i, 2) == u"<!") {
      const size_t end = Text.find(u'>', i + 2);
      if (end == StringView::npos) break;
      r += String(Text.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      break;
    }
  }
  return r;
}

}  // namespace

String ReportElementsToHtml(StringView Template) {
  TReportRoot root;
  root.Parse(String(Template));
  return LeadingDeclarations(Template) + root.InnerHTML();
}

}  // namespace ht
