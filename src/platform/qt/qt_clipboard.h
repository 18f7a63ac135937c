// The clipboard backend over QClipboard / QMimeData.
#pragma once

#include "core/system/clipboard.h"

namespace ht {

// Works on the clipboard of the running QGuiApplication (or QApplication), from
// its main thread only; otherwise every operation raises EHtClipboardError.
// "text/plain" maps to QMimeData's text; an image placed by Qt code as a QImage
// is offered as "image/png" and "image/bmp" too.
class THtQtClipboard : public THtClipboardBackend {
 public:
  bool HasFormat(std::string_view format) override;
  std::optional<std::string> GetFormat(std::string_view format) override;
  void SetFormats(const std::vector<THtClipboardItem>& items, bool replace) override;
};

// Makes THtClipboard use the Qt clipboard. Called by the application at start-up,
// after the QGuiApplication exists.
void InstallQtClipboard();

}  // namespace ht
