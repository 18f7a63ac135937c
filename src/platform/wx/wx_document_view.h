// THtWxDocumentView: a window of wxWidgets showing one document of the
// wxWidgets role, with its own scroll bars.
//
// The view owns its document (on the Cairo canvas unless the caller names
// another class) and is its host (Control): hosted widgets and the scroll bars
// of scroll boxes are its children. It paints in its paint event only, on the
// paint context's native Cairo context, with the client area as view port and
// the scroll position as the document's offsets; it lays the document out again
// when the client size changes and before painting when NeedRecalc is set.
// OnRepaint, NeedRepaint and posted repaints all end in Refresh().
//
// Input: presses and releases become OnMouseDown with the modifiers and
// buttons, motion OnMouseMove, leaving the window a move to (-1, -1), the wheel
// OnMouseWheel with wxWidgets' rotation (120 a notch); a notch no scroll box
// takes scrolls the view by 48 px. The mouse is captured from press to release
// (a lost capture is a release). wxGTK reports a double click as press, release,
// press, double click, release: the press is held until the events already
// queued are handled, so that a double click right after it marks it ssDouble;
// a double click without a press counts as the press, and the release after it
// carries ssDouble too.
//
// Resources (pictures, style sheets, frames) come from files relative to the
// opened file, pictures in the background loader; nothing from the network.
// Scripts run in the restricted profile and the view offers no host handler.
#pragma once

#include <wx/window.h>

class wxDC;
class wxScrollBar;
class wxScrollEvent;

#include <cairo.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "layout/document/document.h"

namespace ht {

class THtCanvasClass;
class TWxRepaintTimer;

class THtWxDocumentView : public wxWindow {
 public:
  // CanvasClass null: the Cairo canvas.
  THtWxDocumentView(wxWindow* Parent, wxWindowID Id = wxID_ANY,
                    const THtCanvasClass* CanvasClass = nullptr);
  ~THtWxDocumentView() override;

  // Shows the page of the file (UTF-8 path); false with Error set when it cannot
  // be read. The old document is freed.
  bool LoadFile(const std::string& Path, std::string* Error = nullptr);
  // Shows HTML text; relative resources resolve against BaseFile's folder.
  void LoadHTML(StringView HTML, const std::string& BaseFile = std::string());
  THtDocument* Document() const { return FDoc.get(); }

  // The view's own scroll bars.
  wxScrollBar* VerticalBar() const { return FVBar; }
  wxScrollBar* HorizontalBar() const { return FHBar; }
  // The scroll position in pixels (kept within the document).
  wxPoint ScrollPosition() const { return wxPoint(FScrollX, FScrollY); }
  void ScrollTo(int X, int Y);

  // The last paint's picture of the client area (the document only, without
  // child widgets); null before the first paint with KeepPicture set.
  cairo_surface_t* Picture() const { return FPicture; }
  // Paint through a picture of the view's own, which Picture() answers.
  bool KeepPicture = false;
  // Paints the view port as the paint event does (laid out first when the
  // client size changed) into another context, such as a memory DC's bitmap;
  // the window itself is not painted. False when DC has no Cairo context.
  bool DrawTo(wxDC& DC);
  // Writes Picture() as PNG; false without one or when the file cannot be written.
  bool SavePicture(const std::string& File) const;

  // Called after each paint (with whether nothing is pending: no layout, no
  // repaint and no picture loading).
  std::function<void(THtWxDocumentView& Sender, bool Complete)> OnPainted;
  // A document was loaded (the title may have changed).
  std::function<void(THtWxDocumentView& Sender)> OnDocumentLoaded;
  // A link to a local HTML file was clicked (the view opens it unless this
  // answers false).
  std::function<bool(THtWxDocumentView& Sender, const std::string& Path)> OnNavigate;
  // A script or layout failed (default: the message on stderr).
  std::function<void(THtWxDocumentView& Sender, const std::string& Message)> OnError;
  // Reads a local resource file the page names (pictures: on the loader thread,
  // so it must not touch the view). Assign before loading; empty: the file's
  // bytes, up to 256 MB.
  std::function<TBytes(const std::string& Path)> ReadResource;
  // Counts of the view's own work, for tests.
  int32_t LayoutCount = 0;
  int32_t PaintEvents = 0;

  // Every press and release the document received (for tests): "down X Y SHIFT"
  // or "up X Y SHIFT".
  std::function<void(bool Down, int X, int Y, uint32_t Shift)> OnMouseButton;

 private:
  void NewDocument(const std::string& BaseFile);
  void LayoutDocument();
  void UpdateBars();
  // The client area less the bars shown: the document's view port.
  wxSize ViewSize() const;
  void ClampScroll();
  void PaintDocument(cairo_t* Cr, const wxSize& Client);
  void OnPaint(wxPaintEvent& Event);
  void OnSizeEvent(wxSizeEvent& Event);
  void OnBarScroll(wxScrollEvent& Event);
  void OnMouse(wxMouseEvent& Event);
  void MouseEvent(wxMouseEvent& Event);
  void ReportError(const std::exception& E);
  void OnCaptureLost(wxMouseCaptureLostEvent& Event);
  void Press(int X, int Y, uint32_t Shift);
  void Release(int X, int Y, uint32_t Shift);
  void FlushPress();
  // The href of the link around E (empty: none).
  static String FindLink(TElement* E);
  // Opens a local HTML file a link names.
  void Navigate(const String& Url);

  const THtCanvasClass* FCanvasClass;
  std::unique_ptr<THtDocument> FDoc;
  std::unique_ptr<TWxRepaintTimer> FTimer;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  int FScrollX = 0, FScrollY = 0;
  // The view's own bars, children of the view beside the view port.
  wxScrollBar* FVBar = nullptr;
  wxScrollBar* FHBar = nullptr;
  int FBarSize = 15;
  bool FVShown = false, FHShown = false;
  wxSize FLaidOutSize{-1, -1};
  cairo_surface_t* FPicture = nullptr;
  // A press waiting for a double click that may follow it.
  struct TPendingPress {
    bool Set = false;
    int X = 0, Y = 0;
    uint32_t Shift = 0;
  } FPending;
  uint32_t FPressButton = 0;
  bool FPressDouble = false;
  bool FInWheel = false;
  bool FRepaintedInWheel = false;
};

}  // namespace ht
