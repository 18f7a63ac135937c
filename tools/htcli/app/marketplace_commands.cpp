// Marketplace commands: the goods rows of the Wildberries and Ozon clients and
// the error text of an answer.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_ozon.h"
#include "app/marketplace/marketplace_rest.h"
#include "app/marketplace/marketplace_wb.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/encoding/json_escape.h"

namespace {

// One row as a JSON array of strings (null for null values).
ht::THtSQLResultProc PrintRows() {
  // Writes each row as it is handed over rather than collecting them, and returns true after each.
  // Two cells, the second Null, give ["a",null]: null stands without quotes, so it differs from
  // the text "null".
  return [](std::span<const ht::Variant> Row) {
    std::string line = "[";
    for (size_t i = 0; i < Row.size(); ++i) {
      if (i) line += ",";
      if (Row[i].IsEmptyOrNull())
        line += "null";
      else
        line += "\"" + ht::StringToUtf8(ht::JSONEscape(app::RowText(Row[i]))) + "\"";
    }
    line += "]\n";
    htcli::WriteStdout(line);
    return true;
  };
}

// A key of "-" is read from the first line of standard input (not shown by ps).
ht::String Key(const std::string& A) {
  // Just the first line is taken, without its line feed; with nothing on standard input the key is
  // empty.
  if (A != "-") return ht::Utf8ToString(A);
  std::string line;
  std::getline(std::cin, line);
  return ht::Utf8ToString(line);
}

// Returns the exit status, so that a catch block can report and leave in one statement.
int Failed(const ht::Exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}

}  // namespace

// Exit status 2 is for a wrong argument count, 1 for an exception from the client.
HTCLI_NAMED_COMMAND(wb_cards, "wb-cards", "URL KEY",
                    "the Wildberries goods cards of the content API at URL (scheme and host) as "
                    "JSON lines of twelve values; KEY - reads the key from stdin") {
  if (args.size() != 2) return 2;
  try {
    app::TWBAPI api(1, nullptr, Key(args[1]));
    // The argument replaces the client's address. The loop after it strips trailing slashes one by
    // one, so an address ending in one or two of them comes out the same as one with none.
    api.ContentURL = ht::Utf8ToString(args[0]);
    while (!api.ContentURL.empty() && api.ContentURL.back() == u'/') api.ContentURL.pop_back();
    // Rows written before an exception stay in the output, so a reader has to check the exit
    // status to tell a full list from one cut short.
    api.ProcessProducts(PrintRows());
  } catch (const ht::Exception& e) {
    return Failed(e);
  }
  return 0;
}

// Works as the command above does, with the client identifier as an additional argument that the
// constructor takes after the key.
HTCLI_NAMED_COMMAND(ozon_products, "ozon-products", "URL KEY CLIENT",
                    "the Ozon products of the seller API at URL (scheme and host) as JSON lines "
                    "of eleven values; KEY - reads the key from stdin") {
  if (args.size() != 3) return 2;
  try {
    app::TOzonAPI api(1, nullptr, Key(args[1]), ht::Utf8ToString(args[2]));
    api.SellerURL = ht::Utf8ToString(args[0]);
    while (!api.SellerURL.empty() && api.SellerURL.back() == u'/') api.SellerURL.pop_back();
    api.ProcessProducts(PrintRows());
  } catch (const ht::Exception& e) {
    return Failed(e);
  }
  return 0;
}

// Sends no request: status and body come from the caller, so error texts can be checked against
// stored answers.
HTCLI_NAMED_COMMAND(marketplace_error, "marketplace-error", "STATUS FILE",
                    "the error a marketplace answer of status STATUS with the body in FILE (- "
                    "for stdin, UTF-8) gives the seller, as one escaped line") {
  if (args.size() != 2) return 2;
  char* end = nullptr;
  const long status = std::strtol(args[0].c_str(), &end, 10);
  // Takes three-digit statuses only; "404x" fails on the leftover character and "99" on the range.
  if (args[0].empty() || *end || status < 100 || status > 999) return 2;
  std::string body;
  if (args[1] == "-") {
    // Reads standard input to its end, line breaks included, where the key reader stops at the
    // first line.
    body.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    try {
      body = htcli::ReadFileBytes(args[1]);
    } catch (const ht::Exception& e) {
      return Failed(e);
    }
  }
  // Escaping keeps the text on one line. The exit status is 0 here, since producing the error text
  // is the command's success.
  htcli::WriteStdout(
      htcli::EscapeLine(app::MarketplaceErrorText(int32_t(status), ht::Utf8ToString(body)), false) +
      "\n");
  return 0;
}
