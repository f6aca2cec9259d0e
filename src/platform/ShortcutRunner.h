#pragma once

#include <QByteArray>
#include <QString>

namespace kova {

// Runs a named user shortcut through the system's shortcuts program ("shortcuts run NAME"),
// never through a shell. Blocks until the program ends: call it off the main thread.
class ShortcutRunner {
  public:
    struct Run {
        bool started = false;
        QString startError;      // the system's description when it could not be started
        int exitStatus = -1;     // when started
        QByteArray errorOutput;  // everything it wrote to standard error
    };

    virtual ~ShortcutRunner() = default;

    virtual Run run(const QString& name) = 0;
};

}  // namespace kova
