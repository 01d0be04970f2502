/*
 * Runs a private Xvfb display with its own session bus for end-to-end tests, and drives a real
 * program window on it through xdotool, ImageMagick's import, xclip and a raw X client message.
 * XSession starts the server and then the bus in its constructor, and hands out an environment
 * that points every child process at them. RunningProgram starts the program in that environment,
 * finds its window by title, records the window's screen origin and waits until its picture stops
 * changing; after that, input and screenshots use points relative to that origin. The helpers poll
 * a condition every 50 ms up to a deadline, compare images, and run commands under a time bound,
 * recording failures with gtest without ending the test.
 */
#include "x_session.h"

#include <QFile>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace moxilo::e2e {
namespace {

using namespace std::chrono_literals;

// One bound for starting Xvfb, dbus-daemon and the program, and for finding the program's window.
constexpr auto kStartBound = 20s;
// How long errors() waits for the program's error output before taking what has arrived.
constexpr int kErrorsWaitMs = 100;

// Qt's waiting calls take plain int milliseconds.
int milliseconds(std::chrono::milliseconds bound) {
    return static_cast<int>(bound.count());
}

// True when every pixel equals the top-left one, such as a window that has not painted yet.
bool blank(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The condition is tried before the deadline is looked at, so one that already holds returns at
// once, and even a zero bound gets one try. With a 200 ms bound, a condition that stays false is
// tried about five times.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// Compares grey levels, so a change of hue at equal brightness is not counted. With tolerance 40,
// grey 100 against 150 counts and 100 against 130 does not. A size mismatch returns one more than
// a's pixel count, which no real count of differing pixels can reach.
int differingPixels(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) {
        return a.width() * a.height() + 1;
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > tolerance ? 1 : 0;
        }
    }
    return differing;
}

// A command that outlives `bound` is killed and reaped before the failure is recorded, and returns
// empty output. A nonzero exit is also recorded, but its output is still returned.
QByteArray runCommand(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, std::chrono::milliseconds bound) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(milliseconds(bound))) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << ": did not finish";
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << ": exit " << process.exitCode() << ": "
                      << process.readAllStandardError().toStdString();
    }
    return process.readAllStandardOutput();
}

namespace {

// Starts a shell command that prints one line (a display number, a bus
// address) once it is ready; returns that line.
QString startAndRead(QProcess& process, const QString& command) {
    // The commands begin with exec, so the shell becomes the server itself and stop() signals that
    // process, not a shell around it.
    process.setProgram(QStringLiteral("sh"));
    process.setArguments({QStringLiteral("-c"), command});
    process.start();
    QByteArray line;
    // The bound applies to each wait for output, not to the whole read. A process that ends or
    // stays silent without printing a newline yields whatever it printed, often an empty string.
    while (!line.contains('\n') && process.waitForReadyRead(milliseconds(kStartBound))) {
        line += process.readAllStandardOutput();
    }
    return QString::fromLocal8Bit(line.trimmed());
}

}  // namespace

// Asks the process to end, and kills it if it is still running after five seconds.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

XSession::XSession() {
    if (!runtime_.isValid() || !configuration_.isValid()) {
        ADD_FAILURE() << "no runtime or configuration folder";
        return;
    }
    // Xvfb picks a free display itself and writes its number to the given fd.
    // A server of a parallel test that ends while this one starts may unlink
    // this one's socket file; a server reset (when its last client leaves)
    // then remakes the listener and leaves the server deaf to the next client.
    // Without resets, clients keep reaching it through the abstract socket.
    // What the server says on its error output is kept for failure messages.
    server_.setStandardErrorFile(serverLogPath());
    // Xvfb writes the display number it picked to fd 1, which startAndRead reads as its one line.
    const QString number = startAndRead(
        server_,
        QStringLiteral("exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1024x768x24"));
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start: " << serverState();
        return;
    }
    // The display name is the number after a colon, such as ":99".
    display_ = QStringLiteral(":") + number;
    // The bus starts the accessibility bus on demand, which puts its socket in
    // the runtime folder and names it after DISPLAY: without both, every
    // session of a parallel run would share one socket and take it from the
    // others as it ends.
    QProcessEnvironment busEnvironment = environment();
    // bus_ is still empty here, so environment() would hand the daemon an empty bus address.
    busEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    busDaemon_.setProcessEnvironment(busEnvironment);
    bus_ = startAndRead(
        busDaemon_,
        QStringLiteral("exec dbus-daemon --session --nofork --print-address 2>/dev/null"));
    if (bus_.isEmpty()) {
        ADD_FAILURE() << "dbus-daemon did not start";
    }
}

QString XSession::serverLogPath() const {
    return runtime_.filePath(QStringLiteral("xvfb.log"));
}

// Builds the text that failure messages append: whether the server still runs, and how it ended if
// not.
std::string XSession::serverState() const {
    std::string state = "Xvfb is running";
    if (server_.state() == QProcess::NotRunning) {
        state = server_.exitStatus() == QProcess::CrashExit
                    ? "Xvfb has ended by a signal"
                    : "Xvfb has ended with exit code " + std::to_string(server_.exitCode());
    }
    QFile log(serverLogPath());
    if (log.open(QIODevice::ReadOnly)) {
        // The end of the log says why a server stopped answering.
        constexpr qint64 kLogTail = 2000;
        // Only the last 2000 bytes are kept, so a long log cannot flood a failure message.
        log.seek(std::max<qint64>(0, log.size() - kLogTail));
        state += "; its log ends: " + log.readAll().toStdString();
    }
    return state;
}

// The bus goes first, while its display still exists.
XSession::~XSession() {
    stop(busDaemon_);
    stop(server_);
}

// Starts from this process's environment and points the display, the runtime, configuration and
// data folders, and the session bus at this session. Qt is held to xcb with accessibility always
// on, and a host Wayland display is hidden from children.
QProcessEnvironment XSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QByteArray XSession::xdotool(const QStringList& arguments) const {
    return runCommand(QStringLiteral("xdotool"), arguments, environment());
}

// Grabs the whole root window as PNG through standard output; RGB32 gives every comparison the
// same pixel format.
QImage XSession::screenshot() const {
    const QByteArray png = runCommand(QStringLiteral("import"),
                                      {QStringLiteral("-silent"), QStringLiteral("-window"),
                                       QStringLiteral("root"), QStringLiteral("png:-")},
                                      environment());
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

RunningProgram::RunningProgram(const XSession& session, const QString& program,
                               const QStringList& arguments)
    : session_(session) {
    process_.setProcessEnvironment(session.environment());
    process_.start(program, arguments);
    if (!process_.waitForStarted(milliseconds(kStartBound))) {
        ADD_FAILURE() << "the program did not start; " << session.serverState();
        return;
    }
    // --sync blocks until a visible window whose title matches exactly appears, or until
    // kStartBound ends the command.
    const QByteArray found = runCommand(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("^MoxiloV1\\.0$")},
        session.environment(), kStartBound);
    // Only the first window id found is used.
    windowId_ = QString::fromLatin1(found.split('\n').value(0).trimmed());
    if (windowId_.isEmpty()) {
        ADD_FAILURE() << "the window did not appear; " << session.serverState();
        return;
    }
    // The --shell output has lines such as "X=10" and "Y=20"; anything else is ignored, and a
    // missing value stays 0.
    const QByteArray shell = session.xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId_});
    int x = 0;
    int y = 0;
    for (const QByteArray& line : shell.split('\n')) {
        if (line.startsWith("X=")) {
            x = line.mid(2).toInt();
        } else if (line.startsWith("Y=")) {
            y = line.mid(2).toInt();
        }
    }
    origin_ = QPoint(x, y);
    // Input sent before the first paint may reach a window that is not laid
    // out yet, and a picture taken then is half drawn.
    if (!eventuallyDrawn([this] { return shot(); })) {
        ADD_FAILURE() << "the window did not finish drawing";
        // An empty window id marks the program as not usable.
        windowId_.clear();
    }
}

// Needs at least two shots: it is settled when the latest shot is not blank and differs from the
// one before by at most kCaretPixels at grey tolerance 40, so a blinking caret alone does not keep
// it from settling.
bool eventuallyDrawn(const std::function<QImage()>& shoot) {
    QImage previous;
    return eventually([&] {
        QImage current = shoot();
        const bool settled = !blank(current) && !previous.isNull() &&
                             differingPixels(previous, current, 40) <= kCaretPixels;
        previous = std::move(current);
        return settled;
    });
}

RunningProgram::~RunningProgram() {
    stop(process_);
}

QImage clipboardImage(const XSession& session, const char* type) {
    const QByteArray bytes =
        runCommand(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                    QString::fromLatin1(type), QStringLiteral("-o")},
                   session.environment());
    // The format is guessed from the bytes, so PNG and BMP both load.
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

QStringList RunningProgram::at(QPoint client) const {
    // Client points become screen points by adding the window's origin.
    const QPoint screen = origin_ + client;
    return {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())};
}

void RunningProgram::click(QPoint client) const {
    session_.xdotool(at(client));
    session_.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // The pause gives the program time to handle the click before the next step.
    QThread::msleep(150);
}

void RunningProgram::rightClick(QPoint client) const {
    session_.xdotool(at(client));
    session_.xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QThread::msleep(150);
}

// The pointer moves in five steps; from (240,229) to (260,200) the first step lands at (244,223),
// and the last step lands exactly on the target.
void RunningProgram::drag(QPoint fromClient, QPoint toClient) const {
    session_.xdotool(at(fromClient));
    session_.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int kSteps = 5;
    for (int step = 1; step <= kSteps; ++step) {
        session_.xdotool(at(fromClient + (toClient - fromClient) * step / kSteps));
        QThread::msleep(30);
    }
    session_.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(200);
}

void RunningProgram::type(const QString& text) const {
    session_.xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    QThread::msleep(150);
}

// Keys are split on spaces, so "Down Down Return" sends three separate key names, 60 ms apart.
void RunningProgram::key(const QString& keys) const {
    session_.xdotool(
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
        keys.split(QLatin1Char(' ')));
    QThread::msleep(150);
}

// Sends WM_DELETE_WINDOW on a connection of its own, as a window manager would. Returns nullopt if
// the program outlives `bound`, -1 if it ended by a signal, and otherwise its exit code.
std::optional<int> RunningProgram::close(std::chrono::milliseconds bound) {
    Display* display = XOpenDisplay(session_.display().toLocal8Bit().constData());
    if (display == nullptr) {
        ADD_FAILURE() << "cannot open the display";
        return std::nullopt;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    // xdotool reports window ids in decimal, which toULong parses; an empty id gives window 0.
    message.xclient.window = windowId_.toULong();
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, message.xclient.window, False, NoEventMask, &message);
    XFlush(display);
    XCloseDisplay(display);
    if (!process_.waitForFinished(milliseconds(bound))) {
        return std::nullopt;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray RunningProgram::errors() {
    // No event loop runs while a test waits: what the program wrote reaches this
    // process object only when it is read for.
    process_.setReadChannel(QProcess::StandardError);
    // Waits at most kErrorsWaitMs, so an empty result can mean the output was still on its way.
    process_.waitForReadyRead(kErrorsWaitMs);
    return process_.readAllStandardError();
}

QImage RunningProgram::shot() const {
    // The window is read as a fixed 513 by 353 area from its origin.
    return session_.screenshot().copy(QRect(origin_, QSize(513, 353)));
}

}  // namespace moxilo::e2e
