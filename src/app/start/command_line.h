#pragma once
// What one start of the program is asked to do: the command line, the
// settings file and the build-time site root, in that order of precedence.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

namespace moxilo::app {

// A site root, scheme://host[:port] without a trailing slash, or why the
// address given is not one.
struct SiteRootResult {
    std::string root;
    std::string error;  // non-empty: not a site root, and why
};

// An http or https address with a host, and nothing after the host but an
// optional port and one optional "/". The scheme and host come out in lower
// case, an international host in its ASCII form.
[[nodiscard]] SiteRootResult siteRootFrom(std::string_view address);

// The `site` key of the settings file, and the file it came from.
struct SettingsSite {
    QString address;
    QString file;
};

struct Launch {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    std::string siteRoot;     // Run without demo: the catalogue site
    bool demo = false;        // Run: start the bundled demo site and browse it
    std::string error;        // Refuse: what is wrong, one line
    QString picture;          // Run: a picture to open at start, an absolute path; empty: none
    int picturesLeftOut = 0;  // Run: further pictures named, which are not opened
};

class CommandLine {
public:
    CommandLine();

    // `arguments` starts with the program name. A site given on the command
    // line wins over the settings file, which wins over `builtInSite`; a bad
    // address is refused, never passed over for the next source. Pictures
    // named by a relative path are found from `currentFolder`.
    [[nodiscard]] Launch decide(const QStringList& arguments,
                                const std::optional<SettingsSite>& settingsSite,
                                std::string_view builtInSite, const QString& currentFolder);

    // Needs an application object: Qt names the program from it.
    [[nodiscard]] QString helpText() const { return parser_.helpText(); }

private:
    [[nodiscard]] Launch decideSite(const std::optional<SettingsSite>& settingsSite,
                                    std::string_view builtInSite) const;

    QCommandLineParser parser_;
};

}  // namespace moxilo::app
