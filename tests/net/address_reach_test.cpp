// Where an address leads, and which redirects that allows.

#include "moxilo/net/address_reach.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace moxilo::net {
namespace {

using enum AddressReach;

struct ReachCase {
    const char* address;
    std::optional<AddressReach> reach;
};

class AddressReachTest : public testing::TestWithParam<ReachCase> {};

TEST_P(AddressReachTest, ClassifiesTheAddress) {
    EXPECT_EQ(reachOfAddress(GetParam().address), GetParam().reach) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    AddressReach, AddressReachTest,
    testing::Values(
        ReachCase{"127.0.0.1", loopback}, ReachCase{"127.255.255.254", loopback},
        ReachCase{"0.0.0.0", loopback}, ReachCase{"0.1.2.3", loopback},
        ReachCase{"10.0.0.1", localNetwork}, ReachCase{"10.255.255.255", localNetwork},
        ReachCase{"172.16.0.1", localNetwork}, ReachCase{"172.31.255.255", localNetwork},
        ReachCase{"172.15.255.255", internet}, ReachCase{"172.32.0.0", internet},
        ReachCase{"192.168.1.1", localNetwork}, ReachCase{"192.169.0.1", internet},
        ReachCase{"169.254.169.254", localNetwork}, ReachCase{"100.64.0.1", localNetwork},
        ReachCase{"100.127.255.255", localNetwork}, ReachCase{"100.128.0.0", internet},
        ReachCase{"8.8.8.8", internet}, ReachCase{"203.0.113.9", internet},
        ReachCase{"11.0.0.1", internet}, ReachCase{"126.255.255.255", internet},
        ReachCase{"::1", loopback}, ReachCase{"[::1]", loopback}, ReachCase{"::", loopback},
        ReachCase{"fe80::1", localNetwork}, ReachCase{"fe80::1%eth0", localNetwork},
        ReachCase{"febf::1", localNetwork}, ReachCase{"fec0::1", localNetwork},
        ReachCase{"fc00::1", localNetwork}, ReachCase{"fd12:3456::1", localNetwork},
        ReachCase{"fe00::1", internet}, ReachCase{"2001:db8::1", internet},
        ReachCase{"2606:4700::1111", internet}, ReachCase{"::ffff:127.0.0.1", loopback},
        ReachCase{"::ffff:7f00:1", loopback}, ReachCase{"::ffff:192.168.0.1", localNetwork},
        ReachCase{"::ffff:8.8.8.8", internet}, ReachCase{"::127.0.0.1", loopback},
        ReachCase{"64:ff9b::10.0.0.1", localNetwork}, ReachCase{"64:ff9b::8.8.8.8", internet},
        ReachCase{"2002:c0a8:101::1", localNetwork}, ReachCase{"2002:808:808::1", internet},
        ReachCase{"localhost", std::nullopt}, ReachCase{"example.com", std::nullopt},
        ReachCase{"", std::nullopt}, ReachCase{"127.1", std::nullopt},
        ReachCase{"2130706433", std::nullopt}, ReachCase{"[::1", std::nullopt}),
    [](const auto& test) {
        std::string name;
        for (const char c : std::string(test.param.address)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return "At" + std::to_string(test.index) + "_" + name;
    });

struct HostCase {
    const char* host;
    AddressReach reach;
};

TEST(HostNameReach, NamesTellOnlyLocalhost) {
    const HostCase cases[] = {
        {"localhost", loopback},    {"LocalHost", loopback},
        {"localhost.", loopback},   {"a.localhost", loopback},
        {"10.1.2.3", localNetwork}, {"[fd00::1]", localNetwork},
        {"notlocalhost", internet}, {"localhost.com", internet},
        {"example.com", internet},  {"", internet},
    };
    for (const HostCase& c : cases) {
        EXPECT_EQ(reachOfHostName(c.host), c.reach) << c.host;
    }
}

TEST(InternetStandIn, MakesItsLoopbackPortCountAsInternetWhileItLives) {
    EXPECT_EQ(reachOfConnection("127.0.0.1", 4321), loopback);
    {
        const InternetStandIn standIn(4321);
        EXPECT_EQ(reachOfConnection("127.0.0.1", 4321), internet);
        EXPECT_EQ(reachOfConnection("127.0.0.1", 4322), loopback);
        EXPECT_EQ(reachOfConnection("10.0.0.1", 4321), localNetwork) << "loopback only";
    }
    EXPECT_EQ(reachOfConnection("127.0.0.1", 4321), loopback);
}

}  // namespace
}  // namespace moxilo::net
