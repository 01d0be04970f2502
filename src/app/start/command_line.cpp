/*
 * Turns the program's arguments into a Launch. Qt's parser reads them, and help and version are
 * answered at once. Each positional argument becomes an absolute picture path. The site is then
 * chosen from --demo, --site, the settings file or the built-in root, in that order. Every address
 * goes through siteRootFrom, which checks it against the shape of a site root and cuts it down to
 * scheme, host and port. Any failure becomes a Refuse launch with one line of text.
 */
#include "start/command_line.h"

#include <QCommandLineOption>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace moxilo::app {
namespace {

constexpr QLatin1StringView kSiteOption("site");
constexpr QLatin1StringView kDemoOption("demo");

std::string notASiteRoot(std::string_view address, std::string_view reason) {
    // Appended piece by piece: GCC 12 mistakes chained + on strings for overlapping copies.
    std::string message = "\"";
    message.append(address).append("\" is not a site root: ").append(reason);
    message.append("; give http://host[:port] or https://host[:port]");
    return message;
}

Launch refusal(std::string error) {
    Launch launch;
    launch.action = Launch::Action::Refuse;
    launch.error = std::move(error);
    return launch;
}

Launch answer(Launch::Action action) {
    Launch launch;
    launch.action = action;
    return launch;
}

Launch run(std::string siteRoot, bool demo) {
    Launch launch;
    launch.siteRoot = std::move(siteRoot);
    launch.demo = demo;
    return launch;
}

// A file named on the command line as a path, or as a file: address as some
// launchers give it. Other addresses are no files; an empty name names none.
std::optional<QString> picturePathOf(const QString& argument, const QString& currentFolder) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QString path = argument;
    if (scheme.match(argument).hasMatch()) {
        const QUrl url(argument);
        // Only file: addresses name files; any other scheme makes the argument no picture, and
        // decide refuses it.
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        path = url.toLocalFile();
    }
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Relative paths are resolved against `currentFolder`; cleanPath folds "." and "..", so
    // "../b/./c.png" from /home/u/a gives /home/u/b/c.png.
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

}  // namespace

SiteRootResult siteRootFrom(std::string_view address) {
    // StrictMode makes a malformed address invalid instead of having Qt repair it.
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
    const QString scheme = url.scheme();
    // An address with no scheme is relative, so "example.com" is refused here.
    if (!url.isValid() || url.isRelative()) {
        return {{}, notASiteRoot(address, "it is not a whole address")};
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return {{}, notASiteRoot(address, "only http and https are served")};
    }
    if (url.host().isEmpty()) {
        return {{}, notASiteRoot(address, "it has no host")};
    }
    // libcurl would send user info as a password to every page.
    if (!url.userInfo().isEmpty()) {
        return {{}, notASiteRoot(address, "it carries a user name or password")};
    }
    // The catalogue's pages are paths from the root; a path here would move them.
    if (!url.path().isEmpty() && url.path() != QLatin1String("/")) {
        return {{}, notASiteRoot(address, "it has a path")};
    }
    if (url.hasQuery() || url.hasFragment()) {
        return {{}, notASiteRoot(address, "it has a query or a fragment")};
    }
    return {url.adjusted(QUrl::RemovePath).toEncoded().toStdString(), {}};
}

CommandLine::CommandLine() {
    parser_.setApplicationDescription(
        QStringLiteral("Makes face reaction pictures: browse the face catalogue of a site, "
                       "caption a face and copy it into a chat."));
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addOption(QCommandLineOption(
        kSiteOption,
        QStringLiteral("The catalogue site, http(s)://host[:port]. Without it: the site key of "
                       "~/.config/moxilo/moxilo.conf, else the site the program was built for."),
        QStringLiteral("url")));
    parser_.addOption(QCommandLineOption(
        kDemoOption,
        QStringLiteral("Browse the bundled demo catalogue, started on a free loopback port and "
                       "ended with the program.")));
    parser_.addPositionalArgument(
        QStringLiteral("picture"),
        QStringLiteral("A picture to open at start: PNG, JPEG, GIF, BMP or WebP. Of several, "
                       "the first is opened."),
        QStringLiteral("[picture...]"));
}

Launch CommandLine::decide(const QStringList& arguments,
                           const std::optional<SettingsSite>& settingsSite,
                           std::string_view builtInSite, const QString& currentFolder) {
    // An unknown option or --site without a value refuses the launch with the parser's own
    // message.
    if (!parser_.parse(arguments)) {
        return refusal(parser_.errorText().toStdString());
    }
    // Help and version win over everything else, even a bad picture argument or conflicting site
    // options.
    if (parser_.isSet(QStringLiteral("help")) || parser_.isSet(QStringLiteral("help-all"))) {
        return answer(Launch::Action::ShowHelp);
    }
    if (parser_.isSet(QStringLiteral("version"))) {
        return answer(Launch::Action::ShowVersion);
    }
    QStringList pictures;
    // One argument that names no file refuses the whole launch, even when the others are fine.
    for (const QString& argument : parser_.positionalArguments()) {
        const std::optional<QString> path = picturePathOf(argument, currentFolder);
        if (!path) {
            return refusal("unexpected argument \"" + argument.toStdString() +
                           "\": pictures are named by their files, a site is given with --site");
        }
        pictures << *path;
    }
    Launch launch = decideSite(settingsSite, builtInSite);
    // Pictures count only for a Run; with three named, the first opens and picturesLeftOut is 2.
    if (launch.action == Launch::Action::Run && !pictures.isEmpty()) {
        launch.picture = pictures.first();
        launch.picturesLeftOut = static_cast<int>(pictures.size()) - 1;
    }
    return launch;
}

Launch CommandLine::decideSite(const std::optional<SettingsSite>& settingsSite,
                               std::string_view builtInSite) const {
    const bool demo = parser_.isSet(kDemoOption);
    // The launch is refused whichever order the two options were given in.
    if (demo && parser_.isSet(kSiteOption)) {
        return refusal("--demo and --site cannot be used together");
    }
    if (demo) {
        return run({}, true);
    }
    // Each source is used only when the ones before it are absent; a bad address is refused
    // instead of falling through to the next source.
    if (parser_.isSet(kSiteOption)) {
        const SiteRootResult site = siteRootFrom(parser_.value(kSiteOption).toStdString());
        if (!site.error.empty()) {
            return refusal("--site: " + site.error);
        }
        return run(site.root, false);
    }
    if (settingsSite) {
        const SiteRootResult site = siteRootFrom(settingsSite->address.toStdString());
        if (!site.error.empty()) {
            return refusal("site in " + settingsSite->file.toStdString() + ": " + site.error);
        }
        return run(site.root, false);
    }
    const SiteRootResult site = siteRootFrom(builtInSite);
    if (!site.error.empty()) {
        return refusal("built-in site: " + site.error);
    }
    return run(site.root, false);
}

}  // namespace moxilo::app
