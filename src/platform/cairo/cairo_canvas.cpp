/*
 * Draws the program's canvas on Cairo and shapes, measures and shows its text with Pango and
 * HarfBuzz. BeginScene picks the target (a bitmap, a host's context or a surface of the canvas's
 * own), sets the initial matrix and the clip, and leaves a Cairo context that the drawing methods
 * use until EndScene flushes the surface. Transforms gather in the current matrix, and ApplyMatrix
 * hands Cairo the product of the initial and current ones. Shapes become Cairo's current path
 * first and are then filled or stroked, which uses the path up. Simple left-to-right text is
 * shaped directly and kept as glyph runs, while other text goes through a Pango layout; measuring
 * splits text the same way, so widths agree with what is drawn. Fonts, contexts and scratch
 * buffers are kept per thread in several places, so pointers to them must stay on their thread.
 */
#include "platform/cairo/cairo_canvas.h"

#include <cairo-ft.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "canvas/box_blur.h"
#include "canvas/font_families.h"
#include "canvas/font_features.h"
#include "canvas/image_codecs.h"
#include "canvas/pixel_buffer.h"
#include "canvas/shadow.h"
#include "core/base/exception.h"
#include "core/base/math.h"
#include "platform/cairo/cairo_fonts.h"

namespace ht {

namespace {

// A colour is 0xAARRGGBB with its channels not multiplied by alpha, which is the form
// cairo_set_source_rgba takes. 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about
// 0.5.
void SetColor(cairo_t* Cr, uint32_t C) {
  cairo_set_source_rgba(Cr, ((C >> 16) & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0,
                        (C & 0xFF) / 255.0, (C >> 24) / 255.0);
}
// An offset outside 0 to 1 is pinned to the nearer end, so a stop at 1.2 lands on 1. Stops with
// equal offsets keep the order they are added in, so callers must add them in gradient order for a
// hard edge to come out the right way round.
void AddStop(cairo_pattern_t* P, double Offset, uint32_t C) {
  cairo_pattern_add_color_stop_rgba(P, std::clamp(Offset, 0.0, 1.0), ((C >> 16) & 0xFF) / 255.0,
                                    ((C >> 8) & 0xFF) / 255.0, (C & 0xFF) / 255.0,
                                    (C >> 24) / 255.0);
}
// Cairo's order is xx, yx, xy, yy, x0, y0, with the translation last. BeginScene fills
// InitialMatrix from a host's matrix in this same order, so the two must change together.
cairo_matrix_t CairoMatrix(const THtMatrixData& M) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, M.m11(), M.m12(), M.m21(), M.m22(), M.Data[4], M.Data[5]);
  return m;
}

// Resolves a negative length (the rest of s) and checks the range; false when
// there is nothing to draw or measure.
bool ResolveRange(StringView s, int32_t AFirstChar, int32_t& ALength) {
  // AFirstChar counts from 1, and one past the end is accepted as an empty tail. For a text of 5
  // characters, first 3 with length -1 gives 5 - 3 + 1 = 3, a length of 10 is cut to the same 3,
  // and first 6 leaves 0 and returns false.
  if (AFirstChar < 1 || size_t(AFirstChar) > s.size() + 1) return false;
  if (ALength < 0) ALength = int32_t(s.size()) - AFirstChar + 1;
  if (size_t(AFirstChar - 1) + size_t(std::max(ALength, 0)) > s.size())
    ALength = int32_t(s.size()) - AFirstChar + 1;
  return ALength > 0;
}

// The Pango contexts text is measured and drawn with, two a thread (left-to-right
// and right-to-left base direction): 96 dpi, no hinting, unhinted metrics,
// unrounded glyph positions. A layout takes its base direction from its context,
// never from its text: the text style gives it.
PangoContext* MeasureContext(bool RTL = false) {
  // Builds one context for a base direction. With hinting and position rounding off, advances keep
  // their fractions, so a width summed from them agrees with the fractional places the glyphs are
  // drawn at.
  const auto make = [](PangoDirection Dir) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    TCairoPtr<PangoContext> c(pango_font_map_create_context(map));
    // Fonts here get an absolute size (Resolve), which Pango does not scale by the resolution, so
    // this matters just for sizes given in points.
    pango_cairo_context_set_resolution(c.get(), 96);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c.get(), o);
    cairo_font_options_destroy(o);
    pango_context_set_round_glyph_positions(c.get(), FALSE);
    pango_context_set_base_dir(c.get(), Dir);
    return c;
  };
  // The thread's font map learns of the application fonts registered since it last looked.
  thread_local uint64_t fonts = 0;
  // Pango's default Cairo font map belongs to the calling thread, so the count seen is kept per
  // thread too: a refresh on one thread does not reach the map of another. A thread that first
  // comes here with 3 fonts registered compares 3 with 0 and refreshes once.
  if (const uint64_t n = ApplicationFontCount(); n != fonts) {
    fonts = n;
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
  }
  // The thread owns both contexts. Callers borrow the pointer, must not unref it and must not pass
  // it to another thread. The right-to-left one is built on the first request for it.
  thread_local TCairoPtr<PangoContext> ltr = make(PANGO_DIRECTION_LTR);
  if (!RTL) return ltr.get();
  thread_local TCairoPtr<PangoContext> rtl = make(PANGO_DIRECTION_RTL);
  return rtl.get();
}

// The vertical metrics of a face from its head, hhea and OS/2 tables; false for
// a face without them.
bool FaceVerticalMetrics(PangoFont* Font, THtFaceVerticalMetrics& M) {
  hb_font_t* hb = pango_font_get_hb_font(Font);
  if (!hb) return false;
  hb_face_t* face = hb_font_get_face(hb);
  hb_blob_t* blobs[3];
  std::string_view tables[3];
  const char* tags[3] = {"head", "hhea", "OS/2"};
  for (int i = 0; i < 3; ++i) {
    // A table the face lacks comes back as an empty blob, which turns into an empty view here;
    // ReadFaceVerticalMetrics then decides whether the rest is enough.
    blobs[i] = hb_face_reference_table(face, hb_tag_from_string(tags[i], 4));
    unsigned size = 0;
    const char* data = hb_blob_get_data(blobs[i], &size);
    tables[i] = std::string_view(data ? data : "", data ? size : 0);
  }
  // The views point into the blobs' memory, so the blobs may be released after this call and not
  // before. The HarfBuzz font and face are borrowed from the Pango font and are not released here.
  const bool ok = ReadFaceVerticalMetrics(tables[0], tables[1], tables[2], M);
  for (hb_blob_t* b : blobs) hb_blob_destroy(b);
  return ok;
}

// Text as the canvas measures and draws it: line ends and no-break spaces as spaces.
std::string LayoutText(StringView s) {
  // Each replacement is one character for one, so the text keeps its length. A line end left in
  // would make Pango start a new paragraph, and the layout would no longer be the single line the
  // callers place by its first baseline.
  String t(s);
  for (Char& c : t)
    if (c == u'\n' || c == u'\r' || c == 0xA0) c = u' ';
  return StringToUtf8(t);
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing objects

TCairoPtr<cairo_pattern_t> THtBrushCairo::Pattern(const TRectF& B) const {
  // Positions and colours are paired by index, so the shorter list sets the number of stops. With
  // no stops, or for an image brush, the pattern is the brush's plain colour. The bounds B matter
  // for linear gradients alone; a radial one uses its own centre and radius.
  const size_t n = std::min(GradientPositions.size(), GradientColors.size());
  if (Kind == THtBrushKind::hbSolid || Kind == THtBrushKind::hbImage || n == 0) {
    const uint32_t c = FColor;
    return TCairoPtr<cairo_pattern_t>(
        cairo_pattern_create_rgba(((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                  (c & 0xFF) / 255.0, (c >> 24) / 255.0));
  }
  if (Kind == THtBrushKind::hbRadial) {
    // The colours in reverse order and the offsets counted from the outer circle
    // in, as the radial gradient's stops are given.
    TCairoPtr<cairo_pattern_t> p(cairo_pattern_create_radial(FX, FY, 0, FX, FY, Radius));
    // With positions 0, 0.25, 1 and colours red, green, blue the stops are blue at 1, green at
    // 0.75 and red at 0, so the first position belongs to the outer circle and the last to the
    // centre.
    for (size_t i = 0; i < n; ++i)
      AddStop(p.get(), 1 - GradientPositions[i], GradientColors[n - 1 - i]);
    if (Matrix.Flags != THtMatrixFlag::mfIdentity) {
      // A pattern's matrix maps user space to pattern space: the inverse.
      cairo_matrix_t m = CairoMatrix(Matrix);
      // A matrix without an inverse is left out and the gradient is drawn unmapped, since setting
      // a singular pattern matrix would be an error in Cairo.
      if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(p.get(), &m);
    }
    return p;
  }
  // The gradient line relative to the fill rectangle, laid over the shape's bounds.
  double sx, sy, ex, ey;
  const TRectF& R = GradientRect;
  const TRectF& F = FillRect;
  // The gradient line is first turned into fractions of the fill rectangle, which is why an empty
  // width or height is excluded: it would divide by zero. For a fill rectangle 0 to 200 wide and a
  // line from 50 to 150, sx is 0.25 and ex is 0.75; over bounds 400 wide that start at 0 the line
  // runs from 100 to 300.
  if ((R.Left != R.Right || R.Top != R.Bottom) && F.Width() != 0 && F.Height() != 0) {
    sx = (R.Left - F.Left) / F.Width();
    sy = (R.Top - F.Top) / F.Height();
    ex = (R.Right - F.Left) / F.Width();
    ey = (R.Bottom - F.Top) / F.Height();
  } else {
    const double a = Angle < 0 ? Angle + 360 : Angle;
    sx = a <= 180 ? 0.0 : 1.0;
    sy = (a > 90 && a <= 270) ? 0.0 : 1.0;
    const double rad = a * M_PI / 180;
    ex = sx + std::sin(rad);
    ey = sy + std::cos(rad);
  }
  TCairoPtr<cairo_pattern_t> p(
      cairo_pattern_create_linear(B.Left + sx * B.Width(), B.Top + sy * B.Height(),
                                  B.Left + ex * B.Width(), B.Top + ey * B.Height()));
  for (size_t i = 0; i < n; ++i) AddStop(p.get(), GradientPositions[i], GradientColors[i]);
  return p;
}

THtFontCairo::THtFontCairo(THtFontCollection* AOwner, StringView AFamily, float AHeight,
                           THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  // The cast gives null for no owner or an owner of another kind; the lookup below then reports no
  // private family, and the name is resolved without one.
  const auto* fonts = dynamic_cast<const THtCairoFontCollection*>(AOwner);
  Resolution = ResolveFontFamily(RealName.empty() ? FFamily : RealName,
                                 [fonts](StringView Name, String& Family) {
                                   return fonts && fonts->PrivateFamily(Name, Family);
                                 });
  Resolve();
}

void THtFontCairo::SetStyle(THtFontStyles Value) {
  // Resolve loads a font and measures several strings, so an unchanged style skips it. On a change
  // the base call comes first, because Resolve works from FStyle.
  if (Value == FStyle) return;
  THtFont::SetStyle(Value);
  Resolve();
}

// Rebuilds what follows from the family, height and style: the description, the loaded font, the
// vertical metrics and the reference widths. The widths come last, as measuring them goes through
// this same object and needs its description and font in place.
void THtFontCairo::Resolve() {
  FDescription.reset(pango_font_description_new());
  PangoFontDescription* d = FDescription.get();
  pango_font_description_set_family(d, StringToUtf8(Resolution.Family).c_str());
  // Absolute sizes are in Pango units, 1024 to a pixel: a height of 16 gives 16384. The floor of
  // 0.01 keeps a zero or negative height from giving an empty size.
  pango_font_description_set_absolute_size(d, std::max(FHeight, 0.01f) * PANGO_SCALE);
  pango_font_description_set_weight(d, PangoWeight(StyledWeight(Resolution, FStyle)));
  pango_font_description_set_style(d, Resolution.Italic || FStyle.contains(THtFontStyle::hfsItalic)
                                          ? PANGO_STYLE_ITALIC
                                          : PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(
      d, Resolution.Stretch <= 75 ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);

  // Estimates that stand if no font can be loaded: a height of 16 gives a line of 20, an ascent of
  // 16 and a descent of 4.
  LineHeight = FHeight * 1.25f;
  Ascent = LineHeight * 0.8f;
  Descent = LineHeight * 0.2f;
  PangoContext* ctx = MeasureContext();
  FFont.reset(pango_context_load_font(ctx, d));
  PangoFont* font = FFont.get();
  if (!font) return;
  THtFaceVerticalMetrics face;
  PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
  // The face's own tables are preferred. If they are missing or SetFaceVerticalMetrics turns them
  // down, Pango's ascent and descent are rounded to whole pixels and their sum becomes the line
  // height.
  if (!FaceVerticalMetrics(font, face) || !SetFaceVerticalMetrics(face)) {
    Ascent = std::round(pango_units_to_double(pango_font_metrics_get_ascent(m)));
    Descent = std::round(pango_units_to_double(pango_font_metrics_get_descent(m)));
    LineHeight = Ascent + Descent;
  }
  // Pango counts the underline position upward from the baseline, so one below it is negative; the
  // sign is turned and -1.5 becomes 1.5. Strike keeps Pango's direction. DrawString relies on
  // this: it adds Underline to the ascent and subtracts Strike from it. Both thicknesses are at
  // least one pixel.
  Underline = float(-pango_units_to_double(pango_font_metrics_get_underline_position(m)));
  UnderlineHeight =
      std::max(1.0f, float(pango_units_to_double(pango_font_metrics_get_underline_thickness(m))));
  Strike = float(pango_units_to_double(pango_font_metrics_get_strikethrough_position(m)));
  StrikeHeight = std::max(
      1.0f, float(pango_units_to_double(pango_font_metrics_get_strikethrough_thickness(m))));
  pango_font_metrics_unref(m);
  // First character 1 and length -1 stand for the whole string; the default text style brings no
  // letter spacing of its own into the font's widths.
  const auto width = [this](const char16_t* s) {
    return CairoCanvasClass().MeasureString(s, this, THtTextStyle(), 1, 1, -1);
  };
  MinCharWidth = width(u"i");
  // The width of a space between letters: the two spaces are what "H  H" has beyond "HH". If these
  // measure 30 and 22, a space is 4.
  SpaceWidth = (width(u"H  H") - width(u"HH")) / 2;
  FixedCharWidth = width(u"W");
  // The narrow i and the wide W having the same width, within a hundredth of a pixel, marks the
  // font as fixed pitch.
  Fixed = std::fabs(MinCharWidth - FixedCharWidth) < 0.01f;
}

TCairoPtr<PangoLayout> CairoTextLayout(const THtFontCairo& Font, StringView Text,
                                       float LetterSpacing, bool RTL) {
  TCairoPtr<PangoLayout> layout(pango_layout_new(MeasureContext(RTL)));
  pango_layout_set_auto_dir(layout.get(), FALSE);
  pango_layout_set_font_description(layout.get(), Font.Description());
  const std::string text = LayoutText(Text);
  // Pango takes the length in bytes of UTF-8, which is more than the character count once the text
  // leaves ASCII, so it comes from the converted string.
  pango_layout_set_text(layout.get(), text.data(), int(text.size()));
  const bool unkerned = KerningOff(Font.FontFeatureSettings);
  // Attributes cover the whole text unless given a range. Spacing is in Pango units, so 1.5 pixels
  // is 1536. MeasureString passes a spacing of 0 and adds its own, which keeps the widths it
  // caches free of it.
  if (LetterSpacing != 0 || unkerned) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (LetterSpacing != 0)
      pango_attr_list_insert(attrs,
                             pango_attr_letter_spacing_new(int(LetterSpacing * PANGO_SCALE)));
    if (unkerned) pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0"));
    pango_layout_set_attributes(layout.get(), attrs);
    // The list took ownership of the attributes and the layout holds its own reference to the
    // list, so this drops just the reference made here.
    pango_attr_list_unref(attrs);
  }
  return layout;
}

THtBitmapCairo::THtBitmapCairo(int32_t AWidth, int32_t AHeight, bool DIB)
    : THtBitmap(AWidth, AHeight, DIB) {
  SetSize(AWidth, AHeight);
}
int32_t THtBitmapCairo::Width() const {
  return cairo_image_surface_get_width(FSurface.get());
}
int32_t THtBitmapCairo::Height() const {
  return cairo_image_surface_get_height(FSurface.get());
}
void THtBitmapCairo::SetSize(int32_t NewWidth, int32_t NewHeight) {
  // Asking for the present size keeps the surface and its pixels. A new size replaces the surface,
  // and its pixels start out transparent.
  if (FSurface && NewWidth == Width() && NewHeight == Height()) return;
  // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, which would overflow 32 bits
  // and could slip under the limit.
  if (NewWidth < 0 || NewHeight < 0 ||
      int64_t(NewWidth) * int64_t(NewHeight) > THtBitmapData::MaxPixels)
    throw Exception(u"Invalid bitmap size");
  FSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, NewWidth, NewHeight));
}
void THtBitmapCairo::FillRect(const TRect& R, uint32_t Color) {
  TCairoPtr<cairo_t> cr(cairo_create(FSurface.get()));
  // The source operator replaces pixels, alpha included, where the default would blend. Filling
  // with a transparent colour therefore clears the rectangle.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  SetColor(cr.get(), Color);
  cairo_rectangle(cr.get(), R.Left, R.Top, R.Width(), R.Height());
  cairo_fill(cr.get());
}
void THtBitmapCairo::DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool) {
  auto* cr = static_cast<cairo_t*>(Canvas);
  // An empty bitmap must stop here, as its width and height are divisors in the scale below.
  if (!cr || Width() == 0 || Height() == 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
  cairo_clip(cr);
  // The translation comes before the scale so that R's corner is not scaled itself. A bitmap 50
  // wide in a rectangle 100 wide is drawn at scale 2, its first pixel at R.Left.
  cairo_translate(cr, R.Left, R.Top);
  cairo_scale(cr, R.Width() / Width(), R.Height() / Height());
  cairo_set_source_surface(cr, FSurface.get(), 0, 0);
  cairo_paint_with_alpha(cr, Alpha / 255.0);
  cairo_restore(cr);
}

// Converts decoded pixels, stored as blue, green, red and optional alpha bytes, to Cairo's
// premultiplied 32-bit pixels. Null is returned for an empty or oversized image, for a pixel size
// other than 3 or 4 bytes, or when Cairo cannot make the surface; Decode then leaves the image
// without a surface.
TCairoPtr<cairo_surface_t> SurfaceFromBitmapData(const THtBitmapData& Data) {
  const int32_t w = Data.Width(), h = Data.Height(), bytes = Data.PixelBytes();
  if (w <= 0 || h <= 0 || (bytes != 3 && bytes != 4) || int64_t(w) * h > THtBitmapData::MaxPixels)
    return nullptr;
  TCairoPtr<cairo_surface_t> s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Direct access to the pixels is bracketed by a flush before and mark_dirty after, so that Cairo
  // neither holds back drawing nor keeps using what it read earlier. Rows are found by the stride,
  // which may be wider than the pixels.
  cairo_surface_flush(s.get());
  uint8_t* dst = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p = Data.GetScanLine(y);
    auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < w; ++x, p += bytes) {
      const uint32_t a = bytes == 4 ? p[3] : 255;
      // Adding 127 before the division rounds to the nearest value: a channel of 200 at alpha 128
      // gives (25600 + 127) / 255 = 100. Three-byte pixels get alpha 255 and pass through
      // unchanged.
      const auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pm(p[2]) << 16) | (pm(p[1]) << 8) | pm(p[0]);
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

void THtImageCairo::SetData(const TBytes& ABytes, bool Delayed) {
  THtImage::SetData(ABytes, Delayed);
  // New bytes make the old surface and the mark of a finished attempt stale. With Delayed set,
  // decoding waits for the first call of IsLoaded or Surface.
  FDecoded = false;
  FSurface.reset();
  if (!Delayed) Decode();
}
bool THtImageCairo::IsLoaded() {
  // The stream is checked first so that asking about an image whose bytes have not come does not
  // use up its one decoding attempt.
  if (!FDecoded && GetStream()) Decode();
  return Loaded || IsMeta;
}
cairo_surface_t* THtImageCairo::Surface() {
  if (!FDecoded) Decode();
  return FSurface.get();
}
void THtImageCairo::Decode() {
  // Marked before the work, so bytes that fail to decode are tried once and not again at each
  // draw; SetData lifts the mark. Formats other than PNG and JPEG end without a surface.
  FDecoded = true;
  const std::string* s = GetStream();
  if (!s) return;
  std::unique_ptr<THtBitmapData> data;
  const bool ok = Format == ifPNG    ? DecodePNGBytes(*s, data)
                  : Format == ifJPEG ? DecodeJPEGBytes(*s, data)
                                     : false;
  if (!ok || !data) return;
  FSurface = SurfaceFromBitmapData(*data);
  if (!FSurface) return;
  Width = data->Width();
  Height = data->Height();
  Loaded = true;
}

void SetCairoPath(cairo_t* Cr, const THtPath& Path) {
  // Replaces the context's current path with the given one. Cairo transforms points as they are
  // added, so the matrix in force now places the path, and a later matrix change does not move it.
  // A path without records leaves the current path empty.
  cairo_new_path(Cr);
  cairo_set_fill_rule(Cr,
                      Path.FillModeWinding() ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  const THtCustomPath* cp = Path.CustomPath();
  if (!cp) return;
  // After a closed figure Cairo still has a current point, the start of that figure. This flag is
  // what makes the next line start a figure of its own instead of running on from there.
  bool newFigure = true;
  const auto lineTo = [&](double X, double Y) {
    if (newFigure || !cairo_has_current_point(Cr))
      cairo_move_to(Cr, X, Y);
    else
      cairo_line_to(Cr, X, Y);
    newFigure = false;
  };
  const auto start = [&]() {
    // A curve needs a point to start from; with none yet, it starts at the origin.
    if (!cairo_has_current_point(Cr)) cairo_move_to(Cr, 0, 0);
  };
  TPointFArray pts;
  for (int32_t i = 0; i < cp->Count(); ++i) {
    const THtPathRec& r = *cp->GetRec(i);
    switch (r.Kind) {
      case THtPathRecKind::prMoveTo:
        cairo_move_to(Cr, r.Point.X, r.Point.Y);
        newFigure = false;
        break;
      case THtPathRecKind::prLineTo:
        lineTo(r.Point.X, r.Point.Y);
        break;
      case THtPathRecKind::prCurveTo:
        start();
        for (size_t g = 0; g + 3 <= r.Points.size(); g += 3)
          cairo_curve_to(Cr, r.Points[g].X, r.Points[g].Y, r.Points[g + 1].X, r.Points[g + 1].Y,
                         r.Points[g + 2].X, r.Points[g + 2].Y);
        newFigure = false;
        break;
      case THtPathRecKind::prQCurveto:
        start();
        for (size_t g = 0; g + 2 <= r.Points.size(); g += 2) {
          double x0, y0;
          cairo_get_current_point(Cr, &x0, &y0);
          const TPointF c = r.Points[g], e = r.Points[g + 1];
          // Raises a quadratic curve to the cubic Cairo draws: each control point lies two thirds
          // of the way from an end to the quadratic's control point. From (0, 0) by (30, 30) to
          // (60, 0) the cubic's controls are (20, 20) and (40, 20). The start is read anew for
          // each segment, as it is the end of the one before.
          cairo_curve_to(Cr, x0 + 2.0 / 3 * (c.X - x0), y0 + 2.0 / 3 * (c.Y - y0),
                         e.X + 2.0 / 3 * (c.X - e.X), e.Y + 2.0 / 3 * (c.Y - e.Y), e.X, e.Y);
        }
        newFigure = false;
        break;
      case THtPathRecKind::prPolyline:
        for (const TPointF& q : r.Points) lineTo(q.X, q.Y);
        break;
      case THtPathRecKind::prArc: {
        if (r.Points.size() < 3) break;
        double a = 0, sweep = 0;
        ArcParametric(r, a, sweep);
        // The first point is the top left corner of the arc's box and the second its size, so the
        // halves are the radii and, added to the corner, give the centre.
        const float rx = r.Points[1].X / 2, ry = r.Points[1].Y / 2;
        pts.clear();
        ArctoBezier(r.Points[0].X + rx, r.Points[0].Y + ry, rx, ry, a, sweep, pts);
        if (pts.empty()) break;
        // The first point returned is the arc's start, joined by a line to an open figure or begun
        // as a new one. The rest come in threes: two control points and an end.
        lineTo(pts[0].X, pts[0].Y);
        for (size_t g = 1; g + 3 <= pts.size(); g += 3)
          cairo_curve_to(Cr, pts[g].X, pts[g].Y, pts[g + 1].X, pts[g + 1].Y, pts[g + 2].X,
                         pts[g + 2].Y);
        break;
      }
      case THtPathRecKind::prEllipse: {
        if (r.Points.size() < 2) break;
        const double w = r.Points[1].X, h = r.Points[1].Y;
        // A zero side would make the scale below singular and put the context in an error state.
        if (w == 0 || h == 0) break;
        // Without a new sub-path Cairo would join the current point to the start of the circle
        // with a line.
        cairo_new_sub_path(Cr);
        cairo_save(Cr);
        cairo_translate(Cr, r.Points[0].X + w / 2, r.Points[0].Y + h / 2);
        cairo_scale(Cr, w / 2, h / 2);
        cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
        // Restores the matrix alone as far as the path goes: the current path is not part of the
        // saved state, so the unit circle stays, already stretched to the ellipse.
        cairo_restore(Cr);
        cairo_close_path(Cr);
        newFigure = true;
        break;
      }
      case THtPathRecKind::prStartFigure:
        newFigure = true;
        break;
      case THtPathRecKind::prCloseFigure:
        if (cairo_has_current_point(Cr)) cairo_close_path(Cr);
        newFigure = true;
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The descriptor

std::unique_ptr<THtCanvas> THtCanvasCairoClass::CreateCanvas() const {
  return std::make_unique<THtCanvasCairo>(this);
}
std::unique_ptr<THtFontCollection> THtCanvasCairoClass::CreateFontCollection() const {
  return std::make_unique<THtCairoFontCollection>(this, false);
}
std::unique_ptr<THtBrush> THtCanvasCairoClass::CreateBrush(uint32_t AColor) const {
  return std::make_unique<THtBrushCairo>(AColor);
}
std::unique_ptr<THtFont> THtCanvasCairoClass::CreateFont(THtFontCollection* AOwner,
                                                         StringView AFamily, float AHeight,
                                                         THtFontStyles AStyle) const {
  return std::make_unique<THtFontCairo>(AOwner, AFamily, AHeight, AStyle);
}
std::unique_ptr<THtImage> THtCanvasCairoClass::CreateImage() const {
  return std::make_unique<THtImageCairo>();
}
std::unique_ptr<THtBitmap> THtCanvasCairoClass::CreateBitmap(int32_t AWidth, int32_t AHeight,
                                                             bool DIB) const {
  return std::make_unique<THtBitmapCairo>(AWidth, AHeight, DIB);
}
THtCanvasFlags THtCanvasCairoClass::GetFlags() const {
  THtCanvasFlags f;
  f.include(THtCanvasFlag::hcfCacheTextWidth);
  f.include(THtCanvasFlag::hcfSupportsSimpleLayouts);
  return f;
}
void THtCanvasCairoClass::GetFonts(std::vector<String>& List) const {
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &n);
  for (int i = 0; i < n; ++i) List.push_back(Utf8ToString(pango_font_family_get_name(families[i])));
  // Pango hands over the array and keeps the families in it, so just the array is freed. Names are
  // added to what List already holds.
  g_free(families);
}

namespace {

// Glyph images at quarter pixels. Cairo 1.16 puts every glyph's image on a whole device pixel,
// where the Qt canvas draws glyphs at their fractional positions, so text drawn glyph by glyph
// would sit up to half a pixel off its place. Each face has a user font whose glyph 4 g + q is
// the face's glyph g, its unhinted outline moved right by q quarters of a device pixel: a glyph
// goes to the whole pixel left of its position as the glyph of the quarter that remains, and
// Cairo keeps the user font's glyph images as it keeps the face's own.
const cairo_user_data_key_t kQuarterFaceKey{};

cairo_status_t RenderQuarterGlyph(cairo_scaled_font_t* Scaled, unsigned long Glyph, cairo_t* Cr,
                                  cairo_text_extents_t*) {
  // The face to take outlines from travels as user data on the user font, put there by
  // QuarterFace.
  auto* face = static_cast<cairo_font_face_t*>(
      cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(Scaled), &kQuarterFaceKey));
  if (!face) return CAIRO_STATUS_USER_FONT_ERROR;
  // Cr draws in the em square, its matrix the scaled font's: a device pixel is 1 / xx of it.
  cairo_matrix_t scale;
  cairo_scaled_font_get_scale_matrix(Scaled, &scale);
  if (!(scale.xx > 0)) return CAIRO_STATUS_SUCCESS;
  cairo_set_font_face(Cr, face);
  cairo_set_font_size(Cr, 1);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(Cr, o);
  cairo_font_options_destroy(o);
  // The low two bits are the quarter and the rest is the face's glyph. Glyph 151 at scale 16 is
  // glyph 37 with quarter 3, moved by 0.75 / 16 = 0.046875 of the em, which is three quarters of a
  // device pixel.
  const cairo_glyph_t g{Glyph >> 2, double(Glyph & 3) / 4 / scale.xx, 0};
  cairo_glyph_path(Cr, &g, 1);
  cairo_fill(Cr);
  return cairo_status(Cr);
}

// A face of colour glyphs (emoji pictures) or of bitmaps, which have no outline to move.
bool HasColourGlyphs(cairo_scaled_font_t* Scaled) {
  // A font that is not FreeType's cannot be asked here and is treated as one with colour glyphs,
  // which leaves it on whole pixels. The lock may yield no face, and then there is nothing to
  // unlock.
  if (cairo_scaled_font_get_type(Scaled) != CAIRO_FONT_TYPE_FT) return true;
  FT_Face face = cairo_ft_scaled_font_lock_face(Scaled);
  const bool colour = !face || FT_HAS_COLOR(face) || !FT_IS_SCALABLE(face);
  if (face) cairo_ft_scaled_font_unlock_face(Scaled);
  return colour;
}

// The user font of a scaled font's face, made on first use and kept for the process (Cairo's
// caches of scaled fonts and glyph images are keyed by face; the user font holds the face, so no
// other face takes its address); null for a face of colour glyphs, which stay on whole pixels.
cairo_font_face_t* QuarterFace(cairo_scaled_font_t* Scaled) {
  cairo_font_face_t* face = cairo_scaled_font_get_font_face(Scaled);
  // Never destroyed: Cairo and Pango keep their fonts to the end of the process too.
  static std::mutex lock;
  static auto* faces = new std::unordered_map<cairo_font_face_t*, cairo_font_face_t*>;
  // Held through both the lookup and the making of the font, so two threads cannot each make a
  // user font for the same face.
  std::lock_guard<std::mutex> guard(lock);
  auto [it, added] = faces->try_emplace(face, nullptr);
  if (added && !HasColourGlyphs(Scaled)) {
    cairo_font_face_t* f = cairo_user_font_face_create();
    cairo_user_font_face_set_render_glyph_func(f, RenderQuarterGlyph);
    // The user data owns one reference to the face and releases it through the callback, so the
    // face lives as long as its user font does.
    cairo_font_face_set_user_data(
        f, &kQuarterFaceKey, cairo_font_face_reference(face),
        [](void* P) { cairo_font_face_destroy(static_cast<cairo_font_face_t*>(P)); });
    it->second = f;
  }
  return it->second;
}

// Shows the glyphs of Scaled (positions in user space) each at its quarter of a device pixel,
// for a matrix without turns, through the quarter font of Quarters (made anew for another
// scale); other matrices, and colour glyphs, draw them as Cairo places them.
void ShowGlyphsAtQuarters(cairo_t* Cr, cairo_scaled_font_t* Scaled,
                          const std::vector<cairo_glyph_t>& Glyphs, TCairoQuarterFonts& Quarters) {
  cairo_matrix_t m;
  cairo_get_matrix(Cr, &m);
  // Mirrored and zero scales count as turned too: the placing below divides by xx and takes the
  // quarter to the right to be a positive step.
  const bool turned = m.yx != 0 || m.xy != 0 || !(m.xx > 0) || !(m.yy > 0);
  // Just the scale is compared, not the font, so one Quarters must always be used with the same
  // scaled font. The scale is stored before the face is looked up, so a null result is kept as
  // well and not asked for again until the scale changes.
  if (!turned && (Quarters.XX != m.xx || Quarters.YY != m.yy)) {
    Quarters.XX = m.xx;
    Quarters.YY = m.yy;
    Quarters.Font.reset();
    if (cairo_font_face_t* face = QuarterFace(Scaled)) {
      cairo_matrix_t fm, ctm = m;
      // The translation does not shape glyphs, and the font is kept by scale alone, so it is left
      // out: scrolling a page then reuses the same font.
      ctm.x0 = ctm.y0 = 0;
      cairo_scaled_font_get_font_matrix(Scaled, &fm);
      cairo_font_options_t* o = cairo_font_options_create();
      cairo_scaled_font_get_font_options(Scaled, o);
      Quarters.Font.reset(cairo_scaled_font_create(face, &fm, &ctm, o));
      cairo_font_options_destroy(o);
    }
  }
  if (turned || !Quarters.Font) {
    cairo_set_scaled_font(Cr, Scaled);
    cairo_show_glyphs(Cr, Glyphs.data(), int(Glyphs.size()));
    return;
  }
  thread_local std::vector<cairo_glyph_t> placed;
  placed.clear();
  for (const cairo_glyph_t& g : Glyphs) {
    const double device = m.xx * g.x + m.x0;
    // Drops glyphs whose place is not finite or lies too far out to be rounded to a pixel, and
    // those whose number would overflow when multiplied by 4.
    if (!std::isfinite(device) || std::fabs(device) > 1e9 || g.index > (~0ul >> 2)) continue;
    double whole = std::floor(device);
    // A glyph at device position 10.6 goes to pixel 10 as quarter 2, since 0.6 * 4 = 2.4 rounds to
    // 2. At 10.9 the result is 4, which is the next whole pixel, 11, with quarter 0.
    const int q = std::clamp(int(std::lround((device - whole) * 4)), 0, 4);
    if (q == 4) whole += 1;
    // Cairo takes positions in user space, so the whole pixel goes back through the matrix. The
    // vertical position is passed on as it was.
    placed.push_back({g.index * 4 + unsigned(q % 4), (whole - m.x0) / m.xx, g.y});
  }
  cairo_set_scaled_font(Cr, Quarters.Font.get());
  cairo_show_glyphs(Cr, placed.data(), int(placed.size()));
}

}  // namespace

// Draws a layout with its top left corner at the current point, run by run, so that its glyphs get
// the same quarter pixel placing as directly shaped text. Under a turned or skewed matrix Pango
// draws the layout itself. Callers must set the current point and the colour first.
void ShowCairoLayout(cairo_t* Cr, PangoLayout* Layout) {
  cairo_matrix_t m;
  cairo_get_matrix(Cr, &m);
  if (m.yx != 0 || m.xy != 0) {
    pango_cairo_show_layout(Cr, Layout);
    return;
  }
  double x0 = 0, y0 = 0;
  cairo_get_current_point(Cr, &x0, &y0);
  PangoLayoutIter* iter = pango_layout_get_iter(Layout);
  thread_local std::vector<cairo_glyph_t> glyphs;
  do {
    PangoGlyphItem* run = pango_layout_iter_get_run_readonly(iter);
    // A null run marks the end of a line. Continuing in this loop still evaluates its condition,
    // so the iterator moves on.
    if (!run || !run->item->analysis.font) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    const double baseline = y0 + pango_units_to_double(pango_layout_iter_get_baseline(iter));
    double x = x0 + pango_units_to_double(logical.x);
    const PangoGlyphString* gs = run->glyphs;
    bool own = true;
    glyphs.clear();
    for (int i = 0; i < gs->num_glyphs; ++i) {
      const PangoGlyphInfo& gi = gs->glyphs[i];
      // One glyph the font lacks sends the whole run to Pango, which draws a box in its place.
      // Empty glyphs are left out of the list, yet their width still moves x along.
      if (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) own = false;
      if (gi.glyph != PANGO_GLYPH_EMPTY && !(gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        glyphs.push_back({gi.glyph, x + pango_units_to_double(gi.geometry.x_offset),
                          baseline + pango_units_to_double(gi.geometry.y_offset)});
      x += pango_units_to_double(gi.geometry.width);
    }
    if (!own) {
      cairo_move_to(Cr, x0 + pango_units_to_double(logical.x), baseline);
      pango_cairo_show_glyph_string(Cr, run->item->analysis.font, run->glyphs);
    } else if (!glyphs.empty()) {
      // A fresh one for each run, since runs may differ in font and the holder does not notice a
      // change of font.
      TCairoQuarterFonts quarters;
      ShowGlyphsAtQuarters(
          Cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)), glyphs,
          quarters);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

namespace {

// Text the font alone draws, left to right, shaped by HarfBuzz on the font Pango chose, as a
// Pango layout of one run shapes it (kerning and ligatures on, unhinted, unrounded) without the
// layout's itemizing: the thread's buffer of its glyphs, with positions in Pango units. Null
// for text that needs more (a character of a right-to-left or complex script, a surrogate, a
// control, or one the font lacks: Pango would take another font for it).
hb_buffer_t* ShapeSimpleText(const THtFontCairo& Font, StringView Text) {
  PangoFont* pf = Font.PangoFontObject();
  hb_font_t* hb = pf ? pango_font_get_hb_font(pf) : nullptr;
  if (!hb || Text.empty()) return nullptr;
  int xs = 0, ys = 0;
  hb_font_get_scale(hb, &xs, &ys);
  if (xs <= 0) return nullptr;
  for (Char c : Text) {
    // Line ends fall under the controls refused here, so such text takes the layout route, where
    // LayoutText turns them into spaces. A no-break space is shaped as a plain space on both
    // routes.
    if (c >= 0x0590 || c < 0x20 || (c >= 0x7F && c < 0xA0)) return nullptr;
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(hb, c == 0xA0 ? u' ' : c, &glyph)) return nullptr;
  }
  // One buffer per thread, cleared and filled again by each call: the caller must read the glyphs
  // before more text is shaped on the thread, and must not destroy the buffer.
  thread_local std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buffer(hb_buffer_create(),
                                                                           hb_buffer_destroy);
  hb_buffer_t* b = buffer.get();
  hb_buffer_clear_contents(b);
  for (size_t i = 0; i < Text.size(); ++i)
    hb_buffer_add(b, Text[i] == 0xA0 ? u' ' : Text[i], unsigned(i));
  hb_buffer_set_content_type(b, HB_BUFFER_CONTENT_TYPE_UNICODE);
  hb_buffer_guess_segment_properties(b);
  // Set after the guess, which fills in script and language from the text, so that the direction
  // is left to right whatever was guessed.
  hb_buffer_set_direction(b, HB_DIRECTION_LTR);
  // font-kerning: none shapes without the font's kerning.
  static const hb_feature_t kNoKern = {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START,
                                       HB_FEATURE_GLOBAL_END};
  if (KerningOff(Font.FontFeatureSettings))
    hb_shape(hb, b, &kNoKern, 1);
  else
    hb_shape(hb, b, nullptr, 0);
  return b;
}

// The width of simple text (ShapeSimpleText); false for other text.
bool ShapedWidth(const THtFontCairo& Font, StringView Text, float& Width) {
  hb_buffer_t* b = ShapeSimpleText(Font, Text);
  if (!b) return false;
  unsigned n = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
  int64_t sum = 0;
  // Summed as whole Pango units and converted once at the end, so rounding does not build up:
  // advances of 8192 and 7168 make 15360, or 15 pixels.
  for (unsigned i = 0; i < n; ++i) sum += pos[i].x_advance;
  // The font's scale is its size in Pango units, glyph advances come in the same units.
  Width = float(double(sum) / PANGO_SCALE);
  return true;
}

}  // namespace

float THtCanvasCairoClass::MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle,
                                         float, int32_t AFirstChar, int32_t ALength) const {
  auto* f = dynamic_cast<THtFontCairo*>(Font);
  if (!f || !ResolveRange(s, AFirstChar, ALength)) return 0;
  // Letter spacing counts once for each character, the last included. For 5 characters with
  // spacing 2 and a width of 40, the result is 50 plus the kerning.
  const float spacing = float(ALength) * TextStyle.LetterSpacing;
  const auto width = [f](StringView Text) {
    float w = 0;
    if (!ShapedWidth(*f, Text, w)) {
      const TCairoPtr<PangoLayout> layout = CairoTextLayout(*f, Text, 0);
      PangoRectangle logical;
      pango_layout_get_extents(layout.get(), nullptr, &logical);
      w = float(pango_units_to_double(logical.width));
    }
    return w;
  };
  // Kerning and spacing stay outside the cached width, so one entry serves the same text under
  // different letter spacings. A miss measures by HarfBuzz where ShapedWidth can and by a Pango
  // layout otherwise.
  const float kerning = f->KerningAfter(s, AFirstChar, ALength, width);
  float w = 0;
  if (f->GetWidth(s, AFirstChar, ALength, w)) return w + kerning + spacing;
  w = width(s.substr(size_t(AFirstChar - 1), size_t(ALength)));
  f->AddWidth(s, AFirstChar, ALength, w);
  return w + kerning + spacing;
}

namespace {
// A context on a 1 x 1 surface for the questions asked of paths.
cairo_t* QueryContext() {
  // Cairo's fill and stroke tests ignore the surface's size and the clip, so one pixel is enough
  // for a path of whatever extent. The matrix is left at identity, which keeps the questions in
  // the path's own coordinates.
  thread_local TCairoPtr<cairo_surface_t> s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  thread_local TCairoPtr<cairo_t> cr(cairo_create(s.get()));
  return cr.get();
}
}  // namespace

bool THtCanvasCairoClass::PointInPath(float X, float Y, THtPath* Path) const {
  if (!Path) return false;
  cairo_t* cr = QueryContext();
  SetCairoPath(cr, *Path);
  return cairo_in_fill(cr, X, Y);
}

bool THtCanvasCairoClass::PointOnPath(float X, float Y, THtPath* Path, float w) const {
  if (!Path) return false;
  cairo_t* cr = QueryContext();
  SetCairoPath(cr, *Path);
  // Cairo finds no point on a stroke of zero width, so the width has a small floor.
  cairo_set_line_width(cr, std::max(w, 0.01f));
  return cairo_in_stroke(cr, X, Y);
}

const THtCanvasCairoClass& CairoCanvasClass() {
  // Made on first use. Fonts measure their reference widths through it while being built, when no
  // canvas need exist.
  static const THtCanvasCairoClass c;
  return c;
}

// ---------------------------------------------------------------------------
// Scenes, state and transforms

THtCanvasCairo::THtCanvasCairo(const THtCanvasClass* AClass) : THtCanvas(AClass) {}

THtCanvasCairo::~THtCanvasCairo() {
  // Closes a scene left open, which also gives a host's context back in the state it came in.
  if (FCr) EndScene();
}

void THtCanvasCairo::BeginScene(const THtCanvasScene& AScene) {
  // Scenes do not nest: one still open is ended first. The base call comes next, as the code below
  // reads the scene it was given from Scene.
  if (FCr) EndScene();
  THtCanvas::BeginScene(AScene);
  FSaved = 0;
  auto* bitmap = static_cast<THtBitmap*>(Scene.Bitmap);
  if (bitmap && !dynamic_cast<THtBitmapCairo*>(bitmap))
    throw Exception(u"The scene's bitmap is not a Cairo bitmap");
  if (!bitmap && Scene.Canvas) {
    FCr = static_cast<cairo_t*>(Scene.Canvas);
    if (cairo_status(FCr) != CAIRO_STATUS_SUCCESS)
      throw Exception(u"The scene's Cairo context is in an error state");
    // Paired with the restore that FHostSaved calls for in EndScene, so the clip, matrix and
    // operator set during the scene do not stay on the host.
    cairo_save(FCr);
    FHostSaved = 1;
    cairo_matrix_t m;
    cairo_get_matrix(FCr, &m);
    // The host's own matrix becomes the base that ApplyMatrix multiplies into each later
    // transform; setting the current matrix alone would lose the host's placing.
    InitialMatrix.Init(float(m.xx), float(m.yx), float(m.xy), float(m.yy), float(m.x0),
                       float(m.y0));
    cairo_surface_t* target = cairo_get_target(FCr);
    // Null for a host that is not an image: there are no pixels to reach directly, and BlurRect
    // then does nothing.
    FTarget = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE ? target : nullptr;
  } else {
    if (bitmap) {
      FTarget = static_cast<THtBitmapCairo*>(bitmap)->Surface();
    } else {
      const int32_t w = std::max(Scene.ViewPort.Right, 1), h = std::max(Scene.ViewPort.Bottom, 1);
      if (int64_t(w) * h > THtBitmapData::MaxPixels)
        throw Exception(u"The scene is larger than the largest bitmap");
      // The canvas's surface is kept from scene to scene while the size holds.
      if (!FSurface || cairo_image_surface_get_width(FSurface.get()) != w ||
          cairo_image_surface_get_height(FSurface.get()) != h)
        FSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
      FTarget = FSurface.get();
    }
    FOwnCr.reset(cairo_create(FTarget));
    FCr = FOwnCr.get();
    FHostSaved = 0;
    // A reused surface or a given bitmap still has its earlier pixels, so the scene starts by
    // wiping them to transparent. A host's context is left as it is.
    cairo_set_operator(FCr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(FCr);
    cairo_set_operator(FCr, CAIRO_OPERATOR_OVER);
    InitialMatrix.Init(ScreenScale, 0, 0, ScreenScale, 0, 0);
  }
  // The clip: the update rectangles, or the clip rectangle.
  const cairo_matrix_t initial = CairoMatrix(InitialMatrix);
  cairo_set_matrix(FCr, &initial);
  // The clip is set under the initial matrix, before the view's offset and scale, so its
  // rectangles are not moved by scrolling. Several update rectangles go into one path, as clipping
  // to them one by one would leave just what they share.
  if (!Scene.UpdateRects->empty())
    for (const TRect& r : *Scene.UpdateRects)
      cairo_rectangle(FCr, r.Left, r.Top, r.Width(), r.Height());
  else
    cairo_rectangle(FCr, Scene.ClipRect.Left, Scene.ClipRect.Top, Scene.ClipRect.Width(),
                    Scene.ClipRect.Height());
  cairo_clip(FCr);
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_DEFAULT);
  TranslateTransform(float(Scene.ViewPort.Left), float(Scene.ViewPort.Top));
  if (Scene.Scale != 1) ScaleTransform(Scene.Scale, Scene.Scale);
}

void THtCanvasCairo::EndScene() {
  if (FCr) {
    // Undo what the scene left open on a host's context.
    for (; FSaved > 0; --FSaved) cairo_restore(FCr);
    if (FHostSaved) cairo_restore(FCr);
    FHostSaved = 0;
    if (FOwnCr) FOwnCr.reset();
    if (FTarget) cairo_surface_flush(FTarget);
    FCr = nullptr;
    FTarget = nullptr;
  }
  THtCanvas::EndScene();
}

void THtCanvasCairo::ApplyMatrix() {
  if (!FCr) return;
  // Points go through the current matrix first and the initial one after it.
  THtMatrixData m = InitialMatrix;
  m.Multiply(FCurrentMatrix);
  const cairo_matrix_t cm = CairoMatrix(m);
  // A singular matrix (a scale of 0) would put the context in an error state for good.
  cairo_matrix_t probe = cm;
  if (cairo_matrix_invert(&probe) != CAIRO_STATUS_SUCCESS) {
    cairo_matrix_t tiny;
    // Instead, what is drawn shrinks to almost nothing near the origin: 500 units become 0.0005 of
    // a pixel. The next matrix with an inverse replaces this one as usual.
    cairo_matrix_init_scale(&tiny, 1e-6, 1e-6);
    cairo_set_matrix(FCr, &tiny);
    return;
  }
  cairo_set_matrix(FCr, &cm);
}

void THtCanvasCairo::SaveState() {
  // Cairo's state also holds the clip, the antialiasing and the operator, so these come back with
  // the matrix in RestoreState.
  if (FCr) cairo_save(FCr);
  ++FSaved;
  THtCanvas::SaveState();
}

void THtCanvasCairo::RestoreState() {
  // An extra restore must stop here: on a host's context it would undo the save made in BeginScene
  // and hand drawing back to the host's own state.
  if (FSaved <= 0) throw Exception(u"Restore from empty Cairo state stack");
  --FSaved;
  if (FCr) cairo_restore(FCr);
  THtCanvas::RestoreState();
}

void THtCanvasCairo::IntersectClip(const TRectF& R) {
  if (!FCr) return;
  // Points left over from an earlier path would otherwise become part of the clip.
  cairo_new_path(FCr);
  cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
  cairo_clip(FCr);
}

void THtCanvasCairo::IntersectClip(THtPath* ClipPath) {
  if (!FCr || !ClipPath) return;
  SetCairoPath(FCr, *ClipPath);
  cairo_clip(FCr);
}

void THtCanvasCairo::SetClip(const TRectF& R) {
  if (!FCr) return;
  // Clips in Cairo can only narrow, so replacing one means dropping them all, the scene's own from
  // BeginScene included, until the state is restored.
  cairo_reset_clip(FCr);
  IntersectClip(R);
}

void THtCanvasCairo::SetSmoothingMode(bool Smooth) {
  if (FCr) cairo_set_antialias(FCr, Smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void THtCanvasCairo::SetCompositingMode(bool ModeOver) {
  if (FCr) cairo_set_operator(FCr, ModeOver ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
}

void THtCanvasCairo::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtCanvas::MatrixTransform(M, Add);
  ApplyMatrix();
}

void THtCanvasCairo::Clear(uint32_t AColor) {
  if (!FCr) return;
  if (FOwnCr && AColor == 0) return;
  cairo_save(FCr);
  cairo_identity_matrix(FCr);
  // On its own surface or with an opaque colour the canvas replaces the pixels; a translucent
  // colour on a host's context is laid over what the host has drawn there.
  cairo_set_operator(
      FCr, FOwnCr || (AColor >> 24) == 0xFF ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
  SetColor(FCr, AColor);
  cairo_paint(FCr);
  cairo_restore(FCr);
}

// ---------------------------------------------------------------------------
// Drawing

// Without antialiasing Cairo takes a pixel whose centre lies on a shape's top or left edge, so
// an edge at a half pixel (a box at y = 101.5) starts a pixel above where the Qt canvas and
// browsers start it. The current path moves by a 256th of a device pixel down and right
// before an aliased fill or stroke, which puts such edges on the next pixel as they round
// there, and moves no other edge off its pixel.
void THtCanvasCairo::NudgeAliasedPath() {
  if (cairo_get_antialias(FCr) != CAIRO_ANTIALIAS_NONE) return;
  cairo_matrix_t m;
  cairo_get_matrix(FCr, &m);
  // Under the identity matrix the copied path is in device pixels, so the step has the same size
  // at each zoom. The user matrix comes back at the end, and the path added in between stays where
  // it is.
  cairo_identity_matrix(FCr);
  cairo_path_t* path = cairo_copy_path(FCr);
  if (path->status == CAIRO_STATUS_SUCCESS) {
    constexpr double kNudge = 1.0 / 256;
    // A part's length counts its header too, so its points start at index 1, and a part that
    // closes a figure has none. An edge at 101.5 moves to 101.50390625.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length)
      for (int k = 1; k < path->data[i].header.length; ++k) {
        path->data[i + k].point.x += kNudge;
        path->data[i + k].point.y += kNudge;
      }
    cairo_new_path(FCr);
    cairo_append_path(FCr, path);
  }
  cairo_path_destroy(path);
  cairo_set_matrix(FCr, &m);
}

void THtCanvasCairo::Stroke(THtPen* Pen) {
  // Expects the path to be set already and uses it up.
  NudgeAliasedPath();
  SetColor(FCr, Pen->Color());
  cairo_set_line_width(FCr, Pen->Width());
  cairo_set_line_join(FCr, Pen->LineJoin() == THtLineJoin::ljRound   ? CAIRO_LINE_JOIN_ROUND
                           : Pen->LineJoin() == THtLineJoin::ljBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                     : CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(FCr, Pen->LineCap() == THtLineCap::lcRound    ? CAIRO_LINE_CAP_ROUND
                          : Pen->LineCap() == THtLineCap::lcSquare ? CAIRO_LINE_CAP_SQUARE
                                                                   : CAIRO_LINE_CAP_BUTT);
  std::vector<double> dashes;
  // Dashes scale with the pen but not below a width of 1: at width 2 a dash is 8 on and 4 off, at
  // width 0.5 it is 4 on and 2 off.
  const float w = std::max(Pen->Width(), 1.0f);
  switch (Pen->Style()) {
    case THtPenStyle::hpsDash:
      dashes = {4 * w, 2 * w};
      break;
    case THtPenStyle::hpsDot:
      dashes = {w, 2 * w};
      break;
    case THtPenStyle::hpsDashDot:
      dashes = {4 * w, 2 * w, w, 2 * w};
      break;
    case THtPenStyle::hpsDashDotDot:
      dashes = {4 * w, 2 * w, w, 2 * w, w, 2 * w};
      break;
    default:
      break;
  }
  // The pen's own dash list replaces the pattern of its style. Negative lengths are raised to 0,
  // because Cairo answers one with an error state.
  if (!Pen->Dashes.empty()) {
    dashes.clear();
    for (float d : Pen->DashesInPixels()) dashes.push_back(std::max(d, 0.0f));
  }
  cairo_set_dash(FCr, dashes.data(), int(dashes.size()), Pen->DashOffset());
  cairo_stroke(FCr);
  // DrawDecoration strokes solid lines without setting a dash, so one left behind here would show
  // up in underlines.
  cairo_set_dash(FCr, nullptr, 0, 0);
}

void THtCanvasCairo::Fill(THtBrush* Brush) {
  NudgeAliasedPath();
  // A brush of another class has no pattern to give and fills with its plain colour.
  auto* b = dynamic_cast<THtBrushCairo*>(Brush);
  const size_t stops = b ? std::min(b->GradientPositions.size(), b->GradientColors.size()) : 0;
  if (!b || stops == 0 || b->Kind == THtBrushKind::hbSolid || b->Kind == THtBrushKind::hbImage) {
    // A plain colour needs neither the shape's bounds nor a pattern of its own.
    SetColor(FCr, Brush->Color());
  } else {
    double x1, y1, x2, y2;
    // The extents are in user space, as are the pattern's coordinates, and must be read before the
    // fill consumes the path. The context keeps its own reference to the pattern, so the local one
    // may go.
    cairo_path_extents(FCr, &x1, &y1, &x2, &y2);
    const TCairoPtr<cairo_pattern_t> p = b->Pattern({float(x1), float(y1), float(x2), float(y2)});
    cairo_set_source(FCr, p.get());
  }
  cairo_fill(FCr);
}

void THtCanvasCairo::DrawPath(THtPen* Pen, THtPath* Path) {
  if (!FCr || !Pen || !Path || Pen->Style() == THtPenStyle::hpsClear) return;
  SetCairoPath(FCr, *Path);
  Stroke(Pen);
}

void THtCanvasCairo::FillPath(THtBrush* Brush, THtPath* Path) {
  if (!FCr || !Brush || !Path) return;
  SetCairoPath(FCr, *Path);
  Fill(Brush);
}

void THtCanvasCairo::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (!FCr || !Pen) return;
  cairo_new_path(FCr);
  cairo_move_to(FCr, x1, y1);
  cairo_line_to(FCr, x2, y2);
  Stroke(Pen);
}

void THtCanvasCairo::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FCr || !Brush) return;
  const std::unique_ptr<THtPath> p = NewPath(false);
  p->AddEllipse(X, Y, w, h);
  FillPath(Brush, p.get());
}

void THtCanvasCairo::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FCr || !Pen) return;
  const std::unique_ptr<THtPath> p = NewPath(false);
  p->AddEllipse(X, Y, w, h);
  DrawPath(Pen, p.get());
}

void THtCanvasCairo::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  if (!FCr || !Brush) return;
  cairo_new_path(FCr);
  cairo_set_fill_rule(FCr, CAIRO_FILL_RULE_WINDING);
  cairo_rectangle(FCr, X, Y, w, h);
  Fill(Brush);
}

void THtCanvasCairo::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  if (!FCr || !Pen) return;
  // Flat caps and mitred joins stay on the pen.
  Pen->SetLineJoin(THtLineJoin::ljMiter);
  Pen->SetLineCap(THtLineCap::lcFlat);
  const float pw = Pen->Width();
  cairo_new_path(FCr);
  // The outline is moved in by half the pen so the stroke stays inside the box: at X = 10, width
  // 100 and pen 4 the path runs from 12 to 108 and the ink from 10 to 110.
  cairo_rectangle(FCr, X + pw / 2, Y + pw / 2, w - pw, h - pw);
  Stroke(Pen);
}

void THtCanvasCairo::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  if (!FCr || !Pen || Pen->Style() == THtPenStyle::hpsClear) return;
  // As a rectangle's, the stroke lies inside: centred on the edge inset by half the width,
  // the radii at most half the box.
  const float pw = Pen->Width();
  const TRectF inner{R.Left + pw / 2, R.Top + pw / 2, R.Right - pw / 2, R.Bottom - pw / 2};
  // In a box 100 by 40 with a pen of 2 and both radii 30, rx stays 30, while ry is first cut to 20
  // and then to 19, half the inner height. The inner bound is held at 0 or more because std::clamp
  // needs ordered limits, which a pen wider than the box would break.
  const float rx =
      std::clamp(std::min(RadiusX, R.Width() / 2), 0.0f, std::max(inner.Width() / 2, 0.0f));
  const float ry =
      std::clamp(std::min(RadiusY, R.Height() / 2), 0.0f, std::max(inner.Height() / 2, 0.0f));
  const std::unique_ptr<THtPath> p = NewPath(false);
  if (rx <= 0 || ry <= 0)
    p->AddRectangle(inner.Left, inner.Top, inner.Width(), inner.Height());
  else
    p->AddRoundRect(inner, rx, ry);
  DrawPath(Pen, p.get());
}

void THtCanvasCairo::DrawBitmap(THtBitmap* B, const TRectF& DestR, const TRect& SrcR,
                                float Opacity) {
  auto* b = dynamic_cast<THtBitmapCairo*>(B);
  if (!FCr || !b || SrcR.Width() <= 0 || SrcR.Height() <= 0) return;
  cairo_save(FCr);
  cairo_new_path(FCr);
  cairo_rectangle(FCr, DestR.Left, DestR.Top, DestR.Width(), DestR.Height());
  cairo_clip(FCr);
  cairo_translate(FCr, DestR.Left, DestR.Top);
  cairo_scale(FCr, DestR.Width() / SrcR.Width(), DestR.Height() / SrcR.Height());
  // The surface is shifted so that the corner of SrcR meets that of DestR, and the clip cuts off
  // the rest. A part from 10 to 30 drawn 40 wide has scale 2 and starts with source pixel 10 at
  // DestR.Left.
  cairo_set_source_surface(FCr, b->Surface(), -SrcR.Left, -SrcR.Top);
  cairo_pattern_set_extend(cairo_get_source(FCr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(FCr, Opacity);
  cairo_restore(FCr);
}

void THtCanvasCairo::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (!FCr || !Image) return;
  if (Image->IsMeta) {
    THtCanvas::DrawImage(Image, R, Opacity);
    return;
  }
  auto* img = dynamic_cast<THtImageCairo*>(Image);
  // IsLoaded decodes a delayed image, and the width and height used as divisors below are filled
  // in by that, so it must come before they are read.
  if (!img || !img->IsLoaded()) return;
  cairo_surface_t* s = img->Surface();
  if (!s || Image->Width <= 0 || Image->Height <= 0 || R.Width() <= 0 || R.Height() <= 0) return;
  cairo_save(FCr);
  cairo_new_path(FCr);
  cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
  cairo_clip(FCr);
  cairo_translate(FCr, R.Left, R.Top);
  cairo_scale(FCr, R.Width() / Image->Width, R.Height() / Image->Height);
  cairo_set_source_surface(FCr, s, 0, 0);
  // Scaled edges take the edge pixels, not the transparency beyond them.
  cairo_pattern_set_filter(cairo_get_source(FCr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(FCr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(FCr, Opacity);
  cairo_restore(FCr);
}

void THtCanvasCairo::BlurRect(const TRectF& R, THtPath*, float BlurRadius) {
  if (!FCr || !FTarget || cairo_image_surface_get_format(FTarget) != CAIRO_FORMAT_ARGB32) return;
  // The blur works on device pixels, so the rectangle goes through both matrices. BlurRadius does
  // not: the caller gives it in device pixels already.
  const TRectF d = InitialMatrix.TransformRect(FCurrentMatrix.TransformRect(R));
  // Drawing still pending must reach the pixels before they are changed by hand, and Cairo must be
  // told of the change afterwards. The clip plays no part, as the pixels are not written through
  // the context.
  cairo_surface_flush(FTarget);
  // The context draws straight into the surface's pixels; blur them in place.
  BoxBlur(cairo_image_surface_get_data(FTarget), cairo_image_surface_get_width(FTarget),
          cairo_image_surface_get_height(FTarget), cairo_image_surface_get_stride(FTarget),
          RectFRound(d), int32_t(RoundHalfEven(BlurRadius)));
  cairo_surface_mark_dirty(FTarget);
}

// ---------------------------------------------------------------------------
// Text

void THtCanvasCairo::DrawString(StringView s, const TRectF& R, THtFont* Font,
                                const THtTextStyle& TextStyle, int32_t AFirstChar,
                                int32_t ALength) {
  auto* f = dynamic_cast<THtFontCairo*>(Font);
  if (!FCr || !f || TextStyle.Opacity == 0 || !ResolveRange(s, AFirstChar, ALength)) return;
  const StringView text = s.substr(size_t(AFirstChar - 1), size_t(ALength));
  // No cairo_save: what is set here (the source and the font) every drawing sets anew, and
  // every path starts afresh.
  const uint32_t c = TextStyle.Color;
  cairo_set_source_rgba(FCr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                        (c & 0xFF) / 255.0, (c >> 24) / 255.0 * TextStyle.Opacity);
  // The baseline lies the font's ascent below the top.
  const double baseline = R.Top + f->Ascent;
  TCairoQuarterFonts* quarters = nullptr;
  // Text with letter spacing or a right-to-left base always takes the layout, and so does text
  // SimpleGlyphs turns down. When glyphs do come back, quarters has been set along with them.
  const std::vector<cairo_glyph_t>* shaped =
      TextStyle.RTL || TextStyle.LetterSpacing != 0 ? nullptr : SimpleGlyphs(*f, text, quarters);
  if (shaped) {
    // Simple text: the glyphs HarfBuzz placed, as Pango would draw the one run it makes.
    thread_local std::vector<cairo_glyph_t> glyphs;
    // The kept run is placed relative to the start of the baseline and serves again elsewhere, so
    // the offset to R goes into a copy.
    glyphs.assign(shaped->begin(), shaped->end());
    for (cairo_glyph_t& g : glyphs) {
      g.x += R.Left;
      g.y += baseline;
    }
    ShowGlyphsAtQuarters(FCr,
                         pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f->PangoFontObject())),
                         glyphs, *quarters);
  } else {
    const TCairoPtr<PangoLayout> layout =
        CairoTextLayout(*f, text, TextStyle.LetterSpacing, TextStyle.RTL);
    // The layout's first baseline goes where the font's ascent puts it.
    double x = R.Left;
    // Right-to-left text ends at the right edge: with R.Right 200 and a width of 80 it starts at
    // 120.
    if (TextStyle.RTL) {
      PangoRectangle logical;
      pango_layout_get_extents(layout.get(), nullptr, &logical);
      x = R.Right - pango_units_to_double(logical.width);
    }
    // ShowCairoLayout takes the top of the layout, which may have another ascent than the font.
    // With an ascent of 15 and a layout baseline at 14 the layout starts 1 pixel below R.Top.
    cairo_move_to(FCr, x,
                  baseline - pango_units_to_double(pango_layout_get_baseline(layout.get())));
    ShowCairoLayout(FCr, layout.get());
  }
  const THtFontStyles st = f->Style();
  if (st.contains(THtFontStyle::hfsUnderline)) {
    // Rounding and adding a half puts the line on the middle of a pixel row, so a line one pixel
    // thick fills just that row. Top 10, ascent 15 and underline 1.6 give 27 + 0.5, covering 27 to
    // 28.
    const float uy = std::round(R.Top + f->Ascent + f->Underline) + 0.5f;
    DrawDecoration(R.Left, R.Right, uy, f->UnderlineHeight, TextStyle);
  }
  if (st.contains(THtFontStyle::hfsStrikeOut)) {
    // Struck-out text is struck solid, in the text's colour, as the other screen canvas strikes it.
    THtTextStyle solid = TextStyle;
    solid.DecorationStyle = TCSSTextDecorationStyle::tsSolid;
    solid.DecorationColor = TextStyle.Color;
    DrawDecoration(R.Left, R.Right, std::round(R.Top + f->Ascent - f->Strike) + 0.5f,
                   f->StrikeHeight, solid);
  }
}

const std::vector<cairo_glyph_t>* THtCanvasCairo::SimpleGlyphs(const THtFontCairo& Font,
                                                               StringView Text,
                                                               TCairoQuarterFonts*& Quarters) {
  PangoFont* pf = Font.PangoFontObject();
  if (!pf) return nullptr;
  // Bounded: fonts come and go, and a document scrolled through once leaves strings seen once.
  constexpr size_t kMaxShaped = 8192, kMaxFonts = 512;
  // The whole store is emptied when a limit is reached, which ends the life of the runs and
  // quarter fonts handed out before. Callers must use both results before the next call.
  if (FShapedCount >= kMaxShaped || (FShaped.size() >= kMaxFonts && !FShaped.contains(pf))) {
    FShaped.clear();
    FShapedCount = 0;
  }
  TShapedFont& font = FShaped[pf];
  // The entry holds a reference to its font, so while it lives no new font can appear at the same
  // address and be taken for this one.
  if (!font.Font) font.Font.reset(PANGO_FONT(g_object_ref(pf)));
  Quarters = &font.Quarters;
  const String key(Text);
  auto it = font.Runs.find(key);
  if (it == font.Runs.end()) {
    std::vector<cairo_glyph_t> glyphs;
    if (hb_buffer_t* b = ShapeSimpleText(Font, Text)) {
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
      glyphs.resize(n);
      double x = 0;
      for (unsigned i = 0; i < n; ++i) {
        glyphs[i].index = info[i].codepoint;
        glyphs[i].x = x + double(pos[i].x_offset) / PANGO_SCALE;
        // HarfBuzz counts upward offsets as positive and Cairo downward ones, hence the sign.
        // Offsets move one glyph, while advances carry the pen on: after one of 8192 the next
        // glyph starts at 8.
        glyphs[i].y = -double(pos[i].y_offset) / PANGO_SCALE;
        x += double(pos[i].x_advance) / PANGO_SCALE;
      }
    }
    // Text that needs Pango is stored as an empty run, so the refusal is remembered and returned
    // as null without shaping again.
    it = font.Runs.emplace(key, std::move(glyphs)).first;
    ++FShapedCount;
  }
  return it->second.empty() ? nullptr : &it->second;
}

void THtCanvasCairo::DrawDecoration(float X1, float X2, float Y, float Width,
                                    const THtTextStyle& TextStyle) {
  // Written this way round so that a NaN edge is turned away as well as an empty span.
  if (!(X2 > X1)) return;
  if (TextStyle.DecorationStyle == TCSSTextDecorationStyle::tsWavy) {
    DrawWavyLine(X1, Y, X2, Y, GetPen(TextStyle.DecorationColor, Width));
    return;
  }
  // Keeps the width, cap, dash and colour set here from reaching later drawing.
  cairo_save(FCr);
  cairo_new_path(FCr);
  SetColor(FCr, TextStyle.DecorationColor);
  cairo_set_line_width(FCr, Width);
  cairo_set_line_cap(FCr, CAIRO_LINE_CAP_BUTT);
  switch (TextStyle.DecorationStyle) {
    case TCSSTextDecorationStyle::tsDotted: {
      // At a width of 2, dots are 2 on and 2 off, and the dashes below 8 on and 4 off.
      const double dot[] = {Width, Width};
      cairo_set_dash(FCr, dot, 2, 0);
      break;
    }
    case TCSSTextDecorationStyle::tsDashed: {
      const double dash[] = {Width * 4, Width * 2};
      cairo_set_dash(FCr, dash, 2, 0);
      break;
    }
    case TCSSTextDecorationStyle::tsDouble:
      // A second line below the first, one line width apart.
      cairo_move_to(FCr, X1, Y + Width * 2);
      cairo_line_to(FCr, X2, Y + Width * 2);
      break;
    default:
      break;
  }
  cairo_move_to(FCr, X1, Y);
  cairo_line_to(FCr, X2, Y);
  cairo_stroke(FCr);
  cairo_restore(FCr);
}

void THtCanvasCairo::DrawTextShadow(StringView s, const TRectF& R, const THtTextStyle& TextStyle,
                                    THtFont* Font, float HOffset, float VOffset, float Blur,
                                    uint32_t ShadowColor) {
  // The margin the blur spreads into on each side, rounded up to whole units: a blur of 4.5 adds
  // 5.
  const int32_t b = int32_t(std::ceil(std::max(Blur, 0.0f)));
  const TRectF SR{R.Left + HOffset - float(b), R.Top + VOffset - float(b),
                  R.Right + HOffset + float(b), R.Bottom + VOffset + float(b)};
  // Beyond the effect bitmap's limits (or unblurred) the shadow is the text drawn offset.
  const double area = double(SR.Width()) * SR.Height();
  // The limits are tested as not within bounds, so a NaN size also takes the plain route of the
  // base class.
  if (!FCr || b == 0 || !(area > 0) || !(SR.Width() <= kMaxEffectBitmapSide) ||
      !(SR.Height() <= kMaxEffectBitmapSide) || area > kMaxBlurredPixels) {
    THtCanvas::DrawTextShadow(s, R, TextStyle, Font, HOffset, VOffset, Blur, ShadowColor);
    return;
  }
  // The shadow's text drawn into a bitmap of its own at the view's scale, blurred there
  // with the box blur and laid under the text.
  const TRectF device = InitialMatrix.TransformRect(FCurrentMatrix.TransformRect(SR));
  // The scale from user units to device pixels, taken from the width and used for both directions.
  // Text 120 wide that shows 240 pixels wide gives k = 2 and a bitmap of 240, so the blurred
  // shadow is as fine as the screen. The pixel limit is checked again below because k may have
  // raised the size past it.
  const float k = SR.Width() > 0 ? device.Width() / SR.Width() : 1;
  const int32_t w = std::max(1, int32_t(std::ceil(SR.Width() * k)));
  const int32_t h = std::max(1, int32_t(std::ceil(SR.Height() * k)));
  if (double(w) * h > kMaxBlurredPixels) {
    THtCanvas::DrawTextShadow(s, R, TextStyle, Font, HOffset, VOffset, Blur, ShadowColor);
    return;
  }
  THtBitmapCairo bmp(w, h, true);
  {
    THtCanvasCairo c;
    THtCanvasScene scene;
    scene.Init({0, 0, w, h}, nullptr);
    scene.Bitmap = &bmp;
    scene.Scale = k;
    c.BeginScene(scene);
    THtTextStyle shadow = TextStyle;
    shadow.Color = ShadowColor;
    shadow.DecorationColor = ShadowColor;
    // Moves the shadow's rectangle to the bitmap's origin, leaving the blur margin free. With
    // R.Left 50, an offset of 3 and a margin of 5, SR.Left is 48 and dx is -45, so the text starts
    // at 5.
    const float dx = HOffset - SR.Left, dy = VOffset - SR.Top;
    c.DrawString(s, {R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy}, Font, shadow, 1,
                 int32_t(s.size()));
    // BlurRect wants its rectangle in user units, hence the division by k, but its radius in
    // device pixels, hence the multiplication: a blur of 8 at k = 2 is passed as 8.
    c.BlurRect({0, 0, float(w) / k, float(h) / k}, nullptr, Blur / 2 * k);
    c.EndScene();
  }
  // The inner scene has ended by now, so its drawing has been flushed into the bitmap. The shadow
  // goes down first and the text over it.
  DrawBitmap(&bmp, SR, {0, 0, w, h}, 1);
  DrawString(s, R, Font, TextStyle, 1, int32_t(s.size()));
}

}  // namespace ht
