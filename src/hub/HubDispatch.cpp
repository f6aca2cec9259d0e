// The dispatch table: which kinds the companion handles, whether each needs an authorized
// connection, what a phone that is not authorized hears, and who handles it. Kinds that are
// not in the table, the companion's own outgoing kinds among them, are ignored.
#include <array>

#include "hub/HubListener.h"

namespace kova {

struct HubListener::Route {
    HubMessageKind kind;
    bool needsAuthorization;
    const char* refusal;  // UTF-8 error text for a phone that is not authorized; null: no reply
    void (HubListener::*handler)(const HubMessage&, Client&);
};

const HubListener::Route* HubListener::routeFor(HubMessageKind kind) {
    static constexpr const char* reconnect = "認証されていません。再接続してください";
    static constexpr const char* notAuthorized = "認証されていません";
    static constexpr std::array<Route, 12> routes{{
        {HubMessageKind::hello, false, nullptr, &HubListener::handleHello},
        {HubMessageKind::auth, false, nullptr, &HubListener::handleAuth},
        {HubMessageKind::pairSubmit, false, nullptr, &HubListener::handlePairSubmit},
        {HubMessageKind::ping, false, nullptr, &HubListener::handlePing},
        {HubMessageKind::execute, true, reconnect, &HubListener::handleExecute},
        {HubMessageKind::typeText, true, notAuthorized, &HubListener::handleTypeText},
        {HubMessageKind::requestApps, true, notAuthorized, &HubListener::handleRequestApps},
        {HubMessageKind::requestIcon, true, nullptr, &HubListener::handleRequestIcon},
        {HubMessageKind::requestFileList, true, notAuthorized, &HubListener::handleRequestFileList},
        {HubMessageKind::requestFile, true, notAuthorized, &HubListener::handleRequestFile},
        {HubMessageKind::setSchedule, true, notAuthorized, &HubListener::handleSetSchedule},
        {HubMessageKind::settingsDoc, true, nullptr, &HubListener::handleSettingsDoc},
    }};
    for (const Route& route : routes) {
        if (route.kind == kind) {
            return &route;
        }
    }
    return nullptr;
}

void HubListener::handle(const HubMessage& message, Client& client) {
    const Route* route = routeFor(message.kind);
    if (route == nullptr) {
        return;
    }
    if (route->needsAuthorization && !client.authorized) {
        if (route->refusal != nullptr) {
            send(HubMessage::error(QString::fromUtf8(route->refusal)), client);
        }
        return;
    }
    (this->*route->handler)(message, client);
}

void HubListener::handlePing(const HubMessage&, Client& client) {
    send(HubMessage::make(HubMessageKind::pong), client);
}

}  // namespace kova
