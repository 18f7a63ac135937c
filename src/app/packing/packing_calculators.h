// The box and pallet calculators without their window: the packing calls with
// the sizes the tabs give (centimetres in, scene units of 10 cm to the records),
// the result tables and the optimal-box search. Plain C++ over the node trees.
#pragma once

#include <cstdint>
#include <memory>

#include "app/packing/packing_records.h"
#include "core/base/string.h"

namespace ht {
class THtXMLNode;
}

namespace app {

// The result table of the box calculator tab, over a node built from "<p/>".
extern const char16_t* const kBoxResultTemplate;
// The box calculator's table before the first calculation.
extern const char16_t* const kBoxResultStart;
// The result table of the pallet calculator tab.
extern const char16_t* const kPalletResultTemplate;
// The pallet calculator's table before the first calculation.
extern const char16_t* const kPalletResultStart;
// The style of both result panels.
extern const char16_t* const kResultPanelStyle;

// The pallet inputs (centimetres; Y is the load height).
struct TPalletSize {
  double PalletX = 126, PalletY = 180, PalletZ = 86;
};

// One goods item: sizes in centimetres as the label gives them, weight in grams.
struct TGoodsItem {
  double Length = 0, Width = 0, Height = 0, Weight = 0;
};

struct TBoxCalcInput {
  TGoodsItem Goods;
  double XBoxX = 60, XBoxY = 40, XBoxZ = 40;  // the box's inner size (cm)
  TPalletSize Pallet;
  double GoodsInSupply = 100;
};

struct TBoxCalcResult {
  TBox3dContainer Pieces;  // the goods in one box (scene units)
  int32_t PiecesPerBox = 0;
  int32_t BoxesPerPallet = 0;
  std::unique_ptr<ht::THtXMLNode> Node;  // total, weight, volume, density, boxinpallet, ...
  ht::String Html;                       // the rendered result table
  TBoxCalcResult();
  ~TBoxCalcResult();
  TBoxCalcResult(TBoxCalcResult&&) noexcept;
  TBoxCalcResult& operator=(TBoxCalcResult&&) noexcept;
};

// The box calculator's button "Рассчитать" without the view.
TBoxCalcResult CalcBox(const TBoxCalcInput& In);

struct TPalletCalcInput {
  TPalletSize Pallet;
  double BoxX = 60, BoxY = 40, BoxZ = 40, BoxMax = 32;
  bool Split = false;
  double Box2X = 40, Box2Y = 30, Box2Z = 30, Box2Max = 32;
};

struct TPalletCalcResult {
  TBox3dContainer Boxes;  // scene units
  int32_t Count1 = 0, Count2 = 0;
  int32_t Height = 0;  // the load height in centimetres
  std::unique_ptr<ht::THtXMLNode> Node;
  ht::String Html;
  TPalletCalcResult();
  ~TPalletCalcResult();
  TPalletCalcResult(TPalletCalcResult&&) noexcept;
  TPalletCalcResult& operator=(TPalletCalcResult&&) noexcept;
};

// The pallet calculator's button "Рассчитать" without the view.
TPalletCalcResult CalcPallet(const TPalletCalcInput& In);

// The load height of placed boxes read from their JSON form: the largest
// Round((y + dy + space) * 10), 0 without boxes.
int32_t LoadHeight(const TBox3dContainer& Boxes);

struct TOptimalBox {
  bool Found = false;    // some candidate scored above 0
  float C = 0, B = 0, A = 0;  // XBoxX, XBoxY, XBoxZ of the best
  int64_t Score = 0;     // pieces per box times boxes per pallet
};

// The box size (30 to 80 cm in steps of 5) that puts the most pieces of the
// goods item on one pallet; the first of equal scores wins.
TOptimalBox OptimalBoxSearch(const TGoodsItem& Goods, const TPalletSize& Pallet);

}  // namespace app
