/*
 * Works out how many goods fit a box and how many boxes fit a pallet, and presents the figures as
 * HTML. CalcBox and CalcPallet share one path: sizes are scaled to units of 10 cm, a
 * TBox3dContainer is filled, the figures become attributes of a node, and a template is rendered
 * from that node last. The filled container stays in the result beside the node and the HTML.
 * OptimalBoxSearch only compares counts, so it works in unscaled sizes and renders nothing.
 */
#include "app/packing/packing_calculators.h"

#include <algorithm>
#include <cmath>

#include "core/base/math.h"
#include "core/templates/template.h"
#include "core/values/float_format.h"
#include "core/xml_json/xml_node.h"

namespace app {

using ht::String;
using ht::THtXMLNode;

// The names in double braces must match the attributes CalcBox sets; a renamed attribute has to be
// changed in both places.
const char16_t* const kBoxResultTemplate =
    u"<div><table><tr><td>В коробе:</td><td>{{total}} шт.</td></tr> <tr><td>Вес "
    u"короба:</td><td>{{weight}} кг.</td></tr><tr><td>Объем короба:</td><td>{{volume}} "
    u"л.</td></tr><tr><td>Заполнение:</td><td>{{density}}%</td></tr><tr><td>На "
    u"паллете:</td><td>{{boxinpallet}} кор., {{goodsinpallet}} шт. </td></tr><tr><td>Паллет на "
    u"{{goodscount}} шт.:</td><td>{{palletcount}}</td></tr></table></div>";

const char16_t* const kBoxResultStart =
    u"<div><table><tr><td>Товаров:</td><td></td></tr><tr><td>Вес:</td><td>8</td></tr>"
    u"<tr><td>Заполнение:</td><td></td></tr></table></div>";

// The rows between the split marks depend on the split attribute, which CalcPallet sets to true or
// false; the total and the height stand outside them.
const char16_t* const kPalletResultTemplate =
    u"<div><table><tr><td>Коробов всего:</td><td>{{total}}</td></tr> {{#split}} <tr><td>Короб "
    u"{{size1}}:</td><td>{{count1}}</td></tr><tr><td>Короб "
    u"{{size2}}:</td><td>{{count2}}</td></tr>{{/split}}<tr><td>Высота "
    u"паллеты:</td><td>{{height}} см.</td></tr></table></div>";

const char16_t* const kPalletResultStart =
    u"<div><table><tr><td>Коробов всего:</td><td></td></tr><tr><td>Короб 40x60x20:</td>"
    u"<td></td></tr><tr><td>Короб 40x60x30:</td><td></td></tr><tr><td>Высота паллеты:</td>"
    u"<td></td></tr></table></div>";

const char16_t* const kResultPanelStyle =
    u"body {background-color: buttonface} div {font-family: 'Segoe UI'; border: 1px solid #ccc; "
    u"border-radius: 10px; padding: 10px} table {font-size: 10pt} td {font-weight: bold} "
    u"td:first-child {font-weight: normal}";

// Defaulted here, where xml_node.h makes THtXMLNode a complete type, which a smart pointer owning
// a node needs to delete it.
TBoxCalcResult::TBoxCalcResult() = default;
TBoxCalcResult::~TBoxCalcResult() = default;
TBoxCalcResult::TBoxCalcResult(TBoxCalcResult&&) noexcept = default;
TBoxCalcResult& TBoxCalcResult::operator=(TBoxCalcResult&&) noexcept = default;
TPalletCalcResult::TPalletCalcResult() = default;
TPalletCalcResult::~TPalletCalcResult() = default;
TPalletCalcResult::TPalletCalcResult(TPalletCalcResult&&) noexcept = default;
TPalletCalcResult& TPalletCalcResult::operator=(TPalletCalcResult&&) noexcept = default;

namespace {

String IntText(int64_t V) {
  return ht::Utf8ToString(std::to_string(V));
}

float Tenth(double V) {
  return float(V / 10);
}

}  // namespace

TBoxCalcResult CalcBox(const TBoxCalcInput& In) {
  TBoxCalcResult r;
  // The goods' sides are rounded to whole centimetres, halves to the even number (12.5 gives 12,
  // 13.5 gives 14); the box's sides are used as given.
  const double L = double(ht::RoundHalfEven(In.Goods.Length));
  const double W = double(ht::RoundHalfEven(In.Goods.Width));
  const double H = double(ht::RoundHalfEven(In.Goods.Height));
  const TBox3d range =
      TBox3d::Create(0, 0, 0, Tenth(In.XBoxX), Tenth(In.XBoxZ), Tenth(In.XBoxY));
  r.Pieces.BestFill(range, Tenth(L), Tenth(W), Tenth(H), float(double(range.DY) / 70), 128);
  const int32_t n = r.Pieces.Count();
  r.PiecesPerBox = n;

  r.Node = THtXMLNode::Create(u"<p/>");
  THtXMLNode& p = *r.Node;
  p.SetAttr(u"total", IntText(n));
  // The division by 1000 turns grams into the kilograms of the template: 6 goods of 250 give 1.5.
  p.SetAttr(u"weight", ht::FormatFloat(u"0.##", double(n) * In.Goods.Weight / 1000));
  const float V = float(In.XBoxX * In.XBoxY * In.XBoxZ);
  const float G = float(L * W * H * n);
  // The share of the box left empty is taken from 100: goods of 48000 in a box of 64000 leave 25,
  // so the density is 75.
  p.SetAttr(u"density",
            ht::FormatFloat(u"0", 100 - (double(V) - double(G)) * 100 / double(V)));
  p.SetAttr(u"volume", ht::FormatFloat(u"0.#", double(V) / 1000));

  const TPalletSize& ps = In.Pallet;
  const TBox3d pallet =
      TBox3d::Create(0, 0, 0, Tenth(ps.PalletX), Tenth(ps.PalletZ), Tenth(ps.PalletY));
  TBox3dContainer boxes;
  boxes.BestFill(pallet, Tenth(In.XBoxX), Tenth(In.XBoxZ), Tenth(In.XBoxY),
                 float(double(pallet.DY) / 70), 128);
  const int32_t b = boxes.Count();
  r.BoxesPerPallet = b;
  p.SetAttr(u"boxinpallet", IntText(b));
  p.SetAttr(u"goodsinpallet", IntText(int64_t(b) * n));
  const int64_t goods = ht::RoundHalfEven(In.GoodsInSupply);
  // The test avoids dividing by zero when nothing fits; palletcount then stays unset. A part
  // pallet counts as a whole one: 1000 goods at 240 a pallet give 5. The product is widened to 64
  // bits before multiplying, so large counts do not overflow.
  if (int64_t(b) * n > 0)
    p.SetAttr(u"palletcount",
              IntText(int64_t(std::ceil(double(goods) / double(int64_t(b) * n)))));
  p.SetAttr(u"goodscount", IntText(goods));
  r.Html = ht::THtTemplate::RenderTemplate(kBoxResultTemplate, r.Node.get());
  return r;
}

// The highest top of the load in whole centimetres, 0 for an empty one. Each piece's space counts
// towards its top: y 3, dy 2.9 and space 0.1 give 60.
int32_t LoadHeight(const TBox3dContainer& Boxes) {
  if (Boxes.Count() == 0) return 0;
  auto root = THtXMLNode::CreatefromJSON(Boxes.AsJSON());
  int64_t top = 0;
  for (int32_t i = 0; i < root->Count(); ++i) {
    const THtXMLNode* o = root->GetNode(i);
    top = std::max(top, ht::RoundHalfEven((o->GetAttrF(u"y") + o->GetAttrF(u"dy") +
                                           o->GetAttrF(u"space")) *
                                          10));
  }
  return int32_t(top);
}

TPalletCalcResult CalcPallet(const TPalletCalcInput& In) {
  TPalletCalcResult r;
  const TPalletSize& ps = In.Pallet;
  const TBox3d range =
      TBox3d::Create(0, 0, 0, Tenth(ps.PalletX), Tenth(ps.PalletZ), Tenth(ps.PalletY));
  const float space = float(double(range.DY) / 70);
  // The split fill is handed Count1 and Count2 themselves, while the plain one takes its single
  // count from the container. Both must be set before the total is formed.
  if (In.Split) {
    r.Boxes.BestFillSplit(range, Tenth(In.BoxX), Tenth(In.BoxY), Tenth(In.BoxZ), Tenth(In.Box2X),
                          Tenth(In.Box2Y), Tenth(In.Box2Z), space,
                          int32_t(ht::RoundHalfEven(In.BoxMax)),
                          int32_t(ht::RoundHalfEven(In.Box2Max)), r.Count1, r.Count2);
  } else {
    r.Boxes.BestFill(range, Tenth(In.BoxX), Tenth(In.BoxY), Tenth(In.BoxZ), space,
                     int32_t(ht::RoundHalfEven(In.BoxMax)));
    r.Count1 = r.Boxes.Count();
    r.Count2 = 0;
  }
  r.Height = LoadHeight(r.Boxes);
  r.Node = THtXMLNode::Create(u"<p/>");
  THtXMLNode& p = *r.Node;
  p.SetAttr(u"split", In.Split ? u"true" : u"false");
  p.SetAttr(u"total", IntText(int64_t(r.Count1) + r.Count2));
  p.SetAttr(u"count1", IntText(r.Count1));
  p.SetAttr(u"count2", IntText(r.Count2));
  auto size = [](double X, double Y, double Z) {
    return IntText(ht::RoundHalfEven(X)) + u"x" + IntText(ht::RoundHalfEven(Y)) + u"x" +
           IntText(ht::RoundHalfEven(Z));
  };
  p.SetAttr(u"size1", size(In.BoxX, In.BoxY, In.BoxZ));
  p.SetAttr(u"size2", size(In.Box2X, In.Box2Y, In.Box2Z));
  p.SetAttr(u"height", IntText(r.Height));
  r.Html = ht::THtTemplate::RenderTemplate(kPalletResultTemplate, r.Node.get());
  return r;
}

// Tries box sides from 30 to 80 in steps of 5, 11 values each and so 1331 boxes, and scores each
// by goods per pallet: 12 in a box and 20 boxes make 240.
TOptimalBox OptimalBoxSearch(const TGoodsItem& Goods, const TPalletSize& Pallet) {
  TOptimalBox best;
  const float L = float(ht::RoundHalfEven(Goods.Length));
  const float W = float(ht::RoundHalfEven(Goods.Width));
  const float H = float(ht::RoundHalfEven(Goods.Height));
  const float E = std::max({L, W, H});
  const TBox3d P = TBox3d::Create(0, 0, 0, float(Pallet.PalletX), float(Pallet.PalletY),
                                  float(Pallet.PalletZ));
  // Both containers are reused for all candidates, so the scores rely on BestFill starting a new
  // load at each call.
  TBox3dContainer pieces, boxes;
  for (float A = 30; A <= 80; A += 5)
    for (float B = 30; B <= 80; B += 5)
      for (float C = 30; C <= 80; C += 5) {
        // Skips the costly fills when even the longest side of the box is shorter than the goods'
        // longest: for 45, a 30 x 40 x 40 box is passed over. Goods longer than 80 skip every
        // candidate.
        if (!(C >= E || B >= E || A >= E)) continue;
        pieces.BestFill(TBox3d::Create(0, 0, 0, C, B, A), L, W, H, 0, 65535);
        const int64_t k = pieces.Count();
        int64_t score = 0;
        if (k > 0) {
          boxes.BestFill(P, C, B, A, 0, 65535);
          score = k * boxes.Count();
        }
        // The strict comparison keeps the first of equal scores, the one with the smallest A, and
        // a score of 0 never sets Found.
        if (score > best.Score) {
          best.Score = score;
          best.C = C;
          best.B = B;
          best.A = A;
          best.Found = true;
        }
      }
  return best;
}

}  // namespace app
