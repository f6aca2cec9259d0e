#pragma once

#include <QElapsedTimer>
#include <QString>

#include "RawSocket.h"

namespace kova {

// A connection that never says a word: the companion must close it about 10 s after it
// opened (the time a connection has to say "hello"), neither much earlier nor much later.
// Watched by phase 4's thread, whose poll() wakes when the close arrives.
class SilentStranger {
  public:
    // The window the close must fall in: a coarse timer may fire up to 5 % early, and a
    // loaded companion gets to it a little late.
    static constexpr qint64 earliestMs = 9'000;
    static constexpr qint64 latestMs = 14'000;

    void open(quint16 port, quint32 source);
    // For poll(); -1 while it is not open or once it is settled.
    int descriptor() const { return m_settled ? -1 : m_socket.descriptor(); }
    // Reads the close when it has come; gives up once the window has passed.
    void check();
    bool opened() const { return m_opened.isValid(); }
    bool settled() const { return m_settled; }
    // Empty when the companion closed it inside the window.
    QString problem() const { return m_problem; }
    // -1 while the companion has not closed it.
    double closedAfterSeconds() const {
        return m_closedAfterMs < 0 ? -1 : double(m_closedAfterMs) / 1000;
    }

  private:
    RawSocket m_socket;
    QElapsedTimer m_opened;
    qint64 m_closedAfterMs = -1;
    bool m_settled = false;
    QString m_problem;
};

}  // namespace kova
