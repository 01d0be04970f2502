/*
 * Starts the bundled demo site as a child process and learns its root from the first line it
 * prints. It stops the site by closing its standard input, and kills it if it stays. start and
 * stop share the one QProcess; the destructor calls stop.
 */
#include "start/demo_site_launch.h"

#include <QDeadlineTimer>

namespace moxilo::app {
namespace {

constexpr std::string_view kServing = "moxilo-demo-site: serving ";
constexpr std::string_view kLoopbackRoot = "http://127.0.0.1:";
constexpr std::chrono::seconds kStopBound{3};

}  // namespace

std::optional<std::string> demoSiteRootAnnounced(std::string_view line) {
    if (!line.starts_with(kServing)) {
        return std::nullopt;
    }
    line.remove_prefix(kServing.size());
    const std::string_view address = line.substr(0, line.find(' '));
    if (!address.starts_with(kLoopbackRoot)) {
        return std::nullopt;
    }
    SiteRootResult site = siteRootFrom(address);
    if (!site.error.empty() || !site.root.starts_with(kLoopbackRoot)) {
        return std::nullopt;
    }
    return std::move(site.root);
}

BundledDemoSite::~BundledDemoSite() {
    stop();
}

SiteRootResult BundledDemoSite::start(const QString& program, std::chrono::milliseconds bound) {
    // One deadline covers both the start and the wait for the announcement, so `bound` limits the
    // whole call.
    const QDeadlineTimer deadline(bound);
    process_.setProgram(program);
    process_.setArguments({QStringLiteral("--port"), QStringLiteral("0"),
                           QStringLiteral("--stop-when-stdin-closes")});
    process_.start();
    if (!process_.waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        return {{},
                "cannot start the demo site " + program.toStdString() + ": " +
                    process_.errorString().toStdString()};
    }
    // Waits until a whole line is buffered, the process exits or the deadline passes; a line read
    // after that may be partial or empty and then fails the check below.
    while (!process_.canReadLine() && process_.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QByteArray line = process_.readLine().trimmed();
    if (auto root = demoSiteRootAnnounced(std::string_view(line.constData(), line.size()))) {
        return {std::move(*root), {}};
    }
    const QString errors = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    // Ends a site that started but announced nothing usable, so a failed start does not leave it
    // running.
    stop();
    return {{},
            "the demo site " + program.toStdString() + " did not start serving" +
                (errors.isEmpty() ? std::string() : ": " + errors.toStdString())};
}

void BundledDemoSite::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // Closing its input is the stop the site was started to obey; it gets three seconds, then is
    // killed and given three more.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kStopBound).count()))) {
        process_.kill();
        process_.waitForFinished(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kStopBound).count()));
    }
}

}  // namespace moxilo::app
