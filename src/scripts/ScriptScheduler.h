#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimeZone>
#include <QTimer>

#include "model/DeckButton.h"
#include "scripts/HistoryEntry.h"
#include "scripts/ScheduledScript.h"
#include "scripts/ScriptResult.h"
#include "scripts/ScriptRunner.h"

namespace kova {

class ScriptLauncher;

// Runs script buttons on their schedules while the companion runs. Keeps the scheduled
// scripts (sorted by label) in the settings under "hub.scheduledScripts", looks every 30
// seconds for due ones, starts each at most once in its local minute, keeps the last 20 runs
// under "hub.scriptHistory", and hands every result on. Main thread only.
class ScriptScheduler : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<kova::ScheduledScript> entries READ entries NOTIFY entriesChanged)

  public:
    using Log = std::function<void(const QString&)>;
    using Clock = std::function<QDateTime()>;
    using ResultHandler = std::function<void(const ScheduledScript&, const ScriptResult&)>;

    static constexpr qsizetype historyLimit = 20;
    static constexpr qsizetype summaryLength = 500;  // user-perceived characters
    static constexpr std::chrono::seconds tickInterval{30};

    // Loads the stored list (undecodable data reads as empty and stays until the next save)
    // and starts the timer. An empty clock means the current time.
    ScriptScheduler(QSettings& settings, Log log, Clock clock = {},
                    QTimeZone zone = QTimeZone::systemTimeZone(), ScriptRunner::Limits limits = {},
                    QObject* parent = nullptr);

    const QList<ScheduledScript>& entries() const { return m_entries; }

    // Starts the due scripts through `launcher` from now on; until then each runs as a process
    // of its own (ScriptRunner). The launcher outlives the scheduler.
    void useLauncher(ScriptLauncher& launcher) { m_launcher = &launcher; }

    // Registers or replaces one scheduled script when schedule is non-empty (false, and
    // nothing changed, without a script path or with an invalid schedule); clears it when
    // schedule is absent or empty (true, also for an unknown id).
    bool upsert(const QString& id, const QString& label, const std::optional<QString>& scriptPath,
                const std::optional<QString>& schedule);

    // Replaces the whole list with the runScript buttons that have a path and a valid schedule.
    void syncAll(const QList<DeckButton>& buttons);

    // Starts every script due at `now` that has not started in this minute yet.
    void tick(const QDateTime& now);

    void setOnScheduledResult(ResultHandler handler) { m_onScheduledResult = std::move(handler); }

    // "yyyyMMddHHmm" of `moment` in `zone`, 12 ASCII digits.
    static QString minuteKey(const QDateTime& moment, const QTimeZone& zone);

    static inline const QString scriptsKey = QStringLiteral("hub.scheduledScripts");
    static inline const QString historyKey = QStringLiteral("hub.scriptHistory");

  Q_SIGNALS:
    void entriesChanged();

  private:
    void load();
    void save();
    void setEntries(QList<ScheduledScript> entries);
    void fire(const ScheduledScript& script);
    void finished(const ScheduledScript& script, const ScriptResult& result);
    void appendHistory(const HistoryEntry& entry);
    void write(const QString& key, const QByteArray& value);

    QSettings& m_settings;
    Log m_log;
    ScriptLauncher* m_launcher = nullptr;
    Clock m_clock;
    QTimeZone m_zone;
    ScriptRunner::Limits m_limits;
    QList<ScheduledScript> m_entries;
    ResultHandler m_onScheduledResult;
    QTimer m_timer{this};
    std::map<QString, QString> m_lastFired;  // id → minute key of its last start
};

}  // namespace kova
