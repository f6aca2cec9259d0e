#pragma once

#include <chrono>

#include "platform/ShortcutRunner.h"

namespace kova {

// Runs "shortcuts run NAME" with the program `shortcuts` found on PATH, the name as one
// argument and no shell, in a process group of its own with no standard input (the
// companion's own input is its console's). Standard error is captured; standard output is
// the companion's own.
//
// A shortcut gets the time a script gets: at the time limit its process group is sent
// SIGTERM, and SIGKILL when it has not ended after the grace period.
//
// Call it on any thread but the main one, including one without an event loop (a background
// pool thread): it waits with QProcess's blocking calls.
//
// A program ended by a signal counts as started, with exit status 128 + the signal number,
// as a shell reports it; it is never 0.
class ProcessShortcutRunner final : public ShortcutRunner {
  public:
    struct Limits {
        std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
        std::chrono::milliseconds gracePeriod = std::chrono::seconds(3);
    };

    ProcessShortcutRunner() = default;
    explicit ProcessShortcutRunner(Limits limits) : m_limits(limits) {}

    Run run(const QString& name) override;

  private:
    Limits m_limits;
};

}  // namespace kova
