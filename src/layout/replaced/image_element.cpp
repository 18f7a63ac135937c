/*
 * Turns a picture's address into a loaded image, sizes its box, paints it, applies sizes the user
 * drags and writes it back as markup. LoadSource fills HI from FUrl, during layout or, with lazy
 * loading, at the first paint in view. CalcContentSize then derives ContentWidth and ContentHeight
 * from HI and the style; layout copies them to the box and its line run, and painting reads them
 * again. A picture that arrives after layout makes DrawImage ask the document for another one.
 * Embedded pictures keep the head of their data address in InlinePrefix. Inline frames reuse the
 * box but paint a nested document in it.
 */
#include "layout/replaced/image_element.h"

#include <algorithm>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/document_converter.h"
#include "canvas/drawing_objects.h"
#include "canvas/meta_canvas.h"
#include "canvas/pixel_buffer.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/encoding/url.h"
#include "css/element_style.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout/document/layout_util.h"
#include "layout/document/line_blocks.h"
#include "layout/flow/flow.h"
#include "layout/flow/flow_pages.h"
#include "layout/paint/paint_util.h"

namespace ht {

HT_NODE_CLASS_IMPL(TImageElement, TElement)
HT_NODE_CLASS_IMPL(TIFrameElement, TImageElement)

namespace {

using D = TDisplayStyle;
using EF = TElementFlag;

// Leading blanks and letter case do not matter: "  DATA:image/png" counts as data. The length is
// tested before the first five characters are taken.
bool StartsWithData(StringView S) {
  const String t = TrimLeft(S);
  return t.size() >= 5 && SameTextAscii(StringView(t).substr(0, 5), u"data:");
}

// Percent escapes decoded; a "+" stays a plus sign (it is no space in a path).
String DecodeSource(StringView S) {
  // A data address leaves before any decoding, since its payload is not a path. For others each
  // "+" is escaped first, so that it survives the decoder: "a+b%20c.png" becomes "a%2Bb%20c.png"
  // and then "a+b c.png".
  String t = TrimLeft(S);
  if (StartsWithData(t)) return t;
  String escaped;
  escaped.reserve(t.size());
  for (Char c : t) {
    if (c == u'+')
      escaped += u"%2B";
    else
      escaped += c;
  }
  return URLDecode(escaped);
}

// An SVG picture is drawn once into a recording, which then stands for it. A
// picture whose markup holds pictures again goes this deep at most.
void RecordSvgPicture(THtDocument& D, THtImage& Image) {
  // Counted per thread, because the nesting happens inside one chain of calls. At the limit the
  // picture is simply left unrecorded.
  static thread_local int32_t depth = 0;
  if (depth >= 8) return;
  ++depth;
  // Takes the level back on every way out, including the early return below and an exception from
  // the loading.
  struct TLeave {
    ~TLeave() { --depth; }
  } leave;
  std::lock_guard<std::recursive_mutex> g(D.AnimationLock);
  // Asked again under the lock: the callers look at IsMeta without it, and the picture may have
  // been recorded while this call waited.
  if (Image.IsMeta) return;
  // The picture measures as its document does: in a process without a default
  // canvas class (a toolkit-free one drawing on Cairo) the process's recording
  // class has nothing to measure with, and the document's print class records.
  const THtMetaCanvasClass* recorder = nullptr;
  if (!MetaCanvasClass().RefCanvas() && D.CanvasClass())
    recorder = dynamic_cast<const THtMetaCanvasClass*>(D.CanvasClass()->PrintCanvasClass());
  THtDocument::LoadSVGImage(&Image, Image.GetBytes(), {}, &D.Config(), D.FontCollection(),
                            recorder);
}

}  // namespace

// Does not drop HI itself. EmbedPicture relies on this, as it gives the same picture another
// address; a caller that shows another picture has to clear HI, as ShowGeneratedPicture does.
void TImageElement::SetUrl(StringView Value) {
  FUrl = String(Value);
  SetAttr(u"src", FUrl);
}

void TImageElement::ShowGeneratedPicture(const String& Url) {
  // The same address again keeps the loaded picture. Otherwise HI must be cleared, because the
  // loading code in layout and painting runs only while HI is null.
  if (FUrl == Url) return;
  HI = nullptr;
  InlinePrefix.clear();
  SetUrl(Url);
}

// Replaces the address by a data URL made of the picture's own bytes, loading it first if needed.
// An element that already has a prefix is left alone, and so is one whose picture has no bytes,
// which then keeps its ordinary address.
void TImageElement::EmbedPicture() {
  if (!InlinePrefix.empty()) return;
  if (!HI && !Url().empty()) LoadSource();
  const std::string* data = HI ? HI->GetStream() : nullptr;
  if (!data || data->empty()) return;
  // The word for formats the switch does not list.
  const char16_t* word = u"bitmap";
  switch (HI->Format) {
    case ifJPEG:
      word = u"jpeg";
      break;
    case ifPNG:
      word = u"png";
      break;
    case ifGIF:
      word = u"gif";
      break;
    case ifSVG:
      // "image/svg" is no media type: browsers show SVG only as "svg+xml".
      word = u"svg+xml";
      break;
    default:
      break;
  }
  InlinePrefix = String(u"data:image/") + word + u";base64,";
  // One line: line breaks inside an attribute value are whitespace a reader
  // must skip, and they turn into spaces in XML attributes (a label's text).
  SetUrl(InlinePrefix + BytesToBase64NoWrap(*data));
}

void TImageElement::ParseAttribute(StringView Param, StringView Value) {
  // Kept for the comparison below, which tells a real change of address from an attribute that
  // repeats it or has nothing to do with it.
  const String old = FUrl;
  if (Param == u"src" || Param == u"xlink:href") {
    FUrl = DecodeSource(Value);
    // The content is what LoadSource falls back to when FUrl is empty. Addresses of 1000
    // characters or more, typically embedded data, are not copied there, and neither is
    // "xlink:href".
    if (Param == u"src" && FUrl.size() < 1000) SetContent(FUrl);
  } else if (Param == u"hspace") {
    // Presentational attributes turn into style text: hspace="5" gives "margin-left:
    // 5px;margin-right: 5px;".
    AddVirtualCSS(u"margin-left: " + String(Value) + u"px;margin-right: " + String(Value) + u"px;");
  } else if (Param == u"vspace") {
    AddVirtualCSS(u"margin-top: " + String(Value) + u"px;margin-bottom: " + String(Value) + u"px;");
  }
  // Only a picture that was already fetched has to be dropped and laid out again; without one, the
  // next layout or paint loads the new address anyway.
  if (FUrl != old && HI) {
    HI = nullptr;
    InlinePrefix.clear();
    if (THtDocument* d = Document()) d->NeedRecalc = true;
  }
  TElement::ParseAttribute(Param, Value);
}

// Fetches the picture for FUrl, or for the content when FUrl is empty. When the document gives no
// image FUrl is cleared, so a later call starts from the content again. The picture may come back
// still loading, which is why callers ask PictureReady and do not rely on HI alone.
void TImageElement::LoadSource() {
  if (FUrl.empty() && !Content().empty()) FUrl = TrimLeft(Content());
  if (FUrl.empty()) return;
  THtDocument* d = Document();
  if (!d) return;
  // A canvas that can draw pictures by reference needs no decoded pixels; DrawImage makes the same
  // test before it draws a picture that is not ready.
  const bool urlOnly =
      d->CanvasClass() && d->CanvasClass()->GetFlags().contains(THtCanvasFlag::hcfSupportsImageRef);
  HI = d->GetImage(FUrl, this, urlOnly);
  // A picture still loading (state 1) is the loader thread's: DrawImage records
  // an SVG once it is there.
  if (HI && HI->LoadState.load() != 1 && HI->Format == ifSVG && !HI->IsMeta)
    RecordSvgPicture(*d, *HI);
  if (!HI) {
    FUrl.clear();
  } else if (Embedded()) {
    // The head is kept up to and including the comma, for example "data:image/png;base64,". The
    // attribute can then go, because TEmbeddedSource puts it together again from this head and the
    // picture's bytes whenever markup is written.
    const size_t comma = FUrl.find(u',');
    InlinePrefix = comma == String::npos ? FUrl : FUrl.substr(0, comma + 1);
    if (THtAttributes* a = Attributes()) a->ClearAttr(u"src");
  }
}

// Stricter than PictureReady about the state: only 2 counts here, while PictureReady accepts any
// state but 1 (loading) and 3 (failed) if the picture has its data and a size.
bool TImageElement::Loaded() const {
  return HI && HI->LoadState.load() == 2;
}

bool TImageElement::Embedded() const {
  return !InlinePrefix.empty() || StartsWithData(FUrl);
}

bool TImageElement::CalcStyle(TCSSStyleSheet& Styles) {
  const bool changed = TElement::CalcStyle(Styles);
  // After the inherited cascade, which settles the display value: an inline picture becomes an
  // inline-block, so that it is laid out as a box with its own width, height and margins.
  if (TBaseElementStyle* s = BaseStyle(); s && s->Display() == TDisplayStyle::dsInline)
    s->SetDisplay(TDisplayStyle::dsInlineBlock);
  return changed;
}

bool TImageElement::PictureReady() const {
  // The state is tested before the size, since a picture in state 1 still belongs to the loader
  // thread. Requiring both sides above zero also spares CalcContentSize a picture without a usable
  // ratio.
  return HI && HI->LoadState.load() != 1 && HI->LoadState.load() != 3 && HI->IsLoaded() &&
         HI->Width > 0 && HI->Height > 0;
}

// Not the opposite of PictureReady: for a picture still loading both are false. HasIntrinsicSize
// and DrawImage depend on that third case to wait without showing a missing picture.
bool TImageElement::PictureMissing() const {
  if (!HI) return true;
  const uint8_t state = HI->LoadState.load();
  if (state == 3) return true;
  // Loaded (or decoded here at once) without anything to draw.
  return state == 2 && HI->URL.empty() && !PictureReady();
}

bool TImageElement::OutOfFlowPositioned() const {
  const TBaseElementStyle* s = BaseStyle();
  return s && (s->Position() == TElementPosition::epAbsolute ||
               s->Position() == TElementPosition::epFixed);
}

// ---------------------------------------------------------------------------------
// Layout

bool TImageElement::HasIntrinsicSize(float& W, float& H, bool& HasRatio) {
  // There are three outcomes. A ready picture reports its pixel size with a ratio; a missing one
  // reports 16 by 16 without a ratio; a picture that is loading or not displayed, or a missing one
  // with a declared width, reports nothing.
  HasRatio = false;
  const TBaseElementStyle* s = BaseStyle();
  if (DisplayOf(this) == D::dsNone) return false;
  THtDocument* d = Document();
  if (!HI && d) {
    // With lazy loading and no pages nothing is fetched here; DrawImage does it once the box comes
    // into view.
    if (!d->LazyImageLoading) {
      LoadSource();
    } else if (d->Paged) {
      // Paged, a picture whose box CSS fixes waits until it is drawn.
      const auto fixed = [](const TMeasure& M) { return !M.GetAuto() && !M.Relative(); };
      // One fixed side is enough to wait. A percentage does not count as fixed, as it depends on
      // the container.
      if (!s || (!fixed(s->Width()) && !fixed(s->Height()))) LoadSource();
    }
  }
  if (PictureReady()) {
    W = float(HI->Width);
    H = float(HI->Height);
    HasRatio = true;
    return true;
  }
  if (s && !s->Width().GetAuto()) return false;
  if (!PictureMissing()) return false;  // still loading
  W = H = 16;
  ContentWidth = ContentHeight = 16;
  return true;
}

// Derives the content size from the picture, then from declared sizes, then from the maximum
// sizes; minimum sizes are left to the callers. When the picture is not ready, a side that nothing
// declares keeps the value it had.
void TImageElement::CalcContentSize() {
  const TBaseElementStyle* s = BaseStyle();
  const bool ready = PictureReady();
  float ratio = 1;
  if (ready) {
    const float zoom = s ? s->Zoom : 1.0f;
    ContentWidth = float(HI->Width) * zoom;
    ContentHeight = float(HI->Height) * zoom;
    // The 1 set above stands only for a picture of almost no height. Every use of the ratio below
    // requires a ready picture, either directly or through "sized" with one side auto.
    if (ContentHeight > 0.01f) ratio = ContentWidth / ContentHeight;
  }
  if (s) {
    const TMeasure w = s->Width(), h = s->Height();
    // What box-sizing counts into a declared size besides the picture: with
    // border-box the paddings and borders, with padding-box the paddings.
    float outX = 0, outY = 0;
    if (s->BoxSizing() == TBoxSizing::bsBorderbox) {
      outX = InnerDeltaX() + BorderLeft + BorderRight;
      outY = InnerDeltaY() + BorderTop + BorderBottom;
    } else if (s->BoxSizing() == TBoxSizing::bsPaddingbox) {
      outX = InnerDeltaX();
      outY = InnerDeltaY();
    }
    if (!w.GetAuto()) {
      // A 200 by 100 picture with width 100px, border-box and 10px padding on each side gets 100 -
      // 20 = 80 for its content, and an auto height follows as 80 / 2 = 40.
      ContentWidth = std::max(0.0f, w.ToPixels() - outX);
      if (h.GetAuto() && ready) ContentHeight = ContentWidth / ratio;
    }
    if (!h.GetAuto()) {
      ContentHeight = std::max(0.0f, float(h.ToPixelsRounded()) - outY);
      if (w.GetAuto() && ready) ContentWidth = ContentHeight * ratio;
    }
    // Until the picture is there, an auto side is unknown. Applying a maximum then would derive
    // that side from the ratio of 1 and make the box square.
    const bool sized = ready || (!w.GetAuto() && !h.GetAuto());
    // Height is limited first and width second, each pulling an auto partner along. A 400 by 200
    // picture with max-height 100px and max-width 150px goes to 200 by 100 and then to 150 by 75.
    if (const TMeasure mh = s->MaxHeight(); !mh.GetAuto() && sized) {
      ContentHeight = std::min(ContentHeight, std::max(0.0f, mh.ToPixels() - outY));
      if (w.GetAuto()) ContentWidth = ContentHeight * ratio;
    }
    if (const TMeasure mw = s->MaxWidth(); !mw.GetAuto() && sized) {
      ContentWidth = std::min(ContentWidth, std::max(0.0f, mw.ToPixels() - outX));
      if (ratio != 0 && h.GetAuto()) ContentHeight = ContentWidth / ratio;
    }
  }
  // The same 16 by 16 that HasIntrinsicSize reports, so that the placeholder has room.
  if (ContentWidth == 0 && PictureMissing()) ContentWidth = ContentHeight = 16;
}

void TImageElement::CalcBoxes(TFlow* Flow) {
  if (Flags.contains(EF::efDestroying)) return;
  // The run of a replaced element (the picture is fetched here), then the size
  // the picture's own rules give it.
  if (!StartReplacedBoxes(Flow)) return;
  CalcContentSize();
  const float minW = MinWidth(), minH = MinHeight();
  // Minimum sizes widen each side on its own, without the ratio: 40 by 20 with a minimum width of
  // 100 becomes 100 by 20. The result is written back to the content size because painting draws
  // the picture at that size.
  InnerWidth = std::max(ContentWidth, minW);
  InnerHeight = std::max(ContentHeight, minH);
  ContentWidth = InnerWidth;
  ContentHeight = InnerHeight;
  if (LineBlocks.Count() == 0) return;
  THtLineBlock* run = LineBlocks.GetBlock(0);
  run->LogicalWidth = InnerWidth + InnerDeltaX() + OuterDeltaX();
  run->LogicalHeight = InnerHeight + InnerDeltaY() + OuterDeltaY();
  run->Ascent = run->LogicalHeight;
  OuterRect.Right = OuterRect.Left + run->LogicalWidth;
  OuterRect.Bottom = OuterRect.Top + run->LogicalHeight;
  if (SelfFlow) {
    // A picture cannot wrap, so its narrowest and its widest width are the same.
    SelfFlow->MaxContentWidth = InnerWidth;
    SelfFlow->MinWidth = InnerWidth;
  }
}

// Recomputes the content size when the width or the maximum width depends on the container, and
// tells CalcLayout whether it did. CalcContentSize knows no minimum sizes, so they are applied
// again here, as in CalcBoxes.
bool TImageElement::ResolveContainerPercentages() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !Parent()) return false;
  // (A percentage, or calc() with one.)
  const auto percent = [](const TMeasure& M) { return !M.GetAuto() && M.Relative(); };
  if (!percent(s->Width()) && !percent(s->MaxWidth())) return false;
  CalcContentSize();
  ContentWidth = std::max(ContentWidth, MinWidth());
  ContentHeight = std::max(ContentHeight, MinHeight());
  return true;
}

bool TImageElement::CalcLayout() {
  const bool result = TElement::CalcLayout();
  // Percentages of the container's width resolve now that the container has its
  // width (while the boxes were built it could still have none).
  const bool resolved = ResolveContainerPercentages();
  if (IsInlineLevelDisplay(DisplayOf(this))) {
    // The line places the picture at the size it has now.
    if (!resolved) return result;
    InnerWidth = ContentWidth;
    InnerHeight = ContentHeight;
    OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
    OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
    if (THtLineBlock* run = FirstRun()) {
      run->LogicalWidth = CalcWidth();
      run->LogicalHeight = CalcHeight();
      // (Its bottom margin edge on the baseline.)
      run->Ascent = run->LogicalHeight;
    }
    return result;
  }
  // A block-level picture keeps its own size, whatever room the block gives it.
  InnerWidth = ContentWidth;
  InnerHeight = ContentHeight;
  // Auto side margins share the room the picture leaves in its container, beside
  // the container's floats (it stands beside them, as a table does).
  if (const TBaseElementStyle* s = BaseStyle(); s && Parent() && InFlowBlockBox(this)) {
    const bool leftAuto = s->MarginLeft().GetAuto(), rightAuto = s->MarginRight().GetAuto();
    if (TElement* c = FlowContainer(this); c && (leftAuto || rightAuto)) {
      // With 500 of room beside a 200 wide picture without padding or border, 300 is left: two
      // auto margins get 150 each, while a lone auto left margin beside a right margin of 20 gets
      // 280. A picture wider than its container gives negative room, which the maximum turns into
      // margins of 0.
      const float room = (c->FloatMap() ? RoomBesideFloats(this, c) : ColumnInnerWidth(c)) -
                         InnerWidth - InnerDeltaX() - (BorderLeft + BorderRight);
      if (leftAuto && rightAuto)
        MarginLeft = MarginRight = std::max(0.0f, room / 2);
      else if (leftAuto)
        MarginLeft = std::max(0.0f, room - MarginRight);
      else
        MarginRight = std::max(0.0f, room - MarginLeft);
      MarkMarginsUsed();
    }
  }
  OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
  OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
  if (THtLineBlock* run = FirstRun()) {
    run->LogicalWidth = CalcWidth();
    run->LogicalHeight = CalcHeight();
    run->Ascent = run->LogicalHeight;
  }
  return result;
}

// ---------------------------------------------------------------------------------
// Painting

void TImageElement::DrawPlaceholder(const TRectF& R) {
  THtDocument* d = Document();
  if (!d) return;
  THtCanvas& c = d->Surface();
  THtPen* pen = c.GetPen(0xFFDDDDDDu, 1.0f);
  // Dashes are used once either side exceeds 20, so the 16 by 16 box of a missing picture gets a
  // solid outline.
  if (R.Width() > 20 || R.Height() > 20) pen->SetStyle(THtPenStyle::hpsDash);
  const THtMatrixData* m = c.CurrentMatrix();
  // The two scale factors added: 2 at normal size, which is also assumed without a matrix. From 10
  // on, that is five times enlarged in both directions, the box is filled and not outlined.
  const float zoom = m ? std::fabs(m->m11()) + std::fabs(m->m22()) : 2.0f;
  if (zoom < 10)
    c.DrawRectangle(pen, R);
  else
    c.FillRectangle(c.GetBrush(0x50505050u), R);
  // Put back so that the dashes do not stay on the pen after this call.
  pen->SetStyle(THtPenStyle::hpsSolid);
}

void TImageElement::DrawImage(const TRectF& Rect, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s || !d->ShowImages) return;
  // An SVG picture the background loader brought is recorded once it is there:
  // LoadSource met it still empty, its format unknown.
  // LoadState first: the loader thread writes the format before it sets state 2.
  if (HI && HI->LoadState.load() == 2 && HI->Format == ifSVG && !HI->IsMeta)
    RecordSvgPicture(*d, *HI);
  // The picture came after a layout that gave it no size. FSizeUpdated allows this correction
  // once; without it, a picture whose style makes one side 0 would ask for a new layout at every
  // paint.
  if ((ContentWidth == 0 || ContentHeight == 0) && PictureReady() && !FSizeUpdated) {
    // A box out of the flow moves no neighbours, so painting again is enough for it.
    if (!OutOfFlowPositioned()) d->NeedRecalc = true;
    d->NeedRepaint = true;
    FSizeUpdated = true;
    CalcContentSize();
  }
  const TRectF R = OffsetRectF(Rect, DI.CX, DI.CY);
  THtCanvas& c = d->Surface();
  // Only the corner comes from the given rectangle; the size is the content size, possibly
  // corrected just above.
  const TRectF box{R.Left, R.Top, R.Left + ContentWidth, R.Top + ContentHeight};
  if (HI && HI->Animated && !d->Paged && RectInView(box)) d->Flags.include(EF::efHasAnimatedImages);
  if (!RectInView(box)) return;
  // Placed after the view test, so that lazy loading fetches only pictures that are really about
  // to be seen.
  if (!HI && d->LazyImageLoading) {
    LoadSource();
    if (HI) {
      if (!OutOfFlowPositioned()) d->NeedRecalc = true;
      d->NeedRepaint = true;
      CalcContentSize();
    }
  }
  const bool refs =
      d->CanvasClass() && d->CanvasClass()->GetFlags().contains(THtCanvasFlag::hcfSupportsImageRef);
  // By reference, even a picture that is still loading can be drawn; only a failed one cannot.
  const bool drawable = PictureReady() || (HI && refs && HI->LoadState.load() != 3);
  // While the element is being dragged, its picture is shown faintly.
  const float opacity = Flags.contains(EF::efDragMoved) ? 0.2f : s->CalculatedOpacity;
  if (drawable) {
    {
      // Lives only in this inner block, so the clip to the border's shape ends before the
      // selection tint and the sizing frame are drawn.
      TSurfaceStateGuard clip;
      if (Flags.contains(EF::efHasBorder) || s->MaxBorderRadius() > 0) {
        clip.Save(c);
        std::unique_ptr<THtPath> p = BorderPath(OffsetRectF(BorderRect(), DI.CX, DI.CY));
        c.IntersectClip(p.get());
      }
      if (ContentWidth > 0 && ContentHeight > 0) c.DrawImage(HI, box, opacity);
    }
    if (!d->Selection.Empty() && !d->HideSelection && d->Selection.InSelection(this)) {
      // A blended selection collects its rectangles in the document; otherwise the highlight
      // colour, with its top byte replaced by 0x30, is laid over the picture here.
      if (d->BlendedSelection)
        d->AddSelectionRect(box);
      else
        c.FillRectangle(
            c.GetBrush((d->Config().Binding().HighlightColor() & 0x00FFFFFFu) | 0x30000000u), box);
    }
  } else if (ContentWidth > 0 && ContentHeight > 0 && opacity > 0 &&
             (!(d->BackgroundImageLoading || d->Paged) || PictureMissing())) {
    // With background loading or pages, only a picture known to be missing comes here; one that is
    // merely late leaves its box empty.
    DrawPlaceholder(box);
  }
  if (d->SizingElement == this) DrawSizingFrame(DI);
}

// The outer rectangle with the dragged size applied, the edges opposite the handle standing still.
// Handles count row by row: 1 to 3 along the top, 4 and 5 at the left and right, 6 to 8 along the
// bottom. With edges at 0 and 100 and a user width of 80, handle 4 moves the left edge to 20. A
// user size of 0 leaves that direction unchanged.
TRectF TImageElement::UserSizedRect() const {
  TRectF r = OuterRect;
  const THtDocument* d = Document();
  if (!d) return r;
  const float uw = float(GetUserWidth()), uh = float(GetUserHeight());
  // Without a known handle the right and bottom edges move.
  const int32_t h = d->ActiveResizeHandle == 0 ? 8 : d->ActiveResizeHandle;
  if (uw > 0) {
    if (h == 1 || h == 4 || h == 6) r.Left = r.Right - uw;
    if (h == 3 || h == 5 || h == 8) r.Right = r.Left + uw;
  }
  if (uh > 0) {
    if (h == 1 || h == 2 || h == 3) r.Top = r.Bottom - uh;
    if (h == 6 || h == 7 || h == 8) r.Bottom = r.Top + uh;
  }
  return r;
}

void TImageElement::DrawSizingFrame(const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d || !PictureReady()) return;
  THtCanvas& c = d->Surface();
  const TRectF sized = OffsetRectF(UserSizedRect(), DI.CX, DI.CY);
  // Cropping veils the part that would be cut away; resizing previews the whole picture at half
  // opacity in its new rectangle.
  if (d->CropMode) {
    // The border box with the kept rectangle cut out (drawn the other way round).
    const TRectF b = OffsetRectF(BorderRect(), DI.CX, DI.CY);
    std::unique_ptr<THtPath> p = c.NewPath();
    p->MoveTo(b.Left, b.Top);
    p->LineTo(b.Right, b.Top);
    p->LineTo(b.Right, b.Bottom);
    p->LineTo(b.Left, b.Bottom);
    p->CloseFigure();
    p->MoveTo(sized.Left, sized.Top);
    p->LineTo(sized.Left, sized.Bottom);
    p->LineTo(sized.Right, sized.Bottom);
    p->LineTo(sized.Right, sized.Top);
    p->CloseFigure();
    c.FillPath(c.GetBrush(0xBBFFFFFFu), p.get());
  } else {
    c.DrawImage(HI, sized, 0.5f);
  }
}

void TImageElement::DrawInnerElements(TFlow* /*Flow*/, const THtDrawInfo& DI) {
  const TBaseElementStyle* s = BaseStyle();
  // Painting goes by z-index; the picture appears only in the pass that matches its own.
  if (s && s->ZIndex == DI.ZIndex) DrawImage(InnerRect(), DI);
}

namespace {

// Holds the border back while the inherited drawing runs (also when it throws).
struct TBorderHeldBack {
  explicit TBorderHeldBack(bool& Pass) : FPass(Pass) { FPass = false; }
  ~TBorderHeldBack() { FPass = true; }
  TBorderHeldBack(const TBorderHeldBack&) = delete;
  TBorderHeldBack& operator=(const TBorderHeldBack&) = delete;
  bool& FPass;
};

}  // namespace

void TImageElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  {
    // The inherited drawing paints the picture through DrawInnerElements, and the picture is
    // clipped only to the outer shape of the border. The border therefore has to come afterwards,
    // or the picture could cover its inner edge at rounded corners.
    TBorderHeldBack held(FBorderPass);
    TElement::DrawInline(Flow, DI);
  }
  if (Flags.contains(EF::efHasBorder) && IntersectsView(DI.CX, DI.CY)) DrawBorder(DI);
}

void TImageElement::DrawBlock(TFlow* Flow, const THtDrawInfo& DI) {
  if (const THtDocument* d = Document(); d && d->Paged) CalcContentSize();
  {
    TBorderHeldBack held(FBorderPass);
    TElement::DrawBlock(Flow, DI);
  }
  if (Flags.contains(EF::efHasBorder)) DrawBorder(DI);
}

void TImageElement::DrawBorder(const THtDrawInfo& DI) {
  // While FBorderPass is held back, calls from the inherited drawing end here; the call made after
  // the hold is released gets through.
  if (FBorderPass) TElement::DrawBorder(DI);
}

// ---------------------------------------------------------------------------------
// User resize

void TImageElement::ApplyUserSize() {
  // Ends a drag with the mouse: it either cuts the picture or writes the new size to both
  // attributes and style, and then clears the document's sizing state in both cases.
  THtDocument* d = Document();
  if (!d) return;
  if (d->CropMode) {
    CropToUserSize();
  } else {
    const TBaseElementStyle* s = BaseStyle();
    int32_t w = GetUserWidth(), h = GetUserHeight();
    // A side that was not dragged is pinned to its present size if its style is auto. Dragging a
    // 200 by 100 picture to a width of 300 thus writes 300 by 100, and the height does not follow
    // the ratio to 150. A side with a declared size stays 0 here and is not written.
    if (w <= 0) w = s && s->Width().GetAuto() ? int32_t(std::lround(ContentWidth)) : 0;
    if (h <= 0) h = s && s->Height().GetAuto() ? int32_t(std::lround(ContentHeight)) : 0;
    // (The attributes first: a presentational size would replace the CSS one.)
    if (w > 0) SetAttribute(u"width", IntToStr(w));
    if (h > 0) SetAttribute(u"height", IntToStr(h));
    if (w > 0) AddCSS(u"width:" + IntToStr(w) + u"px;", true, 0);
    if (h > 0) AddCSS(u"height:" + IntToStr(h) + u"px;", true, 0);
    SetStyleCalculated(false);
    d->Changed = true;
    d->NeedRecalc = true;
  }
  if (d->SizingElement == this) {
    d->SizingUserWidth = d->SizingUserHeight = 0;
    d->SizingElement = nullptr;
  }
}

// Cuts the picture's pixels down to the part of the box the user kept and embeds the result as
// PNG. It needs a ready picture in JPEG, PNG or GIF format and an image converter; without them
// nothing happens.
void TImageElement::CropToUserSize() {
  THtDocument* d = Document();
  if (!d || !PictureReady()) return;
  const TRectF outer = OuterRect;
  const TRectF sized = UserSizedRect();
  // The kept part never reaches beyond the present box, so dragging an edge outwards cuts nothing.
  const TRectF k{std::max(outer.Left, sized.Left), std::max(outer.Top, sized.Top),
                 std::min(outer.Right, sized.Right), std::min(outer.Bottom, sized.Bottom)};
  if (k.Width() <= 0 || k.Height() <= 0 || outer.Width() <= 0 || outer.Height() <= 0) return;
  // A difference of at most one unit in both directions counts as no crop, which avoids encoding
  // the picture again.
  if (std::fabs(k.Width() - outer.Width()) <= 1.0f &&
      std::fabs(k.Height() - outer.Height()) <= 1.0f)
    return;
  // From box units to picture pixels: with a 200 wide box showing a 400 pixel wide picture, a kept
  // range of 50 to 150 becomes pixels 100 to 300.
  const double sx = double(HI->Width) / outer.Width(), sy = double(HI->Height) / outer.Height();
  const TRect crop{int32_t(std::lround((k.Left - outer.Left) * sx)),
                   int32_t(std::lround((k.Top - outer.Top) * sy)),
                   int32_t(std::lround((k.Right - outer.Left) * sx)),
                   int32_t(std::lround((k.Bottom - outer.Top) * sy))};
  if (crop.Right <= crop.Left || crop.Bottom <= crop.Top) return;
  std::shared_ptr<IHtImageConverter> conv = THtDocumentConverter::ImageConverter();
  if (!conv) return;
  const TBytes bytes = HI->GetBytes();
  std::unique_ptr<THtBitmapData> bmp;
  bool ok = false;
  switch (HI->Format) {
    case ifJPEG:
      ok = conv->DecodeJPEG(bytes, bmp);
      break;
    case ifPNG:
      ok = conv->DecodePNG(bytes, bmp);
      break;
    case ifGIF:
      ok = conv->DecodeGIF(bytes, bmp);
      break;
    default:
      break;  // other formats are not cropped
  }
  if (!ok || !bmp) return;
  bmp->Crop(crop);
  TBytes png;
  // Up to this point only local copies were worked on, so every earlier exit leaves the element as
  // it was.
  if (!conv->EncodePNG(*bmp, png) || png.empty()) return;
  InlinePrefix = u"data:image/png;base64,";
  THtImage* im = d->GetImage(InlinePrefix + BytesToBase64NoWrap(png), this, false);
  if (!im) return;
  HI = im;
  // Just the head of the address; the bytes are in HI, from which the markup is written. It still
  // begins with "data:", so the picture goes on counting as embedded.
  FUrl = InlinePrefix;
  // Lets DrawImage correct the size once more for the new picture.
  FSizeUpdated = false;
  d->NeedRecalc = true;
}

// ---------------------------------------------------------------------------------
// Serialisation

namespace {

// "src" holds the data URL of an embedded picture while the markup is written.
class TEmbeddedSource {
 public:
  explicit TEmbeddedSource(TImageElement& E) : FE(E) {
    if (E.InlinePrefix.empty() || !E.HI) return;
    const TBytes bytes = E.HI->GetBytes();
    if (bytes.empty()) return;
    E.SetAttr(u"src", E.InlinePrefix + BytesToBase64NoWrap(bytes));
    // Remembered so that the destructor removes only an attribute set here; the ordinary "src" of
    // a linked picture stays.
    FSet = true;
  }
  ~TEmbeddedSource() {
    if (FSet)
      if (THtAttributes* a = FE.Attributes()) a->ClearAttr(u"src");
  }
  TEmbeddedSource(const TEmbeddedSource&) = delete;
  TEmbeddedSource& operator=(const TEmbeddedSource&) = delete;

 private:
  TImageElement& FE;
  bool FSet = false;
};

}  // namespace

void TImageElement::FastInnerHTML(TFastString& FS) {
  // Has to live until the inherited call returns: the attribute is there only as long as this
  // object.
  TEmbeddedSource src(*this);
  TElement::FastInnerHTML(FS);
}

void TImageElement::FastFormattedHTML(TFastString& FS, int32_t Level, int32_t Spaces,
                                      bool& AfterBlock) {
  TEmbeddedSource src(*this);
  TElement::FastFormattedHTML(FS, Level, Spaces, AfterBlock);
}

// ---------------------------------------------------------------------------------
// Inline frames

TIFrameElement::~TIFrameElement() = default;

// Builds the nested document and leaves HI null, so HasIntrinsicSize comes here on each query that
// loads; the address check below makes the repeats cheap. In the editor no frame is loaded.
void TIFrameElement::LoadSource() {
  THtDocument* d = Document();
  if (!d || Url().empty() || d->EditorMode) return;
  // Built once per address: a layout asks for the intrinsic size again and
  // again, and the frame keeps its scroll and form state meanwhile.
  if (FFrameDocument && FFrameUrl == Url()) return;
  // A page that frames itself (or a chain of frames) ends here.
  if (d->FrameDepth >= MaxFrameDepth) return;
  const String text = d->GetURL(Url(), nullptr);
  // Leaves before the old frame is released, so an empty answer keeps what was shown.
  if (text.empty()) return;
  const THtCanvasClass* cls = d->CanvasClass();
  if (cls && cls->RefCanvas()) cls = cls->RefCanvas();
  FFrameDocument.reset();
  auto frame = std::make_unique<THtDocument>(cls, false, &d->Config());
  // One level deeper than its parent, which is what lets the depth test above stop a chain of
  // frames.
  frame->FrameDepth = d->FrameDepth + 1;
  frame->OnGetImage = d->OnGetImage;
  frame->OnGetUrl = d->OnGetUrl;
  frame->OnRepaint = d->OnRepaint;
  // The frame's own address becomes its base, so that relative links inside it start from there
  // and not from the outer page.
  frame->CurrentFile = CombineURL(d->CurrentFile, Url());
  frame->Surface().SetScaleFactor(d->Surface().ScaleFactor());
  frame->Parse(text);
  frame->CalcStyle(frame->Styles());
  // Stored only when parsed and styled; the address is noted with it, so a frame that failed
  // halfway is not taken for a finished one.
  FFrameDocument = std::move(frame);
  FFrameUrl = Url();
}

void TIFrameElement::CalcContentSize() {
  const TBaseElementStyle* s = BaseStyle();
  // A frame has no picture to measure: only declared sizes count, and an auto side is 0.
  ContentWidth = ContentHeight = 0;
  if (!s) return;
  if (const TMeasure w = s->Width(); !w.GetAuto()) ContentWidth = std::max(0.0f, w.ToPixels());
  if (const TMeasure h = s->Height(); !h.GetAuto()) ContentHeight = std::max(0.0f, h.ToPixels());
}

void TIFrameElement::DrawImage(const TRectF& Rect, const THtDrawInfo& DI) {
  THtDocument* d = Document();
  if (!d || !d->ShowImages) return;
  CalcContentSize();
  const TRectF R = OffsetRectF(Rect, DI.CX, DI.CY);
  const TRectF box{R.Left, R.Top, R.Left + ContentWidth, R.Top + ContentHeight};
  if (!RectInView(box)) return;
  THtCanvas& c = d->Surface();
  if (!FFrameDocument) LoadSource();
  if (FFrameDocument && !d->EditorMode) {
    TSurfaceStateGuard clip;
    if (Flags.contains(EF::efHasBorder)) {
      clip.Save(c);
      c.IntersectClip(OffsetRectF(BorderRect(), DI.CX, DI.CY));
    }
    THtDocument& f = *FFrameDocument;
    f.Surface().SetScaleFactor(c.ScaleFactor());
    // The edges are rounded, not the size: 10.4 to 110.6 becomes 10 to 111, a width of 101. Frames
    // that share an edge therefore also share the rounded one.
    const TRect vp{int32_t(std::lround(box.Left)), int32_t(std::lround(box.Top)),
                   int32_t(std::lround(box.Right)), int32_t(std::lround(box.Bottom))};
    // The nested layout is repeated only when it is out of date or the box has changed its
    // whole-pixel size.
    if (f.NeedRecalc || f.ClientWidth != vp.Width() || f.ClientHeight != vp.Height())
      f.CalcSize(vp.Width(), vp.Height());
    // A copy, so that the narrower view port and clip hold for the frame and the outer document's
    // scene stays as it is.
    THtCanvasScene scene = d->Scene;
    scene.ViewPort = vp;
    scene.ClipRect = vp;
    f.RawPaint(c, scene);
  } else if (ContentWidth > 0 && ContentHeight > 0 && !d->Paged) {
    // Without a loaded document, and not on pages, an outline with the frame's size is shown, such
    // as "IFRAME 300x150".
    c.DrawRectangle(c.GetPen(0xFF909090u, 1.0f), box);
    const String text = u"IFRAME " + IntToStr(int32_t(std::lround(ContentWidth))) + u"x" +
                        IntToStr(int32_t(std::lround(ContentHeight)));
    // (The document's collection keeps the font: a recording refers to it.)
    THtFont* font = d->FontCollection() ? d->FontCollection()->GetFont(u"Arial", 13, {}) : nullptr;
    THtTextStyle ts;
    ts.Color = 0xFF4040F0u;
    const float tw = font ? d->CanvasClass()->MeasureString(text, font, ts, 1.0f, 1, -1) : 0;
    // Centred: a text 100 wide in a 300 wide frame starts 100 from the left. A text wider than the
    // frame starts at its left edge, not before it.
    const float x = box.Left + std::max(0.0f, (ContentWidth - tw) / 2);
    const float y = box.Top + std::max(0.0f, ContentHeight / 2 - 10);
    if (font) c.DrawString(text, TRectF{x, y, box.Right, box.Bottom}, font, ts, 1, -1);
  }
  if (!d->Selection.Empty() && d->Selection.InSelection(this))
    c.FillRectangle(c.GetBrush(0x503030FFu), box);
  if (d->SizingElement == this) DrawSizingFrame(DI);
}

}  // namespace ht
