#include "moxilo/net/address_reach.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

using Ipv4 = std::array<std::uint8_t, 4>;
using Ipv6 = std::array<std::uint8_t, 16>;

struct Ipv4Range {
    Ipv4 base;
    int prefixBits;
    AddressReach reach;
};

// The special-purpose ranges, multicast and the reserved block: none leads to a site on
// the internet, so all count as the user's network unless they reach the machine itself.
constexpr std::array kIpv4Ranges = {
    Ipv4Range{{0, 0, 0, 0}, 8, AddressReach::loopback},  // "this host": reaches the machine
    Ipv4Range{{127, 0, 0, 0}, 8, AddressReach::loopback},
    Ipv4Range{{10, 0, 0, 0}, 8, AddressReach::localNetwork},
    Ipv4Range{{100, 64, 0, 0}, 10, AddressReach::localNetwork},  // shared (carrier NAT)
    Ipv4Range{{169, 254, 0, 0}, 16, AddressReach::localNetwork},
    Ipv4Range{{172, 16, 0, 0}, 12, AddressReach::localNetwork},
    Ipv4Range{{192, 0, 0, 0}, 24, AddressReach::localNetwork},     // protocol assignments
    Ipv4Range{{192, 0, 2, 0}, 24, AddressReach::localNetwork},     // documentation
    Ipv4Range{{192, 31, 196, 0}, 24, AddressReach::localNetwork},  // AS112 DNS sink
    Ipv4Range{{192, 52, 193, 0}, 24, AddressReach::localNetwork},  // multicast tunnel relays
    Ipv4Range{{192, 88, 99, 0}, 24, AddressReach::localNetwork},   // 6to4 relays
    Ipv4Range{{192, 168, 0, 0}, 16, AddressReach::localNetwork},
    Ipv4Range{{192, 175, 48, 0}, 24, AddressReach::localNetwork},  // AS112 DNS sink
    Ipv4Range{{198, 18, 0, 0}, 15, AddressReach::localNetwork},    // benchmarking
    Ipv4Range{{198, 51, 100, 0}, 24, AddressReach::localNetwork},  // documentation
    Ipv4Range{{203, 0, 113, 0}, 24, AddressReach::localNetwork},   // documentation
    Ipv4Range{{224, 0, 0, 0}, 4, AddressReach::localNetwork},      // multicast
    Ipv4Range{{240, 0, 0, 0}, 4, AddressReach::localNetwork},      // reserved, and the broadcast
};

template <std::size_t N>
bool inPrefix(const std::array<std::uint8_t, N>& address, const std::array<std::uint8_t, N>& base,
              int prefixBits) {
    for (std::size_t i = 0; prefixBits > 0; ++i, prefixBits -= 8) {
        const int bits = prefixBits < 8 ? prefixBits : 8;
        const auto mask = static_cast<std::uint8_t>(0xFF << (8 - bits));
        if ((address[i] & mask) != (base[i] & mask)) {
            return false;
        }
    }
    return true;
}

AddressReach reachOfIpv4(const Ipv4& address) {
    for (const Ipv4Range& range : kIpv4Ranges) {
        if (inPrefix(address, range.base, range.prefixBits)) {
            return range.reach;
        }
    }
    return AddressReach::internet;
}

struct Ipv6Range {
    Ipv6 base;
    int prefixBits;
};

// IPv6 addresses that carry an IPv4 address, and where in them it sits.
struct Ipv4Carrier {
    Ipv6Range range;
    std::size_t offset;
};

constexpr std::array kIpv4Carriers = {
    Ipv4Carrier{{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96}, 12},  // mapped
    Ipv4Carrier{{{}, 96}, 12},                        // compatible, which also holds :: and ::1
    Ipv4Carrier{{{0x00, 0x64, 0xFF, 0x9B}, 96}, 12},  // NAT64, well-known prefix
    Ipv4Carrier{{{0x20, 0x02}, 16}, 2},               // 6to4
};

// The internet routes global unicast (2000::/3) alone; the rest (unique-local,
// link-local, site-local, multicast, discard, local NAT64, SRv6, translated IPv4
// and all unassigned space) counts as the user's network.
constexpr Ipv6Range kGlobalUnicast{{0x20}, 3};

// The special-purpose ranges inside global unicast.
constexpr std::array kIpv6SpecialRanges = {
    Ipv6Range{{0x20, 0x01}, 23},                          // protocol assignments
    Ipv6Range{{0x20, 0x01, 0x0D, 0xB8}, 32},              // documentation
    Ipv6Range{{0x26, 0x20, 0x00, 0x4F, 0x80, 0x00}, 48},  // AS112 DNS sink
    Ipv6Range{{0x3F, 0xFF}, 20},                          // documentation
};

bool inRange(const Ipv6& address, const Ipv6Range& range) {
    return inPrefix(address, range.base, range.prefixBits);
}

AddressReach reachOfIpv6(const Ipv6& address) {
    for (const Ipv4Carrier& carrier : kIpv4Carriers) {
        if (inRange(address, carrier.range)) {
            const std::size_t at = carrier.offset;
            return reachOfIpv4({address[at], address[at + 1], address[at + 2], address[at + 3]});
        }
    }
    const bool special = std::ranges::any_of(
        kIpv6SpecialRanges, [&address](const Ipv6Range& range) { return inRange(address, range); });
    return special || !inRange(address, kGlobalUnicast) ? AddressReach::localNetwork
                                                        : AddressReach::internet;
}

bool isLocalHostName(std::string_view host) {
    constexpr std::string_view kLocalhost = "localhost";
    while (host.ends_with('.')) {
        host.remove_suffix(1);  // "localhost." is the same name
    }
    if (host.size() < kLocalhost.size()) {
        return false;
    }
    const std::size_t tail = host.size() - kLocalhost.size();
    return text::startsWithText(host.substr(tail), kLocalhost, text::LetterCase::ignored) &&
           (tail == 0 || host[tail - 1] == '.');
}

}  // namespace

std::optional<AddressReach> reachOfAddress(std::string_view address) {
    if (address.starts_with('[') && address.ends_with(']')) {
        address = address.substr(1, address.size() - 2);
    }
    const std::string text(address);
    Ipv4 v4{};
    if (::inet_pton(AF_INET, text.c_str(), v4.data()) == 1) {
        return reachOfIpv4(v4);
    }
    // A zone ("fe80::1%eth0") names an interface of a link-local address.
    const std::string withoutZone = text.substr(0, text.find('%'));
    Ipv6 v6{};
    if (::inet_pton(AF_INET6, withoutZone.c_str(), v6.data()) == 1) {
        return reachOfIpv6(v6);
    }
    return std::nullopt;
}

AddressReach reachOfHostName(std::string_view host) {
    if (const std::optional<AddressReach> numeric = reachOfAddress(host)) {
        return *numeric;
    }
    return isLocalHostName(host) ? AddressReach::loopback : AddressReach::internet;
}

bool redirectAllowed(AddressReach origin, AddressReach target) {
    return origin != AddressReach::internet || target == AddressReach::internet;
}

void TransferReachRule::startTransfer() {
    origin_ = AddressReach::internet;
    namesOnTheInternet_.clear();
}

bool TransferReachRule::admits(bool redirected, std::string_view host, AddressReach reach) {
    // A numeric host always leads where it says; only a name can be resolved anew.
    if (!host.empty() && !reachOfAddress(host)) {
        while (host.ends_with('.')) {
            host.remove_suffix(1);  // "site." is the same name as "site"
        }
        std::string name = text::asciiLowerCased(host);
        if (reach == AddressReach::internet) {
            namesOnTheInternet_.insert(std::move(name));
        } else if (namesOnTheInternet_.contains(name)) {
            return false;
        }
    }
    if (!redirected) {
        origin_ = reach;
        return true;
    }
    return redirectAllowed(origin_, reach);
}

AddressReach reachOfConnection(std::string_view address, long port, const Routing& routing) {
    const AddressReach reach = reachOfAddress(address).value_or(AddressReach::internet);
    const bool standsIn =
        reach == AddressReach::loopback &&
        std::ranges::find(routing.internetPorts, port) != routing.internetPorts.end();
    return standsIn ? AddressReach::internet : reach;
}

}  // namespace moxilo::net
