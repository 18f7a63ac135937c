#include "imaging/image_converter.h"

#include "canvas/canvas.h"
#include "canvas/drawing_objects.h"
#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_image.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "canvas/pixel_buffer.h"
#include "core/base/fast_string.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "office/images/emf_image.h"

namespace ht {

namespace {

std::string_view View(const TBytes& B) {
  return {reinterpret_cast<const char*>(B.data()), B.size()};
}

// A GIF frame as 32-bit pixels (GifPixelsToArgb32); null for other pixel formats
// and empty frames.
std::unique_ptr<THtBitmapData> GifFramePixels(const TGifBitmap& Frame) {
  const int32_t w = Frame.Width(), h = Frame.Height();
  if (w <= 0 || h <= 0 || int64_t(w) * h > THtBitmapData::MaxPixels) return nullptr;
  auto out = std::make_unique<THtBitmapData>(w, h, 32);
  if (!GifPixelsToArgb32(Frame, out->GetScanLine(0), size_t(out->Stride()))) return nullptr;
  return out;
}

// The canvas class that draws pages into pictures.
const THtCanvasClass* PictureCanvasClass() {
  return DefaultCanvasClass;
}

// Draws on a white bitmap W x H of the default canvas class with Scene's
// origin and scale (Paint draws), and encodes it as PNG; false without a
// canvas class whose bitmaps keep pixels.
template <typename TPaint>
bool PaintPNG(int32_t W, int32_t H, THtCanvasScene& Scene, THtFontCollection* Fonts, TPaint&& Paint,
              TBytes& Res) {
  const THtCanvasClass* cls = PictureCanvasClass();
  if (!cls) return false;
  std::unique_ptr<THtBitmap> bmp = cls->CreateBitmap(W, H, false);
  std::unique_ptr<THtCanvas> canvas = cls->CreateCanvas();
  if (!bmp || !canvas) return false;
  Scene.Bitmap = bmp.get();
  if (Fonts) canvas->FontCollection = Fonts;
  canvas->BeginScene(Scene);
  canvas->Clear(0xFFFFFFFF);
  Paint(*canvas);
  canvas->EndScene();
  THtBitmapData pixels;
  return bmp->ReadPixels(pixels) && EncodePNGBytes(pixels, Res);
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
  const TRect rect = Width != 0 ? TRect{0, 0, Width, Height} : TRect{};
  return THtEMFImage::EMFtoSVG(PictData, rect, AStyle, ATextOnly);
}

bool THtImageConverter::EncodeJPEG(THtBitmapData& ABitmap, TBytes& Res) {
  return EncodeJPEGBytes(ABitmap, Res);
}

bool THtImageConverter::DecodeGIF(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  try {
    THtGifImage gif;
    gif.LoadFromBytes(View(Data));
    if (gif.Empty()) return false;
    gif.SetFrameIndex(0);
    const TGifBitmap* frame = gif.Bitmap();
    if (!frame) return false;
    std::unique_ptr<THtBitmapData> out = GifFramePixels(*frame);
    if (!out) return false;
    Res = std::move(out);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void THtImageConverter::FitSize(int32_t& Width, int32_t& Height, int32_t MaxWidth,
                                int32_t MaxHeight) {
  if (MaxWidth > 0 && Width > MaxWidth) {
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

bool THtImageConverter::PlaytoPNG(const THtMetaList& Page, int32_t PageWidthPx,
                                  int32_t PageHeightPx, int32_t MaxWidth, int32_t MaxHeight,
                                  THtFontCollection* Fonts, TBytes& Res) {
  int32_t w = PageWidthPx, h = PageHeightPx;
  if (w <= 0 || h <= 0) return false;
  FitSize(w, h, MaxWidth, MaxHeight);
  if (w <= 0 || h <= 0 || int64_t(w) * h > THtBitmapData::MaxPixels) return false;
  THtCanvasScene scene;
  scene.Init({0, 0, w, h}, nullptr);
  scene.Scale = float(w) / float(PageWidthPx);
  const auto play = [&](THtCanvas& C) { Page.Play(C, 1); };
  return PaintPNG(w, h, scene, Fonts, play, Res);
}

bool THtImageConverter::HTMLtoPNG(IHtPagedDocument* Sender, StringView HTML, int32_t MaxWidth,
                                  int32_t MaxHeight, int32_t, int32_t, const THtGetImageData&,
                                  TBytes& Res, bool PagedMedia) {
  Res.clear();
  // One rendering at a time in the process.
  std::lock_guard<std::mutex> lock(FRenderLock);
  FOfficeDoc = Sender;
  // The office document is only meaningful during this call.
  struct ClearDoc {
    IHtPagedDocument*& Doc;
    ~ClearDoc() { Doc = nullptr; }
  } clearDoc{FOfficeDoc};
  if (PagedMedia && (!Sender || Sender->PageCount() < 1)) return false;
  const THtCanvasClass* cls = PictureCanvasClass();
  if (!cls) return false;
  if (!PagedMedia) cls = cls->PrintCanvasClass();
  THtDocument doc(cls, true);
  doc.SharedStyles = false;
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
    return PlaytoPNG(*page->Meta, page->WidthPx, page->HeightPx, MaxWidth, MaxHeight,
                     doc.FontCollection(), Res);
  }
  float pw = 0, ph = 0;
  Sender->PageSize(0, pw, ph);
  if (!(pw >= 1 && ph >= 1 && double(pw) * ph <= double(THtBitmapData::MaxPixels))) return false;
  const int32_t pageW = RoundToInt(pw), pageH = RoundToInt(ph);
  int32_t w = pageW, h = pageH;
  FitSize(w, h, MaxWidth, MaxHeight);
  if (w <= 0 || h <= 0) return false;
  doc.CalcSize(pageW, pageH);
  // The document paints its view port in its own pixels (the page's), scaled down
  // onto the bitmap.
  THtCanvasScene scene;
  scene.Init({0, 0, pageW, pageH}, nullptr);
  scene.Scale = float(w) / pw;
  const auto paint = [&](THtCanvas& C) { doc.RawPaint(C, scene); };
  return PaintPNG(w, h, scene, doc.FontCollection(), paint, Res);
}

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
  THtDocument doc(&SVGCanvasClass(), false, &MainEngineConfig());
  doc.SharedStyles = false;
  doc.Parse(String(HTML), THtmlEncoding::heUTF16, 0);
  if (!Paged) return {};
  doc.GeneratePagesForPrint(doc.PageWidthMM, doc.PageHeightMM, false, 0);
  return JoinSVGPages(static_cast<const THtSVGCanvas&>(doc.Surface()), Style);
}

String THtImageConverter::JoinSVGPages(const THtSVGCanvas& Canvas, StringView Style) {
  TFastString b(1048576);
  b.Add(u"<style>");
  b.Add(Style);
  b.Add(u"text {white-space:pre}\r\n");
  b.Add(Canvas.Style());
  b.Add(u"</style><body>");
  for (int32_t i = 0; i < Canvas.PageCount(); ++i) {
    b.Add(u"<div class=\"part\">");
    if (const auto* p = dynamic_cast<const THtPageSVG*>(Canvas.GetPage(i))) b.Add(p->SVG);
    b.Add(u"</div>");
  }
  b.Add(u"</body>");
  return b.AsString();
}

void InstallImageConverter() {
  static const bool once = [] {
    THtDocumentConverter::RegisterImageConverter(std::make_shared<THtImageConverter>());
    return true;
  }();
  (void)once;
}

}  // namespace ht
