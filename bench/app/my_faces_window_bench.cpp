// The "我的表情" window over a full library (10,000 faces, each with a thumbnail of its own):
// opened to its first painted page of thumbnails, and scrolled a page at a time to the end
// of what it shows, each step painted. The baseline is a plain icon list of the same number
// of text rows, shown and scrolled the same way, in the same run.
// Counters: open_ms (median; target under 200 ms), plain_open_ms, vs_plain; step_ms (the median
// scroll step), worst_step_ms (the slowest; target under 16 ms), worst_step_cpu_ms (the
// interface thread's own time in it), plain_worst_step_ms.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "moxilo/app/background_tasks.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/my_faces/store.h"
#include "my_faces/face_library.h"
#include "my_faces/my_faces_window.h"

namespace moxilo::bench {
namespace {

constexpr int kFaces = 10'000;
constexpr std::chrono::seconds kPatience(20);

std::vector<std::byte> bytesOf(const QByteArray& bytes) {
    const auto* first = reinterpret_cast<const std::byte*>(bytes.constData());
    return {first, first + bytes.size()};
}

// A thumbnail as the program makes them: the face at thumbnail size, a PNG. Each differs,
// so each is a file of its own and none is shared.
QByteArray thumbnailPng(int number) {
    QImage picture(96, 75, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor::fromHsv(number % 360, 160, 220));
    QPainter painter(&picture);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Runs the event loop until `done` holds or the patience runs out; false then.
template <typename Done>
bool waitFor(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The full library, made once per run, on a memory file system where there is one.
struct Library {
    Library() {
        {
            my_faces::Opened opened = my_faces::Store::open(folder.path().toStdString());
            if (!opened.store) {
                failed = true;
                return;
            }
            const auto source = bytesOf(QByteArray("\xff\xd8\xff shared source"));
            for (int i = 0; i < kFaces && !failed; ++i) {
                my_faces::Captions captions;
                captions[0].text = "好囧 " + std::to_string(i);
                const auto finished =
                    bytesOf(QByteArray("\x89PNG\r\n\x1a\nfinished ") + QByteArray::number(i));
                const auto thumbnail = bytesOf(thumbnailPng(i));
                const my_faces::NewFace face{
                    finished,
                    thumbnail,
                    source,
                    captions,
                    my_faces::FileOrigin{"face" + std::to_string(i) + ".png"},
                    my_faces::Moment(std::chrono::seconds(i))};
                failed = !opened.store->record(face).status.ok();
            }
        }
        library.open(folder.path().toStdString());
        failed = failed || !waitFor([this] { return library.isOpen(); });
    }

    QTemporaryDir folder{std::filesystem::exists("/dev/shm")
                             ? QStringLiteral("/dev/shm/moxilo-bench-XXXXXX")
                             : QString()};
    app::BackgroundTasks tasks;
    app::FaceLibrary library{tasks};
    bool failed = false;
};

Library& library() {
    static Library made;
    return made;
}

// Scrolls `list` a page at a time to its end, painting each step; the seconds the interface
// thread spends on each step and, where `readers` read the thumbnails the step asked for, on
// taking them in and painting them.
struct Step {
    double seconds = 0;
    double cpuSeconds = 0;  // of the interface thread alone: what a busy machine does not add
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
Step stepOf(Work&& work) {
    const double cpuStart = threadCpuSeconds();
    const double seconds = secondsFor(work);
    return {seconds, threadCpuSeconds() - cpuStart};
}

std::vector<Step> scrollSteps(QListView& list, app::BackgroundTasks* readers) {
    std::vector<Step> steps;
    QScrollBar& bar = *list.verticalScrollBar();
    while (bar.value() < bar.maximum()) {
        steps.push_back(stepOf([&] {
            bar.setValue(bar.value() + bar.pageStep());
            list.viewport()->repaint();
        }));
        if (readers != nullptr) {
            QCoreApplication::processEvents();  // sends the step's reads off
            if (!waitFor([&] { return readers->running() == 0; })) {
                return {};
            }
            steps.push_back(stepOf([&] {
                QCoreApplication::processEvents();
                list.viewport()->repaint();
            }));
        }
    }
    return steps;
}

// The seconds from show() to the first page painted, and of each page step after.
struct Times {
    double open = 0;
    std::vector<Step> steps;
    bool ok = false;
};

Times timeWindow(app::FaceLibrary& faces, app::BackgroundTasks& readers) {
    Times times;
    app::MyFacesWindow window(faces);
    bool found = false;
    QObject::connect(&faces, &app::FaceLibrary::found, &window, [&] { found = true; });
    auto* list = window.findChild<QListView*>();
    const auto start = std::chrono::steady_clock::now();
    window.show();
    if (list == nullptr || !waitFor([&] { return found; })) {
        return times;
    }
    // The window takes the found faces in the same delivery; what is left is their paint.
    window.repaint();
    times.open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.steps = scrollSteps(*list, &readers);
    times.ok = list->model()->rowCount() > 0 && !times.steps.empty();
    return times;
}

Times timePlainList() {
    QStringList rows;
    for (int i = 0; i < app::MyFacesWindow::kShownFaces; ++i) {
        rows << QStringLiteral("好囧 %1").arg(i);
    }
    Times times;
    const auto start = std::chrono::steady_clock::now();
    QStringListModel model(rows);
    QListView list;
    list.setViewMode(QListView::IconMode);
    list.setUniformItemSizes(true);
    list.setGridSize(QSize(120, 136));
    list.setModel(&model);
    list.resize(640, 480);
    list.show();
    list.repaint();
    times.open = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.steps = scrollSteps(list, nullptr);
    times.ok = true;
    return times;
}

void myFacesWindow(benchmark::State& state) {
    Library& made = library();
    if (made.failed) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    PairedTimes opening;
    std::vector<Step> steps;
    std::vector<Step> plainSteps;
    for (auto _ : state) {
        const Times window = timeWindow(made.library, made.tasks);
        const Times plain = timePlainList();
        if (!window.ok) {
            state.SkipWithError("the window showed no faces");
            return;
        }
        opening.add(window.open, plain.open);
        steps.insert(steps.end(), window.steps.begin(), window.steps.end());
        plainSteps.insert(plainSteps.end(), plain.steps.begin(), plain.steps.end());
        state.SetIterationTime(window.open);
    }
    opening.report(state, "open", "plain_open", "vs_plain");
    const auto worst = [](const std::vector<Step>& all, double Step::*part) {
        double most = 0;
        for (const Step& step : all) {
            most = std::max(most, step.*part);
        }
        return most * 1e3;
    };
    std::vector<double> seconds;
    seconds.reserve(steps.size());
    for (const Step& step : steps) {
        seconds.push_back(step.seconds);
    }
    state.counters["step_ms"] = median(seconds) * 1e3;
    state.counters["worst_step_ms"] = worst(steps, &Step::seconds);
    state.counters["worst_step_cpu_ms"] = worst(steps, &Step::cpuSeconds);
    state.counters["plain_worst_step_ms"] = worst(plainSteps, &Step::seconds);
}

BENCHMARK(myFacesWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
