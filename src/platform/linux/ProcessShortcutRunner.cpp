#include "platform/linux/ProcessShortcutRunner.h"

#include <csignal>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "platform/OpenFileLimit.h"

namespace kova {
namespace {

// The shell's convention for a program ended by a signal.
constexpr int signalStatusBase = 128;

int exitStatusOf(const QProcess& process) {
    if (process.exitStatus() == QProcess::NormalExit) {
        return process.exitCode();
    }
    // On Unix QProcess keeps the signal number as the exit code of a crashed program.
    return signalStatusBase + process.exitCode();
}

int milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

// Waits for the program to end; at the time limit sends SIGTERM to its whole group, and
// SIGKILL when the grace period has passed too, so that what the shortcut started goes with
// it. True when it had to be stopped.
bool waitOrStop(QProcess& process, const ProcessShortcutRunner::Limits& limits) {
    const auto group = static_cast<pid_t>(process.processId());  // its own group, see run()
    if (process.waitForFinished(milliseconds(limits.timeLimit)) ||
        process.state() == QProcess::NotRunning) {
        return false;
    }
    ::kill(-group, SIGTERM);
    if (!process.waitForFinished(milliseconds(limits.gracePeriod))) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(-1);
    }
    return true;
}

}  // namespace

ShortcutRunner::Run ProcessShortcutRunner::run(const QString& name) {
    Run result;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("shortcuts"));
    if (program.isEmpty()) {
        result.startError = QStringLiteral("shortcuts: program not found on PATH");
        return result;
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        restoreOpenFileLimitInChild();
    });
    process.start(program, {QStringLiteral("run"), name});
    if (!process.waitForStarted(-1)) {
        result.startError = process.errorString();
        return result;
    }
    result.started = true;
    // Waiting reads standard error meanwhile, so its pipe never fills.
    if (waitOrStop(process, m_limits)) {
        result.stoppedAt = m_limits.timeLimit;
    }
    result.exitStatus = exitStatusOf(process);
    result.errorOutput = process.readAllStandardError();
    return result;
}

}  // namespace kova
