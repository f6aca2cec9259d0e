#pragma once

#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "PingRecord.h"

namespace kova {

// The soak process's side of the pinger (see Pinger.h): this same program started with
// --pinger, on the main thread of the soak process.
class PingerProcess {
  public:
    struct Outcome {
        std::vector<PingRecord> pings;
        QString end;  // "stopped" when it ran until told to stop
    };

    explicit PingerProcess(const QProcessEnvironment& environment);
    ~PingerProcess();

    // Starts the pinger and waits until it has authenticated; false with `problem` set.
    bool start(quint16 port, const QString& identityPath, QString& problem);
    // Tells it to stop and reads every ping it made.
    Outcome stop();

  private:
    QProcess m_process;
    QByteArray m_output;
};

}  // namespace kova
