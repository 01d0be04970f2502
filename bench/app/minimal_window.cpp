// The benchmarks' baseline: the smallest Qt Widgets program with a window like the real
// one, built with the same flags: a window of the main window's client size, centred on
// the screen, holding one push button. With --chinese the button says a Chinese text,
// drawn in the face the program draws its Chinese texts in, set up as the program sets it
// up: the cost of showing Chinese at all, which the program cannot avoid.

#include "minimal_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "moxilo/app/chinese_face.h"
#include "window/control_table.h"

namespace moxilo::bench {

int runMinimalWindow(int& argc, char* argv[],
                     const std::function<void(const QStringList& arguments)>& beforeShow) {
    const QApplication application(argc, argv);
    const bool chinese = QApplication::arguments().contains(QStringLiteral("--chinese"));
    if (chinese) {
        QApplication::setFont(app::withChineseFallback(QApplication::font()));
    }
    if (beforeShow) {
        beforeShow(QApplication::arguments());
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral(MOXILO_BENCH_MINIMAL_TITLE));
    window.resize(app::kClientWidth, app::kClientHeight);
    auto* button =
        new QPushButton(chinese ? QStringLiteral("读取表情") : QStringLiteral("OK"), &window);
    button->setGeometry(8, 8, 80, 32);
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    return QApplication::exec();
}

}  // namespace moxilo::bench
