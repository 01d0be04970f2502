#pragma once
// Where the connections of one exchange lead when that is not what the system's resolver
// and the addresses say: site names that resolve to this machine, and servers on this
// machine that stand in for servers on the internet. The program gives none; a test gives
// one to the exchanges it makes, so that it can show what the program does with named and
// internet sites using loopback servers only. What one exchange is given reaches no other.

#include <cstdint>
#include <string>
#include <vector>

namespace moxilo::net {

struct Routing {
    // A site name that resolves to 127.0.0.1 when it is asked for at `port`.
    struct LoopbackName {
        std::string name;
        std::uint16_t port = 0;

        bool operator==(const LoopbackName&) const = default;
    };

    std::vector<LoopbackName> loopbackNames = {};
    // Loopback ports whose servers count as internet sites for the redirect rule.
    std::vector<std::uint16_t> internetPorts = {};

    bool operator==(const Routing&) const = default;
};

}  // namespace moxilo::net
