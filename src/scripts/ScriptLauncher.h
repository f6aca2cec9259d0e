#pragma once

#include <optional>

#include <QString>

#include "scripts/ScriptRunner.h"

namespace kova {

// Starts a script button's script and reports how it ended; see ScriptRunner::run for when the
// completion is called. Tests hand in their own.
class ScriptLauncher {
  public:
    virtual ~ScriptLauncher() = default;
    virtual void run(const std::optional<QString>& scriptPath, ScriptRunner::Completion completion,
                     const ScriptRunner::Limits& limits) = 0;
};

// Runs the script as a process of its own (ScriptRunner).
class ProcessScriptLauncher final : public ScriptLauncher {
  public:
    void run(const std::optional<QString>& scriptPath, ScriptRunner::Completion completion,
             const ScriptRunner::Limits& limits) override {
        ScriptRunner::run(scriptPath, std::move(completion), limits);
    }
};

}  // namespace kova
