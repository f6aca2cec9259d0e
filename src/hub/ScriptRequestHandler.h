#pragma once

#include <memory>

#include <QObject>

#include "hub/Client.h"
#include "protocol/HubMessage.h"
#include "scripts/ScriptRunner.h"

class QSettings;

namespace kova {

class EventSink;
class HubConnections;
class ScriptLauncher;
class ScriptScheduler;

// Scripts from an authorized phone: a runScript button run at once, a schedule registered or
// cleared, and the scheduler's results pushed to every authorized phone.
class ScriptRequestHandler : public QObject {
  public:
    struct Settings {
        // Where the scheduled scripts and their history are kept; none: nothing is scheduled.
        QSettings* settings = nullptr;
        ScriptRunner::Limits limits;
        ScriptLauncher* launcher = nullptr;  // required
        EventSink* events = nullptr;         // required
    };

    ScriptRequestHandler(Settings settings, HubConnections& connections, QObject* parent = nullptr);
    ~ScriptRequestHandler() override;

    // Makes the scheduler (when there are settings) and sends its results to the phones.
    void start();
    ScriptScheduler* scheduler() const { return m_scheduler.get(); }

    void runScript(const DeckButton& button, Client& client);
    void handleSetSchedule(const HubMessage& message, Client& client);
    // Brings the schedules in line with the buttons of a new document.
    void syncSchedules(const QList<DeckButton>& buttons);

  private:
    void reportScheduledResults();

    Settings m_settings;
    HubConnections& m_connections;
    std::unique_ptr<ScriptScheduler> m_scheduler;
};

}  // namespace kova
