#pragma once

#include <functional>

#include <QObject>

#include "actions/ExecutionResult.h"
#include "hub/Client.h"
#include "protocol/HubMessage.h"

namespace kova {

class ActionExecutor;
class EventSink;
class HubConnections;
class ScriptRequestHandler;

// Button presses and typed text from an authorized phone: carried out by the action executor
// (script buttons by the script handler), answered with a "result", and written to the event
// log.
class ActionHandler : public QObject {
  public:
    struct Settings {
        ActionExecutor* executor = nullptr;       // none: desktop actions are not carried out
        ScriptRequestHandler* scripts = nullptr;  // required
        EventSink* events = nullptr;              // required
        // Called on the main thread after each action, before its answer: the action may have
        // shown whether the desktop lets the companion type.
        std::function<void()> afterEachAction;
    };

    ActionHandler(Settings settings, HubConnections& connections, QObject* parent = nullptr);

    void handleExecute(const HubMessage& message, Client& client);
    void handleTypeText(const HubMessage& message, Client& client);

  private:
    // Answers the requester with a "result" and logs `event` with the outcome, on the main
    // thread as a new task, when the action is done.
    std::function<void(const ExecutionResult&)> answerAndLog(Client& client, const QString& event);

    Settings m_settings;
    HubConnections& m_connections;
};

}  // namespace kova
