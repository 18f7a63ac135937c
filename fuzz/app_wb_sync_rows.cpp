// Wildberries statistics and marketplace pages through the synchronisation's row
// steps: any bytes as a sales, incomes, orders, stock, offices and seller
// warehouses answer, each row through its step against the recording database
// (once knowing nothing, once answering every lookup with a row). Errors raise
// ht::Exception only.
#include <cstdint>
#include <string>

#include "app/marketplace/marketplace_wb.h"
#include "app/marketplace/wb_sync_recorder.h"
#include "core/base/exception.h"
#include "core/encoding/text_input.h"

namespace {

using ht::Variant;

struct TSetup {
  app::TSyncRecorder Blank, Knowing;
  app::TWBAPI BlankApi{1, &Blank.Pool(), u"k"}, KnowingApi{1, &Knowing.Pool(), u"k"};
  TSetup() {
    auto& k = Knowing;
    k.Answer(u"select wh_id, name from mp_warehouses where mp_id=1", {u"wh_id", u"name"},
             {{Variant(7), Variant(u"W")}, {Variant::Null(), Variant(u"X")}});
    k.Answer(
        u"select sku, s.product_id from sku s join products p on p.product_id=s.product_id "
        u"where p.seller_id=:1 and s.mp_id=1",
        {u"sku", u"product_id"}, {{Variant(u"1"), Variant(201)}, {Variant(u"2"), Variant(202)}});
    k.Answer(
        u"select sale_id, sale_date, supply_id from sales where seller_id=:1 and mp_id=1 and "
        u"sale_id=:2",
        {u"sale_id", u"sale_date", u"supply_id"}, {{Variant(u"s"), Variant::Null(), Variant(3)}});
    k.Answer(u"select wh_id from mp_warehouses where mp_id=1 and name=:1", {u"wh_id"},
             {{Variant(u"x7")}});
    k.Answer(u"select supply_id from supplies where seller_id=:1 and mp_id=1 and mp_supply_id=:2",
             {u"supply_id"}, {{Variant(9)}});
    k.Answer(u"select stock_id from stocks where seller_id=:1", {u"stock_id"}, {{Variant(44)}});
    k.Answer(u"select mp_id from mp_warehouses where mp_wh_id=:1 and mp_id=1", {u"mp_id"}, {});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 100000) return 0;
  static TSetup setup;
  const ht::String text = ht::DecodeTextBytes(
      std::string_view(reinterpret_cast<const char*>(Data), Size), ht::TTextDecodeRules{});
  using K = app::TWBAPI::TSyncPage;
  for (app::TWBAPI* api : {&setup.BlankApi, &setup.KnowingApi}) {
    for (K kind :
         {K::spSales, K::spIncomes, K::spOrders, K::spStocks, K::spOffices, K::spSellerStocks}) {
      try {
        api->SyncPage(kind, text);
      } catch (const ht::Exception&) {
      }
    }
  }
  setup.Blank.Log.clear();
  setup.Knowing.Log.clear();
  return 0;
}
