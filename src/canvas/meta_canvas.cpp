/*
 * Turns drawing calls into records instead of pixels. The drawing methods of THtMetaCanvas hand
 * their arguments to AddRec, which builds a record in the canvas's arena and appends it to FList:
 * the canvas's own list at first, the newest page's list once NewPage has run. EndPaging then
 * writes the page count into the recorded texts, and ExportTo plays the page lists, or sheet lists
 * built from the same records, to an exporter. THtMetaCanvasClass forwards object creation and
 * measuring to the reference class but makes the pages itself, because the canvas needs pages that
 * carry a list.
 */
#include "canvas/meta_canvas.h"

#include "core/base/math.h"

namespace ht {

// ---------------------------------------------------------------------------
// THtPageMeta

THtPageMeta::THtPageMeta(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI)
    : THtPage(AWidthMM, AHeightMM, ANumber, ADPI), Meta(std::make_unique<THtMetaList>(true)) {}

std::unique_ptr<THtImage> THtPageMeta::AsImage(int32_t, int32_t DPI) {
  const double d = DPI == 0 ? 96 : DPI;
  auto img = std::make_unique<THtImage>();
  // 25.4 mm make an inch: a page 210 mm wide at 96 DPI gives 96 * 210 / 25.4 = 793.7, so 794
  // pixels.
  img->Width = RoundToInt(d * WidthMM / 25.4);
  img->Height = RoundToInt(d * HeightMM / 25.4);
  img->SetMeta(Meta.get(), true);
  img->Loaded = true;
  return img;
}

// ---------------------------------------------------------------------------
// THtMetaCanvasClass

const THtMetaCanvasClass& MetaCanvasClass() {
  // One shared descriptor, built on first use and kept until the program ends, so canvases can
  // hold a plain pointer to it.
  static const THtMetaCanvasClass instance;
  return instance;
}

std::unique_ptr<THtCanvas> THtMetaCanvasClass::CreateCanvas() const {
  return std::make_unique<THtMetaCanvas>(this);
}

const THtCanvasClass* THtMetaCanvasClass::RefCanvas() const {
  return DefaultCanvasClass ? DefaultCanvasClass : DefaultVCLCanvasClass;
}

const THtCanvasClass& THtMetaCanvasClass::Ref() const {
  const THtCanvasClass* r = RefCanvas();
  // Neither default class may be set yet. The forwarding methods below come through here, so they
  // raise instead of following a null pointer.
  if (!r) throw EInvalidOperation(u"No canvas class to measure with (DefaultCanvasClass)");
  return *r;
}

const THtCanvasClass* THtMetaCanvasClass::FactoryClass() const {
  const THtCanvasClass* r = RefCanvas();
  // Unlike Ref, a missing reference class is accepted here, so taking Factory() for a record does
  // not itself raise. The reference has to be another class than this one, or the call would never
  // end.
  return r ? r->FactoryClass() : this;
}

std::unique_ptr<THtBrush> THtMetaCanvasClass::CreateBrush(uint32_t AColor) const {
  return Ref().CreateBrush(AColor);
}
std::unique_ptr<THtPen> THtMetaCanvasClass::CreatePen(uint32_t AColor, float AWidth) const {
  return Ref().CreatePen(AColor, AWidth);
}
std::unique_ptr<THtFont> THtMetaCanvasClass::CreateFont(THtFontCollection* AOwner,
                                                        StringView AFamily, float AHeight,
                                                        THtFontStyles AStyle) const {
  return Ref().CreateFont(AOwner, AFamily, AHeight, AStyle);
}
std::unique_ptr<THtImage> THtMetaCanvasClass::CreateImage() const {
  return Ref().CreateImage();
}
std::unique_ptr<THtPath> THtMetaCanvasClass::CreatePath(bool AForClip) const {
  return Ref().CreatePath(AForClip);
}
std::unique_ptr<THtPage> THtMetaCanvasClass::CreatePage(float AWidthMM, float AHeightMM,
                                                        int32_t ANumber, int32_t ADPI) const {
  // Not forwarded: NewPage and EndPaging rely on PageMeta finding a THtPageMeta, so the pages have
  // to be of this class.
  return std::make_unique<THtPageMeta>(AWidthMM, AHeightMM, ANumber, ADPI);
}
std::unique_ptr<THtBitmap> THtMetaCanvasClass::CreateBitmap(int32_t AWidth, int32_t AHeight,
                                                            bool DIB) const {
  return Ref().CreateBitmap(AWidth, AHeight, DIB);
}
THtFontCollection* THtMetaCanvasClass::SharedFontCollection() const {
  return Ref().SharedFontCollection();
}
std::unique_ptr<THtFontCollection> THtMetaCanvasClass::CreateFontCollection() const {
  return Ref().CreateFontCollection();
}
THtCanvasFlags THtMetaCanvasClass::GetFlags() const {
  return Ref().GetFlags() -
         THtCanvasFlags{THtCanvasFlag::hcfNeedBuffer, THtCanvasFlag::hcfSupportsTextLayouts};
}
void THtMetaCanvasClass::GetFonts(std::vector<String>& List) const {
  Ref().GetFonts(List);
}
bool THtMetaCanvasClass::HasFont(StringView FontName) const {
  return Ref().HasFont(FontName);
}
TBytes THtMetaCanvasClass::ImageListItemtoBytes(void* ImageList, int32_t Index) const {
  return Ref().ImageListItemtoBytes(ImageList, Index);
}
float THtMetaCanvasClass::MeasureString(StringView s, THtFont* Font, const THtTextStyle& TextStyle,
                                        float Scale, int32_t AFirstChar, int32_t ALength) const {
  return Ref().MeasureString(s, Font, TextStyle, Scale, AFirstChar, ALength);
}
bool THtMetaCanvasClass::PointInPath(float X, float Y, THtPath* Path) const {
  return Ref().PointInPath(X, Y, Path);
}
bool THtMetaCanvasClass::PointOnPath(float X, float Y, THtPath* Path, float) const {
  return Ref().PointInPath(X, Y, Path);
}

// ---------------------------------------------------------------------------
// THtMetaCanvas

THtMetaCanvas::THtMetaCanvas(const THtCanvasClass* AClass)
    : THtCanvas(AClass), FRecords(THtNodeArena::Create()) {}

THtMetaCanvas::~THtMetaCanvas() {
  // Sheet lists refer to page records: free them before the pages.
  Multipages.clear();
  // Gives up only the canvas's own hold on the arena. The pages are freed after this body, by the
  // base class, and their records still need it then.
  FRecords->Release();
}

std::unique_ptr<THtMetaList> THtMetaCanvas::DetachMeta() {
  // Once NewPage has run there is no own list, and the result is null. Otherwise FList is cleared
  // along with it, so that the next record starts a new list instead of going into the one handed
  // over.
  if (!FOwnList) return nullptr;
  FList = nullptr;
  return std::move(FOwnList);
}

THtPageMeta* THtMetaCanvas::PageMeta(int32_t Index) const {
  // Null when the page is of another class.
  return dynamic_cast<THtPageMeta*>(GetPage(Index));
}

template <typename T, typename... TArgs>
T* THtMetaCanvas::AddRec(TArgs&&... Args) {
  // Drawing also works without BeginScene, or after DetachMeta: the first record creates the list
  // it needs.
  if (!FList) {
    FOwnList = std::make_unique<THtMetaList>(true);
    FList = FOwnList.get();
  }
  std::unique_ptr<T> rec = NewRecord<T>(FRecords, std::forward<TArgs>(Args)...);
  // The pointer is taken before the list receives the record, so that callers such as RoundRect
  // can still fill in further fields.
  T* r = rec.get();
  FList->Add(std::move(rec));
  return r;
}

void THtMetaCanvas::BeginScene(const THtCanvasScene& AScene) {
  THtCanvas::BeginScene(AScene);
  // The list is made even if nothing gets drawn, so Meta() is not null after this call. If a list
  // is already in use, recording goes on in it.
  if (!FList) {
    FOwnList = std::make_unique<THtMetaList>(true);
    FList = FOwnList.get();
  }
  if (!SameValueApprox(ScaleFactor(), 1)) ScaleTransform(ScaleFactor(), ScaleFactor());
  if (!SameValueApprox(float(Scene.ViewPort.Left), 0) ||
      !SameValueApprox(float(Scene.ViewPort.Top), 0))
    TranslateTransform(float(Scene.ViewPort.Left), float(Scene.ViewPort.Top));
}

void THtMetaCanvas::SaveState() {
  THtCanvas::SaveState();
  // True records a save and false a restore. Playback depends on the two being paired, as
  // BuildMultipages also does around each page.
  AddRec<THtMetaStateRec>(true);
}

void THtMetaCanvas::RestoreState() {
  THtCanvas::RestoreState();
  AddRec<THtMetaStateRec>(false);
}

void THtMetaCanvas::IntersectClip(const TRectF& R) {
  AddRec<THtMetaClipRec>(Factory(), R, nullptr);
}

void THtMetaCanvas::IntersectClip(THtPath* ClipPath) {
  AddRec<THtMetaClipRec>(Factory(), TRectF(), ClipPath);
}

void THtMetaCanvas::DrawPath(THtPen* Pen, THtPath* Path) {
  // The path is passed on by reference, so a null one is dropped here; the pen goes on as a
  // pointer, null or not.
  if (Path) AddRec<THtMetaPathRec>(Factory(), *Path, nullptr, Pen, false);
}

void THtMetaCanvas::FillPath(THtBrush* Brush, THtPath* Path) {
  if (Path) AddRec<THtMetaPathRec>(Factory(), *Path, Brush, nullptr, true);
}

void THtMetaCanvas::DrawLine(THtPen* Pen, float x1, float y1, float x2, float y2) {
  if (Pen) AddRec<THtMetaLineRec>(Factory(), *Pen, x1, y1, x2, y2);
}

void THtMetaCanvas::FillEllipse(THtBrush* Brush, float X, float Y, float w, float h) {
  AddRec<THtMetaEllipseRec>(Factory(), X, Y, w, h, Brush, nullptr);
}

void THtMetaCanvas::DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) {
  AddRec<THtMetaEllipseRec>(Factory(), X, Y, w, h, nullptr, Pen);
}

void THtMetaCanvas::FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) {
  AddRec<THtMetaRectRec>(Factory(), X, Y, w, h, Brush, nullptr);
}

void THtMetaCanvas::DrawRectangle(THtPen* Pen, float X, float Y, float w, float h) {
  AddRec<THtMetaRectRec>(Factory(), X, Y, w, h, nullptr, Pen);
}

void THtMetaCanvas::RoundRect(THtPen* Pen, const TRectF& R, float RadiusX, float RadiusY) {
  auto* rec = AddRec<THtMetaRectRec>(Factory(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top,
                                     nullptr, Pen);
  // The constructor call above has no radii, so they are set on the record already in the list;
  // Rounded marks it as different from a plain rectangle.
  rec->Rx = RadiusX;
  rec->Ry = RadiusY;
  rec->Rounded = true;
}

void THtMetaCanvas::FillRoundRect(THtBrush* Brush, const TRectF& R, float RadiusX, float RadiusY) {
  auto* rec = AddRec<THtMetaRectRec>(Factory(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top,
                                     Brush, nullptr);
  rec->Rx = RadiusX;
  rec->Ry = RadiusY;
  rec->Rounded = true;
}

namespace {

// The ALength characters of s from the 1-based AFirstChar, clipped to s.
StringView Part(StringView s, int32_t AFirstChar, int32_t ALength) {
  if (AFirstChar < 1) AFirstChar = 1;
  // A start behind the end gives an empty text; substr would throw for a start beyond the size. A
  // length that reaches too far is cut by substr: "abcdef" from 3 with length 10 gives "cdef".
  if (size_t(AFirstChar - 1) >= s.size()) return {};
  return s.substr(size_t(AFirstChar - 1), size_t(ALength));
}

}  // namespace

void THtMetaCanvas::DrawString(StringView s, const TRectF& R, THtFont* Font,
                               const THtTextStyle& TextStyle, int32_t AFirstChar, int32_t ALength) {
  // A negative length means up to the end. It may exceed what is left after AFirstChar, since Part
  // cuts it: 10 characters from the 4th leave 7.
  if (ALength < 0) ALength = int32_t(s.size());
  // Text that would be invisible is not recorded: zero opacity, or a zero alpha in the top byte of
  // the colour.
  if (ALength <= 0 || TextStyle.Opacity == 0 || (TextStyle.Color >> 24) == 0) return;
  AddRec<THtMetaTextRec>(Factory(), Part(s, AFirstChar, ALength), R, Font,
                         FTextStyles.Intern(TextStyle));
}

void THtMetaCanvas::DrawStringEx(StringView s, const TRectF& R, THtFont* Font,
                                 const THtTextStyle& TextStyle, const TSingleArray& ASpacing,
                                 THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                                 int32_t ALength) {
  if (ALength < 0) ALength = int32_t(s.size());
  // The alpha of TextStyle.Color is not tested as in DrawString, because this record also carries
  // its own fill and stroke.
  if (ALength <= 0 || TextStyle.Opacity == 0) return;
  AddRec<THtMetaTextExRec>(Factory(), Part(s, AFirstChar, ALength), R, Font,
                           FTextStyles.Intern(TextStyle), ASpacing, AFill, AStroke);
}

void THtMetaCanvas::DrawLink(const TRectF& R, StringView Href, bool IsAnchor) {
  AddRec<THtMetaLinkRec>(R, Href, IsAnchor);
}

void THtMetaCanvas::MatrixTransform(const THtMatrixData& M, bool Add) {
  AddRec<THtMetaMatrixRec>(M);
  THtCanvas::MatrixTransform(M, Add);
}

void THtMetaCanvas::DrawShadow(THtPath* Path, const THtShadowProps& Props) {
  AddRec<THtMetaShadowRec>(Path, Props);
}

void THtMetaCanvas::DrawImage(THtImage* Image, const TRectF& R, float Opacity) {
  if (!Image) return;
  // The source rectangle is the whole image, at the size it has now: 0, 0, 200, 100 for an image
  // of 200 x 100.
  AddRec<THtMetaImageRec>(Factory(), Image, TRectF{0, 0, float(Image->Width), float(Image->Height)},
                          R, Opacity);
}

void THtMetaCanvas::FillImage(const TRectF& R, THtImage* Image, float OriginDeltaX,
                              float OriginDeltaY, const TElementBackground* Background,
                              float Opacity, float Radius) {
  if (!Image || !Background) return;
  AddRec<THtMetaFillImageRec>(Factory(), R, Image, OriginDeltaX, OriginDeltaY, *Background, Opacity,
                              Radius);
}

void THtMetaCanvas::TrimFinishedList() {
  // The recording's own list or the last page's; after BeginPaging dropped the
  // pages, FList was one of theirs and is gone.
  if (FList && (FList == FOwnList.get() ||
                (PageCount() > 0 && FList == PageMeta(PageCount() - 1)->Meta.get())))
    FList->Trim();
}

void THtMetaCanvas::NewPage(TCSSOrientation Orientation) {
  // Has to come before the base call: the check looks at the last page, which would be the new one
  // afterwards.
  TrimFinishedList();
  THtCanvas::NewPage(Orientation);
  // Records made before the first page are dropped with this list. FList still points to it until
  // the next line moves it to the new page.
  FOwnList.reset();
  FList = PageMeta(PageCount() - 1)->Meta.get();
}

void THtMetaCanvas::EndPaging() {
  TrimFinishedList();
  THtCanvas::EndPaging();
  static constexpr StringView kPlaceholder = u"$$|$#";
  // The total is known only now, so texts carry the placeholder until here: in a document of 12
  // pages, "1 / $$|$#" becomes "1 / 12". The placeholder has to lie within one record; one split
  // over two is not found.
  const String count = IntToStr(PageCount());
  // The new texts go beside the records.
  THtNodeArena::TScope scope(FRecords);
  for (int32_t p = 0; p < PageCount(); ++p) {
    THtMetaList* list = PageMeta(p)->Meta.get();
    for (int32_t i = 0; i < list->Count(); ++i) {
      THtMetaCanvasRec* r = list->GetRec(i);
      // Compares the exact class, so the records of DrawStringEx are passed over, and the cast
      // below is valid.
      if (typeid(*r) != typeid(THtMetaTextRec)) continue;
      auto* rec = static_cast<THtMetaTextRec*>(r);
      size_t pos = rec->Text().find(kPlaceholder);
      if (pos == StringView::npos) continue;
      String t(rec->Text());
      // The search goes on behind the inserted number, so a text with several placeholders gets
      // all of them replaced.
      for (; pos != String::npos; pos = t.find(kPlaceholder, pos + count.size()))
        t.replace(pos, kPlaceholder.size(), count);
      rec->SetText(t);
    }
  }
}

void THtMetaCanvas::AddPages(THtMetaCanvas& Source) {
  for (auto& page : Source.fPages) {
    auto* pm = dynamic_cast<THtPageMeta*>(page.get());
    if (!pm) throw EInvalidCast(u"Invalid class typecast");
    pm->Meta->Unify();
    fPages.push_back(std::move(page));
  }
  Source.fPages.clear();
  // It may point to the list of a page that now belongs to this canvas; without the reset, further
  // drawing on Source would end up there.
  Source.FList = nullptr;
}

void THtMetaCanvas::SheetSize(int32_t& SW, int32_t& SH) const {
  const int32_t W = PageWidthPixels(), H = PageHeightPixels();
  // The sheet is turned to suit the orientation: for pages of 794 x 1123, W > H is false, so
  // coLandscape gives 1123 x 794 and other values keep 794 x 1123.
  if ((MultipageOrientation == TCSSOrientation::coLandscape) == (W > H)) {
    SW = W;
    SH = H;
  } else {
    SW = H;
    SH = W;
  }
}

void THtMetaCanvas::BuildMultipages() {
  // The lists go before the records they point to. Clearing both lets a repeated export rebuild
  // the sheets instead of adding to them.
  Multipages.clear();
  FSheetRecs.clear();
  const int32_t hp = std::max(HPages, 1), vp = std::max(VPages, 1);
  const int32_t N = hp * vp;
  int32_t SW, SH;
  SheetSize(SW, SH);
  const int32_t W = PageWidthPixels(), H = PageHeightPixels();
  auto own = [this](THtMetaCanvasRec* r) {
    FSheetRecs.emplace_back(r);
    return r;
  };
  for (int32_t i = 0; i < PageCount(); ++i) {
    // With N = 4, page indexes 0 to 3 share the first sheet and index 4 opens the second; the last
    // sheet may stay partly empty.
    const int32_t c = i % N;
    if (c == 0) Multipages.push_back(std::make_unique<THtMetaList>(false));
    THtMetaList& sheet = *Multipages.back();
    float s;
    // Two pages of 794 x 1123 side by side on a sheet of 1123 x 794 get s = 794 / 1123 = 0.707,
    // which makes each about 561 x 794, half the sheet.
    if (N == 4)
      s = 0.5f;
    else if (W > H)
      s = float(H) / float(W);
    else
      s = W != 0 ? float(W) / float(H) : 1;
    // Cells fill row by row: c % hp is the column and c / hp, a whole-number division, the row. On
    // a 794 x 1123 sheet with 2 x 2 cells, c = 3 is column 1, row 1, at 397 and 561.5.
    const double dx = double(SW) / hp * (c % hp);
    const double dy = double(SH) / vp * (c / hp);
    // Saving here and restoring after the page keeps its scale and offset from adding up with
    // those of the next page.
    sheet.Add(own(new THtMetaStateRec(true)));
    sheet.Add(own(new THtMetaMatrixRec(THtMatrixData::Make(s, 0, 0, s, float(dx), float(dy)))));
    const THtMetaList& page = *PageMeta(i)->Meta;
    // Only pointers are added, so a sheet can be played only as long as the pages keep these
    // records.
    for (int32_t k = 0; k < page.Count(); ++k) sheet.Add(page.GetRec(k));
    sheet.Add(own(new THtMetaStateRec(false)));
  }
}

void THtMetaCanvas::ExportTo(THtPagedExporter& AExporter) {
  AExporter.BeginDocument();
  try {
    if (MultipageOrientation == TCSSOrientation::coDefault) {
      // PrintOrder holds page indexes from 0 and may omit or repeat pages: 2, 0, 2 sends the third
      // page, the first and the third again. When it is empty, the pages go in their own order.
      const int32_t n = PrintOrder.empty() ? PageCount() : int32_t(PrintOrder.size());
      for (int32_t k = 0; k < n; ++k) {
        const int32_t index = PrintOrder.empty() ? k : PrintOrder[size_t(k)];
        if (index < 0 || index >= PageCount()) continue;
        THtPageMeta* page = PageMeta(index);
        if (!page || page->Disabled) continue;
        // A false result ends the export early without an error; EndDocument still runs.
        if (!AExporter.RenderPage(*page->Meta, page->WidthPx, page->HeightPx)) break;
      }
    } else {
      BuildMultipages();
      int32_t SW, SH;
      SheetSize(SW, SH);
      for (const auto& sheet : Multipages)
        if (!AExporter.RenderPage(*sheet, SW, SH)) break;
    }
  } catch (...) {
    // The document is ended before the error travels on. The normal call stands behind the try
    // block, so a failure in it does not lead to a second one.
    AExporter.EndDocument();
    throw;
  }
  AExporter.EndDocument();
}

void THtMetaCanvas::SavetoPDFStream(std::string& Stream) {
  THtPagedExporterClass cls = THtPagedExporter::FindExporter(u"PDF");
  if (!cls) throw Exception(u"PDF exporter not registered (add vedarure unit into project)");
  std::unique_ptr<THtPagedExporter> exporter = cls();
  // ExportTo ends the document, which has to happen before it is written out. If it raises, Stream
  // has not been touched.
  ExportTo(*exporter);
  exporter->SavetoStream(Stream);
}

}  // namespace ht
