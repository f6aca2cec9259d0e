#include "PingerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace kova {

PingerProcess::PingerProcess(const QProcessEnvironment& environment) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

PingerProcess::~PingerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PingerProcess::start(quint16 port, const QString& identityPath, QString& problem) {
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--pinger"), QStringLiteral("--port"), QString::number(port),
                     QStringLiteral("--identity"), identityPath});
    const QDeadlineTimer deadline(std::chrono::seconds(15));
    while (!m_output.contains("ready\n") && !m_output.contains("end ")) {
        if (deadline.hasExpired() ||
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            problem = QStringLiteral("the pinger did not start in time");
            return false;
        }
        m_output += m_process.readAllStandardOutput();
    }
    if (!m_output.contains("ready\n")) {
        problem =
            QStringLiteral("the pinger could not start: ") + QString::fromUtf8(m_output).trimmed();
        return false;
    }
    return true;
}

PingerProcess::Outcome PingerProcess::stop() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30'000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_output += m_process.readAllStandardOutput();
    Outcome outcome;
    outcome.end = QStringLiteral("no report (the pinger did not end by itself)");
    for (const QByteArray& line : m_output.split('\n')) {
        if (const auto record = PingRecord::fromLine(line)) {
            outcome.pings.push_back(*record);
        } else if (line.startsWith("end ")) {
            outcome.end = QString::fromUtf8(line.mid(4));
        }
    }
    return outcome;
}

}  // namespace kova
