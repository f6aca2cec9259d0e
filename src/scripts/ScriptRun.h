#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include "scripts/ScriptRunner.h"

namespace kova {

// One script's process, driven by the event loop of the thread it lives in: its two captured
// streams, its time limit and the stop of its process group. Deletes itself once the result
// is delivered and the group has been dealt with.
class ScriptRun : public QObject {
  public:
    ScriptRun(const QStringList& command, QString workingDirectory, QProcessEnvironment environment,
              ScriptRunner::Limits limits, ScriptRunner::Completion completion,
              QElapsedTimer clock);

    void start();

  private:
    void capture(QByteArray& buffer, const QByteArray& chunk) const;
    void stopPolitely();
    void stopForcibly();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void processFailed(QProcess::ProcessError error);
    void deliver(ScriptResult result);
    void finishIfDone();
    void signalGroup(int signal) const;

    ScriptRunner::Limits m_limits;
    ScriptRunner::Completion m_completion;
    QElapsedTimer m_clock;
    QProcess m_process{this};
    QTimer m_timeLimit{this};
    QTimer m_gracePeriod{this};
    QByteArray m_output;
    QByteArray m_error;
    qint64 m_group = 0;  // the process group the script leads (its pid), once started
    bool m_timedOut = false;
    bool m_delivered = false;
};

}  // namespace kova
