#pragma once

#include <map>
#include <optional>

#include "platform/ServiceBrowser.h"

struct AvahiAddress;
struct AvahiClient;
struct AvahiGLibPoll;
struct AvahiServiceBrowser;  // Avahi's browser, not the class below

namespace kova {

// DNS-SD browsing through avahi-daemon, driven by the GLib main context of the main thread.
// Each service found is resolved on every interface and protocol it shows up on, and reported
// once: with its IPv4 address when it has one. Without a running daemon it fails at once
// (failed() comes from the event loop, after browse() returns). Use it on the main thread
// only, and delete it with deleteLater() from its own signals.
class AvahiServiceBrowser final : public ServiceBrowser {
    Q_OBJECT

  public:
    explicit AvahiServiceBrowser(QObject* parent = nullptr);
    ~AvahiServiceBrowser() override;

    void browse(const QString& type) override;

  private:
    // One service name, over all the interfaces and protocols it was seen on.
    struct Sighting {
        int instances = 0;
        int resolving = 0;
        bool reported = false;
        std::optional<DiscoveredService> ipv6Only;  // reported when no IPv4 answer comes
    };

    void handleClientState(AvahiClient* client, int state);
    void handleBrowserEvent(int interface, int protocol, int event, const char* name,
                            const char* type, const char* domain);
    void handleResolved(int interface, int event, const char* name, const char* host,
                        const AvahiAddress* address, quint16 port);
    void resolve(int interface, int protocol, const char* name, const char* type,
                 const char* domain);
    void resolvingDone(Sighting& sighting);
    void reportAllForNowWhenResolved();
    void failLater(const QString& problem);

    AvahiGLibPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    ::AvahiServiceBrowser* m_browser = nullptr;
    std::map<QString, Sighting> m_sightings;
    bool m_allForNowPending = false;
    bool m_failed = false;
};

}  // namespace kova
