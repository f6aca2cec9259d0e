#pragma once

#include <optional>

#include <QString>

namespace kova {

// The outcome of one script run, with the one-line Japanese summary the user sees.
struct ScriptResult {
    bool ok = false;                 // exited with status 0 within the time limit
    std::optional<qint64> exitCode;  // termination status; absent when nothing was started
    double duration = 0;             // seconds from the start of the run to this result
    QString output;                  // tail of standard output and standard error
    QString message;

    friend bool operator==(const ScriptResult&, const ScriptResult&) = default;
};

}  // namespace kova
