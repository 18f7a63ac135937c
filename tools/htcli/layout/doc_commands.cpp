// Layout document commands: images a document fetches, and what its paint draws.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "canvas/document_converter.h"
#include "canvas/image_codecs.h"
#include "canvas/meta_canvas.h"
#include "canvas/meta_list.h"
#include "canvas/test_canvas.h"
#include "command.h"
#include "core/base/exception.h"
#include "core/html/html_parser.h"
#include "core/io/files.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "layout/replaced/image_element.h"
#include "layout_documents.h"

namespace {

using namespace ht;

// "--name value" options after the positional arguments; false on a bad one.
bool Option(const htcli::Args& args, size_t& i, const char* name, std::string& value) {
  // The index moves only when the name matches and a value follows, so a caller can try several
  // names in a row on the same argument. With "--out" as the last argument there is no value, each
  // try returns false and the command ends with code 2.
  if (args[i] != name || i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// The bytes of a picture the document names: a local file (relative to the
// document's folder); nothing for any other address (no network).
TBytes LocalPicture(THtDocument* Doc, StringView Url) {
  std::string path = StringToUtf8(Url);
  if (path.rfind("file://", 0) == 0)
    path.erase(0, 7);
  else if (path.find("://") != std::string::npos)
    return {};
  std::filesystem::path p(path);
  if (p.is_relative()) p = FileNameToPath(DocumentFolder(Doc)) / p;
  // A file that cannot be opened leaves the stream with nothing to read, so a missing picture
  // gives the same empty result as a refused address.
  std::ifstream in(p, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The crop's converter: the project's own PNG codec.
class TPngConverter : public IHtImageConverter {
 public:
  bool DecodePNG(const TBytes& Data, std::unique_ptr<THtBitmapData>& Res) override {
    // The view only points into Data and copies nothing, so it is valid just for the length of
    // this call.
    return DecodePNGBytes(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()),
                          Res);
  }
  bool EncodePNG(THtBitmapData& B, TBytes& Res) override { return EncodePNGBytes(B, Res); }
};

}  // namespace

// Simulates a crop by drag without any mouse events: it lays the page out, finds the picture,
// fills in the resize state that a drag would leave in the document and has the element apply it.
// Bad arguments end with 2; a picture that is not found and an engine exception both end with 1.
HTCLI_NAMED_COMMAND(doc_crop, "doc-crop", "FILE ID WIDTH HEIGHT OUT.png",
                    "lay out FILE (test canvas, 800x600) and crop its picture img#ID to the "
                    "WIDTH x HEIGHT pixels at its top left, as a user's resize with Shift held "
                    "does; print \"src PREFIX\" (the data URL prefix it is written back with) "
                    "and write the cropped picture's bytes to OUT.png") {
  if (args.size() != 5) return 2;
  const int w = std::atoi(args[2].c_str()), h = std::atoi(args[3].c_str());
  // atoi gives 0 for text that is not a number, so the lower bound also rejects words such as
  // "abc".
  if (w < 1 || h < 1 || w > 100000 || h > 100000) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  // LoadDocument gets no canvas class in this command, so the test canvas has to be made the
  // default before the document is created.
  UseTestCanvasClass();
  THtDocumentConverter::RegisterImageConverter(std::make_shared<TPngConverter>());
  // The destructor takes the converter out again on each way out of the function, the early return
  // and the exception path included. Being declared after the configuration, it runs before the
  // configuration is destroyed.
  struct TUnregister {
    ~TUnregister() { THtDocumentConverter::UnRegisterImageConverter(); }
  } unregister;
  try {
    const std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[0], config);
    doc->CalcSize(800, 600);
    TImageElement* e = nullptr;
    // Walks the tree in document order and stops at the first hit, so with duplicate ids the first
    // picture wins. The second cast keeps out frame elements, which can pass the image cast as
    // well.
    for (THtNode* n = doc.get(); n && !e; n = n->NextNode())
      if (auto* i = dynamic_cast<TImageElement*>(n);
          i && !dynamic_cast<TIFrameElement*>(n) && i->GetAttribute(u"id") == Utf8ToString(args[1]))
        e = i;
    // Covers both an id that no picture has and a picture element without an image object, since
    // the crop needs the image's bytes.
    if (!e || !e->HI) {
      std::cerr << "doc-crop: no picture img#" << args[1] << "\n";
      return 1;
    }
    // These fields together describe the drag in progress: which element, which handle, the size
    // reached and that it is a crop. They all have to be set before ApplyUserSize is called.
    doc->SizingElement = e;
    doc->ActiveResizeHandle = 8;  // the bottom right corner
    doc->SizingUserWidth = w;
    doc->SizingUserHeight = h;
    doc->CropMode = true;
    e->ApplyUserSize();
    // The image is read from the element again, after the crop, and may be null by now; then an
    // empty file is written.
    const TBytes bytes = e->HI ? e->HI->GetBytes() : TBytes();
    std::ofstream(args[4], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    htcli::WriteStdout("src " + StringToUtf8(e->InlinePrefix) + "\n");
  } catch (const Exception& e) {
    std::cerr << "doc-crop: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Shows the whole path of background loading: the first layout asks for the pictures, the loop
// waits for them, the pump delivers the repaints and a second layout gives the sizes to print.
HTCLI_NAMED_COMMAND(doc_images, "doc-images", "[--canvas test|qt] FILE",
                    "lay out FILE (800x600; test canvas, --canvas qt: the Qt canvas) shown in a "
                    "host, its pictures loaded in the background through the document's own "
                    "handler (local files beside FILE); per picture \"img[#ID] state S WxH\" "
                    "(load state 0 none, 1 queued, 2 loaded, 3 failed; the laid-out size), then "
                    "\"posts N\": the repaints the loader posted to the host's thread") {
  size_t first = 0;
  const std::string canvasName = htcli::CanvasOption(args, first);
  // After the canvas option, "first" is the index of FILE, which must be the last argument. The
  // shared option helper also knows "cairo", which this command refuses.
  if (canvasName == "cairo" || args.size() != first + 1) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  // The cast is unchecked and relies on EngineBinding handing out a headless binding; the type is
  // needed for Pump, which the general binding reference does not offer here.
  auto& binding = static_cast<THtHeadlessBinding&>(config.Binding());
  if (canvasName != "qt") UseTestCanvasClass();
  const THtCanvasClass& canvas = canvasName == "qt"
                                     ? htcli::StartQtCanvas()
                                     : static_cast<const THtCanvasClass&>(TestCanvasClass());
  try {
    const std::unique_ptr<THtDocument> doc = htcli::LoadDocument(args[first], config, canvas);
    int host = 0;  // the host window the document is shown in
    doc->Control = &host;
    doc->BackgroundImageLoading = true;
    // The handler answers from local files only, so a picture with a network address gets empty
    // bytes.
    doc->OnGetImage = [](THtDocument* D, StringView Url, TElement*) {
      return LocalPicture(D, Url);
    };
    doc->OnRepaint = [](THtDocument*) {};
    config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
    doc->CalcSize(800, 600);
    // Waiting is limited to 20 seconds on a clock that does not jump when the system time is set.
    // When time runs out the command goes on and prints the states as they are, for example 1 for
    // a picture still queued.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!doc->AllImagesLoaded() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Pumping comes before the second layout so that what the loader posted has been handled when
    // the sizes are computed; its result is the number printed after "posts".
    const int32_t posts = binding.Pump();
    doc->CalcSize(800, 600);
    std::string out;
    for (THtNode* n = doc.get(); n; n = n->NextNode()) {
      auto* e = dynamic_cast<TImageElement*>(n);
      if (!e || dynamic_cast<TIFrameElement*>(n)) continue;
      // An element without an image object has no load state to read and is printed as 0.
      out += htcli::ElementName(e) + " state " + std::to_string(e->HI ? int(e->HI->LoadState) : 0) +
             " " + htcli::Px(e->ContentWidth) + "x" + htcli::Px(e->ContentHeight) + "\n";
    }
    out += "posts " + std::to_string(posts) + "\n";
    htcli::WriteStdout(out);
    // The threads are stopped while the document still exists, since it is destroyed only at the
    // end of this block.
    config.StopThreads();
  } catch (const Exception& e) {
    std::cerr << "doc-images: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// Looks up a single image without parsing or laying out a page; an empty document serves only as
// the place that resolves the address and owns the lookup.
HTCLI_NAMED_COMMAND(doc_image, "doc-image", "URL [--base FILE] [--out FILE]",
                    "look URL up as a layout document's image (data URLs; files relative to "
                    "the folder of --base, no handlers); print its load state, format and "
                    "byte count, and write its bytes to --out") {
  if (args.empty()) return 2;
  std::string base, outFile;
  // The second name is tried only if the first was refused, and Option has then left the index
  // alone. A repeated option simply overwrites the earlier value.
  for (size_t i = 1; i < args.size(); ++i)
    if (!Option(args, i, "--base", base) && !Option(args, i, "--out", outFile)) return 2;
  THtEngineConfig config{htcli::EngineBinding()};
  config.Start();
  // No fetching beyond the local files next to --base.
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  THtDocument doc(&TestCanvasClass(), false, &config);
  // Has to be set before GetImage, because relative addresses are resolved against the folder of
  // this file.
  doc.CurrentFile = Utf8ToString(base);
  THtImage* im = doc.GetImage(Utf8ToString(args[0]));
  if (!im) {
    htcli::WriteStdout("no image\n");
    return 1;
  }
  const TBytes bytes = im->GetBytes();
  static const char* const kFormats[] = {"unknown", "",    "BMP", "JPEG", "PNG",
                                         "GIF",     "SVG", "ICO", "TIFF"};
  std::string out = "state: " + std::to_string(int(im->LoadState)) + "\n";
  // The table has nine entries, so formats 0 to 8 index it and anything from 9 up prints "?". A
  // new format needs an entry in the table and a higher bound here.
  out += std::string("format: ") + (im->Format < 9 ? kFormats[im->Format] : "?") + "\n";
  out += "bytes: " + std::to_string(bytes.size()) + "\n";
  htcli::WriteStdout(out);
  if (!outFile.empty())
    std::ofstream(outFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return 0;
}

// Parses, scales, lays out, selects and paints in that order, then prints what the canvas
// recorded. Arguments are fully checked before the file is read.
HTCLI_NAMED_COMMAND(doc_paint, "doc-paint",
                    "FILE [WIDTH] [--size WxH] [--dpi N] [--select ID1 ID2]",
                    "parse FILE into a layout document on the recording canvas, lay it out for "
                    "a view of WxH device pixels (800x600; WIDTH alone: WIDTHx600) at N DPI (96) "
                    "and paint its tree (--select: with the text from the element ID1 to the "
                    "element ID2 selected, drawn as the blended selection); print the client "
                    "size, the document size and the drawing records") {
  if (args.empty()) return 2;
  std::string size = "800x600", dpiText = "96", selectFrom, selectTo;
  size_t first = 1;
  // A second argument that does not begin with "-" is the width: "1024" turns into "1024x600" and
  // option parsing starts at index 2. A later --size replaces it.
  if (args.size() > 1 && !args[1].empty() && args[1][0] != '-') {
    size = args[1] + "x600";
    first = 2;
  }
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i] == "--select") {
      // Two values must follow: for "FILE --select a b" the index is 1 and the count 4, so 3 is
      // still in range, while with "b" left out the command ends with 2.
      if (i + 2 >= args.size()) return 2;
      selectFrom = args[++i];
      selectTo = args[++i];
    } else if (!Option(args, i, "--size", size) && !Option(args, i, "--dpi", dpiText)) {
      return 2;
    }
  }
  int w = 0, h = 0, dpi = 0;
  // Both numbers must be read, so "800" alone is refused. The limits keep the view between 1 and
  // 100000 pixels each way.
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 100000 ||
      h > 100000)
    return 2;
  dpi = std::atoi(dpiText.c_str());
  if (dpi <= 0 || dpi > 9600) return 2;
  const std::string bytes = htcli::ReadFileBytes(args[0]);
  THtmlEncoding encoding = THtmlEncoding::heDefault;
  uint32_t codepage = 0;
  const String text = DecodeHtmlBytes(bytes, encoding, codepage);

  THtEngineConfig config{htcli::EngineBinding()};
  // The recording canvas measures with the test canvas; formulas are registered.
  htcli::StartEngine(config);
  config.Global().SetOnGetUrl([](THtDocument*, StringView, TElement*) { return String(); });
  THtDocument doc(&MetaCanvasClass(), false, &config);
  doc.Parse(text, encoding, codepage);
  // The resolution goes in before the layout, which turns CSS lengths into device pixels with it.
  doc.SetDPI(dpi);
  doc.CalcSize(w, h);
  // Selecting comes after the layout and before the drawing, so that the selection is part of the
  // recorded paint.
  if (!selectFrom.empty() && !htcli::SelectBetween(doc, selectFrom, selectTo)) {
    std::cerr << "doc-paint: --select needs the ids of two elements with text\n";
    return 1;
  }
  int native = 0;  // the recording canvas draws into its records
  doc.Draw(&native, TRect{0, 0, w, h});
  std::string out =
      "client: " + std::to_string(doc.ClientWidth) + "x" + std::to_string(doc.ClientHeight) + "\n";
  out += "document: " + std::to_string(doc.DocumentWidth) + "x" +
         std::to_string(doc.DocumentHeight) + "\n";
  out += "paints: " + std::to_string(doc.PaintCount) + "\n";
  // The cast holds because the document was created with the recording canvas class above; with
  // another class it would be wrong.
  out += static_cast<THtMetaCanvas&>(doc.Surface()).Meta()->Dump();
  htcli::WriteStdout(out);
  return 0;
}
