#pragma once

#include <QString>

namespace kova {

enum class PhoneError {
    none,
    timedOut,            // no whole reply within the time given
    closed,              // the companion closed the connection
    wrongCode,           // the pairing code does not match the one the companion shows
    notPaired,           // the companion does not know this phone (or its token)
    refusedByCompanion,  // an "error" reply; the detail is its text
    protocol,            // a reply that does not fit the exchange
    cancelled,           // the caller stopped the exchange
};

// The outcome of one exchange with a companion; `detail` says more for the user.
struct PhoneResult {
    PhoneError error = PhoneError::none;
    QString detail;

    bool ok() const { return error == PhoneError::none; }
};

}  // namespace kova
