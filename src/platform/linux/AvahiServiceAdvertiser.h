#pragma once

#include <QByteArray>
#include <QTimer>

#include "platform/ServiceAdvertiser.h"

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiGLibPoll;

namespace kova {

// DNS-SD advertisement through avahi-daemon, driven by the GLib main context of the main
// thread (Qt's event dispatcher there). It waits for a daemon that is not running yet and
// comes back by itself after the daemon restarts; on a name collision it takes Avahi's next
// alternative name ("Name #2"). Use it on the main thread only.
class AvahiServiceAdvertiser final : public ServiceAdvertiser {
    Q_OBJECT

  public:
    explicit AvahiServiceAdvertiser(QObject* parent = nullptr);
    ~AvahiServiceAdvertiser() override;

    void advertise(const QString& name, const QString& type, quint16 port) override;

    State state() const override { return m_state; }
    QString advertisedName() const override { return m_name; }
    QString problem() const override { return m_problem; }
    Reason reason() const override { return m_reason; }

  private:
    void connectClient();
    void reconnect();
    void handleClientState(AvahiClient* client, int state);
    void handleGroupState(AvahiEntryGroup* group, int state);
    void publish(AvahiClient* client);
    bool addService();
    void takeAlternativeName();
    void freeClient();
    void fail(int avahiError);
    // `daemonWords` is the problem for daemonError; every other reason has its fixed line.
    void setState(State state, Reason reason = Reason::none, const QString& daemonWords = {});

    AvahiGLibPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QString m_name;
    QByteArray m_type;
    quint16 m_port = 0;
    State m_state = State::idle;
    Reason m_reason = Reason::none;
    QString m_problem;
    QTimer m_retry;  // while there is no system bus to wait on
};

}  // namespace kova
