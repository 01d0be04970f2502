#include "moxilo/net/host_name_stand_in.h"

#include "stand_in_registry.h"

namespace moxilo::net {
namespace {

StandInRegistry<std::string>& standInEntries() {
    static StandInRegistry<std::string> entries;
    return entries;
}

}  // namespace

HostNameStandIn::HostNameStandIn(std::string_view name, std::uint16_t loopbackPort)
    : entry_(std::string(name) + ":" + std::to_string(loopbackPort) + ":127.0.0.1") {
    standInEntries().add(entry_);
}

HostNameStandIn::~HostNameStandIn() {
    standInEntries().remove(entry_);
}

CurlList hostNameStandInList() {
    return standInEntries().read([](const auto& entries) {
        CurlList list;
        for (const std::string& entry : entries) {
            if (!appendToCurlList(list, entry.c_str())) {
                // One failed append drops the whole list, so no partial list is handed out.
                return CurlList();
            }
        }
        return list;
    });
}

}  // namespace moxilo::net
