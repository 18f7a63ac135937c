/*
 * Turns scanner codes into commands or goods, counts the goods as `item` elements of the open box
 * and condenses a closed box into one supply line. The elements' attributes hold the running sums:
 * CountGoods and CountUnknown update them, BoxTotals adds them up and AddSupplyBox formats the
 * result. The functions keep no state between calls; the caller owns both lists and the
 * TSupplyState. SupplyToXML and SupplyFromXML carry all three to a tree and back, and reading
 * checks the whole tree before it changes anything.
 */
#include "app/supply/supply_assembly.h"

#include "core/base/math.h"
#include "core/base/str_utils.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"
#include "core/xml_json/xml_error.h"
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

// Null for a child that is no THtXMLNode, so the loops over children test the result before using
// it.
THtXMLNode* XmlChild(const THtXMLNode& N, int32_t I) {
  return dynamic_cast<THtXMLNode*>(N.GetNode(I));
}

// One piece of a label: its whole grams and its cubic centimetres.
int64_t LabelGrams(const THtXMLNode& L) {
  // Rounded per piece, before adding, so the line's sum stays whole: a label of 250.5 grams counts
  // as 250, and three pieces make 750.
  return RoundHalfEven(L.GetAttrF(u"weight"));
}
double LabelCm3(const THtXMLNode& L) {
  return L.GetAttrF(u"length") * L.GetAttrF(u"width") * L.GetAttrF(u"height");
}

int64_t ItemGrams(const THtXMLNode& Item) {
  int64_t g = 0;
  TryStrToInt64(Item.GetAttribute(u"grams"), g);
  return g;
}

// The line's sums, kept exact, and their kilograms and litres for the list.
void SetLineSums(THtXMLNode& Item, int64_t Grams, double Cm3) {
  // Kilograms and litres are derived anew from the exact sums and never added to. Three pieces of
  // 4 grams would each round to 0 in "0.##", while their sum of 12 grams gives 0.01.
  Item.SetAttr(u"grams", IntToStr(Grams));
  Item.SetAttr(u"cm3", FloatToStr(Cm3, FormatSettings::Invariant()));
  Item.SetAttrF(u"weight", double(Grams) / 1000);
  Item.SetAttrF(u"volume", Cm3 / 1000);
}

}  // namespace

String LatinKeys(StringView Code) {
  String r(Code);
  for (Char& c : r) {
    Char lower = c;
    // The capitals А..Я lie 0x20 below their small letters. Ё and ё are outside both ranges and
    // pass through unchanged.
    if (c >= u'А' && c <= u'Я') lower = Char(c + 0x20);
    if (lower >= u'а' && lower <= u'я') {
      const char k = kKeys[lower - u'а'];
      // The case of the input is kept: "т" has index 18 and gives "n", "Т" gives "N". A letter
      // whose entry is 0 stays Russian.
      if (k) c = Char(c == lower ? k : k - 0x20);
    }
  }
  return r;
}

TScanCommand ScanCommand(StringView Code) {
  // Latin codes pass through unchanged, so one comparison serves both layouts: "сфтсуд" and
  // "cancel" both give scCancel.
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
    // Added in 64 bits, so the increment cannot overflow a 32-bit count.
    item->SetAttr(u"count", IntToStr(int64_t(count) + 1));
    SetLineSums(*item, ItemGrams(*item) + LabelGrams(Label), item->GetAttrF(u"cm3") + LabelCm3(Label));
    New = false;
    return item;
  }
  THtXMLNode* item = ScanTotal.Add(u"item");
  // Assign comes first because the attributes set below must replace the label's own: `weight` is
  // grams on a label and kilograms on an item. The tag has to become `item`, as CopyItems skips
  // other elements when the supply is saved.
  item->Assign(&Label);
  item->SetTag(u"item");
  item->SetAttr(u"count", u"1");
  SetLineSums(*item, LabelGrams(Label), LabelCm3(Label));
  New = true;
  return item;
}

THtXMLNode* CountUnknown(THtXMLNode& ScanTotal, bool& New) {
  for (int32_t i = 0; i < ScanTotal.Count(); ++i) {
    THtXMLNode* item = XmlChild(ScanTotal, i);
    // All unknown codes share this one line, and the codes themselves are not kept. Barcode "0" is
    // the mark by which BoxTotals tells it from goods.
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
  // No weight, but the column the box label sums: a box of unknown codes only
  // has it too.
  item->SetAttr(u"grams", u"0");
  New = true;
  return item;
}

TBoxTotals BoxTotals(const THtXMLNode& ScanTotal) {
  TBoxTotals t;
  for (int32_t i = 0; i < ScanTotal.Count(); ++i) {
    const THtXMLNode* item = XmlChild(ScanTotal, i);
    if (!item) continue;
    // Unknown codes raise the flag but add neither pieces nor a kind, so one goods kind scanned
    // together with unknown codes is not a mixed box.
    if (item->GetAttribute(u"barcode") == u"0") {
      t.Unknown = true;
      continue;
    }
    int32_t count = 0;
    TryStrToInt(item->GetAttribute(u"count"), count);
    t.Count += count;
    t.Grams += ItemGrams(*item);
    t.Cm3 += item->GetAttrF(u"cm3");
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
  box->SetAttr(u"weight", FormatFloat(u"0.##", double(t.Grams) / 1000));
  // Cubic centimetres to cubic metres: two pieces of 30 x 20 x 10 are 12000 cm3, shown as 0.012.
  box->SetAttr(u"volume", FormatFloat(u"0.###", t.Cm3 / 1e6));
  if (t.Kinds > 1) {
    name += u" микс (" + IntToStr(t.Kinds) + u")";
    // Red was set above for unknown codes and takes precedence over the navy of a mixed box.
    if (box->GetAttribute(u"style").empty()) box->SetAttr(u"style", u"color:navy");
  }
  box->SetAttr(u"name", name);
  return box;
}

String BoxHeading(int32_t Pallet, int32_t Box) {
  return u"Паллета #" + IntToStr(Pallet) + u" Короб #" + IntToStr(Box);
}

bool SupplyEmpty(const TSupplyState& State, const THtXMLNode& ScanTotal,
                 const THtXMLNode& SupplyTotal) {
  // The comparison covers the button flags too, so a box that was opened but holds no scan yet
  // already counts as begun.
  return State == TSupplyState{} && ScanTotal.Count() == 0 && SupplyTotal.Count() == 0;
}

namespace {

// The flags of TSupplyState by their attribute names.
struct TFlag {
  const char16_t* Name;
  bool TSupplyState::*Field;
};
// Writing and reading both walk this table, so a new flag needs one line here. A file saved
// without that flag would then be refused, as SupplyFromXML requires "0" or "1" for each.
constexpr TFlag kFlags[] = {{u"opened", &TSupplyState::BoxOpened},
                            {u"newbox", &TSupplyState::NewBox},
                            {u"closebox", &TSupplyState::CloseBox},
                            {u"newpallet", &TSupplyState::NewPallet},
                            {u"newsupply", &TSupplyState::NewSupply}};

// The highest counter a file may give: far above any supply, far below overflow.
constexpr int32_t kCounterMax = 1000000;

int32_t Counter(const THtXMLNode& Node, const char16_t* Name, int32_t Min) {
  int32_t v = 0;
  // Text that is no number is refused like a value out of range, not replaced by a default, since
  // a wrong counter would repeat box numbers.
  if (!TryStrToInt(Node.GetAttribute(Name), v) || v < Min || v > kCounterMax)
    throw EHtXML(String(u"supply.xml: the counter ") + Name + u" is not a number from " +
                 IntToStr(Min) + u" to " + IntToStr(kCounterMax));
  return v;
}

void CopyItems(const THtXMLNode& From, THtXMLNode& To) {
  for (int32_t i = 0; i < From.Count(); ++i)
    if (const THtXMLNode* item = XmlChild(From, i); item && item->Tag() == u"item")
      To.Add(u"item")->Assign(item);
}

// The `item` elements of the list Name (none when it is missing).
const THtXMLNode* ItemList(const THtXMLNode& Node, const char16_t* Name) {
  const THtXMLNode* list = nullptr;
  for (int32_t i = 0; i < Node.Count(); ++i) {
    const THtXMLNode* c = XmlChild(Node, i);
    // With several lists of the same name the last one counts, and only that one is checked below.
    if (c && c->Tag() == Name) list = c;
  }
  if (!list) return nullptr;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const THtXMLNode* c = XmlChild(*list, i);
    // Children with an empty tag are tolerated here; CopyItems leaves them out.
    if (c && !c->Tag().empty() && c->Tag() != u"item")
      throw EHtXML(String(u"supply.xml: an element ") + c->Tag() + u" in " + Name);
  }
  return list;
}

}  // namespace

std::unique_ptr<THtXMLNode> SupplyToXML(const TSupplyState& State, const THtXMLNode& ScanTotal,
                                        const THtXMLNode& SupplyTotal) {
  std::unique_ptr<THtXMLNode> n = THtXMLNode::Create(u"<supply/>");
  n->SetAttr(u"pallet", IntToStr(State.PalletIndex));
  n->SetAttr(u"box", IntToStr(State.BoxIndex));
  for (const TFlag& f : kFlags) n->SetAttr(f.Name, State.*f.Field ? u"1" : u"0");
  CopyItems(ScanTotal, *n->Add(u"box"));
  CopyItems(SupplyTotal, *n->Add(u"boxes"));
  return n;
}

void SupplyFromXML(const THtXMLNode& Node, TSupplyState& State, THtXMLNode& ScanTotal,
                   THtXMLNode& SupplyTotal) {
  // Filled aside, so that an exception from a later check leaves the caller's State as it was.
  TSupplyState s;
  s.PalletIndex = Counter(Node, u"pallet", 1);
  s.BoxIndex = Counter(Node, u"box", 0);
  for (const TFlag& f : kFlags) {
    const String v = Node.GetAttribute(f.Name);
    if (v != u"0" && v != u"1")
      throw EHtXML(String(u"supply.xml: the flag ") + f.Name + u" is neither 0 nor 1");
    s.*f.Field = v == u"1";
  }
  const THtXMLNode* box = ItemList(Node, u"box");
  const THtXMLNode* boxes = ItemList(Node, u"boxes");
  // The checks of counters, flags and both lists are done by now, so a refused tree never reaches
  // these changes. Keep any new check above this line.
  State = s;
  // The lists are emptied before the copying, so neither may be a part of Node: its items would be
  // gone before they are read.
  ScanTotal.DeleteAllChildren();
  SupplyTotal.DeleteAllChildren();
  if (box) CopyItems(*box, ScanTotal);
  if (boxes) CopyItems(*boxes, SupplyTotal);
}

}  // namespace app
