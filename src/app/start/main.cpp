// Start-up and shut-down of the program: one window, until it is closed.

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "moxilo/app/chinese_face.h"
#include "moxilo/app/program.h"
#include "moxilo/export/clipboard_handover.h"
#include "moxilo/pictures/picture_decode.h"
#include "site_config.h"
#include "start/command_line.h"
#include "start/demo_site_launch.h"
#include "start/helper_programs.h"

namespace {

constexpr int kBadCommandLine = 2;
constexpr int kDemoSiteFailed = 1;

constexpr QLatin1StringView kName("moxilo");

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// ~/.config/moxilo/moxilo.conf; read only, so a run never creates it.
std::optional<moxilo::app::SettingsSite> siteFromSettings() {
    const QSettings settings(kName, kName);
    const QVariant site = settings.value(QStringLiteral("site"));
    if (!site.isValid()) {
        return std::nullopt;
    }
    // An unquoted comma makes QSettings split the value into a list.
    const QString address = site.typeId() == QMetaType::QStringList
                                ? site.toStringList().join(QLatin1Char(','))
                                : site.toString();
    return moxilo::app::SettingsSite{address, settings.fileName()};
}

// The library of faces lives in the user's data folder; the settings file's
// keep=false stops it from keeping anything new.
moxilo::app::FaceKeeping faceKeepingFromSettings() {
    const QSettings settings(kName, kName);
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString(),
            settings.value(QStringLiteral("keep"), true).toBool()};
}

QString helperProgram(QStringView name) {
    return moxilo::app::findHelperProgram(QCoreApplication::applicationDirPath(),
                                          QStringLiteral(MOXILO_HELPER_DIR), name);
}

}  // namespace

int main(int argc, char* argv[]) {
    using moxilo::app::Launch;
    // Decided before any window system is reached: help, version and a bad
    // command line need no display.
    moxilo::app::CommandLine commandLine;
    const Launch launch = commandLine.decide(argumentsOf(argc, argv), siteFromSettings(),
                                             MOXILO_SITE_ROOT, QDir::currentPath());
    if (launch.action != Launch::Action::Run) {
        const QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(kName);
        QCoreApplication::setApplicationVersion(QStringLiteral(MOXILO_VERSION));
        switch (launch.action) {
            case Launch::Action::ShowHelp:
                std::cout << commandLine.helpText().toStdString();
                return 0;
            case Launch::Action::ShowVersion:
                std::cout << "moxilo " << MOXILO_VERSION << '\n';
                return 0;
            default:
                std::cerr << "moxilo: " << launch.error << "\n(moxilo --help lists the options)\n";
                return kBadCommandLine;
        }
    }

    // One value for the whole process, read by every decode: set before any thread starts.
    moxilo::pictures::limitPictureMemory();
    // Faces and pages are a few hundred kB each and freed on workers: served from their
    // own mappings they go back to the system when freed, instead of piling up in the
    // workers' heaps as glibc's self-raising threshold would let them.
    constexpr int kOwnMappingFrom = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    // Each thread that allocates would get a heap of its own (the font lookup, Qt's event
    // and paint helpers, every worker), each keeping what was freed in it resident: one
    // heap serves them all; the few allocations off the interface thread hardly contend.
    constexpr int kHeaps = 1;
    mallopt(M_ARENA_MAX, kHeaps);
    // The Chinese face lookup first reads the whole font setup: it runs beside the
    // connection to the display instead of after it.
    const std::jthread faceLookup([] { static_cast<void>(moxilo::app::simplifiedChineseFace()); });
    QApplication application(argc, argv);
    QApplication::setApplicationName(kName);
    QApplication::setApplicationVersion(QStringLiteral(MOXILO_VERSION));
    QApplication::setDesktopFileName(kName);
    QApplication::setFont(moxilo::app::withChineseFallback(QApplication::font()));

    moxilo::app::BundledDemoSite demoSite;
    std::string siteRoot = launch.siteRoot;
    if (launch.demo) {
        auto started = demoSite.start(helperProgram(u"moxilo-demo-site"), std::chrono::seconds(10));
        if (!started.error.empty()) {
            std::cerr << "moxilo: " << started.error << '\n';
            return kDemoSiteFailed;
        }
        siteRoot = std::move(started.root);
        std::cerr << "moxilo: demo catalogue at " << siteRoot << std::endl;
    }

    moxilo::app::Program program{moxilo::catalogue::Site(siteRoot), faceKeepingFromSettings()};
    program.showCentred();
    if (!launch.picture.isEmpty()) {
        program.openPicture(launch.picture);
        if (launch.picturesLeftOut > 0) {
            std::cerr << "moxilo: opened only the first picture named; " << launch.picturesLeftOut
                      << " more left out\n";
        }
    }
    const int exitCode = QApplication::exec();
    demoSite.stop();
    // The window is closed. A picture the program still has on the clipboard
    // goes to the keeper now, before anything below can end the process.
    moxilo::exporting::handOverClipboardPicture(
        *QApplication::clipboard(),
        helperProgram(QString::fromLatin1(moxilo::exporting::kClipboardKeeperName)),
        std::chrono::seconds(5));
    // Work still running is told to stop; a task that does not end within the
    // bound must not meet destroyed program state, so the process ends at once.
    if (!program.finish(std::chrono::seconds(2))) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
