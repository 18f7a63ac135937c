// The supply in progress of a data folder (supply.xml), as the window takes it up.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/settings/app_config.h"
#include "app/supply/supply_assembly.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/xml_json/xml_node.h"

namespace {

// Prints the supply stored in a data folder as one JSON object on standard output. The command
// turns its argument into a folder prefix, looks for the supply file there, and has
// app::SupplyFromXML fill a state record and two node lists. The output is then built from those
// three in one string, with Quote for text and Flag for booleans. Printing comes last, so a file
// that fails to load leaves standard output empty and puts the reason on standard error.
std::string Quote(const ht::String& S) {
  return htcli::QuoteAscii(S);
}

std::string Flag(bool B) {
  return B ? "true" : "false";
}

}  // namespace

HTCLI_COMMAND(supply, "DATADIR",
              "the supply in progress of the data folder as the window takes it up: "
              "{\"pallet\":P,\"box\":B,\"opened\":..,\"buttons\":{..},\"heading\":..,\"open\":"
              "[{\"barcode\",\"name\",\"count\"}..],\"boxes\":[{\"name\",\"count\",\"weight\","
              "\"volume\"}..]}; {} without one; exit 1 with the reason for a file the window "
              "would set aside (the file is left as it is)") {
  if (args.size() != 1) return 2;
  std::string dir = args[0];
  // The file name is appended directly to dir, so a slash must close it: "data" becomes "data/",
  // while "data/" stays as it is.
  if (dir.empty() || dir.back() != '/') dir += '/';
  const ht::String root = ht::Utf8ToString(dir);
  // A folder without the file is a normal state, answered with {} and exit 0 before the reader is
  // called, so exit 1 is left for a file that cannot be taken up.
  if (!std::filesystem::exists(dir + ht::StringToUtf8(app::kSupplyFile))) {
    std::printf("{}\n");
    return 0;
  }
  app::TSupplyState s;
  // Both lists start as empty roots; if the callback adds nothing, their loops below print empty
  // arrays.
  auto scan = ht::THtXMLNode::Create(u"<items/>");
  auto boxes = ht::THtXMLNode::Create(u"<items/>");
  try {
    app::ReadDataFile(root, app::kSupplyFile, u"supply",
                      [&](ht::THtXMLNode& N) { app::SupplyFromXML(N, s, *scan, *boxes); });
  } catch (const ht::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // The two indexes and the flags go out as bare JSON values. The heading is composed only for a
  // box index above 0; otherwise it is an empty string, so the key is present either way.
  std::string out =
      "{\"pallet\":" + std::to_string(s.PalletIndex) + ",\"box\":" + std::to_string(s.BoxIndex) +
      ",\"opened\":" + Flag(s.BoxOpened) + ",\"buttons\":{\"newbox\":" + Flag(s.NewBox) +
      ",\"closebox\":" + Flag(s.CloseBox) + ",\"newpallet\":" + Flag(s.NewPallet) +
      ",\"newsupply\":" + Flag(s.NewSupply) + "},\"heading\":" +
      Quote(s.BoxIndex > 0 ? app::BoxHeading(s.PalletIndex, s.BoxIndex) : ht::String()) +
      ",\"open\":[";
  for (int32_t i = 0; i < scan->Count(); ++i) {
    const ht::THtXMLNode* item = scan->GetNode(i);
    // The comma goes before each item but the first. The count is an attribute, hence text, and is
    // printed quoted, unlike the indexes above.
    out += std::string(i ? "," : "") + "{\"barcode\":" + Quote(item->GetAttribute(u"barcode")) +
           ",\"name\":" + Quote(item->GetAttribute(u"name")) +
           ",\"count\":" + Quote(item->GetAttribute(u"count")) + "}";
  }
  out += "],\"boxes\":[";
  for (int32_t i = 0; i < boxes->Count(); ++i) {
    const ht::THtXMLNode* box = boxes->GetNode(i);
    out += std::string(i ? "," : "") + "{\"name\":" + Quote(box->GetAttribute(u"name")) +
           ",\"count\":" + Quote(box->GetAttribute(u"count")) +
           ",\"weight\":" + Quote(box->GetAttribute(u"weight")) +
           ",\"volume\":" + Quote(box->GetAttribute(u"volume")) + "}";
  }
  out += "]}\n";
  htcli::WriteStdout(out);
  return 0;
}
