#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <QString>
#include <QStringList>

#include "client/PhoneIdentity.h"

namespace kova {

// Phase 4, running beside the others on its own thread: connections of the paired phone that
// authenticate, then send a sealed "ping" frame two bytes per second, over and over. Each
// completed frame must be answered with a "pong", and none of the connections may be dropped
// (an authenticated connection is never closed for being slow or quiet).
class SlowSenders {
  public:
    struct Figures {
        int connections = 0;
        qint64 bytesEach = 0;
        qint64 framesEach = 0;  // whole "ping" frames sent on every connection
        qint64 fewestPongs = 0;
        int closedByCompanion = 0;
        double seconds = 0;
        QStringList problems;

        QString summary() const;
    };

    SlowSenders(quint16 port, PhoneIdentity identity, int connections,
                std::chrono::seconds minimumRun);
    ~SlowSenders();
    SlowSenders(const SlowSenders&) = delete;
    SlowSenders& operator=(const SlowSenders&) = delete;

    // Ends the senders once they have run for the minimum, and reports.
    Figures finish();

  private:
    void run();

    quint16 m_port;
    PhoneIdentity m_identity;
    int m_connections;
    std::chrono::seconds m_minimumRun;
    std::atomic<bool> m_finishing{false};
    Figures m_figures;
    std::thread m_thread;
};

}  // namespace kova
