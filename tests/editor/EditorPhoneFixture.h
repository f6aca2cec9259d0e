#pragma once

#include <optional>

#include "DeckSamples.h"
#include "hub/HubFixture.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"

namespace kova {

// A real listener and one authorized phone on a loopback connection. The phone hands the
// listener its settings; what the editor changes is read back as the message the phone
// receives.
class EditorPhoneFixture : public HubFixture, protected DeckSamples {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        phone = &connectPhone();
        token = pair(*phone, phoneID, QStringLiteral("Aya's iPhone"));
        ASSERT_TRUE(listener->hasAuthorizedClient());
    }

    // The phone sends its settings; returns once the listener has taken them.
    void phoneSends(const std::optional<ProfileDocument>& document,
                    const std::optional<AppearanceSettings>& appearance = std::nullopt) {
        HubMessage message = HubMessage::make(HubMessageKind::settingsDoc);
        message.profileDoc = document;
        message.appearance = appearance;
        phone->send(message);
        // A ping's pong comes after everything sent before it has been handled.
        phone->send(HubMessage::make(HubMessageKind::ping));
        expectMessage(*phone, HubMessageKind::pong);
    }

    // The next message to the phone, which must be `kind`.
    HubMessage phoneReceives(HubMessageKind kind) { return expectMessage(*phone, kind); }

    PhoneConnection* phone = nullptr;
    const QString phoneID = QStringLiteral("EDITOR-PHONE");
    QByteArray token;  // the phone's, to come back with
};

}  // namespace kova
