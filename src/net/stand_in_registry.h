#pragma once
// The entries of the stand-ins that tests make live, kept for the whole process and
// shared by every thread.

#include <mutex>
#include <set>
#include <utility>

namespace moxilo::net {

template <typename Entry>
class StandInRegistry {
public:
    void add(Entry entry) {
        const std::lock_guard lock(mutex_);
        entries_.insert(std::move(entry));
    }

    // Removes one of the entries equal to `entry`, which must be there.
    void remove(const Entry& entry) {
        const std::lock_guard lock(mutex_);
        entries_.erase(entries_.find(entry));
    }

    // What `read` returns from the entries, which it sees while no entry comes or goes.
    template <typename Read>
    auto read(Read read) const {
        const std::lock_guard lock(mutex_);
        return read(entries_);
    }

private:
    mutable std::mutex mutex_;
    std::multiset<Entry> entries_;
};

}  // namespace moxilo::net
