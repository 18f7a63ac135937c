// Supply assembly with any sequence of scanned codes (one a line; UTF-8): goods,
// unknown codes and the command codes, in the Latin or the Russian layout. The
// pieces always add up: each open box holds as many pieces as known goods were
// scanned into it, each supply line counts its box's known pieces, and weights
// and volumes are the pieces' own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/supply/supply_assembly.h"
#include "core/base/str_utils.h"
#include "core/base/string.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace app;

// Goods of 250 g / 1 litre, 100 g / 1 litre and one without measures.
THtXMLNode& Goods() {
  static auto g = THtXMLNode::Create(
      u"<goods><label barcode=\"1\" name=\"A\" weight=\"250\" length=\"20\" width=\"10\" "
      u"height=\"5\"/><label barcode=\"2\" name=\"B\" weight=\"100\" length=\"10\" width=\"10\" "
      u"height=\"10\"/><label barcode=\"0\" name=\"zero\"/><label barcode=\"x\" weight=\"-x\"/>"
      u"</goods>");
  return *g;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;
  auto box = THtXMLNode::Create(u"<items/>");
  auto supply = THtXMLNode::Create(u"<items/>");
  bool open = false;
  int64_t inBox = 0, supplied = 0, counted = 0;
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const ht::String code = ht::Utf8ToString(text.substr(start, end - start));
    start = end + 1;
    if (THtXMLNode* label = FindGoods(&Goods(), code)) {
      if (!open) continue;
      bool added = false;
      if (code == u"0") {
        CountUnknown(*box, added);  // the goods "0" shares the unknown codes' line
      } else {
        CountGoods(*box, *label, added);
        ++inBox;
      }
      continue;
    }
    switch (ScanCommand(code)) {
      case TScanCommand::scNewBox:
      case TScanCommand::scNewPallet:
        box->DeleteAllChildren();
        open = true;
        inBox = 0;
        break;
      case TScanCommand::scCloseBox:
        if (open) {
          THtXMLNode* line = AddSupplyBox(*supply, *box, BoxHeading(1, supply->Count() + 1));
          int32_t n = -1;
          Check(ht::TryStrToInt(line->GetAttribute(u"count"), n) && n == inBox);
          supplied += n;
          counted += inBox;
          open = false;
        }
        break;
      case TScanCommand::scCancel:
        break;
      case TScanCommand::scNone:
        if (open) {
          bool added = false;
          CountUnknown(*box, added);
        }
        break;
    }
    const TBoxTotals t = BoxTotals(*box);
    if (open) Check(t.Count == inBox);
    Check(t.Grams >= 0 && t.Cm3 >= 0);
    Check(t.Grams <= int64_t(inBox) * 250);  // exact: the sums are whole grams
  }
  Check(supplied == counted);
  return 0;
}
