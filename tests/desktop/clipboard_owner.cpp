// A program that copies a picture that moves as the program does and hands it
// to the clipboard keeper as the program does when it ends, for the keeper's
// tests. Its GIF file lies in a private folder of its own that goes with it.
//
// Usage: moxilo-test-clipboard-owner <keeper> <still.png> <moving.gif> <file name>
// Prints "offered <file>" once it owns the clipboard, hands over when its
// standard input closes, prints "handed over" or "kept", and ends.

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "moxilo/export/clipboard_handover.h"
#include "moxilo/export/picture_copy.h"

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 5) {
        std::cerr
            << "usage: moxilo-test-clipboard-owner <keeper> <still.png> <moving.gif> <name>\n";
        return EXIT_FAILURE;
    }
    const QImage still(arguments.at(2));
    QFile source(arguments.at(3));
    if (still.isNull() || !source.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read the pictures\n";
        return EXIT_FAILURE;
    }
    const QByteArray gif = source.readAll();
    const QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(arguments.at(4));
    QClipboard& clipboard = *QGuiApplication::clipboard();
    if (!folder.isValid() || !QFile::copy(arguments.at(3), file) ||
        !moxilo::exporting::copyToClipboard(still, gif, file, clipboard)) {
        std::cerr << "cannot copy\n";
        return EXIT_FAILURE;
    }
    std::cout << "offered " << file.toStdString() << std::endl;
    // Paste requests are answered while it waits.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        std::array<char, 64> buffer{};
        if (::read(STDIN_FILENO, buffer.data(), buffer.size()) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QGuiApplication::exec();
    const bool handedOver = moxilo::exporting::handOverClipboardPicture(clipboard, arguments.at(1),
                                                                        std::chrono::seconds(20));
    std::cout << (handedOver ? "handed over" : "kept") << std::endl;
    return EXIT_SUCCESS;
}
