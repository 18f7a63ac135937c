#include "platform/qt/qt_print.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/meta_list.h"
#include "core/base/math.h"
#include "core/io/files.h"
#include "core/io/zip.h"
#include "platform/qt/qt_strings.h"

namespace ht {

namespace {

// The way round the printer's paper takes a page: turned when the page's shape
// is not the paper's. Recorded pages hold the size they were laid out at (a
// landscape page already wider than high), so the flag alone would turn them twice.
QPageLayout::Orientation PrintOrientation(const TPrinterFMX& P, const THtPage& Page) {
  const TPointF paper = P.PageSizeMM();
  if (paper.X == paper.Y || Page.WidthMM == Page.HeightMM) return QPageLayout::Portrait;
  return (paper.X > paper.Y) == (Page.WidthMM > Page.HeightMM) ? QPageLayout::Portrait
                                                               : QPageLayout::Landscape;
}

// A page picture as the PDF stores it: on the white of the paper (no soft mask
// beside it), in one bit a dot when every dot is black or white (barcodes, QR codes
// and text drawn without smoothing), and Grey set when every dot is a grey, which the
// printer then stores in one byte a dot rather than three. The dots stay as drawn.
QImage PagePicture(QImage Drawn, bool& Grey) {
  QImage flat = Drawn.format() == QImage::Format_ARGB32_Premultiplied
                    ? std::move(Drawn)
                    : Drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = flat.width(), h = flat.height();
  // Premultiplied over white: each channel plus the white the alpha lets
  // through (at most 255: no channel of a premultiplied dot exceeds its alpha),
  // the alpha then 255. Every dot of every page passes here, four a step.
  uint32_t notGrey = 0, notBlackWhite = 0;
  const auto flatten = [&](uint32_t& Dot) {
    const uint32_t p = Dot;
    const uint32_t clear = 255 - (p >> 24);
    uint32_t q = 0;
    for (int shift = 0; shift < 32; shift += 8)
      q |= std::min<uint32_t>(255, ((p >> shift) & 0xFF) + clear) << shift;
    Dot = q;
    notGrey |= (q ^ (q >> 8)) & 0xFFFF;
    // (0 and 255 both give 0.)
    notBlackWhite |= (((q >> 16) & 0xFF) + 1) & 0xFE;
  };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(flat.scanLine(y));
    int x = 0;
#if defined(__SSE2__)
    const __m128i bytes = _mm_set1_epi32(0xFF), low = _mm_set1_epi32(0xFFFF);
    const __m128i one = _mm_set1_epi32(1), even = _mm_set1_epi32(0xFE);
    __m128i grey = _mm_setzero_si128(), blackWhite = _mm_setzero_si128();
    for (; x + 4 <= w; x += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(row + x);
      const __m128i p = _mm_loadu_si128(at);
      const __m128i clear = _mm_sub_epi32(bytes, _mm_srli_epi32(p, 24));
      const __m128i clear4 = _mm_or_si128(_mm_or_si128(clear, _mm_slli_epi32(clear, 8)),
                                          _mm_or_si128(_mm_slli_epi32(clear, 16),
                                                       _mm_slli_epi32(clear, 24)));
      const __m128i q = _mm_adds_epu8(p, clear4);
      _mm_storeu_si128(at, q);
      grey = _mm_or_si128(grey, _mm_and_si128(_mm_xor_si128(q, _mm_srli_epi32(q, 8)), low));
      const __m128i r = _mm_and_si128(_mm_srli_epi32(q, 16), bytes);
      blackWhite = _mm_or_si128(blackWhite, _mm_and_si128(_mm_add_epi32(r, one), even));
    }
    alignas(16) uint32_t g[4], b[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(g), grey);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), blackWhite);
    notGrey |= g[0] | g[1] | g[2] | g[3];
    notBlackWhite |= b[0] | b[1] | b[2] | b[3];
#endif
    for (; x < w; ++x) flatten(row[x]);
  }
  const bool grey = notGrey == 0, blackWhite = notBlackWhite == 0;
  // Every dot is opaque now: the same words read as RGB32.
  flat.reinterpretAsFormat(QImage::Format_RGB32);
  Grey = grey;
  if (!grey || !blackWhite) return flat;
  // Black is bit 0 and white bit 1, as the PDF's DeviceGray reads one bit.
  QImage mono(w, h, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < h; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
    uchar* out = mono.scanLine(y);
    std::fill_n(out, mono.bytesPerLine(), uchar(0));
    for (int x = 0; x < w; ++x)
      if (qRed(in[x]) != 0) out[x >> 3] |= uchar(0x80 >> (x & 7));
  }
  Grey = false;
  return mono;
}

// Page pictures written straight into a PDF file: each page an image filling
// its picture's place, stored as PagePicture leaves it (one bit, one grey byte
// or three colour bytes a dot) and deflated at zlib's fastest level. Qt's PDF
// engine would convert every dot once more and deflate at the default level,
// which costs a label more than drawing it.
class TPicturePdf {
 public:
  // Picture drawn at Dpi from the top left corner of a page of PagePoints.
  void AddPage(const QImage& Picture, bool Grey, const QSizeF& PagePoints, int Dpi) {
    const int w = Picture.width(), h = Picture.height();
    const bool mono = Picture.format() == QImage::Format_Mono;
    const int rowBytes = mono ? (w + 7) / 8 : Grey ? w : 3 * w;
    FRaw.resize(size_t(rowBytes) * size_t(h));
    uint8_t* out = FRaw.data();
    for (int y = 0; y < h; ++y, out += rowBytes) {
      if (mono) {
        std::copy_n(Picture.constScanLine(y), rowBytes, out);
        continue;
      }
      const QRgb* in = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
      if (Grey) {
        for (int x = 0; x < w; ++x) out[x] = uint8_t(in[x]);
      } else {
        for (int x = 0; x < w; ++x) {
          out[3 * x] = uint8_t(qRed(in[x]));
          out[3 * x + 1] = uint8_t(qGreen(in[x]));
          out[3 * x + 2] = uint8_t(qBlue(in[x]));
        }
      }
    }
    THtZIP::ZCompress(FRaw, FPacked, true);
    const int image = Begin();
    Add("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
        std::to_string(h) + " /ColorSpace " + (mono || Grey ? "/DeviceGray" : "/DeviceRGB") +
        " /BitsPerComponent " + (mono ? "1" : "8") + " /Filter /FlateDecode /Length " +
        std::to_string(FPacked.size()) + " >>\nstream\n");
    FSize += FPacked.size();
    FParts.emplace_back(std::move(FPacked));
    FPacked = {};
    Add("\nendstream\nendobj\n");
    const double pw = PagePoints.width(), ph = PagePoints.height();
    const double iw = w * 72.0 / Dpi, ih = h * 72.0 / Dpi;
    const std::string draw =
        "q " + Number(iw) + " 0 0 " + Number(ih) + " 0 " + Number(ph - ih) + " cm /P Do Q";
    const int content = Begin();
    Add("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
        "\nendstream\nendobj\n");
    FPages.push_back(Begin());
    Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(pw) + " " + Number(ph) +
        "] /Resources << /XObject << /P " + std::to_string(image) + " 0 R >> >> /Contents " +
        std::to_string(content) + " 0 R >>\nendobj\n");
  }

  // Writes the file (atomically: a file that fails keeps what it held).
  void Save(const QString& FileName, StringView Title) {
    FOffsets[0] = FSize;
    Add("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    FOffsets[1] = FSize;
    std::string kids;
    for (int p : FPages) kids += std::to_string(p) + " 0 R ";
    Add("2 0 obj\n<< /Type /Pages /Count " + std::to_string(FPages.size()) + " /Kids [" + kids +
        "] >>\nendobj\n");
    // The title in UTF-16 with its byte order mark, as hexadecimal.
    std::string title = "FEFF";
    static const char* const kHex = "0123456789ABCDEF";
    for (Char c : Title)
      for (int shift = 12; shift >= 0; shift -= 4) title += kHex[(c >> shift) & 15];
    FOffsets[2] = FSize;
    Add("3 0 obj\n<< /Title <" + title + "> /Producer (Quorvine) >>\nendobj\n");
    const size_t xref = FSize;
    std::string table =
        "xref\n0 " + std::to_string(FOffsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t o : FOffsets) {
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
      table += entry;
    }
    Add(table + "trailer\n<< /Size " + std::to_string(FOffsets.size() + 1) +
        " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    std::vector<std::string_view> parts;
    parts.reserve(FParts.size());
    for (const TBytes& b : FParts)
      parts.emplace_back(reinterpret_cast<const char*>(b.data()), b.size());
    SaveBytesAtomically(FromQString(FileName), parts);
  }

 private:
  // The catalog, the page tree and the information come last, as objects 1 to 3.
  std::vector<size_t> FOffsets{0, 0, 0};
  std::vector<int> FPages;
  std::vector<TBytes> FParts{TBytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'}};
  size_t FSize = 9;
  TBytes FRaw, FPacked;

  void Add(const std::string& Text) {
    FParts.emplace_back(Text.begin(), Text.end());
    FSize += Text.size();
  }
  // A new object at the end; its number.
  int Begin() {
    FOffsets.push_back(FSize);
    const int n = int(FOffsets.size());
    Add(std::to_string(n) + " 0 obj\n");
    return n;
  }
  static std::string Number(double V) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", V);
    return b;
  }
};

// ---------------------------------------------------------------------------
// The printer

// Qt's key for the options its CUPS print engine hands to the queue with the job.
const QPrintEngine::PrintEnginePropertyKey kCupsOptions =
    QPrintEngine::PrintEnginePropertyKey(0xfe00);

}  // namespace

TPrinterFMX::TPrinterFMX() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  FPrinter->setResolution(FResolution);
  FPrinter->setFullPage(true);
  FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TPrinterFMX::SetPrinterName(StringView AName) {
  // QPrinter accepts any name; only an installed queue will do.
  const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(AName));
  if (info.isNull()) throw Exception(u"Printer not found: " + String(AName));
  FOutputFile.clear();
  FPrinter->setOutputFileName(QString());
  FPrinter->setOutputFormat(QPrinter::NativeFormat);
  FPrinter->setPrinterName(info.printerName());
  FPrinter->setResolution(FResolution);
  FPrinter->setFullPage(true);
}

String TPrinterFMX::PrinterName() const {
  if (FPrinter->outputFormat() != QPrinter::NativeFormat) return {};
  const QString n = FPrinter->printerName();
  return String(reinterpret_cast<const Char*>(n.utf16()), size_t(n.size()));
}

void TPrinterFMX::SetResolution(int32_t ADPI) {
  if (ADPI < 1 || ADPI > 4800)
    throw Exception(u"Invalid printer resolution: " + Utf8ToString(std::to_string(ADPI)));
  FResolution = ADPI;
  FPrinter->setResolution(ADPI);
}

void TPrinterFMX::SetCopies(int32_t ACopies) {
  if (ACopies < 1 || ACopies > 999)
    throw Exception(u"Invalid number of copies: " + Utf8ToString(std::to_string(ACopies)));
  FCopies = ACopies;
}

int32_t TPrinterFMX::CopiesToPlay() const {
  return FPrinter->supportsMultipleCopies() ? 1 : FCopies;
}

void TPrinterFMX::SetPaperSource(StringView ASource) {
  FPaperSource = String(ASource);
}

TPointF TPrinterFMX::PageSizeMM() const {
  const QSizeF s = FPrinter->pageLayout().pageSize().size(QPageSize::Millimeter);
  return {float(s.width()), float(s.height())};
}

void TPrinterFMX::SetOutputFile(StringView AFileName) {
  FOutputFile = ToQString(AFileName);
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setOutputFileName(FOutputFile);
  FPrinter->setResolution(FResolution);
}

void TPrinterFMX::SetPageSizeMM(float AWidth, float AHeight) {
  const QPageSize ps(QSizeF(AWidth, AHeight), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  FPrinter->setPageSize(ps);
  FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QPageLayout::Orientation TPrinterFMX::Orientation() const {
  return FPrinter->pageLayout().orientation();
}

void TPrinterFMX::SetOrientation(QPageLayout::Orientation AValue) {
  FPrinter->setPageOrientation(AValue);
}

QString TPrinterFMX::DocumentFile() const {
  QString name = FOutputFile;
  if (Documents > 1) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString n = QStringLiteral("-%1").arg(Documents);
    name = dot > name.lastIndexOf(u'/') ? name.left(dot) + n + name.mid(dot) : name + n;
  }
  return name;
}

void TPrinterFMX::BeginDoc(bool TurnsPages) {
  if (FPainter) return;
  ++Documents;
  FPrinter->setDocName(ToQString(Title));
  // Copies played into the job are not asked of the printer again.
  FPrinter->setCopyCount(CopiesToPlay() > 1 ? 1 : FCopies);
  if (!FOutputFile.isEmpty()) {
    FPrinter->setOutputFileName(DocumentFile());
  } else if (TurnsPages && FPrinter->outputFormat() == QPrinter::NativeFormat) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorvine_job_XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open()) return;
    FJobFile = file.fileName();
    FJobQueue = FPrinter->printerName();
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setOutputFileName(FJobFile);
    FPrinter->setResolution(FResolution);
  } else if (!FPaperSource.empty()) {
    FPrinter->printEngine()->setProperty(
        kCupsOptions, QStringList{QStringLiteral("media-source"), ToQString(FPaperSource)});
  }
  auto p = std::make_unique<QPainter>();
  if (p->begin(FPrinter.get())) FPainter = std::move(p);
}

void TPrinterFMX::EndDoc() {
  if (!FPainter) return;
  FPainter->end();
  FPainter.reset();
  if (!FJobQueue.isEmpty()) SubmitJob();
}

void TPrinterFMX::SubmitJob() {
  const QString queue = FJobQueue, path = FJobFile;
  FJobQueue.clear();
  FJobFile.clear();
  // The printer is the queue's again.
  FPrinter->setOutputFileName(QString());
  FPrinter->setOutputFormat(QPrinter::NativeFormat);
  FPrinter->setPrinterName(queue);
  FPrinter->setResolution(FResolution);
  struct TRemove {
    QString Path;
    ~TRemove() { QFile::remove(Path); }
  } remove{path};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(u"Print job failed: " + String(FromQString(file.errorString())));
  cups_option_t* options = nullptr;
  int count = 0;
  if (FCopies > 1) count = cupsAddOption("copies", std::to_string(FCopies).c_str(), count, &options);
  if (!FPaperSource.empty())
    count = cupsAddOption("media-source", StringToUtf8(FPaperSource).c_str(), count, &options);
  const QByteArray name = queue.toUtf8(), title = ToQString(Title).toUtf8();
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), count,
                                options);
  cupsFreeOptions(count, options);
  bool sent = job > 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job,
                                           title.constData(), "application/vnd.cups-pdf",
                                           1) == HTTP_STATUS_CONTINUE;
  while (sent && !file.atEnd()) {
    const QByteArray chunk = file.read(1 << 16);
    sent = !chunk.isEmpty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(),
                                                    size_t(chunk.size())) == HTTP_STATUS_CONTINUE;
  }
  if (job > 0 && cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
    sent = false;
  if (!sent)
    throw Exception(u"Print job failed: " + Utf8ToString(cupsLastErrorString()));
}

void TPrinterFMX::NewPage() {
  FPrinter->newPage();
}

// Qt's own pixel size goes through whole points, a dot short at a label
// printer's 203 dpi; from the millimetres it is Round(mm x DPI / 25.4).
int32_t TPrinterFMX::PageWidth() const {
  const QRectF r = FPrinter->pageLayout().fullRect(QPageLayout::Millimeter);
  return int32_t(RoundHalfEven(r.width() * FPrinter->resolution() / 25.4));
}

int32_t TPrinterFMX::PageHeight() const {
  const QRectF r = FPrinter->pageLayout().fullRect(QPageLayout::Millimeter);
  return int32_t(RoundHalfEven(r.height() * FPrinter->resolution() / 25.4));
}

TPrinterFMX& Printer() {
  static TPrinterFMX p;
  return p;
}

bool TPrintDialogFMX::Execute() {
  if (OnExecute) return OnExecute(*this);
  QPrintDialog d(&Printer().Device());
  d.setMinMax(MinPage, MaxPage);
  if (d.exec() != QDialog::Accepted) return false;
  if (d.printRange() == QAbstractPrintDialog::PageRange) {
    PrintRange = TPrintRange::prPageNums;
    FromPage = d.fromPage();
    ToPage = d.toPage();
  }
  return true;
}

// ---------------------------------------------------------------------------
// The recording canvas

std::unique_ptr<THtCanvas> THtMetaCanvasFMXClass::CreateCanvas() const {
  return std::make_unique<THtMetaCanvasFMX>(this);
}

float THtMetaCanvasFMXClass::MeasureString(StringView s, THtFont* Font,
                                           const THtTextStyle& TextStyle, float Scale,
                                           int32_t AFirstChar, int32_t ALength) const {
  const float w = THtMetaCanvasClass::MeasureString(s, Font, TextStyle, Scale, AFirstChar, ALength);
  return w + float(RoundHalfEven(double(ALength) * 0.15));
}

const THtMetaCanvasFMXClass& MetaCanvasFMXClass() {
  static const THtMetaCanvasFMXClass c;
  return c;
}

// The Qt canvas prints through this recording canvas.
const THtCanvasClass* THtCanvasFMXClass::PrintCanvasClass() const {
  return &MetaCanvasFMXClass();
}

bool THtMetaCanvasFMX::Print(void* PrintDialog, StringView Title) {
  int32_t FirstPage = 1, LastPage = PageCount();
  if (auto* dlg = static_cast<TPrintDialogFMX*>(PrintDialog)) {
    dlg->MinPage = 1;
    dlg->MaxPage = PageCount();
    if (!dlg->Execute()) return false;
    if (dlg->PrintRange == TPrintRange::prPageNums) {
      FirstPage = dlg->FromPage;
      LastPage = dlg->ToPage;
    }
  }
  TPrinterFMX& P = Printer();
  P.Title = Title.empty() ? String(u"Unnamed") : String(Title);
  FirstPage = std::max(FirstPage, 1);
  LastPage = std::min(PageCount(), LastPage);
  P.ResetDocuments();
  // The job starts the way round its first page is; a page of the other
  // orientation turns the paper from there on, in the same job.
  const QPageLayout::Orientation jobOrientation =
      FirstPage <= LastPage ? PrintOrientation(P, *GetPage(FirstPage - 1)) : P.Orientation();
  bool turns = false;
  for (int32_t i = FirstPage; i < LastPage && !turns; ++i)
    turns = PrintOrientation(P, *GetPage(i)) != jobOrientation;
  P.SetOrientation(jobOrientation);
  // Page pictures for a PDF file are written without Qt's PDF engine.
  std::optional<TPicturePdf> pictures;
  if (FPrintAsBitmap && P.WritesFile()) {
    pictures.emplace();
    ++P.Documents;
  } else {
    P.BeginDoc(turns);
    if (!P.Printing()) return false;
  }
  const float scale = float(P.DPI()) / 96.0f;
  const int32_t copies = FirstPage <= LastPage ? P.CopiesToPlay() : 1;
  const int32_t pages = LastPage - FirstPage + 1;
  bool printed = false;
  try {
    for (int32_t k = 0; k < pages * copies; ++k) {
      const int32_t i = FirstPage - 1 + k % pages;
      THtPageMeta* page = PageMeta(i);
      const QPageLayout::Orientation o = PrintOrientation(P, *page);
      // Qt's PDF engine takes a new layout for the page it starts next.
      if (P.Orientation() != o) P.SetOrientation(o);
      if (printed && !pictures) P.NewPage();
      const TRect pageRect{0, 0, P.PageWidth(), P.PageHeight()};
      if (FPrintAsBitmap) {
        THtBitmapFMX bmp(pageRect.Right, pageRect.Bottom, false);
        const THtCanvasClass* ref = ClassType()->RefCanvas();
        if (!ref) throw EInvalidOperation(u"No canvas class to draw the page with");
        std::unique_ptr<THtCanvas> c = ref->CreateCanvas();
        THtCanvasScene scene;
        scene.Init(pageRect, nullptr);
        scene.Bitmap = &bmp;
        scene.Scale = scale;
        c->BeginScene(scene);
        if (page->Meta) page->Meta->Play(*c, 1);
        c->EndScene();
        c.reset();
        bool grey = false;
        const QImage picture = PagePicture(std::move(bmp.Bitmap), grey);
        if (pictures) {
          pictures->AddPage(picture, grey,
                            P.Device().pageLayout().fullRect(QPageLayout::Point).size(), P.DPI());
          printed = true;
          continue;
        }
        QPrintEngine* engine = P.Device().printEngine();
        const QVariant mode = engine->property(QPrintEngine::PPK_ColorMode);
        if (grey) engine->setProperty(QPrintEngine::PPK_ColorMode, int(QPrinter::GrayScale));
        P.Canvas()->save();
        P.Canvas()->resetTransform();
        // Qt would store the picture as JPEG: barcodes need every dot as drawn.
        P.Canvas()->setRenderHint(QPainter::LosslessImageRendering);
        P.Canvas()->drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
        P.Canvas()->restore();
        if (grey) engine->setProperty(QPrintEngine::PPK_ColorMode, mode);
      } else {
        THtCanvasFMXPrint c;
        THtCanvasScene scene;
        scene.Init(pageRect, P.Canvas());
        scene.Scale = scale;
        c.BeginScene(scene);
        if (page->Meta) page->Meta->Play(c, 1);
        c.EndScene();
      }
      printed = true;
    }
  } catch (...) {
    P.SetOrientation(jobOrientation);
    if (!pictures) P.EndDoc();
    throw;
  }
  // The printer is left the way round the job began.
  P.SetOrientation(jobOrientation);
  if (pictures)
    pictures->Save(P.DocumentFile(), P.Title);
  else
    P.EndDoc();
  return true;
}

// ---------------------------------------------------------------------------
// The printer canvas

void THtCanvasFMXPrint::DrawString(StringView s, const TRectF& R, THtFont* Font,
                                   const THtTextStyle& TextStyle, int32_t AFirstChar,
                                   int32_t ALength) {
  auto* f = dynamic_cast<THtFontFMX*>(Font);
  if (!Canvas() || !f || TextStyle.Opacity == 0) return;
  if (ALength < 0) ALength = int32_t(s.size()) - AFirstChar + 1;
  if (ALength <= 0 || AFirstChar < 1 || size_t(AFirstChar - 1) + size_t(ALength) > s.size()) return;
  String text(s.substr(size_t(AFirstChar - 1), size_t(ALength)));
  bool blank = true;
  for (Char& c : text) {
    if (c == u'\n') c = u' ';
    if (c != u' ' && c != u'\t' && c != u'\r') blank = false;
  }
  if (blank) {
    const THtFontStyles st = f->Style();
    if (!st.contains(THtFontStyle::hfsUnderline) && !st.contains(THtFontStyle::hfsStrikeOut))
      return;
    text += Char(0xFEFF);  // so that the decoration is drawn
  }
  THtTextStyle opaque = TextStyle;
  opaque.Opacity = 1;
  DrawText(ToQString(text), R, f, opaque);
}

}  // namespace ht
