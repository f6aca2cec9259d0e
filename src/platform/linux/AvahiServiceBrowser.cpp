#include "platform/linux/AvahiServiceBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-glib/glib-watch.h>
#include <glib.h>
#include <net/if.h>

namespace kova {
namespace {

QString clientProblem(AvahiClient* client) {
    const int error = avahi_client_errno(client);
    if (error == AVAHI_ERR_NO_DAEMON) {
        return QStringLiteral("avahi-daemon is not running");
    }
    return QString::fromUtf8(avahi_strerror(error));
}

// Link-local IPv6 addresses need their interface to be connectable.
QString addressText(const AvahiAddress& address, int interface) {
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, &address);
    QString result = QString::fromLatin1(text);
    const bool linkLocal = address.proto == AVAHI_PROTO_INET6 &&
                           address.data.ipv6.address[0] == 0xfe &&
                           (address.data.ipv6.address[1] & 0xc0) == 0x80;
    char name[IF_NAMESIZE] = {};
    if (linkLocal && interface >= 0 && if_indextoname(unsigned(interface), name)) {
        result += u'%' + QString::fromLatin1(name);
    }
    return result;
}

}  // namespace

AvahiServiceBrowser::AvahiServiceBrowser(QObject* parent)
    : ServiceBrowser(parent), m_poll(avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT)) {}

AvahiServiceBrowser::~AvahiServiceBrowser() {
    // Freeing the client frees its browser and every resolver still running.
    if (m_client) {
        avahi_client_free(m_client);
    }
    if (m_poll) {
        avahi_glib_poll_free(m_poll);
    }
}

void AvahiServiceBrowser::browse(const QString& type) {
    auto onClientEvent = [](AvahiClient* client, AvahiClientState state, void* self) {
        static_cast<AvahiServiceBrowser*>(self)->handleClientState(client, state);
    };
    int error = AVAHI_OK;
    // No NO_FAIL: a browser wants to hear at once that there is no daemon.
    m_client = avahi_client_new(avahi_glib_poll_get(m_poll), AvahiClientFlags(0), onClientEvent,
                                this, &error);
    if (!m_client) {
        failLater(error == AVAHI_ERR_NO_DAEMON ? QStringLiteral("avahi-daemon is not running")
                                               : QString::fromUtf8(avahi_strerror(error)));
        return;
    }
    auto onBrowserEvent = [](::AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                             AvahiBrowserEvent event, const char* name, const char* type,
                             const char* domain, AvahiLookupResultFlags, void* self) {
        static_cast<AvahiServiceBrowser*>(self)->handleBrowserEvent(interface, protocol, event,
                                                                    name, type, domain);
    };
    m_browser = avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                          type.toUtf8().constData(), nullptr, AvahiLookupFlags(0),
                                          onBrowserEvent, this);
    if (!m_browser) {
        failLater(clientProblem(m_client));
    }
}

void AvahiServiceBrowser::handleClientState(AvahiClient* client, int state) {
    if (state == AVAHI_CLIENT_FAILURE) {
        failLater(clientProblem(client));
    }
}

void AvahiServiceBrowser::handleBrowserEvent(int interface, int protocol, int event,
                                             const char* name, const char* type,
                                             const char* domain) {
    switch (event) {
        case AVAHI_BROWSER_NEW: {
            Sighting& sighting = m_sightings[QString::fromUtf8(name)];
            ++sighting.instances;
            if (!sighting.reported) {
                resolve(interface, protocol, name, type, domain);
            }
            return;
        }
        case AVAHI_BROWSER_REMOVE: {
            // Gone from every interface: the next sighting is news again.
            const auto it = m_sightings.find(QString::fromUtf8(name));
            if (it != m_sightings.end() && --it->second.instances <= 0 &&
                it->second.resolving == 0) {
                m_sightings.erase(it);
            }
            return;
        }
        case AVAHI_BROWSER_ALL_FOR_NOW:
            m_allForNowPending = true;
            reportAllForNowWhenResolved();
            return;
        case AVAHI_BROWSER_FAILURE:
            failLater(clientProblem(m_client));
            return;
        default:
            return;
    }
}

void AvahiServiceBrowser::resolve(int interface, int protocol, const char* name, const char* type,
                                  const char* domain) {
    auto onResolved = [](AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol,
                         AvahiResolverEvent event, const char* name, const char*, const char*,
                         const char* host, const AvahiAddress* address, uint16_t port,
                         AvahiStringList*, AvahiLookupResultFlags, void* self) {
        static_cast<AvahiServiceBrowser*>(self)->handleResolved(interface, event, name, host,
                                                                address, port);
        avahi_service_resolver_free(resolver);
    };
    if (avahi_service_resolver_new(m_client, interface, protocol, name, type, domain,
                                   AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), onResolved, this)) {
        ++m_sightings[QString::fromUtf8(name)].resolving;
    }
}

void AvahiServiceBrowser::handleResolved(int interface, int event, const char* name,
                                         const char* host, const AvahiAddress* address,
                                         quint16 port) {
    const auto it = m_sightings.find(QString::fromUtf8(name));
    if (it == m_sightings.end()) {
        return;
    }
    Sighting& sighting = it->second;
    if (event == AVAHI_RESOLVER_FOUND && address && !sighting.reported) {
        DiscoveredService service{it->first, QString::fromUtf8(host),
                                  addressText(*address, interface), port};
        if (address->proto == AVAHI_PROTO_INET) {
            sighting.reported = true;
            Q_EMIT found(service);
        } else if (!sighting.ipv6Only) {
            sighting.ipv6Only = std::move(service);
        }
    }
    resolvingDone(sighting);
    if (sighting.instances <= 0 && sighting.resolving == 0) {
        m_sightings.erase(it);
    }
    reportAllForNowWhenResolved();
}

void AvahiServiceBrowser::resolvingDone(Sighting& sighting) {
    --sighting.resolving;
    if (sighting.resolving == 0 && !sighting.reported && sighting.ipv6Only) {
        sighting.reported = true;
        Q_EMIT found(*sighting.ipv6Only);
    }
}

// "All for now" waits for the resolutions of what the daemon has shown so far.
void AvahiServiceBrowser::reportAllForNowWhenResolved() {
    if (!m_allForNowPending) {
        return;
    }
    for (const auto& [name, sighting] : m_sightings) {
        if (sighting.resolving > 0) {
            return;
        }
    }
    m_allForNowPending = false;
    Q_EMIT allForNow();
}

void AvahiServiceBrowser::failLater(const QString& problem) {
    if (m_failed) {
        return;
    }
    m_failed = true;
    QMetaObject::invokeMethod(
        this, [this, problem] { Q_EMIT failed(problem); }, Qt::QueuedConnection);
}

}  // namespace kova
