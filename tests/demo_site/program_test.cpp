// The moxilo-demo-site program itself, run as `./moxilo demo` runs it.

#include "running_site.h"
#include "site_program.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace moxilo::demo_site {
namespace {

// The occupant is a site served in this process that holds the port first, so the program's own
// bind to that port fails. The program must then end with status 1 and a message that names the
// port, says it is in use, and points to the --port N option.
TEST(ProgramTest, TakenPortIsReportedClearlyWithStatusOne) {
    const RunningSite occupant;
    DemoSiteProgram program({"--port", QString::number(occupant.port())});
    EXPECT_EQ(program.exitCode(), 1);
    const QString errors = program.errors();
    EXPECT_TRUE(errors.contains("port " + QString::number(occupant.port())))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("already in use")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("--port N")) << errors.toStdString();
}

TEST(ProgramTest, ServesOnTheFreePortItAnnounces) {
    // With port 0 the system picks a free port, so the test can only learn it from the first line
    // the program prints. It then fetches a listing page there and checks the charset that
    // --charset gbk asked for.
    DemoSiteProgram program({"--port", "0", "--charset", "gbk"});
    const QString line = program.firstLine();
    const auto match =
        QRegularExpression(R"(serving http://127\.0\.0\.1:(\d+) \(listing pages: gbk\))")
            .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    httplib::Client client(kLoopbackAddress, match.captured(1).toInt());
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    const auto response = client.Get("/face/ListWithImage.aspx?pn=1");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=gbk");
}

TEST(ProgramTest, HelpPrintsUsage) {
    DemoSiteProgram program({"--help"});
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.output().contains("--charset utf-8-declared|utf-8|gbk"));
}

TEST(ProgramTest, WrongCommandLineIsRefusedWithUsage) {
    // "http" is not a number, so the command line is refused with status 2, apart from the 1 of a
    // taken port, and the usage follows the message.
    DemoSiteProgram program({"--port", "http"});
    EXPECT_EQ(program.exitCode(), 2);
    const QString errors = program.errors();
    EXPECT_TRUE(errors.contains("--port takes a number")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("usage:")) << errors.toStdString();
}

}  // namespace
}  // namespace moxilo::demo_site
