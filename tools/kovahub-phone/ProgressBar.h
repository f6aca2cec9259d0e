#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace kova {

// A one-line progress bar on standard error (bytes, percent, rate in MiB/s), redrawn at most
// ten times a second. Draws nothing when it is not shown (standard error is no terminal).
class ProgressBar {
  public:
    explicit ProgressBar(bool shown);

    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

    // The rate counts from here.
    void start();
    void update(qint64 received, qint64 total);
    // The final state, then a line break.
    void finish(qint64 received, qint64 total);
    // Ends the line drawn so far, so that a message after it starts on a line of its own.
    void abandon();

  private:
    void draw(qint64 received, qint64 total);

    bool m_shown;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_lastDraw = -1;  // milliseconds since start()
};

}  // namespace kova
