// The Wildberries database synchronisation against the recording database: what
// one method sends, as JSON lines.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/marketplace/marketplace_wb.h"
#include "app/marketplace/wb_sync_recorder.h"
#include "command.h"
#include "core/base/exception.h"

namespace {

// Runs one synchronisation method of app::TWBAPI against app::TSyncRecorder and prints the
// statements the recorder logged. The command reads the method, URL, task and key, builds the API
// object on the recorder's pool, points its addresses at the given host and dispatches by name.
// PrintLog then writes one JSON line per logged statement, in log order. It is called after
// success and after an exception alike, so a failed run still shows what was recorded up to the
// failure.
void PrintLog(const app::TSyncRecorder& Rec) {
  for (const app::TSyncStatement& s : Rec.Log)
    htcli::WriteStdout(ht::StringToUtf8(app::TSyncRecorder::JSONLine(s)) + "\n");
}

}  // namespace

HTCLI_NAMED_COMMAND(wb_sync, "wb-sync", "METHOD URL [TASK] [KEY]",
                    "runs one Wildberries synchronisation method (GetProducts, GetWarehouses, "
                    "GetSellerStockList, GetProductsStock, GetSales, GetIncomes, GetOrders) with "
                    "the marketplace, statistics and content APIs at URL (scheme and host) against "
                    "a recording database that knows nothing, and prints every statement with its "
                    "parameters as a JSON line; TASK is the journals' task number (1), KEY the API "
                    "key (\"wb-sync\"; - reads it from stdin)") {
  if (args.size() < 2 || args.size() > 4) return 2;
  const std::string& method = args[0];
  int32_t task = 1;
  // A task that is not an integer counts as wrong usage and ends with 2; without the argument the
  // task stays 1.
  if (args.size() >= 3 && !ht::TryStrToInt(ht::Utf8ToString(args[2]), task)) return 2;
  std::string key = "wb-sync";
  if (args.size() == 4) {
    key = args[3];
    // Only the first line of standard input is taken, without its line break, so the key need not
    // stand on the command line.
    if (key == "-") std::getline(std::cin, key);
  }
  // Declared outside the try block because the catch branch still prints its log, and because the
  // API object gets a pointer to its pool and must be destroyed first.
  app::TSyncRecorder rec;
  try {
    app::TWBAPI api(1, &rec.Pool(), ht::Utf8ToString(key));
    ht::String url = ht::Utf8ToString(args[1]);
    while (!url.empty() && url.back() == u'/') url.pop_back();
    // One host serves all three APIs; the trailing slashes were cut before, so the address ends
    // without one.
    api.ContentURL = api.MarketplaceURL = api.StatisticsURL = url;
    if (method == "GetProducts")
      api.GetProducts();
    else if (method == "GetWarehouses")
      api.GetWarehouses();
    else if (method == "GetSellerStockList")
      api.GetSellerStockList();
    else if (method == "GetProductsStock")
      api.GetProductsStock();
    else if (method == "GetSales")
      api.GetSales(task);
    else if (method == "GetIncomes")
      api.GetIncomes(task);
    else if (method == "GetOrders")
      api.GetOrders(task);
    else {
      // The name is checked only here, after the API object exists; this exit prints no log.
      std::fprintf(stderr, "unknown method: %s\n", method.c_str());
      return 2;
    }
  } catch (const ht::Exception& e) {
    // The log goes out before the reason, so standard output holds the statements even when the
    // exit code is 1.
    PrintLog(rec);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  PrintLog(rec);
  return 0;
}
