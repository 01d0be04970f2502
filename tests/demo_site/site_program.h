#pragma once
// The moxilo-demo-site program itself, started as `./moxilo demo` starts it.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

namespace moxilo::demo_site {

inline constexpr int kWaitMs = 10000;

class DemoSiteProgram {
public:
    explicit DemoSiteProgram(const QStringList& arguments) {
        process_.start(QString::fromUtf8(MOXILO_DEMO_SITE_PROGRAM), arguments);
        EXPECT_TRUE(process_.waitForStarted(kWaitMs));
    }
    DemoSiteProgram(const DemoSiteProgram&) = delete;
    DemoSiteProgram& operator=(const DemoSiteProgram&) = delete;
    ~DemoSiteProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kWaitMs);
        }
    }

    // Exit code, or -1 when it did not end in time or ended by a signal.
    int exitCode() {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(kWaitMs)) {
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Closes the program's standard input; with --stop-when-stdin-closes it then ends.
    void closeInput() { process_.closeWriteChannel(); }
    // Whether the program has ended by `wait` from now; it is killed at destruction otherwise.
    bool endsWithin(std::chrono::milliseconds wait) {
        return process_.waitForFinished(static_cast<int>(wait.count()));
    }
    QString output() { return QString::fromUtf8(process_.readAllStandardOutput()); }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
    [[nodiscard]] qint64 processId() const { return process_.processId(); }

    // The first line the program prints, read within the time limit.
    QString firstLine() {
        while (!process_.canReadLine() && process_.waitForReadyRead(kWaitMs)) {
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    // The port of the first line's "serving http://127.0.0.1:PORT"; 0 when it says none.
    int announcedPort() {
        const QString line = firstLine();
        const auto match = QRegularExpression(R"(serving http://127\.0\.0\.1:(\d+) )").match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        return match.captured(1).toInt();
    }

private:
    QProcess process_;
};

}  // namespace moxilo::demo_site
