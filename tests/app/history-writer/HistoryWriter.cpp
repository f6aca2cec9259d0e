// Writes the scheduler's two settings keys as fast as it can until it is killed: every round
// registers a schedule and ticks a new day's due minute, so each round rewrites both the list
// of scheduled scripts and the run history (the scripts do not exist, so each run ends at once
// with a failed result). Prints "ready" once the first round is on disk.
//
//   kova_history_writer SETTINGS_FILE
#include <cstdio>

#include <QCoreApplication>
#include <QSettings>
#include <QTimeZone>

#include "platform/linux/AbandonedSettingsLock.h"
#include "scripts/ScriptScheduler.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kova_history_writer SETTINGS_FILE\n");
        return 2;
    }
    // As the companion does when it starts.
    kova::removeAbandonedSettingsLock(QString::fromLocal8Bit(argv[1]));
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime start(QDate(2026, 1, 1), QTime(7, 30), utc);
    kova::ScriptScheduler scheduler(
        settings, [](const QString&) {}, {}, utc);
    for (qint64 round = 0; round < 1'000'000; ++round) {
        scheduler.upsert(QStringLiteral("SCRIPT-%1").arg(round % 30), QStringLiteral("Script"),
                         QStringLiteral("/nonexistent/run.sh"), QStringLiteral("daily@07:30"));
        scheduler.tick(start.addDays(round));
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
    return 0;
}
