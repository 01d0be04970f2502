#pragma once
// `moxilo --demo`: the bundled demo site, started for this run of the program
// on a free loopback port and ended with it.

#include <QProcess>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "start/command_line.h"

namespace moxilo::app {

// The site root in the line the demo site prints once it serves
// ("moxilo-demo-site: serving http://127.0.0.1:PORT (...)"); nullopt for any
// other line, or a root that is not on the loopback address.
[[nodiscard]] std::optional<std::string> demoSiteRootAnnounced(std::string_view line);

class BundledDemoSite {
public:
    BundledDemoSite() = default;
    // Ends the site: see stop().
    ~BundledDemoSite();
    BundledDemoSite(const BundledDemoSite&) = delete;
    BundledDemoSite& operator=(const BundledDemoSite&) = delete;

    // Starts `program` and waits at most `bound` for it to say where it serves.
    // The site holds the write end of its standard input to this process: when
    // the process ends, however it ends, the site sees the end and stops.
    [[nodiscard]] SiteRootResult start(const QString& program, std::chrono::milliseconds bound);

    // Closes the site's standard input and waits briefly for it to end; kills it if it does not.
    void stop();

private:
    QProcess process_;
};

}  // namespace moxilo::app
