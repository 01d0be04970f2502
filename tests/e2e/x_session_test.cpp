// The private display every end-to-end and desktop test runs on.

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

#include "x_session.h"

namespace moxilo::e2e {
namespace {

using namespace std::chrono_literals;

// A server of a parallel test that ends just as this one starts on the display
// it leaves unlinks this one's socket file. Every client after that must still
// be answered, however many have come and gone.
TEST(XSessionTest, AnswersEveryClientAfterItsSocketFileIsGone) {
    const XSession session;
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(QFile::remove(QStringLiteral("/tmp/.X11-unix/X") + session.display().mid(1)));
    for (int client = 1; client <= 3; ++client) {
        EXPECT_FALSE(runCommand(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")},
                                session.environment(), 5s)
                         .isEmpty())
            << "client " << client << ": " << session.serverState();
    }
}

}  // namespace
}  // namespace moxilo::e2e
