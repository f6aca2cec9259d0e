#include "platform/linux/ProcessShortcutRunner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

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
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, {QStringLiteral("run"), name});
    if (!process.waitForStarted(-1)) {
        result.startError = process.errorString();
        return result;
    }
    result.started = true;
    process.waitForFinished(-1);  // reads standard error meanwhile, so its pipe never fills
    result.exitStatus = exitStatusOf(process);
    result.errorOutput = process.readAllStandardError();
    return result;
}

}  // namespace kova
