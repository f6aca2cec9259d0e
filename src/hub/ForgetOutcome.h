#pragma once

#include <QString>

namespace kova {

// What forgetting all pairings came to. When the token table could not be wiped (the store
// refused, or reading it back did not show an empty table) the names stay, and `problem` says
// why in one line for the user; the connections still end, and the phones that were to be
// forgotten are refused until the companion quits, whatever the store still holds.
struct ForgetOutcome {
    bool forgotten = false;
    QString problem;
};

}  // namespace kova
