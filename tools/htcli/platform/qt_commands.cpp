// Qt canvas commands: a recorded scene rendered to PNG, and text measured with
// installed fonts, so that people and outside tools can judge them from files.
#include <QBuffer>
#include <QGuiApplication>
#include <iostream>
#include <sstream>

#include "canvas/meta_canvas.h"
#include "canvas/shadow.h"
#include "command.h"
#include "core/base/string.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"
#include "record_script.h"

HTCLI_NAMED_COMMAND(render_png, "render-png", "SCRIPT OUT.png WIDTH HEIGHT [PAGE]",
                    "record the canvas calls of SCRIPT (the language of record-dump) with the Qt "
                    "canvas's fonts, play the recording (or page PAGE, from 1) onto a WIDTH x "
                    "HEIGHT white bitmap with the Qt canvas and write it as PNG") {
  if (args.size() != 4 && args.size() != 5) return 2;
  try {
    htcli::EnsureQtApp();
    // A word that is no number makes std::stoi throw, which ends in the handler below with status
    // 1.
    const int w = std::stoi(args[2]), h = std::stoi(args[3]);
    // The product is taken in 64 bits, because 65536 x 65536 would overflow an int and could slip
    // past the limit. 8192 x 8192 is exactly 2^26 and still passes; 8193 x 8192 does not.
    if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 26)) {
      std::cerr << "WIDTH and HEIGHT must be positive and at most 2^26 pixels in all\n";
      return 1;
    }
    // Declared before m, which holds a plain pointer to it, so the fonts outlive the recording.
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    ht::THtMetaCanvasFMX m;
    m.FontCollection = fonts.get();
    htcli::RunRecordScript(htcli::ReadFileBytes(args[0]), m, *fonts);
    // An unpaged recording is played whole and PAGE is ignored. For a paged one PAGE counts from 1
    // and PageMeta from 0, so page 1 is PageMeta(0). The list stays m's and is only borrowed.
    const ht::THtMetaList* list = m.Meta();
    if (m.Paged()) {
      const int page = args.size() == 5 ? std::stoi(args[4]) : 1;
      if (page < 1 || page > m.PageCount()) {
        std::cerr << "no page " << page << "\n";
        return 1;
      }
      list = m.PageMeta(page - 1)->Meta.get();
    }
    if (!htcli::RenderListToPNG(list, w, h, args[1])) {
      std::cerr << "cannot write " << args[1] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(qt_measure, "qt-measure", "FAMILY HEIGHT TEXT",
                    "print the Qt canvas's advance width of every character of TEXT and of the "
                    "whole TEXT, one a line, in a font of HEIGHT pixels") {
  if (args.size() != 3) return 2;
  try {
    htcli::EnsureQtApp();
    auto fonts = ht::CanvasFMXClass().CreateFontCollection();
    ht::THtFont* f = fonts->GetFont(ht::Utf8ToString(args[0]), std::stof(args[1]), {});
    const ht::String text = ht::Utf8ToString(args[2]);
    // Widths are collected first and written at the end, so an error halfway prints no partial
    // list.
    std::ostringstream out;
    out.precision(6);
    // Positions count from 1, hence i + 1, with a length of 1. The text is UTF-16, so a character
    // outside the basic plane takes two units and gives two lines.
    for (size_t i = 0; i < text.size(); ++i)
      out << ht::CanvasFMXClass().MeasureString(text, f, {}, 1, int32_t(i + 1), 1) << "\n";
    // Length -1 measures to the end of the text. "AV" thus prints three lines: A, V and the pair,
    // whose width can differ from the sum through kerning.
    out << ht::CanvasFMXClass().MeasureString(text, f, {}, 1, 1, -1) << "\n";
    htcli::WriteStdout(out.str());
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
