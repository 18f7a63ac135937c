// The symbol picker's grid from the command line: `charmap FAMILY` prints the
// code points of the grid the picker shows for a font family, read back from
// the grid's own HTML (each cell's hint, decoded by the HTML parser), one a line
// in lower-case hexadecimal; `--html` prints the page itself; `--png FILE`
// runs the picker (its dialog answered by a service that selects the family,
// clicks the first cell and takes a picture of the form) and writes what a
// person would see.
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "controls/panel/panel.h"
#include "controls/toolbars/dialog_service.h"
#include "core/html/html_node.h"
#include "editor/items/char_map.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"

namespace {

using namespace ht;

QApplication& CharMapApp() {
  static int argc = 1;
  static char name[] = "htcli";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Shows the picker with the family selected and its first cell clicked, and
// keeps a picture of it.
class TPictureDialogs : public THtDialogService {
 public:
  TPictureDialogs(QString Family, QString File)
      : FFamily(std::move(Family)), FFile(std::move(File)) {}
  bool ChooseColor(uint32_t&) override { return false; }
  bool InputQuery(StringView, StringView, String&) override { return false; }
  bool OpenFile(StringView, StringView, String&) override { return false; }
  int ExecDialog(QDialog& D) override {
    auto& m = static_cast<THtCharMap&>(D);
    m.show();
    const int i = m.FontBox->findText(FFamily);
    if (i >= 0) m.FontBox->setCurrentIndex(i);
    m.Map->viewport()->grab();
    for (TElement* e = m.Map->Doc(); e; e = e->NextElement())
      if (e->Tag() == u"div") {
        m.MapElementClick(e);
        break;
      }
    m.Sym->viewport()->grab();
    Saved = m.grab().save(FFile, "PNG");
    return QDialog::Rejected;
  }
  bool Saved = false;

 private:
  QString FFamily, FFile;
};

void GridCodes(const THtNode& Root, std::string& Out) {
  std::vector<const THtNode*> stack{&Root};
  while (!stack.empty()) {
    const THtNode* n = stack.back();
    stack.pop_back();
    if (n->Tag() == u"div") {
      const String h = n->GetAttribute(u"data-xhint");
      char32_t c = h.empty() ? 0 : h[0];
      if (h.size() == 2 && c >= 0xD800 && c <= 0xDBFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (h[1] - 0xDC00);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%x\n", unsigned(c));
      Out += buf;
    }
    for (int32_t i = n->Count() - 1; i >= 0; --i) stack.push_back(n->GetNode(i));
  }
}

}  // namespace

HTCLI_COMMAND(charmap, "[--html | --png FILE] FAMILY",
              "the symbol picker's grid for a font family: its code points, one a line in hex "
              "(--html: the grid's page; --png: a picture of the picker showing it)") {
  bool html = false;
  std::string family, png;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--html")
      html = true;
    else if (args[i] == "--png" && i + 1 < args.size())
      png = args[++i];
    else if (family.empty())
      family = args[i];
    else
      return 2;
  }
  if (family.empty()) return 2;
  CharMapApp();
  if (!png.empty()) {
    InstallQtCanvas();
    InstallQtLayoutBinding(MainEngineConfig());
    auto service = std::make_unique<TPictureDialogs>(QString::fromStdString(family),
                                                     QString::fromStdString(png));
    TPictureDialogs* shot = service.get();
    SetDialogService(std::move(service));
    THtCharMap picker;
    picker.ShowModal();
    const bool saved = shot->Saved;
    SetDialogService(nullptr);
    if (!saved) {
      std::fprintf(stderr, "cannot write %s\n", png.c_str());
      return 1;
    }
    return 0;
  }
  THtCharMap picker;
  const String page = picker.GenerateMapHTML(Utf8ToString(family));
  if (html) {
    htcli::WriteStdout(StringToUtf8(page));
    return 0;
  }
  THtmlNode root;
  root.Parse(page);
  std::string out;
  GridCodes(root, out);
  htcli::WriteStdout(out);
  return 0;
}
