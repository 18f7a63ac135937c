// The XML writers on trees built from the input: any UTF-16 units in text, comments,
// CDATA sections, declarations and attribute values (unpaired surrogates and control
// characters included), any nesting, elements that preserve space. The UTF-8 forms
// must be the UTF-16 forms transcoded, valid UTF-8, and sized exactly once; the
// escaper's byte count must match what it writes, in every mode.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/str_utils.h"
#include "core/encoding/codepage.h"
#include "core/encoding/utf8_escape.h"
#include "core/xml_json/xml_node.h"

using namespace ht;

namespace {

struct TInput {
  const uint8_t* p;
  const uint8_t* e;
  uint8_t Byte() { return p < e ? *p++ : 0; }
  String Text() {
    String t(Byte() % 64 == 0 ? size_t(Byte()) * 8 : Byte() % 32, u'\0');
    for (Char& c : t) c = Char(Byte() | (Byte() << 8));
    return t;
  }
};

void CheckEscaper(const String& t) {
  std::vector<char> buf(t.size() * Utf8EscapeBytesPerUnit + Utf8EscapeSlack);
  for (const TUtf8Escape m :
       {TUtf8Escape::None, TUtf8Escape::XmlText, TUtf8Escape::XmlAttr, TUtf8Escape::HtmlAttr}) {
    const char* end = EncodeUtf8Escaped(m, buf.data(), t.data(), t.data() + t.size());
    const size_t n = size_t(end - buf.data());
    if (n != Utf8EscapedLength(m, t.data(), t.data() + t.size())) std::abort();
    if (!IsValidUtf8(std::string_view(buf.data(), n))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in{data, data + size};
  THtXMLNode root;
  root.SetTag(u"r");
  std::vector<THtXMLNode*> open{&root};
  static const THTMLTokenType kinds[] = {THTMLTokenType::htUnknown, THTMLTokenType::htComment,
                                         THTMLTokenType::htDirective, THTMLTokenType::htCData,
                                         THTMLTokenType::htCustom};
  static const char16_t* const names[] = {u"a", u"b/", u"\u0442\u043e\u0432\u0430\u0440",
                                          u"long-element-name"};
  while (in.p < in.e) {
    THtXMLNode* top = open.back();
    switch (in.Byte() % 6) {
      case 0:
        if (open.size() < 200) open.push_back(top->Add(names[in.Byte() % 4]));
        break;
      case 1:
        if (open.size() > 1) open.pop_back();
        break;
      case 2: {
        String t = in.Text();
        CheckEscaper(t);
        auto n = THtXMLNode::CreateFromName(u"", t, nullptr);
        n->TagType = kinds[in.Byte() % 5];
        top->AddNode(std::move(n));
        break;
      }
      case 3: {
        String t = in.Text();
        CheckEscaper(t);
        top->SetAttr(names[in.Byte() % 4], t);
        break;
      }
      case 4: {
        String t = in.Text();
        // Blank own content beside children is layout, which the UTF-16 form drops.
        if (!t.empty() && BlankString(t)) t += u'x';
        top->SetContent(t);
        break;
      }
      default:
        top->SetPreserveSpace(!top->PreserveSpace());
    }
  }
  const std::string compact = root.UTF8Code(false), formatted = root.UTF8FormattedCode(false);
  if (compact != StringToUtf8(root.Code())) std::abort();
  if (formatted != "\r\n" + StringToUtf8(root.FormattedCode())) std::abort();
  if (!IsValidUtf8(compact) || !IsValidUtf8(formatted)) std::abort();
  // Counted exactly: the string was never grown (libstdc++ allocates at least 30
  // bytes once a string leaves its inline buffer).
  for (const std::string* s : {&compact, &formatted})
    if (s->size() >= 30 && s->capacity() != s->size()) std::abort();
  return 0;
}
