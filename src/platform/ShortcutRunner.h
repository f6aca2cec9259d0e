#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QString>

namespace kova {

// Runs a named user shortcut through the system's shortcuts program ("shortcuts run NAME"),
// never through a shell. Blocks until the program ends or is stopped at its time limit: call
// it off the main thread.
class ShortcutRunner {
  public:
    struct Run {
        bool started = false;
        QString startError;      // the system's description when it could not be started
        int exitStatus = -1;     // when started
        QByteArray errorOutput;  // everything it wrote to standard error
        // The time limit, when the program was stopped at it.
        std::optional<std::chrono::milliseconds> stoppedAt;
    };

    virtual ~ShortcutRunner() = default;

    virtual Run run(const QString& name) = 0;
};

}  // namespace kova
