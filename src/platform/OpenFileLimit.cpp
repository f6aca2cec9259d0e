#include "platform/OpenFileLimit.h"

namespace kova {

namespace {

// Written once by raiseOpenFileLimit() before any thread or child exists; read after fork.
rlimit startLimit{};
bool raised = false;

}  // namespace

rlim_t raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit higher = limit;
        higher.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &higher) == 0) {
            startLimit = limit;
            raised = true;
            return higher.rlim_cur;
        }
    }
    return limit.rlim_cur;
}

void restoreOpenFileLimitInChild() {
    if (raised) {
        ::setrlimit(RLIMIT_NOFILE, &startLimit);
    }
}

}  // namespace kova
