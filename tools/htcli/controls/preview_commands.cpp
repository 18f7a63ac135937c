// The print preview off screen: a file paged for print on the Qt recording
// canvas and shown in preview, thumbnail and search panels through the preview
// controller; its text search and its exports.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "controls/panel/panel.h"
#include "controls/preview/preview_controller.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "platform/qt/qt_print.h"

namespace {

using namespace ht;

// The frame's operations do nothing here.
class TCliPreviewController : public THtPreviewController {
 public:
  using THtPreviewController::THtPreviewController;
  void PageSetup() override {}
  void SaveAs(StringView) override {}
  void OpenBrowser() override {}
  void ShowSearch() override {}
  void ShowThumbnails() override {}
};

// The preview of one file: the application, the panels and the controller.
struct TCliPreview {
  // Declared first and so destroyed last: the panels are widgets and must not outlive the
  // application.
  std::unique_ptr<QApplication> App;
  std::unique_ptr<THtPanel> Preview, Thumbs, Search;
  std::unique_ptr<TCliPreviewController> Ctl;

  // False (with a message) when the file cannot be read.
  bool Open(const std::string& File, const char* Command) {
    // Tested before anything is created. After a false answer the pointers are still null, and
    // resetting them in the destructor does nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(File, ec)) {
      std::cerr << Command << ": cannot read " << File << "\n";
      return false;
    }
    static int argc = 1;
    static char name[] = "htcli";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App = std::make_unique<QApplication>(argc, argv);
    InstallQtCanvas();
    THtEngineConfig& config = MainEngineConfig();
    InstallQtLayoutBinding(config);
    auto panel = [&config](int W, int H) {
      auto p = std::make_unique<THtPanel>(nullptr, &config);
      p->resize(W, H);
      p->show();
      return p;
    };
    Preview = panel(800, 600);
    Thumbs = panel(200, 600);
    Search = panel(200, 600);
    // The controller gets plain pointers; the panels stay owned by this struct and must live
    // longer than it.
    Ctl = std::make_unique<TCliPreviewController>(Preview.get(), Thumbs.get(), Search.get());
    // The order matters: the document is loaded on the recording canvas, cut into print pages,
    // handed to the controller, and only then can the preview be built from it. After the move doc
    // is null, and the commands reach the document through Ctl->PrintDoc().
    auto doc = std::make_unique<THtDocument>(&MetaCanvasFMXClass(), false, &config);
    doc->LoadfromFile(Utf8ToString(File));
    doc->GeneratePagesForPrint(0, 0, false, 0);
    Ctl->SetPrintDoc(std::move(doc));
    Ctl->GeneratePreview();
    return true;
  }
  // The controller goes first because it holds pointers to the panels, then the panels, then the
  // threads of the shared configuration are stopped. App is freed after this body, as the last
  // member.
  ~TCliPreview() {
    Ctl.reset();
    Preview.reset();
    Thumbs.reset();
    Search.reset();
    MainEngineConfig().StopThreads();
  }
};

// A whole number from Min to Max; false when S is not one.
bool ParseInt(const std::string& S, int Min, int Max, int& Out) {
  // Digits only, so signs and blanks are refused. Nine digits give at most 999999999, which fits
  // an int, so stoi cannot throw. Out is written even when the number is outside Min to Max.
  if (S.empty() || S.size() > 9 || S.find_first_not_of("0123456789") != std::string::npos)
    return false;
  Out = std::stoi(S);
  return Out >= Min && Out <= Max;
}

}  // namespace

HTCLI_NAMED_COMMAND(preview_search, "preview-search", "FILE TEXT",
                    "page FILE for print, search the recorded text of its pages for TEXT (case "
                    "ignored, trimmed) as the print preview does and print the search list's "
                    "HTML, then a line \"dimmed\" and the 1-based pages without a hit") {
  if (args.size() != 2) return 2;
  try {
    TCliPreview p;
    if (!p.Open(args[0], "preview-search")) return 1;
    // The controller writes the hit list into the Search panel, which is why the result is read
    // from that panel's HTML.
    p.Ctl->SetSearchText(Utf8ToString(args[1]));
    std::cout << StringToUtf8(p.Search->HTML().Text());
    std::cout << "dimmed";
    const std::vector<bool>& blend = p.Ctl->SearchPagesBlend();
    // The flags are by page from 0 and printed from 1: false, true, true gives "dimmed 2 3".
    for (size_t i = 0; i < blend.size(); ++i)
      if (blend[i]) std::cout << " " << i + 1;
    std::cout << "\n";
    return 0;
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}

HTCLI_NAMED_COMMAND(preview_export, "preview-export", "FILE FORMAT OUT [--select 2,3] [--merge N]",
                    "page FILE for print and export it from the print preview as FORMAT (PDF, "
                    "CSV: the first table, TXT: the text, anything else: the HTML) into OUT (an "
                    "extension of OUT names the format, else it gets \".\" and the format); "
                    "--select selects those 1-based pages as Ctrl-clicks do, --merge puts N "
                    "(1, 2, 4 or 6) pages on a sheet. PDF needs a registered PDF exporter") {
  if (args.size() < 3 || (args.size() - 3) % 2 != 0) return 2;
  std::vector<int> select;
  int merge = 0;
  for (size_t i = 3; i + 1 < args.size(); i += 2) {
    const std::string& opt = args[i];
    const std::string& v = args[i + 1];
    if (opt == "--select") {
      size_t from = 0;
      // For "2,3" the first round takes "2" and moves from to 2; the second finds no comma, takes
      // "3" up to the end and sets from to 4, past the size of 3. The test is <= so that an empty
      // value or a trailing comma still gives one empty part, which ParseInt refuses.
      while (from <= v.size()) {
        const size_t comma = std::min(v.find(',', from), v.size());
        int n = 0;
        if (!ParseInt(v.substr(from, comma - from), 1, 1000000, n)) {
          std::cerr << "preview-export: --select takes page numbers from 1, comma-separated\n";
          return 2;
        }
        select.push_back(n);
        from = comma + 1;
      }
    } else if (opt == "--merge") {
      // Zero is refused here, so merge == 0 later can only mean that --merge was not given.
      if (!ParseInt(v, 1, 6, merge) || merge == 3 || merge == 5) {
        std::cerr << "preview-export: --merge must be 1, 2, 4 or 6\n";
        return 2;
      }
    } else {
      std::cerr << "preview-export: unknown option " << opt << "\n";
      return 2;
    }
  }
  try {
    TCliPreview p;
    if (!p.Open(args[0], "preview-export")) return 1;
    // The number of pages is known only after paging, so the upper limit of --select is checked
    // here and not with the options.
    const int32_t pages = p.Ctl->PrintDoc()->Surface().PageCount();
    for (int n : select) {
      if (n > pages) {
        std::cerr << "preview-export: page " << n << " does not exist (" << pages << " pages)\n";
        return 1;
      }
      // A thumbnail is found by its id, "page" and the 1-based number: page 3 is "page3".
      TElement* thumb =
          p.Thumbs->Doc() ? p.Thumbs->Doc()->GetElementbyId(u"page" + IntToStr(n)) : nullptr;
      // The controller's call toggles, so a page named twice, as in "2,2", would be switched off
      // again without the test for its class.
      if (thumb && !thumb->HasClass(u"selected")) p.Ctl->TogglePageSelection(thumb, nullptr);
    }
    if (merge) p.Ctl->SetMerge(merge);
    p.Ctl->ExportToFile(Utf8ToString(args[1]), Utf8ToString(args[2]),
                        p.Ctl->PrintDoc()->GetOuterHTML());
    return 0;
  } catch (const std::exception& ex) {
    std::cerr << ex.what() << "\n";
    return 1;
  }
}
