#pragma once

#include <QObject>

class QSocketNotifier;

namespace kova {

// Turns SIGINT and SIGTERM into a Qt signal on the main thread, through a self-pipe: a
// signal handler may do almost nothing, writing one byte is among what it may do.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  Q_SIGNALS:
    void received(int signalNumber);

  private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace kova
