#pragma once

#include "client/PhoneResult.h"

namespace kova {

// The exit status of kovahub-phone; the list is in its --help text too.
enum ExitCode : int {
    exitOk = 0,
    exitLocalFailure = 1,  // a local file (the identity, a file being saved, a settings
                           // file) cannot be read or written, or a settings file is invalid
    exitUsage = 2,
    exitNoCompanion = 3,
    exitCannotConnect = 4,
    exitWrongCode = 5,
    exitNotPaired = 6,
    exitTimedOut = 7,
    exitRefused = 8,       // refused by the companion (a schedule it does not accept too),
                           // a protocol error, or the connection closed
    exitActionFailed = 9,  // an action's "result" or a script's "scriptResult" with ok false
    exitNoIcon = 10,       // the companion has no icon for the application asked for
    exitSignalBase = 128,  // plus the signal (SIGINT 130, SIGTERM 143) that stopped a download
};

inline ExitCode exitCodeOf(PhoneError error) {
    switch (error) {
        case PhoneError::none:
            return exitOk;
        case PhoneError::timedOut:
            return exitTimedOut;
        case PhoneError::wrongCode:
            return exitWrongCode;
        case PhoneError::notPaired:
            return exitNotPaired;
        case PhoneError::closed:
        case PhoneError::refusedByCompanion:
        case PhoneError::protocol:
            return exitRefused;
        case PhoneError::cancelled:
            return exitLocalFailure;
    }
    return exitRefused;
}

}  // namespace kova
