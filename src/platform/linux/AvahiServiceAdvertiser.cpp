#include "platform/linux/AvahiServiceAdvertiser.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-glib/glib-watch.h>
#include <chrono>
#include <glib.h>

namespace kova {
namespace {

// Avahi finds a free alternative long before this; the bound only keeps a confused daemon from
// holding the main thread.
constexpr int maxNameAttempts = 100;
constexpr auto busRetryInterval = std::chrono::seconds(5);

QString errorText(int avahiError) {
    return QString::fromUtf8(avahi_strerror(avahiError));
}

// The console's line for each reason; a daemon's refusal is said in its own words.
QString problemText(ServiceAdvertiser::Reason reason) {
    using Reason = ServiceAdvertiser::Reason;
    switch (reason) {
        case Reason::connecting:
            return QStringLiteral("connecting to avahi-daemon");
        case Reason::daemonNotRunning:
            return QStringLiteral("avahi-daemon is not running");
        case Reason::noSystemBus:
            return QStringLiteral("avahi-daemon is not running (no system message bus)");
        case Reason::registeringHostName:
            return QStringLiteral("avahi-daemon is registering the host name");
        case Reason::confirmingName:
            return QStringLiteral("waiting for avahi-daemon to confirm the name");
        case Reason::none:
        case Reason::daemonError:
            break;
    }
    return {};
}

}  // namespace

AvahiServiceAdvertiser::AvahiServiceAdvertiser(QObject* parent)
    : ServiceAdvertiser(parent), m_poll(avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(busRetryInterval);
    connect(&m_retry, &QTimer::timeout, this, &AvahiServiceAdvertiser::connectClient);
}

AvahiServiceAdvertiser::~AvahiServiceAdvertiser() {
    freeClient();
    if (m_poll) {
        avahi_glib_poll_free(m_poll);
    }
}

void AvahiServiceAdvertiser::advertise(const QString& name, const QString& type, quint16 port) {
    m_name = name;
    m_type = type.toUtf8();
    m_port = port;
    setState(State::registering, Reason::connecting);
    connectClient();
}

void AvahiServiceAdvertiser::connectClient() {
    auto onClientEvent = [](AvahiClient* client, AvahiClientState state, void* self) {
        static_cast<AvahiServiceAdvertiser*>(self)->handleClientState(client, state);
    };
    int error = AVAHI_OK;
    // With NO_FAIL the client waits for a daemon that is not there yet. Its callback may run
    // before avahi_client_new returns, so the handlers use the client they are given.
    m_client = avahi_client_new(avahi_glib_poll_get(m_poll), AVAHI_CLIENT_NO_FAIL, onClientEvent,
                                this, &error);
    if (m_client) {
        return;
    }
    if (error == AVAHI_ERR_NO_DAEMON) {
        // No system bus at all: nothing to wait on, so look again later.
        setState(State::registering, Reason::noSystemBus);
        m_retry.start();
        return;
    }
    fail(error);
}

// The daemon went away: a new client waits for it to come back. Not done inside the client's
// own callback, which is still running on the client being replaced.
void AvahiServiceAdvertiser::reconnect() {
    freeClient();
    connectClient();
}

void AvahiServiceAdvertiser::handleClientState(AvahiClient* client, int state) {
    switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            publish(client);
            return;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name is being (re)registered; the service follows once it runs again.
            if (m_group) {
                avahi_entry_group_reset(m_group);
            }
            setState(State::registering, Reason::registeringHostName);
            return;
        case AVAHI_CLIENT_CONNECTING:
            setState(State::registering, Reason::daemonNotRunning);
            return;
        case AVAHI_CLIENT_FAILURE:
            if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
                setState(State::registering, Reason::daemonNotRunning);
                QMetaObject::invokeMethod(this, &AvahiServiceAdvertiser::reconnect,
                                          Qt::QueuedConnection);
            } else {
                fail(avahi_client_errno(client));
            }
            return;
        default:
            return;
    }
}

void AvahiServiceAdvertiser::handleGroupState(AvahiEntryGroup* group, int state) {
    switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            setState(State::advertised);
            return;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // Another host has the name on the network.
            takeAlternativeName();
            avahi_entry_group_reset(group);
            publish(avahi_entry_group_get_client(group));
            return;
        case AVAHI_ENTRY_GROUP_FAILURE:
            fail(avahi_client_errno(avahi_entry_group_get_client(group)));
            return;
        default:
            return;
    }
}

void AvahiServiceAdvertiser::publish(AvahiClient* client) {
    if (!m_group) {
        auto onGroupEvent = [](AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
            static_cast<AvahiServiceAdvertiser*>(self)->handleGroupState(group, state);
        };
        m_group = avahi_entry_group_new(client, onGroupEvent, this);
        if (!m_group) {
            fail(avahi_client_errno(client));
            return;
        }
    }
    if (!avahi_entry_group_is_empty(m_group)) {
        return;  // already committed; the group's state says how it goes
    }
    setState(State::registering, Reason::confirmingName);
    if (!addService()) {
        return;
    }
    if (const int error = avahi_entry_group_commit(m_group); error < 0) {
        fail(error);
    }
}

// Adds the service under the current name, moving on to alternatives while the daemon
// already holds the name for another local service.
bool AvahiServiceAdvertiser::addService() {
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const int error = avahi_entry_group_add_service_strlst(
            m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
            m_name.toUtf8().constData(), m_type.constData(), nullptr, nullptr, m_port, nullptr);
        if (error == AVAHI_OK) {
            return true;
        }
        if (error != AVAHI_ERR_COLLISION) {
            fail(error);
            return false;
        }
        takeAlternativeName();
    }
    fail(AVAHI_ERR_COLLISION);
    return false;
}

void AvahiServiceAdvertiser::takeAlternativeName() {
    char* alternative = avahi_alternative_service_name(m_name.toUtf8().constData());
    m_name = QString::fromUtf8(alternative);
    avahi_free(alternative);
    Q_EMIT stateChanged();  // advertisedName() changed
}

void AvahiServiceAdvertiser::freeClient() {
    if (m_group) {
        avahi_entry_group_free(m_group);
        m_group = nullptr;
    }
    if (m_client) {
        avahi_client_free(m_client);
        m_client = nullptr;
    }
}

void AvahiServiceAdvertiser::fail(int avahiError) {
    m_retry.stop();
    setState(State::failed, Reason::daemonError, errorText(avahiError));
}

void AvahiServiceAdvertiser::setState(State state, Reason reason, const QString& daemonWords) {
    const QString problem = reason == Reason::daemonError ? daemonWords : problemText(reason);
    if (state == m_state && reason == m_reason && problem == m_problem) {
        return;
    }
    m_state = state;
    m_reason = reason;
    m_problem = problem;
    Q_EMIT stateChanged();
}

}  // namespace kova
