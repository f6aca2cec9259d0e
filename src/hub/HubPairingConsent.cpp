// A new phone pairs only with the desktop user's consent. The code alone is not enough: the
// reply to a stranger's "hello" is sealed with a key made from the six-digit code, so anyone
// on the network can take that one frame and try all million codes offline in seconds. The
// user sees who asks and answers; a refusal, no answer in time or the phone leaving makes
// the code worthless by drawing a new one.
#include <QTimer>

#include "hub/HubListener.h"
#include "hub/PairingCode.h"

namespace kova {

namespace {

const char* const pairingRefused = "ペアリングが拒否されました";

}  // namespace

QString HubListener::pendingPairingName() const {
    if (!m_pendingPairing) {
        return {};
    }
    return m_pendingPairing->deviceName.value_or(QStringLiteral("iPhone"));
}

bool HubListener::insidePairingWindow() const {
    return m_services.pairingWindow.count() > 0 && !m_pairingWindowEnd.hasExpired();
}

void HubListener::askForConsent(const HubMessage& message, Client& client) {
    if (m_pendingPairing) {
        send(HubMessage::error(QString::fromUtf8(pairingRefused)), client);
        Q_EMIT pairingRefusedWhileAnotherWaits(
            message.deviceName.value_or(QStringLiteral("iPhone")));
        return;
    }
    m_pendingPairing =
        PendingPairing{*message.deviceID, message.deviceName, clientFor(client.connection)};
    if (m_consentTimer == nullptr) {
        m_consentTimer = new QTimer(this);
        m_consentTimer->setSingleShot(true);
        connect(m_consentTimer, &QTimer::timeout, this, [this] { answerPendingPairing(false); });
    }
    m_consentTimer->start(m_services.consentTimeout);
    Q_EMIT pendingPairingChanged();
}

void HubListener::answerPendingPairing(bool allow) {
    if (!m_pendingPairing) {
        return;
    }
    const PendingPairing pending = *std::exchange(m_pendingPairing, std::nullopt);
    m_consentTimer->stop();
    const ClientPtr client = pending.client.lock();
    if (allow && client && !client->cancelled) {
        completePairing(pending.deviceID, pending.deviceName, *client);
    } else {
        if (client) {
            send(HubMessage::error(QString::fromUtf8(pairingRefused)), *client);
        }
        regeneratePairingCode();
    }
    Q_EMIT pendingPairingChanged();
}

}  // namespace kova
