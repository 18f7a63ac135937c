/*
 * Turns drawing calls into SVG elements appended to one writer that BeginScene replaces for each
 * scene. Transforms and rectangular clips open <g> groups, and the top entry of FGCounts counts
 * those opened since the last SaveState, so RestoreState can close exactly that many. EndScene
 * closes what is still open, wraps the text in a root element and hands it to the last page. Text
 * takes its font settings through the style indexer and its pending anchor id from
 * CustomAttributes, which DrawLink fills. The indexer and the clip id counter carry on from scene
 * to scene.
 */
#include "canvas/svg_canvas.h"

#include <algorithm>
#include <cmath>

#include "canvas/font_features.h"
#include "core/base/math.h"
#include "core/encoding/base64.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/values/number_text.h"
#include "core/xml_json/xml_writer.h"

namespace ht {

namespace {

constexpr int32_t kSceneChunk = 1048576;

// The relative part is capped by min() at 0.0001, so the tolerance comes out as 0.0001 for any v:
// 1.00005 counts as one, 1.001 does not.
bool NearlyOne(float v) {
  return std::fabs(v - 1.0f) <= std::max(0.0001f * std::min(std::fabs(v), 1.0f), 0.0001f);
}

}  // namespace

// The result views a string literal, so it stays valid after the image bytes are gone. DrawImage
// puts it into the data URL.
StringView ImageMediaType(const uint8_t* p, size_t n) {
  switch (DetectImageFormat(p, n)) {
    case ifBMP:
      return u"image/bmp";
    case ifJPEG:
      return u"image/jpeg";
    case ifPNG:
      return u"image/png";
    case ifGIF:
      return u"image/gif";
    case ifSVG:
      return u"image/svg+xml";
    case ifICO:
      return u"image/x-icon";
    case ifTIFF:
      return u"image/tiff";
    default:
      return u"image/bitmap";
  }
}

// ---------------------------------------------------------------------------
// THtSVGCanvasClass

const THtSVGCanvasClass& SVGCanvasClass() {
  // Built on the first call, so it is ready even when it serves as the default constructor
  // argument of a canvas created during static initialization.
  static const THtSVGCanvasClass instance;
  return instance;
}

std::unique_ptr<THtCanvas> THtSVGCanvasClass::CreateCanvas() const {
  return std::make_unique<THtSVGCanvas>(this);
}

std::unique_ptr<THtPage> THtSVGCanvasClass::CreatePage(float AWidthMM, float AHeightMM,
                                                       int32_t ANumber, int32_t ADPI) const {
  return std::make_unique<THtPageSVG>(AWidthMM, AHeightMM, ANumber, ADPI);
}

// Without a reference class the set starts empty, and the result is then just the image reference
// flag.
THtCanvasFlags THtSVGCanvasClass::GetFlags() const {
  const THtCanvasClass* r = RefCanvas();
  THtCanvasFlags f = r ? r->GetFlags() : THtCanvasFlags{};
  f -= THtCanvasFlags{THtCanvasFlag::hcfSupportsTextLayouts};
  f += THtCanvasFlags{THtCanvasFlag::hcfSupportsImageRef};
  return f;
}

// ---------------------------------------------------------------------------
// THtSVGCanvas

THtSVGCanvas::THtSVGCanvas(const THtCanvasClass* AClass)
    : THtCanvas(AClass), FWriter(std::make_unique<THtSVGWriter>()) {}

THtSVGCanvas::~THtSVGCanvas() = default;

void THtSVGCanvas::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  // The writer and the group counters are renewed before the scale and viewport calls below, so
  // that the groups those open are written to this scene and counted on its base level.
  FWriter = std::make_unique<THtSVGWriter>(kSceneChunk);
  FGCounts.assign(1, 0);
  if (!NearlyOne(AScene.Scale)) ScaleTransform(AScene.Scale, AScene.Scale);
  if (AScene.ViewPort.Left != 0 || AScene.ViewPort.Top != 0)
    TranslateTransform(float(AScene.ViewPort.Left), float(AScene.ViewPort.Top));
}

// Writes the end tags and leaves FGCounts alone: the callers drop the counts themselves,
// RestoreState by popping a level and EndScene by clearing the list.
void THtSVGCanvas::CloseGroups(int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) W().s(u"</g>");
}

void THtSVGCanvas::EndScene() {
  // Every level's groups: a state left open must not leave the page's markup
  // unbalanced.
  for (auto it = FGCounts.rbegin(); it != FGCounts.rend(); ++it) CloseGroups(*it);
  // From here until the next BeginScene there is no level at all, which is why MatrixTransform and
  // IntersectClip add one when they find the list empty.
  FGCounts.clear();
  THtCanvas::EndScene();
  // With no page, or a last page of another type, the markup is not lost: it stays in FWriter,
  // without the root element, until the next BeginScene.
  if (PageCount() == 0) return;
  auto* page = dynamic_cast<THtPageSVG*>(GetPage(PageCount() - 1));
  if (!page) return;
  String svg =
      u"<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" "
      u"xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"";
  svg += IntToStr(page->WidthPx) + u"\" height=\"" + IntToStr(page->HeightPx) + u"\">";
  svg += FWriter->AsString();
  svg += u"</svg>";
  // Assigned, not appended: a second scene ended on the same page replaces the first one's
  // document.
  page->SVG = std::move(svg);
}

// The new level starts with no groups of its own. With one group on the base level, a SaveState
// and two transforms make the counts {1, 2}; RestoreState then writes two end tags and leaves {1}.
void THtSVGCanvas::SaveState() {
  THtCanvas::SaveState();
  FGCounts.push_back(0);
}

void THtSVGCanvas::RestoreState() {
  THtCanvas::RestoreState();
  // An unbalanced restore keeps the scene's base level (and its groups).
  if (FGCounts.size() <= 1) return;
  CloseGroups(FGCounts.back());
  FGCounts.pop_back();
}

void THtSVGCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  THtCanvas::MatrixTransform(M, Add);
  // An empty text means the matrix needs no group, so neither a tag is written nor a count raised.
  // The two must change together, or the end tags no longer match.
  if (M.AsString(true).empty()) return;
  W().s(u"<g transform=\"").s(M.AsString(false)).s(u"\">");
  if (FGCounts.empty()) FGCounts.push_back(0);
  ++FGCounts.back();
}

// The clip is a group inside those already open, so SVG itself intersects it with the outer clips.
// It lasts until the current state level is restored. The same id names the clipPath and is used
// in the url(), so FIds moves on only after both are written.
void THtSVGCanvas::IntersectClip(const TRectF& R) {
  const String id = IntToStr(FIds);
  W().s(u"<defs><clipPath id=\"").s(id).s(u"\"><rect x=\"");
  W().Num(R.Left, 2).s(u"\" y=\"").Num(R.Top, 2).s(u"\" width=\"");
  // The subtraction is done in double, so the size is not rounded to float again before it is
  // formatted.
  W().Num(double(R.Right) - R.Left, 2).s(u"\" height=\"").Num(double(R.Bottom) - R.Top, 2);
  W().s(u"\"/></clipPath></defs><g clip-path=\"url(#").s(id).s(u")\">");
  ++FIds;
  if (FGCounts.empty()) FGCounts.push_back(0);
  ++FGCounts.back();
}

void THtSVGCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  W().s(u"<line x1=\"").F(x1).s(u"\" y1=\"").F(y1).s(u"\" x2=\"").F(x2).s(u"\" y2=\"").F(y2);
  // The quote closes y2 first, because Stroke begins with a space and writes whole attributes of
  // its own.
  W().s(u"\"").Stroke(*Pen).s(u"/>");
}

void THtSVGCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  // SVG fills a shape black when no fill is given, so an outline has to say "none".
  W().s(u"<rect fill=\"none\" x=\"").F(X).s(u"\" y=\"").F(Y).s(u"\" width=\"").F(w);
  W().s(u"\" height=\"").F(h).s(u"\"").Stroke(*Pen).s(u"/>");
}

void THtSVGCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  W().s(u"<rect x=\"").F(X).s(u"\" y=\"").F(Y).s(u"\" width=\"").F(w).s(u"\" height=\"").F(h);
  W().s(u"\" fill=\"").Color(Brush->Color()).s(u"\"/>");
}

void THtSVGCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  W().s(u"<rect fill=\"none\" x=\"").F(R.Left).s(u"\" y=\"").F(R.Top).s(u"\" width=\"");
  W().F(R.Right - R.Left).s(u"\" height=\"").F(R.Bottom - R.Top).s(u"\" rx=\"").F(RadiusX);
  W().s(u"\" ry=\"").F(RadiusY).s(u"\"").Stroke(*Pen).s(u"/>");
}

void THtSVGCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  W().s(u"<rect fill=\"").Color(Brush->Color()).s(u"\" stroke=\"none\" x=\"").F(R.Left);
  W().s(u"\" y=\"").F(R.Top).s(u"\" width=\"").F(R.Right - R.Left).s(u"\" height=\"");
  W().F(R.Bottom - R.Top).s(u"\" rx=\"").F(RadiusX).s(u"\" ry=\"").F(RadiusY).s(u"\"/>");
}

void THtSVGCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  // SVG wants a centre and radii, not a box: X = 10 and w = 40 give cx = 30 and rx = 20.
  W().s(u"<ellipse cx=\"").F(X + w / 2).s(u"\" cy=\"").F(Y + h / 2).s(u"\" rx=\"").F(w / 2);
  W().s(u"\" ry=\"").F(h / 2).s(u"\" fill=\"none\"").Stroke(*Pen).s(u"/>");
}

void THtSVGCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  W().s(u"<ellipse cx=\"").F(X + w / 2).s(u"\" cy=\"").F(Y + h / 2).s(u"\" rx=\"").F(w / 2);
  W().s(u"\" ry=\"").F(h / 2).s(u"\" fill=\"").Color(Brush->Color()).s(u"\"/>");
}

void THtSVGCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  W().StrokePath(*Path, *Pen);
}

void THtSVGCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  // The zero stroke and width leave both stroke attributes out. Path writes a colour of 0 as
  // fill="none", unlike FillRectangle, which writes the colour whatever its value.
  W().Path(Path->AsString(), Brush->Color(), 0, 0);
}

// The style set is used twice. It first holds the font settings and the colour, which the indexer
// turns into a class name; what it holds after the decoration, writing mode and kerning are added
// goes into the inline style. AFirstChar counts from 1, and a negative ALength means up to the end
// of s.
void THtSVGCanvas::DrawString(StringView s, const TRectF& R, THtFont* Font,
                              const THtTextStyle& TextStyle, int32_t AFirstChar, int32_t ALength) {
  TCSSStyleSet set;
  set.SetValue(u"font-family", Font->RealName.empty() ? Font->Family() : Font->RealName);
  set.SetValue(u"font-size", FloatToStrDigits(Font->Height(), 2) + u"px");
  set.SetValue(u"fill", HTMLColortoStr(TextStyle.Color));
  const THtFontStyles fs = Font->Style();
  if (fs.contains(THtFontStyle::hfsBold)) set.SetValue(u"font-weight", u"bold");
  if (fs.contains(THtFontStyle::hfsItalic)) set.SetValue(u"font-style", u"italic");

  // The y of an SVG text is its baseline, so the font's ascent is added to the top of the box.
  W().s(u"<text x=\"").F(R.Left).s(u"\" y=\"").F(R.Top + Font->Ascent).s(u"\"");
  for (const auto& [name, value] : CustomAttributes)
    W().s(u" ").s(name).s(u"=\"").s(HTMLEncodeXml(value)).s(u"\"");
  // Cleared at once, so that an anchor id lands on one text element and is not repeated on the
  // next, where it would be a duplicate.
  CustomAttributes.clear();
  const String cls = FIndexer.IndexSVGTextStyle(set);
  if (!cls.empty()) W().s(u" class=\"").s(cls).s(u"\"");

  const bool under = fs.contains(THtFontStyle::hfsUnderline);
  const bool strike = fs.contains(THtFontStyle::hfsStrikeOut);
  // Both lines go into one value, since a second SetValue for the same property could not be
  // relied on to keep the first.
  if (under && strike)
    set.SetValue(u"text-decoration", u"underline line-through");
  else if (under)
    set.SetValue(u"text-decoration", u"underline");
  else if (strike)
    set.SetValue(u"text-decoration", u"line-through");
  switch (TextStyle.WritingMode) {
    case TCSSWritingMode::wmVerticalRL:
      set.SetValue(u"writing-mode", u"vertical-rl");
      break;
    case TCSSWritingMode::wmVerticalLR:
      set.SetValue(u"writing-mode", u"vertical-lr");
      break;
    case TCSSWritingMode::wmSidewaysRL:
      set.SetValue(u"writing-mode", u"sideways-rl");
      break;
    case TCSSWritingMode::wmSidewaysLR:
      set.SetValue(u"writing-mode", u"sideways-lr");
      break;
    default:
      break;
  }
  // Text measured without the font's kerning is drawn without it too.
  if (KerningOff(Font->FontFeatureSettings)) set.SetValue(u"font-kerning", u"none");
  const String style = set.AsString();
  if (!style.empty()) W().s(u" style=\"").s(HTMLEncodeXml(style)).s(u"\"");

  const int32_t len = int32_t(s.size());
  const int32_t first = std::max(AFirstChar, 1);
  // For ten characters, AFirstChar = 3 and ALength = -1 give 10 - 3 + 1 = 8, taken from index 2.
  // AFirstChar = 0 gives 11, which the clamp below cuts to 10, starting at index 0.
  int32_t count = ALength < 0 ? len - AFirstChar + 1 : ALength;
  count = std::clamp(count, 0, std::max(len - first + 1, 0));
  // A page is an XML document: HTML's named references ("&numero;", "&nbsp;")
  // are not defined there, so the characters stay themselves and a no-break
  // space becomes a plain one.
  String text(s.substr(size_t(first - 1), size_t(count)));
  std::replace(text.begin(), text.end(), Char(0xA0), Char(u' '));
  W().s(u">").s(XMLEncode(text)).s(u"</text>\r\n");
}

void THtSVGCanvas::DrawImage(THtImage* Image, const TRectF& R, float) {
  if (!Image) return;
  const std::string* data = Image->GetStream();
  // Past this check an empty URL implies that data is not null, which the Base64 branch relies on.
  if (!data && Image->URL.empty()) return;
  W().s(u"<image x=\"").F(R.Left).s(u"\" y=\"").F(R.Top).s(u"\"");
  // A width or height of 0 would stop an SVG reader from drawing the image, so equal edges leave
  // the attribute out.
  if (R.Right != R.Left) W().s(u" width=\"").F(R.Right - R.Left).s(u"\"");
  if (R.Bottom != R.Top) W().s(u" height=\"").F(R.Bottom - R.Top).s(u"\"");
  // The address wins over the data when the image has both.
  if (!Image->URL.empty()) {
    W().s(u" xlink:href=\"").s(HTMLEncodeXml(Image->URL)).s(u"\"/>");
    return;
  }
  // The data URL names the image's own format (a generic type is drawn by no
  // SVG reader).
  const auto* p = reinterpret_cast<const uint8_t*>(data->data());
  W().s(u" xlink:href=\"data:").s(ImageMediaType(p, data->size())).s(u";base64,");
  W().s(BytesToBase64(std::string_view(*data))).s(u"\"/>");
}

// An anchor waits in CustomAttributes as the id of the next text. Anchors "a" and "b" followed by
// a text give an empty <a> with id "a", then a text with id "b". An empty Href flushes the waiting
// id and leaves none. Ordinary links write nothing here; BeginLink and EndLink do.
void THtSVGCanvas::DrawLink(const TRectF&, StringView Href, bool IsAnchor) {
  if (!IsAnchor) return;
  auto it = std::find_if(CustomAttributes.begin(), CustomAttributes.end(),
                         [](const auto& a) { return a.first == u"id"; });
  if (it != CustomAttributes.end()) {
    // An anchor no text has taken yet stands on its own; its id is an attribute
    // value and is escaped as one.
    W().s(u"<a id=\"").s(HTMLEncodeXml(it->second)).s(u"\"></a>");
    if (Href.empty()) {
      CustomAttributes.erase(it);
      return;
    }
    it->second = String(Href);
  } else if (!Href.empty()) {
    CustomAttributes.emplace_back(u"id", String(Href));
  }
}

// The open <a> is not counted in FGCounts, so EndLink must come at the same group nesting; a
// RestoreState that closes an outer group in between would cross the tags.
void THtSVGCanvas::BeginLink(StringView Href, StringView Title) {
  W().s(u"<a href=\"").s(HTMLEncodeXml(Href)).s(u"\" title=\"").s(HTMLEncodeXml(Title));
  W().s(u"\">");
}

void THtSVGCanvas::EndLink() {
  W().s(u"</a>");
}

}  // namespace ht
