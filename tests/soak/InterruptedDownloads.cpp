#include "InterruptedDownloads.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>

#include "PhoneSession.h"

namespace kova {

namespace {

using namespace std::chrono_literals;

constexpr auto perChunk = 30s;

struct Leaver {
    qint64 leaveAfter = 0;  // bytes received before leaving
    bool reset = false;
    qint64 received = 0;
    QString problem;
};

// The clients all come from 127.0.0.1, and the companion keeps at most 8 connections from one
// address that have not authenticated: they authenticate one after another, then download at
// once.
void downloadAndLeave(quint16 port, const PhoneIdentity& identity, const QString& path,
                      Leaver& leaver, std::mutex& oneHandshakeAtATime) {
    PhoneSession session;
    {
        const std::lock_guard handshake(oneHandshakeAtATime);
        if (const auto opened = session.open(port, identity, 10s); !opened.ok()) {
            leaver.problem = QStringLiteral("cannot authenticate: ") + opened.detail;
            return;
        }
    }
    const auto result = session.client().download(path, perChunk, [&leaver](QByteArrayView bytes) {
        leaver.received += bytes.size();
        return leaver.received < leaver.leaveAfter;
    });
    if (result.error != PhoneError::cancelled) {
        leaver.problem = QStringLiteral("the download did not run to the leaving point: ") +
                         (result.ok() ? QStringLiteral("it ended") : result.detail);
    }
    if (leaver.reset) {
        session.connection().abort();
    } else {
        session.connection().close();
        (void)session.connection().waitForClosed(5s);
    }
}

}  // namespace

InterruptedDownloads InterruptedDownloads::run(quint16 port, const PhoneIdentity& identity,
                                               const Plan& plan) {
    InterruptedDownloads figures;
    figures.clients = plan.clients;
    std::vector<Leaver> leavers(static_cast<std::size_t>(plan.clients));
    for (std::size_t i = 0; i < leavers.size(); ++i) {
        // Spread over the file, never at its very start or end.
        leavers[i].leaveAfter = plan.size * qint64(i + 1) / qint64(leavers.size() + 1);
        leavers[i].reset = i % 2 == 1;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QThread>> threads;
    std::mutex oneHandshakeAtATime;
    for (Leaver& leaver : leavers) {
        threads.emplace_back(
            QThread::create([port, &identity, &plan, &leaver, &oneHandshakeAtATime] {
                downloadAndLeave(port, identity, plan.path, leaver, oneHandshakeAtATime);
            }));
        threads.back()->start();
    }
    // Bounded by the clients' own timeouts: the handshake's and each chunk's.
    for (auto& thread : threads) {
        thread->wait();
    }
    figures.seconds = double(clock.elapsed()) / 1000;
    figures.fewestBytes = plan.size;
    for (const Leaver& leaver : leavers) {
        figures.fewestBytes = std::min(figures.fewestBytes, leaver.received);
        figures.mostBytes = std::max(figures.mostBytes, leaver.received);
        if (leaver.problem.isEmpty()) {
            ++figures.leftAsPlanned;
        } else {
            figures.problems.append(QStringLiteral("downloads: ") + leaver.problem);
        }
    }
    const QString whole = downloadWhole(port, identity, plan, &figures.completeSeconds);
    figures.completeIntact = whole.isEmpty();
    if (!whole.isEmpty()) {
        figures.problems.append(QStringLiteral("downloads: the whole download after them: ") +
                                whole);
    }
    return figures;
}

QString InterruptedDownloads::downloadWhole(quint16 port, const PhoneIdentity& identity,
                                            const Plan& plan, double* seconds) {
    PhoneSession session;
    if (const auto opened = session.open(port, identity, 10s); !opened.ok()) {
        return QStringLiteral("cannot authenticate: ") + opened.detail;
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    const auto result =
        session.client().download(plan.path, perChunk, [&digest](QByteArrayView bytes) {
            digest.addData(bytes);
            return true;
        });
    if (seconds != nullptr) {
        *seconds = double(result.elapsed.count()) / 1e9;
    }
    if (!result.ok()) {
        return result.detail;
    }
    if (result.bytes != plan.size || digest.result() != plan.sha256) {
        return QStringLiteral("%1 bytes that differ from the file").arg(result.bytes);
    }
    return {};
}

QString InterruptedDownloads::summary() const {
    return QStringLiteral(
               "%1 clients left after %2 to %3 MiB (%4 as planned) in %5 s; then one "
               "whole download %6 in %7 s")
        .arg(clients)
        .arg(double(fewestBytes) / (1 << 20), 0, 'f', 1)
        .arg(double(mostBytes) / (1 << 20), 0, 'f', 1)
        .arg(leftAsPlanned)
        .arg(seconds, 0, 'f', 1)
        .arg(completeIntact ? QStringLiteral("intact") : QStringLiteral("FAILED"))
        .arg(completeSeconds, 0, 'f', 2);
}

}  // namespace kova
