#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include <QByteArray>
#include <QString>

namespace kova {

namespace {

constexpr qint64 redrawInterval = 100;  // milliseconds
constexpr int barCells = 24;

double mebibytes(qint64 bytes) {
    return double(bytes) / (1024 * 1024);
}

}  // namespace

ProgressBar::ProgressBar(bool shown) : m_shown(shown) {
    m_clock.start();
}

bool ProgressBar::stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void ProgressBar::start() {
    m_clock.restart();
    m_lastDraw = -1;
}

void ProgressBar::update(qint64 received, qint64 total) {
    const qint64 now = m_clock.elapsed();
    if (m_lastDraw >= 0 && now - m_lastDraw < redrawInterval) {
        return;
    }
    m_lastDraw = now;
    draw(received, total);
}

void ProgressBar::finish(qint64 received, qint64 total) {
    draw(received, total);
    abandon();
}

void ProgressBar::abandon() {
    if (m_shown && m_drawn) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
        m_drawn = false;
    }
}

void ProgressBar::draw(qint64 received, qint64 total) {
    if (!m_shown) {
        return;
    }
    const double fraction = total > 0 ? std::min(1.0, double(received) / double(total)) : 1.0;
    const int filled = static_cast<int>(fraction * barCells);
    const double seconds = double(std::max<qint64>(m_clock.nsecsElapsed(), 1)) / 1e9;
    const QString line = QStringLiteral("\r[%1%2] %3 / %4 MiB %5 % %6 MiB/s\x1b[K")
                             .arg(QString(filled, u'#'), QString(barCells - filled, u'-'))
                             .arg(mebibytes(received), 0, 'f', 1)
                             .arg(mebibytes(total), 0, 'f', 1)
                             .arg(static_cast<int>(fraction * 100), 3)
                             .arg(mebibytes(received) / seconds, 0, 'f', 1);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

}  // namespace kova
