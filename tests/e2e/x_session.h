#pragma once
// End-to-end test support: a private Xvfb display, the real program on it,
// real input through the X server (xdotool) and screenshots of the screen.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// Readable QStrings in GoogleTest's messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace moxilo::e2e {

// How long a wait for a state of the desktop may take before the test fails.
// Waits end as soon as the state is reached, so this only matters on failure;
// it is generous because a loaded machine (or a sanitizer build) makes every
// step several times slower.
inline constexpr std::chrono::milliseconds kSettleBound = std::chrono::seconds(30);

// Polls until `condition` holds; false when `bound` passes first.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds bound = kSettleBound);

// A blinking caret in a focused edit box may differ between two shots.
inline constexpr int kCaretPixels = 40;

// Pixels of two same-sized pictures whose brightness differs by more than `tolerance`.
int differingPixels(const QImage& a, const QImage& b, int tolerance);

// Waits until `shoot` gives a picture that is not one flat colour and that two
// calls in a row agree on (but for a blinking caret): the window has drawn.
bool eventuallyDrawn(const std::function<QImage()>& shoot);

// Runs a command to its end (bounded) and returns its standard output; a
// failure to start, a time-out or a non-zero exit is reported as a test failure.
QByteArray runCommand(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment,
                      std::chrono::milliseconds bound = std::chrono::seconds(20));

// Ends a process the test started: asked first, killed when it lingers.
void stop(QProcess& process);

class XSession;

// The picture the clipboard of `session` offers as `type`, read with xclip.
QImage clipboardImage(const XSession& session, const char* type);

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] bool ready() const { return !display_.isEmpty() && !bus_.isEmpty(); }
    [[nodiscard]] const QString& display() const { return display_; }
    // The environment for programs on this display (X11 platform, no offscreen),
    // with a session bus of its own that carries the accessibility bridge, and a
    // configuration home of its own, so that the user's settings file never
    // chooses a site or anything else for the program under test, and a data
    // home of its own, so that the user's library of faces is never touched.
    [[nodiscard]] QProcessEnvironment environment() const;
    // That configuration home (XDG_CONFIG_HOME), empty at the start.
    [[nodiscard]] QString configurationHome() const { return configuration_.path(); }
    // That data home (XDG_DATA_HOME), which outlives the programs run on the session.
    [[nodiscard]] QString dataHome() const { return data_.path(); }

    QByteArray xdotool(const QStringList& arguments) const;
    [[nodiscard]] QImage screenshot() const;
    // Ends the X server, as logging out does; its clients lose their display.
    void endServer() { stop(server_); }
    // Whether the X server still runs, and the end of what it logged: for the
    // message of a test that could not reach the display.
    [[nodiscard]] std::string serverState() const;

private:
    [[nodiscard]] QString serverLogPath() const;

    QTemporaryDir runtime_;
    QTemporaryDir configuration_;
    QTemporaryDir data_;
    QProcess server_;
    QProcess busDaemon_;
    QString display_;
    QString bus_;
};

// The program under test, started on a session and ended with it.
class RunningProgram {
public:
    RunningProgram(const XSession& session, const QString& program,
                   const QStringList& arguments = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    [[nodiscard]] bool ready() const { return !windowId_.isEmpty(); }
    // The X window id of the program's window, as xdotool and wmctrl take it.
    [[nodiscard]] const QString& windowId() const { return windowId_; }
    // The top-left corner of the window's client area on the screen.
    [[nodiscard]] QPoint origin() const { return origin_; }

    // Real pointer input at client coordinates.
    void click(QPoint client) const;
    void rightClick(QPoint client) const;
    void drag(QPoint fromClient, QPoint toClient) const;
    void type(const QString& text) const;
    void key(const QString& keys) const;
    // The window's client area as shown on the screen.
    [[nodiscard]] QImage shot() const;
    // Asks the window to close, as a window manager's close button does
    // (WM_DELETE_WINDOW), and waits at most `bound` for the program to end.
    // The program's exit code, or nullopt when it did not end in time.
    std::optional<int> close(std::chrono::milliseconds bound);
    // What the program wrote to its standard error so far.
    [[nodiscard]] QByteArray errors();

private:
    [[nodiscard]] QStringList at(QPoint client) const;

    const XSession& session_;
    QProcess process_;
    QString windowId_;
    QPoint origin_;
};

}  // namespace moxilo::e2e
