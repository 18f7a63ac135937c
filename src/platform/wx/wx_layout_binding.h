// The wxWidgets binding of the layout engine: what the documents of the
// wxWidgets role need of the window framework, on wxWidgets 3.2 (GTK).
//
// Hosts are wxWindow pointers (the window showing the document). Hosted widgets
// and scroll bars are children of the host, made hidden; a widget the binding
// made is freed through Destroy(), a widget found by name is only watched
// (wxWeakRef) and never freed. All of them are touched on the GUI thread only.
//
// Scroll bars are wxScrollBar children sized by page size, large change and
// maximum in one SetScrollbar call, as thick as wxSYS_VSCROLL_X; only the
// user's scroll events reach the engine. Cursors are set on the host window,
// system and highlight colours come from wxSystemSettings (the GTK theme is the
// system style, so no style colour of its own), bitmap files are read and
// written through the Cairo canvas class, and work posted from any thread runs
// through wxTheApp->CallAfter (the core's main-thread queue before the
// application object exists).
//
// InstallWxLayoutBinding gives a configuration (the wxWidgets role's by default)
// this binding; it sets no default canvas class, so documents name theirs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "layout/document/binding.h"
#include "layout/document/engine_config.h"
#include "platform/wx/wx_hosted_controls.h"

class wxWindow;
class wxScrollBar;

namespace ht {

class THtWxBinding : public IHtBinding {
 public:
  THtWxBinding();
  String Name() const override { return u"wx"; }
  const THtBindingTraits& Traits() const override { return FTraits; }
  // A hidden child widget of the host (a wxWindow) of a form kind ("edit",
  // "transparentedit", "number", "date", "time", "combobox", "listbox",
  // "memo") or of a class registered by that name; nullptr for any other
  // name, without a host, without an application object or off its thread.
  std::unique_ptr<IHtHostedControl> CreateControl(void* Host, StringView Kind) override;
  // The window named Name (ignoring case) under the host's top-level window,
  // depth first with children in order, re-parented into the host and not owned.
  std::unique_ptr<IHtHostedControl> FindControl(void* Host, StringView Name) override;
  // Registers (replaces) a class markup may create by name (ignoring case and "-").
  void RegisterControlClass(THtWxControlClass Class);
  void UnregisterControlClass(StringView Name);
  // A wxScrollBar child of the host window; nullptr without a host or off the
  // GUI thread.
  std::unique_ptr<IHtScrollBar> CreateScrollBar(void* Host, bool Vertical) override;
  void SetCursor(void* Host, THtCursor Cursor) override;
  // Bitmaps of the Cairo canvas class, read and written as PNG by Cairo;
  // nullptr (false) for another class or a file that does not read.
  std::unique_ptr<THtBitmap> LoadBitmapFile(const THtCanvasClass& CanvasClass,
                                            StringView FileName) override;
  bool SaveBitmapFile(THtBitmap& Bitmap, StringView FileName) override;
  // wxSystemSettings::GetColour of the system colour the name stands for.
  uint32_t SystemColor(StringView Name, bool& Found) const override;
  uint32_t HighlightColor() const override;
  uint32_t HighlightTextColor() const override;
  // wxSystemSettings::GetColour(wxSYS_COLOUR_*) of the index, as a classic colour
  // (0x00BBGGRR); 0 for an index wxWidgets does not know.
  uint32_t SysColor(int32_t Index) const override;
  // The GTK theme is the system style: kNoStyleColor.
  uint32_t StyleColor(TColor) const override { return kNoStyleColor; }
  // The host is being deleted (IsBeingDeleted of it or a window above it).
  bool HostClosing(void* Host) const override;
  bool HostInDesignMode(void*) const override { return false; }
  // Refresh() of the host on the GUI thread (posted there from another thread,
  // and dropped when the host is gone by then); always true for a host, whose
  // paint's Cairo context is freed when its paint ends.
  bool InvalidateHost(void* Host) override;
  // wxTheApp->CallAfter; the core's main-thread queue while there is no
  // application object.
  void PostToMainThread(std::function<void()> Fn) override;

 private:
  THtBindingTraits FTraits;
  std::vector<THtWxControlClass> FClasses;
};

// The wxCursor stock id of an engine cursor.
int WxCursorId(THtCursor Cursor);

// The wxScrollBar behind a bar of the wxWidgets binding (null when it was freed
// or Bar is another binding's).
wxScrollBar* WxScrollBarWidget(IHtScrollBar* Bar);
// Gives Config this binding, before the configuration's first document. No
// default canvas class is set.
void InstallWxLayoutBinding(THtEngineConfig& Config = WxEngineConfig());

}  // namespace ht
