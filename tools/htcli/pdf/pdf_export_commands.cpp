// PDF export commands: a recording script or an HTML file written as PDF by the PDF
// writer (THtPDFExport), or, with --qt, played by the Qt printer canvas onto a
// QPdfWriter, so that outside tools can compare the two.
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/io/files.h"
#include "imaging/image_converter.h"
#include "layout/document/binding.h"
#include "layout/document/document.h"
#include "layout/document/engine_config.h"
#include "layout_documents.h"
#include "pdf/writer/pdf_export.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"
#include "qt_app.h"
#include "record_script.h"

using namespace ht;

namespace {

// The pages played through the Qt printer canvas onto a QPdfWriter at 96 dpi, one
// PDF page of the recorded size per page.
class TQtPdfWriterExporter : public THtPagedExporter {
 public:
  String FileFormat() const override { return u"PDF"; }
  // The chain is built from the inside out: the buffer stores into FBytes, and the writer needs an
  // open buffer as its device. At 96 dpi one painter unit is one recorded pixel, and zero margins
  // put the origin on the page corner.
  void BeginDocument() override {
    FBuffer = std::make_unique<QBuffer>(&FBytes);
    FBuffer->open(QIODevice::WriteOnly);
    FWriter = std::make_unique<QPdfWriter>(FBuffer.get());
    FWriter->setResolution(96);
    FWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  // The painter ends first, because it may not stay active on a writer that is going away, and the
  // writer is released before the buffer it writes to closes. FBytes holds the complete PDF only
  // after this, so SavetoStream has to come later. With no page rendered the painter was never
  // begun, hence the test.
  void EndDocument() override {
    if (FPainter.isActive()) FPainter.end();
    FWriter.reset();
    if (FBuffer) FBuffer->close();
  }
  bool RenderPage(const THtMetaList& AMeta, int32_t W, int32_t H) override {
    THtPagedExporter::RenderPage(AMeta, W, H);
    // Pixels at 96 per inch become points at 72 per inch: W = 794 gives 595.5 pt. ExactMatch keeps
    // a size close to a standard one from being taken for it.
    const QPageSize size(QSizeF(W * 72.0 / 96, H * 72.0 / 96), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    // QPdfWriter applies a layout to the page started next, so it is set before begin or newPage.
    // Set afterwards, each page would get its size one page late.
    FWriter->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // begin opens the first page itself; newPage is for the second page onwards. The painter then
    // stays active across calls until EndDocument.
    if (!FPainter.isActive())
      FPainter.begin(FWriter.get());
    else
      FWriter->newPage();
    THtCanvasFMXPrint c;
    THtCanvasScene scene;
    scene.Init(TRect{0, 0, W, H}, &FPainter);
    scene.Scale = 1;
    c.BeginScene(scene);
    AMeta.Play(c, 1);
    c.EndScene();
    return true;
  }
  void SavetoStream(std::string& AStream) override {
    AStream.assign(FBytes.constData(), size_t(FBytes.size()));
  }

 private:
  // The declaration order counts: members are destroyed in reverse, so if an exception skips
  // EndDocument the painter still goes before the writer, the writer before the buffer and the
  // buffer before its bytes.
  QByteArray FBytes;
  std::unique_ptr<QBuffer> FBuffer;
  std::unique_ptr<QPdfWriter> FWriter;
  QPainter FPainter;
};

// Six digits get full alpha and eight carry their own: "#FF0000" gives 0xFFFF0000, "#80FF0000"
// stays 0x80FF0000. Any other length, or a missing "#", throws EConvertError, which the command
// reports with the line number.
uint32_t ScriptColor(const std::string& s) {
  if (s.size() == 7 && s[0] == '#')
    return 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
  if (s.size() == 9 && s[0] == '#') return uint32_t(std::stoul(s.substr(1), nullptr, 16));
  throw EConvertError("bad colour " + s);
}

// The calls of the PDF scripts beyond the recording language: text in a family and
// style, pictures from files, two-stop linear gradients. False for other lines.
bool RunPdfCall(const std::string& line, THtMetaCanvas& m, THtFontCollection& fonts,
                std::vector<std::unique_ptr<THtImage>>& images) {
  // Operands missing from the line keep their zero or empty start values; an empty colour then
  // makes ScriptColor throw.
  std::istringstream ls(line);
  std::string op;
  ls >> op;
  float x = 0, y = 0, w = 0, h = 0, size = 0, angle = 0;
  std::string a, b, col, rest;
  if (op == "textf") {
    // textf X Y W H FAMILY SIZE STYLE #COLOR TEXT (FAMILY with "_" for blanks; STYLE
    // of r, b, i, u letters).
    ls >> x >> y >> w >> h >> a >> size >> b >> col;
    // Reading stopped right after the colour, so the rest starts with the separating blank. Just
    // that one is removed; further leading blanks belong to the text.
    std::getline(ls, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    for (char& c : a)
      if (c == '_') c = ' ';
    THtFontStyles st;
    // Letters are looked up one by one, so "bi" and "ib" mean the same, and "r" matches none and
    // leaves the style set empty.
    if (b.find('b') != std::string::npos) st.include(THtFontStyle::hfsBold);
    if (b.find('i') != std::string::npos) st.include(THtFontStyle::hfsItalic);
    if (b.find('u') != std::string::npos) st.include(THtFontStyle::hfsUnderline);
    THtTextStyle ts;
    ts.Color = ScriptColor(col);
    ts.DecorationColor = ts.Color;
    // The rectangle takes edges, not a size: X Y W H of 10 20 100 30 becomes {10, 20, 110, 50}.
    m.DrawString(Utf8ToString(rest), {x, y, x + w, y + h}, fonts.GetFont(Utf8ToString(a), size, st),
                 ts, 1, -1);
    return true;
  }
  if (op == "image") {
    // image X Y W H FILE
    ls >> x >> y >> w >> h;
    // The file name is the whole rest of the line, so it may contain blanks.
    std::getline(ls, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    const std::string bytes = LoadFileToRaw(Utf8ToString(rest));
    std::unique_ptr<THtImage> img = m.ClassType()->CreateImage();
    img->SetData(TBytes(bytes.begin(), bytes.end()), false);
    m.DrawImage(img.get(), {x, y, x + w, y + h}, 1);
    // DrawImage was given a plain pointer. Moving the unique_ptr leaves the image at its address,
    // and the caller's list keeps it alive until the pages are written.
    images.push_back(std::move(img));
    return true;
  }
  if (op == "gradient") {
    // gradient X Y W H #FROM #TO ANGLE
    ls >> x >> y >> w >> h >> a >> b >> angle;
    const TRectF r{x, y, x + w, y + h};
    std::unique_ptr<THtBrush> br = m.ClassType()->CreateGradientBrush(r, 0, 0, angle, r);
    br->GradientRect = br->CalcGradientRect();
    // The stops 0 and 1 pair with the colours by position, so FROM starts the gradient and TO ends
    // it.
    br->SetGradientColors({0, 1}, {ScriptColor(a), ScriptColor(b)});
    m.FillRectangle(br.get(), x, y, w, h);
    return true;
  }
  return false;
}

// Serves the unpaged case, where the command drives the exporter itself. It has to make the same
// choice as RegisterExporter, which serves the paged one.
std::unique_ptr<THtPagedExporter> NewExporter(bool Qt) {
  if (Qt) return std::make_unique<TQtPdfWriterExporter>();
  return std::make_unique<THtPDFExport>();
}

void RegisterExporter(bool Qt) {
  if (Qt)
    THtPagedExporter::RegisterExporter(u"PDF", []() -> std::unique_ptr<THtPagedExporter> {
      return std::make_unique<TQtPdfWriterExporter>();
    });
  else
    RegisterPDFExporter();
}

}  // namespace

HTCLI_NAMED_COMMAND(pdf_export, "pdf-export", "SCRIPT OUT.pdf [--qt]",
                    "record the canvas calls of SCRIPT (the language of record-dump, plus "
                    "\"textf X Y W H FAMILY SIZE STYLE #COLOR TEXT\", \"image X Y W H FILE\" and "
                    "\"gradient X Y W H #FROM #TO ANGLE\") with the Qt canvas's fonts and write "
                    "the pages as PDF (unpaged: one page of the first scene's size); --qt: "
                    "through the Qt printer canvas onto QPdfWriter instead") {
  if (args.size() != 2 && !(args.size() == 3 && args[2] == "--qt")) return 2;
  // The check above lets a third argument through only when it is --qt, so the count alone
  // decides.
  const bool qt = args.size() == 3;
  try {
    htcli::EnsureQtApp();
    InstallImageConverter();
    // m keeps a plain pointer to the collection. Declared before m, the collection is destroyed
    // after it.
    auto fonts = CanvasFMXClass().CreateFontCollection();
    THtMetaCanvasFMX m;
    m.FontCollection = fonts.get();
    std::vector<std::unique_ptr<THtImage>> images;
    std::istringstream in(htcli::ReadFileBytes(args[0]));
    std::string line;
    int n = 0;
    int32_t w = 0, h = 0;
    // The script is fed one line at a time so that each line can go to either interpreter; what
    // they draw accumulates in m. Blank and "#" lines are skipped but still counted, which keeps n
    // equal to the line in the file.
    while (std::getline(in, line)) {
      ++n;
      std::istringstream ls(line);
      std::string op;
      if (!(ls >> op) || op[0] == '#') continue;
      // The first scene fixes the page size of an unpaged script, with fractions cut off: 200.7 x
      // 100 gives 200 x 100. The line is still passed on below to be recorded.
      if (op == "scene" && w == 0) {
        float x, y, sw, sh;
        ls >> x >> y >> sw >> sh;
        w = int32_t(sw);
        h = int32_t(sh);
      }
      try {
        if (!RunPdfCall(line, m, *fonts, images)) htcli::RunRecordScript(line, m, *fonts);
      } catch (const std::exception& ex) {
        std::string msg = ex.what();
        if (msg.rfind("line 1: ", 0) == 0) msg.erase(0, 8);
        throw Exception("line " + std::to_string(n) + ": " + msg);
      }
    }
    std::string out;
    // A paged recording goes through the exporter registered as "PDF". An unpaged one is written
    // by hand as a single page, which needs the size of a scene.
    if (m.Paged()) {
      RegisterExporter(qt);
      m.SavetoPDFStream(out);
    } else {
      if (w <= 0 || h <= 0) throw Exception("the script has no scene");
      std::unique_ptr<THtPagedExporter> e = NewExporter(qt);
      e->BeginDocument();
      e->RenderPage(*m.Meta(), w, h);
      e->EndDocument();
      e->SavetoStream(out);
    }
    // The file is touched only once the whole PDF is in out, so an error in the script or the
    // export leaves an existing target as it was.
    SaveBytesAtomically(Utf8ToString(args[1]), out);
  } catch (const std::exception& ex) {
    std::cerr << "pdf-export: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}

HTCLI_NAMED_COMMAND(html_to_pdf, "html-to-pdf", "FILE OUT.pdf [--qt]",
                    "lay FILE out for print (Qt canvas, its @page rule, report elements as SVG) "
                    "and save it as PDF through the exporter registered as \"PDF\" (the PDF "
                    "writer; --qt: the Qt printer canvas onto QPdfWriter); prints \"pages N\"") {
  if (args.size() != 2 && !(args.size() == 3 && args[2] == "--qt")) return 2;
  const bool qt = args.size() == 3;
  try {
    htcli::EnsureQtApp();
    InstallImageConverter();
    THtEngineConfig config{htcli::EngineBinding()};
    htcli::InstallQtBindingOfRole(config);
    std::unique_ptr<THtDocument> doc =
        htcli::LoadDocument(args[0], config, *CanvasFMXClass().PrintCanvasClass(), true);
    doc->GeneratePagesForPrint(0, 0, false, 0);
    // The recorded pages are all the writer needs.
    doc->ReleaseContent();
    // SavetoPDFStream is not told which exporter to use, so the choice has to be registered before
    // the call. The registration is dropped again once the bytes are in out.
    RegisterExporter(qt);
    std::string out;
    doc->Surface().SavetoPDFStream(out);
    THtPagedExporter::ClearExporters();
    SaveBytesAtomically(Utf8ToString(args[1]), out);
    // The page count still comes from the surface, whose recorded pages outlast ReleaseContent. It
    // is printed after the save, so the line appears only when the file was written.
    htcli::WriteStdout("pages " + std::to_string(doc->Surface().PageCount()) + "\n");
  } catch (const std::exception& ex) {
    std::cerr << "html-to-pdf: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
