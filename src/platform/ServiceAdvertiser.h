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

    // Why the service is not advertised (yet), for a view to say in its own words.
    enum class Reason {
        none,                 // advertised, or nothing asked yet
        connecting,           // the first contact with avahi-daemon is under way
        daemonNotRunning,     // no avahi-daemon answers; it is waited for
        noSystemBus,          // no system message bus, so no daemon can answer; tried again later
        registeringHostName,  // the daemon is (re)registering the computer's host name
        confirmingName,       // the daemon is making sure the name is free on the network
        daemonError,          // the daemon refused; problem() holds its words
    };
    Q_ENUM(Reason)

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
    // problem() as a value; none when problem() is empty.
    virtual Reason reason() const = 0;

  Q_SIGNALS:
    void stateChanged();
};

}  // namespace kova
