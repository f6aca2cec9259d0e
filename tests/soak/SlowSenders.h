#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

namespace kova {

class SilentStranger;
class SlowStranger;

// Phase 4, running beside the others on its own thread: strangers that say "hello", are told
// that they must pair, and then send a "ping" frame sealed with the pairing key two bytes per
// second, over and over. Each whole frame must be answered with a "pong", and none of them may
// be dropped: a stranger that has said "hello" has 5 minutes to pair, and is replaced by a
// fresh connection before then. Beside them, once asked, one connection that never says a
// word, which the companion must close about 10 s after it opened.
class SlowSenders {
  public:
    struct Figures {
        int connections = 0;  // that said "hello" at the start
        int addresses = 0;
        qint64 bytesEach = 0;   // the fewest any stranger sent
        qint64 framesEach = 0;  // whole "ping" frames in those bytes
        qint64 fewestPongs = 0;
        int closedByCompanion = 0;
        int renewals = 0;
        double silentClosedAfter = -1;  // seconds; -1 when it was not watched or not closed
        double seconds = 0;
        QStringList problems;

        QString summary() const;
    };

    // `pairingCode`: the code the companion shows, whose key seals its answers to strangers.
    SlowSenders(quint16 port, QString pairingCode, int connections,
                std::chrono::seconds minimumRun);
    ~SlowSenders();
    SlowSenders(const SlowSenders&) = delete;
    SlowSenders& operator=(const SlowSenders&) = delete;

    // Waits until every stranger has said "hello" or failed to; how many did.
    int waitUntilConnected();
    // Opens the silent connection; the senders run on until the companion has closed it or
    // its window has passed.
    void watchSilentConnection() { m_silentWanted = true; }
    // Ends the senders once they have run for the minimum, and reports.
    Figures finish();

  private:
    void run();
    void summarize(const std::vector<SlowStranger>& strangers, const SilentStranger& silent,
                   qsizetype frameSize);

    quint16 m_port;
    QString m_pairingCode;
    int m_connections;
    std::chrono::seconds m_minimumRun;
    std::atomic<bool> m_finishing{false};
    std::atomic<bool> m_silentWanted{false};
    std::promise<int> m_connected;
    std::future<int> m_connectedCount = m_connected.get_future();
    Figures m_figures;
    std::thread m_thread;
};

}  // namespace kova
