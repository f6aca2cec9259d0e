#pragma once

#include <QObject>
#include <QString>

namespace kova {

// Advertises one service by DNS-SD on the local network. The listener serves whether or not
// the advertisement succeeds; the state only tells the user whether phones can find it.
class ServiceAdvertiser : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

  public:
    enum class State {
        idle,         // nothing asked yet
        registering,  // waiting for the daemon or for the registration to be confirmed
        advertised,   // phones can see it under advertisedName()
        failed,       // cannot be advertised; problem() says why
    };
    Q_ENUM(State)

    using QObject::QObject;

    // Registers `name` of `type` (for example "_kovahub._tcp") on `port` in the default
    // domain, without a TXT record. Called once.
    virtual void advertise(const QString& name, const QString& type, quint16 port) = 0;

    virtual State state() const = 0;
    // The name in use, which differs from the one asked for after a name collision.
    virtual QString advertisedName() const = 0;
    // A one-line reason when the state is registering or failed, for example that no
    // avahi-daemon runs; empty otherwise.
    virtual QString problem() const = 0;

  Q_SIGNALS:
    void stateChanged();
};

}  // namespace kova
