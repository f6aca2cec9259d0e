#include "app/RunningCompanion.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace kova {

namespace {

constexpr int retryPauseMs = 100;

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
}

// "desktop 1234" or "headless 1234".
std::optional<RunningCompanion::Answer> parsed(const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 2 || (words[0] != "desktop" && words[0] != "headless")) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 pid = words[1].toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return RunningCompanion::Answer{words[0] == "headless", pid};
}

}  // namespace

RunningCompanion::RunningCompanion(QString socketPath) : m_socketPath(std::move(socketPath)) {}

std::optional<RunningCompanion::Answer> RunningCompanion::ask(
    const char* request, std::chrono::milliseconds timeout) const {
    const QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (!socket.waitForConnected(remainingMs(deadline))) {
            // Not listening yet: it took the lock a moment ago.
            QThread::msleep(retryPauseMs);
            continue;
        }
        socket.write(QByteArray(request) + '\n');
        QByteArray reply;
        while (!reply.contains('\n') && socket.waitForReadyRead(remainingMs(deadline))) {
            reply += socket.readAll();
        }
        reply += socket.readAll();
        return parsed(reply.left(reply.indexOf('\n')));
    }
    return std::nullopt;
}

}  // namespace kova
