#include "moxilo/net/address_reach.h"

#include <arpa/inet.h>

#include <array>
#include <mutex>
#include <set>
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

constexpr std::array kIpv4Ranges = {
    Ipv4Range{{0, 0, 0, 0}, 8, AddressReach::loopback},  // "this host": reaches the machine
    Ipv4Range{{127, 0, 0, 0}, 8, AddressReach::loopback},
    Ipv4Range{{10, 0, 0, 0}, 8, AddressReach::localNetwork},
    Ipv4Range{{100, 64, 0, 0}, 10, AddressReach::localNetwork},  // shared (carrier NAT)
    Ipv4Range{{169, 254, 0, 0}, 16, AddressReach::localNetwork},
    Ipv4Range{{172, 16, 0, 0}, 12, AddressReach::localNetwork},
    Ipv4Range{{192, 168, 0, 0}, 16, AddressReach::localNetwork},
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

Ipv4 ipv4At(const Ipv6& address, std::size_t offset) {
    return {address[offset], address[offset + 1], address[offset + 2], address[offset + 3]};
}

AddressReach reachOfIpv6(const Ipv6& address) {
    constexpr Ipv6 kMapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    constexpr Ipv6 kCompatible = {};  // ::/96, which also holds :: and ::1
    constexpr Ipv6 kNat64 = {0x00, 0x64, 0xFF, 0x9B};
    constexpr Ipv6 kSixToFour = {0x20, 0x02};
    constexpr Ipv6 kUniqueLocal = {0xFC};
    constexpr Ipv6 kLinkLocal = {0xFE, 0x80};
    constexpr Ipv6 kSiteLocal = {0xFE, 0xC0};
    if (inPrefix(address, kMapped, 96) || inPrefix(address, kCompatible, 96) ||
        inPrefix(address, kNat64, 96)) {
        return reachOfIpv4(ipv4At(address, 12));
    }
    if (inPrefix(address, kSixToFour, 16)) {
        return reachOfIpv4(ipv4At(address, 2));
    }
    if (inPrefix(address, kUniqueLocal, 7) || inPrefix(address, kLinkLocal, 10) ||
        inPrefix(address, kSiteLocal, 10)) {
        return AddressReach::localNetwork;
    }
    return AddressReach::internet;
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

struct StandInPorts {
    std::mutex mutex;
    std::multiset<long> ports;
};

StandInPorts& standInPorts() {
    static StandInPorts ports;
    return ports;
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

AddressReach reachOfConnection(std::string_view address, long port) {
    const AddressReach reach = reachOfAddress(address).value_or(AddressReach::internet);
    if (reach == AddressReach::loopback) {
        StandInPorts& standIns = standInPorts();
        const std::lock_guard lock(standIns.mutex);
        if (standIns.ports.contains(port)) {
            return AddressReach::internet;
        }
    }
    return reach;
}

InternetStandIn::InternetStandIn(std::uint16_t loopbackPort) : port_(loopbackPort) {
    StandInPorts& standIns = standInPorts();
    const std::lock_guard lock(standIns.mutex);
    standIns.ports.insert(port_);
}

InternetStandIn::~InternetStandIn() {
    StandInPorts& standIns = standInPorts();
    const std::lock_guard lock(standIns.mutex);
    standIns.ports.erase(standIns.ports.find(port_));
}

}  // namespace moxilo::net
