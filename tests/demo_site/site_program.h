#pragma once
// The moxilo-demo-site program itself, started as `./moxilo demo` starts it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

    // Exit code, or -1 when it did not end in time.
    int exitCode() {
        if (!process_.waitForFinished(kWaitMs)) {
            return -1;
        }
        return process_.exitCode();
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

private:
    QProcess process_;
};

}  // namespace moxilo::demo_site
