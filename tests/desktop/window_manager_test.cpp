// The window under real window managers (openbox, xfwm4): maximise is offered
// and works with every control where it was, restore brings back the template
// size, and a drag on the border leaves the size alone.

#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop_support.h"
#include "x_session.h"

namespace moxilo::desktop_test {
namespace {

using namespace std::chrono_literals;

const QSize kClientSize(513, 353);

struct WindowManagerCase {
    const char* label;
    const char* program;
    const char* arguments;  // no session manager, and no compositor on Xvfb
};

// A window manager on the session, ended with it. It gets a configuration
// home of its own, so the machine's settings neither steer nor record it, and
// writes to a file there, so a full pipe never blocks it and its last words
// can be read whatever became of it.
class WindowManager {
public:
    WindowManager(const e2e::XSession& session, const WindowManagerCase& manager)
        : session_(session) {
        QProcessEnvironment environment = session.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home_.filePath(QStringLiteral("cache")));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(logPath(), QIODevice::Append);
        process_.setProgram(QString::fromLatin1(manager.program));
        process_.setArguments(QString::fromLatin1(manager.arguments).split(QLatin1Char(' ')));
        // Started anew once: on a loaded machine a manager has been seen not
        // to manage within the bound; the report covers both starts.
        for (int attempt = 0; attempt < 2 && !ready_; ++attempt) {
            stop(process_);
            process_.start();
            // A manager announces itself through the root window once it manages.
            ready_ = process_.waitForStarted(10'000) && eventually([&] { return managing(); });
        }
    }
    ~WindowManager() { stop(process_); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }

    // What the manager printed, and whether it still runs.
    [[nodiscard]] std::string report() const {
        QFile log(logPath());
        const QByteArray printed = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        const std::string state = process_.state() == QProcess::NotRunning
                                      ? "ended with status " + std::to_string(process_.exitCode())
                                      : "still running";
        return state + "; printed: " + printed.toStdString();
    }

private:
    [[nodiscard]] QString logPath() const { return home_.filePath(QStringLiteral("output")); }

    [[nodiscard]] bool managing() const {
        QProcess xprop;
        xprop.setProcessEnvironment(session_.environment());
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (!xprop.waitForFinished(5000)) {
            stop(xprop);
            return false;
        }
        return xprop.readAllStandardOutput().contains("window id");
    }

    const e2e::XSession& session_;
    QTemporaryDir home_;
    QProcess process_;
    bool ready_ = false;
};

class WindowManagerTest : public ::testing::TestWithParam<WindowManagerCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.ready());
        manager_.emplace(session_, GetParam());
        ASSERT_TRUE(manager_->ready())
            << GetParam().program << " did not take the screen: " << manager_->report();
        program_.emplace(session_, QStringLiteral(MOXILO_PROGRAM));
        ASSERT_TRUE(program_->ready());
        // The pointer rests off the window, so no control shows a hover look.
        session_.xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("1023"), QStringLiteral("767")});
        // The window is visible before the manager has finished with it: the
        // frame extents, the managed state and the focus (which changes how
        // the focused edit box is drawn) follow, and the window repaints.
        ASSERT_TRUE(eventually([&] {
            return windowProperty("_NET_FRAME_EXTENTS").contains('=') &&
                   windowProperty("WM_STATE").contains("Normal") && activate();
        })) << windowProperty("_NET_FRAME_EXTENTS").toStdString()
            << windowProperty("WM_STATE").toStdString();
        ASSERT_TRUE(e2e::eventuallyDrawn([&] { return session_.screenshot().copy(clientArea()); }));
    }

    // Whether the manager has given the window the focus; asks for it when
    // not. A manager that took over the screen just as the window appeared
    // adopts it without focusing it, as it does with windows found at start.
    [[nodiscard]] bool activate() const {
        const QByteArray root =
            e2e::runCommand(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")},
                            session_.environment());
        // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x600006" (xfwm4 adds ", 0x0").
        const QByteArray first = root.mid(root.indexOf('#') + 1).split(',').front().trimmed();
        bool valid = false;
        const qulonglong id = first.toULongLong(&valid, 16);
        if (valid && id == program_->windowId().toULongLong()) {
            return true;
        }
        e2e::runCommand(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-a"), program_->windowId()},
                        session_.environment());
        return false;
    }

    [[nodiscard]] QByteArray windowProperty(const char* name) const {
        return e2e::runCommand(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), program_->windowId(), QString::fromLatin1(name)},
            session_.environment());
    }

    // The client area on the screen, as the X server has it now.
    [[nodiscard]] QRect clientArea() const {
        const QByteArray info =
            e2e::runCommand(QStringLiteral("xwininfo"),
                            {QStringLiteral("-id"), program_->windowId()}, session_.environment());
        QRect area;
        for (QByteArray line : info.split('\n')) {
            line = line.trimmed();
            const auto value = [&] { return line.mid(line.indexOf(':') + 1).trimmed().toInt(); };
            if (line.startsWith("Absolute upper-left X:")) {
                area.moveLeft(value());
            } else if (line.startsWith("Absolute upper-left Y:")) {
                area.moveTop(value());
            } else if (line.startsWith("Width:")) {
                area.setWidth(value());
            } else if (line.startsWith("Height:")) {
                area.setHeight(value());
            }
        }
        return area;
    }

    void requestMaximised(bool maximised) const {
        const QString change = maximised ? QStringLiteral("add") : QStringLiteral("remove");
        e2e::runCommand(
            QStringLiteral("wmctrl"),
            {QStringLiteral("-i"), QStringLiteral("-r"), program_->windowId(), QStringLiteral("-b"),
             change + QStringLiteral(",maximized_vert,maximized_horz")},
            session_.environment());
    }

    // Whether the template's client area, shown from `origin`, looks as `expected`.
    [[nodiscard]] bool showsAt(QPoint origin, const QImage& expected) const {
        return differingPixels(session_.screenshot().copy(QRect(origin, kClientSize)), expected,
                               40) <= e2e::kCaretPixels;
    }

    e2e::XSession session_;
    std::optional<WindowManager> manager_;
    std::optional<e2e::RunningProgram> program_;
};

TEST_P(WindowManagerTest, MaximiseEnlargesTheWindowAndRestoreBringsBackTheTemplateSize) {
    const QByteArray actions = windowProperty("_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ")) << actions.toStdString();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_MAXIMIZE_VERT")) << actions.toStdString();

    const QRect normal = clientArea();
    ASSERT_EQ(normal.size(), kClientSize);
    const QImage controls = session_.screenshot().copy(normal);

    requestMaximised(true);
    ASSERT_TRUE(eventually([&] {
        const QSize size = clientArea().size();
        return size.width() > kClientSize.width() && size.height() > kClientSize.height();
    })) << "still "
        << clientArea().width() << " x " << clientArea().height();
    EXPECT_TRUE(eventually([&] { return showsAt(clientArea().topLeft(), controls); }))
        << "every control where it was";

    requestMaximised(false);
    ASSERT_TRUE(eventually([&] { return clientArea().size() == kClientSize; }));
    EXPECT_TRUE(eventually([&] { return showsAt(clientArea().topLeft(), controls); }));
}

TEST_P(WindowManagerTest, ADragOnTheBorderCornerLeavesTheSize) {
    const QRect client = clientArea();
    ASSERT_EQ(client.size(), kClientSize);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QByteArray extents = windowProperty("_NET_FRAME_EXTENTS");
    const QList<QByteArray> sides = extents.mid(extents.indexOf('=') + 1).split(',');
    ASSERT_EQ(sides.size(), 4) << extents.toStdString();
    // The frame's bottom-right corner: a resize grip under both managers
    // (a resizable window follows this drag there).
    const QPoint corner = client.bottomRight() +
                          QPoint(sides[1].trimmed().toInt(), sides[3].trimmed().toInt()) -
                          QPoint(1, 1);
    dragOutwards(session_, corner);
    // The manager handles its input in order: once it has acted on a request
    // sent after the drag, it has finished with the drag.
    e2e::runCommand(QStringLiteral("wmctrl"),
                    {QStringLiteral("-i"), QStringLiteral("-r"), program_->windowId(),
                     QStringLiteral("-b"), QStringLiteral("add,above")},
                    session_.environment());
    ASSERT_TRUE(eventually(
        [&] { return windowProperty("_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));
    EXPECT_EQ(clientArea().size(), kClientSize);
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManagerTest,
                         ::testing::Values(WindowManagerCase{"Openbox", "openbox", "--sm-disable"},
                                           WindowManagerCase{"Xfwm4", "xfwm4",
                                                             "--sm-client-disable"}),
                         [](const auto& instance) { return std::string(instance.param.label); });

}  // namespace
}  // namespace moxilo::desktop_test
