#include <gtest/gtest.h>

#include <fstream>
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

// The process starts without libcurl and its libraries; the first handle opens it.
TEST(CurlOnDemand, LibcurlOpensWithTheFirstHandle) {
    ASSERT_FALSE(libcurlMapped());
    const std::optional<CurlEasy> easy = CurlEasy::create();
    ASSERT_TRUE(easy.has_value());
    EXPECT_TRUE(curlReady());
    EXPECT_TRUE(libcurlMapped());
}

}  // namespace
}  // namespace moxilo::net
