// The scale peer of the window start-up benchmark: the least a Qt Widgets program
// does to show a main window of the same size with the same six tabs. Like
// quorvine it quits after its first paint when QUORVINE_EXIT_AFTER_SHOWN=1.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

namespace {

class TWindow : public QMainWindow {
 protected:
  bool event(QEvent* Event) override {
    if (Event->type() == QEvent::Paint && !FQueued &&
        qEnvironmentVariable("QUORVINE_EXIT_AFTER_SHOWN") == QStringLiteral("1")) {
      FQueued = true;
      QTimer::singleShot(0, this, [this] { close(); });
    }
    return QMainWindow::event(Event);
  }

 private:
  bool FQueued = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TWindow window;
  window.setWindowTitle(QStringLiteral("Quorvine v1.01"));
  window.setFixedSize(992, 460);
  auto* tabs = new QTabWidget(&window);
  for (const char* caption : {"Печать", "Проверка", "Калькулятор паллет", "Калькулятор коробов",
                              "Шаблоны", "Настройки"})
    tabs->addTab(new QLabel(QString::fromUtf8(caption)), QString::fromUtf8(caption));
  tabs->setCurrentIndex(5);
  window.setCentralWidget(tabs);
  window.show();
  return application.exec();
}
