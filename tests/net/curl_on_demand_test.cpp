#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "moxilo/net/curl_easy.h"

namespace moxilo::net {
namespace {

bool libcurlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libcurl.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The process starts without libcurl and its libraries; the first handle opens it. Run in a
// fresh process of its own (the threadsafe style starts this program anew for it), so that
// handles earlier tests of this process made do not count.
TEST(CurlOnDemand, LibcurlOpensWithTheFirstHandle) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (libcurlMapped()) {
                std::fputs("libcurl was mapped before any handle\n", stderr);
                std::_Exit(1);
            }
            const std::optional<CurlEasy> easy = CurlEasy::create();
            if (!easy || !curlReady() || !libcurlMapped()) {
                std::fputs("the first handle did not open libcurl\n", stderr);
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace moxilo::net
