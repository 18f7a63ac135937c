// The Qt binding of the layout engine: what the engine's documents need of the
// window framework, on Qt.
//
// Hosts are QWidget pointers (the widget showing the document). Scroll bars of
// scroll boxes are QScrollBar children of the host (only under a QApplication),
// hidden when made and never taking the focus. Highlight colours
// come from the application palette, cursors are set on the host widget, bitmap
// files are read and written by QImage, and work posted from any thread runs in
// the Qt event loop of the application's thread.
//
// InstallQtLayoutBinding gives a configuration (the main one by default) this
// binding and the Qt canvas as its default canvas class; the Qt canvas's start-up
// does so for the main configuration.
#pragma once

#include "layout/binding.h"
#include "layout/engine_config.h"

class QScrollBar;

namespace ht {

class THtQtBinding : public IHtBinding {
 public:
  String Name() const override { return u"qt"; }
  const THtBindingTraits& Traits() const override { return FTraits; }
  // Hosted controls come with the form elements; none yet.
  std::unique_ptr<IHtHostedControl> CreateControl(void* Host, StringView Kind) override;
  // A QScrollBar child of the host widget; nullptr without a host or without
  // a QApplication.
  std::unique_ptr<IHtScrollBar> CreateScrollBar(void* Host, bool Vertical) override;
  void SetCursor(void* Host, THtCursor Cursor) override;
  // Bitmaps of the Qt canvas class; nullptr for another class or an unreadable
  // file.
  std::unique_ptr<THtBitmap> LoadBitmapFile(const THtCanvasClass& CanvasClass,
                                            StringView FileName) override;
  bool SaveBitmapFile(THtBitmap& Bitmap, StringView FileName) override;
  uint32_t SystemColor(StringView Name, bool& Found) const override;
  uint32_t HighlightColor() const override;
  uint32_t HighlightTextColor() const override;
  // Qt hosts have no closing state; design mode is the host's "designMode"
  // property.
  bool HostClosing(void* Host) const override;
  bool HostInDesignMode(void* Host) const override;
  // Queued into the event loop of the application's thread (into the core's
  // main-thread queue while there is no application).
  void PostToMainThread(std::function<void()> Fn) override;

 private:
  THtBindingTraits FTraits;
};

// The QScrollBar behind a bar of the Qt binding, or nullptr.
QScrollBar* QtScrollBarWidget(IHtScrollBar* Bar);

// Gives Config the Qt binding and the Qt canvas as its default canvas class. Call
// before the configuration's first document.
void InstallQtLayoutBinding(THtEngineConfig& Config = MainEngineConfig());

}  // namespace ht
