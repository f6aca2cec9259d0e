#pragma once

#include <QObject>

class QSocketNotifier;

namespace kova {

// While it lives, SIGINT and SIGTERM no longer end the program at once: they arrive as a Qt
// signal on the main thread (through a self-pipe, since a handler may do almost nothing), so
// a download can stop and remove its temporary file. The default handling returns after it.
class InterruptSignals : public QObject {
    Q_OBJECT

  public:
    explicit InterruptSignals(QObject* parent = nullptr);
    ~InterruptSignals() override;

    // The first signal that arrived; 0 while none has.
    int received() const { return m_received; }

  Q_SIGNALS:
    void interrupted(int signalNumber);

  private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};

}  // namespace kova
