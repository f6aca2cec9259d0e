// Scripts from an authorized phone: a runScript button run at once, a schedule registered or
// cleared, and the scheduler's results pushed to every authorized phone.
#include <QCoreApplication>

#include "hub/HubListener.h"
#include "scripts/ScheduleRule.h"
#include "scripts/ScriptRunner.h"
#include "scripts/ScriptScheduler.h"

namespace kova {

namespace {

QString localized(const char* text) {
    return QCoreApplication::translate("kova", text);
}

QString upperCaseId(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

HubMessage scriptResult(const QString& actionId, const QString& message, const ScriptResult& result,
                        bool scheduled) {
    HubMessage reply = HubMessage::make(HubMessageKind::scriptResult);
    reply.actionId = actionId;
    reply.ok = result.ok;
    reply.message = message;
    reply.exitCode = result.exitCode;
    reply.duration = result.duration;
    reply.scriptOutput = result.output;
    reply.scheduled = scheduled;
    return reply;
}

QString outcome(const ScriptResult& result) {
    return result.ok ? QStringLiteral("ok") : QStringLiteral("NG: ") + result.message;
}

}  // namespace

void HubListener::startScheduler() {
    if (m_services.settings == nullptr || m_scheduler) {
        return;
    }
    m_scheduler = std::make_unique<ScriptScheduler>(
        *m_services.settings, &HubListener::appendLog, ScriptScheduler::Clock(),
        QTimeZone::systemTimeZone(), m_services.scriptLimits);
}

void HubListener::reportScheduledResults() {
    if (!m_scheduler) {
        return;
    }
    const QPointer<HubListener> self(this);
    m_scheduler->setOnScheduledResult(
        [self](const ScheduledScript& script, const ScriptResult& result) {
            if (self) {
                self->broadcast(scriptResult(
                    script.id,
                    QStringLiteral("⏰ ") + script.label + QStringLiteral(": ") + result.message,
                    result, true));
            }
        });
}

void HubListener::runScript(const DeckButton& button, Client& client) {
    const QPointer<HubListener> self(this);
    const std::weak_ptr<Client> requester = clientFor(client.connection);
    ScriptRunner::run(
        button.scriptPath,
        [self, requester, button](const ScriptResult& result) {
            if (!self) {
                return;
            }
            if (const auto client = requester.lock()) {
                self->send(scriptResult(upperCaseId(button.id),
                                        button.label + QStringLiteral(": ") + result.message,
                                        result, false),
                           *client);
            }
            const QString name = button.scriptPath
                                     ? ScriptRunner::lastPathComponent(*button.scriptPath)
                                     : QStringLiteral("-");
            appendLog(QStringLiteral("execute runScript ") + name + QStringLiteral(" → ") +
                      outcome(result));
        },
        m_services.scriptLimits);
}

void HubListener::handleSetSchedule(const HubMessage& message, Client& client) {
    if (!message.action || message.action->type != HubActionType::runScript) {
        send(HubMessage::result(false, localized("スケジュールできるのはスクリプトのみです")),
             client);
        return;
    }
    const DeckButton& button = *message.action;
    const bool ok = m_scheduler && m_scheduler->upsert(upperCaseId(button.id), button.label,
                                                       button.scriptPath, button.schedule);
    if (!ok) {
        send(HubMessage::result(false, localized("スケジュールを登録できません（形式エラー）")),
             client);
        return;
    }
    std::optional<QString> registered;
    if (const auto rule = button.schedule ? ScheduleRule::parse(*button.schedule) : std::nullopt) {
        registered = localized("スケジュール登録: ") + button.label + QStringLiteral(" (") +
                     rule->displayName() + u')';
    }
    send(HubMessage::result(true, registered), client);
    appendLog(QStringLiteral("setSchedule ") + button.label + QStringLiteral(" → ") +
              button.schedule.value_or(localized("解除")));
}

}  // namespace kova
