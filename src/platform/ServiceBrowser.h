#pragma once

#include <QObject>
#include <QString>

namespace kova {

struct DiscoveredService {
    QString name;     // the service name, for example the computer's name
    QString host;     // the host name the service resolved to
    QString address;  // its address in text form, for connecting
    quint16 port = 0;

    friend bool operator==(const DiscoveredService&, const DiscoveredService&) = default;
};

// Finds the services of one DNS-SD type on the local network and resolves each to an address
// and a port.
class ServiceBrowser : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Starts browsing `type` (for example "_kovahub._tcp") in the default domain. Called once.
    virtual void browse(const QString& type) = 0;

  Q_SIGNALS:
    // One resolved service; a service seen on several interfaces or protocols comes once.
    void found(const kova::DiscoveredService& service);
    // Everything that answered so far has been reported; more may follow later.
    void allForNow();
    // Browsing cannot go on (for example no avahi-daemon runs); a one-line reason.
    void failed(const QString& problem);
};

}  // namespace kova
