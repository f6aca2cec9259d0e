#pragma once

#include <chrono>
#include <optional>

#include <QString>

namespace kova {

// The companion that already runs for this user, as a later start reaches it through the
// socket its InstanceLock opened.
class RunningCompanion {
  public:
    struct Answer {
        bool headless = false;  // it runs in a terminal and has no panel
        qint64 pid = 0;
    };

    explicit RunningCompanion(QString socketPath);

    // Sends `request` (InstanceLock::showPanelRequest or showEditorRequest) and waits for
    // the answer. A companion that is still starting answers once it has started, so this
    // tries again until `timeout`; nothing when none answered by then.
    std::optional<Answer> ask(const char* request, std::chrono::milliseconds timeout) const;

  private:
    QString m_socketPath;
};

}  // namespace kova
