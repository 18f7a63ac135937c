// Any text as a template: parsing, then rendering over a small fixed context with
// every switch of the engine. No crash, no endless loop; the context stack is
// empty after every render, whether it succeeded or failed; a text without "{{"
// renders as itself; the UTF-8 render is the UTF-16 one transcoded.
//
// The date function would read the clock, and two renders a millisecond apart
// would then differ: here it formats one fixed moment with the same patterns, so
// every render of a template gives the same text.
//
// The first byte picks the switches; the rest is the template (UTF-8). Nested
// sections over lists multiply the work, so a name event counts the lookups and
// stops a render after a fixed number of them.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/base/datetime.h"
#include "core/templates/template.h"
#include "core/values/date_format.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace ht;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct TBudgetExceeded {};

THtXMLNode* Add(THtXMLNode* parent, StringView tag,
                std::initializer_list<std::pair<StringView, StringView>> attrs,
                StringView content = {}) {
  auto* n = static_cast<THtXMLNode*>(parent->CreateChild(&THtXMLNode::StaticClass()));
  n->SetTag(tag);
  n->TagType = tag.empty() ? THTMLTokenType::htUnknown : THTMLTokenType::htIdent;
  n->SetContent(String(content));
  for (const auto& [k, v] : attrs) n->SetAttr(k, String(v));
  return n;
}

// <list title="T" flag="true" off="false" w="3.5" d="2024-03-05">
//   <item name="a<&>" n="1"/><item name="b" n="2"><sub x="y"/></item><item name="c"/>
//   text
//   <DATAPACKET><ROWDATA><ROW v="1"/><ROW v="2"/></ROWDATA></DATAPACKET>
//   <size>XL</size>
// </list>
std::unique_ptr<THtXMLNode> BuildContext() {
  auto root = std::make_unique<THtXMLNode>();
  root->SetTag(u"list");
  root->TagType = THTMLTokenType::htIdent;
  for (const auto& [k, v] : {std::pair<StringView, StringView>{u"title", u"T"},
                             {u"flag", u"true"},
                             {u"off", u"false"},
                             {u"w", u"3.5"},
                             {u"d", u"2024-03-05"},
                             {u"ref", u"title"}})
    root->SetAttr(k, String(v));
  Add(root.get(), u"item", {{u"name", u"a<&>\""}, {u"n", u"1"}});
  THtXMLNode* b = Add(root.get(), u"item", {{u"name", u"b"}, {u"n", u"2"}});
  Add(b, u"sub", {{u"x", u"y"}});
  Add(root.get(), u"item", {{u"name", u"c"}});
  Add(root.get(), u"", {}, u"text");
  THtXMLNode* dp = Add(root.get(), u"DATAPACKET", {});
  THtXMLNode* rows = Add(dp, u"ROWDATA", {});
  Add(rows, u"ROW", {{u"v", u"1"}});
  Add(rows, u"ROW", {{u"v", u"2"}});
  Add(root.get(), u"size", {}, u"XL");
  return root;
}

// 2024-03-05 13:07:09.042, a Tuesday.
void FixTheClock() {
  static const bool fixed = [] {
    const TDateTime at = EncodeDateTime(2024, 3, 5, 13, 7, 9, 42);
    // A pattern longer than any date format (the text of sections that padded
    // their content to a million characters) is left as it is: formatting it
    // only made the instrumented run take a minute.
    RegisterTemplateFunction(u"date", [at](StringView text) {
      return text.size() > 4096 ? String(text) : FormatDateTime(text, at);
    });
    return true;
  }();
  (void)fixed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  FixTheClock();
  static const std::unique_ptr<THtXMLNode> context = BuildContext();
  const uint8_t flags = data[0];
  const String text =
      Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  std::unique_ptr<THtTemplate> t;
  try {
    t = std::make_unique<THtTemplate>(text, flags & 1);
  } catch (const EHtTemplate&) {
    return 0;  // sections nested too deeply
  }
  if (t->NoTemplate()) Check(t->Render(context.get()) == text);
  t->SetJSONMode(flags & 2);
  t->IgnoreLogicalSections = flags & 4;
  THtXMLNode* list = context->NodebyName(u"DATAPACKET/ROWDATA");
  if (flags & 8)
    t->OnUpdateSection = [&t, list](THtTemplate*, StringView) { t->SetVariable(u"rows", list); };
  if (flags & 16) t->SetVariable(u"other", context->GetNode(1));

  int lookups = 0;
  const THtGetVarEvent budget = [&lookups](THtTemplate*, THtTemplateContext*, StringView,
                                           String&) -> bool {
    if (++lookups > 20000) throw TBudgetExceeded();
    return false;
  };
  t->SetOnGetVariable(budget);
  for (THtXMLNode* ctx : {context.get(), context->GetNode(1), static_cast<THtXMLNode*>(nullptr)}) {
    lookups = 0;
    bool failed = false;
    String wide;
    try {
      wide = t->Render(ctx);
    } catch (const Exception&) {
      failed = true;
    } catch (const TBudgetExceeded&) {
      failed = true;
    }
    Check(t->TemplateContext().Stack.Count() == 0);
    // The UTF-8 render gives the same text; it fails where the UTF-16 one fails, and
    // may fail on the output limit alone (it counts bytes, not characters).
    lookups = 0;
    try {
      const std::string utf8 = t->RenderUTF8(ctx);
      Check(!failed);
      Check(utf8 == StringToUtf8(wide));
    } catch (const EHtTemplate& e) {
      Check(failed || e.Message().starts_with(u"Template output exceeds"));
    } catch (const Exception&) {
      Check(failed);
    } catch (const TBudgetExceeded&) {
      Check(failed);
    }
    Check(t->TemplateContext().Stack.Count() == 0);
    lookups = 0;
    try {
      t->ThreadSafeRender(ctx, nullptr, budget);
    } catch (const Exception&) {
    } catch (const TBudgetExceeded&) {
    }
  }
  return 0;
}
