#pragma once

#include <chrono>

namespace kova {

// Milliseconds on the system-wide monotonic clock: the pinger process and the load generator
// stamp their records on the same time line.
inline double soakNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kova
