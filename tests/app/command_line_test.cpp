// The rules of a start: which site, help, version, and what is refused.

#include "start/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace moxilo::app {
namespace {

struct SiteRootCase {
    std::string address;
    std::string root;   // expected root; empty: refused
    std::string error;  // a part of the refusal
};

void PrintTo(const SiteRootCase& site, std::ostream* out) {
    *out << '"' << site.address << '"';
}

class SiteRootTest : public ::testing::TestWithParam<SiteRootCase> {};

TEST_P(SiteRootTest, Normalises) {
    const SiteRootCase& expected = GetParam();
    const SiteRootResult result = siteRootFrom(expected.address);
    EXPECT_EQ(result.root, expected.root);
    if (expected.root.empty()) {
        EXPECT_NE(result.error.find(expected.error), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("http://host[:port]"), std::string::npos) << result.error;
    } else {
        EXPECT_EQ(result.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SiteRootTest,
    ::testing::Values(SiteRootCase{"http://example.com", "http://example.com", ""},
                      // The root takes no trailing slash: pages are appended as "/face/...".
                      SiteRootCase{"http://example.com/", "http://example.com", ""},
                      SiteRootCase{"https://example.com:8443/", "https://example.com:8443", ""},
                      SiteRootCase{"HTTP://Example.COM:8377", "http://example.com:8377", ""},
                      SiteRootCase{"http://127.0.0.1:8377", "http://127.0.0.1:8377", ""},
                      SiteRootCase{"http://[::1]:8080/", "http://[::1]:8080", ""},
                      SiteRootCase{"http://bücher.example/", "http://xn--bcher-kva.example", ""},
                      SiteRootCase{"ftp://example.com", "", "only http and https"},
                      SiteRootCase{"file:///etc/passwd", "", "only http and https"},
                      SiteRootCase{"example.com", "", "not a whole address"},
                      SiteRootCase{"", "", "not a whole address"},
                      SiteRootCase{"http://", "", "no host"},
                      SiteRootCase{"http:///face", "", "no host"},
                      SiteRootCase{"http://example.com/face/", "", "has a path"},
                      SiteRootCase{"http://example.com//", "", "has a path"},
                      SiteRootCase{"http://example.com/?page=1", "", "query or a fragment"},
                      SiteRootCase{"http://example.com#top", "", "query or a fragment"},
                      SiteRootCase{"http://user:secret@example.com", "", "user name or password"},
                      SiteRootCase{"http://example.com:99999", "", "not a whole address"},
                      SiteRootCase{"http://exa mple.com", "", "not a whole address"}));

struct LaunchCase {
    std::string name;
    QStringList arguments;  // after the program name
    std::optional<QString> settingsSite;
    Launch::Action action;
    std::string siteRoot;
    bool demo;
    std::string error;  // a part of the refusal
};

void PrintTo(const LaunchCase& launch, std::ostream* out) {
    *out << launch.name;
}

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

constexpr auto kBuiltIn = "http://127.0.0.1:8377";

TEST_P(LaunchTest, Decides) {
    const LaunchCase& expected = GetParam();
    std::optional<SettingsSite> settings;
    if (expected.settingsSite) {
        settings = SettingsSite{*expected.settingsSite, QStringLiteral("/home/u/moxilo.conf")};
    }
    CommandLine commandLine;
    const Launch launch =
        commandLine.decide(QStringList{QStringLiteral("moxilo")} + expected.arguments, settings,
                           kBuiltIn, QStringLiteral("/home/u"));
    EXPECT_EQ(launch.action, expected.action);
    EXPECT_EQ(launch.siteRoot, expected.siteRoot);
    EXPECT_EQ(launch.demo, expected.demo);
    if (expected.error.empty()) {
        EXPECT_EQ(launch.error, "");
    } else {
        EXPECT_NE(launch.error.find(expected.error), std::string::npos) << launch.error;
    }
}

using Action = Launch::Action;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchTest,
    ::testing::Values(
        LaunchCase{"built_in_without_either", {}, std::nullopt, Action::Run, kBuiltIn, false, ""},
        LaunchCase{"settings_over_built_in",
                   {},
                   "http://a.example/",
                   Action::Run,
                   "http://a.example",
                   false,
                   ""},
        LaunchCase{"command_line_over_settings",
                   {"--site", "https://b.example:444/"},
                   "http://a.example",
                   Action::Run,
                   "https://b.example:444",
                   false,
                   ""},
        LaunchCase{"equals_form",
                   {"--site=http://b.example"},
                   std::nullopt,
                   Action::Run,
                   "http://b.example",
                   false,
                   ""},
        // A bad address is refused, never passed over for the next source.
        LaunchCase{"bad_command_line_site_not_passed_over",
                   {"--site", "b.example"},
                   "http://a.example",
                   Action::Refuse,
                   "",
                   false,
                   "--site: \"b.example\" is not a site root"},
        LaunchCase{"bad_settings_site_names_the_file",
                   {},
                   "gopher://a.example",
                   Action::Refuse,
                   "",
                   false,
                   "site in /home/u/moxilo.conf: \"gopher://a.example\""},
        LaunchCase{"command_line_over_bad_settings",
                   {"--site", "http://b.example"},
                   "gopher://a.example",
                   Action::Run,
                   "http://b.example",
                   false,
                   ""},
        LaunchCase{
            "demo_ignores_settings", {"--demo"}, "gopher://a.example", Action::Run, "", true, ""},
        LaunchCase{"demo_and_site_conflict",
                   {"--demo", "--site", "http://b.example"},
                   std::nullopt,
                   Action::Refuse,
                   "",
                   false,
                   "--demo and --site cannot be used together"},
        LaunchCase{"site_without_value",
                   {"--site"},
                   std::nullopt,
                   Action::Refuse,
                   "",
                   false,
                   "Missing value after '--site'"},
        LaunchCase{"unknown_option",
                   {"--sites", "x"},
                   std::nullopt,
                   Action::Refuse,
                   "",
                   false,
                   "Unknown option 'sites'"},
        LaunchCase{"stray_argument",
                   {"http://b.example"},
                   std::nullopt,
                   Action::Refuse,
                   "",
                   false,
                   "unexpected argument \"http://b.example\""},
        LaunchCase{"help_wins",
                   {"--site", "bad", "--help"},
                   std::nullopt,
                   Action::ShowHelp,
                   "",
                   false,
                   ""},
        LaunchCase{"short_help", {"-h"}, std::nullopt, Action::ShowHelp, "", false, ""},
        LaunchCase{
            "version", {"--version"}, "gopher://a.example", Action::ShowVersion, "", false, ""},
        LaunchCase{"short_version", {"-v"}, std::nullopt, Action::ShowVersion, "", false, ""}),
    [](const ::testing::TestParamInfo<LaunchCase>& param) { return param.param.name; });

struct PictureArgumentCase {
    std::string name;
    QStringList arguments;  // after the program name
    QString picture;        // the absolute path opened at start; empty: none
    int leftOut;
    std::string error;  // a part of the refusal; empty: the program runs
};

void PrintTo(const PictureArgumentCase& picture, std::ostream* out) {
    *out << picture.name;
}

class PictureArgumentTest : public ::testing::TestWithParam<PictureArgumentCase> {};

TEST_P(PictureArgumentTest, NamesThePictureOpenedAtStart) {
    const PictureArgumentCase& expected = GetParam();
    CommandLine commandLine;
    const Launch launch =
        commandLine.decide(QStringList{QStringLiteral("moxilo")} + expected.arguments, std::nullopt,
                           kBuiltIn, QStringLiteral("/home/u/faces"));
    if (!expected.error.empty()) {
        EXPECT_EQ(launch.action, Action::Refuse);
        EXPECT_NE(launch.error.find(expected.error), std::string::npos) << launch.error;
        return;
    }
    EXPECT_EQ(launch.action, Action::Run) << launch.error;
    EXPECT_EQ(launch.picture, expected.picture);
    EXPECT_EQ(launch.picturesLeftOut, expected.leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, PictureArgumentTest,
    ::testing::Values(
        PictureArgumentCase{"none", {}, "", 0, ""},
        PictureArgumentCase{
            "relative_from_current_folder", {"a.png"}, "/home/u/faces/a.png", 0, ""},
        PictureArgumentCase{"parent_folder_cleaned", {"../b.gif"}, "/home/u/b.gif", 0, ""},
        PictureArgumentCase{"absolute_kept", {"/tmp/c d.jpg"}, "/tmp/c d.jpg", 0, ""},
        PictureArgumentCase{"file_address", {"file:///tmp/%E5%9B%A7.webp"}, "/tmp/囧.webp", 0, ""},
        PictureArgumentCase{
            "the_first_of_several", {"a.png", "b.png", "c.png"}, "/home/u/faces/a.png", 2, ""},
        PictureArgumentCase{
            "with_a_site", {"--site", "http://b.example", "a.png"}, "/home/u/faces/a.png", 0, ""},
        PictureArgumentCase{
            "dash_name_after_double_dash", {"--", "-x.png"}, "/home/u/faces/-x.png", 0, ""},
        PictureArgumentCase{"web_address_is_no_file",
                            {"https://b.example/a.png"},
                            "",
                            0,
                            "unexpected argument \"https://b.example/a.png\""},
        PictureArgumentCase{"empty_name", {""}, "", 0, "unexpected argument \"\""}),
    [](const ::testing::TestParamInfo<PictureArgumentCase>& param) { return param.param.name; });

}  // namespace
}  // namespace moxilo::app
