/*
 * Recognizes scanned commands and goods, counts each scan into an `item` of the open box and sums
 * the items into a supply line when the box is closed. The running sums live in the items' own
 * attributes: every further scan of a barcode reads `count`, `weight` and `volume`, adds one piece
 * and writes them back. Labels give grams and centimetres, items hold kilograms and litres, and
 * the supply line shows kilograms and cubic metres.
 */
#include "app/supply_assembly.h"

#include "core/base/str_utils.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_node.h"

namespace app {

using namespace ht;

namespace {

// The Latin letter on the key of each Russian letter а..я (ЙЦУКЕН layout);
// 0 for the letters without one (ё, ъ, х, ж, э, б, ю sit on punctuation keys).
constexpr char kKeys[32] = {
    'f', 0,   'd', 'u', 'l', 't', 0,   'p',  // а б в г д е ж з
    'b', 'q', 'r', 'k', 'v', 'y', 'j', 'g',  // и й к л м н о п
    'h', 'c', 'n', 'e', 'a', 0,   'w', 'x',  // р с т у ф х ц ч
    'i', 'o', 0,   's', 'm', 0,   0,   'z',  // ш щ ъ ы ь э ю я
};

THtXMLNode* XmlChild(const THtXMLNode& N, int32_t I) {
  return dynamic_cast<THtXMLNode*>(N.GetNode(I));
}

// Kilograms of a label's grams and litres of its centimetres.
double LabelKg(const THtXMLNode& L) {
  // A label of 250 grams gives 0.25.
  return L.GetAttrF(u"weight") / 1000;
}
double LabelLitres(const THtXMLNode& L) {
  // A label of 30 x 20 x 10 centimetres is 6000 cm3 and gives 6 litres.
  return L.GetAttrF(u"length") * L.GetAttrF(u"width") * L.GetAttrF(u"height") / 1000;
}

}  // namespace

String LatinKeys(StringView Code) {
  String r(Code);
  for (Char& c : r) {
    Char lower = c;
    if (c >= u'А' && c <= u'Я') lower = Char(c + 0x20);
    if (lower >= u'а' && lower <= u'я') {
      const char k = kKeys[lower - u'а'];
      // A zero entry leaves the letter as it is, otherwise its case is kept: "щ" gives "o" and "Щ"
      // gives "O".
      if (k) c = Char(c == lower ? k : k - 0x20);
    }
  }
  return r;
}

TScanCommand ScanCommand(StringView Code) {
  // Matching is done on the converted code, so "сдщыуищч" closes the box just as "closebox" does.
  const String c = LatinKeys(Code);
  if (c == u"cancel") return TScanCommand::scCancel;
  if (c == u"newbox") return TScanCommand::scNewBox;
  if (c == u"closebox") return TScanCommand::scCloseBox;
  if (c == u"newpallet") return TScanCommand::scNewPallet;
  return TScanCommand::scNone;
}

THtXMLNode* FindGoods(THtXMLNode* Goods, StringView Code) {
  // An empty code would find a label without a barcode.
  if (!Goods || Code.empty()) return nullptr;
  return dynamic_cast<THtXMLNode*>(Goods->FindNodebyAttr(u"label", u"barcode", Code));
}

THtXMLNode* CountGoods(THtXMLNode& ScanTotal, const THtXMLNode& Label, bool& New) {
  const String barcode = Label.GetAttribute(u"barcode");
  for (int32_t i = 0; i < ScanTotal.Count(); ++i) {
    THtXMLNode* item = XmlChild(ScanTotal, i);
    if (!item || item->GetAttribute(u"barcode") != barcode) continue;
    int32_t count = 0;
    TryStrToInt(item->GetAttribute(u"count"), count);
    item->SetAttr(u"count", IntToStr(int64_t(count) + 1));
    // Both terms are kilograms: the item was converted when it was added, and the piece is taken
    // from the label, which still holds grams.
    item->SetAttrF(u"weight", item->GetAttrF(u"weight") + LabelKg(Label));
    item->SetAttrF(u"volume", item->GetAttrF(u"volume") + LabelLitres(Label));
    New = false;
    return item;
  }
  THtXMLNode* item = ScanTotal.Add(u"item");
  // The label is copied before the lines below, so that its `weight` in grams is overwritten with
  // kilograms and its tag with `item`.
  item->Assign(&Label);
  item->SetTag(u"item");
  item->SetAttr(u"count", u"1");
  item->SetAttrF(u"weight", LabelKg(Label));
  item->SetAttrF(u"volume", LabelLitres(Label));
  New = true;
  return item;
}

THtXMLNode* CountUnknown(THtXMLNode& ScanTotal, bool& New) {
  for (int32_t i = 0; i < ScanTotal.Count(); ++i) {
    THtXMLNode* item = XmlChild(ScanTotal, i);
    // One line collects every unknown code; its barcode "0" is what BoxTotals looks for.
    if (!item || item->GetAttribute(u"barcode") != u"0") continue;
    int32_t count = 0;
    TryStrToInt(item->GetAttribute(u"count"), count);
    item->SetAttr(u"count", IntToStr(int64_t(count) + 1));
    New = false;
    return item;
  }
  THtXMLNode* item = ScanTotal.Add(u"item");
  item->SetAttr(u"barcode", u"0");
  item->SetAttr(u"name", u"Код не найден");
  item->SetAttr(u"style", u"color:red");
  item->SetAttr(u"count", u"1");
  New = true;
  return item;
}

TBoxTotals BoxTotals(const THtXMLNode& ScanTotal) {
  TBoxTotals t;
  for (int32_t i = 0; i < ScanTotal.Count(); ++i) {
    const THtXMLNode* item = XmlChild(ScanTotal, i);
    if (!item) continue;
    // The unknown line only sets the flag: its count stays out of the pieces, and it is no goods
    // kind.
    if (item->GetAttribute(u"barcode") == u"0") {
      t.Unknown = true;
      continue;
    }
    int32_t count = 0;
    TryStrToInt(item->GetAttribute(u"count"), count);
    t.Count += count;
    t.Weight += float(item->GetAttrF(u"weight"));
    t.Volume += float(item->GetAttrF(u"volume"));
    ++t.Kinds;
  }
  return t;
}

THtXMLNode* AddSupplyBox(THtXMLNode& SupplyTotal, const THtXMLNode& ScanTotal, StringView Heading) {
  const TBoxTotals t = BoxTotals(ScanTotal);
  THtXMLNode* box = SupplyTotal.Add(u"item");
  String name(Heading);
  if (t.Unknown) box->SetAttr(u"style", u"color:red");
  box->SetAttr(u"count", IntToStr(t.Count));
  box->SetAttr(u"weight", FormatFloat(u"0.##", double(t.Weight)));
  // The items' litres become cubic metres: 12 litres are shown as 0.012.
  box->SetAttr(u"volume", FormatFloat(u"0.###", double(t.Volume / 1000)));
  if (t.Kinds > 1) {
    name += u" микс (" + IntToStr(t.Kinds) + u")";
    // The style is still empty unless unknown codes made the line red, and red has to win.
    if (box->GetAttribute(u"style").empty()) box->SetAttr(u"style", u"color:navy");
  }
  // Set last, because a mixed box has its number of kinds appended to the heading above.
  box->SetAttr(u"name", name);
  return box;
}

String BoxHeading(int32_t Pallet, int32_t Box) {
  return u"Паллета #" + IntToStr(Pallet) + u" Короб #" + IntToStr(Box);
}

}  // namespace app
