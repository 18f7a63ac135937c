// Record stream commands: a recorded script saved as a record stream, and a
// stream loaded back (its records listed, or played with the Qt canvas), so that
// outside readers and pixel comparisons can judge the format from files.
#include <fstream>
#include <iostream>

#include "canvas/meta_stream.h"
#include "command.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"
#include "record_script.h"

// Converts between canvas scripts, record streams and pictures, using the Qt canvas's fonts in
// both directions. Saving runs a script on a recording canvas and serialises one list of records;
// loading rebuilds such a list and either dumps it as text or renders it to PNG. The Qt
// application is set up before the fonts are created, and the fonts are declared first so that
// they outlive the canvas or list that points to them. Exceptions from any step end in exit 1 with
// their text.
HTCLI_NAMED_COMMAND(record_stream, "record-stream",
                    "save SCRIPT OUT | load FILE [OUT.png WIDTH HEIGHT]",
                    "save: record SCRIPT (the language of record-dump; a paged script's first "
                    "page) with the Qt canvas's fonts and write its records as a record stream "
                    "to OUT; load: read the record stream FILE and print its records, one a "
                    "line, or play them onto a white WIDTH x HEIGHT bitmap written as PNG") {
  if (args.empty()) return 2;
  try {
    htcli::EnsureQtApp();
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    if (args[0] == "save" && args.size() == 3) {
      ht::THtMetaCanvasFMX m;
      m.FontCollection = fonts.get();
      htcli::RunRecordScript(htcli::ReadFileBytes(args[1]), m, *fonts);
      // A paged script contributes its first page only; an unpaged one may have no list at all.
      const ht::THtMetaList* list = m.Paged() ? m.PageMeta(0)->Meta.get() : m.Meta();
      std::string bytes;
      if (list) {
        list->SavetoStream(bytes);
      } else {
        // Without a list an empty one is saved, so OUT still holds a record stream.
        ht::THtMetaList().SavetoStream(bytes);
      }
      std::ofstream out(args[2], std::ios::binary);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      // A failed open leaves the stream in error and the write does not clear that, so one test
      // covers both.
      if (!out) {
        std::cerr << "cannot write " << args[2] << "\n";
        return 1;
      }
      return 0;
    }
    if (args[0] == "load" && (args.size() == 2 || args.size() == 5)) {
      ht::THtMetaList list;
      list.LoadfromStream(htcli::ReadFileBytes(args[1]), ht::CanvasFMXClass(), fonts.get());
      if (args.size() == 2) {
        htcli::WriteStdout(list.Dump());
        return 0;
      }
      const int w = std::stoi(args[3]), h = std::stoi(args[4]);
      // The product is formed in 64 bits, since 65536 x 65536 would overflow an int. The limit is
      // inclusive: 8192 x 8192 is exactly 2^26 and passes.
      if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 26)) {
        std::cerr << "WIDTH and HEIGHT must be positive and at most 2^26 pixels in all\n";
        return 1;
      }
      if (!htcli::RenderListToPNG(&list, w, h, args[2])) {
        std::cerr << "cannot write " << args[2] << "\n";
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  // Reached when the first word is neither save nor load, or when the number of arguments does not
  // fit it.
  return 2;
}
