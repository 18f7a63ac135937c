// Marketplace pages as the clients read them: any bytes as a Wildberries page
// (card select, cursor) and as an Ozon page (product select, last_id), each row
// through the window's row callback into a goods list, which is then sorted and
// written; the error text of an error answer, a few short lines of any page.
// Errors raise ht::Exception only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_ozon.h"
#include "app/marketplace/marketplace_rest.h"
#include "app/marketplace/marketplace_wb.h"
#include "core/base/exception.h"
#include "core/encoding/text_input.h"
#include "core/xml_json/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 200000) return 0;
  const ht::String text = ht::DecodeTextBytes(
      std::string_view(reinterpret_cast<const char*>(Data), Size), ht::TTextDecodeRules{});
  {
    auto goods = ht::THtXMLNode::Create(u"<wb:goods/>");
    app::TGoodsIndex index(*goods);
    try {
      const app::TWBAPI::TPageCursor c = app::TWBAPI::HandlePage(text, [&](std::span<const ht::Variant> Row) {
        return app::WBGoodsRow(*goods, Row, &index);
      });
      (void)app::TWBAPI::NextPageBody(c.NmID, c.UpdatedAt);
    } catch (const ht::Exception&) {
    }
    app::SortGoods(*goods, index);
    for (int32_t i = 0; i < goods->Count(); ++i)
      (void)app::PhotoNameAllowed(goods->GetNode(i)->GetAttribute(u"barcode"));
    (void)goods->Code();
  }
  {
    auto goods = ht::THtXMLNode::Create(u"<ozon:goods/>");
    app::TGoodsIndex index(*goods);
    try {
      ht::String last;
      app::TOzonAPI::HandlePage(
          text, [&](std::span<const ht::Variant> Row) { return app::OzonGoodsRow(*goods, Row, &index); },
          last);
      (void)app::TOzonAPI::PageBody(last);
    } catch (const ht::Exception&) {
    }
    app::SortGoods(*goods, index);
    (void)goods->Code();
  }
  try {
    (void)app::MarketplaceErrorText(401, text);
    // The seller reads a few short lines of any answer.
    const ht::String page = app::ErrorPageText(text);
    size_t lines = 1, line = 0;
    for (const char16_t c : page) {
      if (c == u'\n') {
        ++lines;
        line = 0;
      } else if (c != u'\r' && ++line > app::kErrorLineMax) {
        std::abort();
      }
    }
    if (lines > app::kErrorLines) std::abort();
    if (app::MarketplaceErrorText(500, text).empty()) std::abort();
  } catch (const ht::Exception&) {
  }
  return 0;
}
