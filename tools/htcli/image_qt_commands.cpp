// Image commands of the Qt binding: what the Qt image shows of a GIF, so that
// ImageMagick can judge our frame composition as the screen draws it.
#include <iostream>

#include "command.h"
#include "core/base/string.h"
#include "platform/qt/qt_drawing_objects.h"
#include "qt_app.h"

HTCLI_NAMED_COMMAND(qt_gif_frame, "qt-gif-frame", "FILE N OUT.png",
                    "load FILE as the Qt canvas's image, advance its animation to frame N (from "
                    "0) and write the picture it shows as PNG") {
  if (args.size() != 3) return 2;
  try {
    htcli::EnsureQtApp();
    const std::string bytes = htcli::ReadFileBytes(args[0]);
    ht::THtImageFMX img;
    img.SetData(ht::TBytes(bytes.begin(), bytes.end()), false);
    if (!img.IsLoaded()) {
      std::cerr << "cannot decode " << args[0] << "\n";
      return 1;
    }
    const int n = std::stoi(args[1]);
    for (int i = 0; i < n; ++i) img.NextFrame(1 << 24);
    img.SyncFrame();
    if (img.ShownFrame() != n) {
      std::cerr << "no frame " << n << "\n";
      return 1;
    }
    if (!img.Bitmap().convertToFormat(QImage::Format_ARGB32).save(
            QString::fromStdString(args[2]), "PNG")) {
      std::cerr << "cannot write " << args[2] << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
  return 0;
}
