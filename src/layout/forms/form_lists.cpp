// The "select" element (a hosted combo box or list box) and the "textarea"
// element (a hosted memo).
#include <algorithm>
#include <cmath>

#include "core/html/html_encode.h"
#include "css/element_style.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/style_objects.h"
#include "layout/flow/flow.h"
#include "layout/forms/form_elements.h"
#include "layout/forms/form_util.h"
#include "layout/paint/paint_util.h"

namespace ht {

// Keeps two form elements in step with widgets that the document's binding creates, and draws
// their text on the canvas when the document is paged or no widget exists. A select reads its
// option descendants into parallel lists of values, texts and item markup, and the code that
// fills, reads and draws the widget works by index into them. Layout creates the widget hidden;
// UpdateControlPositions later places and shows it. MeasureOptions has to run before
// CreateControl, which takes its width from the result. User changes come back through OnChange,
// which raises the "change" event and, for a select, writes the choice back into the markup.
HT_NODE_CLASS_IMPL(TSelectElement, TBaseInputElement)
HT_NODE_CLASS_IMPL(TTextAreaElement, TBaseInputElement)

namespace {

bool IsOption(const TElement* E) {
  return E && !E->IsText() && SameTextAscii(E->Tag(), u"option");
}

// The options of a select in document order: its descendants tagged "option"
// (in groups, or left open so that the next one nests), not those of a select
// inside it.
template <class F>
void ForEachOption(const TElement* Select, F&& Proc) {
  // An explicit stack replaces recursion, so a long run of options nested in one another doesn't
  // deepen the call stack. Children are pushed last to first, which makes them pop in document
  // order. The stack holds bare pointers: Proc may change attributes but must not remove or delete
  // elements.
  std::vector<const TElement*> stack;
  for (int32_t i = Select->Count() - 1; i >= 0; --i) stack.push_back(Select->Element(i));
  while (!stack.empty()) {
    const TElement* e = stack.back();
    stack.pop_back();
    // Skipping a nested select here also skips everything inside it, because its children are
    // never pushed.
    if (!e || e->IsText() || SameTextAscii(e->Tag(), u"select")) continue;
    if (IsOption(e)) Proc(const_cast<TElement*>(e));
    for (int32_t i = e->Count() - 1; i >= 0; --i) stack.push_back(e->Element(i));
  }
}

// The text an option shows: the text inside it (not that of options nested in
// it), white space collapsed.
String OptionText(const TElement* E) {
  String raw;
  // The walk starts at the option itself, which is why the test for nested options below has to
  // exempt E.
  std::vector<const TElement*> stack{E};
  while (!stack.empty()) {
    const TElement* e = stack.back();
    stack.pop_back();
    if (!e) continue;
    if (e->IsText()) {
      raw += e->Content().View();
      continue;
    }
    // With option B nested in option A, the text of A stops short of B, and B gives its own text
    // when it is visited itself.
    if (e != E && (IsOption(e) || SameTextAscii(e->Tag(), u"select"))) continue;
    for (int32_t i = e->Count() - 1; i >= 0; --i) stack.push_back(e->Element(i));
  }
  String r;
  r.reserve(raw.size());
  // A pending space, written only when another visible character follows. Leading and trailing
  // white space therefore vanish: "  a \n b " becomes "a b".
  bool space = false;
  for (char16_t ch : raw) {
    if (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n') {
      space = !r.empty();
      continue;
    }
    if (space) r += u' ';
    space = false;
    r += ch;
  }
  return r;
}

// The most options a select lists.
constexpr size_t kMaxOptions = 100000;

// The largest whole-number attribute value of "size" kept for a list box.
constexpr int32_t kMaxListRows = 1000;

// Text that is no whole number gives Default. The range is not checked here, so callers clamp the
// result themselves.
int32_t IntAttr(const TElement* E, StringView Name, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(Trim(E->GetAttribute(Name)), v) ? v : Default;
}

// Paged, a box without a border of its own gets a thin gray one unless the
// markup says border="0"; true when it was added.
bool AddPrintBorder(TElement* E) {
  const THtDocument* d = E->Document();
  const TBaseElementStyle* s = E->BaseStyle();
  if (!d || !d->Paged || !s || E->GetAttribute(u"border") == u"0" || s->BorderPresent())
    return false;
  // The border is added as CSS, so it shows only once the style is calculated again; the caller
  // does that when this returns true.
  E->AddCSS(u"border: solid gray 1px", false, 0);
  return true;
}

// The result is above zero in every case, 1 standing in for a missing document or an unusable
// factor, so callers can divide by it.
float ScaleOf(const TElement* E) {
  const THtDocument* d = E->Document();
  const float s = d ? d->Surface().ScaleFactor() : 1.0f;
  return s > 0 ? s : 1.0f;
}

// Draws Text in the element's text colour into R.
void DrawValueText(TElement* E, StringView Text, const TRectF& R) {
  THtDocument* d = E->Document();
  auto* s = dynamic_cast<TElementStyle*>(E->BaseStyle());
  THtFont* font = s ? s->GetFont() : nullptr;
  if (!d || !font || Text.empty()) return;
  THtTextStyle ts;
  // The text is drawn straight onto the surface, so the element's opacity has to be worked into
  // the colour.
  ts.Color = TElementStyle::ApplyOpacity(s->TextColor(), s->CalculatedOpacity);
  ts.RTL = E->RTL();
  d->Surface().DrawString(Text, R, font, ts, 1, int32_t(Text.size()));
}

}  // namespace

// =================================================================================
// select

TSelectElement::~TSelectElement() = default;

// Runs again after SetInnerHTML, so it starts by emptying the lists. One entry goes into each list
// per option, and the lists must stay equally long because an index into one is used for the
// others.
void TSelectElement::AfterParse() {
  TBaseInputElement::AfterParse();
  SelectedIndex = -1;
  OptionValues.clear();
  OptionTexts.clear();
  // The presence of "size" decides, not its value: size="1" still makes a list box.
  IsComboBox = !HasAttribute(u"size");
  ItemHtml.clear();
  ForEachOption(this, [this](TElement* c) {
    // This leaves only the callback. The walk goes on, but further options enter none of the
    // lists, which keeps them aligned.
    if (OptionValues.size() >= kMaxOptions) return;
    OptionValues.push_back(c->GetAttribute(u"value"));
    OptionTexts.push_back(OptionText(c));
    // An option's text is text: the owner-drawn list shows it as it reads.
    ItemHtml.push_back(HTMLEncode(OptionTexts.back()));
    // The last option marked "selected" wins: with the first and third marked, SelectedIndex ends
    // as 2.
    if (c->HasAttribute(u"selected")) SelectedIndex = int32_t(OptionValues.size()) - 1;
  });
}

// The children are replaced first, then the lists are rebuilt from them, and only then is an
// existing widget measured, widened and filled. Without a widget, CreateControl does the filling
// later.
void TSelectElement::SetInnerHTML(String Value) {
  TBaseInputElement::SetInnerHTML(std::move(Value));
  AfterParse();
  if (FControl) {
    MeasureOptions();
    UpdateControlWidth();
    FillControlItems();
  }
}

void TSelectElement::AddString(StringView AName, StringView AKey) {
  OptionTexts.emplace_back(AName);
  // The list's value falls back to the text; the option says what it was given.
  OptionValues.emplace_back(AKey.empty() ? AName : AKey);
  // A text added by the program is markup of its own.
  ItemHtml.emplace_back(AName);
  if (FControl) FControl->SetItems(OptionTexts);
  THtDocument* d = Document();
  // Without a document the entry lives in the lists alone and no option element is made for it.
  if (!d) return;
  std::unique_ptr<TElement> option = d->CreateElement(u"option");
  option->SetAttr(u"value", AKey);
  option->SetInnerText(AName);
  // Ownership of the new option passes to this element's children.
  AppendChild(option.release());
}

// Works by making the last item the current one, so it moves the selection too. A combo box, an
// empty list or a select without a widget is left alone.
void TSelectElement::ScrolltoBottom() {
  if (IsComboBox || !FControl || OptionTexts.empty()) return;
  FControl->SetItemIndex(int32_t(OptionTexts.size()) - 1);
}

bool TSelectElement::CalcStyle(TCSSStyleSheet& Styles) {
  bool changed = TBaseInputElement::CalcStyle(Styles);
  // The added border is only a rule until the style is calculated a second time, and that pass
  // counts as a change. The options are measured after it, with the font of the final style.
  if (AddPrintBorder(this)) {
    TBaseInputElement::CalcStyle(Styles);
    changed = true;
  }
  MeasureOptions();
  return changed;
}

// Finds the widest option text in the element's font. Without a document or a font the width is 0.
void TSelectElement::MeasureOptions() {
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  THtFont* font = s ? s->GetFont() : nullptr;
  float w = 0;
  if (d && font)
    for (const String& t : OptionTexts)
      if (!t.empty())
        w = std::max(w, d->CanvasClass()->MeasureString(t, font, THtTextStyle{}, 1, 1, -1));
  // Rounded up so that the widest text isn't cut by a fraction: 57.2 gives 58. The cap keeps the
  // conversion to an integer in range, and a width that isn't finite counts as 0.
  NaturalWidth = std::isfinite(w) ? int32_t(std::min(std::ceil(w), 1e6f)) : 0;
}

float TSelectElement::LimitedWidth() const {
  const THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  const float scale = ScaleOf(this);
  float w = d ? float(d->Surface().Scale(float(NaturalWidth + 24))) : float(NaturalWidth + 24);
  // A drop-down is at least as wide as its widget needs to show its choice
  // (the framework's arrow and frame may take more than the 24 pixels).
  if (FControl && IsComboBox) w = std::max(w, FControl->NaturalSize().X);
  if (s) {
    const TMeasure mw = s->MaxWidth();
    const TElement* parent = Parent();
    if (!mw.GetAuto() &&
        (!mw.Relative() || (parent && parent->SizeFlags.contains(TCSSSizeFlag::sfFixedWidth))))
      w = std::min(w, float(RoundPx(mw.ToPixels())) * scale);
  }
  // A fixed inner width replaces the result outright, even where max-width or the widget's minimum
  // says otherwise.
  if (SizeFlags.contains(TCSSSizeFlag::sfFixedWidth)) w = float(RoundPx(InnerWidth)) * scale;
  return std::max(0.0f, w);
}

void TSelectElement::UpdateControlWidth() {
  const TBaseElementStyle* s = BaseStyle();
  // A width given by the style is not touched; only an automatic one follows the options.
  if (!FControl || (s && !s->Width().GetAuto())) return;
  const float w = LimitedWidth();
  TRectF b = FControl->Bounds();
  if (b.Width() != w) {
    b.Right = b.Left + w;
    FControl->SetBounds(b);
  }
}

// The items go in before any selection is set, since the selection is given as indexes into them.
void TSelectElement::FillControlItems() {
  if (!FControl) return;
  FControl->SetItems(OptionTexts);
  if (!IsComboBox) {
    // A "size" that is negative or no number asks for no rows. At size 5, font size 16 and scale
    // 1, the list wants 5 * (16 + 4) = 100 pixels. The box only ever grows to that height, so a
    // taller one stays.
    const int32_t rows = std::clamp(IntAttr(this, u"size", 0), 0, kMaxListRows);
    const float want = float(rows) * (FormFontSize(this) + 4) * ScaleOf(this);
    TRectF b = FControl->Bounds();
    if (b.Height() < want) {
      b.Bottom = b.Top + want;
      FControl->SetBounds(b);
    }
  }
  if (SelectedIndex != -1) FControl->SetItemIndex(SelectedIndex);
  if (!IsComboBox && HasAttribute(u"multiple")) {
    // Counts options in the same walk order that AfterParse used to fill the lists, so i matches
    // the widget's item index.
    int32_t i = 0;
    ForEachOption(
        this, [&](TElement* c) { FControl->SetItemSelected(i++, c->HasAttribute(u"selected")); });
  }
}

// Called on each CalcBoxes. The first call that finds a host builds the widget; later calls
// refresh its font points and the content height but leave its items and selection alone.
void TSelectElement::CreateControl() {
  IsComboBox = !HasAttribute(u"size");
  const TBaseElementStyle* s = BaseStyle();
  ContentWidth =
      s && !s->Width().GetAuto() ? float(RoundPx(s->Width().ToPixels())) : float(NaturalWidth);
  THtDocument* d = Document();
  if (!FControl) {
    void* host = FormWidgetHost(d);
    // Without a host there is no widget, and HasIntrinsicSize and DrawInnerElements work from the
    // style and the lists instead.
    if (!host) return;
    std::unique_ptr<IHtHostedControl> c =
        d->Config().Binding().CreateControl(host, IsComboBox ? u"combobox" : u"listbox");
    if (!c) return;
    // Stays hidden until UpdateControlPositions has given it its place.
    c->SetVisible(false);
    if (!IsComboBox) {
      c->SetMultiSelect(HasAttribute(u"multiple"));
      // Each item is a small document of its own, measured and drawn by the
      // engine.
      c->SetOwnerDraw(true);
      c->OnMeasureItem = [this](int32_t Index) { return MeasureItem(Index); };
      c->OnDrawItem = [this](int32_t Index, THtCanvas& Canvas, const TRectF& R, bool Selected) {
        DrawItem(Index, Canvas, R, Selected);
      };
    }
    c->OnChange = [this] { SelectChanged(); };
    SyncWidgetFont(this, *c);
    c->SetScale(d->Surface().ScaleFactor());
    SyncWidgetPoints(this, *c);
    TRectF b = WidgetBoundsOver(this, float(d->Surface().Scale(FormFontSize(this) + 4)));
    // FControl is still empty here, so LimitedWidth can't yet take the combo box's own minimum
    // into account; the width is worked out again below once the items are in.
    b.Right = b.Left + LimitedWidth();
    c->SetBounds(b);
    // FillControlItems works through FControl, so ownership has to move before it is called.
    FControl = std::move(c);
    FillControlItems();
    if (IsComboBox) {
      // With its items the drop-down knows the size it needs: it is not made
      // smaller (a height of the style's stays).
      b = FControl->Bounds();
      b.Right = b.Left + LimitedWidth();
      if (!s || s->Height().GetAuto())
        b.Bottom = std::max(b.Bottom, b.Top + FControl->NaturalSize().Y);
      FControl->SetBounds(b);
    }
    // The program's hook runs after the items, selection and bounds are set, so it sees a finished
    // widget.
    if (d->AfterControlCreated) d->AfterControlCreated(this, FControl.get());
  } else {
    SyncWidgetPoints(this, *FControl);
  }
  // The same sum that HasIntrinsicSize gives as the height; the two must stay alike.
  ContentHeight = float(RoundPx(double(WidgetHeightInDocument(this, *FControl)) + 2));
}

// Builds a new document for one item at each call and hands it to the caller. An index outside the
// list gives null, which both callers accept.
std::unique_ptr<THtDocument> TSelectElement::ItemDocument(int32_t Index, float Width) const {
  const THtDocument* d = Document();
  if (!d || Index < 0 || size_t(Index) >= ItemHtml.size()) return nullptr;
  // The select's configuration and canvas class: a configuration may have no
  // default canvas class of its own.
  auto doc = std::make_unique<THtDocument>(d->CanvasClass(), false, &d->Config());
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  if (s) doc->DefaultFontName = s->FontFamily();
  // The scale goes into the font size itself: 13 at scale 1.25 is 16.25, rounded to 16.
  doc->DefaultFontSize = std::fabs(float(RoundPx(double(FormFontSize(this)) * ScaleOf(this))));
  doc->Parse(ItemHtml[size_t(Index)]);
  // Room for the list's scroll bar.
  doc->CalcSize(std::max(1, RoundPx(double(Width)) - 16), 1);
  return doc;
}

int32_t TSelectElement::MeasureItem(int32_t Index) {
  const float width = FControl ? FControl->Bounds().Width() : 0;
  // This runs inside a callback of the widget, so a standard exception is caught here and the item
  // measures 0.
  try {
    const std::unique_ptr<THtDocument> doc = ItemDocument(Index, width);
    if (!doc) return 0;
    // Adds 6 pixels of space, scaled: a document 18 high at scale 1.5 makes a row of 18 + 9 = 27.
    return int32_t(doc->DocumentHeight) + RoundPx(double(ScaleOf(this)) * 6);
  } catch (const std::exception&) {
    return 0;
  }
}

void TSelectElement::DrawItem(int32_t Index, THtCanvas& Canvas, const TRectF& R, bool Selected) {
  const THtDocument* d = Document();
  if (!d) return;
  try {
    std::unique_ptr<THtDocument> doc = ItemDocument(Index, R.Width());
    if (!doc) return;
    const IHtBinding& b = d->Config().Binding();
    if (Selected) {
      // The binding's highlight colours, and no others.
      doc->DefaultBackgroundColor = b.HighlightColor();
      doc->DefaultTextColor = b.HighlightTextColor();
      doc->DefaultColorOnly = true;
    } else {
      doc->DefaultBackgroundColor = StyledColorToAlpha(b, TColor(0xFF000005u));  // window
      doc->DefaultTextColor = StyledColorToAlpha(b, TColor(0xFF000008u));        // window text
    }
    const TRect vp{RoundPx(R.Left), RoundPx(R.Top), RoundPx(R.Right), RoundPx(R.Bottom)};
    if (vp.Width() <= 0 || vp.Height() <= 0) return;
    // ItemDocument used a nominal height of 1; the item is laid out again for the row it is really
    // drawn in, after its colours are set.
    doc->CalcSize(vp.Width() - 16 > 0 ? vp.Width() - 16 : 1, vp.Height());
    THtCanvasScene scene;
    scene.ViewPort = vp;
    scene.ClipRect = vp;
    scene.Scale = Canvas.ScaleFactor() > 0 ? Canvas.ScaleFactor() : 1.0f;
    Canvas.SaveState();
    // Keeps an item larger than its row from painting over its neighbours.
    Canvas.IntersectClip(TRectF{R.Left, R.Top, R.Right, R.Bottom});
    doc->RawPaint(Canvas, scene);
    Canvas.RestoreState();
  } catch (const std::exception&) {
    // The item stays undrawn.
  }
}

// Widget sizes are in scaled pixels, so they are divided by the scale to give document units.
// There is always a size and never a ratio.
bool TSelectElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = false;
  const TBaseElementStyle* s = BaseStyle();
  const float scale = ScaleOf(this);
  if (!FControl) {
    // Printed and without a host: as wide as the widget would be, one line high.
    W = float(RoundPx(double(LimitedWidth()) / scale));
    H = FormFontSize(this) + 4;
    return true;
  }
  const bool sized = (s && !s->Width().GetAuto()) || SizeFlags.contains(TCSSSizeFlag::sfFixedWidth);
  // A width set by the style or by layout is read from the widget. An automatic one is worked out
  // afresh, so new options count even before the widget is resized.
  W = float(RoundPx(double(sized ? FControl->Bounds().Width() : LimitedWidth()) / scale));
  H = float(RoundPx(double(WidgetHeightInDocument(this, *FControl)) + 2));
  return true;
}

void TSelectElement::CalcBoxes(TFlow* Flow) {
  // An element being destroyed must not create a new widget.
  if (Flags.contains(TElementFlag::efDestroying)) return;
  // Comes before the base class, so that the boxes are calculated with the widget and its content
  // height in place.
  CreateControl();
  TBaseInputElement::CalcBoxes(Flow);
  if (FControl) MarkHasWidget(this);
  PlaceBaseline();
}

bool TSelectElement::CalcLayout() {
  const bool r = TBaseInputElement::CalcLayout();
  // Layout can change the run's height, so the baseline is set again from the final numbers.
  PlaceBaseline();
  return r;
}

// For a run 34 high with margins of 5 above and below, the ascent is 5 + (34 - 10 - 4) * 0.7 + 2 =
// 21.
void TSelectElement::PlaceBaseline() {
  // The run spans the margin box: the ascent runs from the top margin edge.
  if (THtLineBlock* run = FirstRun())
    run->Ascent = MarginTop + (run->LogicalHeight - MarginTop - MarginBottom - 4) * 0.7f + 2;
}

void TSelectElement::DrawInnerElements(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  // A widget shows the choice itself.
  if (!d || (FControl && !d->Paged)) return;
  const TRectF inner = OffsetRectF(InnerRect(), DI.CX, DI.CY);
  DrawValueText(this, DisplayValue(), OffsetRectF(inner, 1, 1));
  const TBaseElementStyle* s = BaseStyle();
  // The arrow is for a combo box on screen that has no widget; paper shows only the text, and a
  // box under 16 wide has no room for it.
  if (d->Paged || !IsComboBox || !s || inner.Width() < 16) return;
  // On screen a drop-down list shows its arrow at the right end.
  const float cx = inner.Right - 9, cy = (inner.Top + inner.Bottom) / 2;
  THtPen* pen =
      d->Surface().GetPen(TElementStyle::ApplyOpacity(s->TextColor(), s->CalculatedOpacity), 1.5f);
  // Two strokes form a "v" 8 wide and 4 high, its right tip 5 short of the inner edge.
  d->Surface().DrawLine(pen, cx - 4, cy - 2, cx, cy + 2);
  d->Surface().DrawLine(pen, cx, cy + 2, cx + 4, cy - 2);
}

void TSelectElement::UpdateControlPositions(bool Shown) {
  if (!FControl) return;
  THtDocument* d = Document();
  // A paged document draws the value itself, so the widget is hidden there as well as when the
  // element isn't shown.
  if (!Shown || !d || d->Paged) {
    UpdateHostedControls();
    return;
  }
  // Without line blocks there is no position to take, and the widget stays as it is.
  if (LineBlocks.Count() == 0) return;
  const float scale = d->Surface().ScaleFactor();
  FControl->SetScale(scale);
  SyncWidgetPoints(this, *FControl);
  // A list's unmeasured items are as high as its font: the absolute height of
  // the points it has.
  if (const int32_t points = WidgetFontPoints(this); points > 0 && !IsComboBox)
    FControl->SetItemHeight(RoundPx(double(points) * 96.0 / 72.0));
  if (d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
    // In viewport device pixels: the content box's top left through the
    // element's frame.
    const TRectF inner = InnerRect();
    const TPoint p = ClientToDestCanvas(TPoint{RoundPx(inner.Left), RoundPx(inner.Top)});
    const float w = std::max(0.0f, float(RoundPx(double(InnerWidth) * scale)));
    PlaceWidget(*FControl, TRectF{float(p.X), float(p.Y), float(p.X) + w,
                                  float(p.Y) + WidgetHeightOver(this, *FControl)});
  } else {
    PlaceWidget(*FControl, WidgetBoundsOver(this, WidgetHeightOver(this, *FControl)));
  }
  const bool v = Visible();
  // Visibility changes after the widget is placed, so it doesn't appear at its old position first.
  if (v != FControl->Visible()) FControl->SetVisible(v);
}

void TSelectElement::UpdateHostedControls() {
  if (FControl && FControl->Visible()) FControl->SetVisible(false);
  TElement::UpdateHostedControls();
}

void TSelectElement::Focus() {
  if (FControl) FControl->SetFocus();
}

// True only when a widget exists, so a caller that gets true can use FControl without testing it.
bool TSelectElement::MultiSelect() const {
  return FControl && !IsComboBox && HasAttribute(u"multiple");
}

// The widget holds the live selection, so without one the value is empty. In a multiple list with
// "a" and "c" selected the result is "a,c".
String TSelectElement::Value() const {
  if (!FControl) return String();
  const int32_t n = int32_t(OptionValues.size());
  if (MultiSelect()) {
    String r;
    bool first = true;
    for (int32_t i = 0; i < n; ++i)
      if (FControl->ItemSelected(i)) {
        if (!first) r += u',';
        r += OptionValues[size_t(i)];
        first = false;
      }
    return r;
  }
  const int32_t i = FControl->ItemIndex();
  // The widget's index can be -1 when nothing is selected.
  if (i < 0 || i >= n) return String();
  return OptionValues[size_t(i)].empty() ? OptionTexts[size_t(i)] : OptionValues[size_t(i)];
}

void TSelectElement::SetValue(StringView AValue) {
  // The first of several options with the same value wins, and no match gives -1. The index is
  // kept even without a widget, and FillControlItems applies it once there is one.
  const auto it = std::find(OptionValues.begin(), OptionValues.end(), AValue);
  SelectedIndex = it == OptionValues.end() ? -1 : int32_t(it - OptionValues.begin());
  if (!FControl) return;
  if (MultiSelect()) {
    // The values joined by "," as Value gives them.
    std::vector<String> parts;
    String part;
    for (char16_t ch : AValue) {
      if (ch == u',') {
        parts.push_back(part);
        part.clear();
      } else {
        part += ch;
      }
    }
    // Adds what follows the last comma. A value without commas becomes a single part.
    parts.push_back(part);
    for (size_t i = 0; i < OptionValues.size(); ++i) {
      const bool on = std::find(parts.begin(), parts.end(), OptionValues[i]) != parts.end();
      FControl->SetItemSelected(int32_t(i), on);
      // "a,c" as a whole usually matches no option, so SelectedIndex takes the first option that
      // one of the parts selects.
      if (on && SelectedIndex < 0) SelectedIndex = int32_t(i);
    }
    return;
  }
  FControl->SetItemIndex(SelectedIndex);
}

// Reads SelectedIndex and not the widget, so it also works for printing and without a host.
String TSelectElement::DisplayValue() const {
  if (SelectedIndex < 0 || size_t(SelectedIndex) >= OptionTexts.size()) return String();
  return OptionTexts[size_t(SelectedIndex)];
}

// The enabled state is kept by the widget alone: without one, this answers false and SetDisabled
// does nothing.
bool TSelectElement::Disabled() const {
  return FControl && !FControl->Enabled();
}

void TSelectElement::SetDisabled(bool AValue) {
  if (FControl) FControl->SetEnabled(!AValue);
}

void TSelectElement::SelectChanged() {
  THtDocument* d = Document();
  if (!d || !FControl) return;
  // Updated before the event runs, so that a handler already sees the new choice.
  SelectedIndex = FControl->ItemIndex();
  TElementWatch watch(*d, this);
  RunImmediateEvent(u"change");
  // The handler may have deleted this element or its widget; the watch tells, and no member may be
  // touched before it is checked.
  if (!watch.E || !FControl) return;
  StyleChanged(true);
  // The selected options carry "selected", so that the markup keeps the choice.
  const bool multi = MultiSelect();
  // Read again because the handler may itself have changed the selection.
  const int32_t index = FControl->ItemIndex();
  int32_t i = 0;
  // Each option is set or cleared, so an earlier choice doesn't stay marked. Options without
  // attributes have nothing to clear.
  ForEachOption(this, [&](TElement* c) {
    const bool on = multi ? FControl->ItemSelected(i) : i == index;
    if (on)
      c->SetAttr(u"selected", u"true");
    else if (THtAttributes* a = c->Attributes())
      a->ClearAttr(u"selected");
    ++i;
  });
  d->NeedRepaint = true;
}

// =================================================================================
// textarea

TTextAreaElement::~TTextAreaElement() = default;

// Stores 0 for a count that is zero, negative or no number, and the sizing code then falls back to
// 20 columns and 2 rows. Larger counts stop at 10000.
void TTextAreaElement::ParseAttribute(StringView Param, StringView Value) {
  TElement::ParseAttribute(Param, Value);
  int32_t n = 0;
  if (SameTextAscii(Param, u"cols"))
    ColsAttr = TryStrToInt(Trim(Value), n) && n > 0 ? std::min(n, 10000) : 0;
  else if (SameTextAscii(Param, u"rows"))
    RowsAttr = TryStrToInt(Trim(Value), n) && n > 0 ? std::min(n, 10000) : 0;
}

// Joins the text nodes directly below the element; text inside nested elements is not included.
String TTextAreaElement::ChildText() const {
  String r;
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = Element(i); c && c->IsText()) r += c->Content().View();
  return r;
}

void TTextAreaElement::CreateMemo() {
  // An existing memo is kept as it is, so a new layout doesn't overwrite typed text with the
  // markup's.
  if (FControl) return;
  THtDocument* d = Document();
  void* host = FormWidgetHost(d);
  if (!host) return;
  std::unique_ptr<IHtHostedControl> c = d->Config().Binding().CreateControl(host, u"memo");
  if (!c) return;
  c->SetVisible(false);
  c->OnChange = [this] { RunImmediateEvent(u"change"); };
  SyncWidgetFont(this, *c);
  const TBaseElementStyle* s = BaseStyle();
  c->SetScrollBars(!s || s->OverflowY() != TElementOverflow::eoHidden);
  const float fs = FormFontSize(this), scale = ScaleOf(this);
  c->SetScale(scale);
  // Whole points, as the framework takes them.
  SyncWidgetPoints(this, *c);
  // A column counts as half the font size. At font size 16 the defaults give 16 * 20 * 0.5 = 160
  // wide and 16 * 2 = 32 high, before scaling.
  const float w = float(RoundPx(double(fs) * (ColsAttr > 0 ? ColsAttr : 20) * 0.5));
  const float h = fs * float(RowsAttr > 0 ? RowsAttr : 2);
  TRectF b = WidgetBoundsOver(this, h * scale);
  b.Right = b.Left + w * scale;
  c->SetBounds(b);
  c->SetValue(ChildText());
  FControl = std::move(c);
  if (d->AfterControlCreated) d->AfterControlCreated(this, FControl.get());
}

void TTextAreaElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(TElementFlag::efDestroying)) return;
  CreateMemo();
  TBaseInputElement::CalcBoxes(Flow);
  if (FControl) MarkHasWidget(this);
}

// Without a memo this repeats the sums of CreateMemo, so the box is the same size either way. Both
// cases add 2 to the height: 32 becomes 34.
bool TTextAreaElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  HasRatio = false;
  const float scale = ScaleOf(this);
  if (FControl) {
    const TRectF b = FControl->Bounds();
    W = float(RoundPx(double(b.Width()) / scale));
    H = float(RoundPx(double(b.Height()) / scale + 2));
    return true;
  }
  const float fs = FormFontSize(this);
  W = float(RoundPx(double(fs) * (ColsAttr > 0 ? ColsAttr : 20) * 0.5));
  H = float(RoundPx(double(fs) * (RowsAttr > 0 ? RowsAttr : 2) + 2));
  return true;
}

void TTextAreaElement::DrawInnerElements(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  auto* s = dynamic_cast<TElementStyle*>(BaseStyle());
  THtFont* font = s ? s->GetFont() : nullptr;
  // A memo shows the text itself.
  if (!d || (FControl && !d->Paged) || !font) return;
  // The text line by line, as far as the box reaches.
  const TRectF inner = OffsetRectF(InnerRect(), DI.CX + 1, DI.CY + 1);
  // When a memo exists, the page shows what was typed into it and not the original markup.
  const String text = FControl ? FControl->GetValue() : ChildText();
  const float step = font->LineHeight > 0 ? font->LineHeight : FormFontSize(this);
  float y = inner.Top;
  size_t from = 0;
  // Only lines that fit whole are drawn, with 1 unit of tolerance. For "a\nb", from goes 0, 2, 4
  // and stops past the length of 3; "<=" lets an empty last line through.
  while (from <= text.size() && y + step <= inner.Bottom + 1) {
    size_t to = text.find(u'\n', from);
    if (to == String::npos) to = text.size();
    String line = text.substr(from, to - from);
    // Text with "\r\n" line ends would otherwise keep the "\r" in the drawn line.
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    DrawValueText(this, line, TRectF{inner.Left, y, inner.Right, y + step});
    y += step;
    from = to + 1;
  }
}

void TTextAreaElement::UpdateControlPositions(bool Shown) {
  if (!FControl) return;
  THtDocument* d = Document();
  const TBaseElementStyle* s = BaseStyle();
  if (!Shown || !d || !s || d->Paged) {
    UpdateHostedControls();
    return;
  }
  if (LineBlocks.Count() == 0) return;
  const float scale = d->Surface().ScaleFactor();
  FControl->SetScale(scale);
  SyncWidgetPoints(this, *FControl);
  if (d->Config().Binding().Traits().WidgetSpace == THtWidgetSpace::wsViewportDevice) {
    // In viewport device pixels, from the content origin of the current scene.
    const float x = float(DeviceLeft()), y = float(DeviceTop());
    const float w = std::max(0.0f, float(RoundPx(double(InnerWidth) * scale)));
    PlaceWidget(*FControl, TRectF{x, y, x + w, y + WidgetHeightOver(this, *FControl)});
  } else {
    PlaceWidget(*FControl, WidgetBoundsOver(this, WidgetHeightOver(this, *FControl)));
  }
  // An opacity of 0 hides the memo altogether.
  const bool v = Visible() && s->Opacity() > 0;
  if (v != FControl->Visible()) FControl->SetVisible(v);
}

void TTextAreaElement::UpdateHostedControls() {
  if (FControl && FControl->Visible()) FControl->SetVisible(false);
  TElement::UpdateHostedControls();
}

// Writing the markup can change the tree: the children are replaced when the memo's text differs
// from them. An unchanged text leaves them alone, and so does an element being destroyed.
void TTextAreaElement::FastInnerHTML(TFastString& FS) {
  // The markup carries what was typed: the text becomes the memo's.
  if (FControl && !Flags.contains(TElementFlag::efDestroying)) {
    const String v = FControl->GetValue();
    if (v != ChildText()) SetInnerText(v);
  }
  TBaseInputElement::FastInnerHTML(FS);
}

void TTextAreaElement::Focus() {
  if (FControl) FControl->SetFocus();
}

// Gives only the memo's text; without a memo it is empty, whatever text the markup holds.
String TTextAreaElement::Value() const {
  return FControl ? FControl->GetValue() : String();
}

void TTextAreaElement::SetValue(StringView AValue) {
  if (FControl) FControl->SetValue(AValue);
}

bool TTextAreaElement::Disabled() const {
  return FControl && !FControl->Enabled();
}

void TTextAreaElement::SetDisabled(bool AValue) {
  if (FControl) FControl->SetEnabled(!AValue);
}

}  // namespace ht
