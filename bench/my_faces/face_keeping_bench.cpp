// What keeping a face adds on the interface thread when it leaves the program: the
// real main window (shown offscreen, a face in the picture box, both captions typed)
// wired to a library in a temporary folder, FaceKeeper::takeLeaving and then keep handed
// the copied picture, as a copy hands it. Timed against the copy itself (snapshot and clipboard
// offer) in the same run. Counters: keep_ms (median), copy_ms (median) and vs_copy.

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "moxilo/app/background_tasks.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/export/picture_copy.h"
#include "my_faces/face_keeper.h"
#include "my_faces/face_library.h"
#include "start/program_wiring.h"
#include "widgets/picture_box.h"
#include "window/main_window.h"

namespace moxilo::bench {
namespace {

void faceKeepingAgainstCopy(benchmark::State& state) {
    const QTemporaryDir folder;
    app::BackgroundTasks tasks;
    app::MainWindow window;
    app::wireProgram(window, catalogue::Site("http://127.0.0.1:1"), tasks,
                     {std::filesystem::path(folder.path().toStdString()) / "faces", true});
    window.show();
    auto* library = window.findChild<app::FaceLibrary*>();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([library] { return library->isOpen(); }, 10'000)) {
        state.SkipWithError("the window was not shown or its library did not open");
        return;
    }
    auto* box = window.controls().pictureBox;
    QImage face(box->size(), QImage::Format_RGB32);
    face.fill(qRgb(240, 200, 60));
    box->setPicture(face);
    window.controls().caption1TextBox->setText(QStringLiteral("今天也要开心"));
    window.controls().caption2TextBox->setText(QStringLiteral("摸鱼去了"));
    QCoreApplication::processEvents();
    auto* keeper = window.findChild<app::FaceKeeper*>();
    const QRect region = window.controls().pictureFrame->geometry();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    PairedTimes times;
    quint64 leaving = 0;

    for (auto _ : state) {
        QImage copied;
        const double copySeconds = secondsFor([&] {
            copied = exporting::snapshot(window, region, box->size());
            exporting::copyToClipboard(copied, clipboard);
        });
        // What the window's thread does for a copy: take what made it, then keep it.
        const double keepSeconds = secondsFor([&] {
            ++leaving;
            keeper->takeLeaving(leaving);
            keeper->keep(copied, {}, leaving);
        });
        state.SetIterationTime(keepSeconds);
        times.add(keepSeconds, copySeconds);
        // The writes' results come back to this thread; the next keep starts without them.
        QCoreApplication::processEvents();
    }
    times.report(state, "keep", "copy", "vs_copy");
}
// A fixed count: the manual time is the keep alone, a few microseconds, while each
// iteration also copies and queues a write.
BENCHMARK(faceKeepingAgainstCopy)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
