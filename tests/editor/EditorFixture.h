#pragma once

#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "hub/HubFixture.h"
#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"

namespace kova {

// A real listener and one authorized phone on a loopback connection. The phone hands the
// listener its settings; every change the editor makes is then read back as the message the
// phone receives.
class EditorFixture : public HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        phone = &connectPhone();
        pair(*phone, QStringLiteral("EDITOR-PHONE"), QStringLiteral("Aya's iPhone"));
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

    // The next message to the phone, which must be the editor's "updateProfiles".
    ProfileDocument pushedProfiles() {
        const HubMessage message = expectMessage(*phone, HubMessageKind::updateProfiles);
        EXPECT_TRUE(message.profileDoc.has_value());
        return message.profileDoc.value_or(ProfileDocument{});
    }

    // The next message to the phone, which must be the editor's "updateAppearance".
    AppearanceSettings pushedAppearance() {
        const HubMessage message = expectMessage(*phone, HubMessageKind::updateAppearance);
        EXPECT_TRUE(message.appearance.has_value());
        return message.appearance.value_or(AppearanceSettings{});
    }

    // True when nothing reaches the phone within `wait` (a ping proves the line is alive).
    bool phoneGetsNothing(std::chrono::milliseconds wait = 300ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < wait.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        phone->send(HubMessage::make(HubMessageKind::ping));
        const auto received = phone->receive(5s);
        return received.message && received.message->kind == HubMessageKind::pong;
    }

    // A deck of one page with `buttons`.
    static DeckProfile deck(const QString& name, const QList<DeckButton>& buttons = {},
                            const std::optional<QString>& symbol = std::nullopt) {
        DeckPage page{QUuid::createUuid(), QStringLiteral("ページ 1"), buttons};
        return DeckProfile{QUuid::createUuid(), name, {page}, std::nullopt, symbol};
    }

    static DeckButton button(HubActionType type, const QString& label) {
        DeckButton made;
        made.id = QUuid::createUuid();
        made.type = type;
        made.label = label;
        made.symbol = QStringLiteral("star");
        return made;
    }

    static AppearanceSettings creamAppearance() {
        return {QStringLiteral("cream"),
                QStringLiteral("none"),
                QStringLiteral("glass"),
                QStringLiteral("medium"),
                true,
                false};
    }

    PhoneConnection* phone = nullptr;
};

}  // namespace kova
