#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "scripts/ScriptResult.h"

// Runs one script file that lives in the user's home folder: directly when it is executable,
// otherwise through an interpreter chosen by its extension; in its own folder, with no input,
// a fixed search-path prefix, in a process group of its own, stopped at the time limit.
// Stateless: each run owns its process and timers, and nothing outlives the run.
namespace kova::ScriptRunner {

struct Limits {
    // SIGTERM to the script's process group at the time limit, SIGKILL a grace period later.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
    std::chrono::milliseconds gracePeriod = std::chrono::seconds(3);
    // The last bytes kept of each output stream; a runaway script cannot fill the memory.
    qsizetype streamLimit = 8 * 1024 * 1024;
};

inline constexpr qsizetype outputTailLength = 4000;  // user-perceived characters

using Completion = std::function<void(const ScriptResult&)>;

// Calls completion exactly once: before returning, on the calling thread, when the path is
// missing, outside home, absent on disk, or has no way to run; otherwise later, from the main
// thread's event loop (which drives the process: no thread is blocked while it runs).
void run(const std::optional<QString>& scriptPath, Completion completion,
         const Limits& limits = {});

// The program and arguments for the file at path: the path alone when it is an executable
// regular file, else the interpreter of its extension followed by the path; nothing otherwise.
std::optional<QStringList> resolveCommand(const QString& path);

// The interpreter command for a file-name extension (compared lower-cased), or nothing.
std::optional<QStringList> interpreter(const QString& extension);

// The text after the last "." of the last path component; empty when there is none.
QString extension(const QString& path);

// The last path component, trailing slashes ignored ("/a/b/" gives "b").
QString lastPathComponent(const QString& path);

// Standard output, then "--- stderr ---" and standard error when there is any, trimmed; a
// stream that is not valid UTF-8 counts as empty. Longer than outputTailLength characters:
// "…" and the last outputTailLength characters.
QString combinedTail(const QByteArray& standardOutput, const QByteArray& standardError);

}  // namespace kova::ScriptRunner
