// `moxilo --demo`: the bundled demo site is started, found and ended.

#include "start/demo_site_launch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "running_site.h"

namespace moxilo::app {
namespace {

struct AnnouncementCase {
    std::string line;
    std::optional<std::string> root;
};

void PrintTo(const AnnouncementCase& announcement, std::ostream* out) {
    *out << '"' << announcement.line << '"';
}

class AnnouncementTest : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(AnnouncementTest, ReadsTheLoopbackRoot) {
    EXPECT_EQ(demoSiteRootAnnounced(GetParam().line), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AnnouncementTest,
    ::testing::Values(
        AnnouncementCase{
            "moxilo-demo-site: serving http://127.0.0.1:8377 (listing pages: utf-8-declared)",
            "http://127.0.0.1:8377"},
        AnnouncementCase{"moxilo-demo-site: serving http://127.0.0.1:41234",
                         "http://127.0.0.1:41234"},
        AnnouncementCase{"", std::nullopt},
        AnnouncementCase{"moxilo-demo-site: port 8377 is already in use", std::nullopt},
        AnnouncementCase{"moxilo-demo-site: serving http://example.com:80 (x)", std::nullopt},
        AnnouncementCase{"moxilo-demo-site: serving http://127.0.0.1: (x)", std::nullopt},
        AnnouncementCase{"moxilo-demo-site: serving http://127.0.0.1:80@example.com (x)",
                         std::nullopt},
        AnnouncementCase{"moxilo-demo-site: serving http://127.0.0.1:8377/face (x)",
                         std::nullopt}));

TEST(BundledDemoSiteTest, ServesOnTheAnnouncedPortUntilStopped) {
    BundledDemoSite site;
    const SiteRootResult started =
        site.start(QStringLiteral(MOXILO_DEMO_SITE_PROGRAM), std::chrono::seconds(10));
    ASSERT_EQ(started.error, "");
    EXPECT_TRUE(demo_site::answersListing(started.root)) << started.root;
    site.stop();
    EXPECT_FALSE(demo_site::answersListing(started.root)) << started.root;
}

TEST(BundledDemoSiteTest, MissingProgramIsReported) {
    const QTemporaryDir empty;
    BundledDemoSite site;
    const SiteRootResult started =
        site.start(empty.filePath(QStringLiteral("moxilo-demo-site")), std::chrono::seconds(5));
    EXPECT_EQ(started.root, "");
    EXPECT_NE(started.error.find("cannot start the demo site"), std::string::npos) << started.error;
}

TEST(BundledDemoSiteTest, ProgramThatNeverServesIsGivenUpWithinTheBound) {
    BundledDemoSite site;
    // Reads its standard input and prints nothing: the announcement never comes.
    const auto begun = std::chrono::steady_clock::now();
    const SiteRootResult started = site.start(QStringLiteral("/bin/cat"), std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
    EXPECT_NE(started.error.find("did not start serving"), std::string::npos) << started.error;
}

}  // namespace
}  // namespace moxilo::app
