// Test helper: a Qt program on the platform given by QT_QPA_PLATFORM that
//   set HTML TEXT  puts HTML and TEXT on the clipboard, prints "ready" and keeps
//                  the clipboard (serving other programs) until killed, at most
//                  20 seconds;
//   get            prints THtClipboard::GetHTML() as UTF-8 and exits.
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "core/system/clipboard.h"
#include "platform/qt/qt_clipboard.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool set = std::strcmp(argv[1], "set") == 0;
  if (set && argc != 4) return 2;
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  ht::InstallQtClipboard();
  try {
    if (set) {
      ht::THtClipboard::SetHTML(ht::Utf8ToString(argv[2]), ht::Utf8ToString(argv[3]), u"");
      std::puts("ready");
      std::fflush(stdout);
      QTimer::singleShot(20000, &app, &QCoreApplication::quit);
      return app.exec();
    }
    if (std::strcmp(argv[1], "get") == 0) {
      const std::string html = ht::StringToUtf8(ht::THtClipboard::GetHTML());
      std::fwrite(html.data(), 1, html.size(), stdout);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 2;
}
