// The real program's start: help, version and bad sites are answered on the
// terminal with no display at all, before any window.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "running_site.h"

namespace {

// Milliseconds allowed for each wait on the child: finishing, each read, and reaping after a kill.
constexpr int kWaitMs = 10000;

struct ProgramRun {
    // Also stays -1 when the program crashed, since `runProgram` records a code only for a normal
    // exit.
    int exitCode = -1;  // -1: did not end in time
    QString output;
    QString errors;
};

// No display, no platform chosen: a program that reached for a window would fail.
QProcessEnvironment withoutDisplay(const QString& configHome) {
    // Starts from the test's own environment and removes only the display and platform variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // Pointing the config home at a temporary folder keeps any settings file of the user from
    // changing the answer.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Never the user's library of faces either.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), configHome);
    return environment;
}

// Runs the built program with `arguments` and returns its exit code and both output streams.
ProgramRun runProgram(const QStringList& arguments, const QString& configHome) {
    QProcess program;
    program.setProcessEnvironment(withoutDisplay(configHome));
    program.start(QStringLiteral(MOXILO_PROGRAM), arguments);
    ProgramRun run;
    // A run that ends in time but crashes is treated like one that never ended.
    if (program.waitForFinished(kWaitMs) && program.exitStatus() == QProcess::NormalExit) {
        run.exitCode = program.exitCode();
    } else {
        // Kills, then waits again so the child is reaped before its buffered output is read.
        program.kill();
        program.waitForFinished(kWaitMs);
    }
    run.output = QString::fromUtf8(program.readAllStandardOutput());
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

struct StartCase {
    std::string name;
    QStringList arguments;
    // Written to `moxilo/moxilo.conf` under the config home before the run, which is where
    // `withoutDisplay` points the program.
    QString settingsFile;  // contents of moxilo/moxilo.conf; empty: no file
    int exitCode;
    QString output;  // a part of standard output
    QString errors;  // a part of standard error
};

void PrintTo(const StartCase& start, std::ostream* out) {
    *out << start.name;
}

class ProgramStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStartTest, AnswersWithoutAWindow) {
    const StartCase& expected = GetParam();
    const QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    if (!expected.settingsFile.isEmpty()) {
        // The folder must exist before the settings file can be created in it.
        ASSERT_TRUE(QDir(configHome.path()).mkpath(QStringLiteral("moxilo")));
        QFile settings(configHome.filePath(QStringLiteral("moxilo/moxilo.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(expected.settingsFile.toUtf8());
    }
    const ProgramRun run = runProgram(expected.arguments, configHome.path());
    // Standard error is printed on a mismatch because the failing cases explain themselves there.
    EXPECT_EQ(run.exitCode, expected.exitCode) << run.errors.toStdString();
    // `QString::contains` is true for an empty string, so a case with "" checks only the other
    // stream.
    EXPECT_TRUE(run.output.contains(expected.output)) << run.output.toStdString();
    EXPECT_TRUE(run.errors.contains(expected.errors)) << run.errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramStartTest,
    ::testing::Values(
        StartCase{"version", {"--version"}, "", 0, "moxilo " MOXILO_VERSION "\n", ""},
        StartCase{"help", {"--help"}, "", 0, "--site <url>", ""},
        StartCase{"help_names_demo", {"--help"}, "", 0, "--demo", ""},
        StartCase{"not_http",
                  {"--site", "ftp://example.com"},
                  "",
                  2,
                  "",
                  "moxilo: --site: \"ftp://example.com\" is not a site root: only http and https"},
        StartCase{"no_scheme", {"--site", "example.com"}, "", 2, "", "not a whole address"},
        StartCase{"bad_settings_site",
                  {},
                  "site=gopher://example.com\n",
                  2,
                  "",
                  "moxilo/moxilo.conf: \"gopher://example.com\" is not a site root"},
        StartCase{"unknown_option", {"--bogus"}, "", 2, "", "moxilo --help lists the options"}),
    [](const ::testing::TestParamInfo<StartCase>& param) { return param.param.name; });

// A killed program cannot stop its demo site: the site must see its standard input end.
TEST(ProgramDemoTest, DemoSiteEndsWhenTheProgramIsKilled) {
    // The temporary config and data home also keeps the demo run away from the user's files.
    const QTemporaryDir configHome;
    QProcess program;
    QProcessEnvironment environment = withoutDisplay(configHome.path());
    // The offscreen platform lets this run create its window with no display present.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // The demo root is announced on standard error, so `waitForReadyRead` has to follow that
    // channel.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(MOXILO_PROGRAM), {QStringLiteral("--demo")});
    const QRegularExpression announced(QStringLiteral("demo catalogue at (http://\\S+)"));
    QString errors;
    QRegularExpressionMatch match;
    // The text collected so far is matched before each wait, so the loop stops as soon as the
    // announcement is in; it also stops when no new data comes within `kWaitMs`.
    while (!(match = announced.match(errors)).hasMatch() && program.waitForReadyRead(kWaitMs)) {
        errors += QString::fromUtf8(program.readAllStandardError());
    }
    ASSERT_TRUE(match.hasMatch()) << errors.toStdString();
    const std::string root = match.captured(1).toStdString();
    // Proving that the site answers before the kill is what makes its later silence mean that it
    // stopped.
    EXPECT_TRUE(moxilo::demo_site::answersListing(root));

    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    bool stillServing = true;
    // Polls up to 50 times at 100 ms intervals, about five seconds, and stops at the first try
    // that gets no answer.
    for (int tries = 0; tries < 50 && stillServing; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stillServing = moxilo::demo_site::answersListing(root);
    }
    EXPECT_FALSE(stillServing) << root;
}

}  // namespace
