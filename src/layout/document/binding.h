// IHtBinding: everything of the layout engine that a window framework provides.
//
// The engine itself is framework-free. One binding per engine configuration
// supplies hosted controls (form widgets and the classes a host allows, found by
// name), scroll bars, cursors, bitmap files, system and highlight colours, the
// state of the hosting window, and posting a repaint from any thread onto the
// framework's thread.
//
// Two frameworks with different habits stand behind it: Qt places child widgets
// in content coordinates, sizes its scroll bars by viewport size and maximum, sets
// cursors directly and suppresses paint failures in design mode; wxWidgets places
// them in viewport device pixels, sizes bars by page size, large change and
// maximum, finds controls through the host's owner, pushes cursors, posts one
// repaint per image delivered by the loader and swallows paint failures while the
// host closes. The binding answers these as data (THtBindingTraits), so the engine
// has one code path and no conditional compilation.
//
// THtHeadlessBinding is the binding of tests and command-line tools: no controls,
// fixed colours, repaints queued until Pump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/colors.h"
#include "core/base/geometry.h"
#include "core/base/string.h"

namespace ht {

class THtBitmap;
class THtCanvas;
class THtCanvasClass;
class THtRecordingControl;

// Where hosted widgets are placed.
enum class THtWidgetSpace : uint8_t {
  wsContent,        // content coordinates of the document (Qt)
  wsViewportDevice  // device pixels of the visible viewport (wxWidgets)
};

// How a scroll bar's range is given.
enum class THtScrollBarModel : uint8_t {
  sbViewportSizeMax,        // viewport size and maximum (Qt)
  sbPageSizeLargeChangeMax  // page size, large change and maximum (wxWidgets)
};

// What a framework answers differently; the engine reads these instead of
// asking which framework it runs on.
struct THtBindingTraits {
  THtWidgetSpace WidgetSpace = THtWidgetSpace::wsContent;
  THtScrollBarModel ScrollBarModel = THtScrollBarModel::sbViewportSizeMax;
  // Hosted controls are looked up through the host window's owner.
  bool FindControlsViaOwner = false;
  // Cursors are pushed and popped rather than set.
  bool PushCursor = false;
  // The image loader posts a repaint for every image it delivers.
  bool RepaintPerLoaderDelivery = false;
  // Paint failures are swallowed while the host closes (else: in design mode).
  bool SwallowPaintFailuresWhileClosing = false;
  // The configuration knows the SVG tags.
  bool HasSvgTags = true;
  // The configuration knows the formula tag "math" (when the formula library
  // installed its registrar).
  bool HasMathTags = true;
  // Documents need a canvas class of their own (no default canvas class).
  bool RequiresCanvasClass = false;
  // The blended selection is filled with the binding's highlight colour at
  // alpha $40 and outlined with it opaque (else the fixed $40536DA5 / $FF536DA5).
  bool BlendedSelectionFromHighlight = false;
  // The class-level image-file answers: ImageFiletoBytes writes a ".bmp" file
  // again as a 24-bit BMP (other files as they are) and ImageFiletoString widens
  // each byte of the file to one character (else: every file as it is, and two
  // bytes a character).
  bool BmpFilesAs24Bit = false;
  // Inside a library, the animation clock posts one repaint per document that
  // asked for one onto the framework's thread (else: it repaints nothing there).
  bool RepaintPostInLibrary = false;
};

// The horizontal alignment of an edit's text.
enum class THtControlAlignment : uint8_t { caLeft, caCenter, caRight };
// What a date-time picker shows.
enum class THtDateKind : uint8_t { dkDate, dkTime };
// What IHtHostedControl::Color answers for the framework's own colour.
inline constexpr uint32_t kNoControlColor = 0x1FFFFFFFu;

// A hosted framework control: the widget behind a text input, a select, a text
// area, or a class the host allows by name (the "control" element). The engine
// drives it only through this interface, on the framework's thread. Bounds are
// device pixels in the host window. Calls that do not apply to the widget kind
// (items on an edit, a range on a memo) do nothing and answer empty values.
class IHtHostedControl {
 public:
  virtual ~IHtHostedControl() = default;

  // --- placement
  virtual void SetBounds(const TRectF& R) = 0;
  virtual TRectF Bounds() const = 0;
  // The surface scale the widget is shown at (1: none).
  virtual void SetScale(float Value) = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual bool Visible() const = 0;
  // The size the widget asks for to show its content (its own best size: X
  // the width, Y the height, device pixels); 0 by 0 when it names none.
  virtual TPointF NaturalSize() const { return TPointF{0, 0}; }

  // --- state
  virtual void SetEnabled(bool Value) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetReadOnly(bool Value) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // The widget's name (the host's object name); "" when it has none.
  virtual String Name() const = 0;

  // --- font: family and size in pixels (unscaled). HasFont is false for a
  // widget without a font of its own; SetFontPoints sets a whole point size.
  virtual void SetFont(StringView Family, float SizePx, bool Bold, bool Italic) = 0;
  virtual bool HasFont() const { return true; }
  virtual int32_t FontPoints() const { return 0; }
  virtual void SetFontPoints(int32_t Value) { (void)Value; }

  // --- text: an edit's or memo's text, a number box's value as text, a date
  // or time edit's value in the locale's short format, a combo's current text.
  virtual String GetValue() const = 0;
  virtual void SetValue(StringView Value) = 0;
  // An edit's longest text (0: no limit) and the text shown while it is empty.
  virtual void SetMaxLength(int32_t Value) { (void)Value; }
  virtual void SetPlaceholder(StringView Value) { (void)Value; }
  // An edit that shows its characters masked.
  virtual void SetPassword(bool Value) { (void)Value; }
  // An edit without frame and background of its own (the element's border and
  // background show through it).
  virtual void SetTransparent(bool Value) { (void)Value; }
  // A memo's scroll bars.
  virtual void SetScrollBars(bool Value) { (void)Value; }

  // --- number box
  virtual void SetRange(double Min, double Max, double Step, int32_t Digits) {
    (void)Min, (void)Max, (void)Step, (void)Digits;
  }
  virtual double Number() const { return 0; }
  virtual void SetNumber(double Value) { (void)Value; }

  // --- date and time edits: a date-time (days since 1899-12-30, the time as
  // the fraction of a day).
  virtual double DateTime() const { return 0; }
  virtual void SetDateTime(double Value) { (void)Value; }

  // --- items of a combo box or list box
  virtual void SetItems(const std::vector<String>& Items) { (void)Items; }
  virtual int32_t ItemIndex() const { return -1; }
  virtual void SetItemIndex(int32_t Value) { (void)Value; }
  // A list box that selects several items.
  virtual void SetMultiSelect(bool Value) { (void)Value; }
  virtual bool ItemSelected(int32_t Index) const { return Index == ItemIndex(); }
  virtual void SetItemSelected(int32_t Index, bool Value) { (void)Index, (void)Value; }

  // --- properties of a host-allowed class, by name (ignoring case and "-"):
  // the names this widget lets markup set, in a stable order; a write converts
  // the text to the property's type (false: no such property, or the text does
  // not convert); a read gives the current value as text (integers in
  // decimal, enumerations by their key, floats with "." as decimal separator).
  virtual std::vector<String> PropertyNames() const { return {}; }
  virtual bool SetProperty(StringView Name, StringView Value) {
    (void)Name, (void)Value;
    return false;
  }
  virtual String Property(StringView Name) const {
    (void)Name;
    return String();
  }

  // --- the framework's own edit settings (the wxWidgets role sets them; a
  // binding without them keeps its defaults).
  // The widget's own frame on or off.
  virtual void SetBorder(bool Value) { (void)Value; }
  virtual bool Border() const { return true; }
  // The character shown for each typed one (0: the text shows).
  virtual void SetPasswordChar(Char Value) { (void)Value; }
  // The text's horizontal alignment.
  virtual void SetAlignment(THtControlAlignment Value) { (void)Value; }
  // Background and text colours (ARGB; kNoControlColor: the framework's own).
  virtual void SetColor(uint32_t Value) { (void)Value; }
  virtual uint32_t Color() const { return kNoControlColor; }
  virtual void SetFontColor(uint32_t Value) { (void)Value; }
  // A number box's settings: decimals in float mode (whole numbers otherwise),
  // and its range.
  virtual void SetNumberSettings(bool FloatMode, int32_t Decimals, double Min, double Max) {
    (void)FloatMode, (void)Decimals, (void)Min, (void)Max;
  }
  // A date-time picker showing a date or a time.
  virtual void SetDateKind(THtDateKind Value) { (void)Value; }
  // A list box whose items the engine measures and draws (OnMeasureItem and
  // OnDrawItem), each of its own height.
  virtual void SetOwnerDraw(bool Value) { (void)Value; }
  virtual bool OwnerDraw() const { return false; }
  // Such a list's default item height in device pixels: the height of an item
  // the engine does not measure (0: the widget's own). A new value measures
  // the items again; the same one changes nothing.
  virtual void SetItemHeight(int32_t Value) { (void)Value; }
  virtual int32_t ItemHeight() const { return 0; }

  // --- notifications (the framework's thread). A handler may free the control
  // (an event handler may remove its element): call a copy and touch nothing
  // of the control afterwards.
  std::function<void()> OnChange;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  // Mouse moves and releases over the widget, in its own pixels.
  std::function<void(float X, float Y)> OnMouseMove;
  std::function<void()> OnMouseUp;
  // A key pressed in the widget: the key code and the shift state.
  std::function<void(uint16_t& Key, uint32_t Shift)> OnKeyDown;
  // An owner-drawn list asks an item's height (device pixels) and has an item
  // drawn onto Canvas into R (device pixels of the list's client area).
  std::function<int32_t(int32_t Index)> OnMeasureItem;
  std::function<void(int32_t Index, THtCanvas& Canvas, const TRectF& R, bool Selected)> OnDrawItem;
};

// A hosted control held through a weak handle: the framework (a form, a panel)
// owns the widget and may free it at any time. Every call goes to the widget
// while it lives; afterwards calls do nothing and reads answer empty values.
class THtWeakHostedControl : public IHtHostedControl {
 public:
  explicit THtWeakHostedControl(std::weak_ptr<IHtHostedControl> AControl)
      : FControl(std::move(AControl)) {}
  // Whether the widget still lives.
  bool Alive() const { return !FControl.expired(); }

  void SetBounds(const TRectF& R) override {
    Do([&](auto& c) { c.SetBounds(R); });
  }
  TRectF Bounds() const override {
    return Get([](auto& c) { return c.Bounds(); }, TRectF{});
  }
  TPointF NaturalSize() const override {
    return Get([](auto& c) { return c.NaturalSize(); }, TPointF{0, 0});
  }
  void SetScale(float Value) override {
    Do([&](auto& c) { c.SetScale(Value); });
  }
  void SetVisible(bool Value) override {
    Do([&](auto& c) { c.SetVisible(Value); });
  }
  bool Visible() const override {
    return Get([](auto& c) { return c.Visible(); }, false);
  }
  void SetEnabled(bool Value) override {
    Do([&](auto& c) { c.SetEnabled(Value); });
  }
  bool Enabled() const override {
    return Get([](auto& c) { return c.Enabled(); }, false);
  }
  void SetReadOnly(bool Value) override {
    Do([&](auto& c) { c.SetReadOnly(Value); });
  }
  void SetFocus() override {
    Do([](auto& c) { c.SetFocus(); });
  }
  bool Focused() const override {
    return Get([](auto& c) { return c.Focused(); }, false);
  }
  String Name() const override {
    return Get([](auto& c) { return c.Name(); }, String());
  }
  void SetFont(StringView Family, float SizePx, bool Bold, bool Italic) override {
    Do([&](auto& c) { c.SetFont(Family, SizePx, Bold, Italic); });
  }
  bool HasFont() const override {
    return Get([](auto& c) { return c.HasFont(); }, false);
  }
  int32_t FontPoints() const override {
    return Get([](auto& c) { return c.FontPoints(); }, 0);
  }
  void SetFontPoints(int32_t Value) override {
    Do([&](auto& c) { c.SetFontPoints(Value); });
  }
  String GetValue() const override {
    return Get([](auto& c) { return c.GetValue(); }, String());
  }
  void SetValue(StringView Value) override {
    Do([&](auto& c) { c.SetValue(Value); });
  }
  std::vector<String> PropertyNames() const override {
    return Get([](auto& c) { return c.PropertyNames(); }, std::vector<String>());
  }
  bool SetProperty(StringView Name, StringView Value) override {
    return Get([&](auto& c) { return c.SetProperty(Name, Value); }, false);
  }
  String Property(StringView Name) const override {
    return Get([&](auto& c) { return c.Property(Name); }, String());
  }

 private:
  template <class F>
  void Do(F&& Fn) const {
    if (const std::shared_ptr<IHtHostedControl> c = FControl.lock()) Fn(*c);
  }
  template <class F, class T>
  T Get(F&& Fn, T Default) const {
    if (const std::shared_ptr<IHtHostedControl> c = FControl.lock()) return Fn(*c);
    return Default;
  }
  std::weak_ptr<IHtHostedControl> FControl;
};

// A scroll bar of an overflow element or of the document host: a child of the
// host window, hidden until shown, never a tab stop.
class IHtScrollBar {
 public:
  virtual ~IHtScrollBar() = default;
  // Range in the engine's terms (the value runs from 0 to Max - ViewportSize);
  // the binding maps it to its model.
  virtual void SetRange(float ViewportSize, float Max) = 0;
  // Range in the page-size model (wxWidgets), whole pixels: the page shown,
  // the step of a page up or down, and the extent; the value runs from 0 to
  // Max - PageSize. A binding that has no large change maps it to SetRange.
  virtual void SetPageRange(int32_t PageSize, int32_t LargeChange, int32_t Max) {
    (void)LargeChange;
    SetRange(float(PageSize), float(Max));
  }
  // The part in view (the page size in the page-size model) and the extent.
  virtual float ViewportSize() const = 0;
  virtual float Max() const = 0;
  // The value.
  virtual float Position() const = 0;
  virtual void SetPosition(float Value) = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual bool Visible() const = 0;
  // Bounds in the host window, device pixels.
  virtual void SetBounds(const TRect& R) = 0;
  virtual TRect Bounds() const = 0;
  // Width of a vertical bar (height of a horizontal one) in pixels.
  virtual float Thickness() const = 0;
  // Called when the value changed. The engine clears it around the values it
  // sets itself, so that only the user's moves reach it. The call may free the
  // bar (a "scroll" handler may remove its element): call a copy, and touch
  // nothing of the bar afterwards.
  std::function<void()> OnChange;
};

// Cursor kinds the engine asks for (CSS cursor values and sizing handles).
enum class THtCursor : uint8_t {
  hcDefault,
  hcPointer,
  hcText,
  hcMove,
  hcWait,
  hcHelp,
  hcCrosshair,
  hcNotAllowed,
  hcSizeWE,
  hcSizeNS,
  hcSizeNWSE,
  hcSizeNESW,
  // The split cursors shown over an element's resize edge (right, bottom).
  hcHSplit,
  hcVSplit
};

// Whether Kind names one of the form widget kinds of CreateControl (ignoring
// case), as opposed to a class the host allows by name.
bool IsFormControlKind(StringView Kind);

class IHtBinding {
 public:
  virtual ~IHtBinding() = default;

  virtual String Name() const = 0;
  virtual const THtBindingTraits& Traits() const = 0;

  // --- hosted controls. Host is the framework window showing the document
  // (nullptr: none). Kind is a widget kind ("edit", "transparentedit",
  // "number", "date", "time", "combobox", "listbox", "memo") or a class the
  // host allows by name; the new
  // widget is a hidden child of Host, freed with the returned object. nullptr
  // when the binding or the host has no such control.
  virtual std::unique_ptr<IHtHostedControl> CreateControl(void* Host, StringView Kind) = 0;
  // The host's child widget named Name (ignoring case; children first, then
  // their children), re-parented to Host but not owned: the returned object
  // leaves the widget alive. nullptr when there is none.
  virtual std::unique_ptr<IHtHostedControl> FindControl(void* Host, StringView Name) {
    (void)Host, (void)Name;
    return nullptr;
  }
  virtual std::unique_ptr<IHtScrollBar> CreateScrollBar(void* Host, bool Vertical) = 0;

  // --- cursor of the host window.
  virtual void SetCursor(void* Host, THtCursor Cursor) = 0;

  // --- bitmap files; nullptr / false on failure.
  virtual std::unique_ptr<THtBitmap> LoadBitmapFile(const THtCanvasClass& CanvasClass,
                                                    StringView FileName) = 0;
  virtual bool SaveBitmapFile(THtBitmap& Bitmap, StringView FileName) = 0;

  // --- colours (ARGB).
  // A CSS system colour by name ("ButtonFace", "Highlight", ...); Found false when
  // the name is not one.
  virtual uint32_t SystemColor(StringView Name, bool& Found) const = 0;
  // The selection colour of text, fully selected cells and the designer's
  // handles; wxWidgets-role bindings answer StyledColorToAlpha($FF00000D).
  virtual uint32_t HighlightColor() const = 0;
  virtual uint32_t HighlightTextColor() const = 0;
  // The classic colour (0x00BBGGRR) of a system-colour index (COLOR_WINDOW = 5,
  // COLOR_HIGHLIGHT = 13, ...), from the framework's desktop settings.
  virtual uint32_t SysColor(int32_t Index) const = 0;
  // The active framework style's own classic colour for the classic colour C
  // (a system colour included); kNoStyleColor while the system style is active.
  virtual uint32_t StyleColor(TColor C) const = 0;

  // --- host state.
  virtual bool HostClosing(void* Host) const = 0;
  virtual bool HostInDesignMode(void* Host) const = 0;
  // Asks the host window to paint itself again soon (from its own paint
  // handler); false when the binding cannot, and the document then paints into
  // its current scene at once. A framework's paint canvas lives only as long as
  // the host's paint, so a binding of a framework answers this for its hosts.
  virtual bool InvalidateHost(void* Host) {
    (void)Host;
    return false;
  }

  // --- threads: runs Fn on the framework's thread, soon; callable from any thread.
  virtual void PostToMainThread(std::function<void()> Fn) = 0;

  // --- the class-level image-file answers of the configuration's documents;
  // empty for a blank name and on any failure, never raising. By default as
  // the traits say (BmpFilesAs24Bit), framework-free.
  virtual TBytes ImageFiletoBytes(StringView FileName);
  virtual String ImageFiletoString(StringView FileName);
};

// What IHtBinding::StyleColor answers while the system style is active.
inline constexpr uint32_t kNoStyleColor = 0x1FFFFFFFu;
// The classic system colour of the selection highlight (COLOR_HIGHLIGHT).
inline constexpr TColor kClHighlight = TColor(0xFF00000Du);

// Any classic colour C as an opaque colour: a system colour (negative) is
// resolved through Binding's SysColor; when the active style has a colour of
// its own for C (StyleColor is not kNoStyleColor), that one is taken instead.
TAlphaColor StyledColorToAlpha(const IHtBinding& Binding, TColor C);

// A property a host class lets markup set.
enum class THtControlPropertyKind : uint8_t { pkInteger, pkEnumeration, pkFloat, pkInt64, pkText };

struct THtControlProperty {
  String Name;
  THtControlPropertyKind Kind = THtControlPropertyKind::pkText;
  // The members of an enumeration, by their identifiers ("alNone", "alClient").
  std::vector<String> Members;
};

// A class the host registers by name: the "control" element makes instances
// of it, and markup sets the listed properties.
struct THtControlClass {
  String Name;
  std::vector<THtControlProperty> Properties;
};

// The binding of tests and tools: no framework at all.
class THtHeadlessBinding : public IHtBinding {
 public:
  THtHeadlessBinding() = default;
  explicit THtHeadlessBinding(const THtBindingTraits& ATraits) : FTraits(ATraits) {}

  String Name() const override { return u"headless"; }
  const THtBindingTraits& Traits() const override { return FTraits; }
  // With RecordControls and a host: a recording control (THtRecordingControl)
  // of a form widget kind, or of a class registered in Classes; else none.
  std::unique_ptr<IHtHostedControl> CreateControl(void* Host, StringView Kind) override;
  // With RecordControls: the control named Name (names without case) in
  // Owner's tree, depth first, children in order when the traits find
  // controls through the host's owner, else level by level; re-parented into
  // Host and held through a weak handle (THtWeakHostedControl), so that a
  // control its owner frees is never touched.
  std::unique_ptr<IHtHostedControl> FindControl(void* Host, StringView Name) override;
  // Given a host: a recording bar (THtRecordingScrollBar) ScrollBarThickness
  // pixels thick; none without one.
  std::unique_ptr<IHtScrollBar> CreateScrollBar(void* Host, bool Vertical) override;
  // Keeps the host's cursor and counts the calls.
  void SetCursor(void*, THtCursor Cursor) override {
    LastCursor = Cursor;
    ++CursorCalls;
  }
  std::unique_ptr<THtBitmap> LoadBitmapFile(const THtCanvasClass&, StringView) override;
  bool SaveBitmapFile(THtBitmap&, StringView) override { return false; }
  uint32_t SystemColor(StringView Name, bool& Found) const override;
  // StyledColorToAlpha($FF00000D): index 13 of SysColor unless a style answers.
  uint32_t HighlightColor() const override;
  uint32_t HighlightTextColor() const override { return 0xFFFFFFFFu; }
  // Index 13 (COLOR_HIGHLIGHT) is kHeadlessHighlight, every other index the
  // standard desktop's default; never the process-wide provider.
  uint32_t SysColor(int32_t Index) const override;
  // StyleColors' answer; kNoStyleColor without one (the system style).
  uint32_t StyleColor(TColor C) const override;
  bool HostClosing(void*) const override { return false; }
  bool HostInDesignMode(void*) const override { return false; }
  // Queued until Pump.
  void PostToMainThread(std::function<void()> Fn) override;

  // Runs what was posted so far (also what those calls post); the number run.
  int32_t Pump();
  int32_t Pending() const;

  // The host's current cursor, and the SetCursor calls so far.
  THtCursor LastCursor = THtCursor::hcDefault;
  int32_t CursorCalls = 0;
  // The active style of tests: the style's classic colour for a classic colour,
  // or kNoStyleColor. Empty: the system style.
  std::function<uint32_t(TColor C)> StyleColors;

  // Whether CreateControl and FindControl answer (tests and tools that look
  // at hosted controls switch it on; by default the binding makes none).
  bool RecordControls = false;
  // The host window's owner (a form) with its named children, for FindControl.
  std::shared_ptr<THtRecordingControl> Owner;
  // The classes the host registered by name.
  std::vector<THtControlClass> Classes;
  // The recording controls made and alive, in the order they were made.
  std::vector<THtRecordingControl*> Made;

  // The highlight colour of the headless desktop (ARGB).
  static constexpr uint32_t kHeadlessHighlight = 0xFF3399FFu;

  // The thickness of the bars made from now on (the wxWidgets binding answers
  // the system's wxSYS_VSCROLL_X; the same in both roles here).
  float ScrollBarThickness = 17;

 private:
  THtBindingTraits FTraits;
  mutable std::mutex FLock;
  std::vector<std::function<void()>> FQueue;
};

// A scroll bar of the headless binding: it keeps what it is told and logs every
// call, one line each ("range VIEWPORT MAX", "page PAGESIZE LARGECHANGE MAX",
// "position VALUE", "visible 0|1", "bounds LEFT TOP RIGHT BOTTOM"), so that tests
// and tools see what the engine asked of a framework bar. Like a framework bar
// its value stays in range, and a change of the value calls OnChange.
class THtRecordingScrollBar : public IHtScrollBar {
 public:
  THtRecordingScrollBar(void* AHost, bool AVertical, float AThickness)
      : Host(AHost), Vertical(AVertical), FThickness(AThickness) {}

  void SetRange(float AViewportSize, float AMax) override;
  void SetPageRange(int32_t APageSize, int32_t ALargeChange, int32_t AMax) override;
  float ViewportSize() const override { return FViewportSize; }
  float Max() const override { return FMax; }
  float Position() const override { return FPosition; }
  void SetPosition(float Value) override;
  void SetVisible(bool Value) override;
  bool Visible() const override { return FVisible; }
  void SetBounds(const TRect& R) override;
  TRect Bounds() const override { return FBounds; }
  float Thickness() const override { return FThickness; }

  // The user drags the bar to Position (kept in range): a change of the value
  // reaches the engine through OnChange, as a framework bar's would.
  void UserMove(float Position);
  // The large change of the last SetPageRange (0 before one).
  int32_t LargeChange() const { return FLargeChange; }

  void* const Host;
  const bool Vertical;
  std::vector<std::string> Log;

 private:
  // Keeps the value in range; a change calls OnChange.
  void Clamp(float Value);
  float FThickness;
  float FViewportSize = 0, FMax = 0, FPosition = 0;
  int32_t FLargeChange = 0;
  bool FVisible = false;
  TRect FBounds{};
};

// The answers of the wxWidgets role, for configurations and tests that stand in
// for it.
THtBindingTraits WxBindingTraits();

}  // namespace ht
