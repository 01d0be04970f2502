// The program as a native Wayland client: weston on a private Xvfb (its X11
// backend gives the compositor a seat with a pointer and a keyboard, which
// copy and paste need; the headless backend has none), the program with the
// Wayland platform and no X display, real input through weston's window, and
// the copy read back with wl-paste at once. Under weston's desktop shell, the
// window maximises and keeps its size otherwise.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "desktop_support.h"
#include "x_session.h"

namespace moxilo::e2e {
namespace {

using namespace std::chrono_literals;

constexpr QSize kScreen(1024, 768);
constexpr QSize kClientSize(513, 353);
// kiosk-shell centres a window that keeps its own size.
const QPoint kOrigin((1024 - 513) / 2, (768 - 353) / 2);
const QRect kPictureFrame(232, 42, 280, 220);
const QRect kCaption2(232, 217, 200, 24);
constexpr QPoint kCaption2TextBox(112 + 90, 306 + 12);
constexpr QPoint kCopyButton(376 + 32, 276 + 16);
const QString kSocket = QStringLiteral("moxilo-test");

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ready());
        ASSERT_TRUE(runtime.isValid());
        QProcessEnvironment environment = session.environment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        compositor.setProcessEnvironment(environment);
        compositor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        compositor.setStandardOutputFile(QProcess::nullDevice());
        compositor.start(
            QStringLiteral("weston"),
            {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
             QStringLiteral("--shell=") + shell(), QStringLiteral("--no-config"),
             QStringLiteral("--idle-time=0"), QStringLiteral("--socket=") + kSocket,
             QStringLiteral("--width=%1").arg(kScreen.width()),
             QStringLiteral("--height=%1").arg(kScreen.height()),
             QStringLiteral("--log=") + runtime.filePath(QStringLiteral("weston.log"))});
        ASSERT_TRUE(compositor.waitForStarted(10'000));
        ASSERT_TRUE(
            desktop_test::eventually([&] { return QFile::exists(runtime.filePath(kSocket)); }, 20s))
            << "weston did not open its socket";
    }

    void TearDown() override {
        desktop_test::stop(program);
        desktop_test::stop(compositor);
    }

    // kiosk-shell shows the one window without decorations or panel.
    [[nodiscard]] virtual QString shell() const { return QStringLiteral("kiosk-shell.so"); }

    // Wayland clients see the compositor only: no X display to fall back to.
    [[nodiscard]] QProcessEnvironment waylandEnvironment() const {
        QProcessEnvironment environment = session.environment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocket);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        return environment;
    }

    // Weston's output as its X11 window shows it.
    [[nodiscard]] QImage output() const {
        return session.screenshot().copy(QRect(QPoint(0, 0), kScreen));
    }

    void click(QPoint client) const {
        const QPoint at = kOrigin + client;
        session.xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        session.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    [[nodiscard]] std::optional<QImage> paste() const {
        return desktop_test::pastedPicture(QStringLiteral("wl-paste"),
                                           {QStringLiteral("--type"), QStringLiteral("image/png")},
                                           waylandEnvironment());
    }

    XSession session;
    QTemporaryDir runtime;  // private (0700), as XDG_RUNTIME_DIR must be
    QProcess compositor;
    QProcess program;
};

TEST_F(WaylandTest, TheProgramRunsNativelyAndItsCopyPastesAtOnce) {
    program.setProcessEnvironment(waylandEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(MOXILO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10'000));
    // The window's light face shows where kiosk-shell centres it.
    ASSERT_TRUE(desktop_test::eventually(
        [&] { return qGray(output().pixel(kOrigin + QPoint(300, 330))) > 200; }, 20s))
        << "no window on weston's output";
    ASSERT_EQ(program.state(), QProcess::Running);

    click(kCaption2TextBox);
    session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                     QStringLiteral("Wayland")});
    QThread::msleep(300);
    click(kCopyButton);
    // The click reaches the program through weston while wl-paste starts: a
    // paste may come before the copy, never long after it.
    std::optional<QImage> pasted;
    ASSERT_TRUE(desktop_test::eventually([&] { return (pasted = paste()).has_value(); }, 10s))
        << "copied, yet nothing to paste";
    ASSERT_EQ(pasted->size(), kPictureFrame.size());

    const QImage frame = output().copy(kPictureFrame.translated(kOrigin));
    EXPECT_EQ(desktop_test::differingPixels(*pasted, frame, 8), 0)
        << "the copy is the frame as the screen shows it";
    EXPECT_GT(
        desktop_test::darkPixels(pasted->copy(kCaption2.translated(-kPictureFrame.topLeft()))), 20)
        << "the typed caption is in the copy";
}

// What the main window says of itself (the window state probe's report).
struct WindowReport {
    bool maximised = false;
    QSize size;
    QSize frame;  // decorations included
    QStringList moved;
    std::string text;  // as printed, for messages
};

// weston's desktop shell: a panel along the top, windows framed by the
// decorations Qt draws, and Super+Shift+M, which maximises or restores the
// focused window as a compositor's own title-bar button would.
class WaylandDesktopTest : public WaylandTest {
protected:
    [[nodiscard]] QString shell() const override { return QStringLiteral("desktop-shell.so"); }

    // The main window in a process of its own, with the protocol requests it
    // sends traced on its standard error.
    void startProbe() {
        QProcessEnvironment environment = waylandEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(MOXILO_WINDOW_STATE_PROBE), {});
        ASSERT_TRUE(program.waitForStarted(10'000));
        restPointer();
        ASSERT_TRUE(desktop_test::eventually([&] {
            const std::optional<WindowReport> shown = report();
            return shown.has_value() && shown->size == kClientSize && !windowBounds().isEmpty();
        })) << "no window on weston's output";
    }

    // The pointer rests on the panel, off every window.
    void restPointer() const {
        session.xdotool({QStringLiteral("mousemove"), QString::number(kScreen.width() / 2),
                         QStringLiteral("2")});
    }

    void tell(const char* command) {
        program.write(command);
        program.write("\n");
        program.waitForBytesWritten(10'000);
    }

    [[nodiscard]] std::optional<WindowReport> report() {
        tell("report");
        while (!program.canReadLine()) {
            if (!program.waitForReadyRead(10'000)) {
                return std::nullopt;
            }
        }
        const QByteArray line = program.readLine().trimmed();
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        WindowReport report;
        report.maximised = json.value(QStringLiteral("maximised")).toBool();
        report.size = QSize(json.value(QStringLiteral("width")).toInt(),
                            json.value(QStringLiteral("height")).toInt());
        report.frame = QSize(json.value(QStringLiteral("frameWidth")).toInt(),
                             json.value(QStringLiteral("frameHeight")).toInt());
        for (const QJsonValue& name : json.value(QStringLiteral("moved")).toArray()) {
            report.moved << name.toString();
        }
        report.text = line.toStdString();
        return report;
    }

    // The output less the panel's rows, counted away from the resting pointer.
    [[nodiscard]] QRect workArea() const {
        const QImage shot = output();
        int panel = 0;
        while (panel < shot.height() && qGray(shot.pixel(shot.width() / 4, panel)) < 80) {
            ++panel;
        }
        return QRect(0, panel, shot.width(), shot.height() - panel);
    }

    // Where the window shows in the work area: the desktop's pattern is
    // never as light as a window's face or frame.
    [[nodiscard]] QRect windowBounds() const {
        const QImage shot = output();
        const QRect area = workArea();
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (qGray(shot.pixel(x, y)) > 200) {
                    bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return bounds;
    }

    void pressMaximiseKey() const {
        session.xdotool({QStringLiteral("key"), QStringLiteral("super+shift+m")});
    }

    // Waits until the window reports `wanted`; the last report on failure.
    [[nodiscard]] ::testing::AssertionResult reportsEventually(
        const std::function<bool(const WindowReport&)>& wanted) {
        std::optional<WindowReport> last;
        if (desktop_test::eventually([&] { return (last = report()) && wanted(*last); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << (last ? last->text : "no report");
    }
};

// Compositors offer maximise only to a window that may grow (KWin, mutter):
// the window's maximum size, when it sends one, is above its minimum.
TEST_F(WaylandDesktopTest, TheWindowTellsTheCompositorItMayGrow) {
    startProbe();
    const QByteArray minimum = QStringLiteral("set_min_size(%1, %2)")
                                   .arg(kClientSize.width())
                                   .arg(kClientSize.height())
                                   .toLatin1();
    QByteArray traced;
    ASSERT_TRUE(desktop_test::eventually([&] {
        (void)report();  // reading its answer reads what the probe traced before it
        traced += program.readAllStandardError();
        return traced.contains(minimum);
    })) << "the window sends no minimum size";
    const QString trace = QString::fromLatin1(traced);
    const QRegularExpression maximumRequest(QStringLiteral(R"(set_max_size\((\d+), (\d+)\))"));
    for (const QRegularExpressionMatch& request : maximumRequest.globalMatch(trace)) {
        const int width = request.captured(1).toInt();
        const int height = request.captured(2).toInt();
        const bool grows = width == 0 || height == 0 || width > kClientSize.width() ||
                           height > kClientSize.height();  // 0: no limit
        EXPECT_TRUE(grows) << request.captured(0).toStdString();
    }
}

// Maximise as the compositor orders it and as the window asks for it (Qt's
// title-bar button, QWidget::showMaximized): either way the window fills the
// work area with every control where it was, and restore brings back the
// template size.
TEST_F(WaylandDesktopTest, MaximiseFillsTheWorkAreaAndMovesNoControl) {
    startProbe();
    const QRect normal = windowBounds();
    const QRect area = workArea();
    struct Way {
        const char* label;
        std::function<void()> maximise;
        std::function<void()> restore;
    };
    const Way ways[] = {
        {"weston's key binding", [&] { pressMaximiseKey(); }, [&] { pressMaximiseKey(); }},
        {"the window's own request", [&] { tell("maximise"); }, [&] { tell("restore"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        way.maximise();
        ASSERT_TRUE(reportsEventually([&](const WindowReport& shown) {
            return shown.maximised && shown.frame == area.size();
        }));
        EXPECT_TRUE(desktop_test::eventually([&] { return windowBounds() == area; }))
            << "the output does not show the window over the work area";
        EXPECT_TRUE(reportsEventually([](const WindowReport& shown) {
            return shown.moved.isEmpty();
        })) << "every control where it was";

        way.restore();
        ASSERT_TRUE(reportsEventually([](const WindowReport& shown) {
            return !shown.maximised && shown.size == kClientSize;
        }));
        EXPECT_TRUE(
            desktop_test::eventually([&] { return windowBounds().size() == normal.size(); }));
    }
}

// A drag on the frame's corner asks weston to resize the window, which keeps
// its size; maximising afterwards shows that weston has finished with the
// drag, and restoring comes back to the size the window had kept.
TEST_F(WaylandDesktopTest, ADragOnTheFrameCornerLeavesTheSize) {
    startProbe();
    const QRect before = windowBounds();
    desktop_test::dragOutwards(session, before.bottomRight());  // on the resize border
    restPointer();

    pressMaximiseKey();
    ASSERT_TRUE(reportsEventually([](const WindowReport& shown) { return shown.maximised; }));
    pressMaximiseKey();
    EXPECT_TRUE(reportsEventually(
        [](const WindowReport& shown) { return !shown.maximised && shown.size == kClientSize; }));
    EXPECT_TRUE(desktop_test::eventually([&] { return windowBounds().size() == before.size(); }))
        << windowBounds().width() << " x " << windowBounds().height();
}

}  // namespace
}  // namespace moxilo::e2e
