// The checks of a soak run and the figures it prints.
#include <algorithm>
#include <array>
#include <cstdio>

#include "ResourceSampler.h"
#include "SoakClock.h"
#include "SoakRun.h"

namespace kova {

namespace {

constexpr double pongLimitMs = 1000;
// Memory must come back within a few MiB or 10 %, whichever is larger.
constexpr qint64 rssMarginKiB = 8 * 1024;

QString mib(qint64 kib) {
    return QString::number(double(kib) / 1024, 'f', 1);
}

void print(const QString& line) {
    std::printf("%s\n", qUtf8Printable(line));
}

// Descriptors in `now` but not in `before`; the pool threads' eventfds are only counted.
void printDescriptorChanges(const QStringList& before, const QStringList& now,
                            const QString& label) {
    for (const QString& target : now) {
        if (!before.contains(target) && !target.endsWith(u"anon_inode:[eventfd]")) {
            print(QStringLiteral("  ") + label + target);
        }
    }
}

}  // namespace

void SoakRun::check() {
    if (!m_tokenStore.startsWith(u"file ")) {
        m_problems.append(QStringLiteral("the tokens are not kept in the file store: ") +
                          m_tokenStore);
    }
    if (m_pongs.end != u"stopped") {
        m_problems.append(QStringLiteral("the pinger ended early: ") + m_pongs.end);
    }
    const auto pongs = PongFigures::of(m_pongs.pings, 0, soakNowMs(), pongLimitMs);
    if (pongs.pings == 0 || pongs.unanswered > 0 || pongs.late > 0) {
        m_problems.append(QStringLiteral("the phone missed pongs: %1 of %2 unanswered, %3 later "
                                         "than %4 ms")
                              .arg(pongs.unanswered)
                              .arg(pongs.pings)
                              .arg(pongs.late)
                              .arg(pongLimitMs));
    }
    if (m_after.lasting() > m_baseline.lasting()) {
        m_problems.append(QStringLiteral("the companion holds %1 descriptors (eventfds aside) "
                                         "after the load, %2 before")
                              .arg(m_after.lasting())
                              .arg(m_baseline.lasting()));
    }
    const qint64 rssMargin = std::max(rssMarginKiB, m_baseline.rssKiB / 10);
    if (m_options.checkMemory && m_after.rssKiB > m_baseline.rssKiB + rssMargin) {
        m_problems.append(QStringLiteral("the companion's memory did not come back: %1 MiB after "
                                         "the load, %2 MiB before (margin %3 MiB)")
                              .arg(mib(m_after.rssKiB), mib(m_baseline.rssKiB), mib(rssMargin)));
    }
    const bool knowsPhone =
        m_pairingsBefore.names.contains(m_identity.deviceID) && m_pairingsBefore.tokens == 1;
    if (!knowsPhone || !(m_pairingsAfter == m_pairingsBefore)) {
        m_problems.append(QStringLiteral("the stored pairings changed (or never held the phone)"));
    }
    if (m_companionExit != 0) {
        m_problems.append(
            QStringLiteral("the companion ended with %1 on SIGTERM").arg(m_companionExit));
    }
}

void SoakRun::reportPongs() const {
    const auto all = PongFigures::of(m_pongs.pings, 0, soakNowMs(), pongLimitMs);
    print(QStringLiteral("pongs: %1 pings every 100 ms from a separate process, %2 unanswered, "
                         "%3 later than %4 ms; worst %5 ms, median %6 ms, p99 %7 ms")
              .arg(all.pings)
              .arg(all.unanswered)
              .arg(all.late)
              .arg(pongLimitMs)
              .arg(all.worstMs, 0, 'f', 2)
              .arg(all.medianMs, 0, 'f', 2)
              .arg(all.p99Ms, 0, 'f', 2));
    print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
              .arg(QStringLiteral("phase"), -18)
              .arg(QStringLiteral("wall s"), 7)
              .arg(QStringLiteral("peak RSS MiB"), 13)
              .arg(QStringLiteral("peak fds"), 9)
              .arg(QStringLiteral("pings"), 6)
              .arg(QStringLiteral("worst ms"), 9)
              .arg(QStringLiteral("median ms"), 10));
    for (const Window& window : m_windows) {
        const auto pongs = PongFigures::of(m_pongs.pings, window.fromMs, window.toMs, pongLimitMs);
        const auto peak = m_sampler->peakBetween(window.fromMs, window.toMs);
        print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                  .arg(window.name, -18)
                  .arg((window.toMs - window.fromMs) / 1000, 7, 'f', 1)
                  .arg(mib(peak.rssKiB), 13)
                  .arg(peak.descriptors, 9)
                  .arg(pongs.pings, 6)
                  .arg(pongs.worstMs, 9, 'f', 2)
                  .arg(pongs.medianMs, 10, 'f', 2));
    }
}

void SoakRun::report() const {
    QStringList inTurn;
    for (const int phase : m_options.phases) {
        if (phase != 4) {
            inTurn.append(QString::number(phase));
        }
    }
    print(QStringLiteral("kova_soak, scale %1: phases %2 one after another%3; companion on "
                         "127.0.0.1:%4")
              .arg(m_options.scale)
              .arg(inTurn.join(QStringLiteral(", ")))
              .arg(m_options.phases.contains(4) ? QStringLiteral(", phase 4 beside all of them")
                                                : QString())
              .arg(m_port));
    if (m_sampler) {
        const std::array<QString, 5> summaries{
            QStringLiteral("phase 1 connect/close: ") + m_cycles.summary(),
            QStringLiteral("phase 2 partial frames: ") + m_partial.summary(),
            QStringLiteral("phase 3 garbage: ") + m_garbage.summary(),
            QStringLiteral("phase 4 slow senders: ") + m_slow.summary(),
            QStringLiteral("phase 5 downloads: ") + m_downloads.summary()};
        for (const int phase : m_options.phases) {
            print(summaries[static_cast<std::size_t>(phase - 1)]);
        }
        const auto peak = m_sampler->peakBetween(0, soakNowMs());
        print(QStringLiteral("companion RSS: %1 MiB at start, %2 MiB baseline (after a warm-up "
                             "run of phase 5), peak %3 MiB (VmHWM %4 MiB), %5 MiB after the load")
                  .arg(mib(m_rssAtStartKiB), mib(m_baseline.rssKiB), mib(peak.rssKiB),
                       mib(m_highWaterKiB), mib(m_after.rssKiB)));
        print(QStringLiteral("companion descriptors: %1 baseline, peak %2, %3 after the load "
                             "(eventfds of idle pool threads: %4 baseline, %5 after)")
                  .arg(m_baseline.descriptors)
                  .arg(peak.descriptors)
                  .arg(m_after.descriptors)
                  .arg(m_baseline.wakeUps)
                  .arg(m_after.wakeUps));
        printDescriptorChanges(m_baseline.targets, m_after.targets,
                               QStringLiteral("opened since the baseline: "));
        printDescriptorChanges(m_after.targets, m_baseline.targets,
                               QStringLiteral("closed since the baseline: "));
        reportPongs();
        print(QStringLiteral("stored pairings: %1 (%2 name, %3 token)")
                  .arg(m_pairingsAfter == m_pairingsBefore ? QStringLiteral("unchanged")
                                                           : QStringLiteral("CHANGED"))
                  .arg(m_pairingsBefore.names.size())
                  .arg(m_pairingsBefore.tokens));
        print(QStringLiteral("companion exit on SIGTERM: %1").arg(m_companionExit));
    }
    if (m_problems.isEmpty()) {
        print(QStringLiteral("PASS"));
        return;
    }
    print(QStringLiteral("FAIL"));
    for (const QString& problem : m_problems) {
        print(QStringLiteral("  - ") + problem);
    }
}

}  // namespace kova
