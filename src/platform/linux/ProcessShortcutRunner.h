#pragma once

#include "platform/ShortcutRunner.h"

namespace kova {

// Runs "shortcuts run NAME" with the program `shortcuts` found on PATH, the name as one
// argument and no shell. Standard error is captured; standard output and input are the
// companion's own. No time limit: a shortcut may take as long as it likes.
//
// Call it on any thread but the main one, including one without an event loop (a background
// pool thread): it waits with QProcess's blocking calls.
//
// A program ended by a signal counts as started, with exit status 128 + the signal number,
// as a shell reports it; it is never 0.
class ProcessShortcutRunner final : public ShortcutRunner {
  public:
    Run run(const QString& name) override;
};

}  // namespace kova
