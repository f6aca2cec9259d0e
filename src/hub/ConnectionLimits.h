#pragma once

#include <chrono>

namespace kova {

// How many connections that have not authenticated the listener keeps, and for how long. Without
// these, connections that never speak would be kept until the process runs out of descriptors,
// and no phone could connect any more. Authenticated phones count against none of them.
struct ConnectionLimits {
    // In all, and from one remote address. A new connection beyond either closes the oldest
    // unauthenticated one, of its own address first, one that has not said "hello" before one
    // that has.
    static constexpr int unauthenticatedInAll = 64;
    static constexpr int unauthenticatedPerAddress = 8;
    // From the connection's start to its first "hello".
    static constexpr std::chrono::seconds helloTimeout{10};
    // From the first "hello" to authentication (or pairing); a phone whose user types the code
    // needs well under a minute.
    static constexpr std::chrono::minutes authenticationTimeout{5};
};

}  // namespace kova
