#pragma once
// Where an address leads: to this machine, to the user's own network, or out to the
// internet. A page on the internet must not be able to send the program, by a
// redirect, to a service that only the user's machine or network can reach.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "moxilo/net/routing.h"

namespace moxilo::net {

enum class AddressReach {
    internet,
    loopback,      // this machine: 127.0.0.0/8, ::1, 0.0.0.0/8, ::
    localNetwork,  // every other address with a special purpose, and multicast
};

// The reach of a numeric IPv4 or IPv6 address ("10.0.0.1", "::1", "[fe80::1]");
// nothing when `address` is not one. An IPv6 address that carries an IPv4 address
// (mapped, compatible, NAT64 with the well-known prefix, 6to4) reaches where that IPv4
// address does; IPv6 outside global unicast (2000::/3) counts as the user's network.
std::optional<AddressReach> reachOfAddress(std::string_view address);

// The reach of the host a URL names, as far as the name tells: a numeric address as
// above, "localhost" and names under it as loopback, any other name as internet.
AddressReach reachOfHostName(std::string_view host);

// A redirect from `origin` to `target` may be followed unless it leads from the
// internet back to the user's machine or network.
bool redirectAllowed(AddressReach origin, AddressReach target);

// The rule for the connections of one transfer (a request and the redirects it follows),
// told of each before it opens. The first request's connection sets the origin; a
// redirect's must pass redirectAllowed. A site name that led to the internet earlier in
// the transfer and now leads to the user's machine or network is refused either way: its
// owner has rebound it to reach inside (DNS rebinding).
class TransferReachRule {
public:
    // Forgets the origin and the names of the transfer before.
    void startTransfer();
    // Whether a connection to `host` (a name or a numeric address, as the URL gives it),
    // leading to `reach`, may go ahead; `redirected` unless it is for the first request.
    bool admits(bool redirected, std::string_view host, AddressReach reach);

private:
    AddressReach origin_ = AddressReach::internet;
    std::set<std::string, std::less<>> namesOnTheInternet_;
};

// The reach of a connection to `address` (numeric) and `port`: reachOfAddress, except
// for a loopback port that `routing` names among its internet ports, which counts as
// internet.
AddressReach reachOfConnection(std::string_view address, long port, const Routing& routing);

}  // namespace moxilo::net
