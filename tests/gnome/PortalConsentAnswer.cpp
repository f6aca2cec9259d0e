#include "gnome/PortalConsentAnswer.h"

#include <QDeadlineTimer>

namespace kova {

PortalConsentAnswer::PortalConsentAnswer(Answer answer) : m_answer(answer) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

PortalConsentAnswer::~PortalConsentAnswer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

bool PortalConsentAnswer::start(std::chrono::milliseconds timeout) {
    m_process.start(
        QStringLiteral(KOVA_PORTAL_CONSENT_PATH),
        {m_answer == Answer::allow ? QStringLiteral("allow") : QStringLiteral("refuse")});
    const QDeadlineTimer deadline(timeout);
    while (!m_output.contains("watching\n") && !deadline.hasExpired() &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(10);
        read();
    }
    return m_output.contains("watching\n");
}

bool PortalConsentAnswer::finish(std::chrono::milliseconds timeout) {
    // waitForFinished() is false for a process that has finished already.
    const bool ended = m_process.state() == QProcess::NotRunning ||
                       m_process.waitForFinished(static_cast<int>(timeout.count()));
    read();
    return ended && m_process.error() != QProcess::FailedToStart &&
           m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void PortalConsentAnswer::read() {
    m_output += m_process.readAll();
}

QList<RecordedWaylandKey> PortalConsentAnswer::withoutTheRefusalsRelease(
    QList<RecordedWaylandKey> keys) {
    keys.removeIf([](const RecordedWaylandKey& key) {
        return !key.press && key.keysym == QStringLiteral("Escape");
    });
    return keys;
}

}  // namespace kova
