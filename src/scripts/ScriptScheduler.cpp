#include "scripts/ScriptScheduler.h"

#include <QLocale>
#include <QPointer>

#include "model/Graphemes.h"
#include "scripts/ScheduleRule.h"
#include "scripts/ScriptLauncher.h"

namespace kova {

namespace {

using namespace Qt::StringLiterals;

QString outcome(const ScriptResult& result) {
    return result.ok ? u"ok"_s : u"NG: "_s + result.message;
}

}  // namespace

ScriptScheduler::ScriptScheduler(QSettings& settings, Log log, Clock clock, QTimeZone zone,
                                 ScriptRunner::Limits limits, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_log(std::move(log)),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }),
      m_zone(std::move(zone)),
      m_limits(limits) {
    load();
    m_timer.setInterval(tickInterval);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(m_clock()); });
    m_timer.start();
}

QString ScriptScheduler::minuteKey(const QDateTime& moment, const QTimeZone& zone) {
    return QLocale::c().toString(moment.toTimeZone(zone), u"yyyyMMddHHmm"_s);
}

void ScriptScheduler::load() {
    const QByteArray stored = m_settings.value(scriptsKey).toByteArray();
    if (stored.isEmpty()) {
        return;
    }
    try {
        m_entries = ScheduledScript::decodeList(stored);  // as stored, not re-sorted
    } catch (const JsonError&) {
        m_entries.clear();
    }
}

void ScriptScheduler::write(const QString& key, const QByteArray& value) {
    m_settings.setValue(key, value);
    m_settings.sync();  // a crash afterwards loses nothing written so far
}

void ScriptScheduler::save() {
    try {
        write(scriptsKey, ScheduledScript::encodeList(m_entries));
    } catch (const JsonError&) {
        // nothing is written when the list cannot be encoded
    }
}

void ScriptScheduler::setEntries(QList<ScheduledScript> entries) {
    const bool changed = entries != m_entries;
    m_entries = std::move(entries);
    save();
    if (changed) {
        Q_EMIT entriesChanged();
    }
}

bool ScriptScheduler::upsert(const QString& id, const QString& label,
                             const std::optional<QString>& scriptPath,
                             const std::optional<QString>& schedule) {
    QList<ScheduledScript> list = m_entries;
    list.removeIf([&id](const ScheduledScript& script) { return script.id == id; });
    if (!schedule || schedule->isEmpty()) {
        m_lastFired.erase(id);
        setEntries(std::move(list));
        return true;
    }
    if (!scriptPath || scriptPath->isEmpty() || !ScheduleRule::parse(*schedule)) {
        return false;
    }
    // lastFired stays: re-registering in a minute already started does not start it again.
    list.append(ScheduledScript{id, label, *scriptPath, *schedule});
    sortByLabel(list);
    setEntries(std::move(list));
    return true;
}

void ScriptScheduler::syncAll(const QList<DeckButton>& buttons) {
    QList<ScheduledScript> list;
    for (const DeckButton& button : buttons) {
        if (button.type != HubActionType::runScript || !button.scriptPath ||
            button.scriptPath->isEmpty() || !button.schedule ||
            !ScheduleRule::parse(*button.schedule)) {
            continue;
        }
        list.append(ScheduledScript{button.id.toString(QUuid::WithoutBraces).toUpper(),
                                    button.label, *button.scriptPath, *button.schedule});
    }
    sortByLabel(list);
    std::erase_if(m_lastFired, [&list](const auto& fired) {
        return std::none_of(list.cbegin(), list.cend(), [&fired](const ScheduledScript& script) {
            return script.id == fired.first;
        });
    });
    setEntries(std::move(list));
}

void ScriptScheduler::tick(const QDateTime& now) {
    const QString key = minuteKey(now, m_zone);
    const QList<ScheduledScript> snapshot = m_entries;  // a result may change the list
    for (const ScheduledScript& script : snapshot) {
        const auto rule = ScheduleRule::parse(script.schedule);
        if (!rule || !rule->matches(now, m_zone)) {
            continue;
        }
        QString& lastFired = m_lastFired[script.id];
        if (lastFired == key) {
            continue;
        }
        lastFired = key;
        m_log(u"scheduled run "_s + ScriptRunner::lastPathComponent(script.scriptPath) + u" ("_s +
              script.schedule + u')');
        fire(script);
    }
}

void ScriptScheduler::fire(const ScheduledScript& script) {
    auto completion = [scheduler = QPointer(this), script](const ScriptResult& result) {
        if (scheduler) {
            scheduler->finished(script, result);
        }
    };
    if (m_launcher != nullptr) {
        m_launcher->run(script.scriptPath, std::move(completion), m_limits);
    } else {
        ScriptRunner::run(script.scriptPath, std::move(completion), m_limits);
    }
}

void ScriptScheduler::finished(const ScheduledScript& script, const ScriptResult& result) {
    m_log(u"scheduled "_s + ScriptRunner::lastPathComponent(script.scriptPath) + u" → "_s +
          outcome(result));
    appendHistory(HistoryEntry{m_clock(), script.label, result.ok, result.exitCode,
                               Graphemes::head(result.message, summaryLength)});
    if (m_onScheduledResult) {
        m_onScheduledResult(script, result);
    }
}

void ScriptScheduler::appendHistory(const HistoryEntry& entry) {
    QList<HistoryEntry> history;
    try {
        history = HistoryEntry::decodeList(m_settings.value(historyKey).toByteArray());
    } catch (const JsonError&) {
        history.clear();  // missing or undecodable: start afresh
    }
    history.append(entry);
    if (history.size() > historyLimit) {
        history.remove(0, history.size() - historyLimit);
    }
    try {
        write(historyKey, HistoryEntry::encodeList(history));
    } catch (const JsonError&) {
        // nothing is written when the history cannot be encoded
    }
}

}  // namespace kova
