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

#include <functional>
#include <vector>

#include "layout/document/binding.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_hosted_controls.h"

class QScrollBar;
class QWidget;

namespace ht {

class THtQtBinding : public IHtBinding {
 public:
  String Name() const override { return u"qt"; }
  const THtBindingTraits& Traits() const override { return FTraits; }
  // A hidden child widget of the host (a QWidget) of a form kind ("edit",
  // "transparentedit", "number", "date", "time", "combobox", "listbox",
  // "memo"), or of a class the host registered by that name; nullptr for any
  // other name, without a host, without a widget application or off its thread.
  std::unique_ptr<IHtHostedControl> CreateControl(void* Host, StringView Kind) override;
  // The host's child widget of that object name (ignoring case, depth first),
  // not owned by the answer.
  std::unique_ptr<IHtHostedControl> FindControl(void* Host, StringView Name) override;
  // Lets markup create the class Name (ignoring case and "-") through Factory
  // (given the host widget; the widget it returns becomes the host's hidden
  // child, owned by the hosted control), setting only the Qt properties
  // AllowedProperties names (ignoring case and "-"). Register at start-up.
  void RegisterControlClass(StringView Name, std::function<QWidget*(QWidget* Parent)> Factory,
                            std::vector<String> AllowedProperties);
  void UnregisterControlClass(StringView Name) { FClasses.Unregister(Name); }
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
  // The application palette's colour of the index (QtSysColor).
  uint32_t SysColor(int32_t Index) const override;
  // Qt has no framework style of its own colours: kNoStyleColor.
  uint32_t StyleColor(TColor) const override { return kNoStyleColor; }
  // A host closes while it or a widget above it is being destroyed (marked by
  // MarkQtHostClosing from its destructor); design mode is the host's
  // "designMode" property.
  bool HostClosing(void* Host) const override;
  bool HostInDesignMode(void* Host) const override;
  // update() of the host widget, queued to it from another thread; always true
  // for a host, whose paint's QPainter ends with its paint.
  bool InvalidateHost(void* Host) override;
  // Queued into the event loop of the application's thread (into the core's
  // main-thread queue while there is no application).
  void PostToMainThread(std::function<void()> Fn) override;

 private:
  THtBindingTraits FTraits;
  THtQtControlClasses FClasses;
};

// Marks Widget as being destroyed: from then on it and the widgets below it are
// closing hosts, which get no new hosted controls. A widget that shows documents
// calls it first thing in its destructor.
void MarkQtHostClosing(QWidget* Widget);

// The QScrollBar behind a bar of the Qt binding, or nullptr.
QScrollBar* QtScrollBarWidget(IHtScrollBar* Bar);

// Gives Config the Qt binding and the Qt canvas as its default canvas class. Call
// before the configuration's first document.
void InstallQtLayoutBinding(THtEngineConfig& Config = MainEngineConfig());

}  // namespace ht
