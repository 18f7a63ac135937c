/*
 * Turns image bytes, recorded pages and HTML into bitmaps, PNG data and SVG markup. The plain
 * codecs pass straight through to shared functions, while the rendering paths draw on a Qt bitmap
 * canvas and end in SavePNG. PagetoPNG and HTMLtoPNG hold FRenderLock for the whole rendering;
 * PlaytoPNG, which both use, relies on its caller for that. HTMLtoSVG lays the pages out on an SVG
 * canvas instead, and JoinSVGPages puts their markup into one string.
 */
#include "platform/qt/qt_image_converter.h"

#include <QBuffer>
#include <QImage>
#include <cstring>

#include "canvas/gif/gif_image.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "core/base/fast_string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "office/images/emf_image.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_gif_bitmap.h"
#include "platform/qt/qt_svg_canvas.h"

namespace ht {

namespace {

// Borrows the bytes without copying, so the view must not outlive B or a change of its size.
std::string_view View(const TBytes& B) {
  return {reinterpret_cast<const char*>(B.data()), B.size()};
}

}  // namespace

bool THtImageConverter::DecodeJPEG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  return DecodeJPEGBytes(View(Data), Res);
}

bool THtImageConverter::DecodePNG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  return DecodePNGBytes(View(Data), Res);
}

bool THtImageConverter::DecodeTiff(std::string_view Data, TBytesArray& Res, String* Error) {
  return DecodeTiffBytes(Data, Res, Error);
}

bool THtImageConverter::EncodePNG(THtBitmapData& ABitmap, TBytes& Res) {
  return EncodePNGBytes(ABitmap, Res);
}

String THtImageConverter::EMFtoSVG(void* /*Sender*/, TBytes& PictData, int32_t Width,
                                   int32_t Height, StringView AStyle, bool ATextOnly) {
  // A width of 0 gives an empty rectangle, and Height is then ignored.
  const TRect rect = Width != 0 ? TRect{0, 0, Width, Height} : TRect{};
  return THtEMFImage::EMFtoSVG(PictData, rect, AStyle, ATextOnly);
}

bool THtImageConverter::EncodeJPEG(THtBitmapData& ABitmap, TBytes& Res) {
  return EncodeJPEGBytes(ABitmap, Res);
}

// Decodes the first frame only. Res is assigned once everything has succeeded, so on false it
// still holds what the caller passed in; an Exception from the GIF reader also becomes false.
bool THtImageConverter::DecodeGIF(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  try {
    THtGifImage gif;
    gif.LoadFromBytes(View(Data));
    if (gif.Empty()) return false;
    gif.SetFrameIndex(0);
    const TGifBitmap* frame = gif.Bitmap();
    if (!frame) return false;
    TFMXGIFBitmap surface;
    surface.Assign(*frame);
    const QImage* img = surface.Image();
    if (!img || img->isNull()) return false;
    // ARGB32 lies in memory as blue, green, red, alpha: the buffer's own order.
    auto out = std::make_unique<THtBitmapData>(img->width(), img->height(), 32);
    // The smaller of the two sizes bounds the copy, so it stays inside both buffers if they
    // differ.
    const size_t n =
        std::min(out->Bytes().size(), size_t(img->height()) * size_t(img->bytesPerLine()));
    std::memcpy(out->Bytes().data(), img->constBits(), n);
    Res = std::move(out);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Shrinks a size to the limits in proportion; it never enlarges, and a limit of 0 or less does not
// apply. The height is tested after the width step: 1000 x 800 within 500 x 300 becomes 500 x 400,
// then 375 x 300. A very flat size can round to 0, as 1000 x 1 within a width of 100 does, so
// callers check the result.
void THtImageConverter::FitSize(int32_t& Width, int32_t& Height, int32_t MaxWidth,
                                int32_t MaxHeight) {
  if (MaxWidth > 0 && Width > MaxWidth) {
    // Has to come before Width is overwritten, as it divides by the old width.
    Height = RoundToInt(double(Height) * MaxWidth / Width);
    Width = MaxWidth;
  }
  if (MaxHeight > 0 && Height > MaxHeight) {
    Width = RoundToInt(double(MaxHeight) * Width / Height);
    Height = MaxHeight;
  }
}

bool THtImageConverter::PagetoPNG(const THtMetaList& Page, int32_t PageWidthPx,
                                  int32_t PageHeightPx, int32_t MaxWidth, int32_t MaxHeight,
                                  TBytes& Res) {
  Res.clear();
  std::lock_guard<std::mutex> lock(FRenderLock);
  return PlaytoPNG(Page, PageWidthPx, PageHeightPx, MaxWidth, MaxHeight, nullptr, Res);
}

// Takes no lock itself: HTMLtoPNG calls it with FRenderLock already held, and a std::mutex must
// not be locked twice by one thread.
bool THtImageConverter::PlaytoPNG(const THtMetaList& Page, int32_t PageWidthPx,
                                  int32_t PageHeightPx, int32_t MaxWidth, int32_t MaxHeight,
                                  THtFontCollection* Fonts, TBytes& Res) {
  int32_t w = PageWidthPx, h = PageHeightPx;
  if (w <= 0 || h <= 0) return false;
  FitSize(w, h, MaxWidth, MaxHeight);
  // The product is taken in 64 bits, since two int32_t sides can overflow 32.
  if (w <= 0 || h <= 0 || int64_t(w) * h > THtBitmapData::MaxPixels) return false;
  THtBitmapFMX bmp(w, h, false);
  THtCanvasScene scene;
  scene.Init({0, 0, w, h}, nullptr);
  scene.Bitmap = &bmp;
  // The recording is in page pixels: a page 800 wide drawn 400 wide gets the scale 0.5.
  scene.Scale = float(w) / float(PageWidthPx);
  THtCanvasFMX canvas;
  if (Fonts) canvas.FontCollection = Fonts;
  canvas.BeginScene(scene);
  // Opaque white first, so that places the page leaves unpainted come out white.
  canvas.Clear(0xFFFFFFFF);
  Page.Play(canvas, 1);
  canvas.EndScene();
  return SavePNG(bmp.Bitmap, Res);
}

// Encodes into memory; Res is replaced only when the encoder succeeds.
bool THtImageConverter::SavePNG(const QImage& Image, TBytes& Res) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (!Image.save(&buf, "PNG")) return false;
  Res.assign(png.begin(), png.end());
  return true;
}

// Renders the first page only. Unpaged HTML is recorded on a print canvas and replayed by
// PlaytoPNG; with PagedMedia the document is laid out at the size of Sender's page 0 and painted
// straight onto the bitmap. Sender may be null only for unpaged HTML.
bool THtImageConverter::HTMLtoPNG(IHtPagedDocument* Sender, StringView HTML, int32_t MaxWidth,
                                  int32_t MaxHeight, int32_t, int32_t, const THtGetImageData&,
                                  TBytes& Res, bool PagedMedia) {
  Res.clear();
  // One rendering at a time in the process.
  std::lock_guard<std::mutex> lock(FRenderLock);
  FOfficeDoc = Sender;
  // The office document is only meaningful during this call.
  struct ClearDoc {
    // A reference to the field, so that every return or exception resets it. The guard is declared
    // after the lock and therefore destroyed before it, which keeps the reset under the lock.
    IHtPagedDocument*& Doc;
    ~ClearDoc() { Doc = nullptr; }
  } clearDoc{FOfficeDoc};
  if (PagedMedia && (!Sender || Sender->PageCount() < 1)) return false;
  const THtCanvasClass* cls = DefaultCanvasClass ? DefaultCanvasClass : &CanvasFMXClass();
  if (!PagedMedia) cls = cls->PrintCanvasClass();
  THtDocument doc(cls, true);
  doc.SharedStyles = false;
  // True for page numbers up to 0 only, as nothing beyond page 0 is drawn.
  doc.OnNewPage = [](THtDocument*, int32_t Page) { return Page <= 0; };
  if (FOfficeDoc)
    doc.OnGetImage = [Office = FOfficeDoc](THtDocument*, StringView Url, TElement*) {
      return DocumentImage(*Office, Url);
    };
  doc.LazyImageLoading = true;
  doc.DefaultBackgroundColor = 0xFFFFFFFFu;
  doc.DoubleBuffered = false;
  doc.Media = TCSSMedia::cmPrint;
  doc.Parse(String(HTML), THtmlEncoding::heUTF16, 0);
  if (!PagedMedia) {
    doc.GeneratePagesForPrint(0, 0, false, 0);
    auto* meta = dynamic_cast<THtMetaCanvas*>(&doc.Surface());
    const THtPageMeta* page = meta && meta->PageCount() > 0 ? meta->PageMeta(0) : nullptr;
    if (!page || !page->Meta) return false;
    // The page and the fonts are reached through doc, so the replay has to finish while doc
    // exists.
    return PlaytoPNG(*page->Meta, page->WidthPx, page->HeightPx, MaxWidth, MaxHeight,
                     doc.FontCollection(), Res);
  }
  float pw = 0, ph = 0;
  Sender->PageSize(0, pw, ph);
  // The negated form makes a NaN size fail too. The pixel limit applies to the full page, before
  // FitSize shrinks it.
  if (!(pw >= 1 && ph >= 1 && double(pw) * ph <= double(THtBitmapData::MaxPixels))) return false;
  const int32_t pageW = RoundToInt(pw), pageH = RoundToInt(ph);
  int32_t w = pageW, h = pageH;
  FitSize(w, h, MaxWidth, MaxHeight);
  if (w <= 0 || h <= 0) return false;
  // Layout uses the page size, not the bitmap's, so the limits change the scale and not the line
  // breaks.
  doc.CalcSize(pageW, pageH);
  THtBitmapFMX bmp(w, h, false);
  THtCanvasFMX canvas;
  canvas.FontCollection = doc.FontCollection();
  // The document paints its view port in its own pixels (the page's), scaled down
  // onto the bitmap.
  THtCanvasScene scene;
  scene.Init({0, 0, pageW, pageH}, nullptr);
  scene.Bitmap = &bmp;
  scene.Scale = float(w) / pw;
  canvas.BeginScene(scene);
  canvas.Clear(0xFFFFFFFF);
  doc.RawPaint(canvas, scene);
  canvas.EndScene();
  return SavePNG(bmp.Bitmap, Res);
}

// Extracts the image name from a URL containing "docimages"; another URL gives empty bytes.
// Starting at the "?", it twice drops everything through the next "=": "docimages?a=1&b=x.png"
// leaves "1&b=x.png", then "x.png". With a single "=" the second round changes nothing; with
// neither "?" nor "=" the whole URL is the name.
TBytes THtImageConverter::DocumentImage(const IHtPagedDocument& Doc, StringView Url) {
  if (Url.find(u"docimages") == StringView::npos) return {};
  const size_t q = Url.find(u'?');
  StringView name = q == StringView::npos ? Url : Url.substr(q);
  for (int i = 0; i < 2; ++i) {
    const size_t eq = name.find(u'=');
    if (eq != StringView::npos) name = name.substr(eq + 1);
  }
  return Doc.GetImage(name);
}

String THtImageConverter::HTMLtoSVG(StringView HTML, StringView Style, int32_t, int32_t,
                                    bool Paged) {
  // The page size is the document's own (its @page rule, else A4); unpaged
  // documents give no SVG.
  THtDocument doc(&SVGCanvasFMXClass(), false, &MainEngineConfig());
  doc.SharedStyles = false;
  doc.Parse(String(HTML), THtmlEncoding::heUTF16, 0);
  if (!Paged) return {};
  doc.GeneratePagesForPrint(doc.PageWidthMM, doc.PageHeightMM, false, 0);
  // The cast is unchecked and relies on doc having been made with SVGCanvasFMXClass.
  return JoinSVGPages(static_cast<const THtSVGCanvas&>(doc.Surface()), Style);
}

// Style goes in first, so at equal specificity the text rule and the canvas's own rules win over
// it.
String THtImageConverter::JoinSVGPages(const THtSVGCanvas& Canvas, StringView Style) {
  TFastString b(1048576);
  b.Add(u"<style>");
  b.Add(Style);
  b.Add(u"text {white-space:pre}\r\n");
  b.Add(Canvas.Style());
  b.Add(u"</style><body>");
  for (int32_t i = 0; i < Canvas.PageCount(); ++i) {
    b.Add(u"<div class=\"part\">");
    // A page of another type leaves its div empty, so there is still one div per page.
    if (const auto* p = dynamic_cast<const THtPageSVG*>(Canvas.GetPage(i))) b.Add(p->SVG);
    b.Add(u"</div>");
  }
  b.Add(u"</body>");
  return b.AsString();
}

void InstallQtImageConverter() {
  // A static local is initialised once, even when several threads arrive together, so repeated
  // calls register nothing more.
  static const bool once = [] {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<THtImageConverter>());
    return true;
  }();
  (void)once;
}

}  // namespace ht
