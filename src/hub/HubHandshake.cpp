// The handshake: a known phone answers a challenge with an HMAC of its token; an unknown one
// pairs with the code shown on the desktop and receives a new token. Every reply is sealed
// with the connection's key as it is when the reply is sent.
#include "hub/CodePointOrder.h"
#include "hub/HubListener.h"
#include "hub/PairedDevices.h"
#include "hub/PairingCode.h"
#include "protocol/Base64.h"
#include "protocol/HubAuth.h"
#include "protocol/HubCrypto.h"

namespace kova {

namespace {

const char* const codeMismatch = "ペアリングコードが一致しません";
// The token could not be kept: pairing now would hand out a token that fails next time.
const char* const tokenNotStored = "ペアリング情報を保存できませんでした";
// %1: what the credential store said, in one line.
const char* const forgetFailed = "ペアリング情報を消去できませんでした: %1";

}  // namespace

std::optional<QByteArray> HubListener::storedToken(const std::optional<QString>& deviceID) const {
    // A forgotten phone stays forgotten even when the store could not let go of its token.
    if (!deviceID || m_forgottenDeviceIDs.contains(*deviceID)) {
        return std::nullopt;
    }
    const auto tokens = m_services.pairedDevices->readTokens();
    if (!tokens || !tokens->contains(*deviceID)) {
        return std::nullopt;
    }
    return Base64::decode(tokens->value(*deviceID).toStdString());
}

void HubListener::handleHello(const HubMessage& message, Client& client) {
    client.deviceID = message.deviceID;
    client.deviceName = message.deviceName;
    // The clock runs from the first "hello": saying it again does not buy a stranger more time.
    if (!client.helloReceived && !client.authorized) {
        startDeadline(clientFor(client.connection), m_services.authenticationTimeout);
    }
    client.helloReceived = true;
    if (const auto token = storedToken(client.deviceID)) {
        client.sessionKey = HubCrypto::deriveSessionKey(*token);
        client.pendingNonce = HubAuth::makeNonce();
        send(HubMessage::challenge(*client.pendingNonce), client);
        return;
    }
    // Only a phone that knows the code on the screen can open this reply.
    client.sessionKey = HubCrypto::derivePairingKey(m_pairingCode);
    send(HubMessage::make(HubMessageKind::pairRequired), client);
}

void HubListener::handleAuth(const HubMessage& message, Client& client) {
    const auto token =
        client.pendingNonce && message.hmac ? storedToken(client.deviceID) : std::nullopt;
    if (!token || !HubAuth::verify(*message.hmac, *token, *client.pendingNonce)) {
        // The key stays as it is and the nonce stays pending.
        send(HubMessage::make(HubMessageKind::pairRequired), client);
        return;
    }
    authorize(client);
    client.pendingNonce.reset();
    send(HubMessage::make(HubMessageKind::authOK), client);
    updateConnectedNames();
}

void HubListener::handlePairSubmit(const HubMessage& message, Client& client) {
    // Before a "hello" the connection has no key, and the new token would cross the network
    // in the clear; a phone always says "hello" first.
    if (!client.helloReceived || message.code != m_pairingCode || !message.deviceID) {
        send(HubMessage::error(QString::fromUtf8(codeMismatch)), client);
        return;
    }
    if (insidePairingWindow()) {
        completePairing(*message.deviceID, message.deviceName, client);
        return;
    }
    askForConsent(message, client);
}

void HubListener::completePairing(const QString& deviceID, const std::optional<QString>& deviceName,
                                  Client& client) {
    const QByteArray token = HubAuth::makeToken();
    // A table that could not be read is never written back: that would drop every other phone.
    auto tokens = m_services.pairedDevices->readTokens();
    if (!tokens) {
        send(HubMessage::error(QString::fromUtf8(tokenNotStored)), client);
        return;
    }
    // Tokens a failed "forget all" left behind go with the next table that can be written.
    dropForgotten(*tokens);
    tokens->insert(deviceID, QString::fromLatin1(token.toBase64()));
    if (!m_services.pairedDevices->writeTokens(*tokens)) {
        send(HubMessage::error(QString::fromUtf8(tokenNotStored)), client);
        return;
    }
    m_forgottenDeviceIDs.erase(deviceID);
    auto names = m_services.pairedDevices->readNames();
    dropForgotten(names);
    names.insert(deviceID, deviceName.value_or(QStringLiteral("iPhone")));
    (void)m_services.pairedDevices->writeNames(names);
    refreshPairedNames();

    client.deviceID = deviceID;
    client.deviceName = deviceName;
    authorize(client);
    setPairingCode(makePairingCode());
    // Still sealed with the pairing key of the code the phone typed.
    send(HubMessage::paired(token), client);
    updateConnectedNames();
}

void HubListener::refreshPairedNames() {
    setPairedDeviceNames(sortedByCodePoint(m_services.pairedDevices->readNames().values()));
}

void HubListener::regeneratePairingCode() {
    setPairingCode(makePairingCode());
}

HubListener::ForgetOutcome HubListener::forgetAllPairings() {
    // Refused from now on in any case: a store that says it wiped the table may still hand
    // out the old tokens.
    const std::set<QString> forgotten = knownDeviceIDs();
    m_forgottenDeviceIDs.insert(forgotten.begin(), forgotten.end());
    const QString problem = wipeTokens();
    if (problem.isEmpty()) {
        (void)m_services.pairedDevices->writeNames({});
    }
    refreshPairedNames();
    const auto clients = m_clients;
    for (const auto& [socket, client] : clients) {
        cancel(client);
    }
    m_clients.clear();
    regeneratePairingCode();
    return ForgetOutcome{problem.isEmpty(), problem};
}

// Empty once the store holds an empty table, read back to be sure; otherwise why not.
QString HubListener::wipeTokens() {
    const QString failed = QString::fromUtf8(forgetFailed);
    PairedDevices& devices = *m_services.pairedDevices;
    if (!devices.clearTokens()) {
        return failed.arg(devices.tokenStoreProblem());
    }
    const auto remaining = devices.readTokens();
    if (!remaining) {
        const QString said = devices.tokenStoreProblem();
        return failed.arg(devices.tokenStoreDescription() +
                          QStringLiteral(": the table could not be read back") +
                          (said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said)));
    }
    if (!remaining->isEmpty()) {
        return failed.arg(QStringLiteral("%1 reported the table as written, but it still holds %2")
                              .arg(devices.tokenStoreDescription())
                              .arg(remaining->size()));
    }
    return {};
}

// Every phone the tables or the connections know of.
std::set<QString> HubListener::knownDeviceIDs() const {
    std::set<QString> ids;
    if (const auto tokens = m_services.pairedDevices->readTokens()) {
        ids.insert(tokens->keyBegin(), tokens->keyEnd());
    }
    const auto names = m_services.pairedDevices->readNames();
    ids.insert(names.keyBegin(), names.keyEnd());
    for (const auto& [socket, client] : m_clients) {
        if (client->authorized && client->deviceID) {
            ids.insert(*client->deviceID);
        }
    }
    return ids;
}

void HubListener::dropForgotten(QMap<QString, QString>& table) const {
    for (const QString& id : m_forgottenDeviceIDs) {
        table.remove(id);
    }
}

}  // namespace kova
