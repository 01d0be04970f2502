#include "moxilo/net/host_name_stand_in.h"

#include <mutex>
#include <set>

namespace moxilo::net {
namespace {

struct StandInEntries {
    std::mutex mutex;
    std::multiset<std::string> entries;
};

StandInEntries& standInEntries() {
    static StandInEntries entries;
    return entries;
}

}  // namespace

HostNameStandIn::HostNameStandIn(std::string_view name, std::uint16_t loopbackPort)
    : entry_(std::string(name) + ":" + std::to_string(loopbackPort) + ":127.0.0.1") {
    StandInEntries& standIns = standInEntries();
    const std::lock_guard lock(standIns.mutex);
    standIns.entries.insert(entry_);
}

HostNameStandIn::~HostNameStandIn() {
    StandInEntries& standIns = standInEntries();
    const std::lock_guard lock(standIns.mutex);
    standIns.entries.erase(standIns.entries.find(entry_));
}

CurlList hostNameStandInList() {
    StandInEntries& standIns = standInEntries();
    const std::lock_guard lock(standIns.mutex);
    CurlList list;
    for (const std::string& entry : standIns.entries) {
        if (!appendToCurlList(list, entry.c_str())) {
            return nullptr;
        }
    }
    return list;
}

}  // namespace moxilo::net
