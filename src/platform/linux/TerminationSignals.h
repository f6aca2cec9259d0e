#pragma once

#include <QObject>

class QSocketNotifier;

namespace kova {

// While it lives, SIGINT and SIGTERM no longer end the program at once: the first one arrives
// as a Qt signal on the main thread (through a self-pipe, since a handler may do almost
// nothing), so the program can end in order — the companion quits its event loop, the phone
// stops a download and removes its temporary file. The default handling returns after it.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The first signal that arrived; 0 while none has.
    int firstReceived() const { return m_received; }

  Q_SIGNALS:
    void received(int signalNumber);

  private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

}  // namespace kova
