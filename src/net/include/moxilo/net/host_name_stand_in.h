#pragma once
// Site names for loopback test servers: while a stand-in lives, every transfer resolves
// its name at its port to 127.0.0.1, so that tests can show what the program does with
// names (with an InternetStandIn, one name can lead to the internet at one port and to
// this machine at another) without touching the system's resolver.

#include <cstdint>
#include <string>
#include <string_view>

#include "moxilo/net/curl_header_list.h"

namespace moxilo::net {

class HostNameStandIn {
public:
    HostNameStandIn(std::string_view name, std::uint16_t loopbackPort);
    ~HostNameStandIn();
    HostNameStandIn(const HostNameStandIn&) = delete;
    HostNameStandIn& operator=(const HostNameStandIn&) = delete;

private:
    std::string entry_;  // as libcurl's resolve list takes it: "name:port:127.0.0.1"
};

// The resolve entries of the stand-ins that live now, for CURLOPT_RESOLVE; null when
// none lives (or memory runs out).
CurlList hostNameStandInList();

}  // namespace moxilo::net
