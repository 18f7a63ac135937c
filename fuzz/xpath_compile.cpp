// Any text through the XPath compiler, the colour parser, the entity dictionaries
// and the string scanner:
// no crash, no endless loop, and the compiled chain is well formed.
#include <cstdint>
#include <cstdlib>

#include "core/base/string_parser.h"
#include "core/html/entities.h"
#include "core/html/html_colors.h"
#include "core/nodes/xpath.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Scan(const ht::String& text) {
  // Every reader must move on or report the end; a bounded number of rounds each.
  const size_t rounds = text.size() + 2;
  {
    ht::TStringParser sp(text);
    for (size_t i = 0; i < rounds && !sp.Empty(); ++i) {
      const auto* before = sp.p;
      sp.ReadtoWordBreak();
      Check(sp.p > before && sp.p <= sp.pend);
    }
    Check(sp.Empty());
  }
  {
    ht::TStringParser sp(text);
    ht::String s;
    for (size_t i = 0; i < rounds && sp.ReadParam(s); ++i) Check(sp.p <= sp.pend);
  }
  {
    ht::TStringParser sp(text);
    ht::String s;
    for (size_t i = 0; i < rounds && !sp.Empty(); ++i) {
      sp.ReadLn();
      sp.ReadWord(true);
      sp.ReadtoChar(u',', i & 1);
      sp.ReadNum();
      sp.ReadNumEx();
      int64_t iv;
      double dv;
      sp.ReadIntOrFloat(iv, dv);
      sp.ReadInt();
      sp.ReadHex();
      sp.ReadBin();
      sp.ReadInt1();
      bool isString, isAttr;
      sp.ReadXPathOperand(s, isString, isAttr);
      sp.Next();
      Check(sp.p >= sp.s.data() && sp.p <= sp.pend);
    }
  }
  {
    ht::TStringParser sp(text);
    sp.RaiseException = true;
    try {
      for (size_t i = 0; i < rounds && !sp.Empty(); ++i) {
        sp.ReadNumEx();
        sp.Next();
      }
    } catch (const ht::EConvertError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ht::String text =
      ht::Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));

  ht::TXPathProcessor xp(text);
  for (size_t i = 0; i < xp.Nodes.size(); ++i) {
    Check(xp.Nodes[i].Processor == &xp);
    Check(xp.Nodes[i].Next == (i + 1 < xp.Nodes.size() ? &xp.Nodes[i + 1] : nullptr));
  }

  bool isSystem;
  const uint32_t c = ht::HTMLColorToAlphaColorEx(text, isSystem);
  // A colour written out reads back as itself.
  if (c != 1) Check(ht::HTMLColorToAlphaColor(ht::HTMLColortoStr(c)) == c);

  // Entity lookups over every prefix of the text, as the tokenizer does after "&".
  const auto& entities = ht::EntityDictionary();
  for (int32_t n = 0; n <= int32_t(text.size()) && n <= 40; ++n) {
    const char32_t code = entities.FindEntity(text.data(), n);
    Check(code < 0x110000);
  }
  if (!text.empty()) ht::EntityReverseDictionary().FindEntity(char32_t(text[0]) << 5);

  Scan(text);
  return 0;
}
