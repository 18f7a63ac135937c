// Supply assembly by scanning, without widgets: the scanner's command codes,
// counting a scan into the open box's items (ScanTotal) and the supply line of a
// closed box (SupplyTotal). The window's tab "Проверка" drives these.
//
// Box items: an `item` per goods kind, copying the goods label, with `count`,
// `weight` (kilograms) and `volume` (litres) written "0.##" with a point; the
// sums themselves are kept exact beside them, `grams` (whole grams of every
// piece) and `cm3` (cubic centimetres), so that rounding for the list never adds
// up. An unknown code counts on the red line of barcode "0". A supply line: `name` (the
// box heading, " микс (N)" after it for N > 1 kinds), `count`, `weight` "0.##"
// and `volume` in cubic metres "0.###" in the process's number format, `style`
// "color:red" with unknown codes, else "color:navy" when mixed.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/string.h"

namespace ht {
class THtXMLNode;
}

namespace app {

using ht::String;
using ht::StringView;
using ht::THtXMLNode;

enum class TScanCommand : uint8_t { scNone, scCancel, scNewBox, scCloseBox, scNewPallet };

// The code typed on the same keys in the Latin layout: Russian letters of the
// ЙЦУКЕН layout become the Latin letters of their keys ("туцищч" gives "newbox");
// other characters stay.
String LatinKeys(StringView Code);

// The command of a scanned code: "cancel", "newbox", "closebox", "newpallet",
// exact and case-sensitive, also typed in the Russian layout.
TScanCommand ScanCommand(StringView Code);

// The goods label of a scanned barcode below Goods; null for an empty code or
// none.
THtXMLNode* FindGoods(THtXMLNode* Goods, StringView Code);

// Counts one piece of Label into the box; the item (new ones are appended).
// New: true when the item was added.
THtXMLNode* CountGoods(THtXMLNode& ScanTotal, const THtXMLNode& Label, bool& New);
// Counts one unknown code on the line of barcode "0".
THtXMLNode* CountUnknown(THtXMLNode& ScanTotal, bool& New);

// The totals of a box's items: pieces, grams and cubic centimetres of the known
// goods, goods kinds and whether unknown codes were scanned.
struct TBoxTotals {
  int64_t Count = 0;
  int64_t Grams = 0;
  double Cm3 = 0;
  int32_t Kinds = 0;
  bool Unknown = false;
};
TBoxTotals BoxTotals(const THtXMLNode& ScanTotal);

// Appends the supply line of the closed box Heading with the items of ScanTotal.
THtXMLNode* AddSupplyBox(THtXMLNode& SupplyTotal, const THtXMLNode& ScanTotal, StringView Heading);

// "Паллета #P Короб #B".
String BoxHeading(int32_t Pallet, int32_t Box);

// --- the supply in progress, kept in the data folder

// The counters, the open box and which of the tab's buttons are on.
struct TSupplyState {
  int32_t PalletIndex = 1;
  int32_t BoxIndex = 0;
  bool BoxOpened = false;
  bool NewBox = true, CloseBox = false, NewPallet = false, NewSupply = false;
  bool operator==(const TSupplyState&) const = default;
};

// The file of the supply in progress in the data folder. It is written after
// every scan and every change of a box or pallet (whole, atomically, mode
// 0600), taken up at the next start and removed when the supply is finished:
// a crash or a power cut loses no scan, and box numbers go on where they were.
inline constexpr char16_t kSupplyFile[] = u"supply.xml";

// Nothing begun: the state at start and both lists empty.
bool SupplyEmpty(const TSupplyState& State, const THtXMLNode& ScanTotal,
                 const THtXMLNode& SupplyTotal);

// The file's tree: <supply pallet="P" box="B" opened="0|1" newbox=".."
// closebox=".." newpallet=".." newsupply=".."> with <box> holding the items of
// ScanTotal and <boxes> the items of SupplyTotal.
std::unique_ptr<THtXMLNode> SupplyToXML(const TSupplyState& State, const THtXMLNode& ScanTotal,
                                        const THtXMLNode& SupplyTotal);
// The state and the two lists from such a tree; a tree that is not one (a
// counter that is no number in range, a flag other than "0" or "1", an element
// other than `item` in a list) raises EHtXML and changes nothing.
void SupplyFromXML(const THtXMLNode& Node, TSupplyState& State, THtXMLNode& ScanTotal,
                   THtXMLNode& SupplyTotal);

}  // namespace app
