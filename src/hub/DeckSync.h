#pragma once

#include <optional>

#include <QObject>

#include "model/ProfileDocument.h"
#include "protocol/AppearanceSettings.h"

namespace kova {

// What the deck editor needs of the phones: the deck configuration and appearance they last
// reported, whether one is connected, and the way back to them. The listener is the real one;
// the editor's tests use their own.
class DeckSync : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // The document and appearance as last received from a phone or pushed by the editor;
    // nothing until then.
    virtual const std::optional<ProfileDocument>& latestProfileDoc() const = 0;
    virtual const std::optional<AppearanceSettings>& latestAppearance() const = 0;
    // Whether a phone is connected and authorized, so that edits reach it.
    virtual bool hasAuthorizedClient() const = 0;

    // Adopts an edited document and sends it to every connected phone.
    virtual void pushProfiles(const ProfileDocument& document) = 0;
    // Adopts an edited appearance and sends it to every connected phone.
    virtual void pushAppearance(const AppearanceSettings& appearance) = 0;
    // Asks every connected phone for its settings; the answers arrive as they come.
    virtual void requestSettings() = 0;

  Q_SIGNALS:
    void latestProfileDocChanged();
    void latestAppearanceChanged();
    void hasAuthorizedClientChanged();
};

}  // namespace kova
