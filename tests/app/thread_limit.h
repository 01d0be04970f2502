#pragma once
// Threads cannot be made once the user's thread limit is zero. Root ignores
// that limit, so the tests of it run as nobody, in a process of their own (a
// death test), and exit with 0 or with 1 after saying what went wrong.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace moxilo::app::death_test {

inline int failure(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// Drops root for nobody; false when it cannot.
inline bool runAsNobody() {
    constexpr uid_t kNobody = 65534;
    return geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

// The thread limit, set to none or back to what it was.
class ThreadLimit {
public:
    ThreadLimit() { getrlimit(RLIMIT_NPROC, &usual_); }
    void none() const {
        const rlimit zero{.rlim_cur = 0, .rlim_max = usual_.rlim_max};
        setrlimit(RLIMIT_NPROC, &zero);
    }
    void usual() const { setrlimit(RLIMIT_NPROC, &usual_); }

private:
    rlimit usual_{};
};

}  // namespace moxilo::app::death_test
