// Button presses and typed text from an authorized phone: carried out by the action executor,
// answered with a "result", and written to the event log.
#include <QCoreApplication>

#include "actions/ActionExecutor.h"
#include "hub/EventLog.h"
#include "hub/HubListener.h"
#include "platform/AccessibilityTrust.h"

namespace kova {

namespace {

QString outcome(const ExecutionResult& result) {
    return result.ok ? QStringLiteral("ok")
                     : QStringLiteral("NG: ") + result.message.value_or(QString());
}

// The first parameter the button has, which says what it acted on.
QString targetOf(const DeckButton& button) {
    for (const auto* field : {&button.bundleId, &button.keys, &button.url, &button.shortcutName}) {
        if (*field) {
            return **field;
        }
    }
    return QStringLiteral("-");
}

}  // namespace

void HubListener::appendLog(const QString& text) {
    EventLog::append(text);
}

void HubListener::refreshAccessibilityTrust() {
    setAccessibilityTrusted(m_services.trust != nullptr && m_services.trust->isTrusted());
}

void HubListener::handleExecute(const HubMessage& message, Client& client) {
    if (!message.action) {
        send(HubMessage::result(false,
                                QCoreApplication::translate("kova", "アクションがありません")),
             client);
        return;
    }
    const DeckButton button = *message.action;
    if (button.type == HubActionType::runScript) {
        runScript(button, client);
        return;
    }
    if (m_services.executor == nullptr) {
        return;
    }
    m_services.executor->execute(
        button, answerAndLog(client, QStringLiteral("execute ") + rawValue(button.type) + u' ' +
                                         targetOf(button)));
}

void HubListener::handleTypeText(const HubMessage& message, Client& client) {
    if (m_services.executor == nullptr) {
        return;
    }
    const qsizetype count = message.text ? ActionExecutor::characterCount(*message.text) : 0;
    m_services.executor->typeText(
        message.text, answerAndLog(client, QStringLiteral("typeText ") + QString::number(count) +
                                               QString::fromUtf8(" 字")));
}

std::function<void(const ExecutionResult&)> HubListener::answerAndLog(Client& client,
                                                                      const QString& event) {
    const QPointer<HubListener> self(this);
    const std::weak_ptr<Client> requester = clientFor(client.connection);
    return [self, requester, event](const ExecutionResult& result) {
        // Always a new main-thread task, whether the executor answered at once or later.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, requester, event, result] {
                if (!self) {
                    return;
                }
                self->refreshAccessibilityTrust();
                if (const auto client = requester.lock()) {
                    self->send(HubMessage::result(result.ok, result.message), *client);
                }
                appendLog(event + QStringLiteral(" → ") + outcome(result));
            },
            Qt::QueuedConnection);
    };
}

}  // namespace kova
