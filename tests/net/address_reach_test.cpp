// Where an address leads, and which redirects that allows.

#include "moxilo/net/address_reach.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moxilo::net {
namespace {

using enum AddressReach;

// An address text and the reach expected for it; nullopt where reachOfAddress does not take the
// text as an address.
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
        ReachCase{"100.63.255.255", internet},
        // IPv4 special-purpose ranges, each with its first and last address.
        ReachCase{"192.0.0.0", localNetwork}, ReachCase{"192.0.0.255", localNetwork},
        ReachCase{"192.0.1.0", internet}, ReachCase{"192.0.2.0", localNetwork},
        ReachCase{"192.0.2.255", localNetwork}, ReachCase{"192.0.3.0", internet},
        ReachCase{"192.31.196.1", localNetwork}, ReachCase{"192.52.193.1", localNetwork},
        ReachCase{"192.88.99.1", localNetwork}, ReachCase{"192.175.48.1", localNetwork},
        ReachCase{"198.17.255.255", internet}, ReachCase{"198.18.0.0", localNetwork},
        ReachCase{"198.19.255.255", localNetwork}, ReachCase{"198.20.0.0", internet},
        ReachCase{"198.51.100.0", localNetwork}, ReachCase{"198.51.100.255", localNetwork},
        ReachCase{"198.51.101.0", internet}, ReachCase{"203.0.113.0", localNetwork},
        ReachCase{"203.0.113.255", localNetwork}, ReachCase{"203.0.114.0", internet},
        ReachCase{"223.255.255.255", internet}, ReachCase{"224.0.0.1", localNetwork},
        ReachCase{"239.255.255.250", localNetwork}, ReachCase{"240.0.0.1", localNetwork},
        ReachCase{"255.255.255.255", localNetwork}, ReachCase{"8.8.8.8", internet},
        ReachCase{"11.0.0.1", internet}, ReachCase{"126.255.255.255", internet},
        ReachCase{"::1", loopback}, ReachCase{"[::1]", loopback}, ReachCase{"::", loopback},
        ReachCase{"fe80::1", localNetwork}, ReachCase{"fe80::1%eth0", localNetwork},
        ReachCase{"febf::1", localNetwork}, ReachCase{"fec0::1", localNetwork},
        ReachCase{"fc00::1", localNetwork}, ReachCase{"fd12:3456::1", localNetwork},
        ReachCase{"2606:4700::1111", internet}, ReachCase{"2a00:1450::1", internet},
        ReachCase{"3fff:ffff:ffff::1", internet}, ReachCase{"2001:200::1", internet},
        // IPv6 special-purpose ranges, and all outside global unicast (2000::/3).
        ReachCase{"2001::1", localNetwork}, ReachCase{"2001:1ff:ffff::1", localNetwork},
        ReachCase{"2001:db8::1", localNetwork}, ReachCase{"2001:db8:ffff::1", localNetwork},
        ReachCase{"2001:db9::1", internet}, ReachCase{"2620:4f:8000::1", localNetwork},
        ReachCase{"2620:4f:8001::1", internet}, ReachCase{"3fff::1", localNetwork},
        ReachCase{"3fff:fff:ffff::1", localNetwork}, ReachCase{"3fff:1000::1", internet},
        ReachCase{"100::1", localNetwork}, ReachCase{"5f00::1", localNetwork},
        ReachCase{"64:ff9b:1::8.8.8.8", localNetwork}, ReachCase{"::ffff:0:8.8.8.8", localNetwork},
        ReachCase{"ff02::1", localNetwork}, ReachCase{"ff0e::1", localNetwork},
        ReachCase{"fe00::1", localNetwork}, ReachCase{"4000::1", localNetwork},
        ReachCase{"1fff:ffff::1", localNetwork},
        // IPv6 addresses that carry an IPv4 address reach where it does.
        ReachCase{"::ffff:127.0.0.1", loopback}, ReachCase{"::ffff:7f00:1", loopback},
        ReachCase{"::ffff:192.168.0.1", localNetwork}, ReachCase{"::ffff:8.8.8.8", internet},
        ReachCase{"::ffff:198.18.0.1", localNetwork}, ReachCase{"::127.0.0.1", loopback},
        ReachCase{"64:ff9b::10.0.0.1", localNetwork}, ReachCase{"64:ff9b::8.8.8.8", internet},
        ReachCase{"64:ff9b::192.0.2.1", localNetwork}, ReachCase{"2002:c0a8:101::1", localNetwork},
        ReachCase{"2002:c000:201::1", localNetwork}, ReachCase{"2002:808:808::1", internet},
        ReachCase{"localhost", std::nullopt}, ReachCase{"example.com", std::nullopt},
        ReachCase{"", std::nullopt}, ReachCase{"127.1", std::nullopt},
        ReachCase{"2130706433", std::nullopt}, ReachCase{"[::1", std::nullopt}),
    [](const auto& test) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'.
        std::string name;
        for (const char c : std::string(test.param.address)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        // The index keeps names unique where the characters alone might not. For example, the
        // first case becomes At0_127_0_0_1.
        return "At" + std::to_string(test.index) + "_" + name;
    });

struct HostCase {
    const char* host;
    AddressReach reach;
};

// Names other than localhost count as internet, whatever they resolve to. localhost and any name
// under it count as loopback, in any case and with a trailing dot, while "localhost.com" does not.
// Address literals are judged as addresses, and the empty name counts as internet.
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

struct ConnectionCase {
    const char* address;
    long port;
    AddressReach reach;
};

TEST(ConnectionReach, ARoutingMakesOnlyItsLoopbackPortsCountAsInternet) {
    // Only port 4321 is listed, and only on loopback addresses does it turn the connection into
    // internet.
    const Routing routing{.internetPorts = {4321}};
    const ConnectionCase cases[] = {
        {"127.0.0.1", 4321, internet},
        {"::1", 4321, internet},
        {"127.0.0.1", 4322, loopback},
        {"10.0.0.1", 4321, localNetwork},  // loopback only
    };
    for (const ConnectionCase& c : cases) {
        EXPECT_EQ(reachOfConnection(c.address, c.port, routing), c.reach) << c.address << c.port;
        // An empty Routing changes nothing: every case then gives the address's own reach.
        EXPECT_EQ(reachOfConnection(c.address, c.port, {}), reachOfAddress(c.address))
            << "no routing: " << c.address;
    }
}

// One connection of a transfer: the host its URL names and where the address leads.
struct Connection {
    // false for the transfer's first request, true for a connection reached by a redirect.
    bool redirected;
    const char* host;
    AddressReach reach;
    // Whether the rule should let this connection through.
    bool admitted;
};

struct TransferCase {
    const char* name;
    std::vector<Connection> connections;
};

class TransferReachRuleTest : public testing::TestWithParam<TransferCase> {};

// Connections are judged in order on one rule, so what earlier ones taught it (the origin's reach,
// the names seen) decides the later ones.
TEST_P(TransferReachRuleTest, AdmitsEachConnectionInTurn) {
    TransferReachRule rule;
    rule.startTransfer();
    for (const Connection& c : GetParam().connections) {
        EXPECT_EQ(rule.admits(c.redirected, c.host, c.reach), c.admitted) << c.host;
    }
}

// A transfer from the internet may not be redirected inward, by address or by name, but may go to
// other internet hosts. A loopback origin may go anywhere. A name is matched regardless of letter
// case and a trailing dot, so "SITE.example." counts as "site.example". A bracketed address
// reported as internet and then as loopback is still admitted, because only names are tracked for
// rebinding.
INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferReachRuleTest,
    testing::Values(TransferCase{"InternetSiteToItsOwnNetwork",
                                 {{false, "site.example", internet, true},
                                  {true, "10.0.0.1", localNetwork, false},
                                  {true, "router.example", localNetwork, false},
                                  {true, "other.example", internet, true}}},
                    TransferCase{"LoopbackSiteAnywhere",
                                 {{false, "localhost", loopback, true},
                                  {true, "127.0.0.1", loopback, true},
                                  {true, "site.example", internet, true},
                                  {true, "192.168.1.1", localNetwork, true}}},
                    // A name that led to the internet and now leads inside has been rebound, even
                    // where the origin would allow the place; other names and addresses are judged
                    // by the origin alone.
                    TransferCase{"NameReboundFromTheInternet",
                                 {{false, "127.0.0.1", loopback, true},
                                  {true, "site.example", internet, true},
                                  {true, "site.example", loopback, false},
                                  {true, "SITE.example.", localNetwork, false},
                                  {true, "other.example", loopback, true},
                                  {true, "site.example", internet, true}}},
                    TransferCase{"NameReboundWithinTheFirstRequest",
                                 {{false, "site.example", internet, true},
                                  {false, "site.example", loopback, false}}},
                    TransferCase{"NameFromInsideOutIsNoRebinding",
                                 {{false, "intranet.example", localNetwork, true},
                                  {true, "intranet.example", internet, true}}},
                    TransferCase{"AddressesAreNeverRebound",
                                 {{false, "127.0.0.1", loopback, true},
                                  {true, "[::1]", internet, true},
                                  {true, "[::1]", loopback, true}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TransferReachRule, ForgetsTheTransferBefore) {
    TransferReachRule rule;
    rule.startTransfer();
    // The first connection of this transfer makes the internet its origin and site.example a name
    // seen leading to the internet.
    ASSERT_TRUE(rule.admits(false, "site.example", internet));
    rule.startTransfer();
    // After the restart this is the first connection again, so its loopback reach becomes the new
    // origin and the earlier name is not held against it.
    EXPECT_TRUE(rule.admits(false, "site.example", loopback)) << "no name is remembered";
    EXPECT_TRUE(rule.admits(true, "10.0.0.1", localNetwork)) << "the origin is this machine";
}

}  // namespace
}  // namespace moxilo::net
